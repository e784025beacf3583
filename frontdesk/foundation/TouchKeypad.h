#pragma once

// The touch keypads: small windows that hold no text of their own; every key goes to the control named by
// GKeyTargetHandle as if it had been typed there. They stay on top, take no focus and leave their opener usable.

#include "VclForm.h"

#include <QPoint>
#include <QPointer>

class QWidget;

// Helpers of the opener pattern.
void SelectAllText(QWidget* edit);
void ClearKeyTarget();

class TTouchKeypad : public TForm
{
    Q_OBJECT

public:
    struct Key
    {
        int key;           // the virtual key sent; 0 closes the keypad
        const char* caption;
        bool closesAfter;  // sent, then the keypad closes
    };

    TTouchKeypad(const QList<QList<Key>>& rows, QWidget* parent);

    int execModal() override;

protected:
    void FormShow() override;
    virtual QObject* defaultTarget() const = 0;
    virtual QWidget* openerForm() const = 0;
    virtual QPoint placement() const = 0;

private:
    void keyClick(const Key& key);
};

// Closes the opener's keypad, if one is open.
void CloseTouchKeypad(TTouchKeypad* keypad);

// The opener's side: at most one keypad per opener, kept in its field while shown and destroyed after; the
// edit's text is selected and setup fills the keypad's fields. Nothing when the field holds a keypad.
template <typename Keypad, typename Setup>
void OpenTouchKeypad(Keypad*& field, QWidget* edit, Setup setup)
{
    if (field)
        return;
    SelectAllText(edit);
    field = new Keypad;
    // Owned by the edit's window, so a modal opener does not block the keypad's keys; it stays a window of its
    // own.
    if (edit)
        field->setParent(edit->window(), field->windowFlags());
    ClearKeyTarget();
    setup(*field);
    field->create();
    field->ShowModal();
    delete field;
    field = nullptr;
}
