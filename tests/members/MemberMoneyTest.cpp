#include "BookingJournal.h"
#include "CardLog.h"
#include "Clock.h"
#include "CloudShopDb.h"
#include "GlobalVal.h"
#include "MemberBooking.h"
#include "MemberOperations.h"
#include "SoapClient.h"
#include "transferInfoService.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <latch>

#include <gtest/gtest.h>

namespace {

// Rows are compared with this date and time, so a row must carry the moment of its operation and
// not that of its writing.
const QDateTime Moment(QDate(2026, 3, 14), QTime(9, 26, 53));
const QString Card = QStringLiteral("99009001");
const QString VipNo = QStringLiteral("V9001");
const QString Gold = QStringLiteral("88000001"); // V0001: balance 1000, points 500

// What a czjl row holds, as text, for the columns an operation sets.
struct RowExpect
{
    QString operate, card, vipNo, deposit, integral, previous, post, machine, payment;
};

class MemberMoneyTest : public CloudShopDbTest
{
protected:
    // Longer than the slow replies of 1200 and 800 used below, so those calls end with a late
    // reply and not with a time-out.
    int cloudTimeoutMs() const override { return 1500; }

    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        // The base may have stopped early; its own SetUp returning does not end this one.
        if (!setUpFinished())
            return;
        GstrLoginUser = QStringLiteral("001");
        GstrMachineNo = QStringLiteral("001");
        GstrBranchNo = QStringLiteral("8800001");
        Clock::setFixed(Moment);
    }
    void TearDown() override
    {
        Clock::clearFixed();
        CloudShopDbTest::TearDown();
    }

    // Asks the cloud each time and keeps nothing, so balance and points show what it holds now. It
    // looks up by card, with an empty number, and settles no open entry.
    CardLookup lookUp(const QString& card) { return cloudCardLookup(rio)(card, QString()); }
    QString balance(const QString& card) { return lookUp(card).member.douSurplusMoney.toText(); }
    QString points(const QString& card) { return lookUp(card).member.douSurplusCredists.toText(); }
    // Joins the table name into the statement, so it takes only fixed names from the tests. A
    // failed query gives -1, which matches no expected count.
    int count(const QString& table)
    {
        return GetFieldInteger(QStringLiteral("select count(*) as n from ") + table, {}, QStringLiteral("n"))
            .valueOr(-1);
    }

    // How many bookings the stand-in lists for the card.
    int bookings(const QString& card)
    {
        // The empty object changes no setting and brings back the state. A failed exchange gives
        // -1, so it cannot pass for a card without bookings.
        auto state = HttpExchange(QStringLiteral("http://127.0.0.1:%1/control").arg(cloud.port()), "{}",
                                  "application/json", 5000);
        if (!state)
            return -1;
        return int(QJsonDocument::fromJson(state.value())
                       .object()
                       .value(QStringLiteral("bookings"))
                       .toObject()
                       .value(card)
                       .toArray()
                       .size());
    }

    // Runs a plan the way a till does. The look-up is passed along because runBooking needs it to
    // find out what happened when the reply leaves that open. Without a cancel check the wait runs
    // until the reply or the time-out.
    BookingRun book(const MoneyPlan& plan, BookingWorker worker, const CancelCheck& cancelled = {})
    {
        return runBooking(plan.entry, worker, cancelled, cloudCardLookup(rio));
    }
    static BookingWorker recharge(const MoneyPlan& plan)
    {
        // The worker keeps its own copy of the values: after a cancelled wait the call may still
        // be running when book has returned.
        return [values = plan.cloudValues](const CancelCheck& c) { return RechargeOnCloud(values, c); };
    }

