/*
 * Runs SendOutCounterSale against a real database and reads the tables back to see what a counter
 * sale becomes once it is sent out. The tests set the global settings, ring up lines with ringUp,
 * pass the delivery details built by sale and compare lines, sc record, stock, kitchen tickets and
 * next bill number. Delivery tickets land in a recorder held by the fixture; only the last test
 * puts the real routine back and reads what CUPS received. Settings and bill numbers are globals,
 * so a test has to set the ones it depends on before the call.
 */
#include "DeliverySendOut.h"

#include "CupsTestQueues.h"
#include "DeliveryFixture.h"
#include "DeliveryRecords.h"
#include "GlobalVal.h"
#include "PrintService.h"
#include "SendOutAdjustments.h"
#include "untDataBase.h"

namespace {

class CounterSendOutTest : public DeliveryTest
{
protected:
    void SetUp() override
    {
        DeliveryTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetPrintRoutine(QStringLiteral("bwmscd"),
                        [this](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
                            // The mode is a global that can change again after printing, so its
                            // value is recorded together with the bill number at the moment the
                            // routine runs.
                            tickets.append(in.eddh + u'|' + GstrPrintOrPreview);
                            return TicketsQueued{};
                        });
        // This is the printer that ringUp names in KitchenPrinting, so the kitchen ticket finds a
        // width for it.
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                                 {QStringLiteral("厨房"), QStringLiteral("80")}));
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        RestorePrintRoutines();
        DeliveryTest::TearDown();
    }

    // The counter's sale 00000011: two portions of the chicken, a soup sent back (-1), a soup to the kitchen.
    void ringUp(const QString& odd = QStringLiteral("00000011"), int waterNo = 1)
    {
        CounterLine chicken;
        chicken.odd = odd;
        chicken.waterNo = waterNo;
        chicken.number = 2;
        addLine(chicken);
        CounterLine back = chicken;
        back.product = QStringLiteral("10002");
        back.name = QStringLiteral("酸辣汤");
        back.number = -1;
        back.price = QStringLiteral("6");
        addLine(back);
        CounterLine soup = back;
        soup.number = 3;
        // The key of this row is kept because the returned soup has the same product number; only
        // the three portions get a kitchen printer, which makes one dyrw row per sale.
        const qint64 zj = addLine(soup);
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set KitchenPrinting = ? where zj = ?"),
                            {QStringLiteral("厨房"), zj}));
    }
    TCounterSendOut sale(const QString& odd = QStringLiteral("00000011"))
    {
        TCounterSendOut s;
        s.oddNumbers = odd;
        // The blanks around the name, and around the address below, are deliberate: the tests
        // expect both without them in the lines, the sc record and the printed text.
        s.customer = QStringLiteral(" 李四 ");
        s.tel = QStringLiteral("0571-1");
        s.mobile = QStringLiteral("13800000000");
        s.address = QStringLiteral(" 人民路8号 ");
        s.courierNo = QStringLiteral("0201");
        s.courierName = QStringLiteral("小刘");
        // The lines of ringUp come to this amount: 2 x 10 for the chicken, -1 x 6 for the returned
        // soup and 3 x 6 for the other soup make 32.
        s.shownMoney = QStringLiteral("32");
        s.shownPaidIn = QStringLiteral("32");
        return s;
    }
    QString stock(const QString& product, const QString& column = QStringLiteral("Stock"))
    {
        // Going through a double drops trailing decimals, so "48.0000" and "48" both read as "48"
        // whichever engine answers.
        return QString::number(
            field(QStringLiteral("sp"), column, QStringLiteral("ProductNo = ?"), {product}).toDouble());
    }

    QStringList tickets;
};

