/*
 * Runs member-card payments of one bill against a test cloud and a local database, and compares
 * what both hold afterwards. Rows go into fkd, ChargeMemberPayments takes the money in the cloud
 * and notes its progress in the row's CardCharge text, and the ledger, reversal and clean-up calls
 * then work from those rows. That text lets a repeated, interrupted or reversed charge be settled
 * without moving the money twice. The cases steer the cloud through its control call, making
 * methods slow, failing or canned. Further tests cover what lies underneath: parsing a member
 * reply, the CardCharge text and the look-up.
 */
#include "MemberCharges.h"

#include "BillScreen.h"
#include "CardChargeRecord.h"
#include "CloudShopDb.h"
#include "GlobalVal.h"
#include "VipMember.h"
#include "transferInfoService.h"
#include "untDataBase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString Bill = QStringLiteral("00021");
// The expected amounts in the tests are worked out from these opening figures, for example Gold's
// 1000 less a payment of 40 gives 960, so a change to the cloud's seed data changes them too.
const QString Gold = QStringLiteral("V0001");        // balance 1000, points 500
const QString Silver = QStringLiteral("V0002");      // balance 20, points 50
const QString StoredValue = QStringLiteral("V0003"); // balance 300; an upgrade to 银卡 at 200 consumed

// Follows the reason of a failed charge in the message; where there is no reason, as for a row of
// negative money, it is the whole message.
const QString FailedSuffix = QStringLiteral("会员卡消费失败请稍后再试！");
const QString ConnectFailed = QStringLiteral("服务器连接失败！");

// Supplies open payment rows and reads back the two things a charge changes: the card in the cloud
// and the CardCharge text of the row.
class MemberChargesTest : public CloudShopDbTest
{
protected:
    // Shorter than the 4000 the slow case asks for, so that call gives up before its answer
    // arrives.
    int cloudTimeoutMs() const override { return 1500; }

    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so this one has to
        // stop by itself.
        if (!setUpFinished())
            return;
        // The ledger test expects these two values back as Operator and MachineNo of the czjl
        // rows.
        GstrLoginUser = QStringLiteral("001");
        GstrMachineNo = QStringLiteral("01");
    }

    // An open payment row of the bill; the card number is the member's own.
    int addRow(const QString& method, const QString& money, const QString& memberNo = QString(),
               const QString& integral = QStringLiteral("0"))
    {
        // The card number is built from the last digit of the serial number: V0001 gives 88000001.
        // This holds only for members seeded in that pattern.
        const QString card = memberNo.isEmpty() ? QString() : QStringLiteral("8800000") + memberNo.right(1);
        // Checkout 0 marks the row as not yet settled. The returned key is what the tests use to
        // find the row's record again.
        auto key = InsertReturningKey(
            QStringLiteral(
                "insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, PaymentTime, Flag, "
                "Checkout, MemberNo, MemberCardNo, MemberDiscount, MemberIntegral) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning zj"),
            {QStringLiteral("A01"), Bill, method, money, QString(), QStringLiteral("付款"), 0, memberNo, card,
             1, integral});
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the caller gets 0 as the key.
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.ok() ? int(key.value()) : 0;
    }

    // The card's balance and points as the cloud holds them.
    std::pair<QString, QString> card(const QString& memberNo)
    {
        // This goes through the cloud look-up itself, so it cannot be used while a test makes
        // queryOnevipMember fail. A failed look-up is reported and gives two empty texts.
        auto member = LookUpVipMember(rio, QString(), memberNo);
        EXPECT_TRUE(member.ok()) << member.message().toStdString();
        if (!member)
            return {};
        return {member.value().douSurplusMoney.toText(), member.value().douSurplusCredists.toText()};
    }

    // A failed read becomes empty text, which parses to None. A None alone therefore does not
    // prove that the row is still there; tests that care count the rows as well.
    CardChargeRecord record(int zj)
    {
        return CardChargeRecord::parse(
            GetFieldString(QStringLiteral("select CardCharge from fkd where zj = ?"), {zj},
                           QStringLiteral("CardCharge"))
                .valueOr(QString()));
    }

    // The query must name its result n. A failed query gives -1, so it cannot pass for an expected
    // count of 0.
    int count(const QString& sql, const SqlParams& params = {})
    {
        return GetFieldInteger(sql, params, QStringLiteral("n")).valueOr(-1);
    }

    // The tests send a reset before they expect ordinary answers again.
    bool control(const QString& json) { return cloud.control(json.toUtf8()); }

    TTransferInfoService rio;
};

