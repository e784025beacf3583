/*
 * Checks how an online order is turned into a delivery of the counter: its lines go to xsmx, a
 * payment to fkd if it is already paid, two rows to sc and one to t_wm_order_update, and the
 * order's own status changes. The fixture plants an order as received, builds the same order as
 * the screen shows it, and notes the bills sent to the ticket routine. The tests then compare the
 * tables row by row, check that a refused order writes nothing, and let two threads compete for
 * one order or for the next numbers. Cases within a test call clear first, so that numbering
 * starts again at bill 00000011.
 */
#include "OnlineSendOut.h"

#include "DeliveryFixture.h"
#include "GlobalVal.h"
#include "PrintService.h"
#include "untDataBase.h"

#include <QThread>

#include <latch>

namespace {

// Shared ground for the send-out tests: clear empties the tables, receive fills the order tables,
// and shown gives the matching input for SendOutOnlineOrder. The order number WM001 ties the last
// two together.
class OnlineSendOutTest : public DeliveryTest
{
protected:
    void SetUp() override
    {
        DeliveryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The real ticket routine is replaced by one that just notes the bill number, so a test
        // can tell how many tickets were asked for and for which bill.
        SetPrintRoutine(QStringLiteral("bwmscd"),
                        [this](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
                            tickets.append(in.eddh);
                            return TicketsQueued{};
                        });
    }
    void TearDown() override
    {
        // The routine set in SetUp holds a pointer to this fixture, so it must be taken out before
        // the fixture goes away.
        RestorePrintRoutines();
        DeliveryTest::TearDown();
    }

    // The order as the receiver leaves it: a dish twice, a set meal (head, then its soup) and a dish the menu
    // does not know; a second order beside it.
    void receive(const QString& payOff, const QString& status = QStringLiteral("客户已确认"))
    {
        // Both orders get the same header, but the dishes below belong to WM001 alone. WM002 is
        // there to show that a send-out leaves other orders untouched. The total of 67 is 2 x 18 +
        // 20 + 0 + 6 = 62 for the dishes plus 5 freight.
        for (const QString& order : {QStringLiteral("WM001"), QStringLiteral("WM002")})
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("t_wm_order_records"),
                {QStringLiteral("orderNum"), QStringLiteral("status"), QStringLiteral("customerName"),
                 QStringLiteral("customerPhone"), QStringLiteral("deliveryAddress"),
                 QStringLiteral("orderTime"), QStringLiteral("payment"), QStringLiteral("totalPrice"),
                 QStringLiteral("freight"), QStringLiteral("payOff"), QStringLiteral("Conflict")},
                {order, status, QStringLiteral("张三"), QStringLiteral("13900000000"),
                 QStringLiteral("西湖路1号"), QStringLiteral("2024-05-01 11:30:00"),
                 QStringLiteral("微信支付"), QStringLiteral("67"), QStringLiteral("5"), payOff, 0}));
        // The set meal's head has no material code of its own, just the set meal code 05, which
        // its soup carries as well. The order of the rows matters, since the soup counts as
        // content because the head comes before it.
        const struct
        {
            const char* code;
            const char* name;
            const char* unit;
            const char* number;
            const char* price;
            const char* remark;
            const char* setMeal;
        } info[] = {
            {"10001", "宫保鸡丁", "份", "2", "18", "少辣", ""},
            {"", "双人套餐", "套", "1", "20", "", "05"},
            {"10002", "酸辣汤", "碗", "1", "0", "", "05"},
            {"77777", "秘制酱", "瓶", "1", "6", "", ""},
        };
        for (const auto& i : info)
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("t_wm_order_info"),
                {QStringLiteral("orderNum"), QStringLiteral("materialCode"), QStringLiteral("materialName"),
                 QStringLiteral("materialUnit"), QStringLiteral("materialNum"),
                 QStringLiteral("materialPrice"), QStringLiteral("status"), QStringLiteral("remark"),
                 QStringLiteral("tcCode")},
                {QStringLiteral("WM001"), QString::fromLatin1(i.code), QString::fromUtf8(i.name),
                 QString::fromUtf8(i.unit), QString::fromLatin1(i.number), QString::fromLatin1(i.price),
                 QStringLiteral("0"), QString::fromUtf8(i.remark), QString::fromLatin1(i.setMeal)}));
    }
    TOnlineOrderShown shown(const QString& status, const QString& courier, const QString& fee)
    {
        TOnlineOrderShown o;
        o.status = status;
        // The blanks around the number must be trimmed by the send-out, or the order would not be
        // found and bz8 would not read WM001.
        o.orderNum = QStringLiteral(" WM001 ");
        o.total = QStringLiteral("67");
        o.customer = QStringLiteral("张三");
        o.phone = QStringLiteral("13900000000");
        o.orderTime = QStringLiteral("2024-05-01 11:30:00");
        o.address = QStringLiteral("西湖路1号");
        o.fee = fee;
        o.remarks = QStringLiteral("多放葱");
        // A courier's number goes with a courier's name. Without a name both stay empty, which is
        // the case where the cashier stands in.
        o.courierNo = courier.isEmpty() ? QString() : QStringLiteral("0201");
        o.courierName = courier;
        return o;
    }
    void clear()
    {
        for (const char* table :
             {"xsmx", "sc", "fkd", "t_wm_order_records", "t_wm_order_info", "t_wm_order_update"})
            ASSERT_TRUE(ExecSql(QStringLiteral("delete from ") + QString::fromLatin1(table)));
        tickets.clear();
    }
    // Counts the rows in the four tables a send-out adds to, so 0 means that a refusal left none
    // behind. The order tables are left out because receive fills them itself.
    int written()
    {
        return count(QStringLiteral("xsmx")) + count(QStringLiteral("sc")) + count(QStringLiteral("fkd")) +
               count(QStringLiteral("t_wm_order_update"));
    }

    // Bill numbers handed to the ticket routine, in the order of the calls.
    QStringList tickets;
};