    // Finds the row by its key zj and compares each column an operation sets, then those that must
    // stay empty. A fatal failure in here leaves only this helper, and the calling test goes on.
    void expectRow(qint64 key, const RowExpect& e)
    {
        auto q = OpenQuery(QStringLiteral("select * from czjl where zj = ?"), {key});
        ASSERT_TRUE(q.ok()) << q.message().toStdString();
        // Valid only after the check above, as it refers to the query held inside the result.
        TQuery& r = *q.value();
        ASSERT_EQ(r.recordCount(), 1);
        EXPECT_EQ(r.fieldString(QStringLiteral("Operate")), e.operate);
        EXPECT_EQ(r.fieldString(QStringLiteral("CardNo")), e.card);
        EXPECT_EQ(r.fieldString(QStringLiteral("SerialNumber")), e.vipNo);
        EXPECT_EQ(r.fieldMoney(QStringLiteral("DepositMoney")).toText(), e.deposit);
        EXPECT_EQ(r.fieldMoney(QStringLiteral("Integral")).toText(), e.integral);
        EXPECT_EQ(r.fieldMoney(QStringLiteral("PreviousBalance")).toText(), e.previous);
        EXPECT_EQ(r.fieldMoney(QStringLiteral("PostBalance")).toText(), e.post);
        EXPECT_EQ(r.fieldString(QStringLiteral("MachineNo")), e.machine);
        EXPECT_EQ(r.fieldString(QStringLiteral("PaymentMethod")), e.payment);
        EXPECT_EQ(r.fieldString(QStringLiteral("Operator")), QStringLiteral("001"));
        EXPECT_EQ(r.fieldString(QStringLiteral("DateTime")), QStringLiteral("2026-03-14"));
        EXPECT_EQ(r.fieldString(QStringLiteral("Time")), QStringLiteral("09:26:53"));
        EXPECT_EQ(r.fieldMoney(QStringLiteral("AmountConsumpt")).toText(), QStringLiteral("0"));
        // These columns belong to other operations, so money and points rows must leave them
        // empty.
        for (const char* empty : {"NewCard", "OldDateTime", "NewDateTime", "OddNumbers", "BranchNo",
                                  "BranchName", "BranchID", "ReturnPut"})
            EXPECT_TRUE(r.fieldString(QString::fromLatin1(empty)).isEmpty()) << empty;
    }

    // Processes events until the condition holds; false after the time-out.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        // The condition is tested before the clock, so one that already holds succeeds at once.
        // Events have to be processed in between, because a late reply is handled without a
        // further call from the test.
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Plans a top-up of e yuan with a gift of d yuan, paid in cash. A d of 0 also turns the gift
    // box off, so the case of a box switched on with a gift of 0 calls PlanTopUp itself.
    static MoneyPlan topUp(const QString& card, const QString& vipNo, const QString& before, int e, int d)
    {
        auto plan = PlanTopUp({.vipNo = vipNo,
                               .cardNo = card,
                               .typeName = QStringLiteral("金卡"),
                               .name = QStringLiteral("王金华"),
                               .balanceBefore = before,
                               .topUp = Currency::fromYuan(e),
                               .giftOn = d > 0,
                               .gift = Currency::fromYuan(d),
                               .paymentMethod = QStringLiteral("现金")});
        // ASSERT needs a function that returns void, so a failed plan is reported here and an
        // empty one handed back.
        EXPECT_TRUE(plan.ok());
        return plan.ok() ? plan.value() : MoneyPlan{};
    }

    TTransferInfoService rio;
};

// The values of a card issue, in the order the cloud call takes them. The list is positional: the
// empty strings hold the places of fields left blank, and dropping one would shift all that
// follow.
QStringList issueValues()
{
    QStringList v = {VipNo,
                     Card,
                     QStringLiteral("林'新%"),
                     QStringLiteral("女"),
                     QStringLiteral("50"),
                     QStringLiteral("10"),
                     QStringLiteral("0"),
                     QString(),
                     QString(),
                     QStringLiteral("金卡"),
                     QStringLiteral("是"),
                     QStringLiteral("固定折扣"),
                     QStringLiteral("0.85"),
                     QStringLiteral("是"),
                     QStringLiteral("1"),
                     QStringLiteral("否"),
                     QStringLiteral("0"),
                     QStringLiteral("1"),
                     QStringLiteral("正常"),
                     QStringLiteral("2027-03-14"),
                     QString(),
                     QString(),
                     QString(),
                     QStringLiteral("13911112222"),
                     QString(),
                     QString(),
                     QStringLiteral("001"),
                     QStringLiteral("是"),
                     QStringLiteral("Y01"),
                     QStringLiteral("小李"),
                     QString(),
                     QStringLiteral("2026-03-14"),
                     QStringLiteral("8800001"),
                     QString()};
    return v;
}