using State = CardChargeRecord::State;

// Gold pays 40 from the balance and 10 by points, so 1000 becomes 960 and 500 becomes 490. The 40
// in the card row's MemberIntegral goes to the ledger but does not raise the cloud's points here,
// otherwise they would be 530.
TEST_P(MemberChargesTest, OnlyMemberRowsAreChargedOnceAndTheLedgerNamesThem)
{
    const int cardRow =
        addRow(QStringLiteral("会员卡(金卡)"), QStringLiteral("40"), Gold, QStringLiteral("40"));
    const int points =
        addRow(QStringLiteral("会员积分抵现"), QStringLiteral("10"), Gold, QStringLiteral("-10"));
    const int cash =
        addRow(QStringLiteral("现金"), QStringLiteral("30"), Gold); // the table's member on a cash row

    auto done = ChargeMemberPayments(rio, Bill);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(card(Gold), std::make_pair(QStringLiteral("960"), QStringLiteral("490")));
    EXPECT_EQ(record(cardRow).state, State::Charged);
    EXPECT_EQ(record(points).state, State::Charged);
    EXPECT_EQ(record(cash).state, State::None);
    // The charges come in the order the rows were added and leave out the cash row, although it
    // carries a member number.
    ASSERT_EQ(done.value().charges.size(), 2);
    const MemberPaymentCharge& first = done.value().charges[0];
    EXPECT_EQ(first.zj, cardRow);
    EXPECT_EQ(first.balanceBefore.toText(), QStringLiteral("1000"));
    EXPECT_EQ(first.balanceAfter.toText(), QStringLiteral("960"));
    EXPECT_EQ(first.memberName, QStringLiteral("王金华"));
    EXPECT_EQ(first.cardType, QStringLiteral("金卡"));
    EXPECT_TRUE(done.value().notices.isEmpty());
    EXPECT_EQ(GstrVipOk, QStringLiteral("ok"));

    // A repeated confirm charges nothing again.
    auto again = ChargeMemberPayments(rio, Bill);
    ASSERT_TRUE(again.ok()) << again.message().toStdString();
    EXPECT_EQ(card(Gold), std::make_pair(QStringLiteral("960"), QStringLiteral("490")));
    // The rows already read Charged, so no money moves, but both charges are still returned: a
    // settlement that is tried again needs them for its ledger.
    EXPECT_EQ(again.value().charges.size(), 2);

    // The ledger, inside the settlement's transaction: another member's cache row stays.
    ASSERT_TRUE(InsertRecord(QStringLiteral("hy"), {QStringLiteral("SerialNumber"), QStringLiteral("User")},
                             {QStringLiteral("V0099"), QStringLiteral("别的会员")}));
    // A stale row of the charged member. The ledger has to replace it, so one row with the current
    // name must remain instead of two.
    ASSERT_TRUE(InsertRecord(QStringLiteral("hy"), {QStringLiteral("SerialNumber"), QStringLiteral("User")},
                             {Gold, QStringLiteral("旧的")}));
    {
        auto tx = TransactionGuard::begin();
        ASSERT_TRUE(tx.ok()) << tx.message().toStdString();
        ASSERT_TRUE(WriteMemberLedger(again.value(), Bill));
        ASSERT_TRUE(tx.value().commit());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from hy where SerialNumber = ?"),
                    {QStringLiteral("V0099")}),
              1);
    auto hy = OpenQuery(QStringLiteral("select * from hy where SerialNumber = ?"), {Gold});
    ASSERT_TRUE(hy.ok());
    ASSERT_EQ(hy.value()->recordCount(), 1);
    EXPECT_EQ(hy.value()->fieldString(QStringLiteral("User")), QStringLiteral("王金华"));
    EXPECT_EQ(hy.value()->fieldString(QStringLiteral("CardNo")), QStringLiteral("88000001"));
    EXPECT_EQ(hy.value()->fieldMoney(QStringLiteral("Money")).toText(), QStringLiteral("960"));
    EXPECT_EQ(hy.value()->fieldMoney(QStringLiteral("Integral")).toText(), QStringLiteral("490"));
    EXPECT_EQ(hy.value()->fieldString(QStringLiteral("Pwd")), QString());
    EXPECT_EQ(hy.value()->fieldString(QStringLiteral("Discount")), QStringLiteral("固定折扣"));
    EXPECT_DOUBLE_EQ(hy.value()->fieldDouble(QStringLiteral("DiscountRate")), 0.85);

    // Ordering by key gives the order of writing, which the expected rows below depend on.
    auto czjl = OpenQuery(QStringLiteral("select * from czjl where OddNumbers = ? order by zj"), {Bill});
    ASSERT_TRUE(czjl.ok());
    ASSERT_EQ(czjl.value()->recordCount(), 2);
    struct Expected
    {
        const char* operate;
        const char* consumed;
        const char* integral;
        const char* before;
        const char* after;
    };
    // The card row is logged as -40 and takes the balance from 1000 to 960. The points row is
    // logged as 10 with -10 points; it starts from the 960 the first row left and does not change
    // the balance.
    const Expected rows[] = {{"消费", "-40", "40", "1000", "960"}, {"积分抵现", "10", "-10", "960", "960"}};
    TQuery& log = *czjl.value();
    for (const Expected& e : rows) {
        // The operation names are Chinese and need the UTF-8 conversion; the amounts are plain
        // ASCII, for which Latin-1 is enough.
        EXPECT_EQ(log.fieldString(QStringLiteral("Operate")), QString::fromUtf8(e.operate));
        EXPECT_EQ(log.fieldString(QStringLiteral("CardNo")), QStringLiteral("88000001"));
        EXPECT_EQ(log.fieldString(QStringLiteral("SerialNumber")), Gold);
        EXPECT_EQ(log.fieldString(QStringLiteral("UName")), QStringLiteral("王金华"));
        EXPECT_EQ(log.fieldString(QStringLiteral("CardType")), QStringLiteral("金卡"));
        EXPECT_EQ(log.fieldMoney(QStringLiteral("AmountConsumpt")).toText(), QString::fromLatin1(e.consumed));
        EXPECT_EQ(log.fieldMoney(QStringLiteral("Integral")).toText(), QString::fromLatin1(e.integral));
        EXPECT_EQ(log.fieldMoney(QStringLiteral("PreviousBalance")).toText(), QString::fromLatin1(e.before));
        EXPECT_EQ(log.fieldMoney(QStringLiteral("PostBalance")).toText(), QString::fromLatin1(e.after));
        EXPECT_EQ(log.fieldMoney(QStringLiteral("DepositMoney")).toText(), QStringLiteral("0"));
        EXPECT_EQ(log.fieldString(QStringLiteral("Operator")), QStringLiteral("001"));
        EXPECT_EQ(log.fieldString(QStringLiteral("MachineNo")), QStringLiteral("01"));
        // Date and time differ from run to run, so only their lengths are checked.
        EXPECT_EQ(log.fieldString(QStringLiteral("DateTime")).size(), 10);
        EXPECT_EQ(log.fieldString(QStringLiteral("Time")).size(), 8);
        log.next();
    }
}