TEST_P(OnlineSendOutTest, AnOrderBecomesADeliveryOfTheCounter)
{
    GintReceiptNumber = 1;
    // The cases mix what the results depend on: the status picks the closing message, the courier
    // the name on the rows, the fee an extra line, and the pay state whether a payment is written.
    const struct
    {
        const char* status;
        const char* courier;
        const char* fee;
        const char* payOff;
    } cases[] = {
        {"2", "", "0", "已支付"},
        {"4", "小刘", "5", "未支付"},
        {"4", "", "5", "已支付"},
        {"2", "小刘", "0", "未支付"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + c.courier + c.fee + c.payOff);
        clear();
        receive(QString::fromUtf8(c.payOff));
        const QString courier = QString::fromUtf8(c.courier);
        // With no courier chosen the cashier's name is written, while the number stays empty.
        const QString name = courier.isEmpty() ? GstrCashierName : courier;
        const bool fee = QString::fromLatin1(c.fee) != u"0";

        auto done =
            SendOutOnlineOrder(shown(QString::fromLatin1(c.status), courier, QString::fromLatin1(c.fee)));
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        EXPECT_EQ(done.value().oddNumbers, QStringLiteral("00000011"));
        EXPECT_EQ(done.value().message, QString::fromLatin1(c.status) == u"4"
                                            ? QStringLiteral("网络订单送餐完成!")
                                            : QStringLiteral("网络订单接单完成!"));

        const QStringList fields = {
            QStringLiteral("OddNumbers"),   QStringLiteral("WaterNo"),   QStringLiteral("ProductNo"),
            QStringLiteral("ProductName"),  QStringLiteral("Unit"),      QStringLiteral("Money"),
            QStringLiteral("LargeClass"),   QStringLiteral("PriceMode"), QStringLiteral("bs3"),
            QStringLiteral("bz8"),          QStringLiteral("bz9"),       QStringLiteral("ServicerNo"),
            QStringLiteral("ServicerName"), QStringLiteral("GuestInfo"), QStringLiteral("OrderRemarks")};
        QStringList lines = rows(QStringLiteral("select * from xsmx order by zj"), {}, fields);
        // Amounts can read back with four decimals, so 36.0000 is cut to 36 and one expected text
        // serves both engines.
        for (QString& line : lines)
            line.replace(QStringLiteral(".0000"), QString());
        const QString who = (courier.isEmpty() ? QString() : QStringLiteral("0201")) + u'|' + name;
        // Two at 18 give the 36 of the first line. The head takes the set meal code 05 as its
        // product number, and its soup gets (套) after the name and 套餐 as price mode. The dish
        // missing from the menu is still sold, under the class 临时菜.
        QStringList expected = {
            QStringLiteral("00000011|1|10001|宫保鸡丁|份|36|热菜|外卖订单|送餐|WM001|00001|") + who +
                QStringLiteral("|张三 13900000000|多放葱"),
            QStringLiteral("00000011|1|05|双人套餐|套|20|套餐|外卖订单|送餐|WM001|00001|") + who +
                QStringLiteral("|张三 13900000000|多放葱"),
            QStringLiteral("00000011|1|10002|酸辣汤(套)|碗|0|热菜|套餐|送餐|WM001|00001|") + who +
                QStringLiteral("|张三 13900000000|多放葱"),
            QStringLiteral("00000011|1|77777|秘制酱|瓶|6|临时菜|外卖订单|送餐|WM001|00001|") + who +
                QStringLiteral("|张三 13900000000|多放葱"),
        };
        // The fee is a line of its own on the same bill. It carries no 送餐 mark, order number,
        // daily number, courier or guest, hence the run of empty columns.
        if (fee)
            expected.append(QStringLiteral("00000011|1|99900|送餐费||5|加收|网络订单|||||||"));
        EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // The set meal's head and content share one link.
        const QStringList links =
            rows(QStringLiteral("select bs1 from xsmx where ProductNo in ('05', '10002') order by zj"), {},
                 {QStringLiteral("bs1")});
        // The size is asserted first because the next check indexes both entries.
        ASSERT_EQ(links.size(), 2);
        EXPECT_TRUE(links[0].endsWith(QStringLiteral("套")) && links[0] == links[1])
            << links.join(u',').toStdString();

        // A paid order gets one payment of the whole 67, even in the case where the screen's fee
        // is 0. Its time is that of the order, 11:30, while the start time is noon, when the order
        // is sent out. An unpaid order must leave fkd empty, which joins to an empty string.
        const bool paid = QString::fromUtf8(c.payOff) == u"已支付";
        EXPECT_EQ(
            rows(QStringLiteral("select * from fkd"), {},
                 {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
                  QStringLiteral("PaymentMoney"), QStringLiteral("PaymentTime"), QStringLiteral("Flag"),
                  QStringLiteral("Checkout"), QStringLiteral("Customer"), QStringLiteral("MemberDiscount"),
                  QStringLiteral("StartTime"), QStringLiteral("CashierName"), QStringLiteral("MachineNo")})
                .join(u',')
                .replace(QStringLiteral(".0000"), QString()),
            paid ? QStringLiteral("00000011|微信支付|67|2024-05-01 11:30:00|付款|1|张三|1|2024-05-01 "
                                  "12:00:00|王收银|001")
                 : QString());
        // There are two rows for each send-out, with or without a fee. The first repeats the
        // order's pay state and the second is always 未收; the rest is the same in both.
        EXPECT_EQ(
            rows(QStringLiteral("select * from sc order by zj"), {},
                 {QStringLiteral("OddNumbers"), QStringLiteral("PaymentStatus"), QStringLiteral("ServiceNo"),
                  QStringLiteral("ServiceName"), QStringLiteral("Customer"), QStringLiteral("Tel"),
                  QStringLiteral("phone"), QStringLiteral("Address"), QStringLiteral("Remarks")}),
            (QStringList{QStringLiteral("00000011|") + QString::fromUtf8(c.payOff) + u'|' + who +
                             QStringLiteral("|张三|13900000000|13900000000|西湖路1号|网络订单号:WM001"),
                         QStringLiteral("00000011|未收|") + who +
                             QStringLiteral("|张三|13900000000|13900000000|西湖路1号|网络订单号:WM001")}));
        // WM001 moves to 店内已送餐 whichever status the screen passed, and WM002 keeps the one it came
        // with.
        EXPECT_EQ(rows(QStringLiteral("select orderNum, status from t_wm_order_records order by id"), {},
                       {QStringLiteral("orderNum"), QStringLiteral("status")}),
                  (QStringList{QStringLiteral("WM001|店内已送餐"), QStringLiteral("WM002|客户已确认")}));
        EXPECT_EQ(
            rows(QStringLiteral("select * from t_wm_order_update"), {},
                 {QStringLiteral("OddNumbers"), QStringLiteral("Status"), QStringLiteral("Names"),
                  QStringLiteral("Transmission"), QStringLiteral("Flag"), QStringLiteral("UpdateType")}),
            QStringList{QStringLiteral("WM001|") + QString::fromLatin1(c.status) + u'|' + name +
                        QStringLiteral("|0|dd|0")});
        // The send-out used water number 1, so the counter must have moved on to 2. Otherwise the
        // next counter sale would share the delivery's bill.
        EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("00000012"));
        EXPECT_EQ(tickets, QStringList{QStringLiteral("00000011")});
    }
}

