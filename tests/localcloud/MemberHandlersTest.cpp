#include "LocalCloudFixture.h"

#include "SoapClient.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <functional>

namespace {

using namespace DemoShopValues;

using MemberHandlersTest = LocalCloudTest;

// Gold belongs to V0001 and starts with balance 1000 and 500 points, Silver to V0002 with 20 and
// 50, Stored to V0003 with 300 and 0. The expected figures below are worked out from these, so a
// change to the demo file has to be followed here.
const QString Gold = QStringLiteral("88000001");
const QString Silver = QStringLiteral("88000002");
const QString Stored = QStringLiteral("88000003");

// Values for both look-up methods, which take the same seven in the same order. A key left empty
// is not searched for; tests normally fill one of the last three.
QStringList lookUp(const QString& card, const QString& vipNo, const QString& mobile)
{
    return {App, App, EnterpriseNo, StoreCode, card, vipNo, mobile};
}

// Money and points are signed text: a minus takes from the card, a plus adds to it, and an empty
// string leaves that side alone. The bill number ties a later giving back to the consumption it
// reverses.
QStringList consume(const QString& vipNo, const QString& card, const QString& money, const QString& points,
                    const QString& operation, const QString& bill)
{
    return {App,    App,       EnterpriseNo,          vipNo,     card, money,
            points, operation, QStringLiteral("001"), StoreCode, bill};
}

// "0" means done. The look-ups answer "1" when no member is found, and the card operations add "2"
// for a card that is found but may not be changed that way. A failed call reads as an empty string
// here, which also differs from "0", but answer() has then already reported the failure.
QString result(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("result")).toString();
}
QString message(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("message")).toString();
}

class Members : public MemberHandlersTest
{
protected:
    // The card's balance and points as the look-up answers them.
    std::pair<QString, QString> card(const QString& cardNo)
    {
        // An unknown card has no first row, and Qt's JSON classes turn the missing values into two
        // empty strings instead of crashing.
        const QJsonObject reply =
            answer(QStringLiteral("queryOnevipMember"), lookUp(cardNo, QString(), QString()));
        const QJsonArray row = reply.value(QStringLiteral("data")).toArray().at(0).toArray();
        return {row.at(4).toString(), row.at(5).toString()};
    }
    // Charges share bill B1 unless told otherwise, so several charges in one test count as the
    // same bill. The giving-back tests rely on that.
    QJsonObject charge(const QString& vipNo, const QString& cardNo, const QString& money,
                       const QString& points, const QString& operation = QStringLiteral("消费"),
                       const QString& bill = QStringLiteral("B1"))
    {
        return answer(QStringLiteral("vipConsume"), consume(vipNo, cardNo, money, points, operation, bill));
    }
};

TEST_F(Members, TheDemoMembersAreFoundByCardMemberNumberOrMobile)
{
    const QString method = QStringLiteral("queryOnevipMember");
    // Each pass fills one key only, so a hit proves that this key alone is enough. All three must
    // lead to the same single member.
    for (const QStringList& keys :
         {lookUp(Gold, QString(), QString()), lookUp(QString(), QStringLiteral("V0001"), QString()),
          lookUp(QString(), QString(), QStringLiteral("13900000001"))}) {
        const QJsonObject reply = answer(method, keys);
        ASSERT_EQ(result(reply), QStringLiteral("0")) << message(reply).toStdString();
        const QJsonArray rows = reply.value(QStringLiteral("data")).toArray();
        ASSERT_EQ(rows.size(), 1);
        const QJsonArray row = rows.at(0).toArray();
        // The row is positional, so its length is part of the contract: a column added or dropped
        // in the middle would shift the ones read by index.
        ASSERT_EQ(row.size(), 35);
        EXPECT_EQ(row.at(0).toString(), QStringLiteral("V0001"));
        EXPECT_EQ(row.at(9).toString(), QStringLiteral("金卡"));
        EXPECT_EQ(row.at(11).toString(), QStringLiteral("固定折扣"));
        EXPECT_EQ(row.at(12).toString(), QStringLiteral("0.85"));
    }
    const QJsonArray silver = answer(method, lookUp(Silver, QString(), QString()))
                                  .value(QStringLiteral("data"))
                                  .toArray()
                                  .at(0)
                                  .toArray();
    EXPECT_EQ(silver.at(7).toString(), QStringLiteral("1")); // asks for its password
    EXPECT_FALSE(silver.at(8).toString().isEmpty());
    EXPECT_EQ(result(answer(method, lookUp(QStringLiteral("no-such-card"), QString(), QString()))),
              QStringLiteral("1"));
    // No key at all has to answer "not found" and not the whole member list.
    EXPECT_EQ(result(answer(method, lookUp(QString(), QString(), QString()))), QStringLiteral("1"));
    // Another enterprise's credentials reach no member.
    QStringList foreign = lookUp(Gold, QString(), QString());
    // Position 2 is the enterprise number. The application values and the store stay valid, so the
    // refusal can only come from this one.
    foreign[2] = QStringLiteral("13600000000");
    EXPECT_NE(result(answer(method, foreign)), QStringLiteral("0"));
}

