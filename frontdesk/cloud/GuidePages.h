#pragma once

// Where the guides' pictures are and where their spots lie on them. The pictures are screenshots of the front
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

// Where a pointer's tip touches a spot: right of its middle, in its upper half, so its text stays readable.
inline QPoint GuidePointAt(QRect spot)
{
    return QPoint(spot.left() + spot.width() * 3 / 4, spot.top() + spot.height() / 3);
}

// guide/<name><n>.png of the program folder: "guide" for the full-service guide, "kcguide" for the counter's.
inline QString GuidePicturePath(const QString& name, int page)
{
    return GstrProgramDir + QStringLiteral("guide/") + name + QString::number(page) + QStringLiteral(".png");
}

namespace GuideSpots {
// Page 1: the board; the first table's tile.
inline constexpr QRect Desk(54, 189, 128, 104);
// Page 2: the open-table dialog's "开台".
inline constexpr QRect OpenTable(445, 428, 182, 48);
// Page 3: the bill screen: its lines, the three sums under them, "下单".
inline constexpr QRect Lines(41, 88, 789, 554);
inline constexpr QRect Count3(118, 684, 100, 20);
inline constexpr QRect Amount3(318, 684, 100, 20);
inline constexpr QRect Paid3(518, 684, 100, 20);
inline constexpr QRect PlaceOrder(518, 709, 153, 48);
// The bill's table, number and start time in the screen's head.
inline constexpr QRect Desk3(178, 27, 130, 16);
inline constexpr QRect Bill3(448, 27, 100, 16);
inline constexpr QRect Start3(178, 51, 140, 16);
// The ten dishes over the first cells of the dish buttons, four to a row.
inline QRect dish(int i)
{
    return QRect(906 + (i % 4) * 90, 86 + (i / 4) * 80, 89, 79);
}
// Page 4: the board with the placed bill beside it (number, start time, lines, sums); its "预结单[Y]".
// Page 5: the pre-bill ticket over the board (number, start time, lines, the amount; the count beside it);
// its "结账[Z]".
inline QRect orderBill(int page)
{
    return page == 4 ? QRect(936, 168, 150, 18) : QRect(596, 279, 100, 15);
}
inline QRect orderStart(int page)
{
    return page == 4 ? QRect(936, 192, 220, 18) : QRect(596, 298, 170, 15);
}
inline QRect orderList(int page)
{
    return page == 4 ? QRect(905, 217, 280, 374) : QRect(565, 340, 278, 136);
}
inline QRect orderCount(int)
{
    return QRect(957, 598, 120, 18);
}
inline QRect orderAmount(int page)
{
    return page == 4 ? QRect(957, 622, 120, 18) : QRect(788, 479, 54, 20);
}
inline QRect orderNext(int page)
{
    return page == 4 ? QRect(519, 131, 88, 47) : QRect(801, 131, 88, 47);
}
// Page 6: the checkout dialog: the bill number, the amount, the amount due and what is still open, all the
// bill's amount before it is paid; "结账确认".
inline constexpr QRect Bill6(731, 50, 110, 22);
inline constexpr QRect Due6(292, 82, 376, 36);
inline constexpr QRect Received6(732, 82, 376, 36);
inline constexpr QRect Pay6(732, 128, 376, 36);
inline constexpr QRect Settle(901, 582, 95, 48);
// Page 7: the board with the settled table; the two ways on, over the empty bill beside it.
inline constexpr QRect Finish(920, 300, 250, 90);
inline constexpr QRect Again(920, 420, 250, 90);
} // namespace GuideSpots

// The counter's guide. Pages 1 and 3 are the take-away screen; page 2 is that screen with the guide's payment
// box over it.
namespace KcGuideSpots {
// Page 1: the sale's lines, its bill and daily numbers in the head, the count and the two amounts under the
// lines, "结账".
inline constexpr QRect Lines(5, 47, 506, 405);
inline constexpr QRect Bill(46, 12, 90, 20);
inline constexpr QRect Daily(416, 12, 50, 20);
inline constexpr QRect Count(14, 532, 110, 24);
inline constexpr QRect Amount(138, 532, 110, 24);
inline constexpr QRect Paid(262, 532, 110, 24);
inline constexpr QRect Checkout(5, 690, 506, 48);
// The ten dishes over the first cells of the dish grid, eight to a row as the screen shows them.
inline QRect dish(int i)
{
    return QRect(519 + (i % 8) * 90, 110 + (i / 8) * 90, 89, 89);
}
// Page 2: the payment box in the middle of the screen; in it the bill and daily numbers, the amount due and
// the amount paid, "结账确认".
inline constexpr QRect PayBox(333, 164, 700, 440);
inline constexpr QRect PayTitle(333, 164, 700, 56);
inline constexpr QRect BillCaption2(373, 244, 120, 36);
inline constexpr QRect Bill2(503, 244, 180, 36);
inline constexpr QRect DailyCaption2(713, 244, 120, 36);
inline constexpr QRect Daily2(843, 244, 150, 36);
inline constexpr QRect DueCaption2(373, 312, 120, 44);
inline constexpr QRect Due2(503, 312, 490, 44);
inline constexpr QRect PaidCaption2(373, 380, 120, 44);
inline constexpr QRect Paid2(503, 380, 490, 44);
inline constexpr QRect Pay(763, 500, 230, 64);
// Page 3: the screen after the payment, the paid order's numbers in its head (Bill, Daily); the two ways on,
// over the empty lines.
inline constexpr QRect Finish(80, 150, 350, 90);
inline constexpr QRect Again(80, 290, 350, 90);
} // namespace KcGuideSpots