// The whole send-out: the lines stamped and marked, one unpaid sc row, the stock taken (a returned dish comes
// back), the kitchen tickets when kitchen printing is on, the counter's next bill, the delivery tickets
// GintReceiptNumber times printed directly.
TEST_P(CounterSendOutTest, ASaleIsSentOutWhole)
{
    const struct
    {
        // The three cases cover kitchen printing on without warehouses, a warehouse in use with no
        // code set, and a warehouse with its code given; the receipts run through 1, 0 and 2.
        int kitchenPrint;
        int receipts;
        int warehouses;
        const char* warehouse;
    } cases[] = {{1, 1, 0, ""}, {0, 0, 1, ""}, {0, 2, 1, "01"}};
    for (const auto& c : cases) {
        // The receipt count differs in all three cases, so it is enough to tell which one failed.
        SCOPED_TRACE(c.receipts);
        // The same bill number is rung up again in the next pass, so lines, sc rows, kitchen
        // tickets, stock and recorded tickets all start over; otherwise the counts and the 48
        // below would add up across passes.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from sc")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from dyrw")));
        ASSERT_TRUE(ExecSql(QStringLiteral("update sp set Stock = 50, kc01 = 50")));
        tickets.clear();
        GintIsKitchenPrint = c.kitchenPrint;
        GintReceiptNumber = c.receipts;
        GintIsWarehouses = c.warehouses;
        GstrOutboundWarehouse = QString::fromLatin1(c.warehouse);
        // The mode starts as "yl" while the recorder is expected to see "dy", which shows that the
        // send-out switches the mode itself before it prints.
        GstrPrintOrPreview = QStringLiteral("yl");
        ringUp();

        auto done = SendOutCounterSale(sale());
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        // All three lines, the returned one included, carry the same stamp, and IsOrder follows
        // the kitchen printing setting.
        EXPECT_EQ(
            rows(QStringLiteral(
                     "select GuestInfo, ServicerNo, ServicerName, StartTime, bs3, IsOrder from xsmx "
                     "order by zj"),
                 {},
                 {QStringLiteral("GuestInfo"), QStringLiteral("ServicerNo"), QStringLiteral("ServicerName"),
                  QStringLiteral("StartTime"), QStringLiteral("bs3"), QStringLiteral("IsOrder")}),
            QStringList(3, QStringLiteral("李四|0201|小刘|2024-05-01 12:00:00|送餐|") +
                               QString::number(c.kitchenPrint)));
        // If no row was written, value(0) gives an empty string, so the comparison fails instead
        // of reading past the list. The replace evens out an engine that returns money with four
        // decimals.
        EXPECT_EQ(rows(QStringLiteral("select * from sc"), {},
                       {QStringLiteral("DateTime"), QStringLiteral("OddNumbers"), QStringLiteral("MachineNo"),
                        QStringLiteral("Money"), QStringLiteral("PaymentStatus"),
                        QStringLiteral("CashierName"), QStringLiteral("ServiceNo"),
                        QStringLiteral("ServiceName"), QStringLiteral("Customer"), QStringLiteral("Tel"),
                        QStringLiteral("phone"), QStringLiteral("Address"), QStringLiteral("Remarks")})
                      .value(0)
                      .replace(QStringLiteral("32.0000"), QStringLiteral("32")),
                  QStringLiteral(
                      "2024-05-01 12:00:00|00000011|001|32|未收|王收银|0201|小刘|李四|0571-1|13800000000|"
                      "人民路8号|"));
        EXPECT_EQ(count(QStringLiteral("sc")), 1);
        // Two portions of the chicken leave 48 of 50.
        EXPECT_EQ(stock(QStringLiteral("10001")), QStringLiteral("48"));
        EXPECT_EQ(stock(QStringLiteral("10002")), QStringLiteral("48")); // 3 out, 1 back
        // The warehouse column moves along with Stock only when warehouses are in use; without
        // them it keeps its 50.
        EXPECT_EQ(stock(QStringLiteral("10002"), QStringLiteral("kc01")),
                  c.warehouses ? QStringLiteral("48") : QStringLiteral("50"));
        // In the second case the code was empty before the call, so this also shows that an empty
        // code ends up as "01" in the global.
        if (c.warehouses) {
            EXPECT_EQ(GstrOutboundWarehouse, QStringLiteral("01"));
        }
        EXPECT_EQ(count(QStringLiteral("dyrw")), c.kitchenPrint);
        EXPECT_EQ(done.value().counter.oddNumbers, QStringLiteral("00000012"));
        EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("00000012"));
        EXPECT_EQ(GintFastFoodWaterNo, 2);
        EXPECT_EQ(done.value().counter.dailyNumber, QStringLiteral("00008"));
        // With zero receipts the expected list is empty, so an unwanted ticket fails here too.
        EXPECT_EQ(tickets, QStringList(c.receipts, QStringLiteral("00000011|dy")));
        EXPECT_TRUE(done.value().notice.isEmpty()) << done.value().notice.toStdString();
    }
}

