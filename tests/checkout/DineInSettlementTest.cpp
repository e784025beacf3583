/*
 * Settles dine-in bills in a test database and checks what that leaves in the payments, the bill's
 * lines, the stock, the table, the outbox and the ticket. A test adds lines and payments, builds a
 * request, calls SettleDineInBill and reads the tables back. There are three outcomes: settled,
 * stopped by the user (ok, but not settled) and refused with a message. A typed amount is stored
 * before the settling transaction, so its row survives a late refusal or a failure, while the
 * other writes must not. The commit and locking tests need PostgreSQL and skip elsewhere.
 */
#include "CheckOutFixture.h"
#include "DineInSettlement.h"
#include "GlobalVal.h"
#include "OtherTill.h"
#include "ProgramFolder.h"
#include "untPublicConst.h"

#include "Clock.h"
#include "DbConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <thread>

namespace {

class DineInSettlementTest : public CheckOutDbTest
{
protected:
    // Builds a request that agrees to everything and counts how often it is asked. Tests change
    // single fields of the copy they get back.
    TSettlementRequest request(const QString& method, const QString& typed = {})
    {
        TSettlementRequest r;
        // The request points at the fixture's desk, so tests can read the state the settlement
        // leaves in it.
        r.desk = &desk;
        r.method = method;
        r.typedAmount = typed;
        r.confirm = [this] {
            ++questions;
            return true;
        };
        // Returns adminAnswer as it stands when the question is asked, so a test can change it
        // after building the request.
        r.admin = [this] {
            ++adminPrompts;
            return adminAnswer;
        };
        r.rio = &rio;
        return r;
    }

