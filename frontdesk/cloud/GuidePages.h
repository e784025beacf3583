#pragma once

// Where the guide's pictures are and where its spots lie on them. The pictures are screenshots of the front
// desk at 1366 x 768, kept in the program folder's guide/ and shown at three quarters of their size; the
// places below are in the screenshots' own pixels.

#include "untPublicConst.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

inline constexpr QSize GuideFormSize(1024, 768);
inline constexpr int GuideTitleHeight = 40;
inline constexpr QSize GuidePointerSize(56, 56);

// The picture's place on a page: the width of the form, centred in the height left under the title.
inline QRect GuidePictureRect()
{
    const int height = 768 * 3 / 4;
    return QRect(0, (GuideFormSize.height() - GuideTitleHeight - height) / 2, GuideFormSize.width(), height);
}

inline QPoint GuidePlace(QPoint shot)
{
    return GuidePictureRect().topLeft() + QPoint(shot.x() * 3 / 4, shot.y() * 3 / 4);
}

inline QRect GuidePlace(QRect shot)
{
    return QRect(GuidePlace(shot.topLeft()), QSize(shot.width() * 3 / 4, shot.height() * 3 / 4));
}

// guide/guide<n>.png of the program folder.
inline QString GuidePicturePath(int page)
{
    return GstrProgramDir + QStringLiteral("guide/guide") + QString::number(page) + QStringLiteral(".png");
}

namespace GuideSpots {
// Page 1: the first table of the board.
inline constexpr QRect Desk(10, 120, 150, 110);
// Page 2: the open-table dialog's confirm button.
inline constexpr QRect OpenTable(560, 520, 120, 50);
// Page 3: the bill screen.
inline constexpr QRect Lines(10, 130, 620, 420);
inline constexpr QRect Count3(100, 560, 120, 30);
inline constexpr QRect Amount3(300, 560, 120, 30);
inline constexpr QRect Paid3(500, 560, 120, 30);
inline constexpr QRect PlaceOrder(20, 680, 120, 60);
// The ten dishes, in two rows of five over the screen's dish buttons.
inline QRect dish(int i)
{
    return QRect(660 + (i % 5) * 140, 130 + (i / 5) * 100, 130, 90);
}
// Pages 4 and 5: the placed order and the pre-bill.
inline QRect orderBill(int) { return QRect(160, 150, 200, 30); }
inline QRect orderStart(int) { return QRect(160, 190, 300, 30); }
inline QRect orderCount(int) { return QRect(160, 230, 200, 30); }
inline QRect orderAmount(int) { return QRect(160, 270, 200, 30); }
inline QRect orderList(int) { return QRect(160, 320, 500, 300); }
inline QRect orderNext(int) { return QRect(1100, 650, 160, 70); }
// Page 6: the checkout.
inline constexpr QRect Bill6(400, 150, 200, 30);
inline constexpr QRect Due6(400, 220, 200, 40);
inline constexpr QRect Received6(400, 280, 200, 40);
inline constexpr QRect Pay6(400, 340, 200, 40);
inline constexpr QRect Settle(900, 600, 160, 70);
// Page 7: done.
inline constexpr QRect Finish(500, 400, 200, 80);
inline constexpr QRect Again(760, 400, 200, 80);
} // namespace GuideSpots
