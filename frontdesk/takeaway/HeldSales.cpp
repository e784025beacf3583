/*
 * Puts a counter sale aside and brings it back by switching bs3 on the bill's open lines; no other
 * record of the hold is written here. HoldCounterSale marks the lines, commits and then advances
 * the counter, while TakeUpHeldSale clears the mark and leaves the counter alone. Both finish by
 * reading the sale to show back from the database through shownSale.
 */
#include "HeldSales.h"

#include "CheckOutTotals.h"
#include "CounterNumbers.h"
#include "untDataBase.h"

namespace {

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// The screen's view of the bill's open lines.
ResultOf<TCounterSaleShown> shownSale(const QString& oddNumbers)
{
    TCounterSaleShown shown;
    shown.OddNumbers = oddNumbers;
    auto daily = CounterDailyNumber(oddNumbers);
    if (!daily)
        return daily.result();
    shown.DailyNumber = daily.value();
    // The table captions stay empty here; TakeUpHeldSale fills them in afterwards, and a fresh
    // sale has none.
    auto sums = OpenLineSums(CounterBill(oddNumbers));
    if (!sums)
        return sums.result();
    shown.Money = sums.value().Money;
    shown.PaidIn = GeneralRounding(sums.value().RawPaidIn);
    shown.DishesNum = sums.value().DishesNum;
    return shown;
}

} // namespace

ResultOf<QList<THeldSale>> HeldSales()
{
    // One row per bill across all machines; max() picks a single caption and daily number where
    // the lines of a bill differ.
    TQuery list(QStringLiteral(
                    "select OddNumbers, sum(Number) as n, sum(Money) as m, sum(PaidIn) as p, "
                    "max(SerialNumber) as s, max(DeskName) as d, max(bz9) as w from xsmx where Remarks = ? "
                    "and Checkout = 0 and bs3 = ? group by OddNumbers order by OddNumbers"),
                {CounterText::Remarks, CounterText::Held});
    if (Result opened = list.open(); !opened)
        return opened;
    QList<THeldSale> sales;
    // The braces fill THeldSale by position, so this order must follow the struct's field order.
    for (list.first(); !list.eof(); list.next())
        sales.append({list.fieldString(QStringLiteral("OddNumbers")), list.fieldDouble(QStringLiteral("n")),
                      list.fieldMoney(QStringLiteral("m")), list.fieldMoney(QStringLiteral("p")),
                      list.fieldString(QStringLiteral("s")), list.fieldString(QStringLiteral("d")),
                      list.fieldString(QStringLiteral("w"))});
    return sales;
}

ResultOf<TCounterSaleShown> HoldCounterSale(const QString& oddNumbers)
{
    {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        // Paid lines are kept out by Checkout = 0. A bill without open lines matches no row and
        // simply goes on to the next bill.
        if (!ExecSql(QStringLiteral("update xsmx set bs3 = ? where OddNumbers = ? and Checkout = 0"),
                     {CounterText::Held, oddNumbers}))
            return updateFailure();
        if (Result committed = tx.value().commit(); !committed)
            return committed;
    }
    // Runs after the commit, so the sale stays held even if this step fails.
    auto next = AdvanceCounterBill();
    if (!next)
        return next.result();
    return shownSale(next.value().OddNumbers);
}

ResultOf<TCounterSaleShown> TakeUpHeldSale(const QString& oddNumbers)
{
    {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        // Test and change are one statement: "returning zj" gives a row for each line released, so
        // an empty result means that no line was still held.
        TQuery taken(
            QStringLiteral("update xsmx set bs3 = '' where OddNumbers = ? and Checkout = 0 and bs3 = ? "
                           "returning zj"),
            {oddNumbers, CounterText::Held});
        if (Result ran = taken.open(); !ran)
            return ran;
        if (taken.isEmpty())
            return Result::failure(HeldSaleText::AlreadyTakenUp);
        if (Result committed = tx.value().commit(); !committed)
            return committed;
    }
    auto shown = shownSale(oddNumbers);
    if (!shown)
        return shown;
    // The captions come from the bill's earliest open line, the one with the lowest zj.
    TQuery first(
        QStringLiteral("select SerialNumber, DeskName from xsmx where OddNumbers = ? and Checkout = 0 "
                       "order by zj limit 1"),
        {oddNumbers});
    if (Result opened = first.open(); !opened)
        return opened;
    TCounterSaleShown sale = shown.value();
    sale.TableNumber = first.fieldString(QStringLiteral("SerialNumber"));
    sale.TableName = first.fieldString(QStringLiteral("DeskName"));
    return sale;
}
