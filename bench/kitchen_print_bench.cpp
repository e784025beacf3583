// From "厨打下单" to the kitchens: a 12-line order in the per-dish mode (12 tickets on two kitchen printers)
// is queued, and the print-task form has them printed on the print worker, through queues of the private CUPS
// scheduler that scripts/test.sh --bench starts.
//   placeOrderToLastTicket: from the print service's "厨打下单" to the moment the tick that handed over the
//   last
//     ticket is back (mean and max_ms over the iterations);
//   timerToLastTicket: the same for tickets queued behind the service's back, which wait for the kitchen
//   timer
//     (up to 1.8 s; the iterations start at phases spread over the timer's interval);
//   printTick: one tick printing the 12 waiting tickets (render, hand over, mark), without the timer;
//   storageFloor: the rows' writes of that tick alone (job and mark of 12 rows);
//   spoolerFloor: handing 12 rendered tickets to the scheduler alone.
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "PrintService.h"
#include "PrinterLayer.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "untDataBase.h"
#include "wnPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The inserted lines, the direct request and the service input all carry this bill number; they
// must agree for the lines to be found.
const QString Order = QStringLiteral("010520240501");
// Serves both as the number of order lines and as the number of tickets expected, which holds
// because the order is queued with kitchen mode 0, one ticket per dish.
constexpr int Lines = 12;
// The upper limit for one lpadmin call, for emptying the queues and for waiting on the last
// ticket, so a stuck scheduler ends in an error and not in a hang.
constexpr int WaitMs = 30000;

// True only if the tool ended in time, did not crash and returned 0. A program that cannot be
// started also gives false, since waitForFinished fails when no process is running.
bool lpadmin(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), arguments);
    return p.waitForFinished(WaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Two kitchen queues on the private scheduler, known to the back office by their descriptions.
struct Scheduler
{
    // Without PELLAGO_TEST_CUPS_SERVER it stops here with ok false and no queue made, so the
    // benchmarks are skipped and the machine's usual scheduler gets no queues from them.
    Scheduler()
    {
        const QString server = qEnvironmentVariable("PELLAGO_TEST_CUPS_SERVER");
        if (server.isEmpty())
            return;
        // Every thread's libcups reaches the server through the environment.
        qputenv("CUPS_SERVER", server.toUtf8());
        // The process id keeps the queues of two runs on one scheduler apart: process 4711 makes
        // bench4711-kitchen and bench4711-cold.
        const QString prefix = QStringLiteral("bench%1-").arg(QCoreApplication::applicationPid());
        ok = true;
        for (const char* name : {"kitchen", "cold"}) {
            const QString queue = prefix + QString::fromLatin1(name);
            // After a first failure the && skips the further lpadmin calls. The description given
            // with -D is the name the shop uses for the printer, and the device discards the
            // output. The -E must stay behind -p: there it enables the queue and lets it accept
            // jobs, while in front it would ask for encryption.
            ok = ok && lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-D"),
                                queue + QStringLiteral(" 打印机"), QStringLiteral("-v"),
                                QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                qEnvironmentVariable("PELLAGO_TEST_CUPS_PPD"), QStringLiteral("-E")});
            // The name is noted even if lpadmin failed, so the destructor also tries to remove a
            // queue that was only partly set up.
            queues << queue;
        }
    }
    // The result is ignored, as a name in the list may belong to a queue that was not created.
    ~Scheduler()
    {
        for (const QString& queue : std::as_const(queues))
            (void)lpadmin({QStringLiteral("-x"), queue});
    }
    // Must build the same text as the -D description above, because this is what goes into dyj and
    // into KitchenPrinting. Valid for n of 0 and 1; beyond that only the suffix would come back.
    QString printer(int n) const { return queues.value(n) + QStringLiteral(" 打印机"); }
    // Waits until the queues have printed what they hold.
    bool drained() const
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!elapsed.hasExpired(WaitMs)) {
            // All queues must be idle in the same pass. With an empty queue list this is true at
            // once.
            if (std::all_of(queues.cbegin(), queues.cend(),
                            [](const QString& q) { return Printers().activeJobs(q) == 0; }))
                return true;
            // Waits 5 ms between polls in an event loop instead of sleeping, so signals and timers
            // of this thread are still served.
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return false;
    }

    bool ok = false;
    QStringList queues;
};

