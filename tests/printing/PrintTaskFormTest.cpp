/*
 * Drives the print-task form against a database queue and fake printers. A queued ticket is a row
 * in dyrw whose print mark starts at 0; a timer handler asks the form's worker for a tick, and the
 * worker sends the waiting rows of that timer's types to the printers on its own thread. A printed
 * row gets mark 1, a cleared one -1. Since ticks are asynchronous, a test waits for the worker to
 * be idle before it relies on a tick's outcome. Tests that tick stop the form's own timers first.
 */
#include "FakePrinters.h"
#include "PrintFixture.h"
#include "wnDetails.h"
#include "wnPrinter.h"

#include "Clock.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "PrintService.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace {

// Adds two printers to the fixture: queue k1, which tickets address by its display name 厨房 打印机,
// and bar, addressed by its queue name.
class PrintTaskFormTest : public PrintFixture
{
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the form is created on an unprepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        printers.addQueue(QStringLiteral("k1"), QStringLiteral("厨房 打印机"));
        printers.addQueue(QStringLiteral("bar"));
        CreateForm(frmPrinter);
    }
    void TearDown() override
    {
        delete frmPrinter;
        frmPrinter = nullptr;
        PrintFixture::TearDown();
    }

    // The summary grid as "printer:waiting" lines.
    QStringList summary() const
    {
        QStringList rows;
        for (int r = 0; r < frmPrinter->grdPrinters->rowCount(); ++r)
            rows << frmPrinter->grdPrinters->item(r, 0)->text() + u':' + frmPrinter->grdPrinters->item(r, 1)->text();
        return rows;
    }
    // Shows the form as the settings hub does; action runs while it is shown.
    void showModal(ScriptedResponder& script, const std::function<void()>& action)
    {
        // The script runs this callback in place of a person during ShowModal. An ASSERT that
        // fails in action returns only from action, so the form is still closed and ShowModal can
        // end.
        script.expectModal(QStringLiteral("frmPrinter"), [&](TForm& form) {
            action();
            form.Close();
            return form.ModalResult;
        });
        frmPrinter->ShowModal();
    }
    // A tick of the timer on the worker, waited for.
    const PrintTick& tick(PrintTimer timer)
    {
        if (timer == PrintTimer::Kitchen)
            frmPrinter->TimefsTimer();
        else
            frmPrinter->timefs2Timer();
        // The handlers only hand the tick to the worker; without this wait lastTick could still be
        // the previous one.
        EXPECT_TRUE(frmPrinter->worker().waitIdle(WaitMs));
        return frmPrinter->worker().lastTick(timer);
    }
    // The form's own timers off, so that only the test asks for ticks.
    void stopTimers()
    {
        frmPrinter->Timefs->stop();
        frmPrinter->timefs2->stop();
    }

    static constexpr int WaitMs = 20000;
    FakePrinters printers;
};

TEST_P(PrintTaskFormTest, TheTimersPrintFromTheStartEachItsOwnTypes)
{
    EXPECT_TRUE(frmPrinter->Timefs->isActive());
    EXPECT_TRUE(frmPrinter->timefs2->isActive());
    EXPECT_EQ(frmPrinter->Timefs->interval(), 1800);
    EXPECT_EQ(frmPrinter->timefs2->interval(), 2200);
    EXPECT_FALSE(frmPrinter->Timedyj->isActive());
    stopTimers();
    // The pre-bill is queued first, so a kitchen tick that ignored the types would print it ahead
    // of the kitchen ticket.
    const qint64 bill = queue(QStringLiteral("bar"), PrintType::PreBill);
    const qint64 kitchen = queue(QStringLiteral("厨房 打印机"));

    const PrintTick first = tick(PrintTimer::Kitchen);
    EXPECT_EQ(first.printed(), QList<qint64>{kitchen}) << Describe(first);
    EXPECT_EQ(tick(PrintTimer::Kitchen).kind, PrintTick::Kind::Idle);
    EXPECT_EQ(tick(PrintTimer::Bill).printed(), QList<qint64>{bill});
    EXPECT_EQ(printMark(bill), 1);
    EXPECT_EQ(printMark(kitchen), 1);
    ASSERT_EQ(printers.jobs.size(), 2);
    EXPECT_EQ(printers.jobs[0].queue, QStringLiteral("k1"));
}

