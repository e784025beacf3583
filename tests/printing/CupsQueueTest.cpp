/*
 * Runs the print consumer against real CUPS queues and follows tickets from their database row to
 * the finished PDF. A test adds a queue, writes ticket rows for its description, calls tick() and
 * compares three things: the rows the tick reports, the mark and job number stored in the row, and
 * what the scheduler says. A tick hands jobs over without waiting for the paper, so completion is
 * polled with a time limit. Stopped queues and refused marking create the states that a working
 * printer would pass through too quickly.
 */
#include "CupsTestQueues.h"
#include "PrintFixture.h"
#include "PrinterLayer.h"

#include "Clock.h"
#include "untDataBase.h"

#include <QTest>

#include <cups/cups.h>

namespace {

// The consumer on real CUPS queues of the private scheduler that the test command starts.
class CupsQueueTest : public PrintFixture
{
protected:
    // Once start() skips or fails, the test body is not run; the prefix copied after it is then
    // simply empty.
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_cups.start();
        m_prefix = m_cups.prefix();
    }

    bool admin(const QString& program, const QStringList& arguments) { return m_cups.admin(program, arguments); }
    QString addQueue(const QString& name, const QString& description) { return m_cups.addQueue(name, description); }
    static int completedJobs(const QString& queue) { return CupsTestQueues::completedJobs(queue); }
    static QString printedText(const QString& queue) { return CupsTestQueues::printedText(queue); }
    static QString printedPage(const QString& queue) { return CupsTestQueues::printedPage(queue); }

    QString m_prefix; // keeps queue names and descriptions apart from other tests' on the one server

private:
    CupsTestQueues m_cups;
};

TEST_P(CupsQueueTest, APrintedTicketArrivesAsAJobAndAsAFile)
{
    const QString backOffice = QStringLiteral("厨房 打印机 ") + m_prefix;
    const QString cupsQueue = addQueue(QStringLiteral("kitchen"), backOffice);
    ASSERT_TRUE(Printers().isInstalled(backOffice));
    // queue() writes the ticket row and returns its key, by which printMark() and jobId() read the
    // row again. The row names the printer by its description, not by the CUPS queue name.
    const qint64 zj = queue(backOffice, PrintType::KitchenPerDish, QStringLiteral("剁椒牛肉"));

    PrintConsumer consumer;
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.printed(), QList<qint64>{zj}) << tick.rows.value(0).message.toStdString();
    EXPECT_GT(tick.rows[0].jobId, 0);
    EXPECT_EQ(printMark(zj), 1);
    // The row must keep the same job number that the tick reported, since later questions to the
    // scheduler go by it.
    EXPECT_EQ(jobId(zj), tick.rows[0].jobId);
    // The tick ends when the scheduler has accepted the job; the PDF is written afterwards, so it
    // may be read only once the job counts as completed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completedJobs(cupsQueue) == 1; }, 20000));
    const QString text = printedText(cupsQueue);
    EXPECT_TRUE(text.contains(QStringLiteral("剁椒牛肉"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("大厅1号"))) << text.toStdString();
    // The printer takes the ticket's own page, 72.3 mm wide, neither scaled onto its paper nor turned.
    const QString page = printedPage(cupsQueue);
    // 72.3 mm / 25.4 * 72 is about 204.9 points, hence the 204 at the start. The text holds the
    // size and the rotation joined by a semicolon, so its start and its end can be checked apart.
    EXPECT_TRUE(page.startsWith(QStringLiteral("Page size: 204")) && page.endsWith(QStringLiteral("Page rot: 0")))
        << page.toStdString();
}

TEST_P(CupsQueueTest, AStoppedQueueHoldsItsTicketsUntilStartedThenEachPrintsOnce)
{
    const QString bar = QStringLiteral("吧台 ") + m_prefix;
    const QString kitchen = QStringLiteral("厨房 ") + m_prefix;
    const QString stopped = addQueue(QStringLiteral("bar"), bar);
    const QString running = addQueue(QStringLiteral("kitchen"), kitchen);
    // cupsdisable stops the printing but the queue still accepts jobs, so tickets pile up there.
    ASSERT_TRUE(admin(QStringLiteral("cupsdisable"), {stopped}));
    QList<qint64> rows;
    // Four tickets are one more than the stopped queue is given, so the last one has to wait in
    // the database.
    for (int i = 0; i < 4; ++i)
        rows << queue(bar, PrintType::KitchenPerDish, QStringLiteral("饮料") + QString::number(i));
    const qint64 other = queue(kitchen, PrintType::KitchenPerDish, QStringLiteral("米饭"));

    PrintConsumer consumer;
    // Three jobs pile up on the stopped queue; then it is busy and the other printer goes on.
    const PrintTick first = consumer.tick(PrintTimer::Kitchen);
    EXPECT_EQ(first.printed(), (QList<qint64>{rows[0], rows[1], rows[2], other}));
    // Five rows are reported: three handed over, the fourth waiting at index 3, and the one for
    // the other printer after it. A busy queue does not end the tick.
    ASSERT_EQ(first.rows.size(), 5);
    EXPECT_EQ(first.rows[3].kind, TickRow::Kind::Waiting);
    EXPECT_EQ(first.rows[3].zj, rows[3]);
    // With only the held ticket left, a tick counts as idle and leaves its mark at 0, so it can
    // still be sent later.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    EXPECT_EQ(printMark(rows[3]), 0);
    EXPECT_EQ(completedJobs(stopped), 0);

    ASSERT_TRUE(admin(QStringLiteral("cupsenable"), {stopped}));
    // The queue has to run empty first; only then is there room, and the next tick sends just the
    // fourth ticket.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Printers().activeJobs(stopped) == 0; }, 30000));
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{rows[3]});
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    // Three jobs from the first tick and one from the later one make exactly 4; a ticket sent
    // twice would make it 5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completedJobs(stopped) == 4; }, 30000)) << completedJobs(stopped);
    for (const qint64 zj : rows)
        EXPECT_EQ(printMark(zj), 1);
    EXPECT_TRUE(printedText(stopped).contains(QStringLiteral("饮料3")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return completedJobs(running) == 1; }, 20000));
}