// An order already decided, a counter sale still open, or an order line that is no number: refused, nothing
// written. Once sent out, a second send-out is refused.
TEST_P(OnlineSendOutTest, AnOrderIsSentOutOnce)
{
    const struct
    {
        const char* status;
        const char* text;
    } decided[] = {{"店内已送餐", "此网络订单已经处理，不能再送餐！"},
                   {"店内拒单", "此网络订单已经处理，不能再送餐！"},
                   {"交易完成", "此网络订单已经处理，不能再送餐！"}};
    for (const auto& d : decided) {
        clear();
        receive(QStringLiteral("未支付"), QString::fromUtf8(d.status));
        auto refused = SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("5")));
        ASSERT_FALSE(refused.ok()) << d.status;
        EXPECT_EQ(refused.message(), QString::fromUtf8(d.text));
        EXPECT_EQ(written(), 0);
    }

    clear();
    receive(QStringLiteral("未支付"));
    addLine(CounterLine{}); // the counter's sale 00000011 is still open
    auto busy = SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("5")));
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.message(), QStringLiteral("请先结算完成本单以后再操作网络订单！"));
    // The one row counted is the open counter line added above.
    EXPECT_EQ(written(), 1);

    clear();
    receive(QStringLiteral("未支付"));
    // The soup is the third of four lines, so the two good ones before it must not be left in xsmx
    // when the order is refused.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("update t_wm_order_info set materialNum = NULL where materialCode = '10002'")));
    auto bad = SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("5")));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.message(), QStringLiteral("网络订单数据错误：WM001"));
    EXPECT_EQ(written(), 0);
    // SQLite stores text in a numeric column, so a price of abc can get as far as the send-out
    // there. The quantity is set to 1 again to leave the price as the sole error.
    if (engine() == DbEngine::SQLite) {
        ASSERT_TRUE(
            ExecSql(QStringLiteral("update t_wm_order_info set materialNum = 1, materialPrice = 'abc'")));
        EXPECT_EQ(SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("5"))).message(),
                  QStringLiteral("网络订单数据错误：WM001"));
        EXPECT_EQ(written(), 0);
    }

    clear();
    receive(QStringLiteral("未支付"));
    ASSERT_TRUE(SendOutOnlineOrder(shown(QStringLiteral("4"), {}, QStringLiteral("5"))).ok());
    // Here it is 8: four dishes and the fee in xsmx, two rows in sc and one in t_wm_order_update,
    // with no payment. The refused repeat must leave that number as it is.
    const int first = written();
    auto again = SendOutOnlineOrder(shown(QStringLiteral("4"), {}, QStringLiteral("5")));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), QStringLiteral("此网络订单已经处理，不能再送餐！"));
    EXPECT_EQ(written(), first);

    // The next order gets the next water number and the next daily number.
    ASSERT_TRUE(ExecSql(QStringLiteral("update t_wm_order_info set orderNum = 'WM002'")));
    // The order lines have just been moved to WM002, which had none. The first order's rows are
    // kept on purpose, since they make this one bill 00000012 with daily number 00002.
    TOnlineOrderShown next = shown(QStringLiteral("2"), {}, QStringLiteral("0"));
    next.orderNum = QStringLiteral("WM002");
    auto second = SendOutOnlineOrder(next);
    ASSERT_TRUE(second.ok()) << second.message().toStdString();
    EXPECT_EQ(second.value().oddNumbers, QStringLiteral("00000012"));
    EXPECT_EQ(field(QStringLiteral("xsmx"), QStringLiteral("bz9"), QStringLiteral("bz8 = ?"),
                    {QStringLiteral("WM002")}),
              QStringLiteral("00002"));
}