TEST_F(Members, AConsumptionMovesBalanceAndPointsAsSignedAndRefusesAnOverdraft)
{
    // 300 - 30 leaves 270, and the empty points value leaves the points at 0.
    EXPECT_EQ(result(charge(QStringLiteral("V0003"), Stored, QStringLiteral("-30"), QString())),
              QStringLiteral("0"));
    EXPECT_EQ(card(Stored), std::make_pair(QStringLiteral("270"), QStringLiteral("0")));

    // Points go 500 - 10 + 2.5 = 492.5, so fractions must survive. The balance stays at 1000,
    // whether money is sent empty or as "0".
    EXPECT_EQ(result(charge(QStringLiteral("V0001"), Gold, QString(), QStringLiteral("-10"),
                            QStringLiteral("积分抵现"))),
              QStringLiteral("0"));
    EXPECT_EQ(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("0"), QStringLiteral("2.5"),
                            QStringLiteral("现金消费"))),
              QStringLiteral("0"));
    EXPECT_EQ(card(Gold), std::make_pair(QStringLiteral("1000"), QStringLiteral("492.5")));

    // One refused charge and the exact message it must bring.
    struct Refusal
    {
        const char* vipNo;
        QString cardNo;
        const char* money;
        const char* points;
        const char* text;
    };
    // The first two go just past what Silver holds: 20.01 against a balance of 20, and 50.5
    // against 50 points. The third pairs V0002 with the card of V0001, and the fourth sends text
    // that is no number.
    for (const Refusal& r : {Refusal{"V0002", Silver, "-20.01", "", "会员卡余额不足"},
                             Refusal{"V0002", Silver, "", "-50.5", "会员卡积分不足"},
                             Refusal{"V0002", Gold, "-1", "", "会员卡号与会员编号不符"},
                             Refusal{"V0002", Silver, "abc", "", "消费金额或积分不是数字"}}) {
        const QJsonObject reply = charge(QString::fromLatin1(r.vipNo), r.cardNo, QString::fromLatin1(r.money),
                                         QString::fromLatin1(r.points));
        EXPECT_NE(result(reply), QStringLiteral("0")) << r.text;
        EXPECT_EQ(message(reply), QString::fromUtf8(r.text));
    }
    // A refusal must leave no trace: balance and points are as shipped, and no consumption is
    // recorded for the card.
    EXPECT_EQ(card(Silver), std::make_pair(QStringLiteral("20"), QStringLiteral("50")));
    EXPECT_EQ(store().consumptions(EnterpriseNo, Silver).size(), 0);
}

