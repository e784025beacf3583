/*
 * Works out what a bill costs, what has been paid and what is owed or given back, from the open
 * xsmx lines and the fkd payment rows. OpenLineSums feeds the checkout recompute and both screen
 * totals, and BillDue turns its raw PaidIn sum into the amount due. The SQL condition and its
 * values come from a pair of functions that must list their placeholders in the same order. The
 * screen totals only read, while RecomputeCheckOutTotals may also change one line, so that the
 * lines add up to the rounded due.
 */
#include "CheckOutTotals.h"

#include "FkdData.h"
#include "GlobalVal.h"
#include "untDataBase.h"
#include "wnCommon.h"

namespace {

// The open line with the largest PaidIn takes the remainder as a reduction; the values are computed here, so
// both engines store them exactly.
Result bookRemainder(const TCheckOutBill& bill, Currency remainder, qint64& line)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Ordering by zj after PaidIn makes the choice repeatable when several lines share the largest
    // amount.
    TQuery top(QStringLiteral("select zj, PaidIn, DiscountYHMoney from xsmx where ") + BillRowsWhere(bill) +
                   QStringLiteral(" and Checkout = 0 order by PaidIn desc, zj limit 1"),
               BillRowsParams(bill));
    if (Result opened = top.open(); !opened)
        return opened;
    // Without an open line there is nothing to book on: line keeps the caller's 0, which the
    // recompute takes as no remainder.
    if (top.isEmpty())
        return Result::success();
    line = top.value(QStringLiteral("zj")).toLongLong();
    // With lines of 10.04 and 5.00 and a due of 15.00 the remainder is 0.04: the first line's
    // PaidIn becomes 10.00 and its DiscountYHMoney grows by 0.04. A negative remainder, from a due
    // rounded up, moves both the other way.
    const Currency paidIn = top.fieldMoney(QStringLiteral("PaidIn")) - remainder;
    const Currency reduction = top.fieldMoney(QStringLiteral("DiscountYHMoney")) + remainder;
    if (!ExecSql(QStringLiteral("update xsmx set PaidIn = ?, DiscountYHMoney = ? where zj = ?"),
                 {paidIn.toDbValue(), reduction.toDbValue(), line}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return tx.value().commit();
}

} // namespace

Currency GeneralRounding(Currency value)
{
    return RoundMoney(GintAccurate - 1, GintCalculationMethod, value);
}

Currency RecordRounding(Currency value)
{
    return RoundMoney(GSystenInfo.int_g_jqd - 1, GSystenInfo.int_g_jsff, value);
}

TCheckOutBill CounterBill(const QString& oddNumbers, const QString& deskNo)
{
    return {deskNo, oddNumbers, true};
}

TCheckOutBill DeliveryBill(const QString& oddNumbers, const QString& machineNo)
{
    TCheckOutBill bill{QString(), oddNumbers, true};
    bill.machineNo = machineNo;
    return bill;
}

QString BillRowsWhere(const TCheckOutBill& bill, bool paymentRows)
{
    // A delivery also has counter set, so it must be tested before the counter case, or its rows
    // would no longer be limited to the workstation.
    if (bill.delivery())
        return QStringLiteral("OddNumbers = ? and MachineNo = ?");
    if (bill.counter)
        return QStringLiteral("OddNumbers = ?");
    // The table number sits in a different column of each table, which is why the caller says
    // whether it reads payment rows.
    return paymentRows ? QStringLiteral("DeskNo = ? and OddNumbers = ?")
                       : QStringLiteral("SerialNumber = ? and OddNumbers = ?");
}

QString AnyMachine(const QString& machineNo)
{
    return machineNo.isEmpty() ? QStringLiteral("*") : machineNo;
}

QVariantList BillRowsParams(const TCheckOutBill& bill, bool)
{
    // Same order of cases as BillRowsWhere. The flag goes unused because only a column name
    // depends on it, not the values.
    if (bill.delivery())
        return {bill.oddNumbers, bill.machineNo};
    if (bill.counter)
        return {bill.oddNumbers};
    return {bill.deskNo, bill.oddNumbers};
}

Currency BillDue(const TCheckOutBill& bill, Currency rawPaidIn)
{
    if (!bill.counter)
        return RecordRounding(rawPaidIn);
    // Rounding the absolute value gives a refund the same size as the matching sale: -12.35
    // becomes the negated rounding of 12.35.
    const Currency once = rawPaidIn < Currency() ? -GeneralRounding(-rawPaidIn) : GeneralRounding(rawPaidIn);
    return bill.delivery() ? RecordRounding(once) : GeneralRounding(once);
}

QString ShownMoney(Currency value)
{
    return value.toText();
}

ResultOf<TOpenLineSums> OpenLineSums(const TCheckOutBill& bill)
{
    TQuery sums(QStringLiteral("select sum(Money) as a, sum(PaidIn) as b, sum(Number) as c from xsmx where ") +
                    BillRowsWhere(bill) + QStringLiteral(" and Checkout = 0"),
                BillRowsParams(bill));
    if (Result opened = sums.open(); !opened)
        return opened;
    TOpenLineSums s;
    const Currency money = sums.fieldMoney(QStringLiteral("a"));
    s.Money = bill.delivery() ? RecordRounding(money) : GeneralRounding(money);
    s.RawPaidIn = sums.fieldMoney(QStringLiteral("b"));
    s.Due = BillDue(bill, s.RawPaidIn);
    s.DishesNum = sums.fieldDouble(QStringLiteral("c"));
    return s;
}

QString TCheckOutTotals::showPayCaption() const
{
    return Owed ? QStringLiteral("欠款") : QStringLiteral("找零");
}

ResultOf<TCheckOutTotals> RecomputeCheckOutTotals(const TCheckOutBill& bill, bool voucherRule)
{
    auto sums = OpenLineSums(bill);
    if (!sums)
        return sums.result();
    TCheckOutTotals t;
    t.Money = sums.value().Money;
    t.Due = sums.value().Due;
    t.DishesNum = sums.value().DishesNum;

    // Positive when the due was rounded down (100.37 to 100.00 leaves 0.37), negative when it was
    // rounded up (100.60 to 101.00 leaves -0.40).
    const Currency remainder = sums.value().RawPaidIn - t.Due;
    if (!remainder.isZero()) {
        if (Result booked = bookRemainder(bill, remainder, t.RemainderLine); !booked)
            return booked;
        if (t.RemainderLine != 0)
            t.Remainder = remainder;
    }

    // The voucher text comes first in the values because its placeholder stands in the select
    // list, ahead of those in the condition.
    TQuery paid(QStringLiteral("select sum(PaymentMoney) as a, sum(case when PaymentMethod = ? then "
                               "PaymentMoney else 0 end) as v from fkd where OddNumbers = ? and "
                               "(Flag = ? or Flag = ? or Checkout = 0)"),
                {FkdText::Voucher, bill.oddNumbers, FkdText::PartPayment, FkdText::Payment});
    if (Result opened = paid.open(); !opened)
        return opened;
    t.Paid = paid.fieldMoney(QStringLiteral("a"));
    const Currency vouchers = paid.fieldMoney(QStringLiteral("v"));
    // What the other methods paid: the change when vouchers alone cover the due.
    const Currency others = t.Paid - vouchers;
    if (bill.delivery()) {
        TQuery all(QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and MachineNo = ?"),
                   {bill.oddNumbers, bill.machineNo});
        if (Result opened = all.open(); !opened)
            return opened;
        t.Paid = all.fieldMoney(QStringLiteral("a"));
    } else if (bill.counter) {
        TQuery all(QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and Flag <> ?"),
                   {bill.oddNumbers, FkdText::SingleItem});
        if (Result opened = all.open(); !opened)
            return opened;
        t.Paid = all.fieldMoney(QStringLiteral("a"));
    }

    Currency change = t.Paid - t.Due;
    if (change >= Currency()) {
        // With a due of 80, a voucher of 100 and 10 in cash, the plain difference is 30, but only
        // the 10 in cash is change. A voucher alone gives 0.
        if (voucherRule && vouchers > t.Due)
            change = others;
        t.Owed = false;
        t.ShowPay = GeneralRounding(change);
    } else {
        // ShowPay takes the negated amount so it shows as positive, while Change keeps its sign.
        // An exact payment falls in the other branch, as change of 0.
        t.Owed = true;
        t.ShowPay = GeneralRounding(-change);
    }
    t.Change = change;
    return t;
}

ResultOf<TBillScreenTotals> BillScreenTotals(const TCheckOutBill& bill)
{
    auto sums = OpenLineSums(bill);
    if (!sums)
        return sums.result();
    TBillScreenTotals t;
    t.Money = sums.value().Money;
    t.PaidIn = GeneralRounding(sums.value().Due);
    t.DishesNum = sums.value().DishesNum;
    return t;
}

ResultOf<TSaleScreenTotals> CounterScreenTotals(const QString& oddNumbers)
{
    const TCheckOutBill bill = CounterBill(oddNumbers);
    auto sums = OpenLineSums(bill);
    if (!sums)
        return sums.result();
    TSaleScreenTotals t;
    t.Money = sums.value().Money;
    t.PaidIn = GeneralRounding(sums.value().RawPaidIn);
    // Rounds the difference from the raw PaidIn sum, not from the PaidIn shown, so the three
    // figures need not add up exactly.
    t.Offer = GeneralRounding(sums.value().Money - sums.value().RawPaidIn);
    t.Due = sums.value().Due;
    return t;
}
