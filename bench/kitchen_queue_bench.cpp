// Queueing the kitchen tickets of a 20-line order on two printers ("厨打下单", per dish and per dish and
// printer), against the storage floor: the same dyrw rows stored raw in one transaction (StorageFloor.h).
// Both engines; PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one,
// without fsync).
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Shared by the inserted lines and both requests; a different number in one of them would leave
// the order without tickets.
const QString Order = QStringLiteral("010520240501");

// A shop with the kitchen and the cold-kitchen printer and an order of 20 unsent lines on them.
struct Shop
{
    // fill() runs only if the engine opened, so a missing PostgreSQL server shows up as ok being
    // false.
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    // Stores the printers and the order in one transaction; a failed insert returns before the
    // commit.
    bool fill()
    {
        GstrMachineNo = QStringLiteral("001");
        GstrAppDir = dir.path() + u'/';
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        // The names must be the same as those given in KitchenPrinting below, since they tie a
        // line to its printer. They are held as UTF-8 literals and need fromUtf8, while the widths
        // are plain ASCII.
        for (const auto& [printer, width] : {std::pair{"厨房打印机", "80"}, std::pair{"凉菜间打印机", "58"}})
            if (!InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                              {QString::fromUtf8(printer), QString::fromLatin1(width)}))
                return false;
        // Every third line goes to the cold kitchen: n = 0, 3, 6, 9, 12, 15 and 18, which makes 7
        // lines there and 13 on the kitchen printer. The large class follows the same rule, so
        // printer and class agree on each line.
        for (int n = 0; n < 20; ++n)
            if (!InsertRecord(QStringLiteral("xsmx"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"),
                               QStringLiteral("DeskName"), QStringLiteral("ProductNo"),
                               QStringLiteral("ProductName"), QStringLiteral("Unit"), QStringLiteral("Price"),
                               QStringLiteral("Number"), QStringLiteral("Money"), QStringLiteral("PaidIn"),
                               QStringLiteral("Flag"), QStringLiteral("KitchenPrinting"),
                               QStringLiteral("KitchenPrintingTimes"), QStringLiteral("LargeClass"),
                               QStringLiteral("IsOrder"), QStringLiteral("Checkout"), QStringLiteral("Flavor"),
                               QStringLiteral("ServiceMark"), QStringLiteral("bs1")},
                              {QStringLiteral("0105"), Order, QStringLiteral("大厅五号"),
                               QStringLiteral("%1").arg(1000 + n), QStringLiteral("香辣小龙虾%1").arg(n),
                               QStringLiteral("份"), QStringLiteral("38"), 1, QStringLiteral("38"),
                               QStringLiteral("38"), QStringLiteral("点菜"),
                               n % 3 == 0 ? QStringLiteral("凉菜间打印机") : QStringLiteral("厨房打印机"), 0,
                               n % 3 == 0 ? QStringLiteral("凉菜") : QStringLiteral("热菜"), 0, 0,
                               QStringLiteral("微辣"), QStringLiteral("正常"), QString()}))
                return false;
        return guard.value().commit().ok();
    }

    // The order unsent again and the queue empty.
    bool reset()
    {
        // Touches all rows of both tables, which is right only because the database holds nothing
        // but this order.
        return ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0, KitchenPrintingTimes = 0")) &&
               ExecSql(QStringLiteral("DELETE FROM dyrw"));
    }

    FreshShopDb db;
    QTemporaryDir dir;
    bool ok = false;
};

// Times QueueKitchenTickets alone, for the given kitchen mode. The request is built once and
// reused, as only the database changes between passes.
void queueKitchenTickets(benchmark::State& state, DbEngine engine, int mode)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    KitchenTicketRequest request;
    request.oddNumbers = Order;
    request.kitchenMode = mode;
    request.businessModeTag = QStringLiteral("zc");
    int rows = 0;
    for (auto _ : state) {
        auto queued = QueueKitchenTickets(request);
        if (!queued) {
            state.SkipWithError(queued.message().toUtf8().constData());
            // Leaves by break, so the counter and the engine label are still set after an error.
            break;
        }
        // Overwritten in each pass, so the counter shows the tickets of the last one and not a
        // sum.
        rows = queued.value().rows;
        // Putting the order back is not timed, but it must happen in each pass: the next one has
        // to start from unsent lines and an empty queue to do the same work.
        state.PauseTiming();
        (void)shop.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    LabelEngine(state);
}

// The same dyrw rows as the kitchen tickets write, stored raw (StorageFloor.h).
void storageFloor(benchmark::State& state, DbEngine engine, int mode)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    KitchenTicketRequest request;
    request.oddNumbers = Order;
    request.kitchenMode = mode;
    if (!QueueKitchenTickets(request).ok()) {
        state.SkipWithError("no tickets to copy");
        return;
    }
    // Without a condition the whole table is copied, which here is just the tickets queued above.
    RunStorageFloor(state, {CopyRows(QStringLiteral("dyrw"))});
}

// Registers the benchmark and its floor as a pair with equal arguments, so neither can be added
// without the other. SQLite with 0 gives queueKitchenTickets/SQLite_mode0 and
// storageFloor/SQLite_mode0. The last statement has no semicolon, as the place of use supplies it.
#define KITCHEN_QUEUE_BENCH(engine, mode)                                                                        \
    BENCHMARK_CAPTURE(queueKitchenTickets, engine##_mode##mode, DbEngine::engine, mode)                          \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->UseRealTime();                                                                                         \
    BENCHMARK_CAPTURE(storageFloor, engine##_mode##mode, DbEngine::engine, mode)                                 \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->UseRealTime()

// Each mode has its own floor on each engine, because the number of rows can differ between modes.
KITCHEN_QUEUE_BENCH(SQLite, 0);
KITCHEN_QUEUE_BENCH(SQLite, 4);
KITCHEN_QUEUE_BENCH(PostgreSQL, 0);
KITCHEN_QUEUE_BENCH(PostgreSQL, 4);

} // namespace
