/*
 * Follows kitchen and bill tickets from the booking to the text on the printed page. Each test
 * creates CUPS queues with addPrinter, adds bill lines, and books a placing, a return or a table
 * change that queues tickets. It then ticks a PrintConsumer, which sends them to the queues. Every
 * queue writes a PDF of its own, and printedText reads it back for the checks. Since the scheduler
 * works in the background, the tests poll the PDF instead of reading it once.
 */
#include "PlaceOrder.h"

#include "BillReturn.h"
#include "BillScreenFixture.h"
#include "ChangeorMergeAccount.h"
#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "PrinterLayer.h"
#include "QueuedTickets.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cups/cups.h>

namespace {

// "下单" through to paper: the consumer prints the placed tickets on queues of the private CUPS scheduler that
// the test command starts, each found by its description (the back-office name, with blanks).
class PlaceOrderPrintingTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // Leaving the base SetUp early doesn't leave this one, so its outcome is checked before
        // anything is built on it.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_server = qEnvironmentVariable("PELLAGO_TEST_CUPS_SERVER").toUtf8();
        if (m_server.isEmpty()) {
            // A developer's machine may lack the scheduler and skips the test, but under CI a skip
            // would hide that nothing was printed, so there it fails.
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no CUPS test server (PELLAGO_TEST_CUPS_SERVER is not set)";
            GTEST_SKIP() << "no CUPS test server";
        }
        // This reaches only libcups inside this process. The lpadmin program runs as a process of
        // its own and gets the same address from admin().
        cupsSetServer(m_server.constData());
        GstrAppDir = folder.path();
        // The report templates are copied to the report folder under GstrAppDir, which points to
        // the test's own directory.
        for (const QString& file : QDir(QStringLiteral(PELLAGO_REPORT_DIR)).entryList({QStringLiteral("*.fr3")}))
            ASSERT_TRUE(QFile::copy(QStringLiteral(PELLAGO_REPORT_DIR "/") + file,
                                    folder.file(QStringLiteral("report/") + file)));
        GintIsKitchenPrint = 1;
        // Process number and engine keep queue names apart when runs share the scheduler. Process
        // 4711 with engine value 0 gives "t4711-0", and its cold kitchen queue is "t4711-0-cold".
        m_prefix = QStringLiteral("t%1-%2").arg(QCoreApplication::applicationPid()).arg(int(engine()));
    }
    void TearDown() override
    {
        // The queues live in the scheduler and would outlast the test, so each one is removed by
        // name. admin() still needs m_server for this.
        for (const QString& queue : std::as_const(m_queues))
            admin({QStringLiteral("-x"), queue});
        // m_server is empty when SetUp stopped before choosing a server, and then there is nothing
        // to undo. Passing nullptr returns libcups to its default server.
        if (!m_server.isEmpty())
            cupsSetServer(nullptr);
        BillScreenDbTest::TearDown();
    }

    // Runs lpadmin against the private scheduler and waits up to 30 seconds. A program that
    // doesn't start, hangs, crashes or returns a nonzero code gives false and a test failure with
    // its error output, but the caller goes on.
    bool admin(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), QString::fromUtf8(m_server));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("lpadmin"), arguments);
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        EXPECT_TRUE(ok) << p.readAllStandardError().toStdString();
        return ok;
    }
    // A kitchen printer of the back office, printing into a file of its own.
    QString addPrinter(const QString& name, const QString& backOffice, const char* width)
    {
        const QString queue = m_prefix + u'-' + name;
        // The description given with -D is the same text that goes into dyj and the bill lines,
        // and it is what ties a ticket to this queue. -E must come after -p, where it enables the
        // queue; ahead of it, lpadmin would take it as a request for encryption.
        EXPECT_TRUE(admin({QStringLiteral("-p"), queue, QStringLiteral("-D"), backOffice, QStringLiteral("-v"),
                           QStringLiteral("file://") + outFile(queue), QStringLiteral("-P"),
                           qEnvironmentVariable("PELLAGO_TEST_CUPS_PPD"), QStringLiteral("-E")}));
        // Noted even if lpadmin failed, so TearDown also tries to remove a queue that was only
        // partly set up.
        m_queues << queue;
        EXPECT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                                 {backOffice, QString::fromLatin1(width)}));
        return queue;
    }
    // Both the queue's device address and printedText take the path from here, so writer and
    // reader can't drift apart.
    static QString outFile(const QString& queue)
    {
        return qEnvironmentVariable("PELLAGO_TEST_CUPS_OUT") + u'/' + queue + QStringLiteral(".pdf");
    }
    // The printed text, with the radicals the CJK font shares with ideographs given back as ideographs.
    static QString printedText(const QString& queue)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {outFile(queue), QStringLiteral("-")});
        // The PDF may not exist yet or may be incomplete. Empty text lets the polling callers
        // simply try again.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        // Compatibility normalization does the mapping: the radical U+2F00, for example, becomes
        // the ideograph U+4E00. Without it, a dish name that looks right on paper could fail the
        // comparison.
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }
    // The printer argument is the back-office name, not the queue name. isOrder 0 makes a line
    // that still waits to be placed, 1 one that was sent before. A failed insert ends only this
    // helper, so the test itself runs on.
    void addLine(const QString& name, const QString& printer, int isOrder = 0)
    {
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xsmx"),
            {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"), QStringLiteral("DeskName"),
             QStringLiteral("ProductName"), QStringLiteral("Unit"), QStringLiteral("Price"), QStringLiteral("Number"),
             QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("Flag"),
             QStringLiteral("KitchenPrinting"), QStringLiteral("KitchenPrintingTimes"), QStringLiteral("LargeClass"),
             QStringLiteral("IsOrder"), QStringLiteral("Checkout"), QStringLiteral("ServiceMark")},
            {desk.strSerialNumber, desk.strOddNumbers, desk.strDeskName, name, QStringLiteral("份"), 10, 1, 10, 10,
             QStringLiteral("点菜"), printer, 0, QStringLiteral("热菜"), isOrder, 0, QStringLiteral("正常")}));
    }

    QString m_prefix;

