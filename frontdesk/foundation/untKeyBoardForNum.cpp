/*
 * Supplies the key layout and the screen position of the numeric keypad; TTouchKeypad does the
 * rest.
 */
#include "untKeyBoardForNum.h"

#include "KeySimulation.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using Key = TTouchKeypad::Key;

QList<QList<Key>> numKeys()
{
    return {{{'1', "1", false}, {'2', "2", false}, {'3', "3", false}, {'4', "4", false}, {'5', "5", false},
             {'6', "6", false}},
            {{'7', "7", false}, {'8', "8", false}, {'9', "9", false}, {'0', "0", false}, {VK_BACK, "删除", false},
             {VK_RETURN, "回车", false}}};
}

int screenWidth()
{
    // Without a primary screen a width of 1024 is assumed, so that placement() still gets a
    // number.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace

TfrmKeyBoardForNum::TfrmKeyBoardForNum(QWidget* parent) : TTouchKeypad(numKeys(), parent)
{
    setObjectName(QStringLiteral("frmKeyBoardForNum"));
    resize(317, 119);
}

// On a 1024 wide screen x is 696, which leaves 11 pixels to the right of the 317 wide keypad; a
// touch at y 200 puts its top at 225.
QPoint TfrmKeyBoardForNum::placement() const { return {screenWidth() - 328, FpointCursorForNum.y() + 25}; }

void OpenKeyBoardForNum(TfrmKeyBoardForNum*& field, QWidget* opener, QWidget* edit, QPoint touchPoint)
{
    // defaultTarget(), openerForm() and placement() read these three fields, so they are filled in
    // on the keypad that OpenTouchKeypad hands over.
    OpenTouchKeypad(field, edit, [&](TfrmKeyBoardForNum& keypad) {
        keypad.Ffrmparent = opener;
        keypad.FHandleParentFocusDef = edit;
        keypad.FpointCursorForNum = touchPoint;
    });
}