// Rendering and the spooler's calls run on the print worker, with a database connection of its own, while the
// form's thread goes on; a timer does not start a second tick while its first is out.
TEST_P(PrintTaskFormTest, TicksRunOnTheWorkerWhileTheTillGoesOn)
{
    stopTimers();
    const qint64 zj = queue(QStringLiteral("厨房 打印机"));
    // entered tells the test that the worker has reached the printer call, and gate holds it there
    // while the test looks at the state in between.
    QSemaphore entered, gate;
    QThread* submitter = nullptr;
    QString connection;
    printers.onSubmit = [&] {
        submitter = QThread::currentThread();
        connection = DbConnection::forThisThread().connectionName();
        entered.release();
        // Held until the test lets it go; never for ever, should the tick run on the test's own thread.
        (void)gate.tryAcquire(1, WaitMs);
    };
    frmPrinter->TimefsTimer();
    ASSERT_TRUE(entered.tryAcquire(1, WaitMs));
    EXPECT_TRUE(frmPrinter->worker().ticking(PrintTimer::Kitchen));
    EXPECT_FALSE(frmPrinter->worker().requestTick(PrintTimer::Kitchen));
    // The mark changes only after the printer call has returned, so a row being printed still
    // reads as 0.
    EXPECT_EQ(printMark(zj), 0);
    gate.release();
    ASSERT_TRUE(frmPrinter->worker().waitIdle(WaitMs));
    EXPECT_NE(submitter, QThread::currentThread());
    EXPECT_NE(connection, DbConnection::forThisThread().connectionName());
    EXPECT_FALSE(connection.isEmpty());
    EXPECT_EQ(printMark(zj), 1);
    EXPECT_EQ(frmPrinter->labzzdy->text(), QStringLiteral("厨房 打印机"));
}

// What the print service queues prints once the click's event is done, after its caller's commit, without
// waiting for the timers.
TEST_P(PrintTaskFormTest, WhatThePrintServiceQueuedPrintsOnceTheClickIsDone)
{
    stopTimers();
    // The routine registered below refers to locals of this test; the guard removes it on each way
    // out, a failed ASSERT included.
    const auto restore = qScopeGuard([] { RestorePrintRoutines(); });
    qint64 zj = 0;
    SetPrintRoutine(QStringLiteral("bcf"), [&](const PrintServiceInput&) {
        zj = queue(QStringLiteral("厨房 打印机"));
        return ResultOf<TicketsQueued>(TicketsQueued{});
    });
    {
        auto transaction = TransactionGuard::begin();
        ASSERT_TRUE(transaction.ok());
        ASSERT_TRUE(RunPrintRoutine(QStringLiteral("bcf"), {}).ok());
        ASSERT_TRUE(transaction.value().commit().ok());
    }
    // No events have been processed since the commit, so nothing has been printed; qWaitFor then
    // runs the event loop and lets the pending print start.
    EXPECT_EQ(printMark(zj), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return printMark(zj) == 1; }, WaitMs));
    // The mark can be set before the tick has ended, so the job count is read only once the worker
    // is idle.
    ASSERT_TRUE(frmPrinter->worker().waitIdle(WaitMs));
    EXPECT_EQ(printers.jobs.size(), 1);
}

