/*
 * Takes, removes and abandons the payments of an open checkout while keeping the fkd payment rows
 * and the discounts on the xsmx lines in step. AddPayment raises or appends a row and
 * RemovePayment deletes one, and both give back recomputed totals. The Cancel routines put list
 * prices back, while the Close routines only take off the discounts of member rows that are gone.
 * Card reversals run before the routine's own transaction opens, so a later rollback here does not
 * take them back. Checkout 0 marks a row or line as still open, and the routines pick only such
 * rows and lines to change.
 */
#include "CheckOutPayments.h"

#include "BillScreen.h"
#include "DeskAccountData.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "MemberCharges.h"
#include "untDataBase.h"

#include <cmath>

namespace {

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// Success gives an empty notice. A failure carries the prefix once, even when its message already
// begins with it.
QString reversalNotice(const Result& reversed)
{
    if (reversed)
        return {};
    const QString message = reversed.message();
    return message.startsWith(CheckOutText::ReversalFailedPrefix) ? message
                                                                 : CheckOutText::ReversalFailedPrefix + message;
}

// A payment row's key with the factor it put on the lines, such as 0.8 for goods sold at 80
// percent.
struct DiscountedRow
{
    qint64 zj = 0;
    double factor = 1;
};

// The open member rows of the bill whose discount factor is on the lines.
ResultOf<QList<DiscountedRow>> discountedOpenRows(const QString& oddNumbers)
{
    TQuery rows(QStringLiteral("select zj, MemberNo, MemberDiscount from fkd where OddNumbers = ? and Checkout = 0 "
                               "order by zj"),
                {oddNumbers});
    if (Result opened = rows.open(); !opened)
        return opened;
    QList<DiscountedRow> found;
    for (rows.first(); !rows.eof(); rows.next()) {
        // A row without a member or without a recorded factor has nothing to take off the lines.
        // The factor test below leaves out the same values that TakeMemberDiscountOff passes over.
        if (rows.fieldString(QStringLiteral("MemberNo")).trimmed().isEmpty() ||
            rows.value(QStringLiteral("MemberDiscount")).isNull())
            continue;
        const double factor = rows.fieldDouble(QStringLiteral("MemberDiscount"));
        if (factor != 1 && factor > 0)
            found.append({rows.value(QStringLiteral("zj")).toLongLong(), factor});
    }
    return found;
}

ResultOf<bool> rowExists(qint64 zj)
{
    auto n = GetFieldInteger(QStringLiteral("select count(*) as n from fkd where zj = ?"), {zj},
                             QStringLiteral("n"));
    if (!n)
        return n.result();
    return n.value() > 0;
}

// Inside the caller's transaction: the discount of every listed row that is gone comes off the lines.
// The open payment rows of the bill, or of the bill on one workstation.
Result dropOpenRows(const QString& oddNumbers, const QString& machineNo)
{
    if (machineNo.isEmpty())
        return DropUnsettledPayments(oddNumbers);
    if (!ExecSql(QStringLiteral("delete from fkd where Checkout = 0 and OddNumbers = ? and MachineNo = ?"),
                 {oddNumbers, machineNo}))
        return updateFailure();
    return Result::success();
}

Result takeOffDiscountsOfDroppedRows(const QString& oddNumbers, const QList<DiscountedRow>& rows,
                                     const QString& machineNo = {})
{
    // Factors come off one after another: a line at rate 72 with dropped rows of 0.9 and 0.8 goes
    // to 80 and then to 100.
    for (const DiscountedRow& row : rows) {
        auto kept = rowExists(row.zj);
        if (!kept)
            return kept.result();
        // A row still in fkd keeps its discount on the lines, so the payment and the prices go on
        // matching.
        if (kept.value())
            continue;
        if (Result off = TakeMemberDiscountOff(oddNumbers, row.factor, machineNo); !off)
            return off;
    }
    return Result::success();
}

// Inside the caller's transaction: every open line of the bill back at its list price.
Result restoreListPrices(const QString& oddNumbers, const QString& machineNo = {})
{
    // The '*' branch lets one statement serve the whole bill or a single machine. The parameters
    // must stay in this order: bill, AnyMachine's value, machine.
    TQuery lines(QStringLiteral("select zj, Number, bf2, bf3, ProductName from xsmx where OddNumbers = ? and "
                                "Checkout = 0 and (? = '*' or MachineNo = ?) order by zj"),
                 {oddNumbers, AnyMachine(machineNo), machineNo});
    if (Result opened = lines.open(); !opened)
        return opened;
    for (lines.first(); !lines.eof(); lines.next()) {
        TDeskAccountData line;
        line.douNumber = lines.fieldDouble(QStringLiteral("Number"));
        line.doubf2 = lines.fieldMoney(QStringLiteral("bf2"));
        line.doubf3 = lines.fieldMoney(QStringLiteral("bf3"));
        // bf3 holds the list price, so it has to be in douPrice before LineMoney works out the
        // line's money.
        line.douPrice = line.doubf3;
        const Currency money = LineMoney(line);
        // A gift is known by the mark in its product name. It gets its money back like other
        // lines, but its PaidIn stays zero so that it adds nothing to the bill.
        const bool gift = lines.fieldString(QStringLiteral("ProductName")).contains(LineText::GiftMark);
        if (!ExecSql(QStringLiteral("update xsmx set Price = ?, DiscountRate = 100, DiscountYHMoney = 0, "
                                    "DiscountMoney = 0, AfterDiscountPrice = ?, Money = ?, PaidIn = ? where zj = ?"),
                     {line.doubf3.toDbValue(), line.doubf3.toDbValue(), money.toDbValue(),
                      gift ? Currency().toDbValue() : money.toDbValue(), lines.value(QStringLiteral("zj"))}))
            return updateFailure();
    }
    return Result::success();
}

} // namespace

