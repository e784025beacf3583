/*
 * Turns the inputs of the member money operations into a MoneyPlan without calling the cloud or
 * writing anything. Each Plan function fills the same three parts from one input: the cloud texts
 * in a fixed order, the failure text, and the booking entry with its card log rows. The login user
 * and the branch are read from global values at the moment of planning, so they must be set
 * before.
 */
#include "MemberOperations.h"

#include "GlobalVal.h"

#include <QRegularExpression>

QString TooManyDecimalsText()
{
    return QStringLiteral("金额最多两位小数！");
}

ResultOf<Currency> ReadTypedAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Currency();
    // Matches plain decimals with a dot and captures the digits after it: "12.345" captures three
    // and is refused, "12.34" captures two and goes on to parse. Text without a dot does not match
    // and is left to parse alone.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d*\\.(\\d*)$"));
    const QRegularExpressionMatch m = decimal.match(t);
    if (m.hasMatch() && m.capturedLength(1) > 2)
        return ResultOf<Currency>::failure(TooManyDecimalsText());
    return Currency::parse(t).value_or(Currency());
}

ResultOf<MoneyPlan> PlanTopUp(const TopUpInput& in)
{
    const Currency e = in.topUp;
    // A gift amount left in the input counts as 0 while giftOn is false, so it can neither pass
    // the check below nor reach the entry.
    const Currency d = in.giftOn ? in.gift : Currency();
    if (e.isZero() && d.isZero())
        return ResultOf<MoneyPlan>::failure(QStringLiteral("请输入充值金额！"));
    const Currency before = Currency::parse(in.balanceBefore.trimmed()).value_or(Currency());
    const bool withGift = in.giftOn && d > Currency();
    MoneyPlan plan;
    // The order is that of the cloud call. With a balance of 100, a top-up of 50 and a gift of 10
    // the amounts go out as "10", "50", "100" and "150": the new balance sent leaves the gift out,
    // while entry.after below counts it and is 160.
    plan.cloudValues = {in.vipNo,
                        in.cardNo,
                        in.typeName,
                        in.name,
                        withGift ? MemberNumberText(d) : QStringLiteral("0"),
                        MemberNumberText(e),
                        MemberNumberText(before),
                        MemberNumberText(before + e),
                        withGift ? QStringLiteral("赠送") : QStringLiteral("充值"),
                        GstrLoginUser,
                        GstrBranchNo};
    plan.failureText = withGift ? QStringLiteral("赠送失败") : QStringLiteral("充值失败！");
    BookingEntry& entry = plan.entry;
    entry.kind = BookingKind::TopUp;
    entry.cardNo = in.cardNo;
    entry.vipNo = in.vipNo;
    entry.amount = e;
    entry.gift = d;
    entry.before = before;
    entry.after = before + e + d;
    CardLogInput row{.operation = CardOperation::TopUp,
                     .cardNo = in.cardNo,
                     .vipNo = in.vipNo,
                     .name = in.name,
                     .cardType = in.typeName,
                     .amount = e,
                     .balanceBefore = before,
                     .paymentMethod = in.paymentMethod};
    if (e > Currency())
        entry.rows.append(buildCardLogRow(row));
    // The gift row reuses the top-up row's member fields and balanceBefore, changing the operation
    // and the amount and adding topUp. A gift without a top-up therefore writes this row alone.
    if (withGift) {
        row.operation = CardOperation::Gift;
        row.amount = d;
        row.topUp = e;
        entry.rows.append(buildCardLogRow(row));
    }
    return plan;
}

MoneyPlan PlanRefund(const RefundInput& in)
{
    MoneyPlan plan;
    // One of the first two texts is left empty, so the cloud gets either the member number or the
    // card. The entry below keeps both numbers whichever way the member was looked up.
    plan.cloudValues = {in.byCard ? QString() : in.vipNo.trimmed(),
                        in.byCard ? in.cardNo.trimmed() : QString(), MemberNumberText(in.amount),
                        GstrLoginUser};
    plan.failureText = QStringLiteral("退款失败！");
    BookingEntry& entry = plan.entry;
    entry.kind = BookingKind::Refund;
    entry.cardNo = in.cardNo;
    entry.vipNo = in.vipNo;
    entry.amount = in.amount;
    entry.before = in.balance;
    entry.after = in.balance - in.amount;
    entry.rows.append(buildCardLogRow({.operation = CardOperation::Refund,
                                       .cardNo = in.cardNo,
                                       .vipNo = in.vipNo,
                                       .name = in.name,
                                       .cardType = in.typeName,
                                       .amount = in.amount,
                                       .balanceBefore = in.balance}));
    return plan;
}

MoneyPlan PlanPointsReturn(const PointsReturnInput& in)
{
    MoneyPlan plan;
    // The cloud gets the points negated, while the entry and the log row keep them positive:
    // returning 50 of 200 points sends "-50" and books 200 before and 150 after.
    plan.cloudValues = {
        in.vipNo,     in.cardNo, in.typeName, in.name, MemberNumberText(-in.points), QStringLiteral("返还"),
        GstrLoginUser};
    plan.failureText = QStringLiteral("积分返还失败！");
    BookingEntry& entry = plan.entry;
    entry.kind = BookingKind::PointsReturn;
    entry.cardNo = in.cardNo;
    entry.vipNo = in.vipNo;
    entry.points = in.points;
    // Here before and after count points, not money; the money balance goes into the log row
    // alone.
    entry.before = in.pointsBefore;
    entry.after = in.pointsBefore - in.points;
    entry.rows.append(buildCardLogRow({.operation = CardOperation::PointsReturn,
                                       .cardNo = in.cardNo,
                                       .vipNo = in.vipNo,
                                       .name = in.name,
                                       .cardType = in.typeName,
                                       .points = in.points,
                                       .balanceBefore = in.balance}));
    return plan;
}

MoneyPlan PlanCardIssue(const CardIssueInput& in)
{
    MoneyPlan plan;
    plan.cloudValues = in.values;
    // Ends in a colon because the issue form appends the cloud's message to it.
    plan.failureText = QStringLiteral("办卡失败：");
    // The positions 0, 1, 2 and 9 of values are the member number, card, name and card type, as
    // the issue form lists them. A change of that order must be made here too; value() gives an
    // empty text for a position beyond the list.
    const QString vipNo = in.values.value(0).trimmed();
    const QString cardNo = in.values.value(1).trimmed();
    BookingEntry& entry = plan.entry;
    entry.kind = BookingKind::Issue;
    entry.cardNo = cardNo;
    entry.vipNo = vipNo;
    entry.amount = in.prestored;
    entry.points = in.points;
    entry.after = in.prestored;
    entry.rows.append(buildCardLogRow({.operation = CardOperation::Issue,
                                       .cardNo = cardNo,
                                       .vipNo = vipNo,
                                       .name = in.values.value(2),
                                       .cardType = in.values.value(9),
                                       .amount = in.prestored,
                                       .points = in.points,
                                       .salesmanNo = in.salesmanNo,
                                       .salesmanName = in.salesmanName}));
    return plan;
}

QDate DefaultValidUntil(const QDate& today)
{
    // QDate::addYears moves 29 February to 28 February.
    return today.addYears(1);
}
