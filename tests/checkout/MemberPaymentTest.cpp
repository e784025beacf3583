/*
 * Runs the member payment functions against a test database and a local cloud that answers the
 * member look-ups. The path under test is swipe or mobile look-up, password, check of the confirm,
 * the confirm itself and then the settlement. A swipe leaves its result in globals (GVipMember,
 * GstrSwipedVipNo, GstrSwipedCardNo), and the later steps work from these, so a test either swipes
 * first or sets them by hand. The confirm rewrites the bill's lines in xsmx, adds payment rows to
 * fkd and keeps the table's reduction in zzgl and in desk. Results are compared as one text per
 * row.
 */
#include "MemberPayment.h"
#include "CheckOutFixture.h"
#include "DineInSettlement.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "MemberCharges.h"
#include "VipMember.h"
#include "WholeBillDiscount.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A dish of a test bill: the list price, quantity, add-on, the line's own rate and reduction, and the member
// price the dish has in sp (none: the dish is not in sp).
struct Dish
{
    // The tests fill this struct by position, so a field added or moved in the middle shifts the
    // values of the dishes listed below. New fields belong at the end, with a default.
    const char* product;
    const char* price;
    double number = 1;
    const char* addOn = "0";
    // In percent of the price to pay: 90 takes 10% off the line.
    double rate = 100;
    const char* reduction = "0";
    // "0" is not the same as nullptr: it writes an sp row with member price 0, which makes the
    // dish free for members, while nullptr writes no row and the list price stands.
    const char* memberPrice = nullptr;
    const char* flag = "点菜";
    // Stored in bz8. A line with a text here keeps its list price in the confirm, even when sp has
    // a member price for the dish.
    const char* outsideOrder = "";
};

// Keeps the order of the list, since the results it is compared with are ordered by zj. UTF-8 is
// needed because the expected texts hold Chinese words.
QStringList texts(const QList<const char*>& list)
{
    QStringList out;
    for (const char* text : list)
        out << QString::fromUtf8(text);
    return out;
}

// Each test gets a new fixture object, and with it its own cloud object, but the globals outlive
// it. SetUp therefore gives them known values and TearDown takes these back.
class MemberPaymentTest : public CheckOutDbTest
{
protected:
    void SetUp() override
    {
        CheckOutDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the rest would run on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud(2000);
        // The rights and settings the tests rely on: the cashier may swipe, members may pay
        // without a card, and points may be used as cash. A test that needs a refusal sets one of
        // them to 0 itself.
        GintBrushCard = 1;
        GintNoMemberCardConsump = 1;
        GintIntegralToMoney = 1;
        GstrSwipedCardNo.clear();
        GstrSwipedVipNo.clear();
        ClearVipMember();
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp as well, so it relies on nothing that was set up here. The
        // base goes last, in reverse order of SetUp.
        GintBrushCard = 0;
        GintNoMemberCardConsump = 0;
        GintIntegralToMoney = 0;
        GstrSwipedCardNo.clear();
        GstrSwipedVipNo.clear();
        ClearVipMember();
        CheckOutDbTest::TearDown();
    }

