/*
 * Settles take-away sales on a test database through SettleCounterSale and checks what that leaves
 * behind: payment rows in fkd, sale lines in xsmx, stock, queued tickets and the counter's next
 * numbers. The fixture points the shared desk at one sale number and replaces three print routines
 * with recorders, so a test writes lines with counterLine, adds open payments, builds a request
 * and compares the rows as text. Later tests drive the steps around a settlement directly: payment
 * entry, totals and surcharges. Much of the state lives in globals, which is why SetUp gives them
 * known values and TearDown resets them.
 */
#include "CheckOutExtras.h"
#include "CheckOutFixture.h"
#include "CheckOutPayments.h"
#include "DineInSettlement.h"
#include "GlobalVal.h"
#include "OtherTill.h"

#include "Clock.h"
#include "DbConnection.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <thread>

namespace {

// The counter's sale 000000113 (machine 001, water number 13) instead of the table's bill, with the kitchen
// ticket, the dish-check list and the fast-food bill recorded instead of queued.
class CounterSettlementTest : public CheckOutDbTest
{
protected:
    // Runs before each test on top of the base fixture, so a test need only change the globals it
    // is about. The defaults are kitchen printing on, one bill ticket, no warehouses and no limit
    // from GintCheckInputAmount.
    void SetUp() override
    {
        CheckOutDbTest::SetUp();
        // The base SetUp may skip or fail, for instance when an engine is not available, and
        // returning from it does not stop this function. Without the check the code below would go
        // on with a fixture that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An empty serial number with a sale number makes the shared desk describe a counter sale.
        // request and several queries read desk.strOddNumbers, so a test that changes it moves to
        // another sale.
        desk.strSerialNumber.clear();
        desk.strOddNumbers = QStringLiteral("000000113");
        GintCheckInputAmount = 0;
        GintIsKitchenPrint = 1;
        GintReceiptNumber = 1;
        GintIsWarehouses = 0;
        GstrOutboundWarehouse.clear();
        GstrKitchenPayWidth = QStringLiteral("80");
        // The lambda copies routine, a pointer to a string literal that outlives the loop, and
        // keeps this, so the recorders are valid just as long as the fixture.
        for (const char* routine : {"bcf", "bdc", "bkcjzd"})
            SetPrintRoutine(QString::fromLatin1(routine), [this, routine](const PrintServiceInput& in) {
                // The kitchen and dish-check tickets read the sale's open lines: they come before the lines
                // are settled.
                const int open = integer(QStringLiteral("select count(*) from xsmx where OddNumbers = ? and "
                                                        "Checkout = 0"),
                                         {in.eddh});
                // Each entry reads routine:sale:edzh:open lines:mode tag. For example
                // "bcf:000000113::2:kc" is the kitchen ticket with an empty edzh, printed while
                // two lines were still unsettled.
                printed.append(QString::fromLatin1(routine) + u':' + in.eddh + u':' + in.edzh + u':' +
                               QString::number(open) + u':' + BusinessModeTag);
                // Reports one queued ticket, so the settlement carries on as after a successful
                // print although nothing reaches the queue.
                return ResultOf<TicketsQueued>(TicketsQueued{1, {}});
            });
    }
    // Globals outlive the fixture object, so values left here would leak into whichever test runs
    // next in the process. BusinessModeTag is cleared too, although SetUp does not set it, because
    // a settlement with kitchen printing leaves "kc" in it.
    void TearDown() override
    {
        GintIsKitchenPrint = 0;
        GintReceiptNumber = 0;
        GintCheckInputAmount = 0;
        GintIsWarehouses = 0;
        GstrOutboundWarehouse.clear();
        BusinessModeTag.clear();
        CheckOutDbTest::TearDown();
    }