TEST_F(Members, AGivingBackIsAcceptedOnlyUpToWhatTheBillTookFromTheCard)
{
    // Bill B1 takes 40 in money and then 20 in points, in two separate bookings. These are the
    // limits for everything given back below.
    ASSERT_EQ(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("-40"), QString())),
              QStringLiteral("0"));
    ASSERT_EQ(result(charge(QStringLiteral("V0001"), Gold, QString(), QStringLiteral("-20"),
                            QStringLiteral("积分抵现"))),
              QStringLiteral("0"));
    // Not from another bill, not more than was taken.
    EXPECT_NE(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("40"), QString(),
                            QStringLiteral("消费"), QStringLiteral("B2"))),
              QStringLiteral("0"));
    // One cent over the 40 taken is refused, and so are 21 points against 20. The refused tries
    // must not use up the limit, because the full amounts are accepted right after.
    EXPECT_NE(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("40.01"), QString())),
              QStringLiteral("0"));
    EXPECT_NE(result(charge(QStringLiteral("V0001"), Gold, QString(), QStringLiteral("21"),
                            QStringLiteral("积分抵现"))),
              QStringLiteral("0"));
    EXPECT_EQ(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("40"), QString())),
              QStringLiteral("0"));
    EXPECT_EQ(result(charge(QStringLiteral("V0001"), Gold, QString(), QStringLiteral("20"),
                            QStringLiteral("积分抵现"))),
              QStringLiteral("0"));
    // Both sides are back at their starting values, 1000 and 500.
    EXPECT_EQ(card(Gold), std::make_pair(QStringLiteral("1000"), QStringLiteral("500")));
    // Given back once only.
    EXPECT_NE(result(charge(QStringLiteral("V0001"), Gold, QStringLiteral("1"), QString())),
              QStringLiteral("0"));
    // Two takings and two givings back. The four refused tries are not recorded.
    EXPECT_EQ(store().consumptions(EnterpriseNo, Gold).size(), 4);
}

TEST_F(Members, ACardTypeWithAnUpgradeRuleNamesItsTargetOnceTheConsumptionReachesIt)
{
    // 150 spent is not enough for the upgrade, so the reply names no card type. Another 50 brings
    // the total to 200 and the reply names the target. The rule therefore counts the sum over
    // several consumptions, not the single amount.
    const QJsonObject first = charge(QStringLiteral("V0003"), Stored, QStringLiteral("-150"), QString());
    EXPECT_EQ(first.value(QStringLiteral("data")).toString(), QString());
    const QJsonObject second = charge(QStringLiteral("V0003"), Stored, QStringLiteral("-50"), QString());
    EXPECT_EQ(result(second), QStringLiteral("0"));
    EXPECT_EQ(second.value(QStringLiteral("data")).toString(), QStringLiteral("银卡"));
    // The gold card's type has no rule.
    EXPECT_EQ(charge(QStringLiteral("V0001"), Gold, QStringLiteral("-900"), QString())
                  .value(QStringLiteral("data"))
                  .toString(),
              QString());
}

// Plays the case where the booking is made but the client sees an error. The client cannot tell
// this from a call that never arrived, so the test shows that the money did move and can be given
// back.
TEST_F(Members, FailAfterAppliesTheConsumptionAndThenAnswersAFault)
{
    ASSERT_TRUE(server().applyControl(R"({"failAfter":["vipConsume"]})"));
    // Uses call() and not answer(), because answer() would report the expected fault as a test
    // failure.
    const auto failed =
        call(QStringLiteral("vipConsume"), consume(QStringLiteral("V0003"), Stored, QStringLiteral("-30"),
                                                   QString(), QStringLiteral("消费"), QStringLiteral("B1")));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(card(Stored).first, QStringLiteral("270")); // the look-up still answers
    // The reset ends the forced fault but keeps the bookings: the 30 can be given back only
    // because bill B1 is still on record, which takes the balance from 270 to 300.
    ASSERT_TRUE(server().applyControl(R"({"reset":true})"));
    EXPECT_EQ(result(charge(QStringLiteral("V0003"), Stored, QStringLiteral("30"), QString())),
              QStringLiteral("0"));
    EXPECT_EQ(card(Stored).first, QStringLiteral("300"));
}

TEST_F(Members, AMobileNumberOfTwoMembersAnswersBoth)
{
    // A mobile number is not unique, so a caller must be ready for several rows. The test also
    // fixes their order, V0009 before V0010.
    const QJsonArray rows = answer(QStringLiteral("queryOnevipMember"),
                                   lookUp(QString(), QString(), QStringLiteral("13900000009")))
                                .value(QStringLiteral("data"))
                                .toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toArray().at(0).toString(), QStringLiteral("V0009"));
    EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QStringLiteral("V0010"));
}

