/*
 * Exercises the print queue from dyrw row to spooler job: tests write tasks, tick the consumer by
 * hand on a fixed clock, and check the tick's rows, the jobs the fake printers received and what
 * was written back to the row. A tick takes the waiting rows of one timer and one machine. Time
 * stands still until a test moves the clock, which makes the pauses after failures exact. The
 * consumer remembers failing rows and busy printers between ticks, so tests that must start
 * without such memory build a fresh one.
 */
#include "FakePrinters.h"
#include "PrintConsumer.h"
#include "PrintTask.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "PrintFixture.h"
#include "untDataBase.h"


namespace {

// A name is looked up among the descriptions first and the queue names second: kitchen1 is both a
// queue and the description of bar, and bar is the answer. A part of a name, 厨房, matches nothing,
// and an empty name does not match the empty description of cashier.
TEST(PrinterNamesTest, BackOfficeNamesResolveToQueues)
{
    const QList<PrinterQueue> queues{{QStringLiteral("kitchen1"), QStringLiteral("厨房 打印机"), true},
                                     {QStringLiteral("bar"), QStringLiteral("kitchen1"), true},
                                     {QStringLiteral("cashier"), QString(), true}};
    const struct
    {
        const char* name;
        const char* queue;
    } cases[] = {
        {"厨房 打印机", "kitchen1"}, // the description wins
        {"kitchen1", "bar"},         // even over a queue of that name
        {"cashier", "cashier"},
        {"bar", "bar"},
        {"厨房", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePrinterQueue(QString::fromUtf8(c.name), queues), QString::fromUtf8(c.queue)) << c.name;
    // Only the outer blanks, tabs and line ends go; the blank inside the name is part of it.
    EXPECT_EQ(PrinterName(QStringLiteral(" 厨房 打印机 \t\r\n")), QStringLiteral("厨房 打印机"));
}

// Adds to the fixture a consumer, the fake printers and helpers that write rows and advance the
// clock. Its queue hides the inherited one: the third argument here is the template's base name,
// not the dish, and the row's key is read with taskKey instead of being returned.
class PrintQueueTest : public PrintFixture
{
protected:
    qint64 addLine(const QString& name, const QString& odd = QStringLiteral("A1"))
    {
        auto key = InsertReturningKey(
            QStringLiteral("INSERT INTO xsmx (OddNumbers, DeskName, ProductName, Number, Price, Money, Unit, LargeClass, "
                           "IsOrder, Checkout, bf1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0) RETURNING zj"),
            {odd, QStringLiteral("大厅1号"), name, 2, QStringLiteral("64.25"), QStringLiteral("128.5"), QStringLiteral("份"),
             QStringLiteral("热菜")});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(0);
    }

    // One kitchen ticket for a new line, or a ticket of the given type and template.
    void queue(const QString& printer, const QString& type = PrintType::KitchenPerDish,
               const QString& base = QStringLiteral("cf"), const QString& parameters = {})
    {
        PrintTask task;
        task.printType = type;
        task.reportFile = ReportFilePath(base, QStringLiteral("80"));
        task.printer = printer;
        const qint64 line = addLine(QStringLiteral("菜") + QString::number(++m_lines));
        task.search[0] = IsBillPrintType(type) ? PrintStatement::named(PrintStatementKey::OrderLines, {QStringLiteral("A1")})
                                               : PrintStatement::named(PrintStatementKey::OrderLine, {line});
        task.oddNumbers = QStringLiteral("A1");
        task.parameters = parameters;
        ASSERT_TRUE(QueuePrintTask(task).ok());
    }

    std::unique_ptr<TQuery> tasks()
    {
        auto q = OpenQuery(QStringLiteral("SELECT * FROM dyrw ORDER BY zj"));
        EXPECT_TRUE(q.ok()) << q.message().toStdString();
        // A failed query gives an empty one instead of null, so callers can still use the pointer
        // after the failure is reported.
        return q.ok() ? std::move(q.value()) : std::make_unique<TQuery>();
    }
    // Index 0 is the oldest row; the index counts every row in the table, printed ones and those
    // of other machines included.
    qint64 taskKey(int index)
    {
        auto q = tasks();
        q->moveTo(index);
        return q->value(QStringLiteral("zj")).toLongLong();
    }

    // A tick later by the seconds on the test's clock.
    PrintTick tickAfter(int seconds, PrintTimer timer = PrintTimer::Kitchen)
    {
        // The step is added to the clock's present value, so calls add up: tickAfter(3) followed
        // by tickAfter(1) ticks 4 seconds after the start.
        Clock::setFixed(Clock::now().addSecs(seconds));
        return consumer.tick(timer);
    }
    // A row of the given Search1 text for the printer, written as any writer of the queue could.
    qint64 addRawTask(const QString& printer, const QString& search1)
    {
        // Writes the row directly and not through QueuePrintTask, so Search1 holds the text as
        // given. Keys grow with each insert, which makes the last row the new one.
        EXPECT_TRUE(InsertRecord(QStringLiteral("dyrw"),
                                 {QStringLiteral("PrintMark"), QStringLiteral("PrintType"), QStringLiteral("ReportFile"),
                                  QStringLiteral("Printer"), QStringLiteral("Search1"), QStringLiteral("OddNumbers"),
                                  QStringLiteral("MachineNo")},
                                 {0, PrintType::KitchenPerDish, ReportFilePath(QStringLiteral("cf"), QStringLiteral("80")),
                                  printer, search1, QStringLiteral("A1"), GstrMachineNo}));
        return taskKey(tasks()->recordCount() - 1);
    }

    // Declared before the consumer, so it is the printer layer when the consumer is built and
    // still there when the consumer is destroyed.
    FakePrinters printers;
    PrintConsumer consumer;
    int m_lines = 0;
};

// Reduces a tick to its outcomes in row order, so one comparison also fixes how many rows were
// handled.
QList<TickRow::Kind> kinds(const PrintTick& tick)
{
    QList<TickRow::Kind> out;
    for (const TickRow& row : tick.rows)
        out.append(row.kind);
    return out;
}

// A count of 0 succeeds without adding a row, so both rows come from the second call. The printer
// name loses its trailing blank and tab but keeps the apostrophe.
TEST_P(PrintQueueTest, WritesEveryColumnAndEachCopyAsItsOwnRow)
{
    PrintTask task;
    task.printType = PrintType::PreBill;
    task.reportFile = ReportFilePath(QStringLiteral("zd"), QStringLiteral("80"));
    task.printer = QStringLiteral("O'Neil 前台 \t");
    task.search[0] = PrintStatement::named(PrintStatementKey::OrderLines, {QStringLiteral("O'Neil 前台")});
    task.oddNumbers = QStringLiteral("A1");
    task.parameters = QStringLiteral("128.50");
    ASSERT_TRUE(QueuePrintTask(task, 0).ok());
    ASSERT_TRUE(QueuePrintTask(task, 2).ok());
    auto q = tasks();
    ASSERT_EQ(q->recordCount(), 2);
    for (; !q->eof(); q->next()) {
        EXPECT_EQ(q->fieldInteger(QStringLiteral("PrintMark")), 0);
        EXPECT_EQ(q->fieldString(QStringLiteral("PrintType")), QStringLiteral("预结单"));
        EXPECT_EQ(q->fieldString(QStringLiteral("ReportFile")), folder.path() + QStringLiteral("report/zd80.fr3"));
        EXPECT_EQ(q->fieldString(QStringLiteral("Printer")), QStringLiteral("O'Neil 前台"));
        EXPECT_EQ(q->fieldString(QStringLiteral("StartTime")), QStringLiteral("2024-05-01 12:30:05"));
        EXPECT_EQ(q->fieldString(QStringLiteral("PrintTime")), QString());
        EXPECT_EQ(q->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("A1"));
        EXPECT_EQ(q->fieldString(QStringLiteral("Parameters")), QStringLiteral("128.50"));
        EXPECT_EQ(q->fieldString(QStringLiteral("MachineNo")), QStringLiteral("02"));
        EXPECT_EQ(q->fieldString(QStringLiteral("Search2")), QString());
        EXPECT_EQ(q->fieldInteger(QStringLiteral("JobId")), 0);
        // The stored statement names ours and keeps the apostrophe as a bound value.
        auto statement = PrintStatement::decode(q->fieldString(QStringLiteral("Search1")));
        ASSERT_TRUE(statement.ok() && statement.value());
        EXPECT_EQ(statement.value()->key, PrintStatementKey::OrderLines);
        EXPECT_EQ(statement.value()->params, SqlParams{QStringLiteral("O'Neil 前台")});
        EXPECT_TRUE(statement.value()->run().ok());
    }
}

// Contrasts the two forms a task can store. A named statement reads the tables again each time it
// runs, so after the DELETE it finds nothing; a snapshot carries its rows in the encoded text and
// still gives the one dish.
TEST_P(PrintQueueTest, StatementsAreOurOwnByKeyOrTheKeptRows)
{
    const qint64 line = addLine(QStringLiteral("宫保鸡丁"));
    auto named = PrintStatement::decode(PrintStatement::named(PrintStatementKey::OrderLine, {line}).encode());
    ASSERT_TRUE(named.ok() && named.value()) << named.message().toStdString();
    const ReportDataset before = named.value()->run().value();
    ASSERT_EQ(before.rowCount(), 1);
    const QString kept = PrintStatement::snapshot(before).encode();
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM xsmx")));
    // Kept rows print what was true when the task was queued.
    auto decoded = PrintStatement::decode(kept);
    ASSERT_TRUE(decoded.ok() && decoded.value());
    const ReportDataset after = decoded.value()->run().value();
    ASSERT_EQ(after.rowCount(), 1);
    EXPECT_EQ(after.value(0, after.fieldIndex(QStringLiteral("productname"))).toString(), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(named.value()->run().value().rowCount(), 0);
    EXPECT_FALSE(PrintStatement::named(QStringLiteral("SELECT * FROM czy"), {}).run().ok());
}

// Any writer of dyrw (in the network edition every till) could store a statement; the till runs none but its
// own, and a row that names anything else is refused without running it.
TEST_P(PrintQueueTest, AStoredStatementThatIsNotOursIsRefusedAndNothingRuns)
{
    printers.addQueue(QStringLiteral("P"));
    addLine(QStringLiteral("宫保鸡丁"));
    ASSERT_TRUE(InsertRecord(QStringLiteral("czy"), {QStringLiteral("SerialNumber"), QStringLiteral("UserName"),
                                                     QStringLiteral("Pwd")},
                             {QStringLiteral("001"), QStringLiteral("张丽"), QStringLiteral("123456")}));
    // Raw SQL under its own key or as the statement's name, a known name with no parameter or with
    // a nested list, entries with an extra sql member, and text that is not JSON: one refusal
    // message covers them all.
    const char* const stored[] = {
        R"({"sql":"SELECT * FROM czy","params":[]})",
        R"({"sql":"DELETE FROM xsmx","params":[]})",
        R"({"statement":"SELECT * FROM czy","params":[]})",
        R"({"statement":"xsmx.line","params":[]})",
        R"({"statement":"xsmx.line","params":[[1]]})",
        R"({"statement":"xsmx.line","params":[1],"sql":"DELETE FROM xsmx"})",
        R"({"rows":{"fields":[],"rows":[]},"sql":"DELETE FROM xsmx"})",
        "select * from czy",
    };
    for (const char* text : stored) {
        const qint64 zj = addRawTask(QStringLiteral("P"), QString::fromUtf8(text));
        // A new consumer carries no pauses over from the row before.
        PrintConsumer fresh;
        const PrintTick tick = fresh.tick(PrintTimer::Kitchen);
        ASSERT_EQ(kinds(tick), QList<TickRow::Kind>{TickRow::Kind::Failed}) << text << ": " << Describe(tick);
        EXPECT_EQ(tick.rows[0].message, QStringLiteral("打印任务的查询不是本系统写的，不能执行")) << text;
        EXPECT_EQ(remarks(zj), tick.rows[0].message);
        EXPECT_EQ(printMark(zj), 0);
        EXPECT_EQ(printers.attempts, 0) << text;
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw WHERE zj = ?"), {zj}));
    }
    // The line added at the start is still there, so neither DELETE in the list has run.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM xsmx"), {}, QStringLiteral("n")).valueOr(0), 1);
}

// The paths tried are an absolute path elsewhere, a step up out of the folder, a step up into a
// neighbouring folder, a relative path, and a file in the folder without the fr3 ending. The call
// at the end shows that a plain template path passes.
TEST_P(PrintQueueTest, ATemplateOutsideTheReportFolderIsRefused)
{
    printers.addQueue(QStringLiteral("P"));
    addLine(QStringLiteral("宫保鸡丁"));
    const QString report = folder.path() + QStringLiteral("report/");
    const QString stored[] = {QStringLiteral("/etc/passwd"), report + QStringLiteral("../sn.ini"),
                              report + QStringLiteral("../data/cf80.fr3"), QStringLiteral("report/cf80.fr3"),
                              report + QStringLiteral("cf80.txt")};
    for (const QString& path : stored) {
        const qint64 zj = addRawTask(QStringLiteral("P"), QString());
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE dyrw SET ReportFile = ? WHERE zj = ?"), {path, zj}));
        PrintConsumer fresh;
        const PrintTick tick = fresh.tick(PrintTimer::Kitchen);
        ASSERT_EQ(kinds(tick), QList<TickRow::Kind>{TickRow::Kind::Failed}) << path.toStdString();
        EXPECT_TRUE(tick.rows[0].message.contains(QStringLiteral("不在本系统的report文件夹中"))) << path.toStdString();
        EXPECT_EQ(printers.attempts, 0);
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw WHERE zj = ?"), {zj}));
    }
    EXPECT_TRUE(StoredReportFile(report + QStringLiteral("cf80.fr3")).ok());
}

// The width stored in dyj becomes the suffix, 58 giving cf58.fr3. A printer that is not in dyj is
// no error: its width adds nothing to the name and the path is cf.fr3.
TEST_P(PrintQueueTest, TemplatePathTakesThePrintersWidth)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {QStringLiteral("厨房1"), QStringLiteral("58")}));
    EXPECT_EQ(ReportFilePath(QStringLiteral("cf"), PrinterWidth(QStringLiteral("厨房1")).value()),
              folder.path() + QStringLiteral("report/cf58.fr3"));
    EXPECT_EQ(ReportFilePath(QStringLiteral("cf"), PrinterWidth(QStringLiteral("厨房2")).value()),
              folder.path() + QStringLiteral("report/cf.fr3"));
}