// One card's story, each step booked in the cloud and logged: the values sent, the row, the card afterwards.
TEST_P(MemberMoneyTest, EachOperationSendsItsValuesAndLogsItsRow)
{
    // One step of the story: the values the plan must send, the rows it must log in order, and the
    // cloud's balance and points afterwards. The steps build on each other and cannot be
    // reordered.
    struct Case
    {
        const char* what;
        MoneyPlan plan;
        BookingWorker worker;
        QStringList sent;
        QList<RowExpect> rows;
        QString balanceAfter, pointsAfter;
    };
    // In this table the refunds carry the "h" before the machine number, and the other operations
    // the plain number.
    const QString h = QStringLiteral("h001");
    const QString m = QStringLiteral("001");
    const QString cash = QStringLiteral("现金");
    const MoneyPlan issue = PlanCardIssue({.values = issueValues(),
                                           .prestored = Currency::fromYuan(50),
                                           .points = Currency::fromYuan(10),
                                           .salesmanNo = QStringLiteral("Y01"),
                                           .salesmanName = QStringLiteral("小李")});
    // The plans are all made before the first step is booked, so each starting balance is written
    // by hand and must equal the one the step before leaves. The balance goes 0, 50, 170, 190,
    // 200, 200, 170, 169.5, and the points 0, 10, then 6.
    const MoneyPlan both = topUp(Card, VipNo, QStringLiteral("50"), 100, 20);
    // With a top-up of 0 there is no 充值 row. The values sent give 170 as the balance both before
    // and after, since the gift is not counted there, while the logged gift row goes from 170 to
    // 190.
    const MoneyPlan giftAlone = topUp(Card, VipNo, QStringLiteral("170"), 0, 20);
    // The box is on but the gift is 0, so this must count as a plain top-up: it is labelled 充值 and
    // logs one row, from 190 to 200.
    const MoneyPlan giftOnZero = PlanTopUp({.vipNo = VipNo,
                                            .cardNo = Card,
                                            .typeName = QStringLiteral("金卡"),
                                            .name = QStringLiteral("林'新%"),
                                            .balanceBefore = QStringLiteral("190"),
                                            .topUp = Currency::fromYuan(10),
                                            .giftOn = true,
                                            .gift = Currency(),
                                            .paymentMethod = QStringLiteral("刷卡")})
                                     .value();
    // Points use the Currency type too. Returning 4 of 10 is sent and logged as -4 and leaves 6,
    // with the balance of 200 the same on both sides of the row.
    const MoneyPlan pointsReturn = PlanPointsReturn({.vipNo = VipNo,
                                                     .cardNo = Card,
                                                     .typeName = QStringLiteral("金卡"),
                                                     .name = QStringLiteral("林'新%"),
                                                     .balance = Currency::fromYuan(200),
                                                     .pointsBefore = Currency::fromYuan(10),
                                                     .points = Currency::fromYuan(4)});
    // After a look-up by number the cloud gets the number and an empty card. The row still names
    // both, since the plan knows them.
    const MoneyPlan byNumber = PlanRefund({.byCard = false,
                                           .vipNo = VipNo,
                                           .cardNo = Card,
                                           .typeName = QStringLiteral("金卡"),
                                           .name = QStringLiteral("林'新%"),
                                           .balance = Currency::fromYuan(200),
                                           .amount = Currency::fromYuan(30)});
    // After a swipe it is the other way round: the card is sent and the number left empty. The
    // half yuan checks that decimals survive, 170 - 0.5 = 169.5.
    const MoneyPlan byCard = PlanRefund({.byCard = true,
                                         .vipNo = VipNo,
                                         .cardNo = Card,
                                         .typeName = QStringLiteral("金卡"),
                                         .name = QStringLiteral("林'新%"),
                                         .balance = Currency::fromYuan(170),
                                         .amount = *Currency::parse(u"0.5")});
    // The workers hold copies of the planned values, so what they send is just what is compared
    // with the sent list.
    auto create = [v = issue.cloudValues](const CancelCheck& c) { return CreateCardOnCloud(v, c); };
    auto restore = [v = pointsReturn.cloudValues](const CancelCheck& c) {
        return RestorePointsOnCloud(v, c);
    };
    auto refund1 = [v = byNumber.cloudValues](const CancelCheck& c) { return RefundOnCloud(v, c); };
    auto refund2 = [v = byCard.cloudValues](const CancelCheck& c) { return RefundOnCloud(v, c); };
    // The operator and the branch, which end the values of a top-up.
    const QStringList cloudTail = {QStringLiteral("001"), QStringLiteral("8800001")};
    // In the top-up of 100 with a gift of 20 from 50, the values sent are the gift 20, the amount
    // 100, the balance before 50 and after 150, and the label 赠送. The balance after leaves the
    // gift out. The log splits it in two rows that join up, 50 to 150 for the money and 150 to 170
    // for the gift, so the cloud must end at 170.
    const QList<Case> cases = {
        {"issue with prestored money and points",
         issue,
         create,
         issueValues(),
         {{QStringLiteral("办卡"), Card, VipNo, QStringLiteral("50"), QStringLiteral("10"),
           QStringLiteral("0"), QStringLiteral("50"), m, cash}},
         QStringLiteral("50"),
         QStringLiteral("10")},
        {"top-up 100 with a gift of 20 from 50",
         both,
         recharge(both),
         QStringList{VipNo, Card, QStringLiteral("金卡"), QStringLiteral("王金华"), QStringLiteral("20"),
                     QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("150"),
                     QStringLiteral("赠送")} +
             cloudTail,
         {{QStringLiteral("充值"), Card, VipNo, QStringLiteral("100"), QStringLiteral("0"),
           QStringLiteral("50"), QStringLiteral("150"), m, cash},
          {QStringLiteral("赠送"), Card, VipNo, QStringLiteral("20"), QStringLiteral("0"),
           QStringLiteral("150"), QStringLiteral("170"), m, QStringLiteral("赠送")}},
         QStringLiteral("170"),
         QStringLiteral("10")},
        {"gift alone",
         giftAlone,
         recharge(giftAlone),
         QStringList{VipNo, Card, QStringLiteral("金卡"), QStringLiteral("王金华"), QStringLiteral("20"),
                     QStringLiteral("0"), QStringLiteral("170"), QStringLiteral("170"),
                     QStringLiteral("赠送")} +
             cloudTail,
         {{QStringLiteral("赠送"), Card, VipNo, QStringLiteral("20"), QStringLiteral("0"),
           QStringLiteral("170"), QStringLiteral("190"), m, QStringLiteral("赠送")}},
         QStringLiteral("190"),
         QStringLiteral("10")},
        {"gift box on with a gift of 0",
         giftOnZero,
         recharge(giftOnZero),
         QStringList{VipNo, Card, QStringLiteral("金卡"), QStringLiteral("林'新%"), QStringLiteral("0"),
                     QStringLiteral("10"), QStringLiteral("190"), QStringLiteral("200"),
                     QStringLiteral("充值")} +
             cloudTail,
         {{QStringLiteral("充值"), Card, VipNo, QStringLiteral("10"), QStringLiteral("0"),
           QStringLiteral("190"), QStringLiteral("200"), m, QStringLiteral("刷卡")}},
         QStringLiteral("200"),
         QStringLiteral("10")},
        {"points return of 4",
         pointsReturn,
         restore,
         {VipNo, Card, QStringLiteral("金卡"), QStringLiteral("林'新%"), QStringLiteral("-4"),
          QStringLiteral("返还"), QStringLiteral("001")},
         {{QStringLiteral("返还"), Card, VipNo, QStringLiteral("0"), QStringLiteral("-4"),
           QStringLiteral("200"), QStringLiteral("200"), m, QString()}},
         QStringLiteral("200"),
         QStringLiteral("6")},
        {"refund after a look-up by number",
         byNumber,
         refund1,
         {VipNo, QString(), QStringLiteral("30"), QStringLiteral("001")},
         {{QStringLiteral("退款"), Card, VipNo, QStringLiteral("-30"), QStringLiteral("0"),
           QStringLiteral("200"), QStringLiteral("170"), h, cash}},
         QStringLiteral("170"),
         QStringLiteral("6")},
        {"refund after a swipe",
         byCard,
         refund2,
         {QString(), Card, QStringLiteral("0.5"), QStringLiteral("001")},
         {{QStringLiteral("退款"), Card, VipNo, QStringLiteral("-0.5"), QStringLiteral("0"),
           QStringLiteral("170"), QStringLiteral("169.5"), h, cash}},
         QStringLiteral("169.5"),
         QStringLiteral("6")},
    };
    // Grows by the rows each step should add, so a stray row from an earlier step is noticed as
    // well.
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.plan.cloudValues, c.sent);
        const BookingRun run = book(c.plan, c.worker);
        // Fatal, because the later steps start from the balance this one leaves.
        ASSERT_TRUE(run.booked()) << run.cloud.message.toStdString() << run.localFailure.toStdString();
        // Guards the index below: there is one key for each row, in the order the rows are listed.
        ASSERT_EQ(run.keys.size(), c.rows.size());
        for (qsizetype i = 0; i < c.rows.size(); ++i)
            expectRow(run.keys[i], c.rows[i]);
        rows += int(c.rows.size());
        EXPECT_EQ(count(QStringLiteral("czjl")), rows);
        EXPECT_EQ(balance(Card), c.balanceAfter);
        EXPECT_EQ(points(Card), c.pointsAfter);
    }
    // A finished booking closes its journal entry. One left open would block the card's next
    // operation.
    auto open = BookingJournal::openEntries(Card, VipNo);
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(open.value().isEmpty());
}