// Rows are charged in order: the stored-value card goes from 300 to 250 before Silver, holding 20,
// is refused 30. The first charge stays in place and its record keeps the second run from taking
// 50 again.
TEST_P(MemberChargesTest, ARefusalStopsTheRunAndTheRetryChargesEachCardOnce)
{
    const int stored = addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("50"), StoredValue);
    const int silver = addRow(QStringLiteral("会员卡(银卡)"), QStringLiteral("30"), Silver);

    auto refused = ChargeMemberPayments(rio, Bill);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), QStringLiteral("会员卡余额不足") + FailedSuffix);
    EXPECT_EQ(record(stored).state, State::Charged);
    EXPECT_EQ(record(silver).state, State::None); // refused in a reply: nothing was taken
    EXPECT_EQ(card(StoredValue).first, QStringLiteral("250"));
    EXPECT_EQ(card(Silver).first, QStringLiteral("20"));

    // Lowers the payment to exactly what Silver holds, so the retry succeeds and leaves 0.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ?"),
                        {QStringLiteral("20"), silver}));
    auto retried = ChargeMemberPayments(rio, Bill);
    ASSERT_TRUE(retried.ok()) << retried.message().toStdString();
    EXPECT_EQ(card(StoredValue).first, QStringLiteral("250"));
    EXPECT_EQ(card(Silver).first, QStringLiteral("0"));
    ASSERT_EQ(retried.value().charges.size(), 2);
    // The card now stands at 250; the 300 comes from the record made before the charge.
    EXPECT_EQ(retried.value().charges[0].balanceBefore.toText(), QStringLiteral("300"));
}

