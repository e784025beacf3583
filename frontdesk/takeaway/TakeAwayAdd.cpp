/*
 * Adds a dish or a set meal to the counter's open sale through the bill screen's own routines.
 * Both add methods follow one path: begin a transaction, read the clock once, turn the sale into a
 * bill, let the shared routine write the lines with the counter's columns, commit, and only then
 * build the result. The entry mode sets the sign of the quantity, the flag text and the switches
 * for merging and the sold-out check.
 */
#include "TakeAwayAdd.h"

#include "Clock.h"
#include "CounterNumbers.h"
#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

// The counter's own columns over those of the bill screen: every line of one add carries one order time.
TLineAdditions counterAdditions(TEntryMode mode, const QString& orderTime)
{
    TLineAdditions additions;
    const bool ordering = mode == TEntryMode::Order;
    additions.CheckSoldOut = ordering;
    additions.MergeRepeats = ordering;
    // The lambda captures the mode and the time by value, because it is called from the shared
    // routine after this function has returned.
    additions.Shape = [mode, orderTime](TDeskAccountData& line, const TDishRow* content) {
        line.strRemarks = CounterText::Remarks;
        line.strFlag = EntryModeText(mode);
        line.strOrderMachine = GstrMachineNo + LineText::FrontDesk;
        line.strOrderName = GstrCashierNo + u'|' + GstrCashierName;
        line.intOrderTimes = 1;
        line.strOrderTime = orderTime;
        // Without a dish row there is no Ename to copy, so the line's own value stays.
        if (content)
            line.strename = content->Ename;
    };
    return additions;
}

// The sale as a bill of the bill screen's additions; its start time is its lines' one, else now.
ResultOf<TBillContext> counterBill(const TTakeAwaySale& sale, const QString& now)
{
    auto start = TakeAwayStartTime(sale.OddNumbers);
    if (!start)
        return start.result();
    TBillContext bill;
    bill.OddNumbers = sale.OddNumbers;
    bill.WaterNo = sale.WaterNo;
    // If the first line was added at 12:00 and another at 12:05, both carry the start time 12:00,
    // while the second has the order time 12:05.
    bill.StartTime = start.value().isEmpty() ? now : start.value();
    bill.SerialNumber = sale.SerialNumber;
    bill.DeskName = sale.DeskName;
    return bill;
}

ResultOf<TTakeAwayAdded> added(const TAddedLines& lines, const TBillContext& bill)
{
    TTakeAwayAdded result;
    result.LineKey = lines.LastKey;
    result.DailyNumber = lines.DailyNumber;
    result.Merged = lines.Merged;
    result.StartTime = bill.StartTime;
    return result;
}

double signedQuantity(TEntryMode mode, double quantity)
{
    // In return mode 2 becomes -2; callers therefore pass the plain count and leave the sign to
    // this function.
    return mode == TEntryMode::Return ? -quantity : quantity;
}

} // namespace

QString EntryModeText(TEntryMode mode)
{
    return mode == TEntryMode::Return ? LineText::Return : LineText::Ordered;
}

TEntryMode EntryModeOf(const QString& text)
{
    // Whatever is not the return text, empty text included, reads as ordering.
    return text.trimmed() == LineText::Return ? TEntryMode::Return : TEntryMode::Order;
}

TTakeAwaySale CurrentTakeAwaySale(const QString& serialNumber, const QString& deskName)
{
    return {GstrFastFoodOddNumbers, GintFastFoodWaterNo, serialNumber, deskName};
}

ResultOf<QString> TakeAwayStartTime(const QString& oddNumbers)
{
    // The open line with the lowest zj decides. Settled lines do not count, so they cannot lend
    // their start time to new ones.
    auto start = GetFieldString(
        QStringLiteral(
            "select StartTime from xsmx where OddNumbers = ? and Checkout = 0 order by zj limit 1"),
        {oddNumbers}, QStringLiteral("StartTime"));
    if (!start)
        return start;
    return start.value().trimmed();
}

ResultOf<TTakeAwayAdded> AddTakeAwayDish(const TTakeAwaySale& sale, const TDishRow& dish, TEntryMode mode,
                                         double quantity)
{
    // Left before a transaction is opened. This is a success with LineKey 0, so callers must look
    // at the key to learn whether a line was written.
    if (dish.ProductName.trimmed().isEmpty())
        return TTakeAwayAdded{};
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // One reading serves as order time and, on a sale without a start time, as start time too; two
    // readings could differ.
    const QString now = Clock::nowText();
    auto bill = counterBill(sale, now);
    if (!bill)
        return bill.result();
    auto lines = AddDishToBill(bill.value(), dish, signedQuantity(mode, quantity), LineText::ServeNow,
                               counterAdditions(mode, now));
    if (!lines)
        return lines.result();
    // The result is built only after the commit, so a line key never reaches the caller from an
    // add that failed to commit.
    Result committed = tx.value().commit();
    if (!committed)
        return committed;
    return added(lines.value(), bill.value());
}

ResultOf<TTakeAwayAdded> AddTakeAwaySetMeal(const TTakeAwaySale& sale, const TSetMealRow& set,
                                            TEntryMode mode, double quantity)
{
    // The steps keep the order used for a single dish, but there is no check for an empty name
    // here.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    const QString now = Clock::nowText();
    auto bill = counterBill(sale, now);
    if (!bill)
        return bill.result();
    auto lines = AddSetMealToBill(bill.value(), set, signedQuantity(mode, quantity), LineText::ServeNow,
                                  counterAdditions(mode, now));
    if (!lines)
        return lines.result();
    Result committed = tx.value().commit();
    if (!committed)
        return committed;
    return added(lines.value(), bill.value());
}