// Here the plans are made without complaint and it is the cloud that says no. A clear refusal
// means nothing was booked, so the entry is closed at once, no row is written and the card stays
// usable.
TEST_P(MemberMoneyTest, ACardThatCannotBeBookedIsRefusedAndLeavesNoRow)
{
    struct Case
    {
        const char* what;
        MoneyPlan plan;
        bool restore;
    };
    // The plan is given a balance of 1000 and still accepts 1001, so the refusal checked below is
    // the cloud's.
    auto refundOf = [](const QString& card, int yuan) {
        return PlanRefund({.byCard = true,
                           .vipNo = QString(),
                           .cardNo = card,
                           .typeName = QString(),
                           .name = QString(),
                           .balance = Currency::fromYuan(1000),
                           .amount = Currency::fromYuan(yuan)});
    };
    auto pointsOf = [](const QString& card, int n) {
        return PlanPointsReturn({.vipNo = QString(),
                                 .cardNo = card,
                                 .typeName = QString(),
                                 .name = QString(),
                                 .balance = Currency(),
                                 .pointsBefore = Currency::fromYuan(500),
                                 .points = Currency::fromYuan(n)});
    };
    const QList<Case> cases = {
        {"refund above the balance", refundOf(Gold, 1001), false},
        {"top-up of a disabled card",
         topUp(QStringLiteral("88000006"), QString(), QStringLiteral("100"), 10, 0), false},
        {"top-up of a lost card", topUp(QStringLiteral("88000007"), QString(), QStringLiteral("100"), 10, 0),
         false},
        {"top-up of a points card", topUp(QStringLiteral("88000008"), QString(), QStringLiteral("0"), 10, 0),
         false},
        {"points below 0", pointsOf(Gold, 501), true},
        {"points of a card without points", pointsOf(QStringLiteral("88000003"), 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList values = c.plan.cloudValues;
        // Picks the cloud call for the case: the flag marks a points return, the kind of the entry
        // a refund, and what remains is a top-up.
        BookingWorker worker =
            c.restore
                ? BookingWorker([values](const CancelCheck& x) { return RestorePointsOnCloud(values, x); })
            : c.plan.entry.kind == BookingKind::Refund
                ? BookingWorker([values](const CancelCheck& x) { return RefundOnCloud(values, x); })
                : recharge(c.plan);
        const BookingRun run = book(c.plan, worker);
        // Refused and not Unknown: the outcome is certain, so no look-up is needed to settle it.
        EXPECT_EQ(run.cloud.outcome, CloudBooking::Outcome::Refused) << run.cloud.message.toStdString();
        EXPECT_FALSE(run.cloud.message.isEmpty());
        EXPECT_TRUE(run.keys.isEmpty());
        auto open = BookingJournal::openEntries(c.plan.entry.cardNo, QString());
        ASSERT_TRUE(open.ok());
        EXPECT_TRUE(open.value().isEmpty());
    }
    EXPECT_EQ(count(QStringLiteral("czjl")), 0);
    // Gold was tried with 1001 yuan and with 501 points, one more than it holds of each, and must
    // have lost nothing.
    EXPECT_EQ(balance(Gold), QStringLiteral("1000"));
    EXPECT_EQ(points(Gold), QStringLiteral("500"));
}

// A slow reply whose wait is cancelled: the look-up right after settles it, the late reply changes nothing.
TEST_P(MemberMoneyTest, ACancelledWaitIsSettledOnceByTheNextLookUp)
{
    // The reply takes 1200 ms and the wait is given up after 300, so the test goes on while the
    // call is still under way.
    ASSERT_TRUE(cloud.control(R"({"slow":{"vipMemberRechargeAndDonate":1200}})"));
    const MoneyPlan plan = topUp(Gold, QStringLiteral("V0001"), QStringLiteral("1000"), 100, 20);
    QElapsedTimer started;
    started.start();
    const BookingRun run = book(plan, recharge(plan), [&] { return started.elapsed() > 300; });
    EXPECT_EQ(run.cloud.outcome, CloudBooking::Outcome::Cancelled);
    // The wait ended without an answer, so nothing may be logged yet.
    EXPECT_EQ(count(QStringLiteral("czjl")), 0);

    // While the call runs, a second booking of the card is refused with the entry's text.
    const BookingRun second = book(plan, recharge(plan));
    // The text names the open entry by its time and whole amount, 100 + 20 = 120. The second
    // attempt is stopped before it reaches the cloud, as the single booking at the end shows.
    EXPECT_EQ(second.refusedText,
              QStringLiteral("此卡有未确认的充值（2026-03-14 09:26:53 120元），请到云端后台核对后再操作！"));

    // The cloud already stands at 1000 + 120 = 1120, the balance the entry would lead to, so it
    // counts as booked and its two rows are written now.
    const Reconciliation r = reconcileCard(Gold, QStringLiteral("V0001"), cloudCardLookup(rio));
    ASSERT_EQ(r.completed.size(), 1);
    EXPECT_EQ(BookingJournal::completedText(r.completed[0].entry),
              QStringLiteral("上次充值已在云端完成，本机已补记。"));
    EXPECT_EQ(r.completed[0].keys.size(), 2);
    EXPECT_EQ(count(QStringLiteral("czjl")), 2);

    // The late reply has to arrive before the rows are counted again, or the check would pass
    // before a second pair could be written.
    ASSERT_TRUE(waitFor([&] { return !lateReplyPending(r.completed[0].entry.key); }));
    settleLateReplies();
    EXPECT_EQ(count(QStringLiteral("czjl")), 2);
    EXPECT_EQ(balance(Gold), QStringLiteral("1120"));
    // The refused second attempt and the look-up added no booking of their own.
    EXPECT_EQ(bookings(Gold), 1);
}

TEST_P(MemberMoneyTest, ALateReplyOfACancelledWaitClosesTheEntryWithoutALookUp)
{
    // The reply comes after 800 ms and the wait stops after 200. No reconcileCard follows, so only
    // the late reply can write the row.
    ASSERT_TRUE(cloud.control(R"({"slow":{"Refund":800}})"));
    const MoneyPlan plan = PlanRefund({.byCard = true,
                                       .vipNo = QStringLiteral("V0001"),
                                       .cardNo = Gold,
                                       .typeName = QStringLiteral("金卡"),
                                       .name = QStringLiteral("王金华"),
                                       .balance = Currency::fromYuan(1000),
                                       .amount = Currency::fromYuan(5)});
    QElapsedTimer started;
    started.start();
    auto worker = [v = plan.cloudValues](const CancelCheck& c) { return RefundOnCloud(v, c); };
    const BookingRun run = book(plan, worker, [&] { return started.elapsed() > 200; });
    ASSERT_EQ(run.cloud.outcome, CloudBooking::Outcome::Cancelled);
    // The row is the sign that the late reply was handled; only then is the journal expected to be
    // empty.
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("czjl")) == 1; }));
    auto open = BookingJournal::openEntries(Gold, QString());
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(open.value().isEmpty());
    EXPECT_EQ(balance(Gold), QStringLiteral("995"));
    EXPECT_EQ(bookings(Gold), 1);
}