// A call whose answer never arrives leaves the row "sent"; the next run asks the card and charges nothing
// twice.
TEST_P(MemberChargesTest, AnAnswerThatNeverCameIsSettledByTheCardsBalance)
{
    struct Case
    {
        const char* control;
        // Whether the cloud took the money even though the caller saw a failed call.
        bool applied;
    };
    // The slow call is carried out but answered too late, failAfter carries it out and then fails,
    // and fail does nothing. The caller gets the same message for all three, so only the card can
    // tell them apart.
    for (const Case& c : {Case{R"({"reset":true,"slow":{"vipConsume":4000}})", true},
                          Case{R"({"reset":true,"failAfter":["vipConsume"]})", true},
                          Case{R"({"reset":true,"fail":["vipConsume"]})", false}}) {
        SCOPED_TRACE(c.control);
        // Each pass must see only its own row. The card is not reset between passes, so its
        // balance is read anew: it goes from 300 to 280, then 260, then 240.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        const auto [balance, points] = card(StoredValue);
        const int row = addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("20"), StoredValue);
        ASSERT_TRUE(control(QString::fromLatin1(c.control)));

        auto failed = ChargeMemberPayments(rio, Bill);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.message(), ConnectFailed + FailedSuffix);
        EXPECT_EQ(record(row).state, State::Sent);
        // Left on leaving the dialog: the card may hold the money.
        ASSERT_TRUE(DropUnsettledPayments(Bill));
        EXPECT_EQ(record(row).state, State::Sent);

        // The next run has to look the card up, so the cloud must answer normally first.
        ASSERT_TRUE(control(QStringLiteral(R"({"reset":true})")));
        const Currency before = *Currency::parse(balance);
        const QString charged = (before - Currency::fromYuan(20)).toText();
        // The row says Sent, so the card is compared with the recorded balance. In the first pass
        // it was 300 and now reads 280, a drop of exactly this row's 20, which counts as charged.
        // An unchanged balance means nothing was taken.
        auto next = ChargeMemberPayments(rio, Bill);
        if (c.applied) {
            ASSERT_TRUE(next.ok()) << next.message().toStdString();
            EXPECT_EQ(record(row).state, State::Charged);
            EXPECT_EQ(card(StoredValue).first, charged);
            EXPECT_EQ(next.value().charges.at(0).balanceBefore.toText(), balance);
        } else {
            // Not taken: refused as a failed call, and the confirm after it charges.
            ASSERT_FALSE(next.ok());
            EXPECT_EQ(next.message(), ConnectFailed + FailedSuffix);
            // Back to None, which is what allows the following run to send the charge afresh.
            EXPECT_EQ(record(row).state, State::None);
            EXPECT_EQ(card(StoredValue).first, balance);
            ASSERT_TRUE(ChargeMemberPayments(rio, Bill).ok());
            EXPECT_EQ(card(StoredValue).first, charged);
        }
    }
}

TEST_P(MemberChargesTest, ACardThatMovedOtherwiseIsNeverChargedBlindly)
{
    const int row = addRow(QStringLiteral("会员卡(金卡)"), QStringLiteral("40"), Gold);
    // The record claims 1010 before a charge of 40, but the card holds 1000. That is neither 1010
    // (not taken) nor 970 (taken), so the outcome cannot be decided. The fields are state,
    // balance, points, card number, card type and name.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set CardCharge = ? where zj = ?"),
                        {QStringLiteral("sent|1010|500|88000001|金卡|王金华"), row}));
    // The second run shows that the first did not quietly clear the record: the row stays blocked
    // until the card is checked by hand.
    for (int run = 0; run < 2; ++run) {
        auto unknown = ChargeMemberPayments(rio, Bill);
        ASSERT_FALSE(unknown.ok());
        EXPECT_EQ(unknown.message(), QStringLiteral("会员卡扣款结果未知，请核对会员卡余额后再结账！"));
        EXPECT_EQ(record(row).state, State::Sent);
    }
    EXPECT_EQ(card(Gold).first, QStringLiteral("1000"));
}

