/*
 * Works on the lines of the counter's open sale directly in xsmx: loading them, ticking, deleting,
 * and the checks before a quantity, flavour or set-meal change. Ticks are stored in the IsSelected
 * column, so the toggles, the delete check and the delete itself share them through the database
 * and not through memory. The delete check and the delete are separate calls, and the caller must
 * make them in that order. A set meal's head and contents are held together by the link text in
 * bs1.
 */
#include "TakeAwayLines.h"

#include "CounterNumbers.h"
#include "untDataBase.h"

namespace {

Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

bool isSetMealHead(const TDeskAccountData& line)
{
    return line.strSmallClass.trimmed() == LineText::SetMeal;
}

} // namespace

void SetTakeAwayStartLines(TQuery& query, const QString& oddNumbers)
{
    // Only sets the statement and its values; opening the query is left to the caller. COALESCE
    // matters because in SQL a NULL PriceMode compared with <> gives no true result, and those
    // lines would vanish from the list.
    query.setSql(QStringLiteral("select * from xsmx where COALESCE(PriceMode, '') <> ? and Checkout = 0 and "
                                "OddNumbers = ? order by zj"),
                 {QStringLiteral("网络订单"), oddNumbers.trimmed()});
}

ResultOf<std::optional<TDeskAccountData>> TakeAwayLine(qint64 zj)
{
    TQuery row(QStringLiteral("select * from xsmx where zj = ? and Checkout = 0"), {zj});
    Result opened = row.open();
    if (!opened)
        return opened;
    // A line that is gone or already settled is a success with an empty optional, so callers have
    // to test both the result and the optional.
    if (row.isEmpty())
        return std::optional<TDeskAccountData>();
    return std::optional<TDeskAccountData>(XsmxFromQuery(row));
}

ResultOf<bool> TakeAwaySaleHasLines(const QString& oddNumbers)
{
    auto n = GetFieldInteger(
        QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and Checkout = 0"),
        {oddNumbers.trimmed()}, QStringLiteral("n"));
    if (!n)
        return n.result();
    return n.value() > 0;
}

// Four cases: a line no longer open is quietly ignored, a set meal's head takes its contents
// along, a content line on its own is refused, and any other line simply flips.
Result ToggleTakeAwayTick(qint64 zj)
{
    auto line = TakeAwayLine(zj);
    if (!line)
        return line.result();
    if (!line.value())
        return Result::success();
    const TDeskAccountData& l = *line.value();
    if (isSetMealHead(l)) {
        // The head and its contents share the link; they all take the head's new tick.
        auto tick = GetFieldInteger(QStringLiteral("select IsSelected from xsmx where zj = ?"), {zj},
                                    QStringLiteral("IsSelected"));
        if (!tick)
            return tick.result();
        // The new tick comes from the head alone. If the head is 0 and one content is 1, all
        // become 1 instead of each flipping its own way.
        const int next = tick.value() == 1 ? 0 : 1;
        const QString link = l.strbs1.trimmed();
        // The empty link needs its own branch: its pattern would be "%%", which matches every open
        // line of the bill with a non-NULL bs1. Otherwise LikeLiteral and the escape clause keep
        // wildcard characters in the link literal, and zj = ? includes the head itself.
        const bool done =
            link.isEmpty()
                ? ExecSql(QStringLiteral("update xsmx set IsSelected = ? where zj = ?"), {next, zj})
                : ExecSql(
                      QStringLiteral("update xsmx set IsSelected = ? where OddNumbers = ? and Checkout = 0 "
                                     "and (zj = ? or bs1 like ? escape '\\')"),
                      {next, l.strOddNumbers, zj, QString(u'%' + LikeLiteral(link) + u'%')});
        return done ? Result::success() : writeFailure();
    }
    if (l.strProductName.contains(LineText::SetMealMark))
        return Result::failure(TakeAwayText::ContentAlone);
    // The flip happens inside the statement, so no earlier read is needed; a NULL tick falls to
    // ELSE and becomes 1.
    return ExecSql(QStringLiteral("update xsmx set IsSelected = CASE WHEN IsSelected = 1 THEN 0 ELSE 1 END "
                                  "where zj = ?"),
                   {zj})
               ? Result::success()
               : writeFailure();
}