// Empty or unreadable text counts as zero, which AddPayment takes as no payment at all.
Currency TypedAmount(const QString& text)
{
    return Currency::parse(text.trimmed()).value_or(Currency());
}

// Counter entries are held to seven characters: 1234.56 passes, while 12345.67 has eight and
// becomes 0, so AddPayment adds nothing.
QString CounterTypedText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.size() > 7 ? QStringLiteral("0") : trimmed;
}

// Both tests must fail an entry before it is refused: 999999 passes on its length, 9999.99 is
// longer but small enough, and 1000000 is refused.
bool TypedAmountAccepted(const QString& text)
{
    return !(text.size() > 6 && TypedAmount(text) > MaxCheckOutDue);
}

// The braces fill TCheckOutBill by position, desk number first and then bill number, so reordering
// those members would swap the two without a compile error.
TCheckOutBill DineInBill(const TLstvData& desk)
{
    return {desk.strSerialNumber, desk.strOddNumbers};
}

// Cashier and machine are those signed in at the time of the call; the customer, member and start
// time come from the desk. The remarks keep their default.
TPaymentDefaults DineInPaymentDefaults(const TLstvData& desk)
{
    TPaymentDefaults defaults;
    defaults.customer = desk.strGuestInfo;
    defaults.memberNo = desk.strMemberNo;
    defaults.startTime = desk.strStartTime;
    defaults.cashierNo = GSystenInfo.strCashierNo;
    defaults.cashierName = GSystenInfo.strCashierName;
    defaults.machineNo = GSystenInfo.strgcode;
    return defaults;
}

// Leaves customer, member number and start time unset because they differ by kind of payment:
// AddPayment and AppendFreeOrderRow copy them from the defaults, ApplySignedCredit sets only the
// chosen customer.
TfkdData NewPaymentRow(const TCheckOutBill& bill, const TPaymentDefaults& defaults, const QString& method,
                       Currency amount)
{
    TfkdData row;
    row.strDeskNo = bill.deskNo;
    row.strOddNumbers = bill.oddNumbers;
    row.strPaymentMethod = method;
    row.douPaymentMoney = amount;
    row.strCashierNo = defaults.cashierNo;
    row.strCashierName = defaults.cashierName;
    row.strMachineNo = defaults.machineNo;
    row.strRemarks = defaults.remarks;
    return row;
}