TEST_P(MemberChargesTest, ALookUpFailingAfterTheChargeTakesTheEarlierMemberMovedByIt)
{
    const int row = addRow(QStringLiteral("会员卡(金卡)"), QStringLiteral("40"), Gold);
    // Charged by an earlier run whose settlement failed; the cloud cannot be asked now.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set CardCharge = ? where zj = ?"),
                        {QStringLiteral("charged|1000|500|88000001|金卡|王金华"), row}));
    // With both calls failing, the figures and names below can come only from the row and its
    // record: 1000 less 40 gives 960, and the points stay at 500 because the row carries none. The
    // cloud itself was never charged in this test.
    ASSERT_TRUE(control(QStringLiteral(R"({"fail":["queryOnevipMember","vipConsume"]})")));
    auto done = ChargeMemberPayments(rio, Bill);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    ASSERT_EQ(done.value().charges.size(), 1);
    const MemberPaymentCharge& c = done.value().charges[0];
    EXPECT_EQ(c.balanceBefore.toText(), QStringLiteral("1000"));
    EXPECT_EQ(c.balanceAfter.toText(), QStringLiteral("960"));
    EXPECT_EQ(c.pointsAfter.toText(), QStringLiteral("500"));
    EXPECT_EQ(c.memberName, QStringLiteral("王金华"));
    EXPECT_EQ(c.cardNo, QStringLiteral("88000001"));
    EXPECT_EQ(c.cardType, QStringLiteral("金卡"));
    EXPECT_EQ(c.member.strVipNo, Gold);
}

TEST_P(MemberChargesTest, ARowOfNegativeMoneyAndAnUpgradeAreReported)
{
    const int negative = addRow(QStringLiteral("会员卡(金卡)"), QStringLiteral("-5"), Gold);
    auto refused = ChargeMemberPayments(rio, Bill);
    ASSERT_FALSE(refused.ok());
    // No reason stands before the suffix, unlike a refusal that comes from the cloud.
    EXPECT_EQ(refused.message(), FailedSuffix);
    EXPECT_EQ(record(negative).state, State::None);
    EXPECT_EQ(card(Gold).first, QStringLiteral("1000"));

    // The negative row would make the next run fail again.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    // Spending 250 passes the 200 needed for the upgrade and leaves 50 on the card for the payment
    // further down.
    addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("250"), StoredValue);
    auto done = ChargeMemberPayments(rio, Bill);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done.value().notices, QStringList{QStringLiteral("编号为V0003的卡类型可以升级为银卡")});

    // The counter's wording of the same notice.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    // The consumption adds up to 260, still above 200, so the notice appears again although this
    // payment is small.
    addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("10"), StoredValue);
    auto counter = ChargeMemberPayments(rio, Bill, CounterUpgradeNotice());
    ASSERT_TRUE(counter.ok()) << counter.message().toStdString();
    EXPECT_EQ(counter.value().notices, QStringList{QStringLiteral("会员卡编号V0003可以升级为银卡")});
}