    // Counts over the whole test, not per settlement; a test with several calls has to expect the
    // sum.
    int questions = 0;
    int adminPrompts = 0;
    bool adminAnswer = true;
};

TEST_P(DineInSettlementTest, CompletesThePaymentsAsTheAmountsRequire)
{
    struct Case
    {
        const char* name;
        int decimals;      // int_g_jqd and GintAccurate: 0 gives two decimals, 4 four
        const char* line;  // the bill's one line
        QList<std::pair<const char*, const char*>> entered;
        const char* method;
        const char* typed;
        // With 1, the settlement refuses a bill that is not covered by entered payments; with 0,
        // the chosen method takes over the open rest.
        int inputCheck;
        // Each text gives method, amount, kind and a last number that is 1 on a settled bill and 0
        // on a refused one.
        std::vector<const char*> rows; // the payment rows afterwards
        // A null pointer means that the bill must settle.
        const char* refusal;
    };
    // Differences below 0.01 count as paid: 80 against 80.009 settles even with the check on, and
    // 80 against 79.991 gives no change row. From 0.01 on, a row is written. Change is split by
    // method: for 80 due, a voucher of 100 and cash of 10, the voucher gets -20 and the cash -10,
    // 30 in all.
    const QList<Case> cases = {
        {"cash over the due", 0, "80", {}, "现金", "100", 0, {"现金 100 付款 1", "现金 -20 找零 1"}, nullptr},
        {"vouchers over the due", 0, "80", {{"代金券", "100"}}, "现金", "", 0,
         {"代金券 100 付款 1", "代金券 -20 找零 1"}, nullptr},
        {"vouchers plus cash", 0, "80", {{"代金券", "100"}, {"现金", "10"}}, "现金", "", 0,
         {"代金券 100 付款 1", "现金 10 付款 1", "代金券 -20 找零 1", "现金 -10 找零 1"}, nullptr},
        {"short by 0.009", 4, "80.009", {{"现金", "80"}}, "现金", "", 1, {"现金 80 付款 1"}, nullptr},
        {"short by 0.01", 4, "80.01", {{"现金", "80"}}, "现金", "", 0, {"现金 80 付款 1", "现金 0.01 付款 1"},
         nullptr},
        {"over by 0.009", 4, "79.991", {{"现金", "80"}}, "现金", "", 0, {"现金 80 付款 1"}, nullptr},
        {"over by 0.01", 4, "79.99", {{"现金", "80"}}, "现金", "", 0, {"现金 80 付款 1", "现金 -0.01 找零 1"}, nullptr},
        {"nothing entered, check off", 0, "80", {}, "微信", "", 0, {"微信 80 付款 1"}, nullptr},
        {"nothing entered, check on", 0, "80", {}, "微信", "", 1, {}, "请先输入付款金额！"},
        {"nothing due, check on", 0, "0", {}, "微信", "", 1, {"微信 0 付款 1"}, nullptr},
        {"short, check on", 0, "80", {}, "现金", "30", 1, {"现金 30 付款 0"}, "付款金额不足!"},
        {"free order shortfall", 0, "80", {{"现金", "30"}}, "免单", "", 0, {"现金 30 付款 1", "免单 50 付款 1"},
         nullptr},
        {"free order whole amount", 0, "80", {}, "免单", "", 0, {"免单 80 付款 1"}, nullptr},
        {"credit shortfall", 0, "80", {{"现金", "30"}}, "欠款", "", 0, {"现金 30 付款 1", "欠款 50 付款 1"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bill number, so lines and payments of the case before would
        // otherwise count again.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // Both settings are changed together and set in each case, so no case inherits the
        // precision of the one before.
        GSystenInfo.int_g_jqd = c.decimals;
        GintAccurate = c.decimals;
        GSystenInfo.int_g_jzsrje = c.inputCheck;
        addLine(QStringLiteral("P1"), c.line, 1);
        for (const auto& [method, amount] : c.entered)
            addPayment(QString::fromUtf8(method), amount);
        TSettlementRequest r = request(QString::fromUtf8(c.method), QString::fromLatin1(c.typed));
        // Set for each case, but it matters only for "欠款", which is refused without a customer.
        r.creditCustomer = QStringLiteral("王五");
        auto outcome = SettleDineInBill(r);
        if (c.refusal) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.message(), QString::fromUtf8(c.refusal));
            // A refused bill must keep its line open, even where the typed payment has been
            // stored.
            EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1")), 0);
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
            EXPECT_TRUE(outcome.value().settled);
        }
        QStringList expected;
        for (const char* row : c.rows)
            expected.append(QString::fromUtf8(row));
        // The list is compared in order: entered payments first, then the row that fills the rest,
        // then change.
        EXPECT_EQ(paymentRows(), expected);
    }
}

TEST_P(DineInSettlementTest, TheLastSaleTextAndTheChangeLeaveVouchersOut)
{
    addLine(QStringLiteral("P1"), "80", 1);
    addPayment(QStringLiteral("代金券"), "100");
    addPayment(QStringLiteral("现金"), "10");
    auto outcome = SettleDineInBill(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    // 110 was paid for 80, so the change rows add up to 30. The text names only the 10 in cash, as
    // the voucher's excess of 20 is not handed back as money.
    EXPECT_EQ(outcome.value().lastSaleText, QStringLiteral("上笔[01号桌] 付款:110 找零:10"));
    EXPECT_EQ(outcome.value().poleAmount, QStringLiteral("10.00"));
    EXPECT_EQ(outcome.value().poleIndicator, QStringLiteral("4"));
    EXPECT_EQ(questions, 1);
}

TEST_P(DineInSettlementTest, WritesTheSettledStateOfEveryTable)
{
    // With this setting the settlement depends on the warehouse number in str_g_chkf: 01 goes with
    // the column kc01 checked below, while another test gets a refusal for 07.
    GSystenInfo.int_g_dkf = 1;
    addProduct(QStringLiteral("P1"), 10);
    addProduct(QStringLiteral("P2"), 10);
    // The second argument is the price of one piece, and a negative number is a return: 2 x 30 - 2
    // x 20 + 1 x 45 = 65 due.
    const qint64 a = addLine(QStringLiteral("P1"), "30", 2);
    addLine(QStringLiteral("P2"), "20", -2);
    const qint64 c = addLine(QStringLiteral("P1"), "45", 1);
    // Two lines carry the same order number, one of them with blanks around it. They must give one
    // outbox row, so numbers are trimmed before they are compared.
    setLine(a, QStringLiteral("bz8"), QStringLiteral("W1"));
    setLine(c, QStringLiteral("bz8"), QStringLiteral(" W1 "));
    // Only the later of the two W1 lines has this mode. The outbox row is still expected with
    // "dd", so the mode of the later line does not decide.
    setLine(c, QStringLiteral("PriceMode"), QStringLiteral("自助订单"));
    addPayment(QStringLiteral("微信"), "20");

    // With the 20 entered above, 70 is paid for 65, which leaves 5 in change.
    auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("50")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();

    auto pays = query(QStringLiteral("select * from fkd where OddNumbers = ? order by zj"), {desk.strOddNumbers});
    ASSERT_EQ(pays->recordCount(), 3); // 微信 20, 现金 50, 现金 -5
    // The payment entered earlier is closed together with the rows the settlement adds, and all
    // three get the same time.
    for (pays->first(); !pays->eof(); pays->next()) {
        EXPECT_EQ(pays->fieldInteger(QStringLiteral("Checkout")), 1);
        EXPECT_EQ(pays->fieldString(QStringLiteral("PaymentTime")), QStringLiteral("2026-12-26 12:30:00"));
        EXPECT_EQ(pays->fieldString(QStringLiteral("StartTime")), desk.strStartTime);
    }
    // Positions count from 0, so this is the third and last row, the change. It is stored as a
    // negative amount under the method it is paid back in.
    pays->moveTo(2);
    EXPECT_EQ(pays->fieldString(QStringLiteral("Flag")), QStringLiteral("找零"));
    EXPECT_EQ(pays->fieldMoney(QStringLiteral("PaymentMoney")), yuan("-5"));
    EXPECT_EQ(pays->fieldString(QStringLiteral("CashierName")), QStringLiteral("张三"));
    EXPECT_EQ(pays->fieldString(QStringLiteral("MachineNo")), QStringLiteral("001"));

    auto lines = query(QStringLiteral("select * from xsmx order by zj"));
    ASSERT_EQ(lines->recordCount(), 3);
    for (lines->first(); !lines->eof(); lines->next()) {
        EXPECT_EQ(lines->fieldInteger(QStringLiteral("Checkout")), 1);
        EXPECT_EQ(lines->fieldString(QStringLiteral("CheckoutTime")), QStringLiteral("2026-12-26 12:30:00"));
        // Cash has two rows, 50 and -5, but is named once. The methods stand in the order they
        // were entered, each followed by a semicolon.
        EXPECT_EQ(lines->fieldString(QStringLiteral("MethodPayment")), QStringLiteral("微信;现金;"));
        EXPECT_EQ(lines->fieldString(QStringLiteral("GuestInfo")), QStringLiteral("李先生李先生"));
        EXPECT_EQ(lines->fieldString(QStringLiteral("bz5")), QString());
    }
    // P1: -2 -1, P2: a return of 2 comes back; kc01 alike.
    EXPECT_EQ(integer(QStringLiteral("select Stock from sp where ProductNo = 'P1'")), 7);
    EXPECT_EQ(integer(QStringLiteral("select Stock from sp where ProductNo = 'P2'")), 12);
    EXPECT_EQ(integer(QStringLiteral("select kc01 from sp where ProductNo = 'P1'")), 7);
    EXPECT_EQ(integer(QStringLiteral("select kc01 from sp where ProductNo = 'P2'")), 12);
    EXPECT_EQ(GSystenInfo.str_g_chkf, QStringLiteral("01"));

    auto table = query(QStringLiteral("select * from zzgl where SerialNumber = '01'"));
    EXPECT_EQ(table->fieldInteger(QStringLiteral("Flag")), 4);
    EXPECT_EQ(table->fieldString(QStringLiteral("Status")), QStringLiteral("结账"));
    EXPECT_EQ(table->fieldString(QStringLiteral("CheckoutTime")), QStringLiteral("2026-12-26 12:30:00"));
    // The discount returns to the factor 1.0 and the reduction to zero, so neither carries over to
    // the table's next bill.
    EXPECT_EQ(table->fieldDouble(QStringLiteral("CurDiscounted")), 1.0);
    EXPECT_EQ(table->fieldMoney(QStringLiteral("CurDiscountYHed")), Currency());
    EXPECT_EQ(table->fieldInteger(QStringLiteral("Conflict")), 0);
    // The desk object in memory has to change along with the table's row, since the caller goes on
    // working with it.
    EXPECT_EQ(desk.intFlag, 4);
    EXPECT_EQ(desk.strStatus, QStringLiteral("结账"));

    auto outbox = query(QStringLiteral("select * from t_wm_order_update order by zj"));
    ASSERT_EQ(outbox->recordCount(), 1);
    EXPECT_EQ(outbox->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("W1"));
    // "5" stands for a bill without a credit payment; the outbox test below gets "7" when there is
    // one.
    EXPECT_EQ(outbox->fieldString(QStringLiteral("Status")), QStringLiteral("5"));
    EXPECT_EQ(outbox->fieldString(QStringLiteral("Flag")), QStringLiteral("dd"));
    EXPECT_EQ(outbox->fieldInteger(QStringLiteral("Transmission")), 0);
    EXPECT_EQ(outbox->fieldString(QStringLiteral("UpdateTime")), QStringLiteral("2026-12-26 12:30:00"));
    EXPECT_EQ(outbox->fieldString(QStringLiteral("UpdateType")), QStringLiteral("0"));

    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(tickets[0].eddh, desk.strOddNumbers);
    EXPECT_EQ(tickets[0].edzh, desk.strSerialNumber);
    EXPECT_EQ(tickets[0].edkd, QStringLiteral("80"));
}

TEST_P(DineInSettlementTest, TheFreeTableSettingFreesTheTable)
{
    // With this setting the table goes straight to "空闲" with Flag 0, where it would otherwise stay
    // at "结账" with Flag 4.
    GSystenInfo.int_g_sfzjqt = 1;
    addLine(QStringLiteral("P1"), "80", 1);
    auto outcome = SettleDineInBill(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 0);
    EXPECT_EQ(text(QStringLiteral("select Status from zzgl")), QStringLiteral("空闲"));
    EXPECT_EQ(desk.strStatus, QStringLiteral("空闲"));
}

TEST_P(DineInSettlementTest, OutboxRowsTakeTheStatusFromAnyCreditRowAndComeFromAllSettledLines)
{
    struct Case
    {
        const char* name;
        QList<std::pair<const char*, const char*>> entered;
        const char* status;
    };
    // The last two cases hold the same 50 and 30 in opposite order. Both must give "7", so looking
    // only at the first or the last payment would not do.
    const QList<Case> cases = {{"cash", {{"现金", "80"}}, "5"},
                               {"credit first", {{"欠款", "50"}, {"现金", "30"}}, "7"},
                               {"credit later", {{"现金", "30"}, {"欠款", "50"}}, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from t_wm_order_update")));
        // A line of the bill another till settled earlier, and this till's open line.
        const qint64 earlier = addLine(QStringLiteral("P0"), "5", 1);
        // This line is settled before the call and by another machine. It must still give an
        // outbox row, so the rows come from the whole bill and not only from the lines closed now.
        setLine(earlier, QStringLiteral("Checkout"), 1);
        setLine(earlier, QStringLiteral("MachineNo"), QStringLiteral("002"));
        setLine(earlier, QStringLiteral("bz8"), QStringLiteral("W0"));
        const qint64 open = addLine(QStringLiteral("P1"), "80", 1);
        setLine(open, QStringLiteral("bz8"), QStringLiteral("W1"));
        // The mode gives W1 the flag "zz", while W0, which has none, gets "dd".
        setLine(open, QStringLiteral("PriceMode"), QStringLiteral("自助订单"));
        for (const auto& [method, amount] : c.entered)
            addPayment(QString::fromUtf8(method), amount);
        auto outcome = SettleDineInBill(request(QStringLiteral("现金")));
        ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
        auto outbox = query(QStringLiteral("select OddNumbers, Status, Flag from t_wm_order_update order by zj"));
        QStringList rows;
        // Joins the three columns so that one comparison covers the content, the number and the
        // order of the rows.
        for (outbox->first(); !outbox->eof(); outbox->next())
            rows.append(outbox->fieldString(QStringLiteral("OddNumbers")) + u' ' +
                        outbox->fieldString(QStringLiteral("Status")) + u' ' +
                        outbox->fieldString(QStringLiteral("Flag")));
        const QString s = QString::fromLatin1(c.status);
        EXPECT_EQ(rows, QStringList({QStringLiteral("W0 ") + s + QStringLiteral(" dd"),
                                     QStringLiteral("W1 ") + s + QStringLiteral(" zz")}));
    }
}

TEST_P(DineInSettlementTest, ARefusalLeavesOnlyTheTypedAmountsRow)
{
    addProduct(QStringLiteral("P1"), 10);
    // With the check on, 50 typed against 80 due is too little, and the refusal comes after the
    // typed row has been stored.
    GSystenInfo.int_g_jzsrje = 1;
    addLine(QStringLiteral("P1"), "80", 1);
    auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("50")));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), QStringLiteral("付款金额不足!"));
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 50 付款 0")});
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 1);
    // Stock, table and ticket stay as they were, because the shortfall is found before any of them
    // is touched.
    EXPECT_EQ(integer(QStringLiteral("select Stock from sp")), 10);
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 1);
    EXPECT_TRUE(tickets.isEmpty());
}

