/*
 * Decides how the bill's line grid looks and reacts, and leaves the widgets to the caller. A
 * database record becomes a TGridLine, from which LineCellLook derives the drawing and
 * DecideGridTouch the action; neither writes anything. The caller carries the action out, for
 * ticks with the functions that update the database. The footers are summed from rows already
 * loaded, while the summary per sequence runs its own query.
 */
#include "BillLineGrid.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <QVariant>

// The position of an entry is its column index, so the order must stay in step with the constants
// in LineGridColumn. A column inserted in the middle shifts the ones after it.
const TLineGridColumn LineGridColumns[LineGridColumn::Count] = {
    {"全选", "IsSelected", 35, 28},
    {"序号", "", 0, 0},
    {"品名", "ProductName", 150, 66},
    {"状态", "IsOrder", 50, 34},
    {"数量", "Number", 40, 34},
    {"单价", "Price", 50, 34},
    {"实收", "PaidIn", 70, 34},
    {"口味", "Flavor", 80, 32},
    {"金额", "Money", 80, 34},
    {"单位", "Unit", 80, 30},
    {"上菜标志", "ServiceMark", 60, 32},
    {"结算", "Checkout", 60, 30},
    {"服务员编号", "ServicerNo", 129, 32},
    {"服务员姓名", "ServicerName", 116, 32},
    {"整单备注", "OrderRemarks", 80, 30},
    {"点菜时间", "OrderTime", 180, 40},
};

namespace {

const QString SetMealHead = QStringLiteral("套餐");

QString text(const QSqlRecord& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toString();
}

// The head of a set meal carries the marker in SmallClass, while its components carry it only in
// PriceMode. Testing both keeps the head out.
bool isSetMealComponent(const TGridLine& line)
{
    return line.SmallClass != SetMealHead && line.PriceMode == SetMealHead;
}

Result tickFailure()
{
    return Result::failure(QStringLiteral("选择菜品失败，请重试"));
}

} // namespace

TGridLine GridLineFromRecord(const QSqlRecord& r)
{
    TGridLine line;
    line.zj = r.value(QStringLiteral("zj")).toLongLong();
    line.ProductName = text(r, "ProductName");
    line.ProductNo = text(r, "ProductNo");
    line.SmallClass = text(r, "SmallClass");
    line.PriceMode = text(r, "PriceMode");
    line.Flavor = text(r, "Flavor");
    line.bs1 = text(r, "bs1");
    line.IsSelected = r.value(QStringLiteral("IsSelected")).toInt();
    line.IsOrder = r.value(QStringLiteral("IsOrder")).toInt();
    line.Number = r.value(QStringLiteral("Number")).toDouble();
    line.bf1 = r.value(QStringLiteral("bf1")).toDouble();
    return line;
}

bool SwapButtonShown(const TGridLine& line)
{
    return line.IsOrder == 0 && isSetMealComponent(line);
}

TGridTouch DecideGridTouch(const TGridLine& line, int column, double secondsSinceShow)
{
    TGridTouch touch;
    // Touches within the delay after the screen appears are dropped, as are those on rows without
    // a product name. The untouched default means no action and no update of the swap button.
    if (secondsSinceShow < GdouGridClickDelay || line.ProductName.trimmed().isEmpty())
        return touch;
    // Returns with updateSwap still false, so a refused touch leaves the swap button alone.
    const auto notice = [&](const QString& message) {
        touch.action = TGridAction::Notice;
        touch.notice = message;
        return touch;
    };
    if (column == LineGridColumn::Tick) {
        // The head is told apart first, because it ticks its whole meal, whereas a line with the
        // set-meal mark in its name is refused.
        if (line.SmallClass != SetMealHead) {
            if (line.ProductName.contains(QStringLiteral("(套)")))
                return notice(LineGridText::SetMealContent);
            touch.action = TGridAction::ToggleTick;
        } else {
            touch.action = TGridAction::TickSetMeal;
        }
        // Flips the stored tick: 0 becomes 1, any other value becomes 0.
        touch.tickFlag = line.IsSelected == 0 ? 1 : 0;
    } else if (column == LineGridColumn::Flavor) {
        touch.action = TGridAction::Flavor;
    } else if (column == LineGridColumn::Quantity) {
        // The first matching reason is the one shown, so a returned line is reported as returned
        // even if it was also sent. Number 3 with bf1 3 leaves 0 and is refused; with bf1 1 it
        // leaves 2 and goes on to the next checks.
        if (line.Number < 0 || line.Number - line.bf1 == 0)
            return notice(LineGridText::Returned);
        if (isSetMealComponent(line))
            return notice(LineGridText::SetMealQuantity);
        if (line.IsOrder == 1)
            return notice(LineGridText::Sent);
        touch.action = TGridAction::Quantity;
    }
    // Also reached for columns that have no action of their own, so touching any cell of a named
    // line brings the swap button up to date.
    touch.updateSwap = true;
    return touch;
}

