// The member cards the stand-in keeps: the look-up and the consumptions of the front desk's settlements.

#include "LocalCloudStore.h"

#include "Clock.h"
#include "Currency.h"
#include "StoreSql.h"

#include <QJsonDocument>

using namespace StoreSql;

namespace {

// Indexes into the order of MemberFieldNames(); changing that list means changing these.
constexpr int BalanceValue = 4;
constexpr int PointsValue = 5;
constexpr int TypeNameValue = 9;
constexpr int ValidValue = 17;
constexpr int StateValue = 18;
constexpr int MobileValue = 23;

// consume() compares this text with a booking's operation to tell points spent as money from other
// points, so it has to match what is sent and stored exactly.
const QString PointsAsCash = QStringLiteral("积分抵现");

// An empty value is nothing; anything else has to be a decimal number.
std::optional<Currency> amount(const QString& text)
{
    // No value means the text is no number, which consume() turns into a refusal; seeding and
    // saving take it as zero instead.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Currency();
    return Currency::parse(trimmed);
}

// For amounts read back from the store: text that does not parse counts as zero rather than
// stopping the work.
Currency stored(const QVariant& value)
{
    return Currency::parse(value.toString()).value_or(Currency());
}

// The row is one JSON array of texts in a single column, and memberFrom() reads it back by
// position.
QString rowText(const QStringList& values)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

// memberFrom() fetches these by index 0 to 4, so the order here and there has to change together.
const QString MemberColumns = QStringLiteral("enterprise_no, row, balance, points, consumed");

// Balance and points live in their own columns; the row shows them where the look-up has them.
Member memberFrom(const QSqlQuery& q)
{
    Member m;
    m.enterpriseNo = q.value(0).toString();
    for (const QJsonValue& v : QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array())
        m.values.append(v.toString());
    // Fills a short row up to 35 values, so the writes to positions 4 and 5 below, and later ones
    // such as the state at 18, stay within the list.
    while (m.values.size() < MemberFieldNames().size())
        m.values.append(QString());
    m.values[BalanceValue] = stored(q.value(2)).toText();
    m.values[PointsValue] = stored(q.value(3)).toText();
    m.consumed = stored(q.value(4)).toText();
    return m;
}

ConsumptionOutcome refused(const QString& message)
{
    return {false, message, QString()};
}

} // namespace

// Uses the query passed in and opens no transaction itself; the first failing insert ends it, so
// undoing a partial seed is up to the caller. Each seeded card starts with a consumed total of 0.
Result LocalCloudStore::seedMembers(QSqlQuery& q, const DemoShop& demo)
{
    for (const DemoMember& m : demo.members) {
        const Currency balance = amount(m.values.value(BalanceValue)).value_or(Currency());
        const Currency points = amount(m.values.value(PointsValue)).value_or(Currency());
        if (auto done = run(
                q,
                QStringLiteral("insert into members (enterprise_no, vip_no, card_no, mobile, row, balance, "
                               "points, consumed) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {demo.enterpriseNo, m.values.value(0), m.values.value(1), m.values.value(MobileValue),
                 rowText(m.values), balance.toText(), points.toText(), QStringLiteral("0")});
            !done)
            return done;
    }
    for (const DemoCardUpgrade& u : demo.cardUpgrades)
        if (auto done = run(q,
                            QStringLiteral("insert into card_upgrades (enterprise_no, type_name, upgrade_to, "
                                           "consumption) values (?, ?, ?, ?)"),
                            {demo.enterpriseNo, u.typeName, u.upgradeTo, u.consumption});
            !done)
            return done;
    return Result::success();
}