// The cloud books and then answers with a fault: the look-up right after finds the booking.
TEST_P(MemberMoneyTest, AFaultAfterTheBookingIsSettledByTheLookUpRightAfter)
{
    ASSERT_TRUE(cloud.control(R"({"failAfter":["vipMemberRechargeAndDonate"]})"));
    const MoneyPlan plan = topUp(Gold, QStringLiteral("V0001"), QStringLiteral("1000"), 100, 0);
    const BookingRun run = book(plan, recharge(plan));
    // A fault does not say whether the money was booked, so the outcome is Unknown. runBooking
    // then looks the card up itself and puts what it found in followUp, while booked() stays
    // false.
    EXPECT_EQ(run.cloud.outcome, CloudBooking::Outcome::Unknown);
    EXPECT_FALSE(run.booked());
    ASSERT_EQ(run.followUp.completed.size(), 1);
    // One row, as there was no gift.
    EXPECT_EQ(count(QStringLiteral("czjl")), 1);
    EXPECT_EQ(balance(Gold), QStringLiteral("1100"));
    // Settled: nothing more at the next look-up.
    EXPECT_TRUE(reconcileCard(Gold, QString(), cloudCardLookup(rio)).completed.isEmpty());
    EXPECT_EQ(count(QStringLiteral("czjl")), 1);
    EXPECT_EQ(bookings(Gold), 1);
}

