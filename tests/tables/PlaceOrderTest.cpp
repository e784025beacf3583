/*
 * Checks what placing an order writes: the print rows in dyrw and the marks IsOrder and bs2 on the
 * bill lines in xsmx. The fixture puts five kinds of lines on one bill and keeps their keys; the
 * tests set the kitchen mode, call PlaceOrder and compare tasks() and field() with the expected
 * rows. They cover the ticket kinds, repeated placings, refusals, a competing writer, a closed
 * connection and lines that stay unsent. The form tests at the end take the same path through the
 * bill screen, with a script answering its dialogs. Batch names contain the time, so the expected
 * values rest on the fixed clock.
 */
#include "PlaceOrder.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "PrintTask.h"
#include "QueuedPrintRows.h"
#include "ScriptedResponder.h"
#include "SecondWriter.h"
#include "cfdyfrm.h"
#include "wnAccountDetails.h"

#include "DbConnection.h"

#include <QFileInfo>

namespace {

// Bill 01005 of table 0100 (placed at 2024-03-02 18:05:09): dishes for the kitchen (80 mm) and the cold
// kitchen (58 mm), a return, a surcharge without a printer and a line sent before; the table's dish-check
// lists go to the front printer.
class PlaceOrderTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // The inserts below need the database and the desk of the base fixture, so nothing is done
        // if it skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        GstrAppDir = folder.path();
        GstrAccountWidth = QStringLiteral("80");
        GintIsKitchenPrint = 1;
        GintPrintMemuCopy = 1;
        // Only printers listed in dyj get kitchen tickets. The width picks the template, so 80
        // leads to cf80.fr3 and 58 to cf58.fr3.
        for (const auto& [printer, width] : {std::pair{"厨房一", "80"}, std::pair{"凉菜间", "58"}})
            ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                                     {QString::fromUtf8(printer), QString::fromLatin1(width)}));
        ASSERT_TRUE(InsertRecord(QStringLiteral("zzdyj"),
                                 {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
                                  QStringLiteral("Width")},
                                 {desk.strSerialNumber, QStringLiteral("划菜单"), QStringLiteral("前台"),
                                  QStringLiteral("80")}));
        gongbao = line(QStringLiteral("宫保鸡丁"), QStringLiteral("厨房一"), QStringLiteral("点菜"));
        cucumber = line(QStringLiteral("拍黄瓜"), QStringLiteral("凉菜间"), QStringLiteral("点菜"), 0,
                        QStringLiteral("凉菜"));
        returned = line(QStringLiteral("鱼香肉丝"), QStringLiteral("厨房一"), QStringLiteral("退菜"));
        // Has no kitchen printer and so never gets a ticket of its own, but a placing still has to
        // decide whether the line counts as sent.
        surcharge = line(QStringLiteral("服务费"), QString(), QStringLiteral("加收"));
        sentBefore = line(QStringLiteral("米饭"), QStringLiteral("厨房一"), QStringLiteral("点菜"), 1);
    }

    // Adds one line to the bill and returns its key zj. A return is booked negative: the flag 退菜
    // gives number -1 and money -10, any other flag 1 and 10. After a failed insert the key is 0
    // and the test is marked as failed.
    qint64 line(const QString& name, const QString& printer, const QString& flag, int isOrder = 0,
                const QString& largeClass = QStringLiteral("热菜"))
    {
        auto key = InsertReturningKey(
            QStringLiteral("INSERT INTO xsmx (SerialNumber, OddNumbers, DeskName, ProductNo, ProductName, Unit, "
                           "Price, Number, Money, PaidIn, Flag, KitchenPrinting, KitchenPrintingTimes, "
                           "LargeClass, IsOrder, Checkout, ServiceMark, bs2) "
                           "VALUES (?, ?, ?, ?, ?, '份', 10, ?, ?, ?, ?, ?, 0, ?, ?, 0, '正常', '') RETURNING zj"),
            {desk.strSerialNumber, desk.strOddNumbers, desk.strDeskName, name, name,
             flag == u"退菜" ? -1 : 1, flag == u"退菜" ? -10 : 10, flag == u"退菜" ? -10 : 10, flag, printer,
             largeClass, isOrder});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(0);
    }

    // Names only the bill. The width and the two print switches keep the values a new
    // PlaceOrderInput starts with, and tests that need others set them afterwards.
    PlaceOrderInput input() const
    {
        PlaceOrderInput in;
        in.deskNo = desk.strSerialNumber;
        in.oddNumbers = desk.strOddNumbers;
        return in;
    }

    // Each queued row as "PrintType|template file|Printer", oldest first.
    QStringList tasks()
    {
        QStringList out;
        auto rows = OpenQuery(QStringLiteral("SELECT * FROM dyrw ORDER BY zj"));
        EXPECT_TRUE(rows.ok());
        for (TQuery& r = *rows.value(); !r.eof(); r.next())
            out.append(r.fieldString(QStringLiteral("PrintType")) + u'|' +
                       QFileInfo(r.fieldString(QStringLiteral("ReportFile"))).fileName() + u'|' +
                       r.fieldString(QStringLiteral("Printer")));
        return out;
    }
    // A failed read gives "?", which can't be mistaken for the empty bs2 that several tests
    // expect.
    QString field(qint64 zj, const char* name)
    {
        return GetFieldString(QStringLiteral("SELECT * FROM xsmx WHERE zj = ?"), {zj}, QString::fromLatin1(name))
            .valueOr(QStringLiteral("?"));
    }

    qint64 gongbao = 0, cucumber = 0, returned = 0, surcharge = 0, sentBefore = 0;
};