// Takes the first match in member number order. That matters mainly for a mobile number, which
// several cards may share.
std::optional<Member> LocalCloudStore::member(const QString& enterpriseNo, const QString& cardNo,
                                              const QString& vipNo, const QString& mobile) const
{
    const QList<Member> found = members(enterpriseNo, cardNo, vipNo, mobile);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// One key is used, the first that is not blank: card number, then member number, then mobile. The
// others are not compared, so a caller that sends two has to check the second itself. With all
// three blank the list is empty.
QList<Member> LocalCloudStore::members(const QString& enterpriseNo, const QString& cardNo, const QString& vipNo,
                                       const QString& mobile) const
{
    QString column;
    QString key;
    if (!cardNo.trimmed().isEmpty())
        column = QStringLiteral("card_no"), key = cardNo.trimmed();
    else if (!vipNo.trimmed().isEmpty())
        column = QStringLiteral("vip_no"), key = vipNo.trimmed();
    else if (!mobile.trimmed().isEmpty())
        column = QStringLiteral("mobile"), key = mobile.trimmed();
    else
        return {};
    QSqlQuery q(db());
    // The column is one of the three names above, never the caller's text.
    QList<Member> found;
    // A failed query also gives an empty list, which callers cannot tell from a card that does not
    // exist.
    if (!run(q,
             QStringLiteral("select ") + MemberColumns +
                 QStringLiteral(" from members where enterprise_no = ? and ") + column +
                 QStringLiteral(" = ? order by vip_no"),
             {enterpriseNo, key}))
        return found;
    while (q.next())
        found.append(memberFrom(q));
    return found;
}

// True means the state was changed, false that no card was found; a failed Result is a database
// error.
ResultOf<bool> LocalCloudStore::setMemberState(const QString& enterpriseNo, const QString& vipNo,
                                               const QString& cardNo, const QString& state)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // The card number alone names the card; the member number only when no card number came.
    const std::optional<Member> found =
        member(enterpriseNo, cardNo, cardNo.trimmed().isEmpty() ? vipNo : QString(), QString());
    if (!found)
        return false;
    QStringList values = found->values;
    // The state lives only in the row, so the row is rewritten and the other columns stay.
    // bookCard() and consume() accept a card only in the state "正常".
    values[StateValue] = state.trimmed();
    QSqlQuery q(db());
    if (auto done = run(q, QStringLiteral("update members set row = ? where enterprise_no = ? and vip_no = ?"),
                        {rowText(values), enterpriseNo, found->vipNo()});
        !done)
        return done;
    if (auto committed = transaction.commit(); !committed)
        return committed;
    return true;
}