// The cloud booked but the log refuses the rows: the entry stays open, blocks the card and is completed by
// the next look-up once the log takes rows again.
TEST_P(MemberMoneyTest, ALogThatRefusesTheRowsLeavesTheEntryForTheNextLookUp)
{
    // Both triggers make an insert into czjl fail inside the database. SQLite takes the body in
    // the trigger itself, while PostgreSQL needs a trigger function first.
    const bool sqlite = engine() == DbEngine::SQLite;
    if (sqlite) {
        ASSERT_TRUE(ExecSql(QStringLiteral("create trigger refuse_czjl before insert on czjl "
                                           "begin select raise(abort, 'czjl refused'); end")));
    } else {
        ASSERT_TRUE(
            ExecSql(QStringLiteral("create function refuse_czjl() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'czjl refused'; end $$")));
        ASSERT_TRUE(ExecSql(QStringLiteral("create trigger refuse_czjl before insert on czjl "
                                           "for each row execute function refuse_czjl()")));
    }
    const MoneyPlan plan = topUp(Gold, QStringLiteral("V0001"), QStringLiteral("1000"), 100, 20);
    const BookingRun run = book(plan, recharge(plan));
    // Two separate results: the cloud call went well, and localFailure says that the log did not
    // take it.
    EXPECT_TRUE(run.cloud.ok());
    EXPECT_TRUE(run.localFailure.startsWith(QStringLiteral("云端已充值成功，本机记录写入失败：")))
        << run.localFailure.toStdString();
    // Neither the top-up row nor the gift row may remain.
    EXPECT_EQ(count(QStringLiteral("czjl")), 0);

    // A new top-up of the card is refused while the entry is undecided, and sends nothing.
    const MoneyPlan next = topUp(Gold, QStringLiteral("V0001"), QStringLiteral("1120"), 5, 0);
    const BookingRun refused = book(next, recharge(next));
    EXPECT_TRUE(refused.refusedText.startsWith(QStringLiteral("此卡有未确认的充值")))
        << refused.refusedText.toStdString();
    // Still 1000 + 120 and not 1125, so the refused top-up of 5 did not reach the cloud.
    EXPECT_EQ(balance(Gold), QStringLiteral("1120"));

    // PostgreSQL wants the table named when a trigger is dropped, SQLite does not accept it.
    ASSERT_TRUE(ExecSql(sqlite ? QStringLiteral("drop trigger refuse_czjl")
                               : QStringLiteral("drop trigger refuse_czjl on czjl")));
    // An hour passes before the look-up, so a row stamped with the time of writing would read
    // 10:26:53 and fail against 09:26:53 in expectRow.
    Clock::setFixed(Moment.addSecs(3600));
    const Reconciliation r = reconcileCard(Gold, QString(), cloudCardLookup(rio));
    ASSERT_EQ(r.completed.size(), 1);
    ASSERT_EQ(r.completed[0].keys.size(), 2);
    // Written with the operation's own time.
    expectRow(r.completed[0].keys[0],
              {QStringLiteral("充值"), Gold, QStringLiteral("V0001"), QStringLiteral("100"),
               QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("1100"), QStringLiteral("001"),
               QStringLiteral("现金")});
    EXPECT_EQ(count(QStringLiteral("czjl")), 2);
    EXPECT_EQ(balance(Gold), QStringLiteral("1120"));
    // Writing the rows later must not send the top-up again.
    EXPECT_EQ(bookings(Gold), 1);
}