TEST_P(DineInSettlementTest, AFailedTransactionLeavesOnlyTheTypedAmountsRow)
{
    addProduct(QStringLiteral("P1"), 10);
    const qint64 line = addLine(QStringLiteral("P1"), "80", 1);
    // The order number is needed for the failure: a line without one gives no outbox row, and the
    // dropped table would not be noticed.
    setLine(line, QStringLiteral("bz8"), QStringLiteral("W1"));
    // The outbox write, the last of the transaction, fails.
    ASSERT_TRUE(ExecSql(QStringLiteral("drop table t_wm_order_update")));
    auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("100")));
    ASSERT_FALSE(outcome.ok());
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_TRUE(outcome.message().startsWith(QStringLiteral("结账失败："))) << outcome.message().toStdString();
    // The typed 100 stays as an unpaid row, but the -20 in change that belongs to the transaction
    // must be rolled back with it.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 1);
    EXPECT_EQ(integer(QStringLiteral("select Stock from sp")), 10);
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 1);
    // The desk in memory must not run ahead of the database: it still shows the open state after
    // the rollback.
    EXPECT_EQ(desk.intFlag, 1);
    EXPECT_TRUE(tickets.isEmpty());
}

TEST_P(DineInSettlementTest, AFailedCommitLeavesOnlyTheTypedAmountsRow)
{
    if (engine() != DbEngine::PostgreSQL)
        GTEST_SKIP() << "a check deferred to the commit needs the server";
    addProduct(QStringLiteral("P1"), 10);
    addLine(QStringLiteral("P1"), "80", 1);
    // The function raises an error whenever it is called, so the trigger below turns any update of
    // the table's row into a failure.
    ASSERT_TRUE(ExecSql(QStringLiteral("create function refuse_settled() returns trigger language plpgsql as "
                                       "$$ begin raise exception 'settled table refused'; end $$")));
    // "initially deferred" moves the trigger to the end of the transaction. The update itself
    // succeeds and the commit is what fails, which a check of the single statements would not
    // notice.
    ASSERT_TRUE(ExecSql(QStringLiteral("create constraint trigger refuse_settled after update on zzgl deferrable "
                                       "initially deferred for each row execute function refuse_settled()")));
    auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("100")));
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.message().startsWith(QStringLiteral("结账失败："))) << outcome.message().toStdString();
    // The result must be the same as after a failed statement: a commit that fails has to be
    // reported, not taken for a settled bill.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 1);
    EXPECT_EQ(integer(QStringLiteral("select Stock from sp")), 10);
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 1);
    EXPECT_EQ(desk.intFlag, 1);
}