// A shop with the two printers, the ticket templates and an order of 12 unsent lines on them.
struct Shop
{
    // The members are set up before this body runs. The && chain then keeps the database closed
    // when there is no scheduler, and skips fill() when the database did not open.
    explicit Shop(DbEngine engine) { ok = scheduler.ok && db.open(engine).ok() && fill(); }

    // Writes all rows in one transaction; an early return leaves it without the commit. The
    // printers go in under the descriptions of the queues, so a ticket for a dish leads to a queue
    // of this run.
    bool fill()
    {
        GstrMachineNo = QStringLiteral("001");
        // The trailing slash belongs to the value, as names are appended to it directly. The
        // templates are then put into the report directory below it.
        GstrAppDir = dir.path() + u'/';
        QDir().mkpath(dir.path() + QStringLiteral("/report"));
        const QDir source(QStringLiteral(PELLAGO_REPORT_DIR));
        // QFile::copy does not overwrite, which is fine as the temporary directory is new.
        for (const QString& file : source.entryList({QStringLiteral("*.fr3")}))
            if (!QFile::copy(source.filePath(file), dir.path() + QStringLiteral("/report/") + file))
                return false;
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        if (!InsertRecord(QStringLiteral("sjtw"), {QStringLiteral("UserName")}, {QStringLiteral("湘味小馆")}))
            return false;
        // The kitchen queue gets width 80 and the cold one 58, so both ticket widths take part.
        for (int p = 0; p < 2; ++p)
            if (!InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                              {scheduler.printer(p), p == 0 ? QStringLiteral("80") : QStringLiteral("58")}))
                return false;
        for (int n = 0; n < Lines; ++n)
            if (!InsertRecord(QStringLiteral("xsmx"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"),
                               QStringLiteral("DeskName"), QStringLiteral("ProductNo"),
                               QStringLiteral("ProductName"), QStringLiteral("Unit"), QStringLiteral("Price"),
                               QStringLiteral("Number"), QStringLiteral("Money"), QStringLiteral("PaidIn"),
                               QStringLiteral("Flag"), QStringLiteral("KitchenPrinting"),
                               QStringLiteral("KitchenPrintingTimes"), QStringLiteral("LargeClass"),
                               QStringLiteral("IsOrder"), QStringLiteral("Checkout"),
                               QStringLiteral("Flavor"), QStringLiteral("ServiceMark")},
                              {QStringLiteral("0105"), Order, QStringLiteral("大厅五号"),
                               QString::number(1000 + n), QStringLiteral("香辣小龙虾%1").arg(n),
                               QStringLiteral("份"), QStringLiteral("38"), 1, QStringLiteral("38"),
                               QStringLiteral("38"), QStringLiteral("点菜"), scheduler.printer(n % 2), 0,
                               QStringLiteral("热菜"), 0, 0, QStringLiteral("微辣"), QStringLiteral("正常")}))
                return false;
        return guard.value().commit().ok();
    }

    // The order unsent again and the queue empty.
    bool reset()
    {
        // No condition is needed, since the fresh database holds only the lines of this one order.
        return ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0, KitchenPrintingTimes = 0")) &&
               ExecSql(QStringLiteral("DELETE FROM dyrw"));
    }
    // The queued tickets waiting again, as never handed over.
    bool unprint()
    {
        // Keeps the rows and clears only the traces of printing, so the next tick finds the same
        // 12 tickets without queueing them anew.
        return ExecSql(QStringLiteral("UPDATE dyrw SET PrintMark = 0, PrintTime = '', JobId = 0"));
    }

    // Queues the tickets directly, with the mode in the request. The print service is not
    // involved, so the tickets are left for the kitchen timer to find.
    ResultOf<TicketsQueued> placeOrder() const
    {
        KitchenTicketRequest request;
        request.oddNumbers = Order;
        request.kitchenMode = 0;
        request.businessModeTag = QStringLiteral("zc");
        return QueueKitchenTickets(request);
    }
    // "厨打下单" as the bill screen clicks it.
    Result clickPlaceOrder() const
    {
        GintKitchenMode = 0;
        BusinessModeTag = QStringLiteral("zc");
        PrintServiceInput input;
        input.eddh = Order;
        return RunPrintRoutine(QStringLiteral("bcf"), input).result();
    }

    Scheduler scheduler;
    FreshShopDb db;
    QTemporaryDir dir;
    bool ok = false;
};

// A failed query gives -1, which equals neither 12 nor 0, so it passes neither for a full queue
// nor for a finished one.
int waitingTickets()
{
    return GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM dyrw WHERE PrintMark = 0"), {},
                           QStringLiteral("n"))
        .valueOr(-1);
}