    // Writes one order line as it stands before any member discount and returns its zj, or 0 with
    // a failure noted when the insert fails. The checks are EXPECT because ASSERT can't be used in
    // a function that returns a value.
    qint64 dish(const Dish& d)
    {
        const Currency price = yuan(d.price);
        // The add-on is counted per piece: price 38, add-on 3 and number 2 give (38 + 3) * 2 = 82.
        const Currency money = (price + yuan(d.addOn)).times(d.number);
        // Price 10 at rate 90 with reduction 1 gives a discount of 1 and, further down, PaidIn 10
        // - 1 - 1 = 8.
        const Currency discount = money.times((100 - d.rate) / 100);
        const Currency reduction = yuan(d.reduction);
        const QString product = QString::fromUtf8(d.product);
        if (d.memberPrice) {
            EXPECT_TRUE(InsertRecord(QStringLiteral("sp"),
                                     {QStringLiteral("ProductNo"), QStringLiteral("ProductName"),
                                      QStringLiteral("Price"), QStringLiteral("MemberPrice")},
                                     {product, product, price.toDbValue(), yuan(d.memberPrice).toDbValue()}));
        }
        // The 19 values stand in the order of the columns. bf2 takes the add-on and bf3 a second
        // copy of the list price. AfterDiscountPrice is the price at the line's rate without the
        // add-on, so 10 at 90 gives 9.
        auto key = InsertReturningKey(
            QStringLiteral(
                "insert into xsmx (SerialNumber, OddNumbers, ProductNo, ProductName, Price, Number, Money, "
                "DiscountRate, DiscountMoney, DiscountYHMoney, AfterDiscountPrice, PaidIn, IsDiscount, "
                "Checkout, Flag, bf1, bf2, bf3, bz8) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                "returning zj"),
            {desk.strSerialNumber, desk.strOddNumbers, product, product, price.toDbValue(), d.number,
             money.toDbValue(), d.rate, discount.toDbValue(), reduction.toDbValue(),
             price.times(d.rate / 100).toDbValue(), (money - discount - reduction).toDbValue(),
             QStringLiteral("是"), 0, QString::fromUtf8(d.flag), 0, yuan(d.addOn).toDbValue(),
             price.toDbValue(), QString::fromUtf8(d.outsideOrder)});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(0);
    }

    // "Price Money DiscountRate DiscountMoney DiscountYHMoney PaidIn PriceMode" of the bill's lines, by zj.
    QStringList lines()
    {
        // A line without a PriceMode still ends in the blank that join puts before the empty last
        // field. The expected texts such as "15 15 100 0 0 15 " need that trailing blank.
        auto q = query(QStringLiteral("select * from xsmx where OddNumbers = ? order by zj"),
                       {desk.strOddNumbers});
        QStringList out;
        for (q->first(); !q->eof(); q->next())
            out << (QStringList{q->fieldMoney(QStringLiteral("Price")).toText(),
                                q->fieldMoney(QStringLiteral("Money")).toText(),
                                QString::number(q->fieldDouble(QStringLiteral("DiscountRate"))),
                                q->fieldMoney(QStringLiteral("DiscountMoney")).toText(),
                                q->fieldMoney(QStringLiteral("DiscountYHMoney")).toText(),
                                q->fieldMoney(QStringLiteral("PaidIn")).toText(),
                                q->fieldString(QStringLiteral("PriceMode"))}
                        .join(u' '));
        return out;
    }

    // "method money factor points" of the bill's member rows, by zj.
    QStringList memberRows()
    {
        // No filter on the payment method, so a cash row of the bill shows up here too, as "现金 30
        // 1 0". Points that are spent stand as a negative last number.
        auto q =
            query(QStringLiteral("select * from fkd where OddNumbers = ? order by zj"), {desk.strOddNumbers});
        QStringList out;
        for (q->first(); !q->eof(); q->next())
            out << (QStringList{q->fieldString(QStringLiteral("PaymentMethod")),
                                q->fieldMoney(QStringLiteral("PaymentMoney")).toText(),
                                QString::number(q->fieldDouble(QStringLiteral("MemberDiscount"))),
                                q->fieldMoney(QStringLiteral("MemberIntegral")).toText()}
                        .join(u' '));
        return out;
    }

    // Built anew for each call from the fixture's desk. The site holds a pointer to desk, not a
    // copy, so a confirm can change desk.douCurDiscountYHed and the test sees it.
    TMemberConfirmSite site()
    {
        TMemberConfirmSite s;
        s.oddNumbers = desk.strOddNumbers;
        s.rowDeskNo = desk.strSerialNumber;
        s.desk = &desk;
        s.stepLog = true;
        return s;
    }

    // A member of the given benefits, as the look-up fills the record.
    static TVipMemberData member(const char* type, const char* balance, const char* points,
                                 const char* discount, double rate, const char* credits, double creditsRate,
                                 const char* vipPrice)
    {
        TVipMemberData m;
        // Has to come before the assignments. It gives a defined value to the fields that are not
        // set below, such as the use limit, which one test then fills in on its own copy.
        ClearVipMember(m);
        m.strVipNo = QStringLiteral("V9");
        m.strCardNo = QStringLiteral("C9");
        m.strTypeName = QString::fromUtf8(type);
        // An empty balance text means a card that holds no money: the value card flag becomes 否
        // and the balance 0. "0" would still be a value card, with nothing on it.
        m.strValueCard = QString::fromUtf8(*balance ? "是" : "否");
        m.douSurplusMoney = yuan(*balance ? balance : "0");
        m.douSurplusCredists = yuan(points);
        m.strDiscountCard = QString::fromUtf8(discount);
        // A factor, unlike the percent in Dish: 0.85 leaves 85% to pay, which the bill's line then
        // shows as DiscountRate 85.
        m.douDiscountRate = rate;
        m.strCreditsCard = QString::fromUtf8(credits);
        m.douCreditsRate = creditsRate;
        m.strVipPrice = QString::fromUtf8(vipPrice);
        m.strState = QStringLiteral("正常");
        m.strValidUntil = QStringLiteral("2099-12-31");
        return m;
    }

    QString cardState(const QString& cardNo)
    {
        // Asks the cloud itself rather than the record left by the swipe. A failed look-up returns
        // its message, so the comparison in the test fails and shows the reason.
        auto found = LookUpVipMember(rio, cardNo, QString());
        return found ? found.value().strState : found.message();
    }

    bool control(const char* json) { return cloud.control(QByteArray(json)); }

    LocalCloud cloud;
};

// Goes through the outcomes of a swipe: accepted, password needed, refused with a message, or
// stopped without one. The blanks around the first entry and the entry of blanks alone show that
// the text is trimmed before it is used.
TEST_P(MemberPaymentTest, TheCardChecksAgainstTheStandIn)
{
    struct Case
    {
        const char* entry;
        bool byMobile;
        TSwipeStep step;
        // The full list in order: when the state update fails, its message comes before the one
        // that refuses the card.
        QStringList messages;
        const char* vipNo;    // GstrSwipedVipNo afterwards ("-" when unchanged)
        const char* stateNow; // the card's state in the stand-in afterwards (nullptr: not checked)
        const char* control = nullptr;
    };
    const Case cases[] = {
        {" 88000001 ", false, TSwipeStep::Accepted, {}, "V0001", "正常"},
        {"88000002", false, TSwipeStep::Password, {}, "V0002", nullptr},
        {"88000004", false, TSwipeStep::Refused, {QStringLiteral("此卡已经用尽！")}, "-", "用尽"},
        {"88000005", false, TSwipeStep::Refused, {QStringLiteral("此卡已经过期！")}, "-", "过期"},
        {"88000006", false, TSwipeStep::Refused, {QStringLiteral("此卡已经禁用！")}, "-", "正常"},
        {"88000007", false, TSwipeStep::Refused, {QStringLiteral("此卡已经挂失 不能再使用！")}, "-", "挂失"},
        {"no-such-card", false, TSwipeStep::Refused, {QStringLiteral("会员卡不存在")}, "-", nullptr},
        {"   ", false, TSwipeStep::Stopped, {}, "-", nullptr},
        {"13900000001", true, TSwipeStep::Accepted, {}, "V0001", nullptr},
        // Two members of one mobile number: the last is the one kept.
        {"13900000009", true, TSwipeStep::Accepted, {}, "V0010", nullptr},
        // The state update fails: said, and the card is still refused.
        {"88000005",
         false,
         TSwipeStep::Refused,
         {QStringLiteral("状态修改失败"), QStringLiteral("此卡已经过期！")},
         "-",
         nullptr,
         R"({"fail":["updateVipMemberState"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The last case sends its failure without a reset of its own. It relies on the reset at
        // the end of the case before it.
        ASSERT_TRUE(control(c.control ? c.control : R"({"reset":true})"));
        // A marker no member has. It tells a swipe that left the number alone from one that
        // cleared it or wrote another.
        GstrSwipedVipNo = QStringLiteral("-");
        const QString entry = QString::fromUtf8(c.entry);
        const TSwipeOutcome out =
            SwipeMember(rio, {c.byMobile, c.byMobile ? QString() : entry, c.byMobile ? entry : QString()});
        EXPECT_EQ(out.step, c.step);
        EXPECT_EQ(out.messages, c.messages);
        EXPECT_EQ(GstrSwipedVipNo, QString::fromUtf8(c.vipNo));
        // A look-up by mobile number leaves the card number empty, as no card was read. A swipe
        // stores the entry without the blanks around it.
        if (c.step == TSwipeStep::Accepted) {
            EXPECT_EQ(GstrSwipedCardNo, c.byMobile ? QString() : entry.trimmed());
        }
        // Needed before the next look-up, which must not run under the failure the case has asked
        // for.
        ASSERT_TRUE(control(R"({"reset":true})"));
        if (c.stateNow) {
            EXPECT_EQ(cardState(entry.trimmed()), QString::fromUtf8(c.stateNow));
        }
    }
    // The record keeps the last member found, a refused one too.
    EXPECT_EQ(GVipMember.strVipNo, QStringLiteral("V0005"));
}

// Covers four kinds of bad answer: no rows, a row with too few fields, a text that is not valid
// JSON, and a failed call. All are refused with a message, and in the first two the swiped member
// number is checked to stay empty.
TEST_P(MemberPaymentTest, LookUpsThatGiveNoMemberAreRefusedAndMarkNoCard)
{
    const char* badData[] = {
        R"({"result":"0","message":"查询成功","data":[]})",
        R"({"result":"0","message":"查询成功","data":[["V1","C1","某人"]]})",
    };
    for (const char* reply : badData) {
        SCOPED_TRACE(reply);
        // A state update would be reported as failed: none may be made.
        QJsonObject canned{{QStringLiteral("queryOnevipMember"), QString::fromUtf8(reply)}};
        ASSERT_TRUE(cloud.control(
            QJsonDocument(
                QJsonObject{{QStringLiteral("reset"), true},
                            {QStringLiteral("reply"), canned},
                            {QStringLiteral("fail"), QJsonArray{QStringLiteral("updateVipMemberState")}}})
                .toJson(QJsonDocument::Compact)));
        const TSwipeOutcome out = SwipeMember(rio, {false, QStringLiteral("88000001"), QString()});
        EXPECT_EQ(out.step, TSwipeStep::Refused);
        EXPECT_EQ(out.messages, QStringList{QStringLiteral("服务器返回数据错误！")});
        EXPECT_TRUE(GstrSwipedVipNo.isEmpty());
    }

    // A reply that is no JSON is not shown as it came.
    ASSERT_TRUE(cloud.control(QJsonDocument(QJsonObject{{QStringLiteral("reset"), true},
                                                        {QStringLiteral("reply"),
                                                         QJsonObject{{QStringLiteral("queryOnevipMember"),
                                                                      QStringLiteral("[\"V1\",\"2468\"")}}}})
                                  .toJson(QJsonDocument::Compact)));
    EXPECT_EQ(SwipeMember(rio, {false, QStringLiteral("88000001"), QString()}).messages,
              QStringList{QStringLiteral("88000001查询失败：服务器返回数据错误！")});

    // No answer at all: the entry and the reason.
    ASSERT_TRUE(control(R"({"reset":true,"fail":["queryOnevipMember"]})"));
    // The reason after the prefix comes from the failed call and may differ, so the test compares
    // just the start of the message.
    const TSwipeOutcome failed = SwipeMember(rio, {false, QStringLiteral("88000001"), QString()});
    EXPECT_EQ(failed.step, TSwipeStep::Refused);
    ASSERT_EQ(failed.messages.size(), 1);
    EXPECT_TRUE(failed.messages[0].startsWith(QStringLiteral("88000001查询失败：")))
        << failed.messages[0].toStdString();

    // The mobile look-up needs the shop's setting; the swipe needs the cashier's right.
    ASSERT_TRUE(control(R"({"reset":true})"));
    GintNoMemberCardConsump = 0;
    const TSwipeOutcome byMobile = SwipeMember(rio, {true, QString(), QStringLiteral("13900000001")});
    // Stopped rather than Refused: the setting is checked for the mobile entry, and no card or
    // member is judged.
    EXPECT_EQ(byMobile.step, TSwipeStep::Stopped);
    EXPECT_EQ(byMobile.messages, QStringList{QStringLiteral("不允许会员无卡消费，请到后台参数设置中配置！")});
    GintBrushCard = 0;
    EXPECT_EQ(CheckSwipeRight().message(), QStringLiteral("当前收款员没有刷卡权限！"));
    EXPECT_EQ(CheckFingerprint().message(), QStringLiteral("指纹功能未启用！"));
}

// CheckCardPassword is given no member. It works on what the last swipe left behind, so the swipe
// of a card with a password has to come first.
TEST_P(MemberPaymentTest, ThePasswordAndTheKeysOfTheEntries)
{
    ASSERT_EQ(SwipeMember(rio, {false, QStringLiteral("88000002"), QString()}).step, TSwipeStep::Password);
    struct Case
    {
        const char* typed;
        // Whether blanks are cut off before the comparison. With true the right digits between two
        // blanks pass, and two blanks alone count as empty; with false a leading blank makes the
        // password wrong.
        bool trimmed;
        const char* message; // empty: accepted
    };
    for (const Case& c : {Case{"", false, "密码不能为空！"}, Case{"1234", false, "密码错误！"},
                          Case{" 2468", false, "密码错误！"}, Case{" 2468 ", true, ""},
                          Case{"2468", false, ""}, Case{"  ", true, "密码不能为空！"}}) {
        SCOPED_TRACE(c.typed);
        const Result checked = CheckCardPassword(QString::fromUtf8(c.typed), c.trimmed);
        EXPECT_EQ(checked.ok() ? QString() : checked.message(), QString::fromUtf8(c.message));
    }
    // The letters count as one span from A to z, so the signs between Z and a are accepted: [ and
    // ` are its inner edges. @ and { lie just outside and are refused below. Backspace, Enter and
    // Escape pass too.
    for (QChar key : QStringLiteral("09AZaz[`\b\r\x1b"))
        EXPECT_TRUE(SwipeKeyAccepted(key)) << int(key.unicode());
    for (QChar key : QStringLiteral(" .-{@~中"))
        EXPECT_FALSE(SwipeKeyAccepted(key)) << int(key.unicode());
    EXPECT_TRUE(PointsKeyAccepted(u'7'));
    EXPECT_FALSE(PointsKeyAccepted(u'A'));
    EXPECT_FALSE(PointsKeyAccepted(u'.'));
}

// The bill is 50 with 30 paid in cash, so 20 is open, and the member holds 25 points. An entry of
// 26 breaks both limits and gets the message about the card's points, so that check comes first;
// 21 is within the points but above the open 20; 20 just passes.
TEST_P(MemberPaymentTest, TheConfirmsChecksBeforeItsQuestion)
{
    dish({"P1", "50"});
    addPayment(QStringLiteral("现金"), "30");
    const TVipMemberData m = member("金卡", "1000", "25", "不能折扣", 1, "是", 1, "否");
    struct Case
    {
        // By position: the member number shown, whether a password is still needed, what is typed
        // in the password field, and the points entry. A typed password that was not yet entered
        // gets its own message, so "12" is told apart from an empty field.
        TMemberTabState tab;
        const char* message;
    };
    const Case cases[] = {
        {{QString(), false, QString(), QString()}, "请先刷卡！"},
        {{QStringLiteral("V9"), true, QString(), QString()}, "请输入密码！"},
        {{QStringLiteral("V9"), true, QStringLiteral("12"), QString()}, "请输入密码后回车！"},
        {{QStringLiteral("V9"), false, QString(), QStringLiteral("26")}, "积分抵现金额不能大于卡内积分！"},
        {{QStringLiteral("V9"), false, QString(), QStringLiteral("21")}, "积分抵现金额不能大于实收金额！"},
        {{QStringLiteral("V9"), false, QString(), QStringLiteral("20")}, ""},
        {{QStringLiteral("V9"), false, QString(), QString()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto checked = CheckMemberConfirm(site(), c.tab, m);
        EXPECT_EQ(checked.ok() ? QString() : checked.message(), QString::fromUtf8(c.message));
    }
    // A copy, so that m keeps its cleared use limit. Three uses of three allowed is already spent:
    // the limit itself is refused, not just a count above it.
    TVipMemberData spent = m;
    spent.strUsetimeCard = QStringLiteral("是");
    spent.intLimitTime = 3;
    spent.intUseTime = 3;
    EXPECT_EQ(
        CheckMemberConfirm(site(), {QStringLiteral("V9"), false, QString(), QString()}, spent).message(),
        QStringLiteral("当前会员卡使用次数已用完！"));
}

// Each case runs the check and then the confirm, as the confirm takes the points that the check
// returns. The lines, the payment rows, the notices and the table's reduction are compared
// afterwards.
TEST_P(MemberPaymentTest, TheConfirmsMoney)
{
    struct Case
    {
        const char* name;
        QList<Dish> dishes;
        const char* cashBefore; // an open cash row, or nullptr
        TVipMemberData member;
        // The check sees the bill before the member discount, the confirm after it. In the third
        // case 60 points pass the check because 100 - 30 = 70 is open. The discount of 0.5 brings
        // the bill to 50, so 20 is open, and the confirm cuts the points to 20 and says so in a
        // notice.
        const char* points;
        // In the first case A becomes (34.2 + 3) * 2 = 74.4, and C becomes 8 - 0.8 - 1 = 6.2. B
        // has no member price and keeps 20 but is marked 会员价 all the same; D and E are left
        // without the mark. In the second case 100 at 0.85 loses 15, and its reduction of 10 then
        // leaves 75.
        QList<const char*> lines;
        // Earned points are whole numbers: 115.6 at a rate of 10 gives 11. In the fourth case 5
        // points leave 45 open and the card holds 20. Its row earns 20 - 5 = 15, and the 25 that
        // stay open get a row of 0 money with 25 points.
        QList<const char*> rows;
        QList<const char*> notices;
        // In the last case B costs members 0 but has a reduction of 2, so its rest is -2. Added to
        // the line's reduction this gives 0, and added to the table's 5 it gives 3.
        const char* reductionAfter; // zzgl.CurDiscountYHed afterwards (5 before)
    };
    const Case cases[] = {
        {"member prices keep the add-on, the line's rate and reduction; outside and gift lines stay",
         {{"A", "38", 2, "3", 100, "0", "34.2"},
          {"B", "20", 1, "0", 100, "0"},
          {"C", "10", 1, "0", 90, "1", "8"},
          {"D", "15", 1, "0", 100, "0", "12", "点菜", "W001"},
          {"E", "9", 1, "0", 100, "9", "5", "赠送"}},
         nullptr,
         member("金卡", "1000", "0", "不能折扣", 1, "否", 10, "是"),
         "0",
         {"34.2 74.4 100 0 0 74.4 会员价", "20 20 100 0 0 20 会员价", "8 8 90 0.8 1 6.2 会员价",
          "15 15 100 0 0 15 ", "9 9 100 0 9 0 "},
         {"会员卡(金卡) 115.6 1 11"},
         {},
         "5"},
        {"the fixed discount works on the line after its reduction",
         {{"A", "100", 1, "0", 100, "10"}, {"B", "40", 1, "0", 100, "0"}},
         nullptr,
         member("金卡", "1000", "0", "固定折扣", 0.85, "是", 1, "否"),
         "0",
         {"100 100 85 15 10 75 ", "40 40 85 6 0 34 "},
         {"会员卡(金卡) 109 0.85 109"},
         {},
         "5"},
        {"points are cut to what is still open after the other payments",
         {{"A", "100", 1}},
         "30",
         member("金卡", "1000", "500", "固定折扣", 0.5, "是", 1, "否"),
         "60",
         {"100 100 50 50 0 50 "},
         {"现金 30 1 0", "会员积分抵现 20 1 -20"},
         {"即将扣除20积分进行抵现！"},
         "5"},
        {"a balance below the rest pays what it holds; the rest earns points",
         {{"A", "50", 1}},
         nullptr,
         member("银卡", "20", "50", "不能折扣", 1, "是", 1, "否"),
         "5",
         {"50 50 100 0 0 50 "},
         {"会员积分抵现 5 1 -5", "会员卡(银卡) 20 1 15", "会员卡(银卡) 0 1 25"},
         {},
         "5"},
        {"nothing left to pay: each line's rest becomes its reduction and joins the table's",
         {{"A", "30", 2, "0", 100, "0", "0"},
          {"B", "20", 1, "0", 100, "2", "0"},
          {"C", "12", 1, "0", 100, "0"}},
         nullptr,
         member("金卡", "1000", "0", "固定折扣", 0, "否", 1, "是"),
         "0",
         {"0 0 100 0 0 0 会员价", "0 0 0 0 0 0 会员价", "12 12 0 12 0 0 会员价"},
         {},
         {},
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one bill number, so rows left from the case before would be counted in
        // the next. The dishes in sp go too, as product A has another member price in several
        // cases.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from sp")));
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set CurDiscountYHed = 5")));
        // The table's reduction is held twice, in zzgl and in desk. Both start at 5 here, and both
        // are checked after the confirm, which must keep them equal.
        desk.douCurDiscountYHed = Currency::fromYuan(5);
        for (const Dish& d : c.dishes)
            dish(d);
        if (c.cashBefore)
            addPayment(QStringLiteral("现金"), c.cashBefore);
        GstrSwipedVipNo = QStringLiteral("V9");
        GstrSwipedCardNo = QStringLiteral("C9");
        auto points = CheckMemberConfirm(
            site(), {QStringLiteral("V9"), false, QString(), QString::fromLatin1(c.points)}, c.member);
        ASSERT_TRUE(points.ok()) << points.message().toStdString();
        auto done = ConfirmMemberPayment(site(), c.member, points.value());
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        EXPECT_EQ(lines(), texts(c.lines));
        EXPECT_EQ(memberRows(), texts(c.rows));
        EXPECT_EQ(done.value().notices, texts(c.notices));
        EXPECT_EQ(money(QStringLiteral("select CurDiscountYHed from zzgl")).toText(),
                  QString::fromLatin1(c.reductionAfter));
        EXPECT_EQ(desk.douCurDiscountYHed.toText(), QString::fromLatin1(c.reductionAfter));
        // The rows name the swiped member and card.
        EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where PaymentMethod <> ? and "
                                         "(MemberNo <> ? or MemberCardNo <> ? or DeskNo <> ?)"),
                          {QStringLiteral("现金"), QStringLiteral("V9"), QStringLiteral("C9"),
                           desk.strSerialNumber}),
                  0);
    }
}

// The card row already on the bill has the factor 0.9, so the 0.8 of the new member is not applied
// and the line stays at 100. The new row pays the open 100 - 10 = 90 with factor 1, and earns 90 -
// 10 = 80 points.
TEST_P(MemberPaymentTest, ABillWithADiscountedMemberRowGetsNoSecondDiscountAndPointsNoSecondCash)
{
    dish({"A", "100", 1});
    addPayment(QStringLiteral("会员卡(金卡)"), "10", QStringLiteral("V1"), 0.9);
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set MemberIntegral = 3")));
    GstrSwipedVipNo = QStringLiteral("V9");
    // Passes the 10 points straight in, without CheckMemberConfirm, so it is the confirm itself
    // that leaves out the points row here.
    auto done = ConfirmMemberPayment(site(), member("金卡", "1000", "500", "固定折扣", 0.8, "是", 1, "否"),
                                     Currency::fromYuan(10));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("100 100 100 0 0 100 ")});
    // No points row, yet the entry lowers the points the card row earns.
    EXPECT_EQ(memberRows(),
              QStringList({QStringLiteral("会员卡(金卡) 10 0.9 3"), QStringLiteral("会员卡(金卡) 90 1 80")}));
}