TEST_F(Members, TheStateOfACardIsSetByItsNumber)
{
    const QString method = QStringLiteral("updateVipMemberState");
    // Column 18 holds the state as text. It is read through the look-up, so the check covers what
    // a client sees.
    auto state = [&](const QString& card) {
        return answer(QStringLiteral("queryOnevipMember"), lookUp(card, QString(), QString()))
            .value(QStringLiteral("data"))
            .toArray()
            .at(0)
            .toArray()
            .at(18)
            .toString();
    };
    // The card ships in the normal state and is expired only by the call below. The member number
    // is left empty, so the card number alone has to find it.
    const QString expired = QStringLiteral("88000005");
    EXPECT_EQ(state(expired), QStringLiteral("正常"));
    const QJsonObject done =
        answer(method, {App, App, EnterpriseNo, QString(), expired, QStringLiteral("过期"), StoreCode});
    EXPECT_EQ(result(done), QStringLiteral("0")) << message(done).toStdString();
    EXPECT_EQ(state(expired), QStringLiteral("过期"));
    EXPECT_EQ(card(expired).first, QStringLiteral("100")); // the balance stays

    // Neither card nor member number names no card; an unknown card is not found.
    EXPECT_EQ(result(answer(method, {App, App, EnterpriseNo, QString(), QString(), QStringLiteral("用尽"),
                                     StoreCode})),
              QStringLiteral("1"));
    EXPECT_EQ(result(answer(method, {App, App, EnterpriseNo, QString(), QStringLiteral("no-such-card"),
                                     QStringLiteral("用尽"), StoreCode})),
              QStringLiteral("1"));
    // Wrong application values with a valid card. The state read afterwards shows that none of the
    // three refused calls changed it.
    EXPECT_EQ(result(answer(method, {QStringLiteral("x"), QStringLiteral("x"), EnterpriseNo, QString(), expired,
                                     QStringLiteral("正常"), StoreCode})),
              QStringLiteral("1"));
    EXPECT_EQ(state(expired), QStringLiteral("过期"));
}

// Values for lossCardNo. The card may be named by member number, card number or mobile, with the
// unused ones left empty. The operation is the word the service expects: 挂失 reports a loss, 解挂
// undoes it and 注销 cancels the card.
QStringList stateChange(const QString& vipNo, const QString& card, const QString& operate,
                        const QString& mobile = QString())
{
    return {App, App, EnterpriseNo, vipNo, card, operate, QStringLiteral("001"), mobile, StoreCode};
}

// Values for changeCardNo. The member is named by number or mobile, and the only card passed is
// the new one; the old card follows from the member.
QStringList replacement(const QString& vipNo, const QString& newCard, const QString& mobile = QString())
{
    return {App, App, EnterpriseNo, vipNo, newCard, QStringLiteral("001"), mobile, StoreCode};
}

// Adds readers based on queryOnevipMemberNew, so these tests do not lean on the older look-up for
// the card state.
class CardOperations : public Members
{
protected:
    // Takes the last row when several members match, whereas card() takes the first. For a card
    // number that finds one member it makes no difference.
    QJsonArray row(const QString& cardNo, const QString& vipNo = QString(), const QString& person = QString())
    {
        return answer(QStringLiteral("queryOnevipMemberNew"), lookUp(cardNo, vipNo, person))
            .value(QStringLiteral("data"))
            .toArray()
            .last()
            .toArray();
    }
    QString state(const QString& cardNo) { return row(cardNo).at(18).toString(); }
};

TEST_F(CardOperations, TheNewLookUpTakesTheMobileOrTheIdentityNumberAsThePersonId)
{
    // One look-up and its expected outcome. An empty vipNo means that no row is expected, so only
    // the result is checked.
    struct Case
    {
        const char* what;
        QStringList keys;
        QString result;
        QString vipNo;
    };
    const QList<Case> cases = {
        {"card", lookUp(Gold, QString(), QString()), QStringLiteral("0"), QStringLiteral("V0001")},
        {"number", lookUp(QString(), QStringLiteral("V0011"), QString()), QStringLiteral("0"), QStringLiteral("V0011")},
        {"mobile", lookUp(QString(), QString(), QStringLiteral("13900000008")), QStringLiteral("0"),
         QStringLiteral("V0008")},
        {"identity", lookUp(QString(), QString(), QStringLiteral("330102199001011234")), QStringLiteral("0"),
         QStringLiteral("V0011")},
        {"unknown card", lookUp(QStringLiteral("99999999"), QString(), QString()), QStringLiteral("1"), QString()},
        {"quote and percent", lookUp(QStringLiteral("8800'%"), QString(), QString()), QStringLiteral("1"), QString()},
        {"nothing", lookUp(QString(), QString(), QString()), QStringLiteral("1"), QString()},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = answer(QStringLiteral("queryOnevipMemberNew"), c.keys);
        EXPECT_EQ(result(reply), c.result) << c.what;
        if (!c.vipNo.isEmpty()) {
            EXPECT_EQ(reply.value(QStringLiteral("data")).toArray().at(0).toArray().at(0).toString(), c.vipNo)
                << c.what;
        }
    }
}

