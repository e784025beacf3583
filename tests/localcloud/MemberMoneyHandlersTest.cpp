/*
 * Books money and points on member cards through the local cloud's methods and checks what each
 * call leaves on the card and in the store. Four builders lay out the positional arguments, which
 * the fixture's answer() sends by method name. The first test makes one card and walks it through
 * a chain of bookings, so each step starts from the balance the one before it left. The second
 * sends single bookings to cards that must refuse them and then checks that their histories are
 * still empty.
 */
#include "LocalCloudFixture.h"

#include <QJsonArray>

namespace {

using namespace DemoShopValues;

using MemberMoneyHandlersTest = LocalCloudTest;

// Neither value may exist in the demo shop, since the first step has to succeed in adding them.
const QString NewCard = QStringLiteral("99009001");
const QString NewVip = QStringLiteral("V9001");

// Three common values come first, then 34 of the method's own, so v[3 + n] is the method's value n
// counted from 0. The opening balance 50 is n = 4 and the opening points 10 are n = 5. The quote
// and percent sign in the name must come back unchanged from the query.
QStringList cardAdd(const QString& vipNo, const QString& card)
{
    QStringList v = {App,
                     App,
                     EnterpriseNo,
                     vipNo,
                     card,
                     QStringLiteral("林'新%"),
                     QStringLiteral("女"),
                     QStringLiteral("50"),
                     QStringLiteral("10")};
    // Fills up to 37 values, so the indexed writes below land on existing elements and the rest go
    // out empty.
    while (v.size() < 3 + 34)
        v.append(QString());
    v[3 + 9] = QStringLiteral("金卡");
    v[3 + 10] = QStringLiteral("是");
    v[3 + 13] = QStringLiteral("是");
    v[3 + 17] = QStringLiteral("1");
    v[3 + 18] = QStringLiteral("正常");
    v[3 + 23] = QStringLiteral("13911112222");
    return v;
}
// The gift stands before the deposit, and both are added to the balance: 20 and 100 take a card
// from 50 to 170.
QStringList recharge(const QString& vipNo, const QString& card, const QString& gift, const QString& deposit)
{
    return {App,
            App,
            EnterpriseNo,
            vipNo,
            card,
            QStringLiteral("金卡"),
            QStringLiteral("林"),
            gift,
            deposit,
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("赠送"),
            QStringLiteral("001"),
            StoreCode};
}
// An empty vipNo finds the card by its card number, an empty card by the member number. When both
// are given they must belong together.
QStringList refund(const QString& vipNo, const QString& card, const QString& money)
{
    return {App, App, EnterpriseNo, vipNo, card, money, QStringLiteral("001"), StoreCode};
}
// Points are signed: "-10" takes ten away, and the result may reach 0 but not fall below it.
QStringList restore(const QString& vipNo, const QString& card, const QString& points)
{
    return {App,
            App,
            EnterpriseNo,
            vipNo,
            card,
            QStringLiteral("金卡"),
            QStringLiteral("林"),
            points,
            QStringLiteral("返还"),
            QStringLiteral("001"),
            StoreCode};
}

// One new card's bookings in order, each with the balance and points it leaves; refusals leave both as they
// were and keep no booking.
TEST_F(MemberMoneyHandlersTest, EachBookingChangesTheCardOnlyWithinItsRules)
{
    struct Step
    {
        const char* what;
        QString method;
        QStringList values;
        // "0" for a booking that is kept, "2" for a refusal.
        QString result;
        QString balance, points;
    };
    const QString add = QStringLiteral("OneVipMemberCardAdd");
    const QString top = QStringLiteral("vipMemberRechargeAndDonate");
    const QString out = QStringLiteral("Refund");
    const QString pts = QStringLiteral("vipMemberRestore");
    // The order matters. The balance runs 50, 170 after the top-up, 100 after the refund of 70;
    // the points run from 10 to 0. Each refusal sits right after the state it must leave alone,
    // such as 170.01 against a balance of 170.
    const QList<Step> steps = {
        {"a new card", add, cardAdd(NewVip, NewCard), QStringLiteral("0"), QStringLiteral("50"),
         QStringLiteral("10")},
        {"its number again", add, cardAdd(NewVip, QStringLiteral("99009002")), QStringLiteral("2"),
         QStringLiteral("50"), QStringLiteral("10")},
        {"its card again", add, cardAdd(QStringLiteral("V9002"), NewCard), QStringLiteral("2"),
         QStringLiteral("50"), QStringLiteral("10")},
        {"a top-up with its gift", top,
         recharge(NewVip, NewCard, QStringLiteral("20"), QStringLiteral("100")), QStringLiteral("0"),
         QStringLiteral("170"), QStringLiteral("10")},
        {"a top-up that is no number", top,
         recharge(NewVip, NewCard, QStringLiteral("0"), QStringLiteral("1x")), QStringLiteral("2"),
         QStringLiteral("170"), QStringLiteral("10")},
        {"a refund above the balance", out, refund(QString(), NewCard, QStringLiteral("170.01")),
         QStringLiteral("2"), QStringLiteral("170"), QStringLiteral("10")},
        {"a refund by number", out, refund(NewVip, QString(), QStringLiteral("70")), QStringLiteral("0"),
         QStringLiteral("100"), QStringLiteral("10")},
        {"a refund with another member's number", out,
         refund(QStringLiteral("V0001"), NewCard, QStringLiteral("1")), QStringLiteral("2"),
         QStringLiteral("100"), QStringLiteral("10")},
        {"points below 0", pts, restore(NewVip, NewCard, QStringLiteral("-11")), QStringLiteral("2"),
         QStringLiteral("100"), QStringLiteral("10")},
        {"points to 0", pts, restore(QString(), NewCard, QStringLiteral("-10")), QStringLiteral("0"),
         QStringLiteral("100"), QStringLiteral("0")},
    };
    // Counts the steps expected to succeed, four by the end; making the card is itself a booking.
    int kept = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QJsonObject reply = answer(s.method, s.values);
        EXPECT_EQ(reply.value(QStringLiteral("result")).toString(), s.result);
        if (s.result != u"0")
            EXPECT_FALSE(reply.value(QStringLiteral("message")).toString().isEmpty());
        else
            ++kept;
        // Asks for NewCard after every step, even when the step named another card or number. A
        // missing row turns into an empty array here, which the size check below catches.
        const QJsonArray row = answer(QStringLiteral("queryOnevipMember"),
                                      {App, App, EnterpriseNo, StoreCode, NewCard, QString(), QString()})
                                   .value(QStringLiteral("data"))
                                   .toArray()
                                   .at(0)
                                   .toArray();
        // Stops the whole test, because the later steps build on this card.
        ASSERT_EQ(row.size(), 35);
        EXPECT_EQ(row.at(2).toString(), QStringLiteral("林'新%"));
        EXPECT_EQ(row.at(4).toString(), s.balance);
        EXPECT_EQ(row.at(5).toString(), s.points);
        EXPECT_EQ(store().consumptions(EnterpriseNo, NewCard).size(), kept);
    }
}