ResultOf<QString> ToggleAllTakeAwayTicks(const QString& oddNumbers, const QString& title)
{
    // The caption passed in chooses the direction: SelectAll ticks, any other text unticks.
    const bool selecting = title.trimmed() == TakeAwayText::SelectAll;
    // The last condition limits the update to lines that would change, and COALESCE makes a NULL
    // tick count as unticked.
    const bool done =
        ExecSql(QStringLiteral("update xsmx set IsSelected = ? where OddNumbers = ? and Checkout = 0 "
                               "and COALESCE(IsSelected, 0) = ?"),
                {selecting ? 1 : 0, oddNumbers.trimmed(), selecting ? 0 : 1});
    if (!done)
        return writeFailure();
    // Returns the caption for the next press, which has to be passed back in for the direction to
    // alternate.
    return selecting ? TakeAwayText::Invert : TakeAwayText::SelectAll;
}

Result ClearTakeAwaySelection(const QString& oddNumbers)
{
    // There is no Checkout condition here, so settled lines of the bill lose their ticks as well.
    return ExecSql(QStringLiteral("update xsmx set IsSelected = 0 where OddNumbers = ?"),
                   {oddNumbers.trimmed()})
               ? Result::success()
               : writeFailure();
}

Result CheckDeleteTakeAwayLines(const QString& oddNumbers, const TDeskAccountData& current)
{
    auto ticked = GetFieldInteger(QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and "
                                                 "IsSelected = 1 and Checkout = 0"),
                                  {oddNumbers.trimmed()}, QStringLiteral("n"));
    if (!ticked)
        return ticked.result();
    // An empty selection is reported before the held mark is looked at, so with nothing ticked the
    // answer is PickDishes even on a held sale.
    if (ticked.value() == 0)
        return Result::failure(TakeAwayText::PickDishes);
    if (current.strbs3.trimmed() == CounterText::Held)
        return Result::failure(TakeAwayText::HeldNotCleared);
    return Result::success();
}

Result DeleteTickedTakeAwayLines(const QString& oddNumbers)
{
    // Makes no check of its own; open lines ticked at this moment go, whatever was ticked when the
    // check ran.
    return ExecSql(
               QStringLiteral("delete from xsmx where OddNumbers = ? and IsSelected = 1 and Checkout = 0"),
               {oddNumbers.trimmed()})
               ? Result::success()
               : writeFailure();
}

ResultOf<TEntryMode> ToggleEntryMode(TEntryMode current, int returnRight)
{
    // Without the right both directions are refused, so the mode stays as it is.
    if (returnRight == 0)
        return ResultOf<TEntryMode>::failure(TakeAwayText::NoReturnRight);
    return current == TEntryMode::Order ? TEntryMode::Return : TEntryMode::Order;
}

Result CheckTakeAwayQuantityChange(const TDeskAccountData& line)
{
    return IsSetMealComponent(line) ? Result::failure(TakeAwayText::ContentQuantity) : Result::success();
}

Result CheckTakeAwayFlavorChange(const TDeskAccountData& line)
{
    return line.strFlag.trimmed() == LineText::Return ? Result::failure(TakeAwayText::ReturnFlavor)
                                                      : Result::success();
}

bool ShowsSetMealSwap(const TDeskAccountData& line)
{
    return IsSetMealComponent(line);
}

ResultOf<std::optional<TTakeAwaySwap>> TakeAwaySwapGroup(qint64 zj)
{
    // Reads the line afresh by its key, so a swap is offered only while the line is still open.
    TQuery row(QStringLiteral("select TcnrTh, bs1 from xsmx where zj = ? and Checkout = 0"), {zj});
    Result opened = row.open();
    if (!opened)
        return opened;
    if (row.isEmpty())
        return std::optional<TTakeAwaySwap>();
    // TcnrTh text that does not split into a group means there is nothing to swap, which is a
    // success with an empty optional; a count that cannot be had from bs1 is a failure.
    const auto group = SplitSwapGroup(row.fieldString(QStringLiteral("TcnrTh")));
    if (!group)
        return std::optional<TTakeAwaySwap>();
    auto count = SetMealCount(row.fieldString(QStringLiteral("bs1")));
    if (!count)
        return count.result();
    return std::optional<TTakeAwaySwap>(TTakeAwaySwap{*group, count.value()});
}

bool IsCounterSelfServiceLine(const TDeskAccountData& line)
{
    return line.strSerialNumber.trimmed() == CounterText::CounterDesk &&
           line.strPriceMode.trimmed() == CounterText::SelfService;
}

Result ClearTakeAwaySale(const QString& oddNumbers)
{
    // Removes the open lines whether ticked or not; settled lines under the same bill number stay.
    return ExecSql(QStringLiteral("delete from xsmx where OddNumbers = ? and Checkout = 0"),
                   {oddNumbers.trimmed()})
               ? Result::success()
               : writeFailure();
}