// Charging leaves Gold at 960 and 490 and the stored-value card at 270. Leaving must undo this row
// by row, and a row may be deleted only once its money is back on the card.
TEST_P(MemberChargesTest, LeavingGivesTheChargedRowsBackAndKeepsOneWhoseReversalFailed)
{
    const int cardRow = addRow(QStringLiteral("会员卡(金卡)"), QStringLiteral("40"), Gold);
    const int points =
        addRow(QStringLiteral("会员积分抵现"), QStringLiteral("10"), Gold, QStringLiteral("-10"));
    const int stored = addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("30"), StoredValue);
    const int cash = addRow(QStringLiteral("现金"), QStringLiteral("5"));
    ASSERT_TRUE(ChargeMemberPayments(rio, Bill).ok());
    ASSERT_EQ(card(Gold), std::make_pair(QStringLiteral("960"), QStringLiteral("490")));

    // The cloud refuses to give back more than the bill took: that row stays, the others are given back.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ?"),
                        {QStringLiteral("31"), stored}));
    // One refused row does not stop the others: Gold returns to 1000 and 500 and both its rows are
    // gone, while the result still reports the failure.
    Result reversed = ReverseChargedOpenRows(rio, Bill);
    ASSERT_FALSE(reversed.ok());
    EXPECT_EQ(reversed.message(), QStringLiteral("会员卡已扣款，撤销失败：退回金额超过本单在此卡的消费"));
    EXPECT_EQ(card(Gold), std::make_pair(QStringLiteral("1000"), QStringLiteral("500")));
    EXPECT_EQ(card(StoredValue).first, QStringLiteral("270"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where zj in (?, ?)"), {cardRow, points}),
              0);
    // The cloud answered with a refusal, so it is certain that nothing was given back and the row
    // remains Charged.
    EXPECT_EQ(record(stored).state, State::Charged);

    // Closing the dialog drops the plain rows and keeps the charged one, counted at the next settlement.
    ASSERT_TRUE(DropUnsettledPayments(Bill));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where zj = ?"), {cash}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where zj = ?"), {stored}), 1);

    // Back to the 30 that was really taken, so the amount is no longer a reason to refuse.
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set PaymentMoney = ? where zj = ?"),
                        {QStringLiteral("30"), stored}));
    ASSERT_TRUE(control(QStringLiteral(R"({"fail":["vipConsume"]})")));
    Result unreachable = ReverseChargedOpenRows(rio, Bill);
    ASSERT_FALSE(unreachable.ok());
    EXPECT_EQ(unreachable.message(), QStringLiteral("会员卡已扣款，撤销失败：") + ConnectFailed);
    // Without an answer it is unknown whether the money went back, so the row is marked Reversing
    // rather than left as Charged.
    EXPECT_EQ(record(stored).state, State::Reversing);
    // A Reversing row must survive this as a Charged one does; the reversal below still finds it
    // and brings the card from 270 to 300.
    ASSERT_TRUE(DropUnsettledPayments(Bill));
    ASSERT_TRUE(control(QStringLiteral(R"({"reset":true})")));
    EXPECT_TRUE(ReverseChargedOpenRows(rio, Bill));
    EXPECT_EQ(card(StoredValue).first, QStringLiteral("300"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where OddNumbers = ?"), {Bill}), 0);
}

// A giving back whose answer never came: the card tells, at the next leaving or the next settlement, whether
// it went through; the money is never given back twice nor the row counted as paid on a card given back.
TEST_P(MemberChargesTest, AGivingBackWithoutAnAnswerIsSettledByTheCardsBalance)
{
    struct Case
    {
        const char* control;
        // Whether the cloud gave the money back even though the caller saw a failure.
        bool applied;
        bool leaveAgain; // else the cashier confirms the settlement
    };
    // Both outcomes in the cloud are paired with both ways the cashier can go on. The control
    // texts need no reset of their own, since each pass sends one before it branches.
    for (const Case& c : {Case{R"({"failAfter":["vipConsume"]})", true, true},
                          Case{R"({"failAfter":["vipConsume"]})", true, false},
                          Case{R"({"fail":["vipConsume"]})", false, true},
                          Case{R"({"fail":["vipConsume"]})", false, false}}) {
        SCOPED_TRACE(std::string(c.control) + (c.leaveAgain ? " leave" : " confirm"));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        // Read anew in each pass, because a pass that ends in a settlement leaves the card 10
        // lower: the passes start at 300, 300, 290 and 290.
        const QString start = card(StoredValue).first;
        const QString less = (*Currency::parse(start) - Currency::fromYuan(10)).toText();
        const int row = addRow(QStringLiteral("会员卡(储值卡)"), QStringLiteral("10"), StoredValue);
        ASSERT_TRUE(ChargeMemberPayments(rio, Bill).ok());
        ASSERT_EQ(card(StoredValue).first, less);

        ASSERT_TRUE(control(QString::fromLatin1(c.control)));
        Result lost = ReverseChargedOpenRows(rio, Bill);
        ASSERT_FALSE(lost.ok());
        EXPECT_EQ(lost.message(), QStringLiteral("会员卡已扣款，撤销失败：") + ConnectFailed);
        EXPECT_EQ(record(row).state, State::Reversing);
        // The card already shows the difference that the caller could not see: back at the start
        // if the call was carried out, otherwise still 10 lower.
        EXPECT_EQ(card(StoredValue).first, c.applied ? start : less);
        ASSERT_TRUE(DropUnsettledPayments(Bill));
        ASSERT_EQ(count(QStringLiteral("select count(*) as n from fkd where zj = ?"), {row}), 1);
        ASSERT_TRUE(control(QStringLiteral(R"({"reset":true})")));

        if (c.leaveAgain) {
            // If the money is already back, only the row is removed; if not, it is given back now.
            // Either way the card ends at the start amount.
            ASSERT_TRUE(ReverseChargedOpenRows(rio, Bill));
            EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where zj = ?"), {row}), 0);
            EXPECT_EQ(card(StoredValue).first, start);
        } else {
            auto settled = ChargeMemberPayments(rio, Bill);
            ASSERT_TRUE(settled.ok()) << settled.message().toStdString();
            EXPECT_EQ(record(row).state, State::Charged);
            EXPECT_EQ(card(StoredValue).first, less); // charged again only when it had been given back
            ASSERT_EQ(settled.value().charges.size(), 1);
            // The balance before the charge is the same whether the card was charged a second time
            // or the first charge was simply kept.
            EXPECT_EQ(settled.value().charges[0].balanceBefore.toText(), start);
        }
    }
}

// The TEST_P bodies above run only through an instantiation of their suite, so this line must stay
// with the fixture.
PELLAGO_ON_BOTH_ENGINES(MemberChargesTest);

// Builds a member reply of the given length. The count must be above 17, because the assignments
// below replace existing elements and do not extend the array.
QJsonArray memberValues(int count)
{
    QJsonArray row;
    // The blanks around each text show that the parser trims: " v0 " has to come out as "v0".
    for (int i = 0; i < count; ++i)
        row.append(QStringLiteral(" v%1 ").arg(i));
    // The parser finds fields by position alone. The positions overwritten here are those it reads
    // as numbers: 4 is the balance, 5 the points, 12 the discount rate and 17 the valid flag.
    row[4] = QStringLiteral("12.34");
    row[5] = QStringLiteral("7.5");
    row[6] = QStringLiteral("3");
    row[7] = QStringLiteral("1");
    row[12] = QStringLiteral("0.85");
    row[14] = QStringLiteral("2");
    row[16] = QStringLiteral("4");
    row[17] = QStringLiteral("0");
    return row;
}

TEST(VipMemberTest, ARecordIsParsedFrom35ValuesAndRefusedWithFewer)
{
    TVipMemberData member;
    // The cleared defaults of 10, 10 and 1 differ from the 3, 1 and 0 in the reply, so the later
    // checks prove that the values were really read.
    ClearVipMember(member);
    EXPECT_EQ(member.intLimitTime, 10);
    EXPECT_EQ(member.intPasswordLimit, 10);
    EXPECT_EQ(member.intValid, 1);

    ASSERT_TRUE(ParseVipMember(memberValues(35), member));
    EXPECT_EQ(member.strVipNo, QStringLiteral("v0"));
    EXPECT_EQ(member.strCardNo, QStringLiteral("v1"));
    EXPECT_EQ(member.douSurplusMoney.toText(), QStringLiteral("12.34"));
    EXPECT_EQ(member.douSurplusCredists.toText(), QStringLiteral("7.5"));
    EXPECT_EQ(member.intLimitTime, 3);
    EXPECT_EQ(member.intPasswordLimit, 1);
    EXPECT_EQ(member.strPassword, QStringLiteral("v8"));
    EXPECT_DOUBLE_EQ(member.douDiscountRate, 0.85);
    EXPECT_DOUBLE_EQ(member.douCreditsRate, 2);
    EXPECT_EQ(member.intUseTime, 4);
    EXPECT_EQ(member.intValid, 0);
    EXPECT_EQ(member.strVipPrice, QStringLiteral("v27"));
    EXPECT_EQ(member.strRemark, QStringLiteral("v33"));
    EXPECT_EQ(member.strSpare, QStringLiteral("v34"));

    const TVipMemberData kept = member;
    // One value too few, a plain text and a null. A refused reply must leave the member as it was,
    // so the caller never holds a half-filled record.
    for (const QJsonValue& bad :
         {QJsonValue(memberValues(34)), QJsonValue(QStringLiteral("V0001")), QJsonValue()}) {
        Result refused = ParseVipMember(bad, member);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), QStringLiteral("服务器返回数据错误！"));
        EXPECT_EQ(member.strVipNo, kept.strVipNo);
    }
    QJsonArray notANumber = memberValues(35);
    // The length is right here; a balance that is no number is enough for a refusal.
    notANumber[4] = QStringLiteral("abc");
    EXPECT_FALSE(ParseVipMember(notANumber, member).ok());
}

