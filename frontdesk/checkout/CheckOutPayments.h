#pragma once

// Entering and removing the payments of a checkout dialog, and the two ways out of it without settling: the
// cashier's "暂不结账" and closing the window.

#include "CheckOutTotals.h"
#include "Currency.h"
#include "FkdData.h"
#include "Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class TTransferInfoService;
struct TLstvData;

// The texts of the payment entry.
namespace CheckOutText {
inline const QString DueTooLarge = QStringLiteral("本单消费金额太大，无法结账！");
inline const QString NoMethod = QStringLiteral("请选择付款方式！");
inline const QString AmountTooLarge = QStringLiteral("付款金额过大，无法完成！");
inline const QString TypedTooLarge = QStringLiteral("输入金额最高为999999");
inline const QString RemoveQuestion = QStringLiteral("确定清除该付款方式吗?");
inline const QString RowSettled = QStringLiteral("已经结算项目，不能清除！");
inline const QString CancelQuestion = QStringLiteral("确定取消结账吗?");
inline const QString ReversalFailedPrefix = QStringLiteral("会员卡已扣款，撤销失败：");
// The counter sale's entry.
inline const QString CounterAmountTooLarge = QStringLiteral("付款金额过大!");
} // namespace CheckOutText

// The largest amount due a checkout accepts, and the largest single payment.
inline const Currency MaxCheckOutDue = Currency::fromYuan(999999);
inline const Currency MaxPaymentAmount = Currency::fromYuan(9999999);
// A counter sale's payment: its amount stays below 99999 either way.
inline const Currency CounterPaymentLimit = Currency::fromYuan(99999);

// The counter's typed amount: a trimmed text that is empty or longer than 7 characters counts as "0".
QString CounterTypedText(const QString& text);

// A typed amount: its number, 0 when the text is no number.
Currency TypedAmount(const QString& text);
// The edit's own limit: false (the edit is emptied with TypedTooLarge) for more than 6 characters and a value
// above 999999.
bool TypedAmountAccepted(const QString& text);

// What a new payment row of the dialog carries besides method and amount.
struct TPaymentDefaults
{
    QString customer;  // the table's guest information
    QString memberNo;  // the table's member number
    QString startTime; // the table's opening time
    QString cashierNo;
    QString cashierName;
    QString machineNo;
    QString remarks; // empty in the dine-in dialog
};
// The dine-in dialog: from the table record and the login record (GSystenInfo).
TCheckOutBill DineInBill(const TLstvData& desk);
TPaymentDefaults DineInPaymentDefaults(const TLstvData& desk);
// A new open payment row of the bill: the method and amount with the cashier, machine and remarks of the
// defaults; customer, member and opening time are left for the caller.
TfkdData NewPaymentRow(const TCheckOutBill& bill, const TPaymentDefaults& defaults, const QString& method,
                       Currency amount);

// Shows the administrator prompt (Tfrmfree); true when an administrator signed in.
using AdminPrompt = std::function<bool()>;

struct TPaymentAdded
{
    bool added = false; // false: nothing to add (amount 0, nothing owed, the administrator refused)
    qint64 zj = 0;      // the open row of the method
    TCheckOutTotals totals;
};

// Adds the typed amount by the method (btnIncMoney): refused with DueTooLarge, NoMethod or AmountTooLarge; a
// method already in an open row adds up in that row, so the bill has at most one open row per method. "免单"
// takes the amount still owed and only with the administrator (asked only when something is owed). A counter
// sale (btjfk) has no due limit, takes nothing while its due is below 0, reads the typed text by
// CounterTypedText and refuses an amount of 99999 or more either way with CounterAmountTooLarge.
ResultOf<TPaymentAdded> AddPayment(const TCheckOutBill& bill, const TPaymentDefaults& defaults,
                                   const QString& method, const QString& typedAmount, const AdminPrompt& admin);

// The checks before the question of a removal: RowSettled for a row that is not open.
Result CanRemovePayment(qint64 zj);
// Removes the open row (after the cashier confirmed RemoveQuestion). A member payment row first has the bill's
// charged open rows reversed in the cloud (ReverseChargedOpenRows, which deletes them); when that fails nothing
// is removed and the failure says so (ReversalFailedPrefix). Every member row that goes with a discount factor
// f ≠ 1 takes f off the bill's discountable open lines.
ResultOf<TCheckOutTotals> RemovePayment(TTransferInfoService& rio, const TCheckOutBill& bill, qint64 zj);

// What leaving without settling left to tell the cashier: a card reversal that failed (its row stays).
struct TLeaveOutcome
{
    QString notice; // empty, or ReversalFailedPrefix + the reason
};

// "暂不结账" (after the cashier confirmed CancelQuestion): first every charged open member row is reversed in the
// cloud; then, in one transaction, every open line goes back to its list price (Money and PaidIn Number × (bf3 +
// bf2), PaidIn 0 for a "(赠)" line), the table's CurDiscounted 1 and CurDiscountYHed 0, the open payment rows
// dropped, and this till's lock of the table released. The record follows after the commit.
ResultOf<TLeaveOutcome> CancelCheckOut(TTransferInfoService& rio, TLstvData& desk);

// Closing the dialog any other way (FormCloseQuery, FormClose): the reversal as above, then in one transaction the
// open payment rows dropped (a member row dropped with a factor ≠ 1 takes its discount off the lines first) and,
// when open lines remain and the table is settled (4), the table occupied again. Discounts stay on the lines.
ResultOf<TLeaveOutcome> CloseCheckOut(TTransferInfoService& rio, TLstvData& desk);

// The counter sale's ways out ("暂不结账" and closing the window): the same without a table: the card reversal,
// then in one transaction the open lines back to their list price ("暂不结账" only) and the open payment rows
// dropped. A delivery names its workstation: only its lines and rows.
ResultOf<TLeaveOutcome> CancelCounterCheckOut(TTransferInfoService& rio, const QString& oddNumbers,
                                              const QString& machineNo = {});
ResultOf<TLeaveOutcome> CloseCounterCheckOut(TTransferInfoService& rio, const QString& oddNumbers,
                                             const QString& machineNo = {});

// Takes the member discount factor off every discountable (IsDiscount "是") open line of the bill: DiscountRate r
// becomes r / f, DiscountMoney (1 - r / f / 100) × Money, PaidIn r × Money / f / 100 - DiscountYHMoney. Joins
// the caller's transaction. With machineNo only that workstation's lines (a delivery).
Result TakeMemberDiscountOff(const QString& oddNumbers, double factor, const QString& machineNo = {});