    // A line of the counter's sale, as the take-away screen writes it.
    qint64 counterLine(const QString& product, const char* price, double number, const char* paidIn = nullptr,
                       const QString& daily = QStringLiteral("00041"))
    {
        // price is the price of one unit: "30" with number 2 gives 60, and a negative number makes
        // a return. paidIn stays null unless the line is discounted.
        const qint64 zj = addLine(product, price, number, paidIn);
        setLine(zj, QStringLiteral("WaterNo"), 13);
        setLine(zj, QStringLiteral("Remarks"), QStringLiteral("快餐外卖"));
        // IsOrder 0, three guests and a start at 12:00 are values that a settlement has to change
        // (to 1, 1 and 12:30), so a test can tell that the lines were really rewritten.
        setLine(zj, QStringLiteral("IsOrder"), 0);
        setLine(zj, QStringLiteral("Flag"), QStringLiteral("点菜"));
        setLine(zj, QStringLiteral("PriceMode"), QStringLiteral("售价"));
        setLine(zj, QStringLiteral("GuestNumber"), 3);
        setLine(zj, QStringLiteral("StartTime"), QStringLiteral("2026-12-26 12:00:00"));
        // The daily number sits in bz9 as five digits of text. The settlement derives the
        // counter's next one from it, "00041" giving "00042".
        setLine(zj, QStringLiteral("bz9"), daily);
        return zj;
    }

    // Builds the request for the sale in desk at the time of the call. The callbacks capture this,
    // so a change to adminAnswer after the request is built still takes effect, and the request
    // must not outlive the test.
    TSettlementRequest request(const QString& method, const QString& typed = {})
    {
        TSettlementRequest r;
        r.counter.oddNumbers = desk.strOddNumbers;
        // Number and name are joined by a bar. The part before it, "0102", is what the written
        // payment rows carry as DeskNo.
        r.counter.deskText = QStringLiteral("0102|二号桌");
        r.method = method;
        r.typedAmount = typed;
        r.confirm = [this] {
            // Counts the confirmations so that a test can check how often the cashier was asked,
            // and then agrees.
            ++questions;
            return true;
        };
        r.admin = [this] { return adminAnswer; };
        r.rio = &rio;
        return r;
    }