// A card that cannot be booked is refused with a message: disabled, not "正常", not the right kind of card.
TEST_F(MemberMoneyHandlersTest, CardsThatCannotBeBookedAreRefused)
{
    const QString top = QStringLiteral("vipMemberRechargeAndDonate");
    // Each case leaves the member number empty, so the card number alone decides. The unknown card
    // carries a quote and a percent sign, which must be taken as plain text and match no existing
    // card.
    const struct
    {
        const char* what;
        QString method;
        QStringList values;
    } cases[] = {
        {"disabled", top,
         recharge(QString(), QStringLiteral("88000006"), QStringLiteral("0"), QStringLiteral("5"))},
        {"lost", top,
         recharge(QString(), QStringLiteral("88000007"), QStringLiteral("0"), QStringLiteral("5"))},
        {"points card", top,
         recharge(QString(), QStringLiteral("88000008"), QStringLiteral("0"), QStringLiteral("5"))},
        {"refund of a points card", QStringLiteral("Refund"),
         refund(QString(), QStringLiteral("88000008"), QStringLiteral("1"))},
        {"points of a stored-value card", QStringLiteral("vipMemberRestore"),
         restore(QString(), QStringLiteral("88000003"), QStringLiteral("-1"))},
        {"unknown card", top,
         recharge(QString(), QStringLiteral("99'%"), QStringLiteral("0"), QStringLiteral("5"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject reply = answer(c.method, c.values);
        EXPECT_NE(reply.value(QStringLiteral("result")).toString(), QStringLiteral("0"));
        EXPECT_FALSE(reply.value(QStringLiteral("message")).toString().isEmpty());
    }
    // A refusal must leave no trace in the history either. The unknown card has none to look up.
    for (const char* card : {"88000006", "88000007", "88000008", "88000003"})
        EXPECT_TRUE(store().consumptions(EnterpriseNo, QString::fromLatin1(card)).isEmpty()) << card;
}

} // namespace