// A card whose balance moved otherwise stays blocked until an administrator decides.
TEST_P(MemberMoneyTest, AnEntryAtAnotherValueStaysUndecided)
{
    // fail answers with a fault without booking, unlike failAfter, so the cloud stays at 1000.
    ASSERT_TRUE(cloud.control(R"({"fail":["vipMemberRechargeAndDonate"]})"));
    // The entry knows two balances, 990 if nothing was booked and 1090 if it was. The cloud says
    // 1000, which fits neither, so the look-up cannot decide.
    const MoneyPlan plan =
        topUp(Gold, QStringLiteral("V0001"), QStringLiteral("990"), 100, 0); // stale balance
    const BookingRun run = book(plan, recharge(plan));
    EXPECT_EQ(run.cloud.outcome, CloudBooking::Outcome::Unknown);
    ASSERT_EQ(run.followUp.undecided.size(), 1);
    EXPECT_TRUE(run.followUp.blocked());
    const qint64 key = run.followUp.undecided[0].key;
    // Stands for the administrator's decision. It closes the entry as not booked, so the card is
    // free again and no row is written.
    ASSERT_TRUE(BookingJournal::closeNotBooked(key).ok());
    auto open = BookingJournal::openEntries(Gold, QString());
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(open.value().isEmpty());
    EXPECT_EQ(count(QStringLiteral("czjl")), 0);
}