    // Ticket entries in the order the routines were called, which lets one comparison check both
    // the content and the sequence.
    QStringList printed;
    int questions = 0;
    bool adminAnswer = true;
};

// What the counter does differently from the dine-in settlement, case by case: the limits, the whole-amount
// row, what counts as paid, the rows' and lines' marks.
TEST_P(CounterSettlementTest, TheCountersDifferences)
{
    // One settlement from start to finish. A null refusal means that it must succeed; otherwise
    // the text must match and no line may be settled. rows, priceMode and lineFlag are compared in
    // both outcomes, so a refusal is also checked for leaving no trace.
    struct Case
    {
        const char* name;
        const char* line;   // the sale's one line (Money), and its PaidIn when discounted
        const char* paidIn;
        QList<std::pair<const char*, const char*>> entered; // open rows: method, amount ("部分付款" rows below)
        const char* method;
        const char* typed;
        bool invoice;
        std::vector<const char*> rows; // the payment rows afterwards
        const char* refusal;
        const char* priceMode; // of the line afterwards
        const char* lineFlag;
    };
    // Two of the rows in numbers: 9999.5 typed against 80 due gives a change row of 80 - 9999.5 =
    // -9919.5. "12345.678" has nine characters and therefore counts as 0, so the settlement books
    // the 80 due itself.
    const QList<Case> cases = {
        {"the due limit is inclusive", "2000000", nullptr, {}, "现金", "", false, {"现金 2000000 付款 1"}, nullptr,
         "售价", "点菜"},
        {"above the due limit", "2000000.01", nullptr, {}, "现金", "", false, {}, "消费金额过大无法结账！", "售价",
         "点菜"},
        {"a typed amount below 99999 is added", "80", nullptr, {}, "现金", "9999.5", false,
         {"现金 9999.5 付款 1", "现金 -9919.5 找零 1"}, nullptr, "售价", "点菜"},
        {"a typed amount of 99999 is refused", "80", nullptr, {}, "现金", "99999", false, {}, "输入的金额过大!",
         "售价", "点菜"},
        {"more than seven characters count as 0", "80", nullptr, {}, "现金", "12345.678", false,
         {"现金 80 付款 1"}, nullptr, "售价", "点菜"},
        {"nothing due, nothing paid: no row", "0", nullptr, {}, "现金", "", false, {}, nullptr, "售价", "点菜"},
        {"a discounted line is marked", "100", "80", {}, "微信", "", false, {"微信 80 付款 1"}, nullptr,
         "售价(折)", "点菜"},
        {"the invoice mark on rows and lines", "80", nullptr, {{"现金", "30"}}, "现金", "", true,
         {"现金 30 付款(发票已开) 1", "现金 50 付款(发票已开) 1"}, nullptr, "售价", "点菜(发票已开)"},
        {"a credit shortfall", "80", nullptr, {{"现金", "30"}}, "欠款", "", false,
         {"现金 30 付款 1", "欠款 50 付款 1"}, nullptr, "售价", "点菜"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test database and one sale number, so both tables are emptied first.
        // Rows left from the previous case would count as paid or as due in this one.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // With a quantity of 1 the price is also the line's Money, so the amount in the table is
        // the amount due, or the PaidIn amount where one is given.
        counterLine(QStringLiteral("P1"), c.line, 1, c.paidIn);
        for (const auto& [method, amount] : c.entered)
            addPayment(QString::fromUtf8(method), amount);
        TSettlementRequest r = request(QString::fromUtf8(c.method), QString::fromLatin1(c.typed));
        // Set for all the cases, though just the 欠款 one depends on it: a credit without a customer
        // is refused, as AShortfallNeedsItsRight shows.
        r.creditCustomer = QStringLiteral("王五");
        r.counter.invoiceIssued = c.invoice;
        auto outcome = SettleCounterSale(r);
        if (c.refusal) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.message(), QString::fromUtf8(c.refusal));
            // A refusal must come before any line is marked; a half-settled sale would show up
            // here as a count above 0.
            EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1")), 0);
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
            EXPECT_TRUE(outcome.value().settled);
            EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 0")), 0);
        }
        QStringList expected;
        for (const char* row : c.rows)
            expected.append(QString::fromUtf8(row));
        EXPECT_EQ(paymentRows(), expected);
        EXPECT_EQ(text(QStringLiteral("select PriceMode from xsmx")), QString::fromUtf8(c.priceMode));
        EXPECT_EQ(text(QStringLiteral("select Flag from xsmx")), QString::fromUtf8(c.lineFlag));
    }
}