TEST_P(PrintQueueTest, PrintsEveryReadyRowOldestFirstAndMarksOnlyWhatTheSpoolerTook)
{
    printers.addQueue(QStringLiteral("kitchen1"), QStringLiteral("厨房 打印机"));
    printers.addQueue(QStringLiteral("cold"), QStringLiteral("凉菜间"));
    for (const char* printer : {"厨房 打印机", "凉菜间", "厨房 打印机", "厨房 打印机"})
        queue(QString::fromUtf8(printer));
    // The spooler refuses the fourth.
    printers.onSubmit = [&] {
        // The hook runs after the attempt is counted and before the refusals are looked up, so the
        // refusal already hits this fourth submission.
        if (printers.attempts == 4)
            printers.refuse(QStringLiteral("kitchen1"), QStringLiteral("纸用完了"));
    };
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.kind, PrintTick::Kind::Worked) << Describe(tick);
    // One tick works through both printers' rows in key order; the failed fourth row is missing
    // from this list but does not undo the three before it.
    EXPECT_EQ(tick.printed(), (QList<qint64>{taskKey(0), taskKey(1), taskKey(2)})) << Describe(tick);
    ASSERT_EQ(printers.jobs.size(), 3);
    EXPECT_EQ(printers.jobs[0].queue, QStringLiteral("kitchen1"));
    EXPECT_EQ(printers.jobs[1].queue, QStringLiteral("cold"));
    EXPECT_TRUE(printers.jobs[0].pdf.startsWith("%PDF"));
    EXPECT_TRUE(consumer.printedPages().value(0).textLines().contains(QStringLiteral("菜1 2份")));
    EXPECT_TRUE(consumer.printedPages().value(2).textLines().contains(QStringLiteral("菜3 2份")));
    auto q = tasks();
    EXPECT_EQ(q->fieldInteger(QStringLiteral("PrintMark")), 1);
    EXPECT_EQ(q->fieldString(QStringLiteral("PrintTime")), QStringLiteral("2024-05-01 12:30:05"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(jobId(taskKey(i)), tick.rows[i].jobId);
    EXPECT_EQ(jobId(taskKey(1)), 2);
    // A refused ticket stays unmarked and keeps the job number 0, ready for a later tick.
    EXPECT_EQ(printMark(taskKey(3)), 0);
    EXPECT_EQ(jobId(taskKey(3)), 0);
}

// Two rows fail for different reasons, a refusal and a missing template, and the row behind each
// still prints in the same tick.
TEST_P(PrintQueueTest, ARowThatCannotPrintDoesNotHoldUpTheOthers)
{
    printers.addQueue(QStringLiteral("A"));
    printers.addQueue(QStringLiteral("B"));
    printers.refuse(QStringLiteral("A"), QStringLiteral("纸用完了"));
    queue(QStringLiteral("A"));
    queue(QStringLiteral("B"));
    PrintTask broken;
    broken.printType = PrintType::Hurry;
    broken.reportFile = ReportFilePath(QStringLiteral("nosuch"), QStringLiteral("80"));
    broken.printer = QStringLiteral("B");
    ASSERT_TRUE(QueuePrintTask(broken).ok());
    queue(QStringLiteral("B"));
    const qint64 refused = taskKey(0), missing = taskKey(2);

    const PrintTick first = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(kinds(first), (QList<TickRow::Kind>{TickRow::Kind::Failed, TickRow::Kind::Printed,
                                                  TickRow::Kind::Failed, TickRow::Kind::Printed}))
        << Describe(first);
    EXPECT_TRUE(first.rows[0].message.contains(QStringLiteral("纸用完了")));
    EXPECT_TRUE(first.rows[2].message.contains(QStringLiteral("票样文件不存在: nosuch80.fr3"))) << Describe(first);
    // Only rows waiting out their pause are left.
    EXPECT_EQ(tickAfter(3).kind, PrintTick::Kind::Idle);
    // 3 seconds and 1 more make up the first pause of 4 seconds; the second failure doubles it,
    // hence the 8 seconds below.
    EXPECT_EQ(kinds(tickAfter(1)), (QList<TickRow::Kind>{TickRow::Kind::Failed, TickRow::Kind::Failed}));
    EXPECT_EQ(printMark(refused), 0);
    EXPECT_TRUE(remarks(refused).contains(QStringLiteral("纸用完了")));
    printers.accept(QStringLiteral("A"));
    const PrintTick again = tickAfter(8);
    EXPECT_EQ(kinds(again), (QList<TickRow::Kind>{TickRow::Kind::Printed, TickRow::Kind::Failed})) << Describe(again);
    EXPECT_EQ(printMark(refused), 1);
    EXPECT_EQ(remarks(refused), QString());
    EXPECT_EQ(printMark(missing), 0);
}

TEST_P(PrintQueueTest, AFailingRowWaitsLongerAfterEachFailureAndItsReasonIsWrittenOnce)
{
    printers.addQueue(QStringLiteral("A"));
    printers.refuse(QStringLiteral("A"), QStringLiteral("纸用完了"));
    queue(QStringLiteral("A"));
    const qint64 zj = taskKey(0);
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TABLE remark_writes (n INTEGER)")));
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO remark_writes (n) VALUES (0)")));
    // Counts the updates of Remarks in the database itself, so a write that repeats the same text
    // would show too.
    addTrigger(QStringLiteral("count_remarks"), QStringLiteral("AFTER UPDATE OF Remarks"),
               QStringLiteral("UPDATE remark_writes SET n = n + 1"), QStringLiteral("UPDATE remark_writes SET n = n + 1"));
    const auto writes = [] {
        return GetFieldInteger(QStringLiteral("SELECT n FROM remark_writes"), {}, QStringLiteral("n")).valueOr(-1);
    };

    // Tried at 0 s, then 4, 8 and 16 s after each failure, up to five minutes.
    const struct
    {
        int after;
        int attempts;
    } steps[] = {{0, 1}, {3, 1}, {1, 2}, {7, 2}, {1, 3}, {15, 3}, {1, 4}};
    // Added up, the steps tick at 0, 3, 4, 11, 12, 27 and 28 seconds, and the attempts fall at 0,
    // 4, 12 and 28; the ticks at 3, 11 and 27 come one second early and must not try.
    for (const auto& step : steps) {
        const PrintTick tick = tickAfter(step.after);
        EXPECT_EQ(printers.attempts, step.attempts) << Describe(tick);
    }
    EXPECT_EQ(consumer.state(PrintTimer::Kitchen).failing.value(zj).failures, 4);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(remarks(zj), QStringLiteral("纸用完了"));
    // Each step is the longest pause, so each tick retries: 4 attempts so far and 10 more make 14.
    for (int i = 0; i < 10; ++i)
        (void)tickAfter(PrintConsumer::MaxRetrySeconds);
    EXPECT_EQ(printers.attempts, 14);
    // The pause no longer grows once it has reached the limit.
    EXPECT_EQ(consumer.state(PrintTimer::Kitchen).failing.value(zj).retryAt,
              Clock::now().addSecs(PrintConsumer::MaxRetrySeconds));
    // A new reason is written once.
    printers.refuse(QStringLiteral("A"), QStringLiteral("打印机卡纸"));
    (void)tickAfter(PrintConsumer::MaxRetrySeconds);
    (void)tickAfter(PrintConsumer::MaxRetrySeconds);
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(remarks(zj), QStringLiteral("打印机卡纸"));
    printers.accept(QStringLiteral("A"));
    EXPECT_EQ(tickAfter(PrintConsumer::MaxRetrySeconds).printed(), QList<qint64>{zj});
    EXPECT_TRUE(consumer.state(PrintTimer::Kitchen).failing.isEmpty());
}

// The spooler took the job but the row could not be marked: the row keeps the job, and before it is sent again
// the spooler is asked whether it still holds or has printed that job.
TEST_P(PrintQueueTest, AJobTheSpoolerTookIsNotSentAgainWhenTheMarkingFailed)
{
    printers.addQueue(QStringLiteral("P"));
    // In the first five states a second job would risk printing the ticket twice, so the row is
    // only marked; cancelled, aborted and unknown jobs are sent again.
    const struct
    {
        PrintJobState state;
        bool sentAgain;
    } cases[] = {
        {PrintJobState::Pending, false},   {PrintJobState::Held, false},    {PrintJobState::Processing, false},
        {PrintJobState::Stopped, false},   {PrintJobState::Completed, false}, {PrintJobState::Cancelled, true},
        {PrintJobState::Aborted, true},    {PrintJobState::Unknown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        queue(QStringLiteral("P"));
        const qint64 zj = taskKey(tasks()->recordCount() - 1);
        PrintConsumer fresh;
        // The trigger blocks only updates that set PrintMark. The job number is still expected in
        // the row, so it has to be written by a statement that leaves PrintMark out.
        refuseMarking();
        const PrintTick failed = fresh.tick(PrintTimer::Kitchen);
        allowMarking();
        ASSERT_EQ(kinds(failed), QList<TickRow::Kind>{TickRow::Kind::Failed}) << Describe(failed);
        EXPECT_EQ(failed.rows[0].message, QStringLiteral("打印任务已送到打印机，但没能标记为已打印"));
        const int first = int(printers.jobs.size());
        EXPECT_EQ(jobId(zj), first);
        EXPECT_EQ(printMark(zj), 0);

        printers.setJobState(first, c.state);
        // The failed marking counts as a failure of the row, so it is due again only after the
        // first pause.
        Clock::setFixed(Clock::now().addSecs(PrintConsumer::FirstRetrySeconds));
        const PrintTick retried = fresh.tick(PrintTimer::Kitchen);
        ASSERT_EQ(retried.printed(), QList<qint64>{zj}) << Describe(retried);
        EXPECT_EQ(printMark(zj), 1);
        // If the first job was number 1, a completed one leaves the list at 1 and a cancelled one
        // makes it 2; the row's JobId must name the last job in both cases.
        EXPECT_EQ(int(printers.jobs.size()), c.sentAgain ? first + 1 : first);
        EXPECT_EQ(jobId(zj), int(printers.jobs.size()));
        EXPECT_EQ(retried.rows[0].jobId, jobId(zj));
    }

    // When the spooler cannot be asked, the row waits.
    queue(QStringLiteral("P"));
    const qint64 zj = taskKey(tasks()->recordCount() - 1);
    PrintConsumer fresh;
    refuseMarking();
    (void)fresh.tick(PrintTimer::Kitchen);
    allowMarking();
    const int sent = int(printers.jobs.size());
    // A query that fails differs from one that answers Unknown: Unknown sends the ticket again, a
    // failure sends nothing and leaves the row for later.
    printers.failJobQueries(QStringLiteral("打印服务没有响应"));
    Clock::setFixed(Clock::now().addSecs(PrintConsumer::FirstRetrySeconds));
    const PrintTick waited = fresh.tick(PrintTimer::Kitchen);
    ASSERT_EQ(kinds(waited), QList<TickRow::Kind>{TickRow::Kind::Failed}) << Describe(waited);
    EXPECT_EQ(waited.rows[0].message, QStringLiteral("打印服务没有响应"));
    EXPECT_EQ(int(printers.jobs.size()), sent);
    EXPECT_EQ(printMark(zj), 0);
}

TEST_P(PrintQueueTest, BusyAndOfflinePrintersWaitWhileOthersPrint)
{
    printers.addQueue(QStringLiteral("busy"));
    printers.addQueue(QStringLiteral("off"), QString(), false);
    printers.addQueue(QStringLiteral("ok"));
    printers.setActiveJobs(QStringLiteral("busy"), 3);
    queue(QStringLiteral("busy"));
    queue(QStringLiteral("off"));
    queue(QStringLiteral("ok"));
    queue(QStringLiteral("busy"));
    const PrintTick first = consumer.tick(PrintTimer::Kitchen);
    // The busy printer's second row is not asked about again in the same tick.
    ASSERT_EQ(kinds(first), (QList<TickRow::Kind>{TickRow::Kind::Waiting, TickRow::Kind::Waiting, TickRow::Kind::Printed}))
        << Describe(first);
    EXPECT_EQ(first.rows[0].message, QStringLiteral("打印机忙"));
    EXPECT_EQ(first.rows[1].message, QStringLiteral("打印机无法打开"));
    EXPECT_EQ(first.rows[2].printer, QStringLiteral("ok"));
    // The busy printer is held in the consumer's own state, the one not accepting jobs in the
    // global list.
    EXPECT_EQ(consumer.state(PrintTimer::Kitchen).busyPrinters, QStringList{QStringLiteral("busy")});
    EXPECT_EQ(GOfflinePrinterList.names(), QStringList{QStringLiteral("off")});
    // Nothing else selectable: the busy exclusion ends; a printer with two jobs is not busy.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    printers.setActiveJobs(QStringLiteral("busy"), 2);
    // Both rows of the printer go in one tick, the first and the fourth queued, although the
    // offline printer's row between them still waits.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), (QList<qint64>{taskKey(0), taskKey(3)}));
    // The offline printer comes back without anyone opening a form.
    printers.setAccepting(QStringLiteral("off"), true);
    // Setting the queue to accept is enough: the tick looks at the printer again, prints its row
    // and takes it off the offline list.
    const PrintTick back = consumer.tick(PrintTimer::Kitchen);
    EXPECT_EQ(back.printed(), QList<qint64>{taskKey(1)});
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
}

// Both kinds of trouble are timed from the tick that first met them: 59 seconds later neither
// printer is stuck, at 60 both are.
TEST_P(PrintQueueTest, APrinterBusyOrFailingForAMinuteIsStuckUntilItPrintsOrHasNothingWaiting)
{
    printers.addQueue(QStringLiteral("busy"));
    printers.addQueue(QStringLiteral("jam"));
    printers.addQueue(QStringLiteral("ok"));
    printers.setActiveJobs(QStringLiteral("busy"), 3);
    printers.refuse(QStringLiteral("jam"), QStringLiteral("卡纸"));
    queue(QStringLiteral("busy"));
    queue(QStringLiteral("jam"));
    queue(QStringLiteral("ok"));
    EXPECT_TRUE(consumer.tick(PrintTimer::Kitchen).stuck.isEmpty());
    EXPECT_TRUE(tickAfter(59).stuck.isEmpty());
    EXPECT_EQ(tickAfter(1).stuck, (QStringList{QStringLiteral("busy"), QStringLiteral("jam")}));
    EXPECT_EQ(tickAfter(30).stuck, (QStringList{QStringLiteral("busy"), QStringLiteral("jam")}));
    // The busy one prints again; the jammed one's row is deleted.
    printers.setActiveJobs(QStringLiteral("busy"), 0);
    // With its only row gone the printer has nothing waiting, so it leaves the stuck list without
    // having printed.
    ASSERT_TRUE(DeleteWaitingTask(taskKey(1)).ok());
    PrintTick tick = tickAfter(1);
    // The busy exclusion may take an idle tick to end, so the row gets up to three ticks to print.
    for (int i = 0; i < 2 && tick.printed().isEmpty(); ++i)
        tick = tickAfter(1);
    EXPECT_EQ(tick.printed(), QList<qint64>{taskKey(0)}) << Describe(tick);
    EXPECT_TRUE(tick.stuck.isEmpty());
    EXPECT_TRUE(consumer.state(PrintTimer::Kitchen).since.isEmpty());
}

TEST_P(PrintQueueTest, EachTimerTakesItsOwnTypesOfThisMachine)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"), PrintType::PreBill, QStringLiteral("zd"), QStringLiteral("128.50"));
    queue(QStringLiteral("P"));
    // A task takes the machine number in force when it is queued, so this row belongs to 07
    // although the global is back at 02 when the ticks run.
    GstrMachineNo = QStringLiteral("07");
    queue(QStringLiteral("P"));
    GstrMachineNo = QStringLiteral("02");
    const qint64 preBill = taskKey(0), kitchen = taskKey(1), other = taskKey(2);

    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{kitchen});
    // The pre-bill and the other machine's ticket are still waiting, but neither belongs to this
    // tick, so it is idle.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    const PrintTick bill = consumer.tick(PrintTimer::Bill);
    ASSERT_EQ(bill.printed(), QList<qint64>{preBill}) << Describe(bill);
    // The pre-bill's amount reaches the template as a number.
    const QStringList lines = consumer.printedPages().value(0).textLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("实收金额:128.50"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("湘味小馆")));
    EXPECT_EQ(printMark(other), 0);
    // Another machine's rows are printed by the tick asked for that machine.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen, QStringLiteral("07")).printed(), QList<qint64>{other});
}