// The change of the pole display: the bill's change rows, not a voucher's.
TEST_P(CounterSendOutTest, TheChangeComesFromTheBillsChangeRows)
{
    ringUp();
    // Only the first row may count: the second is negative but a voucher, the third is cash but
    // positive. The sign is turned, so -3.5 becomes a change of 3.50.
    for (const auto& [method, money] :
         {std::pair{"现金", "-3.5"}, std::pair{"代金券", "-10"}, std::pair{"现金", "50"}})
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("fkd"),
            {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney")},
            {QStringLiteral("00000011"), QString::fromUtf8(method), QString::fromLatin1(money)}));
    auto done = SendOutCounterSale(sale());
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done.value().change.toString(2), QStringLiteral("3.50"));
}

// A failure on the way writes nothing: a refused delivery record, a warehouse code that is not digits or
// names no stock column.
TEST_P(CounterSendOutTest, AFailureWritesNothing)
{
    // Kitchen printing and one receipt are switched on so that the empty dyrw table and ticket
    // list below mean something; with both off they would be empty anyway.
    GintIsKitchenPrint = 1;
    GintReceiptNumber = 1;
    ringUp();
    const QStringList before = rows(QStringLiteral("select * from xsmx order by zj"), {},
                                    {QStringLiteral("GuestInfo"), QStringLiteral("StartTime"),
                                     QStringLiteral("bs3"), QStringLiteral("IsOrder")});

    const struct
    {
        int warehouses;
        const char* warehouse;
        bool refuseSc;
        // An empty text means the message is not compared, because in that case the refusal comes
        // from the database trigger.
        const char* text;
    } cases[] = {
        {0, "", true, ""}, {1, "A1", false, "出库仓库编号无效！"}, {1, "02", false, "出库仓库编号无效！"}};
    for (const auto& c : cases) {
        GintIsWarehouses = c.warehouses;
        GstrOutboundWarehouse = QString::fromLatin1(c.warehouse);
        if (c.refuseSc)
            refuse(QStringLiteral("sc"), QStringLiteral("BEFORE INSERT"));
        auto done = SendOutCounterSale(sale());
        ASSERT_FALSE(done.ok()) << c.warehouse;
        if (*c.text) {
            EXPECT_EQ(done.message(), QString::fromUtf8(c.text));
        }
        if (c.refuseSc) {
            // SQLite drops a trigger by its name alone, while PostgreSQL also wants the table. It
            // has to go before the next case, which must fail for its warehouse code and not for
            // the trigger.
            ASSERT_TRUE(ExecSql(engine() == DbEngine::SQLite ? QStringLiteral("drop trigger stop")
                                                             : QStringLiteral("drop trigger stop on sc")));
        }
        // The lines are rung up once and compared with the same snapshot after each case, so a
        // partial write in one case would also show in the following ones.
        EXPECT_EQ(rows(QStringLiteral("select * from xsmx order by zj"), {},
                       {QStringLiteral("GuestInfo"), QStringLiteral("StartTime"), QStringLiteral("bs3"),
                        QStringLiteral("IsOrder")}),
                  before);
        EXPECT_EQ(count(QStringLiteral("sc")), 0);
        EXPECT_EQ(count(QStringLiteral("dyrw")), 0);
        EXPECT_EQ(stock(QStringLiteral("10001")), QStringLiteral("50"));
        EXPECT_EQ(stock(QStringLiteral("10001"), QStringLiteral("kc01")), QStringLiteral("50"));
        EXPECT_TRUE(tickets.isEmpty());
        // The next bill number is not drawn either, so a failed send-out leaves the counter where
        // it was.
        EXPECT_TRUE(GstrFastFoodOddNumbers.isEmpty());
    }
}

