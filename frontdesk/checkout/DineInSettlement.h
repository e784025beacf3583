#pragma once

// The settlement of a dine-in bill (the work of btnCheckoutClick). In phases:
// A. the amount due checked ("消费金额过大无法结账！"), the cashier asked "确定要结账吗?" (unless it is a free
//    order) through the request's confirm, the warehouse column checked, the typed amount added as a payment;
// B. the plan, writing nothing: the completion rows (whole amount, voucher excess flagged "找零", change,
//    shortfall) and every refusal;
// C. the member payment rows charged to their cards (no transaction is open);
// D. one transaction: the table's row held (HoldDeskRow: a second till waits for it), the open lines read again
//    and refused when their due is no longer the planned one, the completion rows, the member ledger, every open
//    payment row settled, per line the stock and the settle columns, the table's state, the outbox rows of
//    outside orders; commit;
// E. after the commit only: the record, the last-sale text, the payment ticket (its failure never undoes the
//    settlement), the pole display values.
// Every step leaves its line in the checkout log.
//
// The counter sale of the take-away screen (the fast-food checkout's bjzClick) runs the same phases with the
// counter's differences: the due limit 2000000, the typed amount read by CounterTypedText and refused from 99999
// on, the sums by bill number alone, the whole-amount row only when the due is not 0, every row of the sale
// counted as paid, the payment rows' StartTime the settlement's time and their Flag marked, in the transaction
// the kitchen ticket and dish-check list before the lines are settled (IsOrder 1, GuestNumber 1, "(折)" on
// discounted lines), one stock statement per line, no table and no step log; after the commit the bill tickets,
// the counter's next bill and daily number.
//
// The delivery collection (Tscjzfom's bjzClick) is the counter's run on this workstation's lines and rows: no
// due or typed limit, a typed amount always its own row, the input check refusing whatever the due, every row of
// this workstation counted as paid (an online order's settled prepayment too), only open rows charged and
// settled (Remarks "快餐外卖"), the lines settled without stock, kitchen ticket or member columns, the delivery
// record "已收", one outbox row for an online take-away order; after the commit the bill tickets only.

#include "CheckOutPayments.h"
#include "CheckOutTotals.h"
#include "Currency.h"
#include "Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class TTransferInfoService;
struct TLstvData;

namespace SettlementText {
inline const QString DueTooLarge = QStringLiteral("消费金额过大无法结账！");
inline const QString ConfirmQuestion = QStringLiteral("确定要结账吗?");
inline const QString EnterAmount = QStringLiteral("请先输入付款金额！");
inline const QString NotEnough = QStringLiteral("付款金额不足!");
inline const QString BillChanged = QStringLiteral("账单已经变化，请重新结账！");
inline const QString FailedPrefix = QStringLiteral("结账失败：");
inline const QString NoSigningRight = QStringLiteral("当前收款员没有签单权限！");
inline const QString NoCreditCustomer = QStringLiteral("请选择签单客户！");
inline const QString TypedTooLarge = QStringLiteral("输入的金额过大!");
inline const QString InvoiceMark = QStringLiteral("(发票已开)");
inline const QString DiscountedMark = QStringLiteral("(折)");
inline const QString CollectQuestion = QStringLiteral("确定送餐收款吗?");
} // namespace SettlementText

// The largest due a counter sale settles.
inline const Currency MaxCounterDue = Currency::fromYuan(2000000);

// The take-away screen's sale, settled in place of a table.
struct TCounterSale
{
    QString oddNumbers; // txtjzdh
    QString deskText;   // txtjzdqzz: table number + "|" + table name, or empty
    bool invoiceIssued = false; // checkfp: "(发票已开)" on every settled payment row and line
};

struct TSettlementRequest
{
    TLstvData* desk = nullptr;  // FLstvDataCheckOut: intFlag and strStatus are written back after the commit
    QString method;             // the chosen method's caption, trimmed here
    QString typedAmount;        // edtPay
    bool freeOrder = false;     // FboolFreeOrder: no question
    bool printTicket = true;    // ckbPrintingPaid
    QString creditCustomer;     // edqdkh: the customer of a "欠款" shortfall
    std::function<bool()> confirm; // "确定要结账吗?"; true for OK. Not asked for a free order
    AdminPrompt admin;             // the administrator prompt of a "免单" whole amount or shortfall
    TTransferInfoService* rio = nullptr; // the form's cloud client, for the card charges
    TCounterSale counter;                // SettleCounterSale only
};

struct TSettlementOutcome
{
    // False when the run ended without a message: the cashier cancelled the question or the administrator
    // prompt. The dialog stays open.
    bool settled = false;
    // For a silent end the form focuses edtPay; for a refusal (the ResultOf's failure) the texts of
    // SettlementText and CheckOutText tell it which control to focus.
    QString lastSaleText;       // "上笔[{table}号桌] 付款:{paidsum} 找零:{change}"; counter "上笔 付款:… 找零:…"
    Currency change;            // the change given, vouchers left out
    QString poleAmount;         // the change as the pole display shows it ("0.00")
    QString poleIndicator = QStringLiteral("4");
    QStringList notices;        // card-type upgrades, to be shown
    Result ticket = Result::success(); // the payment ticket; shown when it failed, the bill stays settled
    // The counter: its next sale's bill number and daily number (GintFastFoodWaterNo and
    // GstrFastFoodOddNumbers have moved on).
    QString nextOddNumbers;
    QString nextDailyNumber;
};

// Runs the settlement. A failure carries the text for the cashier; what was written before phase D stays (the
// typed amount's row, charges recorded on their rows), phase D leaves nothing behind it.
ResultOf<TSettlementOutcome> SettleDineInBill(const TSettlementRequest& request);
// The same for request.counter; request.desk is not used.
ResultOf<TSettlementOutcome> SettleCounterSale(const TSettlementRequest& request);
// The delivery of request.counter.oddNumbers sent out by this workstation (GstrMachineNo).
ResultOf<TSettlementOutcome> SettleDeliveryBill(const TSettlementRequest& request);
// What the counter's payment rows carry besides method and amount: the cashier and machine of this till.
TPaymentDefaults CounterPaymentDefaults();
// The table number of a counter sale's payment rows: the first four characters of its table text.
QString CounterDeskNo(const QString& deskText);

// One line of the step log: "CheckOut---:{bill}--{time}------{step}".
void WriteSettlementStep(const QString& oddNumbers, const QString& step);
