#include "VclForm.h"

#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Remembers the widget a key press was first delivered to, before it travels up to the form: an edit's own
// Enter handler may move the focus onto a button meanwhile, and that button was not what the press was for.
class KeyTarget : public QObject
{
public:
    static KeyTarget& instance()
    {
        static auto* filter = [] {
            auto* made = new KeyTarget(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        return *filter;
    }

    QObject* firstReceiver() const { return m_receiver; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* up = qobject_cast<QWidget*>(watched);
            auto* from = qobject_cast<QWidget*>(m_receiver.data());
            const bool travelling = event == m_event && up && from && up->isAncestorOf(from);
            if (!travelling) {
                m_event = event;
                m_receiver = watched;
            }
        }
        return false;
    }

private:
    using QObject::QObject;

    const QEvent* m_event = nullptr;
    QPointer<QObject> m_receiver;
};

} // namespace

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    KeyTarget::instance();
}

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
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && button->isEnabled() && KeyTarget::instance().firstReceiver() == button) {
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
