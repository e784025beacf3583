#include "FakePrinters.h"
#include "PrintConsumer.h"
#include "PrintTask.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "PrintFixture.h"
#include "untDataBase.h"


namespace {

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
    EXPECT_EQ(PrinterName(QStringLiteral(" 厨房 打印机 \t\r\n")), QStringLiteral("厨房 打印机"));
}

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
        task.search[0] = IsBillPrintType(type)
                             ? PrintStatement::query(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"),
                                                     {QStringLiteral("A1")})
                             : PrintStatement::query(QStringLiteral("SELECT * FROM xsmx WHERE zj = ?"), {line});
        task.oddNumbers = QStringLiteral("A1");
        task.parameters = parameters;
        ASSERT_TRUE(QueuePrintTask(task).ok());
    }

    std::unique_ptr<TQuery> tasks()
    {
        auto q = OpenQuery(QStringLiteral("SELECT * FROM dyrw ORDER BY zj"));
        EXPECT_TRUE(q.ok()) << q.message().toStdString();
        return q.ok() ? std::move(q.value()) : std::make_unique<TQuery>();
    }
    qint64 taskKey(int index)
    {
        auto q = tasks();
        q->moveTo(index);
        return q->value(QStringLiteral("zj")).toLongLong();
    }

    FakePrinters printers;
    PrintConsumer consumer;
    int m_lines = 0;
};

TEST_P(PrintQueueTest, WritesEveryColumnAndEachCopyAsItsOwnRow)
{
    PrintTask task;
    task.printType = PrintType::PreBill;
    task.reportFile = ReportFilePath(QStringLiteral("zd"), QStringLiteral("80"));
    task.printer = QStringLiteral("O'Neil 前台 \t");
    task.search[0] = PrintStatement::query(QStringLiteral("SELECT * FROM dyj WHERE Printer = ?"), {QStringLiteral("O'Neil 前台")});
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
        // The stored statement keeps the apostrophe as a bound value.
        auto statement = PrintStatement::decode(q->fieldString(QStringLiteral("Search1")));
        ASSERT_TRUE(statement.ok() && statement.value());
        EXPECT_EQ(statement.value()->params, SqlParams{QStringLiteral("O'Neil 前台")});
        EXPECT_TRUE(statement.value()->run().ok());
    }
}

TEST_P(PrintQueueTest, StatementsRunOnlyAsOurOwnReads)
{
    addLine(QStringLiteral("宫保鸡丁"));
    const ReportDataset before = PrintStatement::query(QStringLiteral("SELECT ProductName FROM xsmx")).run().value();
    const QString kept = PrintStatement::snapshot(before).encode();
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM xsmx")));
    // Kept rows print what was true when the task was queued.
    auto decoded = PrintStatement::decode(kept);
    ASSERT_TRUE(decoded.ok() && decoded.value());
    const ReportDataset after = decoded.value()->run().value();
    ASSERT_EQ(after.rowCount(), 1);
    EXPECT_EQ(after.value(0, after.fieldIndex(QStringLiteral("productname"))).toString(), QStringLiteral("宫保鸡丁"));

    EXPECT_FALSE(PrintStatement::decode(QStringLiteral("select * from xsmx where OddNumbers='1'")).ok());
    auto write = PrintStatement::decode(PrintStatement::query(QStringLiteral("DELETE FROM dyrw")).encode());
    ASSERT_TRUE(write.ok() && write.value());
    EXPECT_FALSE(write.value()->run().ok());
}

TEST_P(PrintQueueTest, TemplatePathTakesThePrintersWidth)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {QStringLiteral("厨房1"), QStringLiteral("58")}));
    EXPECT_EQ(ReportFilePath(QStringLiteral("cf"), PrinterWidth(QStringLiteral("厨房1")).value()),
              folder.path() + QStringLiteral("report/cf58.fr3"));
    EXPECT_EQ(ReportFilePath(QStringLiteral("cf"), PrinterWidth(QStringLiteral("厨房2")).value()),
              folder.path() + QStringLiteral("report/cf.fr3"));
}

