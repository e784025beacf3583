/*
 * Derives the numbers of the counter's sale from the stored lines. AdvanceCounterBill asks
 * NextCounterBill for the next water number, from which CounterBillNumber builds the bill number,
 * and keeps both in globals. The daily number is only looked up.
 */
#include "CounterNumbers.h"

#include "BillScreen.h"
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "untDataBase.h"

QString CounterBillNumber(const QString& machineNo, int waterNo)
{
    // Machine "01" with water number 7 gives "0000" + "01" + "7" = "0000017".
    return CounterText::CounterDesk + machineNo + QString::number(waterNo);
}

ResultOf<TCounterBill> NextCounterBill(const QString& machineNo)
{
    auto highest = GetFieldInteger(
        QStringLiteral("select COALESCE(max(WaterNo), 0) as n from xsmx where MachineNo = ? and Remarks = ? "
                       "and (Checkout = 1 or bs3 = ? or bs3 = ?)"),
        {machineNo, CounterText::Remarks, CounterText::Held, CounterText::SentOut}, QStringLiteral("n"));
    if (!highest)
        return highest.result();
    TCounterBill bill;
    bill.WaterNo = highest.value() + 1;
    bill.OddNumbers = CounterBillNumber(machineNo, bill.WaterNo);
    return bill;
}

ResultOf<TCounterBill> AdvanceCounterBill()
{
    auto bill = NextCounterBill(GstrMachineNo);
    if (!bill)
        return bill;
    // Reached only after a successful read, so a failure leaves both globals on the previous sale.
    GintFastFoodWaterNo = bill.value().WaterNo;
    GstrFastFoodOddNumbers = bill.value().OddNumbers;
    return bill;
}

ResultOf<QString> CounterDailyNumber(const QString& oddNumbers)
{
    auto own = BillDailyNumber(oddNumbers);
    if (!own)
        return own;
    // A blank stored number counts as none.
    if (!own.value().trimmed().isEmpty())
        return own.value().trimmed();
    auto next = GetBz9FromAuto();
    if (!next)
        return next;
    // After "99999" a new sale starts the count again at "00001", as TakeBillDailyNumber does.
    return next.value() == u"00000" ? QStringLiteral("00001") : next.value();
}
