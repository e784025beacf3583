/*
 * Turns a Windows virtual-key code and a modifier state into the QKeyEvents of one keystroke and
 * queues them for a single widget. keyInfo translates the code, postKey lays out the sequence, and
 * the public key functions differ only in how they choose the target. The events are posted, not
 * sent, so a call returns before the widget has handled them and true means queued, not acted
 * upon. The window and menu helpers at the end don't use this path.
 */
#include "KeySimulation.h"

#include "ProcessControl.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <optional>

namespace {

struct KeyInfo
{
    int qtKey;
    QString text;
    bool keypad = false;
};

// With Ctrl or Alt the event carries no text, so an edit field sees a shortcut and inserts no
// character; Shift alone keeps the text.
QString printable(QChar c, Qt::KeyboardModifiers shift)
{
    return shift & (Qt::ControlModifier | Qt::AltModifier) ? QString() : QString(c);
}

// The texts are those an X11 keyboard gives with the key.
std::optional<KeyInfo> keyInfo(int vk, Qt::KeyboardModifiers shift, bool extended)
{
    if (vk >= 0x30 && vk <= 0x39)
        return KeyInfo{Qt::Key_0 + (vk - 0x30), printable(QChar(vk), shift)};
    if (vk >= 0x41 && vk <= 0x5A) {
        // Upper and lower case are 0x20 apart: 0x41 gives "A" with Shift and 0x61, "a", without.
        // The Qt key is Key_A both times.
        const QChar letter(shift & Qt::ShiftModifier ? vk : vk + 0x20);
        return KeyInfo{Qt::Key_A + (vk - 0x41), printable(letter, shift)};
    }
    // These codes are no character codes, so the digit is counted from 0x30: 0x65 becomes Key_5
    // with the text "5".
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return KeyInfo{Qt::Key_0 + (vk - VK_NUMPAD0), printable(QChar(0x30 + vk - VK_NUMPAD0), shift), true};
    switch (vk) {
    case VK_BACK: return KeyInfo{Qt::Key_Backspace, QStringLiteral("\b")};
    case VK_TAB: return KeyInfo{Qt::Key_Tab, QStringLiteral("\t")};
    case VK_RETURN:
        return extended ? KeyInfo{Qt::Key_Enter, QStringLiteral("\r"), true}
                        : KeyInfo{Qt::Key_Return, QStringLiteral("\r")};
    case VK_SHIFT: return KeyInfo{Qt::Key_Shift, QString()};
    case VK_CONTROL: return KeyInfo{Qt::Key_Control, QString()};
    case VK_MENU: return KeyInfo{Qt::Key_Alt, QString()};
    case VK_ESCAPE: return KeyInfo{Qt::Key_Escape, QStringLiteral("\x1b")};
    case VK_SPACE: return KeyInfo{Qt::Key_Space, printable(u' ', shift)};
    case VK_PRIOR: return KeyInfo{Qt::Key_PageUp, QString()};
    case VK_NEXT: return KeyInfo{Qt::Key_PageDown, QString()};
    case VK_END: return KeyInfo{Qt::Key_End, QString()};
    case VK_HOME: return KeyInfo{Qt::Key_Home, QString()};
    case VK_LEFT: return KeyInfo{Qt::Key_Left, QString()};
    case VK_UP: return KeyInfo{Qt::Key_Up, QString()};
    case VK_RIGHT: return KeyInfo{Qt::Key_Right, QString()};
    case VK_DOWN: return KeyInfo{Qt::Key_Down, QString()};
    case VK_DELETE: return KeyInfo{Qt::Key_Delete, QStringLiteral("\x7f")};
    case VK_DECIMAL: return KeyInfo{Qt::Key_Period, printable(u'.', shift), true};
    case VK_OEM_PERIOD: return KeyInfo{Qt::Key_Period, printable(u'.', shift)};
    // No value makes postKey give up before its first event, so an unknown code can't leave a
    // modifier pressed.
    default: return std::nullopt;
    }
}

void post(QObject* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, int vk,
          const QString& text = {})
{
    // The event must come from the heap: postEvent takes ownership and the event queue deletes it
    // after delivery.
    QCoreApplication::postEvent(target, new QKeyEvent(type, qtKey, modifiers, 0, quint32(vk), 0, text));
}

bool postKey(QWidget* target, int key, Qt::KeyboardModifiers shift, bool extended)
{
    const std::optional<KeyInfo> info = keyInfo(key, shift, extended);
    if (!target || !info)
        return false;
    // The modifiers pressed so far. Ctrl+Shift+A posts Ctrl down with none, Shift down with Ctrl,
    // A down and up with both, Shift up with both, then Ctrl up with Ctrl alone.
    Qt::KeyboardModifiers held;
    // Both loops dereference keyInfo's answer unchecked, so a modifier added to GModifierKeys
    // needs its case in keyInfo too.
    for (const auto& [modifier, vk] : GModifierKeys) {
        if (!(shift & modifier))
            continue;
        // The state before the event, as X11 reports it; QKeyEvent adds or removes the modifier itself.
        post(target, QEvent::KeyPress, keyInfo(vk, {}, false)->qtKey, held, vk);
        held |= modifier;
    }
    // The keypad flag goes on the key's own two events only; held stays without it for the
    // modifier releases.
    const Qt::KeyboardModifiers withKey = held | (info->keypad ? Qt::KeypadModifier : Qt::NoModifier);
    post(target, QEvent::KeyPress, info->qtKey, withKey, key, info->text);
    post(target, QEvent::KeyRelease, info->qtKey, withKey, key, info->text);
    for (auto it = GModifierKeys.rbegin(); it != GModifierKeys.rend(); ++it) {
        if (!(shift & it->first))
            continue;
        post(target, QEvent::KeyRelease, keyInfo(it->second, {}, false)->qtKey, held, it->second);
        // Cleared after posting, because a release still reports its own modifier as down.
        held &= ~it->first;
    }
    return true;
}

} // namespace

bool SimulateKey(int key, Qt::KeyboardModifiers shift, bool extended)
{
    // Without a focused widget the target is null, which postKey answers with false.
    return postKey(QApplication::focusWidget(), key, shift, extended);
}

bool SendKeyToControl(int key, QObject* handle, bool focusFirst)
{
    if (!handle)
        return false;
    QWidget* control = ControlFromHandle(handle);
    if (focusFirst && control) {
        // Window activation is asynchronous on X11, so the key goes straight to the control just focused.
        control->setFocus(Qt::OtherFocusReason);
        return postKey(control, key, {}, false);
    }
    return SimulateKey(key, {}, false);
}

QWidget* ControlFromHandle(QObject* handle) { return qobject_cast<QWidget*>(handle); }

void BringWindowToFront(QWidget* window)
{
    if (!window)
        return;
    QWidget* top = window->window();
    // Clears the minimized bit alone, so a window that was also maximized comes back maximized.
    if (top->isMinimized())
        top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    top->show();
    top->raise();
    top->activateWindow();
    // Gives the window system's events time to arrive. Other handlers can run meanwhile, so the
    // window isn't touched afterwards.
    DelayWithMessages(100);
}

void PopupAtCursor(QMenu* menu)
{
    if (menu)
        menu->popup(QCursor::pos());
}