TEST_P(PrintQueueTest, PrintsOldestFirstAndMarksOnlyWhatTheSpoolerTook)
{
    printers.addQueue(QStringLiteral("kitchen1"), QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("厨房 打印机"));
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.kind, PrintTick::Kind::Printed) << tick.message.toStdString();
    EXPECT_EQ(tick.zj, taskKey(0));
    ASSERT_EQ(printers.jobs.size(), 1);
    EXPECT_EQ(printers.jobs[0].queue, QStringLiteral("kitchen1"));
    EXPECT_TRUE(printers.jobs[0].pdf.startsWith("%PDF"));
    EXPECT_TRUE(consumer.lastPage().textLines().contains(QStringLiteral("菜1 2份")));
    auto q = tasks();
    EXPECT_EQ(q->fieldInteger(QStringLiteral("PrintMark")), 1);
    EXPECT_EQ(q->fieldString(QStringLiteral("PrintTime")), QStringLiteral("2024-05-01 12:30:05"));
    EXPECT_EQ(printMark(taskKey(1)), 0);
}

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

    const struct
    {
        PrintTick::Kind kind;
        qint64 zj;
        const char* reason;
    } ticks[] = {
        {PrintTick::Kind::Failed, refused, "纸用完了"},
        {PrintTick::Kind::Printed, taskKey(1), ""},
        {PrintTick::Kind::Failed, missing, "票样文件不存在: nosuch80.fr3"},
        {PrintTick::Kind::Printed, taskKey(3), ""},
        {PrintTick::Kind::Idle, 0, ""}, // only skipped rows left: they are tried again from the next tick
        {PrintTick::Kind::Failed, refused, "纸用完了"},
    };
    for (const auto& expected : ticks) {
        const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
        EXPECT_EQ(tick.kind, expected.kind) << tick.message.toStdString();
        EXPECT_EQ(tick.zj, expected.zj);
        EXPECT_TRUE(tick.message.contains(QString::fromUtf8(expected.reason))) << tick.message.toStdString();
    }
    EXPECT_EQ(printMark(refused), 0);
    EXPECT_TRUE(GetFieldString(QStringLiteral("SELECT Remarks FROM dyrw WHERE zj = ?"), {refused}, QStringLiteral("Remarks"))
                    .value()
                    .contains(QStringLiteral("纸用完了")));
    printers.accept(QStringLiteral("A"));
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).zj, missing);
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Printed);
    EXPECT_EQ(printMark(refused), 1);
    EXPECT_EQ(printMark(missing), 0);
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
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Waiting);
    EXPECT_EQ(consumer.state(PrintTimer::Kitchen).busyPrinters, QStringList{QStringLiteral("busy")});
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Waiting);
    EXPECT_EQ(GOfflinePrinterList, QStringList{QStringLiteral("off")});
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printer, QStringLiteral("ok"));
    // Nothing else selectable: the busy exclusion ends; a printer with two jobs is not busy.
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    printers.setActiveJobs(QStringLiteral("busy"), 2);
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).printer, QStringLiteral("busy"));
    // The offline printer comes back without anyone opening a form.
    printers.setAccepting(QStringLiteral("off"), true);
    const PrintTick back = consumer.tick(PrintTimer::Kitchen);
    EXPECT_EQ(back.kind, PrintTick::Kind::Printed);
    EXPECT_EQ(back.printer, QStringLiteral("off"));
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
}

TEST_P(PrintQueueTest, EachTimerTakesItsOwnTypesOfThisMachine)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"), PrintType::PreBill, QStringLiteral("zd"), QStringLiteral("128.50"));
    queue(QStringLiteral("P"));
    GstrMachineNo = QStringLiteral("07");
    queue(QStringLiteral("P"));
    GstrMachineNo = QStringLiteral("02");
    const qint64 preBill = taskKey(0), kitchen = taskKey(1), other = taskKey(2);

    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).zj, kitchen);
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    const PrintTick bill = consumer.tick(PrintTimer::Bill);
    ASSERT_EQ(bill.kind, PrintTick::Kind::Printed) << bill.message.toStdString();
    EXPECT_EQ(bill.zj, preBill);
    // The pre-bill's amount reaches the template as a number.
    const QStringList lines = consumer.lastPage().textLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("实收金额:128.50"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("湘味小馆")));
    EXPECT_EQ(printMark(other), 0);
}

TEST_P(PrintQueueTest, ATimerDoesNotReenterItsOwnTick)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"));
    queue(QStringLiteral("P"), PrintType::PreBill, QStringLiteral("zd"), QStringLiteral("1"));
    QList<PrintTick::Kind> inner;
    printers.onSubmit = [&] {
        printers.onSubmit = nullptr;
        inner << consumer.tick(PrintTimer::Kitchen).kind << consumer.tick(PrintTimer::Bill).kind;
    };
    EXPECT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Printed);
    EXPECT_EQ(inner, (QList<PrintTick::Kind>{PrintTick::Kind::Reentered, PrintTick::Kind::Printed}));
}

TEST_P(PrintQueueTest, ClearingRemovesOnlyThisMachinesWaitingRows)
{
    printers.addQueue(QStringLiteral("P"));
    queue(QStringLiteral("P"));
    ASSERT_EQ(consumer.tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Printed);
    queue(QStringLiteral("P"));
    queue(QStringLiteral("Q"));
    GstrMachineNo = QStringLiteral("07");
    queue(QStringLiteral("P"));
    GstrMachineNo = QStringLiteral("02");
    auto waiting = WaitingByPrinter();
    ASSERT_TRUE(waiting.ok()) << waiting.message().toStdString();
    ASSERT_EQ(waiting.value().size(), 2);
    EXPECT_EQ(waiting.value()[0].printer, QStringLiteral("P"));
    EXPECT_EQ(waiting.value()[0].waiting, 1);
    GOfflinePrinterList = {QStringLiteral("Q")};
    ASSERT_TRUE(ClearWaitingTasks().ok());
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
    auto q = tasks();
    QStringList left;
    for (; !q->eof(); q->next())
        left << q->fieldString(QStringLiteral("MachineNo")) + u':' + q->fieldString(QStringLiteral("PrintMark"));
    EXPECT_EQ(left, (QStringList{QStringLiteral("02:1"), QStringLiteral("07:0")}));
}

PELLAGO_ON_BOTH_ENGINES(PrintQueueTest);

} // namespace