// Bill number 01005 followed by the fixed time 2024-03-02 18:05:09.
const QString Batch = QStringLiteral("0100520240302180509");
// The same bill 86 seconds later: 18:05:09 becomes 18:06:35. The shift keeps returns in a batch
// apart from the dishes placed with them.
const QString ReturnBatch = QStringLiteral("0100520240302180635");
const QString Copy = QStringLiteral("划菜单|dc80.fr3|前台");

TEST(KitchenBatchesTest, ReturnsFormABatchOfTheirOwn)
{
    // The bill number is put in front as it is: 1006 and 12:30:05 give the dish batch, and 86
    // seconds more give 12:31:31 for the returns.
    EXPECT_EQ(KitchenBatches(QStringLiteral("1006"), QDateTime(QDate(2015, 7, 21), QTime(12, 30, 5))),
              (std::pair{QStringLiteral("100620150721123005"), QStringLiteral("100620150721123131")}));
}

TEST_P(PlaceOrderTest, EachKitchenModeQueuesItsTicketsAndTheLinesAreSent)
{
    const QString kitchen = QStringLiteral("厨房一"), cold = QStringLiteral("凉菜间");
    // One ticket for each unsent line with a printer, in the order the lines were added: the dish,
    // the cucumber, the return. The surcharge has no printer and the rice was sent before.
    const QStringList perDish{QStringLiteral("厨打一菜一单|cf80.fr3|") + kitchen,
                              QStringLiteral("厨打一菜一单|cf58.fr3|") + cold,
                              QStringLiteral("厨打一菜一单|cf80.fr3|") + kitchen};
    // The dish and the return share a printer, so three lines make only two tickets.
    const QStringList perPrinter{QStringLiteral("厨打一桌一单|cfyzyd80.fr3|") + kitchen,
                                 QStringLiteral("厨打一桌一单|cfyzyd58.fr3|") + cold};
    // Doubles each ticket in place: A, B becomes A, A, B, B and not A, B, A, B. The comparison
    // with tasks() depends on that order.
    const auto twice = [](const QStringList& tickets) {
        QStringList out;
        for (const QString& t : tickets)
            out << t << t;
        return out;
    };
    const struct
    {
        int mode;
        QStringList tickets;
    } cases[] = {{0, perDish}, {1, perPrinter}, {2, twice(perDish)}, {3, twice(perPrinter)},
                 {4, perDish + perPrinter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
        // Puts the bill back to unplaced for the next mode. The line sent before is left out,
        // because it has to stay marked as sent.
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0, bs2 = '' WHERE zj <> ?"), {sentBefore}));
        GintKitchenMode = c.mode;
        auto placed = PlaceOrder(input());
        ASSERT_TRUE(placed.ok()) << placed.message().toStdString();
        EXPECT_EQ(placed.value().batch, Batch);
        EXPECT_TRUE(placed.value().notice.isEmpty());
        // The copy of the batch first, then the kitchen tickets.
        EXPECT_EQ(tasks(), QStringList{Copy} + c.tickets);
        // Row 0 is the copy. It lists the newly placed dishes only, without the return, the
        // surcharge or the rice.
        EXPECT_EQ(printedNames(0), (QStringList{QStringLiteral("宫保鸡丁"), QStringLiteral("拍黄瓜")}));
        // The surcharge is marked as sent too, although no ticket was made for it.
        for (qint64 zj : {gongbao, cucumber, returned, surcharge, sentBefore})
            EXPECT_EQ(field(zj, "IsOrder"), QStringLiteral("1")) << zj;
        EXPECT_EQ(field(gongbao, "bs2"), Batch);
        EXPECT_EQ(field(cucumber, "bs2"), Batch);
        EXPECT_EQ(field(returned, "bs2"), ReturnBatch);
        // Lines that no ticket of this placing covers get no batch: the surcharge has no printer,
        // and the rice was not part of the placing.
        EXPECT_EQ(field(surcharge, "bs2"), QString());
        EXPECT_EQ(field(sentBefore, "bs2"), QString());
        EXPECT_FALSE(field(gongbao, "bz2").isEmpty());
    }
}

TEST_P(PlaceOrderTest, NothingIsSentTwiceAlsoWithinOneSecond)
{
    GintKitchenMode = 0;
    ASSERT_TRUE(PlaceOrder(input()).ok());
    // Emptying the queue leaves only the rows of the next placing to be compared.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));

    // Ordered again in the same second: the new dish alone, under a batch of its own.
    Clock::setFixed(Clock::now().addMSecs(300));
    const qint64 cola = line(QStringLiteral("可乐"), QStringLiteral("凉菜间"), QStringLiteral("点菜"));
    auto again = PlaceOrder(input());
    ASSERT_TRUE(again.ok()) << again.message().toStdString();
    // The batch moves on to the next free second, 18:05:10, so the cola doesn't get mixed with the
    // dishes of the first placing.
    EXPECT_EQ(again.value().batch, QStringLiteral("0100520240302180510"));
    EXPECT_EQ(tasks(), (QStringList{Copy, QStringLiteral("厨打一菜一单|cf58.fr3|凉菜间")}));
    EXPECT_EQ(printedNames(0), QStringList{QStringLiteral("可乐")});
    // The earlier dish keeps its first batch.
    EXPECT_EQ(field(gongbao, "bs2"), Batch);
    EXPECT_EQ(field(cola, "IsOrder"), QStringLiteral("1"));

    // Nothing new: nothing queued.
    Clock::setFixed(Clock::now().addMSecs(300));
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
    ASSERT_TRUE(PlaceOrder(input()).ok());
    // Without new lines not even the dish-check copy is queued.
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_P(PlaceOrderTest, ARefusalWritesNothing)
{
    const struct
    {
        const char* why;
        int mode;
        bool serviceRefuses;
        QString message;
    } cases[] = {
        {"unknown kitchen mode", 7, false, QStringLiteral("厨打模式7无效")},
        {"kitchen tickets refused after the copy", 0, true, QStringLiteral("打印机离线")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GintKitchenMode = c.mode;
        // The callback receives each print request of the placing. It passes them on to the real
        // routine, so the copy is truly queued before the request for bcf is refused in the second
        // case.
        auto placed = PlaceOrder(input(), [&](const QString& button, const PrintServiceInput& edits) {
            if (c.serviceRefuses && button == u"bcf")
                return Result::failure(QStringLiteral("打印机离线"));
            return RunPrintRoutine(button, edits).result();
        });
        ASSERT_FALSE(placed.ok());
        EXPECT_TRUE(placed.message().contains(c.message)) << placed.message().toStdString();
        // In the second case the copy had already been written, so an empty queue shows that the
        // placing undid it.
        EXPECT_TRUE(tasks().isEmpty());
        // The line sent before is left out, as its IsOrder was 1 from the start.
        for (qint64 zj : {gongbao, cucumber, returned, surcharge}) {
            EXPECT_EQ(field(zj, "IsOrder"), QStringLiteral("0")) << zj;
            EXPECT_EQ(field(zj, "bs2"), QString()) << zj;
            EXPECT_EQ(field(zj, "bz2"), QString()) << zj;
        }
    }
}

TEST_P(PlaceOrderTest, EveryPlacingSucceedsWhileAnotherProgramWrites)
{
    // The placing reads the bill before it marks it; another writer on the file must not make it fail.
    SecondWriter writer(target,
                        QStringLiteral("INSERT INTO SkyPwdChange (CashierNo, CashierName) VALUES (?, ?)"),
                        {QStringLiteral("0002"), QStringLiteral("李四")});
    ASSERT_TRUE(writer.started()) << writer.failure().toStdString();
    // Mode 4 queues both ticket kinds, so each placing writes several rows while the other program
    // is busy.
    GintKitchenMode = 4;
    for (int round = 1; round <= 50; ++round) {
        // Without this the first round would leave nothing to send, and the other 49 would place
        // an empty order.
        ASSERT_TRUE(
            ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0, bs2 = '' WHERE zj <> ?"), {sentBefore}));
        auto placed = PlaceOrder(input());
        ASSERT_TRUE(placed.ok()) << round << ": " << placed.message().toStdString();
        ASSERT_EQ(field(gongbao, "IsOrder"), QStringLiteral("1")) << round;
    }
    // The rounds prove something only if the other writer really got rows in, hence the check for
    // more than none.
    EXPECT_GT(writer.stop(), 0);
    EXPECT_TRUE(writer.failure().isEmpty()) << writer.failure().toStdString();
}

TEST_P(PlaceOrderTest, WithoutAConnectionThePlacingFailsAndSaysWhy)
{
    // Closed only now, because SetUp needs the connection for its rows.
    DbConnection::closeMain();
    auto placed = PlaceOrder(input());
    ASSERT_FALSE(placed.ok());
    // The message comes from opening the transaction, which is the first step that needs the
    // connection.
    EXPECT_EQ(placed.message(), QStringLiteral("无法开始数据库事务：数据库没有连接"));
}

TEST_P(PlaceOrderTest, WhichLinesStayUnsent)
{
    // This printer is not in dyj. The blank and the quotes in its name must come through the
    // queries and appear unchanged in the notice.
    const qint64 fish = line(QStringLiteral("水煮鱼"), QStringLiteral("后厨 '二'"), QStringLiteral("点菜"));
    const struct
    {
        const char* why;
        bool kitchenPrint;
        bool copy;
        QStringList tasks;
        QList<qint64> unsent;
        QString notice;
    } cases[] = {
        // The fish has no ticket while the kitchen prints, so it is not taken for sent.
        {"kitchen printing on",
         true,
         false,
         {QStringLiteral("厨打一菜一单|cf80.fr3|厨房一"), QStringLiteral("厨打一菜一单|cf58.fr3|凉菜间"),
          QStringLiteral("厨打一菜一单|cf80.fr3|厨房一")},
         {fish},
         QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有送厨：水煮鱼(后厨 '二')")},
        // Without kitchen printing the flagged lines are sent as they are; the surcharge stays.
        {"kitchen printing off", false, false, {}, {surcharge}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
        // Lines sent in the first case would otherwise be skipped in the second.
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0 WHERE zj <> ?"), {sentBefore}));
        GintKitchenMode = 0;
        PlaceOrderInput in = input();
        in.kitchenPrint = c.kitchenPrint;
        in.printMenuCopy = c.copy;
        auto placed = PlaceOrder(in);
        ASSERT_TRUE(placed.ok()) << placed.message().toStdString();
        EXPECT_EQ(placed.value().notice, c.notice);
        EXPECT_EQ(tasks(), c.tasks);
        // The two cases leave different lines behind: the fish when the kitchen prints, the
        // surcharge when it doesn't. The rest must be marked as sent.
        for (qint64 zj : {gongbao, cucumber, returned, surcharge, fish})
            EXPECT_EQ(field(zj, "IsOrder"), c.unsent.contains(zj) ? QStringLiteral("0") : QStringLiteral("1"))
                << zj;
    }
}

// The bill screen drives the print service form as the program created it.
class PlaceOrderFormTest : public PlaceOrderTest
{
protected:
    void SetUp() override
    {
        // Brings the same bill lines and printers, so Batch and Copy hold for these tests too.
        PlaceOrderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateForm(cfdyfom);
        CreateForm(frmAccountDetails);
        // One ticket for each printer, which gives the two cfyzyd rows both tests expect.
        GintKitchenMode = 1;
    }
    // The forms go in reverse order of creation and before the base fixture is torn down. The
    // global pointers are cleared, so deleting them again after an early return from SetUp does
    // nothing.
    void TearDown() override
    {
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        delete cfdyfom;
        cfdyfom = nullptr;
        PlaceOrderTest::TearDown();
    }
};

TEST_P(PlaceOrderFormTest, PlacingTheOrderQueuesTheTicketsAndClosesTheScreen)
{
    // The printer 后厨 is not in dyj, so the placing succeeds but reports this dish and leaves it
    // unsent.
    const qint64 fish = line(QStringLiteral("水煮鱼"), QStringLiteral("后厨"), QStringLiteral("点菜"));
    ScriptedResponder script;
    // The script has to be complete before ShowForDesk runs, since the lambda and the dialogs are
    // answered while the screen is open.
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        f.findChild<QPushButton*>(QStringLiteral("btnOrder"))->click();
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // Names the dish and its printer in the form the placing's notice uses.
    script.expect(Dialogs::Kind::Information, QStringLiteral("水煮鱼(后厨)"));
    // The fish is still unsent when the screen closes after the placing: it asks once more, Cancel.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    EXPECT_EQ(tasks(), (QStringList{Copy, QStringLiteral("厨打一桌一单|cfyzyd80.fr3|厨房一"),
                                    QStringLiteral("厨打一桌一单|cfyzyd58.fr3|凉菜间")}));
    EXPECT_EQ(BusinessModeTag, QStringLiteral("zc"));
    // The print service form still holds the values of the placing: its batch, the table number
    // and the paper width.
    EXPECT_EQ(cfdyfom->eddcdfb->text(), Batch);
    EXPECT_EQ(cfdyfom->edzh->text(), desk.strSerialNumber);
    EXPECT_EQ(cfdyfom->edkd->currentText(), QStringLiteral("80"));
    EXPECT_EQ(field(gongbao, "IsOrder"), QStringLiteral("1"));
    // Neither the placing nor the cancelled question marked the fish as sent.
    EXPECT_EQ(field(fish, "IsOrder"), QStringLiteral("0"));
}

TEST_P(PlaceOrderFormTest, ClosingWithUnsentLinesPlacesTheOrderOnOk)
{
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        f.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click(); // 返回
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // Answering OK places the order on the way out, with the same tickets as the order button
    // gives.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), true);
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    EXPECT_EQ(tasks(), (QStringList{Copy, QStringLiteral("厨打一桌一单|cfyzyd80.fr3|厨房一"),
                                    QStringLiteral("厨打一桌一单|cfyzyd58.fr3|凉菜间")}));
    // No line has an unknown printer here, so all four are sent and the question comes only once.
    for (qint64 zj : {gongbao, cucumber, returned, surcharge})
        EXPECT_EQ(field(zj, "IsOrder"), QStringLiteral("1")) << zj;
    // The flag must be down again once the screen has closed.
    EXPECT_FALSE(GboolUploading);
}

PELLAGO_ON_BOTH_ENGINES(PlaceOrderTest);
// A derived fixture doesn't inherit the TEST_P cases of its base, so each of the two suites needs
// its own line.
PELLAGO_ON_BOTH_ENGINES(PlaceOrderFormTest);

} // namespace