// A set meal's content row that comes before any head row is an ordinary dish of the order.
TEST_P(OnlineSendOutTest, AContentRowBeforeItsHeadIsAnOrdinaryDish)
{
    clear();
    receive(QStringLiteral("未支付"));
    // Taking out the head and the first dish leaves the soup in front, still with its set meal
    // code 05. With no head before it, it must get neither the (套) after its name nor the price
    // mode 套餐, and its bs1 link stays empty.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("delete from t_wm_order_info where materialCode = '' or materialCode = '10001'")));
    auto done = SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("0")));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select ProductNo, ProductName, PriceMode, bs1 from xsmx order by zj"), {},
                   {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("PriceMode"),
                    QStringLiteral("bs1")})
                  .join(u',')
                  .toStdString(),
              QStringLiteral("10002|酸辣汤|外卖订单|,77777|秘制酱|外卖订单|").toStdString());
}

// Two tills send the same order out at the same moment, each on its own connection: exactly one of them does.
TEST_P(OnlineSendOutTest, TwoTillsRacingOnOneOrder)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        clear();
        receive(QStringLiteral("未支付"));
        std::latch start(2);
        // Both slots start as failures, so a thread that never stored a result would count as a
        // loser. Each thread writes its own slot, and the slots are read after both waits, so no
        // lock is needed.
        ResultOf<TOnlineSendOutDone> results[2] = {Result::failure({}), Result::failure({})};
        QThread* tills[2];
        for (int i = 0; i < 2; ++i)
            tills[i] = QThread::create([&, i] {
                start.arrive_and_wait();
                results[i] = SendOutOnlineOrder(shown(QStringLiteral("2"), {}, QStringLiteral("0")));
            });
        for (QThread* till : tills)
            till->start();
        for (QThread* till : tills) {
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        const int won = int(results[0].ok()) + int(results[1].ok());
        ASSERT_EQ(won, 1) << results[0].message().toStdString() << " / "
                          << results[1].message().toStdString();
        // The loser must get the same refusal as a till that comes later, not a database error
        // such as a lock or a duplicate key.
        EXPECT_EQ((results[0].ok() ? results[1] : results[0]).message(),
                  QStringLiteral("此网络订单已经处理，不能再送餐！"));
        // Two rows in sc and one update are what a single send-out writes, so the loser has left
        // nothing of its own.
        EXPECT_EQ(count(QStringLiteral("sc")), 2);
        EXPECT_EQ(count(QStringLiteral("t_wm_order_update")), 1);
    }
}

