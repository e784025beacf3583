/*
 * Supplies the key layout of the numeric keypad and hands OpenTouchKeypad a callback that stores
 * the opener, the target edit and the touch point, from which placement works out the position.
 */
#include "wnKeyBoardDoc.h"

#include "KeySimulation.h"

namespace {

using Key = TTouchKeypad::Key;

QList<QList<Key>> docKeys()
{
    return {{{'1', "1", false}, {'2', "2", false}, {'3', "3", false}, {'4', "4", false}, {'5', "5", false},
             {'6', "6", false}, {'7', "7", false}},
            {{0, "返回", false}, {'8', "8", false}, {'9', "9", false}, {'0', "0", false}, {VK_DECIMAL, "·", false},
             {VK_BACK, "删除", false}, {VK_RETURN, "回车", true}}};
}

} // namespace

TfrmKeyBoardDoc::TfrmKeyBoardDoc(QWidget* parent) : TTouchKeypad(docKeys(), parent)
{
    setObjectName(QStringLiteral("frmKeyBoardDoc"));
    resize(371, 119);
}

// A touch at (300, 200) gives (155, 220), so the keypad starts to the left of and below the
// touched spot.
QPoint TfrmKeyBoardDoc::placement() const { return {FpointCursorFoDoc.x() - 145, FpointCursorFoDoc.y() + 20}; }

void OpenKeyBoardDoc(TfrmKeyBoardDoc*& field, QWidget* opener, QWidget* edit, QPoint touchPoint)
{
    OpenTouchKeypad(field, edit, [&](TfrmKeyBoardDoc& keypad) {
        keypad.FfrmparentDoc = opener;
        keypad.FHandleParentFocusDefDoc = edit;
        keypad.FpointCursorFoDoc = touchPoint;
    });
}

