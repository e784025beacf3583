/*
 * Turns screen pixels into grid sizes and database records into cell and footer texts, without
 * touching a widget. The column table and the TakeAwayLineColumn indexes describe one order, which
 * both text functions rely on.
 */
#include "TakeAwayScreenLayout.h"

#include "Currency.h"
#include "untDataBase.h"

#include <algorithm>

// The order must match the TakeAwayLineColumn constants: moving a row here without its constant
// puts texts and sums under the wrong title.
const TTakeAwayLineColumn TakeAwayLineColumns[TakeAwayLineColumn::Count] = {
    {"全选", "IsSelected", 40},
    {"序号", "", 36},
    {"品名", "ProductName", 150},
    {"状态", "Flag", 50},
    {"数量", "Number", 50},
    {"单价", "Price", 60},
    {"实收", "PaidIn", 70},
    {"口味", "Flavor", 110},
    {"金额", "Money", 70},
    {"单位", "Unit", 50},
    {"整单备注", "OrderRemarks", 90},
    {"点菜时间", "OrderTime", 160},
};

// For 1024 × 768: 397 / 70 gives 5 categories, 389 / 90 gives 4 dish columns, 618 / 90 gives 6
// rows and 484 / 90 gives 5 set-meal columns.
TTakeAwayGridGeometry TakeAwayGridGeometry(int width, int height)
{
    TTakeAwayGridGeometry g;
    g.categoryCount = std::max(1, (width - 627) / 70);
    g.dishColumns = std::max(1, (width - 635) / g.cellSize);
    g.dishRows = std::max(1, (height - 150) / g.cellSize);
    g.setMealColumns = std::max(1, (width - 540) / g.cellSize);
    g.setMealRows = g.dishRows;
    // dishColumns is at least 1, so the division cannot fail. At width 1024, 354 / 4 gives 88,
    // leaving 84 for text and 46 for the price.
    const int cell = std::max(0, (width - 670) / g.dishColumns);
    g.cellTextWidth = std::max(0, cell - 4);
    g.cellPriceWidth = std::max(0, cell - 42);
    return g;
}

bool TakeAwayLineNamed(const QSqlRecord& line)
{
    return !line.value(QStringLiteral("ProductName")).toString().trimmed().isEmpty();
}

// An inactive query skips the loop, so the three sums show zero.
QStringList TakeAwayLineFooters(const TQuery& lines)
{
    Currency quantity, paidIn, money;
    for (int row = 0; lines.active() && row < lines.recordCount(); ++row) {
        const QSqlRecord& r = lines.record(row);
        quantity += Currency::fromVariant(r.value(QStringLiteral("Number")));
        paidIn += Currency::fromVariant(r.value(QStringLiteral("PaidIn")));
        money += Currency::fromVariant(r.value(QStringLiteral("Money")));
    }
    QStringList footers(TakeAwayLineColumn::Count);
    footers[TakeAwayLineColumn::Name] = QStringLiteral("合计");
    footers[TakeAwayLineColumn::Quantity] = quantity.toText();
    footers[TakeAwayLineColumn::PaidIn] = paidIn.toText();
    footers[TakeAwayLineColumn::Money] = money.toText();
    return footers;
}

QString TakeAwayCellText(const QSqlRecord& line, int column, int row)
{
    if (column < 0 || column >= TakeAwayLineColumn::Count || column == TakeAwayLineColumn::Tick)
        return {};
    // Answered before the field lookup because this column has no field; row 0 shows 1.
    if (column == TakeAwayLineColumn::Position)
        return QString::number(row + 1);
    const QString field = QString::fromLatin1(TakeAwayLineColumns[column].field);
    const QVariant value = line.value(field);
    switch (column) {
    case TakeAwayLineColumn::Quantity:
    case TakeAwayLineColumn::Price:
    case TakeAwayLineColumn::PaidIn:
    case TakeAwayLineColumn::Money:
        return Currency::fromVariant(value).toText();
    case TakeAwayLineColumn::Flavor: {
        const QString flavor = value.toString();
        // A flavour of blanks counts as empty, and the prompt needs a named line so that blank
        // rows stay blank.
        return flavor.trimmed().isEmpty() && TakeAwayLineNamed(line) ? FlavorPrompt : flavor;
    }
    default:
        return value.toString();
    }
}