// Two tills opening an entry of one card at the same moment: one gets it, the other is told the card waits.
TEST_P(MemberMoneyTest, TwoTillsOpeningOneCardGetOneEntry)
{
    // The same entry goes to both threads, which only read it.
    BookingEntry entry;
    entry.machineNo = QStringLiteral("001");
    entry.cardNo = Gold;
    entry.kind = BookingKind::TopUp;
    entry.amount = Currency::fromYuan(100);
    // Holds each thread until both have arrived, so that the two calls to open come as close
    // together as possible.
    std::latch start(2);
    // Both start out as successes, so the failure found below must have been put there by open.
    ResultOf<qint64> results[2] = {qint64(0), qint64(0)};
    QThread* tills[2];
    for (int till = 0; till < 2; ++till) {
        // Each thread has a connection of its own: two tills on one database.
        tills[till] = QThread::create([&, till] {
            start.arrive_and_wait();
            results[till] = BookingJournal::open(entry);
        });
        tills[till]->start();
    }
    for (QThread* till : tills) {
        // The results may be read only after both threads have ended, and a thread must have
        // finished before it is deleted.
        ASSERT_TRUE(till->wait(30000));
        delete till;
    }
    // Different answers mean that just one of the two got the entry.
    EXPECT_NE(results[0].ok(), results[1].ok());
    auto open = BookingJournal::openEntries(Gold, QString());
    ASSERT_TRUE(open.ok());
    EXPECT_EQ(open.value().size(), 1);
}

// The journal and log tests run on both engines, as locking and triggers differ between them. The
// plain tests below need no database and run once.
PELLAGO_ON_BOTH_ENGINES(MemberMoneyTest);

// An amount with a third decimal is refused and not rounded: 0.125 becomes neither 0.12 nor 0.13.
// Text that is no number, and an empty field, read as 0, while unfinished forms such as "5." and
// ".25" are taken as 5 and 0.25.
TEST(TypedAmount, ReadsExactMoneyAndRefusesMoreThanTwoDecimals)
{
    struct Case
    {
        const char* text;
        const char* value; // nullptr: refused
    };
    for (const Case& c : {Case{"", "0"}, Case{"100", "100"}, Case{"12.5", "12.5"}, Case{"0.01", "0.01"},
                          Case{"1.005", nullptr}, Case{"abc", "0"}, Case{"5.", "5"}, Case{".25", "0.25"},
                          Case{"0.125", nullptr}}) {
        const ResultOf<Currency> read = ReadTypedAmount(QString::fromUtf8(c.text));
        if (!c.value) {
            // The message is compared instead of ok(), so a refusal for another reason fails too.
            EXPECT_EQ(read.message(), QStringLiteral("金额最多两位小数！")) << c.text;
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.text;
        EXPECT_EQ(read.value().toText(), QString::fromUtf8(c.value)) << c.text;
    }
    // One year after 29 February there is no such day, so the date falls back to the 28th.
    EXPECT_EQ(DefaultValidUntil(QDate(2028, 2, 29)), QDate(2029, 2, 28));
    EXPECT_EQ(DefaultValidUntil(QDate(2026, 3, 14)), QDate(2027, 3, 14));
}

// A log row is turned into text and back and must come out equal. The input has what could get
// lost on the way: a quote, a line break and four decimals.
TEST(CardLogText, KeepsEveryValueExactly)
{
    CardLogRow row = buildCardLogRow({.operation = CardOperation::Replacement,
                                      .cardNo = QStringLiteral(" 777 "),
                                      .vipNo = QStringLiteral("V'1"),
                                      .name = QStringLiteral("名\n字"),
                                      .balanceBefore = *Currency::parse(u"12.3456"),
                                      .newCardText = QStringLiteral("777"),
                                      .moment = Moment});
    // The spaces around the card number are trimmed when the row is built, so " 777 " is logged as
    // 777.
    EXPECT_EQ(row.CardNo, QStringLiteral("777"));
    EXPECT_EQ(row.NewCard, QStringLiteral("777"));
    EXPECT_EQ(row.Operate, QStringLiteral("换卡"));
    // A replacement row carries no machine number.
    EXPECT_TRUE(row.MachineNo.isEmpty());
    const ResultOf<CardLogRow> back = CardLogRow::fromText(row.toText());
    ASSERT_TRUE(back.ok());
    // Compares the whole row, so a field left out of either direction shows up here if it holds a
    // value.
    EXPECT_EQ(back.value(), row);
    // Text that is valid JSON but gives the card as a number, with the other fields absent, must
    // fail and not yield a half-filled row.
    EXPECT_FALSE(CardLogRow::fromText(QStringLiteral("{\"CardNo\":1}")).ok());
}

} // namespace