TEST_F(CardOperations, AStateChangeMovesTheCardOnlyFromTheStateItNeeds)
{
    const QString lost = QStringLiteral("88000007");
    const QString disabled = QStringLiteral("88000006");
    // The card whose state is read afterwards is given apart from the values, because a step may
    // name it by member number or mobile, or name a card that does not exist.
    struct Step
    {
        const char* what;
        QStringList values;
        QString result;
        QString card;
        QString stateAfter;
    };
    // The steps share one store and build on each other, so their order matters. Stored goes from
    // normal to lost, refuses a second loss, returns to normal and then refuses a second undo. The
    // disabled card is refused although its state reads normal, because being disabled is kept in
    // a separate column. Result "1" stands for a card that is not found, "2" for a change that is
    // not allowed.
    const QList<Step> steps = {
        {"loss of a usable card", stateChange(QString(), Stored, QStringLiteral("挂失")), QStringLiteral("0"), Stored,
         QStringLiteral("挂失")},
        {"loss again", stateChange(QString(), Stored, QStringLiteral("挂失")), QStringLiteral("2"), Stored,
         QStringLiteral("挂失")},
        {"undo by member number", stateChange(QStringLiteral("V0003"), QString(), QStringLiteral("解挂")),
         QStringLiteral("0"), Stored, QStringLiteral("正常")},
        {"undo of a usable card", stateChange(QString(), Stored, QStringLiteral("解挂")), QStringLiteral("2"), Stored,
         QStringLiteral("正常")},
        {"loss by mobile", stateChange(QString(), QString(), QStringLiteral("挂失"), QStringLiteral("13900000011")),
         QStringLiteral("0"), QStringLiteral("88000011"), QStringLiteral("挂失")},
        {"cancel of a lost card", stateChange(QString(), lost, QStringLiteral("注销")), QStringLiteral("0"), lost,
         QStringLiteral("注销")},
        {"disabled card", stateChange(QString(), disabled, QStringLiteral("挂失")), QStringLiteral("2"), disabled,
         QStringLiteral("正常")},
        {"card and number of two members", stateChange(QStringLiteral("V0001"), Silver, QStringLiteral("挂失")),
         QStringLiteral("2"), Silver, QStringLiteral("正常")},
        {"unknown card", stateChange(QString(), QStringLiteral("no-such"), QStringLiteral("挂失")), QStringLiteral("1"),
         Gold, QStringLiteral("正常")},
        {"unknown operation", stateChange(QString(), Gold, QStringLiteral("冻结")), QStringLiteral("2"), Gold,
         QStringLiteral("正常")},
    };
    for (const Step& s : steps) {
        const QJsonObject reply = answer(QStringLiteral("lossCardNo"), s.values);
        EXPECT_EQ(result(reply), s.result) << s.what << ": " << message(reply).toStdString();
        // Read after refused steps too, which shows that a refusal leaves the state as it was.
        EXPECT_EQ(state(s.card), s.stateAfter) << s.what;
    }
    EXPECT_EQ(card(Stored).first, QStringLiteral("300")); // no money moves
}