// The counter counts every row of the sale as paid, single-item settlements too, and turns a part payment into
// a payment; the dine-in bill leaves the single-item row out and books the rest.
TEST_P(CounterSettlementTest, EveryRowOfTheSaleCountsAsPaid)
{
    counterLine(QStringLiteral("P1"), "80", 1);
    // The row is inserted with Checkout 1 because a single-item settlement is already closed. With
    // the 50 below it covers the 80 due (30 + 50), so the cash request finds nothing left to book.
    ASSERT_TRUE(ExecSql(QStringLiteral("insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, Flag, "
                                       "Checkout) values ('', ?, '现金', 30, '单品结账', 1)"),
                        {desk.strOddNumbers}));
    const qint64 part = addPayment(QStringLiteral("微信"), "50");
    ASSERT_TRUE(ExecSql(QStringLiteral("update fkd set Flag = '部分付款' where zj = ?"), {part}));
    auto outcome = SettleCounterSale(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    // No third row appears: had the 30 been left out, a cash row of 30 would follow. The
    // single-item row keeps its flag while the part payment turns into 付款 and is closed.
    EXPECT_EQ(paymentRows(), (QStringList{QStringLiteral("现金 30 单品结账 1"), QStringLiteral("微信 50 付款 1")}));
    // The text names 50 and not 80, so the earlier single-item 30 counts towards the due but is
    // not shown as money taken for this sale.
    EXPECT_EQ(outcome.value().lastSaleText, QStringLiteral("上笔 付款:50 找零:0"));
}

// The settled sale: payment rows and lines stamped with the settlement's time, the lines sent, one guest, the
// stock of both columns in one statement; the kitchen ticket and the dish-check list before the lines were
// settled, the bill tickets after; the next bill and daily number.
TEST_P(CounterSettlementTest, SettlesTheSaleAndMovesTheCounterOn)
{
    // With warehouses on, the sale has to move the warehouse column kc01 as well as Stock. Two
    // bill tickets are asked for so that the repeat can be seen in printed.
    GintIsWarehouses = 1;
    GintReceiptNumber = 2;
    addProduct(QStringLiteral("P1"), 10);
    addProduct(QStringLiteral("P2"), 10);
    // Due is 2 x 30 - 1 x 20 = 40. The open 50 and the typed 20 make 70 paid, so 30 goes back as
    // change.
    counterLine(QStringLiteral("P1"), "30", 2);
    counterLine(QStringLiteral("P2"), "20", -1); // a return
    addPayment(QStringLiteral("微信"), "50");
    auto outcome = SettleCounterSale(request(QStringLiteral("现金"), QStringLiteral("20")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    const TSettlementOutcome& done = outcome.value();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(paymentRows(), (QStringList{QStringLiteral("微信 50 付款 1"), QStringLiteral("现金 20 付款 1"),
                                          QStringLiteral("现金 -30 找零 1")}));
    EXPECT_EQ(done.lastSaleText, QStringLiteral("上笔 付款:70 找零:30"));
    EXPECT_EQ(done.poleAmount, QStringLiteral("30.00"));
    // Three rows match: the change, the typed amount and the 微信 row entered beforehand, so the
    // settlement stamps its time on existing rows too.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where StartTime = '2026-12-26 12:30:00' and "
                                     "PaymentTime = '2026-12-26 12:30:00'")),
              3);
    // The rows the settlement wrote: the typed amount and the change.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from fkd where DeskNo = '0102' and CashierNo = '001' and "
                                     "MachineNo = '001'")),
              2);
    // MethodPayment lists the methods in row order, each closed by a semicolon. 现金 stands there
    // once although both the typed amount and the change are cash rows.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1 and IsOrder = 1 and GuestNumber "
                                     "= 1 and StartTime = '2026-12-26 12:30:00' and CheckoutTime = '2026-12-26 "
                                     "12:30:00' and MethodPayment = '微信;现金;'")),
              2);
    // Stock starts at 10: selling 2 leaves 8, and the return of -1 brings P2 up to 11. Stock and
    // kc01 have to agree, as one statement moves them both.
    EXPECT_EQ(money(QStringLiteral("select Stock from sp where ProductNo = 'P1'")), Currency::fromYuan(8));
    EXPECT_EQ(money(QStringLiteral("select kc01 from sp where ProductNo = 'P1'")), Currency::fromYuan(8));
    EXPECT_EQ(money(QStringLiteral("select kc01 from sp where ProductNo = 'P2'")), Currency::fromYuan(11));
    // SetUp emptied this global, so the "01" that matches column kc01 was filled in along the way.
    EXPECT_EQ(GstrOutboundWarehouse, QStringLiteral("01"));
    // The open-line count proves the order: 2 for the kitchen and dish-check tickets, which would
    // have no open lines to print later, and 0 for both bill tickets, which come after the lines
    // are settled.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("bcf:000000113::2:kc"), QStringLiteral("bdc:000000113:快餐:2:kc"),
                                    QStringLiteral("bkcjzd:000000113:快餐:0:kc"),
                                    QStringLiteral("bkcjzd:000000113:快餐:0:kc")}));
    // The result and the globals must agree on the next sale number, because the screen and the
    // following sale would otherwise use different ones. The water number moves with it, from 13
    // to 14.
    EXPECT_EQ(done.nextOddNumbers, QStringLiteral("000000114"));
    EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("000000114"));
    EXPECT_EQ(GintFastFoodWaterNo, 14);
    EXPECT_EQ(done.nextDailyNumber, QStringLiteral("00042"));
}