// Books one movement of a bill on a card. A negative amount takes from the card and a positive one
// gives back. The checks, the new totals and the booking share one transaction, so the sums
// checked are those the update builds on.
ResultOf<ConsumptionOutcome> LocalCloudStore::consume(const Consumption& c)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // The member number leads here and the card number is used only without it, the reverse of
    // bookCard(). If both came, the next check compares them.
    const std::optional<Member> found =
        member(c.enterpriseNo, c.vipNo.trimmed().isEmpty() ? c.cardNo : QString(), c.vipNo, QString());
    if (!found)
        return refused(QStringLiteral("会员卡不存在"));
    const Member& m = *found;
    if (!c.cardNo.trimmed().isEmpty() && c.cardNo.trimmed() != m.cardNo())
        return refused(QStringLiteral("会员卡号与会员编号不符"));
    if (m.values.value(ValidValue) != u"1" || m.values.value(StateValue) != u"正常")
        return refused(QStringLiteral("会员卡不可用：") + m.values.value(StateValue));
    const auto money = amount(c.money);
    const auto points = amount(c.points);
    if (!money || !points)
        return refused(QStringLiteral("消费金额或积分不是数字"));

    // What this bill has taken from the card so far (charges negative, givings back positive).
    QSqlQuery q(db());
    // Earlier bookings are matched by enterprise, member number and bill number; the store is not
    // part of the match.
    if (auto done = run(q,
                        QStringLiteral("select money, points, operation from member_consumptions "
                                       "where enterprise_no = ? and vip_no = ? and odd_numbers = ?"),
                        {c.enterpriseNo, m.vipNo(), c.oddNumbers});
        !done)
        return done;
    Currency billMoney;
    Currency billPointsAsCash;
    while (q.next()) {
        billMoney += stored(q.value(0));
        // Points are summed only for this operation, so points booked under another one do not
        // raise what may be given back.
        if (q.value(2).toString() == PointsAsCash)
            billPointsAsCash += stored(q.value(1));
    }
    // Ends the finished select before the same query object runs the update.
    q.finish();

    const Currency balance = stored(m.values.value(BalanceValue));
    const Currency cardPoints = stored(m.values.value(PointsValue));
    // A charge may empty the card but not overdraw it: with a balance of 50, -50 passes and -60 is
    // refused.
    if (*money < Currency() && balance + *money < Currency())
        return refused(QStringLiteral("会员卡余额不足"));
    // Gives back at most what the bill still has taken. After a charge of -80 and a return of 30
    // the sum is -50, so 50 may still come back and 60 is refused.
    if (*money > Currency() && *money > -billMoney)
        return refused(QStringLiteral("退回金额超过本单在此卡的消费"));
    if (*points < Currency() && cardPoints + *points < Currency())
        return refused(QStringLiteral("会员卡积分不足"));
    // The limit holds only for points spent as money; points added under another operation, such
    // as those earned by the bill, pass without it.
    if (*points > Currency() && c.operation == PointsAsCash && *points > -billPointsAsCash)
        return refused(QStringLiteral("退回积分超过本单在此卡抵现的积分"));

    // Subtracting the signed amount makes a charge of -80 raise the consumed total by 80 and a
    // return of 30 lower it by 30.
    const Currency consumed = stored(m.consumed) - *money;
    if (auto done = run(q,
                        QStringLiteral("update members set balance = ?, points = ?, consumed = ? "
                                       "where enterprise_no = ? and vip_no = ?"),
                        {(balance + *money).toText(), (cardPoints + *points).toText(), consumed.toText(),
                         c.enterpriseNo, m.vipNo()});
        !done)
        return done;
    // Both numbers come from the card found, not from the request, which may have named only one
    // of them. Later calls for the same bill add this row into their sums.
    if (auto done =
            run(q,
                QStringLiteral("insert into member_consumptions (enterprise_no, store_code, vip_no, card_no, "
                               "odd_numbers, money, points, operation, operate_person, received_at) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {c.enterpriseNo, c.storeCode, m.vipNo(), m.cardNo(), c.oddNumbers, money->toText(),
                 points->toText(), c.operation, c.operatePerson, Clock::nowText()});
        !done)
        return done;

    ConsumptionOutcome outcome{true, QStringLiteral("消费成功"), QString()};
    // Only a charge can bring an upgrade offer. The new total counts: 950 consumed plus a charge
    // of 80 makes 1030, which reaches a threshold of 1000.
    if (*money < Currency()) {
        if (auto done = run(q,
                            QStringLiteral("select upgrade_to, consumption from card_upgrades "
                                           "where enterprise_no = ? and type_name = ?"),
                            {c.enterpriseNo, m.values.value(TypeNameValue)});
            !done)
            return done;
        // Looks at the first upgrade row of the card's type. The offer is only reported in the
        // outcome; the card keeps its type here.
        if (q.next() && consumed >= stored(q.value(1)) &&
            q.value(0).toString() != m.values.value(TypeNameValue))
            outcome.upgradeTo = q.value(0).toString();
        q.finish();
    }
    // The outcome goes back only after the commit, so a caller is not told of a success that was
    // not kept.
    if (auto committed = transaction.commit(); !committed)
        return committed;
    return outcome;
}