int DrawnTextLeft(int width, int base)
{
    // A cell of 80 with base 50 gives 30 / 2 + 8 = 23. A cell no wider than the base gives 8, so
    // the text never starts left of that.
    return (width > base ? (width - base) / 2 : 0) + 8;
}

TCellLook LineCellLook(const TGridLine& line, int column, int row, int width, bool selected)
{
    TCellLook look;
    const bool named = !line.ProductName.trimmed().isEmpty();
    if (selected && named)
        look.selectedFill = true;
    // A returned part takes precedence, so a line with bf1 above 0 is red even when its Number is
    // negative. The ink is set before the name check and therefore also applies to nameless rows.
    if (line.bf1 > 0)
        look.ink = TLineInk::Red;
    else if (line.Number < 0)
        look.ink = TLineInk::Green;
    if (!named)
        return look;
    if (column == LineGridColumn::Tick) {
        look.tickBox = true;
    } else if (column == LineGridColumn::Position) {
        look.drawn = QString::number(row + 1);
        look.offset = QPoint(15, 2);
    } else if (column == LineGridColumn::State) {
        look.drawn = line.IsOrder == 1 ? QStringLiteral("下单") : QStringLiteral("未下");
        look.offset = QPoint(DrawnTextLeft(width, 50), 2);
    } else if (column == LineGridColumn::Flavor && line.Flavor.trimmed().isEmpty()) {
        look.drawn = QStringLiteral("点击添加");
        look.offset = QPoint(DrawnTextLeft(width, 100), 2);
    }
    return look;
}

QStringList LineGridFooters(const TQuery& lines)
{
    QStringList footers(LineGridColumn::Count);
    // A query that is not open counts as having no rows, so the footers show a count of 0 and zero
    // sums.
    const int count = lines.active() ? lines.recordCount() : 0;
    Currency number;
    Currency paidIn;
    Currency money;
    for (int row = 0; row < count; ++row) {
        // Rows are read by index, which leaves the query's current position where the grid has it.
        const QSqlRecord& r = lines.record(row);
        number += Currency::fromVariant(r.value(QStringLiteral("Number")));
        paidIn += Currency::fromVariant(r.value(QStringLiteral("PaidIn")));
        money += Currency::fromVariant(r.value(QStringLiteral("Money")));
    }
    footers[LineGridColumn::Tick] = LineGridText::LineCount;
    footers[LineGridColumn::Name] = QString::number(count);
    footers[LineGridColumn::Quantity] = number.toText();
    footers[LineGridColumn::PaidIn] = paidIn.toText();
    footers[LineGridColumn::Money] = money.toText();
    return footers;
}

QString TitleAfterTouch(const QString& title)
{
    // Any title other than 全选 turns into 全选, so an unexpected text recovers at the next touch.
    return title == LineGridText::TickAll ? LineGridText::UntickAll : LineGridText::TickAll;
}

Result TickAllLines(const QString& oddNumbers, const QString& title)
{
    // Expects the title as it was before the touch, so it must not be given the result of
    // TitleAfterTouch. With 全选 the flag is 1 and only lines holding 0 are written; lines that
    // already have the wanted tick are left out.
    const int flag = title == LineGridText::TickAll ? 1 : 0;
    return ExecSql(QStringLiteral("UPDATE xsmx SET IsSelected = ? WHERE IsSelected = ? AND OddNumbers = ?"),
                   {flag, 1 - flag, oddNumbers})
               ? Result::success()
               : tickFailure();
}

Result SetLineTick(qint64 zj, int flag)
{
    return ExecSql(QStringLiteral("UPDATE xsmx SET IsSelected = ? WHERE zj = ?"), {flag, zj})
               ? Result::success()
               : tickFailure();
}

ResultOf<QString> OrderTimesSummary(const QString& oddNumbers)
{
    auto q =
        OpenQuery(QStringLiteral("SELECT OrderTimes, SUM(PaidIn) AS PaidIn FROM xsmx WHERE OddNumbers = ? "
                                 "GROUP BY OrderTimes ORDER BY OrderTimes"),
                  {oddNumbers});
    if (!q)
        return q.result();
    QString summary = LineGridText::SummaryHeading + u'\r';
    // Starts at the row the freshly opened query stands on, without a call to first. A bill
    // without lines gives the heading alone.
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        summary += LineGridText::SummarySequence +
                   QString::number(r.fieldInteger(QStringLiteral("OrderTimes"))) +
                   LineGridText::SummaryAmount + r.fieldMoney(QStringLiteral("PaidIn")).toText() + u'\r';
    return summary;
}