// Kitchen tickets only with kitchen printing, bill tickets only when chosen; the daily number starts again after
// "99999".
TEST_P(CounterSettlementTest, TicketsAndTheDailyNumberAcross99999)
{
    // With both switches off the dish-check list is the one ticket left. Its entry ends in an
    // empty mode tag, since "kc" appears just when kitchen printing is on.
    GintIsKitchenPrint = 0;
    GintReceiptNumber = 0;
    counterLine(QStringLiteral("P1"), "30", 1, nullptr, QStringLiteral("99999"));
    auto outcome = SettleCounterSale(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    EXPECT_EQ(printed, QStringList{QStringLiteral("bdc:000000113:快餐:1:")});
    // The number has five digits, so after "99999" it goes to "00001", neither to "100000" nor to
    // "00000".
    EXPECT_EQ(outcome.value().nextDailyNumber, QStringLiteral("00001"));

    // Second sale: three bill tickets are configured but the request turns them off. printTicket
    // therefore has to win over GintReceiptNumber, while the dish-check list is printed
    // regardless.
    printed.clear();
    GintReceiptNumber = 3;
    desk.strOddNumbers = QStringLiteral("000000114");
    counterLine(QStringLiteral("P1"), "30", 1, nullptr, QStringLiteral("00001"));
    TSettlementRequest r = request(QStringLiteral("现金"));
    r.printTicket = false;
    ASSERT_TRUE(SettleCounterSale(r).ok());
    EXPECT_EQ(printed, QStringList{QStringLiteral("bdc:000000114:快餐:1:")});
}

// The dish-check list of a counter without a dish-check printer queues nothing and leaves the settlement's
// transaction whole.
TEST_P(CounterSettlementTest, WithoutADishCheckPrinterTheSaleSettles)
{
    // Puts the real routines back in place of the recorders, because the point here is how the
    // real dish-check routine behaves without a printer.
    RestorePrintRoutines();
    GintIsKitchenPrint = 0;
    GintReceiptNumber = 0;
    counterLine(QStringLiteral("P1"), "30", 1);
    auto outcome = SettleCounterSale(request(QStringLiteral("现金")));
    ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
    // In PostgreSQL one failed statement makes the rest of its transaction fail. The settled row
    // and line therefore show that the ticket code ran no failing statement inside it, and the
    // empty dyrw that nothing was queued.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 30 付款 1")});
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1")), 1);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from dyrw")), 0);
}

// A credit row settles the sale's outside orders with "7", marked or not; only this machine's lines count.
TEST_P(CounterSettlementTest, OutboxRowsOfOutsideOrders)
{
    // The invoice mark changes the flag of the payment rows from 付款 to 付款(发票已开). The credit row
    // must be recognised under both flags, otherwise the outside order would get another outcome
    // once an invoice is issued.
    for (const bool invoice : {false, true}) {
        SCOPED_TRACE(invoice ? "with the invoice mark" : "without");
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from t_wm_order_update")));
        setLine(counterLine(QStringLiteral("P1"), "30", 1), QStringLiteral("bz8"), QStringLiteral("W1"));
        // The second line belongs to the same sale but to machine 002. Its order W2 must not
        // appear in the outbox, so exactly one row, for W1, is expected.
        const qint64 other = counterLine(QStringLiteral("P2"), "10", 1);
        setLine(other, QStringLiteral("bz8"), QStringLiteral("W2"));
        setLine(other, QStringLiteral("MachineNo"), QStringLiteral("002"));
        // Cash covers just a part, which leaves a shortfall for the settlement to book as the 欠款
        // row that this test is about.
        addPayment(QStringLiteral("现金"), "10");
        TSettlementRequest r = request(QStringLiteral("欠款"));
        r.creditCustomer = QStringLiteral("王五");
        r.counter.invoiceIssued = invoice;
        auto outcome = SettleCounterSale(r);
        ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
        auto rows = query(QStringLiteral("select OddNumbers, Status, Flag from t_wm_order_update order by zj"));
        ASSERT_EQ(rows->recordCount(), 1);
        EXPECT_EQ(rows->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("W1"));
        EXPECT_EQ(rows->fieldString(QStringLiteral("Status")), QStringLiteral("7"));
        EXPECT_EQ(rows->fieldString(QStringLiteral("Flag")), QStringLiteral("dd"));
    }
}

