#pragma once

// The totals of a checkout dialog over the bill's open lines and its payment rows, and the rounding remainder
// that the recompute books as a reduction on one line.

#include "Currency.h"
#include "Result.h"

#include <QString>
#include <QVariantList>

// The bill a checkout dialog works on: the open lines of this table and bill number. A counter sale (the
// fast-food checkout) is the open lines of the bill number alone, whatever their table; its amounts are rounded
// by the general setting twice, its paid amount counts every row but single-item settlements, and its entry
// takes no amount of 99999 or more.
struct TCheckOutBill
{
    TCheckOutBill(QString desk = {}, QString odd = {}, bool isCounter = false)
        : deskNo(std::move(desk)), oddNumbers(std::move(odd)), counter(isCounter)
    {
    }
    QString deskNo;     // the table number (xsmx.SerialNumber, fkd.DeskNo)
    QString oddNumbers; // the bill number
    bool counter = false;
    // A delivery (the delivery collection): a counter sale limited to this workstation's lines and payment rows,
    // its money and due by the record rounding (the due of the general rounding), its paid amount every row of
    // this workstation, settled ones included (an online order's prepayment).
    QString machineNo;
    bool delivery() const { return !machineNo.isEmpty(); }
};
// The counter sale of a bill number; deskNo is the table number its payment rows carry (may be empty).
TCheckOutBill CounterBill(const QString& oddNumbers, const QString& deskNo = {});
// The delivery of a bill number sent out by the workstation machineNo.
TCheckOutBill DeliveryBill(const QString& oddNumbers, const QString& machineNo);
// The condition on xsmx (or fkd) rows of the bill, and its values: table and bill, the bill, or the bill and
// the delivery's workstation.
QString BillRowsWhere(const TCheckOutBill& bill, bool paymentRows = false);
QVariantList BillRowsParams(const TCheckOutBill& bill, bool paymentRows = false);
// The value of "(? = '*' or MachineNo = ?)": "*" for every workstation when machineNo is empty.
QString AnyMachine(const QString& machineNo);
// The amount due of a raw PaidIn sum: record rounding, or for a counter sale the general rounding twice (a
// negative sum rounded as its absolute value and negated).
Currency BillDue(const TCheckOutBill& bill, Currency rawPaidIn);

// General rounding: GintAccurate - 1 and GintCalculationMethod. Record rounding: GSystenInfo.int_g_jqd - 1 and
// GSystenInfo.int_g_jsff (the login's copies; normally the same).
Currency GeneralRounding(Currency value);
Currency RecordRounding(Currency value);

// Money as a dialog shows it: the shortest decimal text, never "-0".
QString ShownMoney(Currency value);

// The sums of the open lines: Money (general rounding), the amount due (PaidIn, record rounding), the quantity.
struct TOpenLineSums
{
    Currency Money;
    Currency Due;
    Currency RawPaidIn; // unrounded
    double DishesNum = 0;
};
ResultOf<TOpenLineSums> OpenLineSums(const TCheckOutBill& bill);

struct TCheckOutTotals
{
    Currency Money;    // edtMoney
    Currency Due;      // edtPaidIn
    Currency Paid;     // edtyfje: rows flagged "付款" or "部分付款" or open, unrounded
    double DishesNum = 0;
    bool Owed = false; // rzpnltxtzl: "欠款" when true, else "找零"
    Currency ShowPay;  // edtshowPay: change or amount still owed, general rounding, never negative
    Currency Change;   // paid less due, unrounded, after the voucher rule: below 0 while something is owed
    // The reduction booked on a line by this recompute (0 when none), and that line.
    Currency Remainder;
    qint64 RemainderLine = 0;

    QString showPayCaption() const; // "找零" or "欠款"
    QString showPayText() const { return ShownMoney(ShowPay); }
};

// Recompute (btnbfkzl): the sums, then the rounding remainder of the amount due booked on the open line with the
// largest PaidIn (PaidIn less, DiscountYHMoney more by the same amount), then the payments and the change or
// owed amount. With voucherRule a voucher paid above the due gives no change (the change is what the other
// methods paid); the opening of the payment tab computes without it.
ResultOf<TCheckOutTotals> RecomputeCheckOutTotals(const TCheckOutBill& bill, bool voucherRule = true);

// The bill screen's totals (RefreshMoneyAndPaidIn): money by general rounding, paid-in by general rounding of
// the record rounding, quantity.
struct TBillScreenTotals
{
    Currency Money;
    Currency PaidIn;
    double DishesNum = 0;
};
ResultOf<TBillScreenTotals> BillScreenTotals(const TCheckOutBill& bill);

// A counter sale's totals as the take-away screen shows them (RefreshSaleTotals): money, paid-in and their
// difference by the general rounding, and the amount due.
struct TSaleScreenTotals
{
    Currency Money;  // txtys, edys
    Currency PaidIn; // txtss
    Currency Offer;  // txtzkyh
    Currency Due;    // edss
};
ResultOf<TSaleScreenTotals> CounterScreenTotals(const QString& oddNumbers);