// Cases that need no message, such as a zero amount or an administrator who declines, return the
// current totals without setting added; refusals the cashier must read come back as failures. The
// amount is settled before the transaction opens, so no transaction waits on the administrator's
// prompt.
ResultOf<TPaymentAdded> AddPayment(const TCheckOutBill& bill, const TPaymentDefaults& defaults,
                                   const QString& method, const QString& typedAmount, const AdminPrompt& admin)
{
    auto before = RecomputeCheckOutTotals(bill);
    if (!before)
        return before.result();
    TPaymentAdded outcome;
    outcome.totals = before.value();
    if (!bill.counter && before.value().Due > MaxCheckOutDue)
        return Result::failure(CheckOutText::DueTooLarge);
    if (bill.counter && !bill.delivery() && before.value().Due < Currency())
        return outcome;
    const bool counterEntry = bill.counter && !bill.delivery();
    Currency amount = TypedAmount(counterEntry ? CounterTypedText(typedAmount) : typedAmount);
    if (amount <= Currency())
        return outcome;
    const QString name = method.trimmed();
    if (name.isEmpty())
        return Result::failure(CheckOutText::NoMethod);
    // A free order ignores the typed figure, which only had to be above zero, and takes ShowPay
    // instead, once something is owed and the administrator agrees. A missing prompt counts as a
    // refusal.
    if (name == FkdText::FreeOrder) {
        if (before.value().Due - before.value().Paid <= Currency())
            return outcome;
        if (!admin || !admin())
            return outcome;
        amount = before.value().ShowPay;
        if (amount <= Currency())
            return outcome;
    }
    // The limits differ at the edge: a counter amount equal to CounterPaymentLimit is refused,
    // while a dine-in amount equal to MaxPaymentAmount is accepted.
    if (counterEntry && amount >= CounterPaymentLimit)
        return Result::failure(CheckOutText::CounterAmountTooLarge);
    if (!bill.counter && amount > MaxPaymentAmount)
        return Result::failure(CheckOutText::AmountTooLarge);

    // Finding the open row and writing it share one transaction; the early returns below leave it
    // uncommitted.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // A delivery appends a row for every payment.
    TQuery open(QStringLiteral("select zj, PaymentMoney from fkd where OddNumbers = ? and PaymentMethod = ? and "
                               "Checkout = 0 and ? = 0 order by zj limit 1"),
                {bill.oddNumbers, name, bill.delivery() ? 1 : 0});
    if (Result opened = open.open(); !opened)
        return opened;
    // A second payment by the same method joins the first: 50 and then 30 leave one open row of
    // 80. For a delivery the query's last test compares 1 with 0, so nothing is found and a new
    // row is written.
    if (!open.isEmpty()) {
        outcome.zj = open.value(QStringLiteral("zj")).toLongLong();
        const Currency sum = open.fieldMoney(QStringLiteral("PaymentMoney")) + amount;
        // Only the amount changes, so the joined row keeps the cashier, machine and customer of
        // the first payment.
        if (!ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ?"), {sum.toDbValue(), outcome.zj}))
            return updateFailure();
    } else {
        TfkdData row = NewPaymentRow(bill, defaults, name, amount);
        row.strCustomer = defaults.customer;
        row.strMemberNo = defaults.memberNo;
        row.strStartTime = defaults.startTime;
        auto key = AppendFkdRow(row);
        if (!key)
            return key.result();
        outcome.zj = key.value();
    }
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    outcome.added = true;
    // Recomputed after the commit so that the totals include the stored row.
    auto after = RecomputeCheckOutTotals(bill);
    if (!after)
        return after.result();
    outcome.totals = after.value();
    return outcome;
}

// Reads only, so a dialog can call it before asking its question; RemovePayment tests the row
// again itself.
Result CanRemovePayment(qint64 zj)
{
    auto checkout = GetFieldInteger(QStringLiteral("select Checkout from fkd where zj = ?"), {zj},
                                    QStringLiteral("Checkout"));
    if (!checkout)
        return checkout.result();
    return checkout.value() < 1 ? Result::success() : Result::failure(CheckOutText::RowSettled);
}

// Divides each line's rate by the factor, so other reductions held in the rate remain. A line of
// 50 at rate 72 with factor 0.8 returns to rate 90: 5 discount and 45 paid in, less its
// DiscountYHMoney.
Result TakeMemberDiscountOff(const QString& oddNumbers, double factor, const QString& machineNo)
{
    // Factor 1 would change nothing, and zero or less is no usable divisor; both end as success
    // with the lines untouched.
    if (factor == 1 || factor <= 0)
        return Result::success();
    // Keeps the lines together when the routine is called alone; under
    // takeOffDiscountsOfDroppedRows this guard sits within the caller's transaction.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    TQuery lines(QStringLiteral("select zj, Money, DiscountRate, DiscountYHMoney from xsmx where OddNumbers = ? "
                                "and Checkout = 0 and IsDiscount = ? and (? = '*' or MachineNo = ?) order by zj"),
                 {oddNumbers, QStringLiteral("是"), AnyMachine(machineNo), machineNo});
    if (Result opened = lines.open(); !opened)
        return opened;
    for (lines.first(); !lines.eof(); lines.next()) {
        const Currency money = lines.fieldMoney(QStringLiteral("Money"));
        // A rate kept to six decimals, as the money arithmetic takes it.
        const double rate = std::round(lines.fieldDouble(QStringLiteral("DiscountRate")) / factor * 1e6) / 1e6;
        const Currency discount = money.times(1 - rate / 100);
        const Currency paidIn = money.times(rate / 100) - lines.fieldMoney(QStringLiteral("DiscountYHMoney"));
        if (!ExecSql(QStringLiteral("update xsmx set DiscountMoney = ?, PaidIn = ?, DiscountRate = ? where zj = ?"),
                     {discount.toDbValue(), paidIn.toDbValue(), rate, lines.value(QStringLiteral("zj"))}))
            return updateFailure();
    }
    return tx.value().commit();
}