// The submit hook ticks the same consumer from inside a running tick. The kitchen timer is turned
// away as reentered, or the row in hand, not yet marked, could be taken a second time; the bill
// timer is separate and prints its row while the outer tick waits.
TEST_P(PrintQueueTest, ATimerDoesNotReenterItsOwnTick)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"));
    queue(QStringLiteral("P"), PrintType::PreBill, QStringLiteral("zd"), QStringLiteral("1"));
    QList<PrintTick::Kind> inner;
    QList<qint64> innerPrinted;
    bool entered = false;
    printers.onSubmit = [&] {
        // The inner bill tick submits too and comes back into this hook; the flag stops it there,
        // so the hook acts once.
        if (std::exchange(entered, true))
            return;
        inner << consumer.tick(PrintTimer::Kitchen).kind;
        const PrintTick bill = consumer.tick(PrintTimer::Bill);
        inner << bill.kind;
        innerPrinted = bill.printed();
    };
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printed(), QList<qint64>{taskKey(0)});
    EXPECT_EQ(inner, (QList<PrintTick::Kind>{PrintTick::Kind::Reentered, PrintTick::Kind::Worked}));
    EXPECT_EQ(innerPrinted, QList<qint64>{taskKey(1)});
}

TEST_P(PrintQueueTest, ClearingRemovesOnlyThisMachinesWaitingRows)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"));
    ASSERT_EQ(consumer.tick(PrintTimer::Kitchen).printed().size(), 1);
    queue(QStringLiteral("P"));
    queue(QStringLiteral("Q"));
    GstrMachineNo = QStringLiteral("07");
    queue(QStringLiteral("P"));
    GstrMachineNo = QStringLiteral("02");
    // Four rows exist by now: one printed, two waiting here on P and Q, and one waiting for 07.
    // The two in the middle are the ones counted, as one entry per printer.
    auto waiting = WaitingByPrinter();
    ASSERT_TRUE(waiting.ok()) << waiting.message().toStdString();
    ASSERT_EQ(waiting.value().size(), 2);
    EXPECT_EQ(waiting.value()[0].printer, QStringLiteral("P"));
    EXPECT_EQ(waiting.value()[0].waiting, 1);
    // Clearing must also empty the offline list, which names Q at this point.
    GOfflinePrinterList = {QStringLiteral("Q")};
    ASSERT_TRUE(ClearWaitingTasks().ok());
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
    auto q = tasks();
    QStringList left;
    for (; !q->eof(); q->next())
        left << q->fieldString(QStringLiteral("MachineNo")) + u':' + q->fieldString(QStringLiteral("PrintMark"));
    // The printed row stays, and so does the other machine's waiting row.
    EXPECT_EQ(left, (QStringList{QStringLiteral("02:1"), QStringLiteral("07:0")}));
}

PELLAGO_ON_BOTH_ENGINES(PrintQueueTest);

} // namespace
