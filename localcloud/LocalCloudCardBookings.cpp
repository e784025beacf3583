// The card bookings of the member forms: a new card, top-ups and gifts, refunds, points returns. Each is kept
// beside the consumptions, so the bookings of a card can be listed.

#include "LocalCloudStore.h"

#include "Clock.h"
#include "Currency.h"
#include "StoreSql.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace StoreSql;

namespace {

// Callers send 34 values; addMember() appends one more to reach the 35 that MemberFieldNames()
// lists. The positions below are indexes into that same order.
constexpr int CardValues = 34;
constexpr int BalanceValue = 4;
constexpr int PointsValue = 5;
constexpr int ValueCardValue = 10;
constexpr int CreditsCardValue = 13;
constexpr int ValidValue = 17;
constexpr int StateValue = 18;
constexpr int MobileValue = 23;

const QString Yes = QStringLiteral("是");
const QString Normal = QStringLiteral("正常");

// A refusal is a regular outcome with its flag false and a message for the user. Database errors
// travel separately, as a failed Result, so callers have to check both.
ConsumptionOutcome refused(const QString& message)
{
    return {false, message, QString()};
}

// Empty text counts as zero; no value at all means the text was not a decimal number.
std::optional<Currency> number(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Currency();
    return Currency::parse(trimmed);
}

// Money and points are signed changes to the card, not its new totals. The bill number is written
// empty, since these bookings belong to no bill. It runs on the caller's query, inside the
// caller's transaction.
Result keep(QSqlQuery& q, const Consumption& c, const QString& vipNo, const QString& cardNo, Currency money,
            Currency points)
{
    return run(q,
               QStringLiteral("insert into member_consumptions (enterprise_no, store_code, vip_no, card_no, "
                              "odd_numbers, money, points, operation, operate_person, received_at) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {c.enterpriseNo, c.storeCode, vipNo, cardNo, QString(), money.toText(), points.toText(),
                c.operation, c.operatePerson, Clock::nowText()});
}

} // namespace

// The card, its two amounts and the opening booking are written in one transaction, so a card does
// not appear without its booking.
ResultOf<ConsumptionOutcome> LocalCloudStore::addMember(const QString& enterpriseNo, const QString& storeCode,
                                                        const QStringList& values,
                                                        const QString& operatePerson)
{
    if (values.size() != CardValues)
        return refused(QStringLiteral("会员资料不完整"));
    const QString vipNo = values[0].trimmed();
    const QString cardNo = values[1].trimmed();
    if (vipNo.isEmpty() || cardNo.isEmpty())
        return refused(QStringLiteral("会员编号和卡号不能为空"));
    const auto balance = number(values[BalanceValue]);
    const auto points = number(values[PointsValue]);
    if (!balance || !points)
        return refused(QStringLiteral("预存金额或积分不是数字"));
    // Opened before the two look-ups so that the duplicate checks and the insert belong to one
    // transaction.
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    if (member(enterpriseNo, QString(), vipNo, QString()))
        return refused(QStringLiteral("会员编号已存在"));
    if (member(enterpriseNo, cardNo, QString(), QString()))
        return refused(QStringLiteral("会员卡号已存在"));
    // The trimmed numbers go back into the row, which keeps the row's text equal to the vip_no and
    // card_no columns used for searching.
    QStringList row = values;
    row[0] = vipNo;
    row[1] = cardNo;
    row.append(QString()); // the 35th value
    QSqlQuery q(db());
    if (auto done = run(
            q,
            QStringLiteral("insert into members (enterprise_no, vip_no, card_no, mobile, row, balance, "
                           "points, consumed) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {enterpriseNo, vipNo, cardNo, row[MobileValue].trimmed(),
             QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(row)).toJson(QJsonDocument::Compact)),
             balance->toText(), points->toText(), QStringLiteral("0")});
        !done)
        return done;
    // The money and points fields stay empty because keep() takes the amounts as arguments. For a
    // new card the whole opening balance is the change.
    const Consumption issue{enterpriseNo,           storeCode,     vipNo,    cardNo, QString(), QString(),
                            QStringLiteral("办卡"), operatePerson, QString()};
    if (auto done = keep(q, issue, vipNo, cardNo, *balance, *points); !done)
        return done;
    if (auto committed = transaction.commit(); !committed)
        return committed;
    return ConsumptionOutcome{true, QStringLiteral("办卡成功"), QString()};
}

