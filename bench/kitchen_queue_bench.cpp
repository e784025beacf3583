// Queueing the kitchen tickets of a 20-line order on two printers ("厨打下单", per dish and per dish and
// printer), against the storage floor: a plain insert of the same dyrw rows in one transaction. Both engines;
// PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one).
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "untDataBase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString Order = QStringLiteral("010520240501");
const QStringList TaskColumns{QStringLiteral("PrintMark"),  QStringLiteral("PrintType"), QStringLiteral("ReportFile"),
                              QStringLiteral("Printer"),    QStringLiteral("Search1"),   QStringLiteral("Search2"),
                              QStringLiteral("Search3"),    QStringLiteral("Search4"),   QStringLiteral("Search5"),
                              QStringLiteral("StartTime"),  QStringLiteral("PrintTime"), QStringLiteral("OddNumbers"),
                              QStringLiteral("Parameters"), QStringLiteral("MachineNo"), QStringLiteral("Remarks")};

// A shop with the kitchen and the cold-kitchen printer and an order of 20 unsent lines on them.
struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        GstrMachineNo = QStringLiteral("001");
        GstrAppDir = dir.path() + u'/';
        auto guard = TransactionGuard::begin();
        for (const auto& [printer, width] : {std::pair{"厨房打印机", "80"}, std::pair{"凉菜间打印机", "58"}})
            if (!InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                              {QString::fromUtf8(printer), QString::fromLatin1(width)}))
                return false;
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
        return ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0, KitchenPrintingTimes = 0")) &&
               ExecSql(QStringLiteral("DELETE FROM dyrw"));
    }

    FreshShopDb db;
    QTemporaryDir dir;
    bool ok = false;
};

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
            break;
        }
        rows = queued.value().rows;
        state.PauseTiming();
        (void)shop.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// The same rows as the kitchen tickets write, inserted as they are.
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
    QList<SqlParams> rows;
    {
        auto q = OpenQuery(QStringLiteral("SELECT * FROM dyrw ORDER BY zj"));
        if (!q) {
            state.SkipWithError("queue not read");
            return;
        }
        for (TQuery& r = *q.value(); !r.eof(); r.next()) {
            SqlParams values;
            for (const QString& column : TaskColumns)
                values.append(r.value(column));
            rows.append(values);
        }
    }
    (void)shop.reset();
    for (auto _ : state) {
        auto guard = TransactionGuard::begin();
        for (const SqlParams& values : rows)
            if (!InsertRecord(QStringLiteral("dyrw"), TaskColumns, values)) {
                state.SkipWithError("row not inserted");
                return;
            }
        if (!guard.value().commit()) {
            state.SkipWithError("not committed");
            return;
        }
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM dyrw"));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}

#define KITCHEN_QUEUE_BENCH(engine, mode)                                                                        \
    BENCHMARK_CAPTURE(queueKitchenTickets, engine##_mode##mode, DbEngine::engine, mode)                          \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->UseRealTime();                                                                                         \
    BENCHMARK_CAPTURE(storageFloor, engine##_mode##mode, DbEngine::engine, mode)                                 \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->UseRealTime()

KITCHEN_QUEUE_BENCH(SQLite, 0);
KITCHEN_QUEUE_BENCH(SQLite, 4);
KITCHEN_QUEUE_BENCH(PostgreSQL, 0);
KITCHEN_QUEUE_BENCH(PostgreSQL, 4);

} // namespace
