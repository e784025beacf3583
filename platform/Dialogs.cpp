#include "Dialogs.h"

#include "VclForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

Dialogs::Responder* g_responder = nullptr;
QString g_defaultCaption;

QString captionOr(const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    return g_defaultCaption.isEmpty() ? QApplication::applicationName() : g_defaultCaption;
}

QWidget* activeParent() { return QApplication::activeWindow(); }

bool box(Dialogs::Kind kind, const QString& text, const QString& caption)
{
    const QString title = captionOr(caption);
    if (g_responder)
        return g_responder->message(kind, text, title);
    switch (kind) {
    case Dialogs::Kind::Warning:
        QMessageBox::warning(activeParent(), title, text);
        return true;
    case Dialogs::Kind::Error:
        QMessageBox::critical(activeParent(), title, text);
        return true;
    case Dialogs::Kind::Confirm:
        return QMessageBox::question(activeParent(), title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok) == QMessageBox::Ok;
    case Dialogs::Kind::Question:
        return QMessageBox::question(activeParent(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    default:
        QMessageBox::information(activeParent(), title, text);
        return true;
    }
}

} // namespace

namespace Dialogs {

void setResponder(Responder* responder) { g_responder = responder; }
Responder* responder() { return g_responder; }

void setDefaultCaption(const QString& caption) { g_defaultCaption = caption; }
QString defaultCaption() { return captionOr({}); }

void information(const QString& text, const QString& caption) { box(Kind::Information, text, caption); }
void warning(const QString& text, const QString& caption) { box(Kind::Warning, text, caption); }
void error(const QString& text, const QString& caption) { box(Kind::Error, text, caption); }
bool confirm(const QString& text, const QString& caption) { return box(Kind::Confirm, text, caption); }
bool question(const QString& text, const QString& caption) { return box(Kind::Question, text, caption); }

std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value)
{
    const QString title = captionOr(caption);
    if (g_responder)
        return g_responder->input(Kind::Input, title, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(activeParent(), title, prompt, QLineEdit::Normal, value, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    const QString title = captionOr(caption);
    if (g_responder)
        return g_responder->input(Kind::OpenFile, title, filter, folder);
    const QString file = QFileDialog::getOpenFileName(activeParent(), title, folder, filter);
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

void shellOpen(const QString& target)
{
    if (g_responder) {
        g_responder->shellOpen(target);
        return;
    }
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

int showModal(TForm& form)
{
    if (g_responder)
        return g_responder->modal(form);
    return form.execModal();
}

} // namespace Dialogs
