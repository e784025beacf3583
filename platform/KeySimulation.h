#pragma once

// Simulated key presses for the touch keypads: key events posted to a widget of this program, so the widget's
// own key filters, Enter handling and the propagation to its parents apply as for a typed key. Keys are named
// by the Windows virtual-key codes the callers use; window "handles" are the program's own objects.

#include <Qt>

#include <array>
#include <utility>

class QMenu;
class QObject;
class QWidget;

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12; // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21; // Page Up
constexpr int VK_NEXT = 0x22;  // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
// "0".."9" are 0x30..0x39 and "A".."Z" 0x41..0x5A, their character codes.
constexpr int VK_NUMPAD0 = 0x60; // to 0x69
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_OEM_PERIOD = 0xBE;

// The modifiers of a shift state, pressed in this order and released in the reverse one.
inline constexpr std::array<std::pair<Qt::KeyboardModifier, int>, 3> GModifierKeys = {{
    {Qt::ControlModifier, VK_CONTROL},
    {Qt::ShiftModifier, VK_SHIFT},
    {Qt::AltModifier, VK_MENU},
}};

// Presses and releases key, inside the modifiers of shift, for the focused widget. extended marks the numeric
// keypad's Enter. False, and nothing posted, when no widget has the focus or the key is not one of the above.
bool SimulateKey(int key, Qt::KeyboardModifiers shift = {}, bool extended = false);
// Nothing when handle is null. With focusFirst and a widget as handle, that widget takes the focus and gets
// the key; otherwise the key goes to the focused widget.
bool SendKeyToControl(int key, QObject* handle, bool focusFirst);
// The widget behind a handle; null when the handle is no widget.
QWidget* ControlFromHandle(QObject* handle);

// Shows the widget's window, raises and activates it, then DelayWithMessages(100).
void BringWindowToFront(QWidget* window);
// Opens the menu at the mouse position without waiting for a choice.
void PopupAtCursor(QMenu* menu);