TEST_P(PrintTaskFormTest, ATickPrintsAWholeOrderInItsOrder)
{
    stopTimers();
    // Rows 0, 3, 6 and 9 go to bar and the other eight to the kitchen printer, so a tick that
    // worked printer by printer would show up as a wrong order.
    QList<qint64> rows;
    for (int i = 0; i < 12; ++i)
        rows << queue(i % 3 == 0 ? QStringLiteral("bar") : QStringLiteral("厨房 打印机"));
    EXPECT_EQ(tick(PrintTimer::Kitchen).printed(), rows);
    ASSERT_EQ(printers.jobs.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(printers.jobs[i].queue, i % 3 == 0 ? QStringLiteral("bar") : QStringLiteral("k1"));
        EXPECT_EQ(printMark(rows[i]), 1);
    }
}

// The reminders name the offline printers at once and those that stayed busy or kept failing for a minute.
TEST_P(PrintTaskFormTest, PrintersThatCannotPrintAreNamedForTheReminders)
{
    stopTimers();
    // k1 has three jobs in hand, which makes it busy but not offline, so its ticket waits without
    // the printer being named yet.
    printers.setActiveJobs(QStringLiteral("k1"), 3);
    printers.addQueue(QStringLiteral("off"), QString(), false);
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("off"));
    (void)tick(PrintTimer::Kitchen);
    EXPECT_EQ(UnprintablePrinters(), QStringList{QStringLiteral("off")});
    // The clock is moved by StuckSeconds instead of waiting; the next tick then finds that k1 has
    // been busy long enough to be named.
    Clock::setFixed(Clock::now().addSecs(PrintConsumer::StuckSeconds));
    (void)tick(PrintTimer::Kitchen);
    EXPECT_EQ(UnprintablePrinters(), (QStringList{QStringLiteral("off"), QStringLiteral("厨房 打印机")}));
    printers.setActiveJobs(QStringLiteral("k1"), 0);
    printers.setAccepting(QStringLiteral("off"), true);
    (void)tick(PrintTimer::Kitchen);
    EXPECT_TRUE(UnprintablePrinters().isEmpty());
}

TEST_P(PrintTaskFormTest, TheQueueViewListsWaitingRowsPerPrinter)
{
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("bar"), PrintType::PreBill);
    GOfflinePrinterList = {QStringLiteral("bar"), QStringLiteral("gone")};
    ScriptedResponder script;
    showModal(script, [&] {
        EXPECT_TRUE(frmPrinter->Timedyj->isActive());
        EXPECT_EQ(summary(), (QStringList{QStringLiteral("bar:1"), QStringLiteral("厨房 打印机:2")}));
        // Printers that open again leave the offline list when the form is shown.
        EXPECT_EQ(GOfflinePrinterList.names(), QStringList{QStringLiteral("gone")});
        frmPrinter->grdPrinters->setCurrentCell(1, 0);
        EXPECT_EQ(frmPrinter->labdyj->text(), QStringLiteral("厨房 打印机"));
        EXPECT_EQ(frmPrinter->labzt->text(), QStringLiteral("正常"));
        stopTimers();
        // A kitchen tick takes the two kitchen tickets and leaves bar's pre-bill, so the refreshed
        // summary goes from two lines to one.
        ASSERT_EQ(tick(PrintTimer::Kitchen).printed().size(), 2);
        frmPrinter->TimedyjTimer();
        EXPECT_EQ(summary(), QStringList{QStringLiteral("bar:1")});
        EXPECT_EQ(frmPrinter->labzzdy->text(), QStringLiteral("厨房 打印机"));
    });
    EXPECT_FALSE(frmPrinter->Timedyj->isActive());

    // Nothing waiting: refreshing empties the offline list.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE dyrw SET PrintMark = 1")));
    frmPrinter->btnRefreshClick();
    EXPECT_TRUE(summary().isEmpty());
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
}