TEST(CardChargeRecordTest, ARecordReadsBackAsWrittenAndAnythingElseIsNoRecord)
{
    using State = CardChargeRecord::State;
    // None is missing from the list because it has no text to read back: it is written as an empty
    // string, checked below.
    for (State state : {State::Sent, State::Charged, State::Reversing}) {
        const CardChargeRecord written{state,
                                       *Currency::parse(u"1000.5"),
                                       *Currency::parse(u"-2.25"),
                                       QStringLiteral("8800|0001"),
                                       QStringLiteral("金卡"),
                                       QStringLiteral("王|金华")};
        // The separator is dropped from the card number, so 8800|0001 is stored as 88000001. The
        // name comes last and takes the rest of the text, which is why 王|金华 keeps its own
        // separator.
        const CardChargeRecord read = CardChargeRecord::parse(written.toText());
        EXPECT_EQ(read.state, state);
        EXPECT_EQ(read.balance.toText(), QStringLiteral("1000.5"));
        EXPECT_EQ(read.points.toText(), QStringLiteral("-2.25"));
        EXPECT_EQ(read.cardNo, QStringLiteral("88000001")); // the separator never enters a card number
        EXPECT_EQ(read.cardType, QStringLiteral("金卡"));
        EXPECT_EQ(read.memberName, QStringLiteral("王|金华"));
    }
    EXPECT_TRUE(CardChargeRecord{}.toText().isEmpty());
    // Null, empty, a balance that is no number, an unknown state word and too few fields all read
    // as None, that is, as a row never charged.
    for (const QVariant& text :
         {QVariant(), QVariant(QString()), QVariant(QStringLiteral("charged|x|0|||")),
          QVariant(QStringLiteral("paid|1|1|c|t|n")), QVariant(QStringLiteral("sent|1|1"))})
        EXPECT_EQ(CardChargeRecord::parse(text).state, State::None) << text.toString().toStdString();
}

