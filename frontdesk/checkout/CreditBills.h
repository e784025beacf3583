#pragma once

// Bills signed on credit and paid off later: the settled fkd rows whose PaymentMethod is "欠款", their list
// and lines, the ticks of the list, and the repayment of the ticked debts or of one debt, whole or in part.
// A repaid debt keeps its row: its method becomes "欠款收款:" + the method used, so it leaves the list.

#include "Currency.h"
#include "Result.h"
#include "untDataBase.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace CreditText {
inline const QString Repaid = QStringLiteral("欠款收款:"); // PaymentMethod prefix of a repayment
inline const QString RepaidOn = QStringLiteral("结款日期:"); // Remarks of a repayment, before the date
} // namespace CreditText

// Only the workstation loaded at login settles debts in the network edition: the refusal names it, or success.
Result CanSettleCreditsHere();

enum class TCreditSearch { All, Bill, Customer };

struct TCreditFilter
{
    QDate from;
    QDate to;
    TCreditSearch search = TCreditSearch::All;
    QString text;
};

// The condition of a query of the list, kept by the window and reused by every later statement: its SQL with
// parameter marks and the values they bind.
struct TCreditCondition
{
    QString sql;
    SqlParams params;
    bool searching = false;
};

// "日期范围有误" for a reversed range, "请输入查询内容" for a search without text. A search by bill number or
// customer matches the text literally anywhere in the field, ignoring case.
ResultOf<TCreditCondition> CreditCondition(const TCreditFilter& filter);

struct TCreditRow
{
    qint64 zj = 0;
    QString DeskNo;
    QString OddNumbers;
    QString PaymentMethod;
    Currency PaymentMoney;
    QString PaymentTime;
    QString Customer;
    QString StartTime;
    QString Flag;
    int IsSelected = 0;
};

// The rows of the condition: by StartTime when searching, by PaymentTime otherwise.
ResultOf<QList<TCreditRow>> CreditRows(const TCreditCondition& condition);
// The lines of one bill, or of every ticked bill of the condition, under the detail grid's Chinese titles.
ResultOf<std::unique_ptr<TQuery>> CreditBillLines(const QString& oddNumbers);
ResultOf<std::unique_ptr<TQuery>> TickedCreditLines(const TCreditCondition& condition);

// Clears every tick of every debt (the window does it at each show).
Result ClearCreditTicks();
Result FlipCreditTick(qint64 zj);
// Ticks (true) or clears every row of the condition.
Result SetCreditTicks(const TCreditCondition& condition, bool ticked);
ResultOf<int> TickedCreditCount(const TCreditCondition& condition);
ResultOf<Currency> TickedCreditTotal(const TCreditCondition& condition);

// Repays every ticked debt of the condition with the method, in one transaction: each row gets the method,
// the date in its remarks, its old PaymentTime kept in ArrearsPaymentTime and now as PaymentTime; the lines of
// their bills get "欠款收款:" + method + ";" once per bill. The rows changed are uploaded again.
Result SettleTickedCredits(const TCreditCondition& condition, const QString& method, const QDateTime& now);

enum class TCreditPart { Whole, Part };

// Repays one debt with paid in one transaction: at least the debt settles it whole (its amount kept); less
// lowers it and appends a settled row of the part paid. "此欠款单已经结帐！" when the row is no debt any more.
ResultOf<TCreditPart> SettleCreditPart(qint64 zj, const QString& method, Currency paid, const QDateTime& now);