// The lines and the table row are written together or not at all.
TEST_P(MemberPaymentTest, AConfirmThatFailsLeavesTheBillAsItWas)
{
    dish({"A", "38", 1, "0", 100, "0", "30"});
    // Makes the insert of the payment row fail inside the database. SQLite takes the statement in
    // the trigger's body; PostgreSQL needs a function, which has to exist before the trigger that
    // names it.
    if (engine() == DbEngine::SQLite)
        ASSERT_TRUE(ExecSql(QStringLiteral("create trigger refuse_fkd before insert on fkd begin "
                                           "select raise(abort, 'refused'); end")));
    else
        ASSERT_TRUE(ExecSql(QStringLiteral("create function refuse_fkd() returns trigger as $$ begin "
                                           "raise exception 'refused'; end $$ language plpgsql")) &&
                    ExecSql(QStringLiteral("create trigger refuse_fkd before insert on fkd for each row "
                                           "execute function refuse_fkd()")));
    const QStringList before = lines();
    // With the member price of 30 and the factor 0.85 the line would change from 38 to 25.5, so an
    // unchanged line shows that the write was taken back and not that there was nothing to write.
    auto done = ConfirmMemberPayment(site(), member("金卡", "1000", "0", "固定折扣", 0.85, "否", 1, "是"),
                                     Currency());
    EXPECT_FALSE(done.ok());
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(money(QStringLiteral("select CurDiscountYHed from zzgl")).toText(), QStringLiteral("5"));
}