TEST_P(DineInSettlementTest, RefusalsBeforeAnythingIsWritten)
{
    // One open line of 80 serves all the blocks; none of them may change it, so they can follow
    // one another.
    addLine(QStringLiteral("P1"), "80", 1);
    {
        SCOPED_TRACE("no method");
        auto outcome = SettleDineInBill(request(QString(), QStringLiteral("100")));
        EXPECT_EQ(outcome.message(), QStringLiteral("请选择付款方式！"));
    }
    {
        SCOPED_TRACE("an unknown warehouse");
        GSystenInfo.int_g_dkf = 1;
        GSystenInfo.str_g_chkf = QStringLiteral("07");
        auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("100")));
        ASSERT_FALSE(outcome.ok());
        EXPECT_FALSE(outcome.message().isEmpty());
        // Switched off again, or the unknown warehouse would refuse the blocks below before they
        // reach their own check.
        GSystenInfo.int_g_dkf = 0;
    }
    {
        SCOPED_TRACE("cancelled question");
        TSettlementRequest r = request(QStringLiteral("现金"), QStringLiteral("100"));
        // Saying no to the question is not an error: the call succeeds and reports that nothing
        // was settled.
        r.confirm = [] { return false; };
        auto outcome = SettleDineInBill(r);
        ASSERT_TRUE(outcome.ok());
        EXPECT_FALSE(outcome.value().settled);
    }
    {
        SCOPED_TRACE("free order refused by the administrator");
        adminAnswer = false;
        auto outcome = SettleDineInBill(request(QStringLiteral("免单")));
        ASSERT_TRUE(outcome.ok());
        EXPECT_FALSE(outcome.value().settled);
        // The administrator was asked once; the blocks before this one use methods that do not
        // need him.
        EXPECT_EQ(adminPrompts, 1);
    }
    {
        SCOPED_TRACE("credit without the signing right");
        GintSigning = 0;
        TSettlementRequest r = request(QStringLiteral("欠款"));
        r.creditCustomer = QStringLiteral("王五");
        EXPECT_EQ(SettleDineInBill(r).message(), QStringLiteral("当前收款员没有签单权限！"));
        // The signing right is given back so that the next block fails for the customer and not
        // for the right.
        GintSigning = 1;
    }
    {
        SCOPED_TRACE("credit without a customer");
        EXPECT_EQ(SettleDineInBill(request(QStringLiteral("欠款"))).message(), QStringLiteral("请选择签单客户！"));
    }
    // Two of these requests typed 100 and were refused, and one was cancelled. Even so there is no
    // payment row, so these checks come before the typed amount is stored.
    EXPECT_TRUE(paymentRows().isEmpty());
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 1);
}