// A shortfall booked by "免单" needs the administrator, by "欠款" the signing right and a customer.
TEST_P(CounterSettlementTest, AShortfallNeedsItsRight)
{
    counterLine(QStringLiteral("P1"), "80", 1);
    addPayment(QStringLiteral("现金"), "30");
    adminAnswer = false;
    auto free = SettleCounterSale(request(QStringLiteral("免单")));
    ASSERT_TRUE(free.ok());
    // A declined administrator prompt is not an error: the outcome is ok with settled false.
    // Callers have to look at both, since ok alone does not mean that the sale was closed.
    EXPECT_FALSE(free.value().settled);
    auto noCustomer = SettleCounterSale(request(QStringLiteral("欠款")));
    ASSERT_FALSE(noCustomer.ok());
    EXPECT_EQ(noCustomer.message(), QStringLiteral("请选择签单客户！"));
    // From here a customer is given and the signing right is taken away, so the refusal can have
    // just this one cause.
    GintSigning = 0;
    TSettlementRequest r = request(QStringLiteral("欠款"));
    r.creditCustomer = QStringLiteral("王五");
    auto noRight = SettleCounterSale(r);
    ASSERT_FALSE(noRight.ok());
    EXPECT_EQ(noRight.message(), QStringLiteral("当前收款员没有签单权限！"));
    // After three attempts the cash row is still open (Checkout 0) and stands alone, so none of
    // them booked the missing 50 or closed anything.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 30 付款 0")});
    EXPECT_EQ(integer(QStringLiteral("select count(*) from xsmx where Checkout = 1")), 0);
}

// The counter's payment entry: no due limit, nothing while the due is below 0, 99999 refused either way, one
// open row per method.
TEST_P(CounterSettlementTest, ThePaymentEntry)
{
    counterLine(QStringLiteral("P1"), "1500000", 1);
    // The bill identifies the sale and is built once for the whole test. The entries below still
    // have to follow changes made to the tables afterwards.
    const TCheckOutBill bill = CounterBill(desk.strOddNumbers);
    auto added = AddPayment(bill, CounterPaymentDefaults(), QStringLiteral("现金"), QStringLiteral("50"), {});
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    // The second 50 is added to the open cash row, giving one row of 100 instead of two rows of
    // 50.
    ASSERT_TRUE(AddPayment(bill, CounterPaymentDefaults(), QStringLiteral("现金"), QStringLiteral("50"), {}).ok());
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});
    for (const char* typed : {"99999", "-99999"}) {
        auto refused = AddPayment(bill, CounterPaymentDefaults(), QStringLiteral("现金"), QString::fromLatin1(typed), {});
        if (QByteArray(typed).startsWith('-')) {
            ASSERT_TRUE(refused.ok()); // a negative amount adds nothing
            EXPECT_FALSE(refused.value().added);
        } else {
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.message(), QStringLiteral("付款金额过大!"));
        }
    }
    // Just below the limit, so it is accepted. The limit applies to the typed amount and not to
    // the method's total, which is already 100 and passes 99999 with this entry.
    auto kept = AddPayment(bill, CounterPaymentDefaults(), QStringLiteral("现金"), QStringLiteral("99998.9"), {});
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(kept.value().added);

    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    // Turns the sale into a return with -10 due. The bill was built while 1500000 was due, so a
    // refusal to add shows that AddPayment reads the due afresh.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Money = -10, PaidIn = -10, Number = -1")));
    auto returns = AddPayment(bill, CounterPaymentDefaults(), QStringLiteral("现金"), QStringLiteral("10"), {});
    ASSERT_TRUE(returns.ok());
    EXPECT_FALSE(returns.value().added);
    EXPECT_TRUE(paymentRows().isEmpty());
}