TEST_P(MemberPaymentTest, LoweringTheCardPaymentsGivesAChargedRowBackFirst)
{
    dish({"A", "100", 1});
    ASSERT_EQ(SwipeMember(rio, {false, QStringLiteral("88000003"), QString()}).step, TSwipeStep::Accepted);
    const qint64 first = addPayment(QStringLiteral("会员卡(储值卡)"), "30", QStringLiteral("V0003"));
    const qint64 second = addPayment(QStringLiteral("会员卡(储值卡)"), "20", QStringLiteral("V0003"));
    // The charge that follows reads the payment rows, so they need the card number as well as the
    // member number that addPayment set.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set MemberCardNo = ?"), {QStringLiteral("88000003")}));
    ASSERT_TRUE(ChargeMemberPayments(rio, desk.strOddNumbers).ok()); // a settlement whose commit then failed
    ASSERT_EQ(LookUpVipMember(rio, QString(), QStringLiteral("V0003")).value().douSurplusMoney.toText(),
              QStringLiteral("250"));

    // Takes 35 off in the order of the rows: the first loses its whole 30, the second the other 5
    // and keeps 15. The card had been charged 50, which left 250, and is back at 300 afterwards.
    ASSERT_TRUE(LowerCardPayments(rio, desk.strOddNumbers, Currency::fromYuan(35)));
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {first}).toText(),
              QStringLiteral("0"));
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {second}).toText(),
              QStringLiteral("15"));
    // Both given back: the settlement charges what they hold now.
    EXPECT_EQ(LookUpVipMember(rio, QString(), QStringLiteral("V0003")).value().douSurplusMoney.toText(),
              QStringLiteral("300"));
    // An empty CardCharge marks a row as not charged. Were it still set, the given back money
    // would count as taken.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where CardCharge is not null")), 0);

    // An excess above all card payments leaves them at 0.
    ASSERT_TRUE(LowerCardPayments(rio, desk.strOddNumbers, Currency::fromYuan(100)));
    EXPECT_EQ(money(QStringLiteral("select sum(PaymentMoney) from fkd")).toText(), QStringLiteral("0"));
}

