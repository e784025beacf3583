/*
 * Watches the key presses of one line edit: Enter runs the action, characters are tested before
 * the edit sees them, and everything else passes through. Returning true from eventFilter swallows
 * the key, returning false hands it on.
 */
#include "MemberEditFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TMemberEditFilter : public QObject
{
public:
    TMemberEditFilter(QLineEdit* edit, TMemberKeyFilter filter, std::function<void()> onEnter)
        : QObject(edit), m_edit(edit), m_filter(filter), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_onEnter && !m_edit->text().trimmed().isEmpty())
                m_onEnter();
            // Enter is swallowed even when the action did not run, so it cannot go on to trigger a
            // dialog's default button.
            return true;
        }
        const QString typed = key->text();
        // Keys without a character (arrows, Backspace, Delete) are not typing.
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        // One key event can carry several characters. With "12" in the edit and "34" typed, 3 is
        // tested against "12" and 4 against "123"; one refusal drops the whole event.
        QString text = m_edit->text();
        for (const QChar c : typed) {
            if (!MemberKeyAccepted(m_filter, c, text))
                return true;
            text += c;
        }
        return false;
    }

private:
    QLineEdit* m_edit;
    TMemberKeyFilter m_filter;
    std::function<void()> m_onEnter;
};

} // namespace

void InstallMemberKeyFilter(QLineEdit* edit, TMemberKeyFilter filter, std::function<void()> onEnter)
{
    // The filter is a child of the edit and is deleted with it, so nobody has to keep the pointer.
    edit->installEventFilter(new TMemberEditFilter(edit, filter, std::move(onEnter)));
}