// Vouchers give no change; the totals carry the signed change the pole display shows.
TEST_P(CounterSettlementTest, TheTotalsChange)
{
    counterLine(QStringLiteral("P1"), "80", 1);
    const TCheckOutBill bill = CounterBill(desk.strOddNumbers);
    addPayment(QStringLiteral("现金"), "30");
    auto owed = RecomputeCheckOutTotals(bill);
    ASSERT_TRUE(owed.ok());
    // Change is negative while money is owed: 30 - 80 = -50. The display text takes the opposite
    // sign and so shows what is still to pay as positive.
    EXPECT_EQ((-owed.value().Change).toString(2), QStringLiteral("50.00"));
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
    addPayment(QStringLiteral("代金券"), "100");
    addPayment(QStringLiteral("现金"), "20");
    auto change = RecomputeCheckOutTotals(bill);
    ASSERT_TRUE(change.ok());
    EXPECT_EQ(change.value().showPayText(), QStringLiteral("20"));
    // The voucher covers the 80 due and its surplus of 20 is lost, so just the cash 20 comes back.
    // Counting the voucher in full would give 120 - 80 = 40.
    EXPECT_EQ((-change.value().Change).toString(2), QStringLiteral("-20.00"));
}

// Another till settled the sale meanwhile: the settlement waits for it and then refuses, settling nothing twice.
TEST_P(CounterSettlementTest, ASaleSettledByAnotherTillMeanwhileIsRefused)
{
    counterLine(QStringLiteral("P1"), "80", 1);
    // The waiting part relies on PostgreSQL's row locks and its pg_locks view. Elsewhere the other
    // till's work is simply done beforehand, which still checks the refusal.
    if (engine() != DbEngine::PostgreSQL) {
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Checkout = 1")));
        auto outcome = SettleCounterSale(request(QStringLiteral("现金")));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.message(), QStringLiteral("账单已经变化，请重新结账！"));
        EXPECT_TRUE(paymentRows().isEmpty());
        return;
    }
    // The other till begins its transaction in one run call and commits in a later one, so both
    // calls must reach the same connection. Until the commit its update keeps the sale's line
    // locked.
    OtherTill other;
    other.run([this] {
        QSqlQuery q(DbConnection::forThisThread());
        ASSERT_TRUE(q.exec(QStringLiteral("begin")));
        ASSERT_TRUE(q.prepare(QStringLiteral("update xsmx set Checkout = 1 where OddNumbers = ?")));
        q.addBindValue(desk.strOddNumbers);
        ASSERT_TRUE(q.exec());
    });
    bool sawWaiter = false;
    // SettleCounterSale below blocks this thread on the lock, so the commit has to come from a
    // second one. It waits until a blocked session is seen, which makes sure that the settlement
    // really met the lock and did not just arrive late.
    std::thread release([&] {
        other.run([&] {
            QElapsedTimer waited;
            waited.start();
            // The limit of 20 seconds keeps the test from hanging if the settlement never waits:
            // the commit then happens anyway and the sawWaiter check fails.
            while (!sawWaiter && waited.elapsed() < 20000) {
                // A lock that is not granted means that some session is waiting. The join
                // restricts this to the test's own database, since other databases on the server
                // may have waiters of their own.
                auto n = GetFieldInteger(QStringLiteral("select count(*) as n from pg_locks l join pg_stat_activity a "
                                                        "on a.pid = l.pid where not l.granted and a.datname = "
                                                        "current_database()"),
                                         {}, QStringLiteral("n"));
                sawWaiter = n.ok() && n.value() > 0;
                if (!sawWaiter)
                    QThread::yieldCurrentThread();
            }
            QSqlQuery q(DbConnection::forThisThread());
            EXPECT_TRUE(q.exec(QStringLiteral("commit")));
        });
    });
    auto outcome = SettleCounterSale(request(QStringLiteral("现金"), QStringLiteral("100")));
    // Joined before the first ASSERT, because an early return would destroy a thread that is still
    // joinable and end the process. It also makes reading sawWaiter here free of a race.
    release.join();
    EXPECT_TRUE(sawWaiter);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), QStringLiteral("账单已经变化，请重新结账！"));
    // The typed 100 was stored before the refusal and stays as an open row. No change row of -20
    // is written, as that belongs to the settlement that did not happen.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 100 付款 0")});
}