TEST_P(PrintTaskFormTest, ClearingAllAsksTwiceAndKeepsOtherMachinesRows)
{
    const qint64 mine = queue(QStringLiteral("bar"));
    // Rows belong to the machine number in force when they are queued; it is set back to 02 before
    // clearing, so the second row is a foreign one.
    GstrMachineNo = QStringLiteral("07");
    const qint64 theirs = queue(QStringLiteral("bar"));
    GstrMachineNo = QStringLiteral("02");
    // The refusal comes first: it leaves the row waiting at 0, so the second pass can still clear
    // the same row to -1.
    for (const bool secondAnswer : {false, true}) {
        ScriptedResponder script;
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("清除打印任务将导致未完成打印的单据无法打印"))
            .expect(Dialogs::Kind::Confirm, QStringLiteral("清除打印任务属于危险命令"), secondAnswer);
        if (secondAnswer)
            script.expect(Dialogs::Kind::Information, QStringLiteral("清除完成!"));
        GOfflinePrinterList = {QStringLiteral("bar")};
        frmPrinter->btnClearClick();
        EXPECT_EQ(printMark(mine), secondAnswer ? -1 : 0);
        EXPECT_EQ(GOfflinePrinterList.isEmpty(), secondAnswer);
        EXPECT_EQ(script.shownCaptions.value(0), QStringLiteral("系统信息"));
    }
    EXPECT_EQ(printMark(theirs), 0);
}

TEST_P(PrintTaskFormTest, TheDetailFormShowsWhyARowWaitsAndDeletesOneRow)
{
    printers.refuse(QStringLiteral("k1"), QStringLiteral("纸用完了"));
    const qint64 refused = queue(QStringLiteral("厨房 打印机"));
    const qint64 other = queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("bar"));
    printers.setAccepting(QStringLiteral("bar"), false);
    stopTimers();
    const PrintTick failed = tick(PrintTimer::Kitchen);
    ASSERT_EQ(failed.rows.size(), 3) << Describe(failed);
    ASSERT_TRUE(failed.printed().isEmpty()) << Describe(failed);
    // k1 accepts again before the form opens, so the reason shown in the grid has to come from the
    // failed tick.
    printers.accept(QStringLiteral("k1"));

    ScriptedResponder script;
    showModal(script, [&] {
        frmPrinter->grdPrinters->setCurrentCell(1, 0);
        script.expectModal(QStringLiteral("frmDetails"), [&](TForm& form) {
            auto* grid = form.findChild<QTableWidget*>(QStringLiteral("grdTasks"));
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("厨房 打印机"));
            EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("厨打一菜一单"));
            EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("A1"));
            EXPECT_EQ(grid->item(0, 3)->text(), QString::number(refused));
            EXPECT_TRUE(grid->item(0, 4)->text().contains(QStringLiteral("纸用完了")));
            grid->setCurrentCell(1, 0);
            form.findChild<QPushButton*>(QStringLiteral("btnClear"))->click();
            EXPECT_EQ(grid->rowCount(), 1);
            form.findChild<QPushButton*>(QStringLiteral("btnReturn"))->click();
            return form.ModalResult;
        });
        // These two boxes appear while the details form is open, so they are scripted after the
        // modal but before the double click that sets everything off.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("清除当前点击的打印任务"))
            .expect(Dialogs::Kind::Information, QStringLiteral("清除完成!"));
        frmPrinter->grdPrintersDblClick();
    });
    EXPECT_EQ(printMark(refused), 0);
    EXPECT_EQ(printMark(other), -1);
}

TEST_P(PrintTaskFormTest, ALostQueueSummaryIsShownBeforeTheProgramEnds)
{
    ScriptedResponder script;
    showModal(script, [&] {
        ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE dyrw")));
        script.expect(Dialogs::Kind::Error, QString());
        // With the table gone the refresh cannot read the queue; it reports the error and stops
        // its timer, which would otherwise run into the same failure at each interval.
        frmPrinter->TimedyjTimer();
        EXPECT_FALSE(frmPrinter->Timedyj->isActive());
    });
}

// gtest runs TEST_P cases only through an instantiation, so without this line none of the tests
// above would run.
PELLAGO_ON_BOTH_ENGINES(PrintTaskFormTest);

} // namespace