TEST_F(CardOperations, AReplacementMovesALostCardsMemberToAnUnknownCard)
{
    const QString lost = QStringLiteral("88000007");
    const QString fresh = QStringLiteral("NEW0007");
    // A known card, a card that is not lost, then the replacement itself.
    EXPECT_EQ(result(answer(QStringLiteral("changeCardNo"), replacement(QStringLiteral("V0007"), Gold))),
              QStringLiteral("2"));
    EXPECT_EQ(result(answer(QStringLiteral("changeCardNo"), replacement(QStringLiteral("V0003"), fresh))),
              QStringLiteral("2"));
    // The member is found by mobile alone here. The card 88000007 ships as lost, which is what
    // allows the replacement.
    const QJsonObject done =
        answer(QStringLiteral("changeCardNo"), replacement(QString(), fresh, QStringLiteral("13900000007")));
    ASSERT_EQ(result(done), QStringLiteral("0")) << message(done).toStdString();
    const QJsonArray moved = row(fresh);
    EXPECT_EQ(moved.at(0).toString(), QStringLiteral("V0007"));
    EXPECT_EQ(moved.at(18).toString(), QStringLiteral("正常"));
    EXPECT_EQ(moved.at(4).toString(), QStringLiteral("100")); // the balance moves with the member
    // The old number has to stop working, otherwise two cards would lead to the same member.
    EXPECT_EQ(result(answer(QStringLiteral("queryOnevipMemberNew"), lookUp(lost, QString(), QString()))),
              QStringLiteral("1"));
}

TEST_F(CardOperations, FailAfterAppliesACardOperationAndTheControlStateListsTheBookingsPerCard)
{
    ASSERT_TRUE(server().applyControl(R"({"failAfter":["lossCardNo"]})"));
    // The call reports a fault, yet the card is marked as lost afterwards: the change is made
    // before the fault is answered.
    EXPECT_FALSE(call(QStringLiteral("lossCardNo"), stateChange(QString(), Gold, QStringLiteral("挂失"))).ok());
    EXPECT_EQ(state(Gold), QStringLiteral("挂失"));
    ASSERT_TRUE(server().applyControl(R"({"reset":true})"));

    ASSERT_EQ(result(charge(QStringLiteral("V0003"), Stored, QStringLiteral("-30"), QString())), QStringLiteral("0"));
    // The control page is plain HTTP with a JSON body, so it is read without the SOAP client.
    const auto control = HttpExchange(QStringLiteral("http://127.0.0.1:%1/control").arg(m_instance->port()),
                                      QByteArray(), QByteArray(), 5000);
    ASSERT_TRUE(control.ok()) << control.message().toStdString();
    const QJsonObject bookings =
        QJsonDocument::fromJson(control.value()).object().value(QStringLiteral("bookings")).toObject();
    // Bookings are grouped by card number. Gold had its state changed above but is not listed, so
    // only consumptions count as bookings.
    ASSERT_EQ(bookings.keys(), QStringList{Stored});
    const QJsonArray stored = bookings.value(Stored).toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("money")).toString(), QStringLiteral("-30"));
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("operation")).toString(), QStringLiteral("消费"));
}

// Needs no running instance, as it reads the parsed demo file. It fails when an edit to the file
// removes a kind of card that other tests or the forms depend on.
TEST(DemoMembersTest, TheDemoShopHasACardOfEachKindTheMemberFormsMeet)
{
    const DemoShop& demo = ShippedDemoShop();
    // Positions: 4 balance, 5 points, 10 stored-value, 17 enabled, 18 state, 23 mobile.
    const struct
    {
        const char* what;
        std::function<bool(const QStringList&)> is;
    } kinds[] = {
        {"gold stored-value with money and points",
         [](const QStringList& v) {
             return v[9] == u"金卡" && v[10] == u"是" && v[4].toDouble() > 0 && v[5].toDouble() > 0;
         }},
        {"stored-value at balance 0", [](const QStringList& v) { return v[10] == u"是" && v[4] == u"0"; }},
        {"points only", [](const QStringList& v) { return v[10] == u"否" && v[13] == u"是"; }},
        {"reported lost", [](const QStringList& v) { return v[18] == u"挂失"; }},
        {"disabled", [](const QStringList& v) { return v[17] == u"0"; }},
    };
    // One matching member is enough for each kind, and one member may serve several kinds.
    for (const auto& kind : kinds)
        EXPECT_TRUE(std::any_of(demo.members.cbegin(), demo.members.cend(),
                                [&](const DemoMember& m) { return kind.is(m.values); }))
            << kind.what;
    for (const DemoMember& m : demo.members)
        EXPECT_FALSE(m.values.value(23).isEmpty()) << m.values.value(0).toStdString();
    // Member receipts print: xtcs.MemberTicket is the 16th value of systemInfo.
    EXPECT_EQ(demo.config.value(QStringLiteral("systemInfo")).at(0).toArray().at(15).toInt(), 1);
}

} // namespace