// Runs an event loop for the time given, so the timers of this thread go on, as a sleep would not
// allow. The precise timer matters because the waits set the phase, and Qt's default timers may be
// some percent off.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Measures from placing the order to the end of the kitchen tick that leaves no ticket waiting.
// The clock is its own: only the value passed to SetIterationTime counts, so resetting, draining
// and the phase pause stay out of the result without stopping the timer.
void toLastTicket(benchmark::State& state, DbEngine engine, bool throughService)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine or CUPS scheduler not available");
        return;
    }
    // Created once the shop's settings and database are in place, and used for all iterations of
    // the run.
    CreateForm(frmPrinter);
    double maxMs = 0;
    int iteration = 0;
    for (auto _ : state) {
        if (!shop.reset() || !shop.scheduler.drained()) {
            state.SkipWithError("not reset");
            break;
        }
        // Spreads the starts over the timer's interval: with 8 iterations they wait 0, 1/8, 2/8 up
        // to 7/8 of it. The multiplication has to come first, as iteration / 8 in whole numbers
        // would be 0 each time.
        if (!throughService)
            pause(iteration * TfrmPrinter::KitchenIntervalMs / int(state.max_iterations));
        ++iteration;
        QElapsedTimer elapsed;
        elapsed.start();
        const bool queued = throughService ? shop.clickPlaceOrder().ok() : shop.placeOrder().ok();
        if (!queued || waitingTickets() != Lines) {
            state.SkipWithError("tickets not queued");
            break;
        }
        // Until a kitchen tick has handed over the last ticket.
        QEventLoop loop;
        // With the loop as context object the lambda runs in this thread; a signal sent from
        // another thread is queued and delivered once exec() runs.
        const auto done =
            QObject::connect(&frmPrinter->worker(), &PrintWorker::tickDone, &loop, [&](PrintTimer timer) {
                // Ticks of other timers are ignored, and a kitchen tick that left tickets behind
                // does not end the wait.
                if (timer == PrintTimer::Kitchen && waitingTickets() == 0)
                    loop.quit();
            });
        // Ends the wait after 30 s if no tick finishes the work; the count after the loop then
        // tells this case from success.
        QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(done);
        const double ms = double(elapsed.nsecsElapsed()) / 1e6;
        if (waitingTickets() != 0) {
            state.SkipWithError("tickets not printed");
            break;
        }
        // The library expects seconds: 12,500,000 ns are 12.5 ms above and 0.0125 here.
        state.SetIterationTime(ms / 1000.0);
        maxMs = std::max(maxMs, ms);
    }
    // Errors leave the loop by break and not by return, so this is reached after them too. The
    // form has to go before the shop leaves scope, as its worker uses the shop's database; the
    // pointer is cleared so that nothing uses the deleted form.
    delete frmPrinter;
    frmPrinter = nullptr;
    state.counters["tickets"] = Lines;
    state.counters["max_ms"] = maxMs;
}

void placeOrderToLastTicket(benchmark::State& state, DbEngine engine)
{
    toLastTicket(state, engine, true);
}
void timerToLastTicket(benchmark::State& state, DbEngine engine)
{
    toLastTicket(state, engine, false);
}

// Calls the consumer directly in this thread, without form, worker or timer, so the time is that
// of the tick itself.
void printTick(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok || !shop.reset() || !shop.placeOrder()) {
        state.SkipWithError("engine or CUPS scheduler not available");
        return;
    }
    PrintConsumer consumer;
    qsizetype printed = 0;
    for (auto _ : state) {
        printed = consumer.tick(PrintTimer::Kitchen).printed().size();
        state.PauseTiming();
        // Checked in this order: the tick printed all 12, the scheduler has worked them off, and
        // the rows wait again. Draining keeps the jobs of one pass from slowing down the next.
        const bool again = printed == Lines && shop.scheduler.drained() && shop.unprint();
        // Resumed before the check, so that pause and resume stay paired when the loop is left.
        state.ResumeTiming();
        if (!again) {
            state.SkipWithError("tickets not printed");
            break;
        }
    }
    state.counters["tickets"] = double(printed);
}