// After a held sale was taken up, the confirmation sends out that sale, not the counter's next bill: its
// lines, its stock, its sc row and its surcharge, and the list shows it.
TEST_P(CounterSendOutTest, AHeldSaleTakenUpIsTheOneSentOut)
{
    // The counter already stands at bill 14, while the bill to be sent out is 12; code that took
    // the number from these globals would pick the wrong lines.
    GstrFastFoodOddNumbers = QStringLiteral("00000014");
    GintFastFoodWaterNo = 4;
    ringUp(QStringLiteral("00000012"), 2);
    CounterLine next;
    next.odd = QStringLiteral("00000014");
    next.waterNo = 4;
    addLine(next);

    TSendOutSurcharge surcharge;
    surcharge.oddNumbers = QStringLiteral("00000012");
    surcharge.itemText = QStringLiteral("01|打包费");
    surcharge.amountText = QStringLiteral("2");
    auto added = AddSendOutSurcharge(surcharge, {}, {});
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    // The 2 for packing is added to the 32 of the held sale.
    EXPECT_EQ(added.value().paidIn.toString(2), QStringLiteral("34.00"));

    auto done = SendOutCounterSale(sale(QStringLiteral("00000012")));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    // The surcharge is the last row because it was inserted after the line of bill 14, yet it
    // carries bill 12 and its water number 2 and is marked for delivery like the rest.
    EXPECT_EQ(rows(QStringLiteral("select OddNumbers, WaterNo, ProductNo, bs3 from xsmx order by zj"), {},
                   {QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"), QStringLiteral("ProductNo"),
                    QStringLiteral("bs3")}),
              (QStringList{QStringLiteral("00000012|2|10001|送餐"), QStringLiteral("00000012|2|10002|送餐"),
                           QStringLiteral("00000012|2|10002|送餐"), QStringLiteral("00000014|4|10001|"),
                           QStringLiteral("00000012|2|99901|送餐")}));
    EXPECT_EQ(field(QStringLiteral("sc"), QStringLiteral("OddNumbers"), QStringLiteral("zj > ?"), {0}),
              QStringLiteral("00000012"));
    // Only the two portions of bill 12 are gone; the chicken on bill 14 still waits for its own
    // send-out.
    EXPECT_EQ(stock(QStringLiteral("10001")), QStringLiteral("48"));
    TQuery list;
    OpenDeliveryList(list, GstrMachineNo);
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.fieldString(QStringLiteral("单号")), QStringLiteral("00000012"));
    // The list shows 34.00 although sale passed 32 as the shown amount, so the surcharge line is
    // part of the total.
    EXPECT_EQ(list.fieldMoney(QStringLiteral("实收合计")).toString(2), QStringLiteral("34.00"));
}

// The delivery tickets as the courier gets them, printed on the bill printer of the private scheduler: with
// kitchen printing off they list the dishes too.
TEST_P(CounterSendOutTest, TheDeliveryTicketsReachTheBillPrinter)
{
    CupsTestQueues cups;
    cups.start();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The recorder from SetUp would swallow the tickets, so the real routine comes back before
    // anything is sent out.
    RestorePrintRoutines();
    const QString printer = QStringLiteral("收银 ") + cups.prefix();
    const QString queue = cups.addQueue(QStringLiteral("bill"), printer);
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {printer, QStringLiteral("80")}));
    GstrAccountPrinter = printer;
    GintIsKitchenPrint = 0;
    GintReceiptNumber = 2;
    ringUp();
    auto done = SendOutCounterSale(sale());
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_TRUE(done.value().notice.isEmpty()) << done.value().notice.toStdString();
    // Printing runs on after the call has returned, so the test waits for both jobs, one for each
    // receipt, before it reads the text.
    ASSERT_TRUE(CupsTestQueues::waitForCompleted(queue, 2)) << CupsTestQueues::completedJobs(queue);
    const QString text = CupsTestQueues::printedText(queue);
    for (const QString& part :
         {QStringLiteral("外卖送餐单"), QStringLiteral("顾客:李四"), QStringLiteral("地址:人民路8号"),
          QStringLiteral("送餐员:小刘"), QStringLiteral("宫保鸡丁"), QStringLiteral("酸辣汤")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // The printer name is a global and would otherwise carry over into later tests.
    GstrAccountPrinter.clear();
}

// A TEST_P suite runs only when it is instantiated, which happens here. The bodies therefore have
// to hold for both engines, as the two forms of the trigger drop show.
PELLAGO_ON_BOTH_ENGINES(CounterSendOutTest);

} // namespace