private:
    QByteArray m_server;
    QStringList m_queues;
};

TEST_P(PlaceOrderPrintingTest, TheTicketsOfAPlacingPrintOnTheirKitchenPrinters)
{
    const QString kitchenName = QStringLiteral("厨房 打印机 ") + m_prefix;
    const QString coldName = QStringLiteral("凉菜间 ") + m_prefix;
    const QString kitchen = addPrinter(QStringLiteral("kitchen"), kitchenName, "80");
    const QString cold = addPrinter(QStringLiteral("cold"), coldName, "58");
    addLine(QStringLiteral("剁椒牛肉"), kitchenName);
    addLine(QStringLiteral("米饭"), coldName);
    // Mode 1 makes one ticket for each printer, so two dishes on two printers give two rows.
    GintKitchenMode = 1;
    auto placed = PlaceOrder({desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("80"), false, true});
    ASSERT_TRUE(placed.ok()) << placed.message().toStdString();

    PrintConsumer consumer;
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    // This must be fatal, because the loop below indexes rows 0 and 1.
    ASSERT_EQ(tick.rows.size(), 2) << tick.message.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tick.rows[i].kind, TickRow::Kind::Printed) << tick.rows[i].message.toStdString();
        EXPECT_EQ(tick.rows[i].printer, i == 0 ? kitchenName : coldName);
    }
    // A second tick finds nothing, so a printed ticket isn't offered again.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    for (const auto& [queue, dish] : {std::pair{kitchen, QStringLiteral("剁椒牛肉")},
                                      std::pair{cold, QStringLiteral("米饭")}}) {
        // A row counts as printed once it is handed over, while the PDF appears later. The wait
        // allows 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printedText(queue).contains(dish); }, 20000))
            << queue.toStdString() << ": " << printedText(queue).toStdString();
        EXPECT_TRUE(printedText(queue).contains(desk.strDeskName));
    }
}