// Lists a card's bookings in the order they were written, top-ups and refunds included. The card
// number is compared as given, without trimming.
QList<Consumption> LocalCloudStore::consumptions(const QString& enterpriseNo, const QString& cardNo) const
{
    QList<Consumption> out;
    QSqlQuery q(db());
    // The bill number is selected last because Consumption has it as its last field, and the
    // braces below fill that struct by position.
    if (!run(q,
             QStringLiteral("select store_code, vip_no, card_no, money, points, operation, operate_person, "
                            "odd_numbers from member_consumptions where enterprise_no = ? and card_no = ? "
                            "order by id"),
             {enterpriseNo, cardNo}))
        return out;
    while (q.next())
        out.append({enterpriseNo, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString(), q.value(7).toString()});
    return out;
}

// The identity number has no column of its own, so this reads the enterprise's members one after
// another and compares in memory. A blank key returns at once; otherwise it would match cards with
// empty values.
QList<Member> LocalCloudStore::membersByPerson(const QString& enterpriseNo, const QString& personId) const
{
    constexpr int IdentityValue = 20;
    QList<Member> found;
    const QString key = personId.trimmed();
    if (key.isEmpty())
        return found;
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("select ") + MemberColumns +
                    QStringLiteral(" from members where enterprise_no = ? order by vip_no"),
             {enterpriseNo}))
        return found;
    while (q.next()) {
        Member m = memberFrom(q);
        if (m.values.value(MobileValue) == key || m.values.value(IdentityValue) == key)
            found.append(m);
    }
    return found;
}

// Writes a whole member, found by enterprise and member number, so its card number may change
// while the member number may not. The optional booking is kept in the same transaction.
Result LocalCloudStore::saveMember(const Member& member, const std::optional<Consumption>& booking)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    // The columns are what later look-ups show, so the amounts are taken out of the row again
    // here. Text that is no number is saved as 0.
    const Currency balance = amount(member.values.value(BalanceValue)).value_or(Currency());
    const Currency points = amount(member.values.value(PointsValue)).value_or(Currency());
    const QString consumed = member.consumed.isEmpty() ? QStringLiteral("0") : member.consumed;
    QSqlQuery q(db());
    if (auto done = run(q,
                        QStringLiteral("update members set card_no = ?, mobile = ?, row = ?, balance = ?, "
                                       "points = ?, consumed = ? where enterprise_no = ? and vip_no = ?"),
                        {member.cardNo(), member.values.value(MobileValue), rowText(member.values),
                         balance.toText(), points.toText(), consumed, member.enterpriseNo, member.vipNo()});
        !done)
        return done;
    // No row touched by the update means the member is new, and the same values are inserted.
    if (q.numRowsAffected() == 0)
        if (auto done = run(q,
                            QStringLiteral("insert into members (enterprise_no, vip_no, card_no, mobile, row, "
                                           "balance, points, consumed) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {member.enterpriseNo, member.vipNo(), member.cardNo(),
                             member.values.value(MobileValue), rowText(member.values), balance.toText(),
                             points.toText(), consumed});
            !done)
            return done;
    // Enterprise, member and card numbers come from the member, whatever the booking holds. Its
    // money and points are stored as the caller's text without being parsed, and are not applied
    // to the balance.
    if (booking)
        if (auto done =
                run(q,
                    QStringLiteral("insert into member_consumptions (enterprise_no, store_code, vip_no, card_no, "
                                   "odd_numbers, money, points, operation, operate_person, received_at) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {member.enterpriseNo, booking->storeCode, member.vipNo(), member.cardNo(), booking->oddNumbers,
                     booking->money, booking->points, booking->operation, booking->operatePerson,
                     Clock::nowText()});
            !done)
            return done;
    return transaction.commit();
}

// Covers all enterprises and groups by card number alone, so equal card numbers of two enterprises
// share a list; each entry still carries its enterprise number. Within a card the order of writing
// is kept.
QMap<QString, QList<Consumption>> LocalCloudStore::bookingsByCard() const
{
    QMap<QString, QList<Consumption>> out;
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("select enterprise_no, store_code, vip_no, card_no, money, points, operation, "
                               "operate_person, odd_numbers from member_consumptions order by id")))
        return out;
    while (q.next())
        out[q.value(3).toString()].append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                           q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
    return out;
}