// The kind decides which amount counts: Recharge and Refund move only the balance, Restore only
// the points. The refusals come before the first write, and the card's update and its booking are
// committed together.
ResultOf<ConsumptionOutcome> LocalCloudStore::bookCard(CardBookingKind kind, const Consumption& c)
{
    const auto money = number(c.money);
    const auto points = number(c.points);
    if (!money || !points)
        return refused(QStringLiteral("金额或积分不是数字"));
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // The card number leads and the member number is used only without one. When both came, the
    // check below makes sure they name the same card.
    const std::optional<Member> found =
        member(c.enterpriseNo, c.cardNo, c.cardNo.trimmed().isEmpty() ? c.vipNo : QString(), QString());
    if (!found)
        return refused(QStringLiteral("会员卡不存在"));
    const Member& m = *found;
    if (!c.vipNo.trimmed().isEmpty() && c.vipNo.trimmed() != m.vipNo())
        return refused(QStringLiteral("会员卡号与会员编号不符"));
    if (m.values.value(ValidValue) != u"1")
        return refused(QStringLiteral("会员卡已禁用"));
    if (m.values.value(StateValue) != Normal)
        return refused(QStringLiteral("会员卡不可用：") + m.values.value(StateValue));
    // Money needs a card marked as a stored-value card, points one marked as a points card; a card
    // may be one without the other.
    const bool moneyBooking = kind != CardBookingKind::Restore;
    if (moneyBooking && m.values.value(ValueCardValue) != Yes)
        return refused(QStringLiteral("此卡不是储值卡"));
    if (!moneyBooking && m.values.value(CreditsCardValue) != Yes)
        return refused(QStringLiteral("此卡不是积分卡"));

    const Currency balance = Currency::parse(m.values.value(BalanceValue)).value_or(Currency());
    const Currency cardPoints = Currency::parse(m.values.value(PointsValue)).value_or(Currency());
    Currency newBalance = balance;
    Currency newPoints = cardPoints;
    switch (kind) {
    case CardBookingKind::Recharge:
        if (*money <= Currency())
            return refused(QStringLiteral("充值金额必须大于0"));
        newBalance = balance + *money;
        break;
    case CardBookingKind::Refund:
        // The refund comes as a positive amount and may empty the card: from a balance of 50, 50
        // leaves 0 and 50.01 is refused.
        if (*money < Currency() || *money > balance)
            return refused(QStringLiteral("退款金额超过卡内余额"));
        newBalance = balance - *money;
        break;
    case CardBookingKind::Restore:
        // The points carry a sign. With 30 on the card, -30 leaves 0 and -40 is refused; a
        // positive value adds.
        if (cardPoints + *points < Currency())
            return refused(QStringLiteral("会员卡积分不足"));
        newPoints = cardPoints + *points;
        break;
    }
    QSqlQuery q(db());
    // Only the columns change. The stored row keeps its older amounts, which does no harm because
    // reading a member puts the column values over them.
    if (auto done =
            run(q,
                QStringLiteral("update members set balance = ?, points = ? where enterprise_no = ? and "
                               "vip_no = ?"),
                {newBalance.toText(), newPoints.toText(), c.enterpriseNo, m.vipNo()});
        !done)
        return done;
    // The differences give the booking its sign: a top-up of 100 is kept as 100, a refund of 50 as
    // -50, and the amount not concerned as 0.
    if (auto done = keep(q, c, m.vipNo(), m.cardNo(), newBalance - balance, newPoints - cardPoints); !done)
        return done;
    if (auto committed = transaction.commit(); !committed)
        return committed;
    return ConsumptionOutcome{true, QStringLiteral("操作成功"), QString()};
}