// "退菜" of a sent dish prints its return ticket in the kitchen and its dish-check copy at the front; the dish
// nobody placed prints nowhere.
TEST_P(PlaceOrderPrintingTest, AReturnPrintsItsTicketAndCopyOnly)
{
    const QString kitchenName = QStringLiteral("厨房 打印机 ") + m_prefix;
    const QString frontName = QStringLiteral("前台 ") + m_prefix;
    const QString kitchen = addPrinter(QStringLiteral("kitchen"), kitchenName, "80");
    const QString front = addPrinter(QStringLiteral("front"), frontName, "80");
    // Sends this table's dish-check list to the front printer. The return's copy finds its way
    // through this row, not through the dish's kitchen printer.
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzdyj"),
                             {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
                              QStringLiteral("Width")},
                             {desk.strSerialNumber, QStringLiteral("划菜单"), frontName, QStringLiteral("80")}));
    addLine(QStringLiteral("剁椒牛肉"), kitchenName, 1);
    addLine(QStringLiteral("米饭"), kitchenName, 0);
    GintKitchenMode = 0;
    // A return names its lines by the key zj, which the insert in addLine doesn't hand back.
    auto sent = GetFieldInteger(QStringLiteral("SELECT zj FROM xsmx WHERE ProductName = ?"),
                                {QStringLiteral("剁椒牛肉")}, QStringLiteral("zj"));
    ASSERT_TRUE(sent.ok());
    TReturnRequest request;
    request.deskNo = desk.strSerialNumber;
    request.oddNumbers = desk.strOddNumbers;
    request.keys = {sent.value()};
    request.single = true;
    request.quantity = 1;
    request.reason = QStringLiteral("上菜太慢");
    request.accountWidth = QStringLiteral("80");
    request.printMenuCopy = true;
    request.kitchenPrint = true;
    auto booked = BookReturn(request);
    ASSERT_TRUE(booked.ok()) << booked.message().toStdString();

    PrintConsumer consumer;
    int printed = 0;
    // The kitchen ticket and the front copy may belong to different timers, so both are ticked and
    // the rows are counted together.
    for (PrintTimer timer : {PrintTimer::Kitchen, PrintTimer::Bill}) {
        const PrintTick tick = consumer.tick(timer);
        for (const TickRow& row : tick.rows) {
            EXPECT_EQ(row.kind, TickRow::Kind::Printed) << row.message.toStdString();
            ++printed;
        }
    }
    EXPECT_EQ(printed, 2);
    for (const QString& queue : {kitchen, front}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return printedText(queue).contains(QStringLiteral("剁椒牛肉")); },
                                    20000))
            << queue.toStdString() << ": " << printedText(queue).toStdString();
        // Checked only after the returned dish has shown up. On a PDF that is still empty, the
        // absence of the rice would prove nothing.
        EXPECT_FALSE(printedText(queue).contains(QStringLiteral("米饭"))) << queue.toStdString();
    }
}

// A table change prints its change/merge ticket on the bill printer: the two tables of the move.
TEST_P(PlaceOrderPrintingTest, AChangePrintsItsTicket)
{
    const QString frontName = QStringLiteral("前台 ") + m_prefix;
    const QString front = addPrinter(QStringLiteral("front"), frontName, "80");
    addLine(QStringLiteral("剁椒牛肉"), frontName, 1);
    TLstvData target = addDeskRecord(QStringLiteral("0200"), QStringLiteral("包间八"), DeskState::Free);
    auto moved = MoveDeskAccount(TDeskMoveMode::Change, desk, target);
    ASSERT_TRUE(moved.ok()) << moved.message().toStdString();
    // The ticket is built from the log entry that the move wrote, so the move must have succeeded
    // before its logKey is used.
    auto queued = QueueTableChangeTicket(
        {QString::number(moved.value().logKey), moved.value().movedBill, frontName, QStringLiteral("80")});
    ASSERT_TRUE(queued.ok()) << queued.message().toStdString();
    ASSERT_EQ(queued.value().rows, 1);

    PrintConsumer consumer;
    int printed = 0;
    for (PrintTimer timer : {PrintTimer::Kitchen, PrintTimer::Bill})
        for (const TickRow& row : consumer.tick(timer).rows) {
            EXPECT_EQ(row.kind, TickRow::Kind::Printed) << row.message.toStdString();
            ++printed;
        }
    EXPECT_EQ(printed, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printedText(front).contains(QStringLiteral("包间八")); }, 20000))
        << printedText(front).toStdString();
    const QString text = printedText(front);
    EXPECT_TRUE(text.contains(QStringLiteral("换台"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("大厅一"))) << text.toStdString();
}

PELLAGO_ON_BOTH_ENGINES(PlaceOrderPrintingTest);

} // namespace
