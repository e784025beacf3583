#include "VclForm.h"

#include "Dialogs.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

TForm::TForm(QWidget* parent) : QDialog(parent) {}

void TForm::create()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    return Dialogs::showModal(*this);
}

int TForm::execModal()
{
    QDialog::exec();
    return ModalResult;
}

void TForm::Close() { close(); }

void TForm::setModalResultAndClose(int result)
{
    ModalResult = result;
    close();
}

void TForm::showEvent(QShowEvent* event)
{
    // No button stands in as the default unless the form chose it, so Enter in an edit runs only that edit's
    // handler.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (!button->isDefault())
            button->setAutoDefault(false);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
    FormClose();
    event->accept();
    m_closing = true;
    QDialog::done(ModalResult);
    m_closing = false;
}

void TForm::done(int result)
{
    // Buttons that accept or reject end up here; route them through the close sequence.
    if (m_closing) {
        QDialog::done(result);
        return;
    }
    if (ModalResult == mrNone)
        ModalResult = result == QDialog::Accepted ? mrOk : mrCancel;
    close();
}

void TForm::reject() { close(); }
