#pragma once

// The take-away screen's arithmetic without widgets: how many categories, dish and set-meal cells fit on the
// screen, and the columns of the lines grid with the texts its cells show.

#include <QSqlRecord>
#include <QString>
#include <QStringList>

class TQuery;

// The grids' sizes for a screen of width × height pixels.
struct TTakeAwayGridGeometry
{
    int categoryCount = 0; // categories in view on the strip
    int categoryWidth = 71;
    int pageButtonGap = 39; // the strip's page-right button, right of the strip
    int dishColumns = 0;
    int dishRows = 0;
    int setMealColumns = 0;
    int setMealRows = 0;
    int cellTextWidth = 0;  // name, number and English name of a cell
    int cellPriceWidth = 0; // its price
    int cellSize = 90;
};
// Whole parts throughout; a screen too small for one cell still gets one.
TTakeAwayGridGeometry TakeAwayGridGeometry(int width, int height);

// The lines grid: titles and fields in their order.
struct TTakeAwayLineColumn
{
    const char* title;
    const char* field; // empty for the running line number
    int width;
};
namespace TakeAwayLineColumn {
constexpr int Tick = 0;
constexpr int Position = 1;
constexpr int Name = 2;
constexpr int State = 3;
constexpr int Quantity = 4;
constexpr int Price = 5;
constexpr int PaidIn = 6;
constexpr int Flavor = 7;
constexpr int Money = 8;
constexpr int Count = 12;
} // namespace TakeAwayLineColumn
extern const TTakeAwayLineColumn TakeAwayLineColumns[TakeAwayLineColumn::Count];

// The colour of the focused line with a name (3838975 as the system stores colours: blue 58, green 147, red
// 255).
inline constexpr int TakeAwayFocusedLineColour = 3838975;
// What an empty flavour cell shows.
inline const QString FlavorPrompt = QStringLiteral("点击添加");

// The text a cell of the line shows; the tick column shows none (its box is drawn on named lines only).
QString TakeAwayCellText(const QSqlRecord& line, int column, int row);
// Whether the line has a name: only such lines get a tick box, the focus colour and touches.
bool TakeAwayLineNamed(const QSqlRecord& line);
// The footer row: "合计" under the name, the sums of quantity, paid-in and money; empty elsewhere.
QStringList TakeAwayLineFooters(const TQuery& lines);
