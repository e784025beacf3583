/*
 * Shows the program's boxes and pickers, or lets an installed responder answer in their place. A
 * function that would open something resolves the caption where it has one, then asks the
 * responder; only without one does it build a Qt window, run it modally and translate the outcome
 * into a bool, a text or nothing. The message functions meet in box(), which leaves the look of
 * the window to createMessageBox(). The responder and the default caption are shared by all
 * callers.
 */
#include "Dialogs.h"

#include "VclForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

namespace ButtonText {
const QString Ok = QStringLiteral("确定");
const QString Cancel = QStringLiteral("取消");
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
} // namespace ButtonText

// Borrowed: nothing here deletes it, so whoever installs a responder keeps it alive until another
// one or nullptr is set.
Dialogs::Responder* g_responder = nullptr;
QString g_defaultCaption;

// Falls back from the caller's caption to the default one, then to the application's name.
QString captionOr(const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    return g_defaultCaption.isEmpty() ? QApplication::applicationName() : g_defaultCaption;
}

// Asked anew for each window; null when no window of the application is active, and the dialog
// then has no parent.
QWidget* activeParent() { return QApplication::activeWindow(); }

bool box(Dialogs::Kind kind, const QString& text, const QString& caption)
{
    // Resolved before the responder is asked, so it receives the caption a user would see.
    const QString title = captionOr(caption);
    if (g_responder)
        return g_responder->message(kind, text, title);
    // The pointer owns the box although it may have a parent; deleting a child also takes it off
    // its parent's list.
    const std::unique_ptr<QMessageBox> shown = Dialogs::createMessageBox(kind, text, title, activeParent());
    const auto answer = QMessageBox::StandardButton(shown->exec());
    // Cancel, No or any other outcome counts as false. A box with only OK has an answer too, which
    // its callers drop.
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

} // namespace

namespace Dialogs {

void setResponder(Responder* responder) { g_responder = responder; }
Responder* responder() { return g_responder; }

void setDefaultCaption(const QString& caption) { g_defaultCaption = caption; }
// An empty caption makes captionOr() skip its first step.
QString defaultCaption() { return captionOr({}); }

void information(const QString& text, const QString& caption) { box(Kind::Information, text, caption); }
void warning(const QString& text, const QString& caption) { box(Kind::Warning, text, caption); }
void error(const QString& text, const QString& caption) { box(Kind::Error, text, caption); }
bool confirm(const QString& text, const QString& caption) { return box(Kind::Confirm, text, caption); }
bool question(const QString& text, const QString& caption) { return box(Kind::Question, text, caption); }

std::unique_ptr<QMessageBox> createMessageBox(Kind kind, const QString& text, const QString& caption,
                                              QWidget* parent)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton preferred = QMessageBox::Ok;
    // Information, and a kind that is no message box, keeps the values set above. Warning and
    // Error change only the icon.
    switch (kind) {
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Confirm:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Kind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        preferred = QMessageBox::Yes;
        break;
    default:
        break;
    }
    auto shown = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    // The button that Enter presses: Yes for a question, otherwise OK.
    shown->setDefaultButton(preferred);
    // One table serves every kind: button() returns null for a button the box does not have, and
    // that row is skipped.
    const std::pair<QMessageBox::StandardButton, QString> labels[] = {
        {QMessageBox::Ok, ButtonText::Ok},
        {QMessageBox::Cancel, ButtonText::Cancel},
        {QMessageBox::Yes, ButtonText::Yes},
        {QMessageBox::No, ButtonText::No},
    };
    for (const auto& [which, label] : labels)
        if (QAbstractButton* b = shown->button(which))
            b->setText(label);
    return shown;
}

std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value)
{
    const QString title = captionOr(caption);
    // The responder gets the starting value as well, so it can accept it unchanged.
    if (g_responder)
        return g_responder->input(Kind::Input, title, prompt, value);
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(ButtonText::Ok);
    dialog.setCancelButtonText(ButtonText::Cancel);
    // Nothing means cancelled, while an accepted empty field comes back as an empty text; callers
    // can tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    const QString title = captionOr(caption);
    // For a picker the filter travels as the prompt and the folder as the value.
    if (g_responder)
        return g_responder->input(Kind::OpenFile, title, filter, folder);
    QFileDialog dialog(activeParent(), title, folder, filter);
    // Only a file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Our own dialog, so the labels below are the ones shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    dialog.setLabelText(QFileDialog::Reject, ButtonText::Cancel);
    // The second test guards constFirst(), which needs a list that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    const QString title = captionOr(caption);
    // Same argument order as in openFileName(); the kind tells the responder which picker is
    // meant.
    if (g_responder)
        return g_responder->input(Kind::SaveFile, title, filter, folder);
    QFileDialog dialog(activeParent(), title, folder, filter);
    // The name may be new, unlike in openFileName().
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Takes the first pattern with a plain suffix: "Excel (*.xlsx *.xls)" gives "xlsx". "*.*" does
    // not match, since a star is no word character, and then no suffix is added.
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral(R"(\*\.(\w+))")).match(filter);
    if (suffix.hasMatch())
        dialog.setDefaultSuffix(suffix.captured(1));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dialog.setLabelText(QFileDialog::Reject, ButtonText::Cancel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void shellOpen(const QString& target)
{
    if (g_responder) {
        g_responder->shellOpen(target);
        return;
    }
    // Text with a scheme stays a web address. A bare name such as "report.pdf" becomes a local
    // file URL even if no such file exists, where it could otherwise be read as a host name.
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

int showModal(TForm& form)
{
    // The responder gets the form itself, so it can fill it in before choosing the result.
    // Ownership stays with the caller either way.
    if (g_responder)
        return g_responder->modal(form);
    return form.execModal();
}

} // namespace Dialogs