// The writes of a tick that prints the 12 tickets: each row's job, then its mark.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok || !shop.reset() || !shop.placeOrder()) {
        state.SkipWithError("engine not available");
        return;
    }
    // The keys are read once before the loop. The block closes the query before the first update,
    // so no open result stands beside the writes.
    QList<qint64> rows;
    {
        auto q = OpenQuery(QStringLiteral("SELECT zj FROM dyrw ORDER BY zj"));
        if (!q) {
            state.SkipWithError("queue not read");
            return;
        }
        for (TQuery& r = *q.value(); !r.eof(); r.next())
            rows.append(r.value(QStringLiteral("zj")).toLongLong());
    }
    for (auto _ : state) {
        // Numbers the jobs from 1 in each pass, so the first row gets job 1 and the twelfth job
        // 12, without asking the scheduler.
        int job = 0;
        for (const qint64 zj : std::as_const(rows)) {
            ++job;
            // Two statements for each row, 24 for 12 tickets, and no transaction is opened around
            // them. PrintMark goes from 0 to 1 here and is put back to 0 by unprint() outside the
            // timing.
            if (!ExecSql(QStringLiteral("UPDATE dyrw SET JobId = ? WHERE zj = ?"), {job, zj}) ||
                !ExecSql(
                    QStringLiteral("UPDATE dyrw SET PrintMark = PrintMark + 1, PrintTime = ?, Remarks = ?, "
                                   "JobId = ? WHERE zj = ?"),
                    {QStringLiteral("2024-05-01 12:30:05"), QString(), job, zj})) {
                state.SkipWithError("row not written");
                return;
            }
        }
        state.PauseTiming();
        (void)shop.unprint();
        state.ResumeTiming();
    }
    state.counters["tickets"] = double(rows.size());
}

// Handing 12 rendered tickets to the two queues, nothing else.
void spoolerFloor(benchmark::State& state)
{
    const Scheduler scheduler;
    if (!scheduler.ok) {
        state.SkipWithError("CUPS scheduler not available");
        return;
    }
    auto report = ReportTemplate::load(QStringLiteral(PELLAGO_REPORT_DIR "/cf80.fr3"));
    ReportData data;
    data.set(QStringLiteral("frxDBtw"),
             ReportDataset({QStringLiteral("UserName")}, {{QStringLiteral("湘味小馆")}}));
    data.set(QStringLiteral("frxDBmx"),
             ReportDataset(
                 {QStringLiteral("DeskName"), QStringLiteral("OddNumbers"), QStringLiteral("ProductName"),
                  QStringLiteral("Number"), QStringLiteral("Unit"), QStringLiteral("Flavor"),
                  QStringLiteral("Flag"), QStringLiteral("ServiceMark"), QStringLiteral("OrderRemarks")},
                 {{QStringLiteral("大厅五号"), Order, QStringLiteral("香辣小龙虾"), 1, QStringLiteral("份"),
                   QStringLiteral("微辣"), QStringLiteral("点菜"), QStringLiteral("正常"), QString()}}));
    // A template that did not load is turned into a failed page carrying its error, so the single
    // check below covers both loading and rendering.
    auto page = report ? RenderReport(report.value(), data, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 5)))
                       : ResultOf<LaidOutPage>(report.result());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    if (!page || !WritePdf(page.value(), pdf)) {
        state.SkipWithError(page.message().toUtf8().constData());
        return;
    }
    const QSizeF size(page.value().width, page.value().height);
    for (auto _ : state) {
        // Alternates between the queues just as the order lines do, six jobs each.
        for (int n = 0; n < Lines; ++n)
            if (!Printers().submitPdf(scheduler.queues[n % 2], pdf, QStringLiteral("厨打一菜一单"), size)) {
                state.SkipWithError("not handed over");
                return;
            }
        state.PauseTiming();
        // The jobs are worked off outside the timing, and the result is kept until the timer runs
        // again.
        const bool drained = scheduler.drained();
        state.ResumeTiming();
        if (!drained) {
            state.SkipWithError("queues did not drain");
            return;
        }
    }
    state.counters["tickets"] = Lines;
}

// Manual time takes the values given to SetIterationTime. The fixed count spares trial runs, each
// of which would set up the queues and the shop again, and it also sets the step of the phases in
// the timer variant.
BENCHMARK_CAPTURE(placeOrderToLastTicket, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(placeOrderToLastTicket, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(timerToLastTicket, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(timerToLastTicket, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
// Wall-clock time, because the scheduler and the PostgreSQL server work in other processes, whose
// share the CPU time of this one would not show.
BENCHMARK_CAPTURE(printTick, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(printTick, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
// No fixed count here, so the library may call the function several times to find one, each time
// with a new shop.
BENCHMARK_CAPTURE(storageFloor, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(storageFloor, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(spoolerFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