ResultOf<TCheckOutTotals> RemovePayment(TTransferInfoService& rio, const TCheckOutBill& bill, qint64 zj)
{
    TQuery row(QStringLiteral("select Checkout, PaymentMethod, MemberNo from fkd where zj = ?"), {zj});
    if (Result opened = row.open(); !opened)
        return opened;
    if (row.isEmpty() || row.fieldInteger(QStringLiteral("Checkout")) >= 1)
        return Result::failure(CheckOutText::RowSettled);
    // Rows the card reversal deletes take their discount off the lines as the removed row does.
    auto discounted = discountedOpenRows(bill.oddNumbers);
    if (!discounted)
        return discounted.result();
    // The reversal is asked for by bill and machine, not by row, so other charged rows can go with
    // this one. When it fails, the routine ends before its own delete.
    if (IsMemberPaymentRow(row.fieldString(QStringLiteral("PaymentMethod")),
                           row.fieldString(QStringLiteral("MemberNo")))) {
        if (Result reversed = ReverseChargedOpenRows(rio, bill.oddNumbers, bill.machineNo); !reversed)
            return Result::failure(reversalNotice(reversed));
    }

    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // The reversal may already have deleted this row. The Checkout test spares one that was
    // settled after the first read.
    if (!ExecSql(QStringLiteral("delete from fkd where zj = ? and Checkout = 0"), {zj}))
        return updateFailure();
    // Has to follow the delete, since a row still present counts as kept and its factor would stay
    // on the lines.
    if (Result off = takeOffDiscountsOfDroppedRows(bill.oddNumbers, discounted.value(), bill.machineNo); !off)
        return off;
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return RecomputeCheckOutTotals(bill);
}