// A suite of its own on the plain base fixture, since these tests need no payment rows.
class LookUpTest : public CloudShopDbTest
{
};

TEST_P(LookUpTest, ALookUpGivesTheMemberOrTheTextForTheCashier)
{
    TTransferInfoService rio;
    auto gold = LookUpVipMember(rio, QStringLiteral("88000001"), QString());
    ASSERT_TRUE(gold.ok()) << gold.message().toStdString();
    EXPECT_EQ(gold.value().strVipName, QStringLiteral("王金华"));
    // The card and serial numbers are left empty, so the member is found by the last argument
    // alone.
    EXPECT_EQ(LookUpVipMember(rio, QString(), QString(), QStringLiteral("13900000002")).value().strVipNo,
              QStringLiteral("V0002"));
    EXPECT_EQ(LookUpVipMember(rio, QStringLiteral("nobody"), QString()).message(),
              QStringLiteral("会员卡不存在"));

    // A well-formed reply that reports success but carries 34 values, one fewer than the parser
    // requires.
    const QString shortRow =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("result"), QStringLiteral("0")},
                                                    {QStringLiteral("message"), QStringLiteral("查询成功")},
                                                    {QStringLiteral("data"), QJsonArray{memberValues(34)}}})
                              .toJson(QJsonDocument::Compact));
    // Success with an empty data list counts as a data error too, not as a card that does not
    // exist.
    for (const QString& reply : {QString(), QStringLiteral("not json"), shortRow,
                                 QStringLiteral(R"({"result":"0","message":"","data":[]})")}) {
        QJsonObject canned{
            {QStringLiteral("reply"), QJsonObject{{QStringLiteral("queryOnevipMember"), reply}}}};
        ASSERT_TRUE(cloud.control(QJsonDocument(canned).toJson()));
        EXPECT_EQ(LookUpVipMember(rio, QStringLiteral("88000001"), QString()).message(),
                  QStringLiteral("服务器返回数据错误！"))
            << reply.toStdString();
    }
    // The reset removes the canned replies, which would otherwise still be in place. The limit of
    // 300 set next is far below the 4000 delay, so the look-up ends as a connection failure
    // instead of a data error.
    ASSERT_TRUE(cloud.control(R"({"reset":true,"slow":{"queryOnevipMember":4000}})"));
    rio.setTimeoutMs(300);
    EXPECT_EQ(LookUpVipMember(rio, QStringLiteral("88000001"), QString()).message(),
              QStringLiteral("服务器连接失败！"));
}

PELLAGO_ON_BOTH_ENGINES(LookUpTest);

} // namespace