// Two tills sending out two orders at the same moment: two bills, two daily numbers.
TEST_P(OnlineSendOutTest, TwoOrdersAtOnceTakeTwoBillsAndTwoDailyNumbers)
{
    clear();
    receive(QStringLiteral("未支付"));
    // WM002 comes without dishes, so it is given one here to have something to send out.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("insert into t_wm_order_info (orderNum, materialCode, materialName, materialNum, "
                       "materialPrice, tcCode) values ('WM002', '10001', '宫保鸡丁', 1, 18, '')")));
    std::latch start(2);
    ResultOf<TOnlineSendOutDone> results[2] = {Result::failure({}), Result::failure({})};
    QThread* tills[2];
    for (int i = 0; i < 2; ++i)
        tills[i] = QThread::create([&, i] {
            // The order is made ready before the latch, so that nothing but the send-out itself
            // follows the common start.
            TOnlineOrderShown order = shown(QStringLiteral("2"), {}, QStringLiteral("0"));
            order.orderNum = i == 0 ? QStringLiteral("WM001") : QStringLiteral("WM002");
            start.arrive_and_wait();
            results[i] = SendOutOnlineOrder(order);
        });
    for (QThread* till : tills)
        till->start();
    for (QThread* till : tills) {
        ASSERT_TRUE(till->wait(30000));
        delete till;
    }
    ASSERT_TRUE(results[0].ok() && results[1].ok())
        << results[0].message().toStdString() << " / " << results[1].message().toStdString();
    // Grouping folds the lines of a bill into one row for each daily number. A shared bill would
    // give fewer bills than two, and a bill with two daily numbers an extra row. Which order gets
    // which bill is left open.
    EXPECT_EQ(
        rows(QStringLiteral("select OddNumbers, bz9 from xsmx group by OddNumbers, bz9 order by OddNumbers"),
             {}, {QStringLiteral("OddNumbers"), QStringLiteral("bz9")}),
        (QStringList{QStringLiteral("00000011|00001"), QStringLiteral("00000012|00002")}));
}

PELLAGO_ON_BOTH_ENGINES(OnlineSendOutTest);

} // namespace