TEST_P(DineInSettlementTest, TheDueLimitIsInclusive)
{
    // 999999 is the largest amount that still settles; one cent more is refused below.
    const qint64 line = addLine(QStringLiteral("P1"), "999999", 1);
    auto settled = SettleDineInBill(request(QStringLiteral("现金")));
    ASSERT_TRUE(settled.ok()) << settled.message().toStdString();

    // The same bill is used again: its payment is deleted and its line reopened, so that only the
    // new amount decides.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    setLine(line, QStringLiteral("Checkout"), 0);
    setLine(line, QStringLiteral("PaidIn"), yuan("999999.01").toDbValue());
    auto refused = SettleDineInBill(request(QStringLiteral("现金")));
    EXPECT_EQ(refused.message(), QStringLiteral("消费金额过大无法结账！"));
    // Counted over both calls: the first asked, the second was refused before it came to the
    // question.
    EXPECT_EQ(questions, 1);
}

TEST_P(DineInSettlementTest, AFreeOrderAsksNoQuestion)
{
    addLine(QStringLiteral("P1"), "80", 1);
    // The whole 80 is already entered as "免单", so nothing is left for the method named in the
    // request.
    addPayment(QStringLiteral("免单"), "80");
    TSettlementRequest r = request(QStringLiteral("现金"));
    // This flag is what suppresses the question; the same request without it would ask once.
    r.freeOrder = true;
    auto outcome = SettleDineInBill(r);
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value().settled);
    EXPECT_EQ(questions, 0);
}