// Goes on when the card reversal fails and hands the failure back as the notice. No list of member
// factors is needed, because restoring list prices sets the rate of each open line to 100 whatever
// had lowered it.
ResultOf<TLeaveOutcome> CancelCheckOut(TTransferInfoService& rio, TLstvData& desk)
{
    TLeaveOutcome outcome;
    outcome.notice = reversalNotice(ReverseChargedOpenRows(rio, desk.strOddNumbers));

    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (Result restored = restoreListPrices(desk.strOddNumbers); !restored)
        return restored;
    // The desk's own discount state is reset with the lines: factor 1 and amount 0. The caller's
    // record gets the same values once the commit has succeeded.
    if (!ExecSql(QStringLiteral("update zzgl set CurDiscounted = 1, CurDiscountYHed = 0 where SerialNumber = ?"),
                 {desk.strSerialNumber}))
        return updateFailure();
    if (Result dropped = DropUnsettledPayments(desk.strOddNumbers); !dropped)
        return dropped;
    // Unlocking works on a copy, so a failure here or in the commit leaves the caller's record as
    // it was.
    TLstvData after = desk;
    if (Result unlocked = UnlockDesk(&after); !unlocked)
        return unlocked;
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    desk = after;
    desk.douCurDiscounted = 1;
    desk.douCurDiscountYHed = Currency();
    return outcome;
}

// Unlike CancelCheckOut, this leaves discounts that did not come from member rows on the lines,
// and it passes the desk to ReoccupySettledDesk instead of UnlockDesk.
ResultOf<TLeaveOutcome> CloseCheckOut(TTransferInfoService& rio, TLstvData& desk)
{
    // Listed before the reversal, which deletes the rows it reverses.
    auto discounted = discountedOpenRows(desk.strOddNumbers);
    if (!discounted)
        return discounted.result();
    TLeaveOutcome outcome;
    outcome.notice = reversalNotice(ReverseChargedOpenRows(rio, desk.strOddNumbers));

    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (Result dropped = DropUnsettledPayments(desk.strOddNumbers); !dropped)
        return dropped;
    // A row kept (a charge whose reversal failed) keeps its discount on the lines.
    if (Result off = takeOffDiscountsOfDroppedRows(desk.strOddNumbers, discounted.value()); !off)
        return off;
    // Changed as a copy and handed back only after the commit, as in CancelCheckOut.
    TLstvData after = desk;
    if (Result reoccupied = ReoccupySettledDesk(after); !reoccupied)
        return reoccupied;
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    desk = after;
    return outcome;
}

// A counter sale has no desk record to reset or unlock, so only the prices and payment rows are
// put back, together in one transaction. A failed reversal is reported through the notice and does
// not stop the rest.
ResultOf<TLeaveOutcome> CancelCounterCheckOut(TTransferInfoService& rio, const QString& oddNumbers,
                                              const QString& machineNo)
{
    TLeaveOutcome outcome;
    outcome.notice = reversalNotice(ReverseChargedOpenRows(rio, oddNumbers, machineNo));
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (Result restored = restoreListPrices(oddNumbers, machineNo); !restored)
        return restored;
    if (Result dropped = dropOpenRows(oddNumbers, machineNo); !dropped)
        return dropped;
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return outcome;
}

ResultOf<TLeaveOutcome> CloseCounterCheckOut(TTransferInfoService& rio, const QString& oddNumbers,
                                             const QString& machineNo)
{
    // Taken before the reversal, while the rows still exist. The list covers the bill on all
    // machines; rows of another till that are still there afterwards are passed over when the
    // discounts come off.
    auto discounted = discountedOpenRows(oddNumbers);
    if (!discounted)
        return discounted.result();
    TLeaveOutcome outcome;
    outcome.notice = reversalNotice(ReverseChargedOpenRows(rio, oddNumbers, machineNo));
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (Result dropped = dropOpenRows(oddNumbers, machineNo); !dropped)
        return dropped;
    // Runs in the same transaction as the deletion and after it, so the rows and their discounts
    // disappear together or not at all.
    if (Result off = takeOffDiscountsOfDroppedRows(oddNumbers, discounted.value(), machineNo); !off)
        return off;
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return outcome;
}