// A surcharge goes to the sale being settled, with its own water and daily number, also when the counter has
// moved on (a held sale taken up).
TEST_P(CounterSettlementTest, ASurchargeJoinsTheSaleBeingSettled)
{
    counterLine(QStringLiteral("P1"), "80", 1);
    // The counter now stands at another sale and water number. If the surcharge took its numbers
    // from these globals, it would get 20 and 000000120 instead of the sale's own.
    GintFastFoodWaterNo = 20;
    GstrFastFoodOddNumbers = QStringLiteral("000000120");
    ASSERT_TRUE(InsertRecord(QStringLiteral("jsxm"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("ProjectName"),
                              QStringLiteral("DefautMoney")},
                             {QStringLiteral("01"), QStringLiteral("服务费"), 5}));
    // Three steps in a fixed order: the site collects the sale's own numbers, the line is prepared
    // from the site, and the prepared line is then appended.
    auto site = CounterSurchargeSite(desk.strOddNumbers, QStringLiteral("0102"), QStringLiteral("二号桌"));
    ASSERT_TRUE(site.ok()) << site.message().toStdString();
    auto line = PrepareSurchargeByAmount(site.value(), QStringLiteral("01|服务费"), QStringLiteral("5"));
    ASSERT_TRUE(line.ok()) << line.message().toStdString();
    ASSERT_TRUE(AppendSurchargeLine(line.value()).ok());
    auto added = query(QStringLiteral("select OddNumbers, WaterNo, bz9, SerialNumber, Remarks, GuestNumber from xsmx "
                                      "where ProductNo = '99901'"));
    ASSERT_EQ(added->recordCount(), 1);
    EXPECT_EQ(added->fieldString(QStringLiteral("OddNumbers")), desk.strOddNumbers);
    // 13 and "00041" are the values counterLine gave the sale, so they come from its lines and not
    // from the counter's current state.
    EXPECT_EQ(added->fieldInteger(QStringLiteral("WaterNo")), 13);
    EXPECT_EQ(added->fieldString(QStringLiteral("bz9")), QStringLiteral("00041"));
    EXPECT_EQ(added->fieldString(QStringLiteral("SerialNumber")), QStringLiteral("0102"));
    EXPECT_EQ(added->fieldString(QStringLiteral("Remarks")), QStringLiteral("快餐外卖"));
    EXPECT_EQ(added->fieldInteger(QStringLiteral("GuestNumber")), 1);
    auto settled = SettleCounterSale(request(QStringLiteral("现金")));
    ASSERT_TRUE(settled.ok()) << settled.message().toStdString();
    // The surcharge is part of what is due when the sale is settled: 80 + 5 = 85 in one cash row.
    EXPECT_EQ(paymentRows(), QStringList{QStringLiteral("现金 85 付款 1")});
}

// TEST_P bodies do not run until the suite is instantiated. This supplies the database engines,
// and engine() tells a test which one it is running on.
PELLAGO_ON_BOTH_ENGINES(CounterSettlementTest);

} // namespace
