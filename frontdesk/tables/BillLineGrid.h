#pragma once

// The bill screen's line grid without widgets: its columns, how a line is drawn, what a touch on a cell
// does, the title's tick-all, the footers and the per-sequence summary.

#include "Currency.h"
#include "Result.h"

#include <QList>
#include <QPoint>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class TQuery;

namespace LineGridText {
inline const QString SetMealContent = QStringLiteral("套餐内容不能单独选择！");
inline const QString Returned = QStringLiteral("已退菜，不能更改数量！");
inline const QString SetMealQuantity = QStringLiteral("套餐内菜品不能单独改变数量！");
inline const QString Sent = QStringLiteral("此菜品已经下单，不能改变数量！");
inline const QString TickAll = QStringLiteral("全选");
inline const QString UntickAll = QStringLiteral("反选");
inline const QString LineCount = QStringLiteral("记录数");
inline const QString SummaryMenu = QStringLiteral("分次汇总");
inline const QString SummaryHeading = QStringLiteral("点菜金额分次汇总:");
inline const QString SummarySequence = QStringLiteral("第");
inline const QString SummaryAmount = QStringLiteral("点菜金额:");
} // namespace LineGridText

// The grid's columns: title, field (empty for the row number the grid draws) and designed width.
struct TLineGridColumn
{
    const char* title;
    const char* field;
    int width;
    int least; // what still shows title and content on a narrow screen
};
namespace LineGridColumn {
constexpr int Tick = 0;
constexpr int Position = 1;
constexpr int Name = 2;
constexpr int State = 3;
constexpr int Quantity = 4;
constexpr int PaidIn = 6;
constexpr int Flavor = 7;
constexpr int Money = 8;
constexpr int Count = 16;
} // namespace LineGridColumn
extern const TLineGridColumn LineGridColumns[LineGridColumn::Count];

// What the grid reads of a line.
struct TGridLine
{
    qint64 zj = 0;
    QString ProductName;
    QString ProductNo;
    QString SmallClass;
    QString PriceMode;
    QString Flavor;
    QString bs1;
    int IsSelected = 0;
    int IsOrder = 0;
    double Number = 0;
    double bf1 = 0;
};
TGridLine GridLineFromRecord(const QSqlRecord& record);

// A set-meal component waiting for the kitchen: the only line whose dish can be swapped.
bool SwapButtonShown(const TGridLine& line);

enum class TGridAction
{
    None,        // the touch does nothing
    Notice,      // the notice is shown, the line stays as it is
    ToggleTick,  // the line alone gets tickFlag
    TickSetMeal, // the head and every line of its set meal get tickFlag
    Flavor,      // the flavour button is clicked
    Quantity,    // the quantity dialog opens for the line
};
struct TGridTouch
{
    TGridAction action = TGridAction::None;
    QString notice{};
    int tickFlag = 0;
    bool updateSwap = false; // tcgh follows SwapButtonShown afterwards
};
// A touch on a cell of the line, secondsSinceShow after the screen appeared.
TGridTouch DecideGridTouch(const TGridLine& line, int column, double secondsSinceShow);

// The text colour of a line: red when part of it was returned, green on a return line.
enum class TLineInk
{
    Default,
    Red,
    Green
};
// How a cell of the line is drawn; row is 0-based, width the cell's.
struct TCellLook
{
    bool selectedFill = false; // filled in the selected line's orange, red 255 green 147 blue 58
    TLineInk ink = TLineInk::Default;
    bool tickBox = false;
    QString drawn{}; // a text the grid writes itself at offset from the cell's top left
    QPoint offset{};
};
TCellLook LineCellLook(const TGridLine& line, int column, int row, int width, bool selected);
// Where a drawn text starts: 8 pixels after half of what the cell has beyond base.
int DrawnTextLeft(int width, int base);

// The footer row: "记录数", the count of lines, the sums of quantity, paid-in and money; empty elsewhere.
QStringList LineGridFooters(const TQuery& lines);

// The title's touch: the title after it; every line of the bill ticked (title "全选") or unticked.
QString TitleAfterTouch(const QString& title);
Result TickAllLines(const QString& oddNumbers, const QString& title);
// The tick of one line.
Result SetLineTick(qint64 zj, int flag);

// "分次汇总": the paid-in of every placing of the bill number, settled or open, returns included.
ResultOf<QString> OrderTimesSummary(const QString& oddNumbers);