TEST_P(DineInSettlementTest, AFailedTicketLeavesTheBillSettled)
{
    // Replaces the print routine for the ticket with one that fails, so that the error comes after
    // the bill has been settled.
    SetPrintRoutine(QStringLiteral("bfkd"), [](const PrintServiceInput&) -> ResultOf<TicketsQueued> {
        return Result::failure(QStringLiteral("打印失败"));
    });
    addLine(QStringLiteral("P1"), "80", 1);
    auto outcome = SettleDineInBill(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value().settled);
    // The print error is returned in its own field. The caller can report it while ok() and
    // settled still say that the money is booked.
    EXPECT_EQ(outcome.value().ticket.message(), QStringLiteral("打印失败"));
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1")), 1);

    // Reopens the line by hand and removes the payment, so that the same bill can be settled a
    // second time.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Checkout = 0")));
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    TSettlementRequest r = request(QStringLiteral("现金"));
    // Settling must also work when no ticket is asked for.
    r.printTicket = false;
    ASSERT_TRUE(SettleDineInBill(r).ok());
}

TEST_P(DineInSettlementTest, WritesTheStepLog)
{
    // The folder is created first so that the log file has a place to be written to.
    ASSERT_TRUE(QDir().mkpath(GstrDebugDir));
    addLine(QStringLiteral("P1"), "80", 1);
    ASSERT_TRUE(SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("100"))).ok());
    QFile log(GstrDebugDir + QStringLiteral("CheckOut.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(log.readAll());
    QStringList markers;
    for (const QString& line : all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Each line starts with the bill's number and the time, so the steps of different bills
        // can be told apart in one file.
        EXPECT_TRUE(line.startsWith(QStringLiteral("CheckOut---:B001--2026-12-26 12:30:00:000"))) << line.toStdString();
        // Takes the text after the last run of dashes, which is the step's marker.
        markers.append(line.section(QStringLiteral("------"), -1));
    }
    // Compared as a whole and in order, so moving, adding or dropping a step in the settlement
    // means changing this list.
    EXPECT_EQ(markers.join(u' '), QStringLiteral("01 02 03 04 06 07 08 10 11 13 14 15 16 17 18 19error 19 20 21 "
                                                 "22 23 24 25 26"));
    EXPECT_TRUE(all.contains(QStringLiteral(",FOnum:B001,Fwater:7------19")));
}

// Another till adds a line to the bill while this one settles it: the settlement waits for the table's row, then
// finds the bill changed and writes nothing.
TEST_P(DineInSettlementTest, ALineAddedDuringTheSettlementRefusesIt)
{
    if (engine() != DbEngine::PostgreSQL)
        GTEST_SKIP() << "SQLite serialises the whole file; only the server lets the other till in between";
    addLine(QStringLiteral("P1"), "80", 1);
    OtherTill other;
    // Leaves its transaction open on purpose. It is finished later through a second run(), which
    // has to reach the same connection.
    other.run([this] {
        QSqlQuery q(DbConnection::forThisThread());
        ASSERT_TRUE(q.exec(QStringLiteral("begin")));
        // Sets the column to its own value: the data stays as it is, but the row is locked until
        // the transaction ends.
        ASSERT_TRUE(q.prepare(QStringLiteral("update zzgl set Conflict = Conflict where SerialNumber = ?")));
        q.addBindValue(desk.strSerialNumber);
        ASSERT_TRUE(q.exec());
        // Until the commit this line is invisible to other sessions, so the settlement starts from
        // a bill with one line of 80.
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into xsmx (SerialNumber, OddNumbers, ProductNo, Number, Money, "
                                             "PaidIn, Checkout) values (?, ?, 'P9', 1, 12, 12, 0)")));
        q.addBindValue(desk.strSerialNumber);
        q.addBindValue(desk.strOddNumbers);
        ASSERT_TRUE(q.exec());
    });
    bool sawWaiter = false;
    // The commit needs a thread of its own, because this one is held inside SettleDineInBill until
    // the lock is released.
    std::thread release([&] {
        other.run([&] {
            QElapsedTimer waited;
            waited.start();
            // The limit of 20 seconds makes sure that the commit comes even if no waiting session
            // is seen; the test then fails at sawWaiter instead of hanging.
            while (!sawWaiter && waited.elapsed() < 20000) {
                // A session of this test's database waiting for a lock: the settlement, at the table's row.
                auto n = GetFieldInteger(QStringLiteral("select count(*) as n from pg_locks l join pg_stat_activity a "
                                                        "on a.pid = l.pid where not l.granted and a.datname = "
                                                        "current_database()"),
                                         {}, QStringLiteral("n"));
                sawWaiter = n.ok() && n.value() > 0;
                if (!sawWaiter)
                    QThread::yieldCurrentThread();
            }
            QSqlQuery q(DbConnection::forThisThread());
            // Releases the table's row and makes the new line visible in one step, so the
            // settlement goes on with a bill that now has two lines.
            EXPECT_TRUE(q.exec(QStringLiteral("commit")));
        });
    });
    auto outcome = SettleDineInBill(request(QStringLiteral("现金"), QStringLiteral("100")));
    // After the join the other thread has finished, so sawWaiter can be read without a lock.
    release.join();
    EXPECT_TRUE(sawWaiter);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), QStringLiteral("账单已经变化，请重新结账！"));
    // The typed amount was stored before the wait for the row, so it stays; the change of 20 was
    // never booked.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});
    // The line of 80 and the other till's line of 12 are both still open.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 2);
    EXPECT_EQ(integer(QStringLiteral("select Flag from zzgl")), 1);
}

// Runs the tests above for each engine. Those that depend on server behaviour ask engine() and
// skip themselves.
PELLAGO_ON_BOTH_ENGINES(DineInSettlementTest);

} // namespace