TEST_P(CupsQueueTest, TheSchedulerTellsWhereAHandedOverJobStands)
{
    const QString name = QStringLiteral("吧台 ") + m_prefix;
    const QString cupsQueue = addQueue(QStringLiteral("bar"), name);
    PrintConsumer consumer;
    const qint64 printed = queue(name);
    ASSERT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{printed});
    const int done = jobId(printed);
    // A query that fails falls back to Unknown and so counts as not finished yet; the polling goes
    // on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Printers().jobState(done).valueOr(PrintJobState::Unknown)
                                                 == PrintJobState::Completed; },
                                20000));

    // On a stopped queue the second job stays Pending, which leaves time to cancel it before it
    // prints.
    ASSERT_TRUE(admin(QStringLiteral("cupsdisable"), {cupsQueue}));
    const qint64 held = queue(name);
    ASSERT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{held});
    const int waiting = jobId(held);
    EXPECT_EQ(Printers().jobState(waiting).valueOr(PrintJobState::Unknown), PrintJobState::Pending);
    // The last argument 0 cancels without purging, so the scheduler still knows the job and can
    // report it as cancelled.
    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, cupsQueue.toUtf8().constData(), waiting, 0), IPP_STATUS_OK);
    EXPECT_EQ(Printers().jobState(waiting).valueOr(PrintJobState::Unknown), PrintJobState::Cancelled);
    // The fallback is Completed on purpose: a failed query would then break the check, and only a
    // real answer of Unknown passes. The number lies far beyond the jobs handed out here.
    EXPECT_EQ(Printers().jobState(done + 1000000).valueOr(PrintJobState::Completed), PrintJobState::Unknown);
    EXPECT_FALSE(JobTaken(PrintJobState::Cancelled));
    EXPECT_TRUE(JobTaken(PrintJobState::Completed));
}

// The scheduler took the ticket, but the row could not be marked: the next try asks the scheduler and marks the
// row without printing it a second time.
TEST_P(CupsQueueTest, ATicketWhoseMarkingFailedIsNotPrintedTwice)
{
    const QString name = QStringLiteral("厨房 ") + m_prefix;
    const QString cupsQueue = addQueue(QStringLiteral("kitchen"), name);
    const qint64 zj = queue(name, PrintType::KitchenPerDish, QStringLiteral("剁椒牛肉"));
    PrintConsumer consumer;
    // Marking is refused only during this one tick, so the job reaches the scheduler while the row
    // stays unmarked.
    refuseMarking();
    const PrintTick failed = consumer.tick(PrintTimer::Kitchen);
    allowMarking();
    ASSERT_EQ(failed.rows.size(), 1);
    EXPECT_EQ(failed.rows[0].kind, TickRow::Kind::Failed);
    // The job number is stored although the row failed; it is what lets the next try ask about the
    // job instead of sending a new one.
    EXPECT_GT(jobId(zj), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completedJobs(cupsQueue) == 1; }, 20000));

    // Moving the fixed clock on by the retry delay makes the row due again without a real wait.
    Clock::setFixed(Clock::now().addSecs(PrintConsumer::FirstRetrySeconds));
    // printed() lists the ticket now although no new job was made: the row counts as printed
    // because the scheduler had taken the first job.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{zj});
    EXPECT_EQ(printMark(zj), 1);
    // A second copy would show up either as an active job or as another completed one, so both
    // counts are checked.
    EXPECT_EQ(Printers().activeJobs(cupsQueue), 0);
    EXPECT_EQ(completedJobs(cupsQueue), 1);
}

// Parameterized tests run only once their suite is instantiated, so a suite without this line
// would run nothing.
PELLAGO_ON_BOTH_ENGINES(CupsQueueTest);

} // namespace
