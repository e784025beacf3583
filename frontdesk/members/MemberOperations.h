#pragma once

// The money operations of the member forms as plain plans: from what the form shows and what the cashier
// typed, the texts sent to the cloud, the card log rows to write and the journal entry of the booking. The
// forms read their controls into an input, make the plan, and book it (MemberBooking.h).

#include "BookingJournal.h"
#include "CardLog.h"
#include "Currency.h"
#include "MemberNumberText.h"
#include "Result.h"

#include <QDate>
#include <QString>
#include <QStringList>

// "金额最多两位小数！"
QString TooManyDecimalsText();
// An amount as typed: empty is 0; more than two decimals is refused with TooManyDecimalsText; a text that is
// not a number is 0.
[[nodiscard]] ResultOf<Currency> ReadTypedAmount(const QString& text);

struct MoneyPlan
{
    QStringList cloudValues; // the worker's values, in the order of its call
    BookingEntry entry;      // with the rows to write
    QString failureText;     // the form's text when the cloud did not book
};

struct TopUpInput
{
    QString vipNo;
    QString cardNo;
    QString typeName;
    QString name;
    QString balanceBefore; // as shown; 0 when not a number
    Currency topUp;        // e
    bool giftOn = false;
    Currency gift;         // d
    QString paymentMethod; // "现金" or "刷卡"
};
// Refused when both amounts are 0 ("请输入充值金额！").
[[nodiscard]] ResultOf<MoneyPlan> PlanTopUp(const TopUpInput& input);
// The receipt's rows: the "充值" row when e > 0, then the "赠送" row.

struct RefundInput
{
    bool byCard = true; // looked up by card: the card goes out, the member number stays empty
    QString vipNo;      // the member looked up
    QString cardNo;     // the card of the member looked up
    QString typeName;
    QString name;
    Currency balance;
    Currency amount;
};
MoneyPlan PlanRefund(const RefundInput& input);

struct PointsReturnInput
{
    QString vipNo;
    QString cardNo;
    QString typeName;
    QString name;
    Currency balance; // money, unchanged
    Currency pointsBefore;
    Currency points; // to deduct, positive
};
MoneyPlan PlanPointsReturn(const PointsReturnInput& input);

// The 34 texts of a new card, vipNo to remark, as the issue form gives them (texts as typed).
struct CardIssueInput
{
    QStringList values; // 34
    Currency prestored;
    Currency points;
    QString salesmanNo;
    QString salesmanName;
};
MoneyPlan PlanCardIssue(const CardIssueInput& input);

// The default valid-until date of a new card: the same day a year on; 29 February gives 28 February.
QDate DefaultValidUntil(const QDate& today);