// Follows one bill from swipe to settlement with the record the cloud filled, not one made by
// member(). The line is 34.2 less 15%, 5.13, so 29.07; 10 points leave 19.07 for the card, which
// earns 9.
TEST_P(MemberPaymentTest, ASettlementAfterTheConfirmChargesTheCard)
{
    dish({"01001", "38", 1, "0", 100, "0", "34.2"});
    ASSERT_EQ(SwipeMember(rio, {false, QStringLiteral("88000001"), QString()}).step, TSwipeStep::Accepted);
    auto points =
        CheckMemberConfirm(site(), {GVipMember.strVipNo, false, QString(), QStringLiteral("10")}, GVipMember);
    ASSERT_TRUE(points.ok()) << points.message().toStdString();
    auto done = ConfirmMemberPayment(site(), GVipMember, points.value());
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("34.2 34.2 85 5.13 0 29.07 会员价")});
    EXPECT_EQ(memberRows(), QStringList({QStringLiteral("会员积分抵现 10 1 -10"),
                                         QStringLiteral("会员卡(金卡) 19.07 0.85 9")}));

    TSettlementRequest r;
    r.desk = &desk;
    // Cash is named as the method, yet nothing is open for it: the points and the card row already
    // add up to 29.07.
    r.method = QStringLiteral("现金");
    // Answers every question of the settlement with yes, so it runs through without a user.
    r.confirm = [] { return true; };
    r.admin = [] { return false; };
    r.rio = &rio;
    auto settled = SettleDineInBill(r);
    ASSERT_TRUE(settled.ok()) << settled.message().toStdString();
    EXPECT_TRUE(settled.value().settled);
    auto card = LookUpVipMember(rio, QString(), QStringLiteral("V0001"));
    ASSERT_TRUE(card.ok()) << card.message().toStdString();
    // 1000 on the card less the 19.07 of its payment row.
    EXPECT_EQ(card.value().douSurplusMoney.toText(), QStringLiteral("980.93"));
    // The points as cash come off; a card payment's earned points are not sent with its charge.
    EXPECT_EQ(card.value().douSurplusCredists.toText(), QStringLiteral("490"));
    // The settlement must close all payment rows; one still at 0 would count as open.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where Checkout = 0")), 0);
}

TEST_P(MemberPaymentTest, TheConfirmWritesItsSteps)
{
    // Opening a file does not create its folder, so the folder has to be there before the confirm
    // writes its log.
    ASSERT_TRUE(QDir().mkpath(GstrDebugDir));
    dish({"A", "30", 1, "0", 100, "0", "0"});
    dish({"B", "10", 1});
    GstrSwipedVipNo = QStringLiteral("V9");
    // The factor 0 leaves nothing to pay, so the steps compared below are those of a confirm that
    // brings the bill to zero.
    ASSERT_TRUE(
        ConfirmMemberPayment(site(), member("金卡", "100", "0", "固定折扣", 0, "否", 1, "是"), Currency()));
    QFile log(GstrDebugDir + QStringLiteral("CheckOut.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList markers;
    // Each entry ends in CR LF, so the split leaves an empty last part, which is skipped.
    for (const QString& line :
         QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Card---:--2026-12-26 12:30:00:000------")))
            << line.toStdString();
        // The marker is what follows the last row of dashes. Joined in order, the markers show
        // both which steps ran and how often, so a step added to the confirm or moved in it
        // changes the expected text.
        markers.append(line.section(QStringLiteral("------"), -1));
    }
    EXPECT_EQ(markers.join(u' '), QStringLiteral("01 02 02 03 04 05 06 07 07 08"));
}

// TEST_P bodies run only when they are instantiated with a parameter, here the database engine
// that engine() returns.
PELLAGO_ON_BOTH_ENGINES(MemberPaymentTest);

} // namespace
