// The take-away counter on both engines: a tap that adds a dish to a sale of 50 lines, with the reload of the
// lines and the totals the screen shows after it, beside the storage floor of the line it adds
// (StorageFloor.h); and the checkout's clock guard over 200,000 lines, with the StartTime index and without
// it. PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one, without
// fsync).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "Clock.h"
#include "CounterNumbers.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "TakeAwayAdd.h"
#include "TakeAwayCheckout.h"
#include "TakeAwayTotals.h"
#include "untDataBase.h"

namespace {

const QDateTime Now(QDate(2024, 3, 2), QTime(11, 30));

// The counter of machine 001 with 60 dishes and an open sale of the given lines, or the given number of
// settled lines spread over the year before now.
struct Counter
{
    Counter(DbEngine engine, int saleLines, int pastLines = 0)
    {
        Clock::setFixed(Now);
        ok = db.open(engine).ok() && fill(saleLines, pastLines);
    }
    ~Counter() { Clock::clearFixed(); }

    bool fill(int saleLines, int pastLines)
    {
        UseBenchBill();
        auto next = AdvanceCounterBill();
        if (!next)
            return false;
        for (int n = 0; n < 60; ++n) {
            const TDishRow d = BenchDish(n);
            if (!InsertRecord(
                    QStringLiteral("sp"),
                    {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Price"),
                     QStringLiteral("LargeClass"), QStringLiteral("Flag")},
                    {d.ProductNo, d.ProductName, d.Price.toDbValue(), d.LargeClass, QStringLiteral("菜品")}))
                return false;
        }
        for (int n = 0; n < saleLines; ++n)
            if (!AddTakeAwayDish(CurrentTakeAwaySale(), BenchDish(n), TEntryMode::Order).ok())
                return false;
        QList<SqlParams> past;
        past.reserve(pastLines);
        for (int n = 0; n < pastLines; ++n)
            past.append({QStringLiteral("0000002%1").arg(n / 20),
                         Clock::toText(Now.addSecs(-qint64(n) * 150)), QStringLiteral("002"), 1});
        return InsertRecords(QStringLiteral("xsmx"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"),
                              QStringLiteral("MachineNo"), QStringLiteral("Checkout")},
                             past);
    }

    FreshShopDb db;
    bool ok = false;
};

// One tap: the dish added, the lines read again and the totals computed.
ResultOf<TTakeAwayAdded> tap(const TDishRow& dish)
{
    auto added = AddTakeAwayDish(CurrentTakeAwaySale(), dish, TEntryMode::Order);
    if (!added)
        return added;
    TQuery lines(QStringLiteral("select * from xsmx where Checkout = 0 and OddNumbers = ? order by zj"),
                 {GstrFastFoodOddNumbers});
    if (Result opened = lines.open(); !opened || lines.recordCount() != 51)
        return ResultOf<TTakeAwayAdded>::failure(QStringLiteral("lines not reloaded"));
    auto totals = TakeAwayTotals(GstrFastFoodOddNumbers);
    if (!totals)
        return totals.result();
    benchmark::DoNotOptimize(totals.value().PaidIn);
    return added;
}

void addDishToCounterSale(benchmark::State& state, DbEngine engine)
{
    Counter counter(engine, 50);
    if (!counter.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        auto added = tap(BenchDish(55));
        if (!added) {
            state.SkipWithError("dish not added");
            break;
        }
        // Keep the sale at 50 lines.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {added.value().LineKey});
        state.ResumeTiming();
    }
    LabelEngine(state);
}

// The line the tap adds, stored raw (StorageFloor.h).
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Counter counter(engine, 50);
    if (!counter.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    auto added = AddTakeAwayDish(CurrentTakeAwaySale(), BenchDish(55), TEntryMode::Order);
    if (!added) {
        state.SkipWithError("dish not added");
        return;
    }
    const FloorRows line =
        CopyRows(QStringLiteral("xsmx"), QStringLiteral("zj = ?"), {added.value().LineKey});
    (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {added.value().LineKey});
    RunStorageFloor(state, {line});
}

void clockGuard(benchmark::State& state, DbEngine engine, bool indexed)
{
    Counter counter(engine, 0, 200000);
    if (!counter.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    if (!indexed && !ExecSql(QStringLiteral("DROP INDEX ix_xsmx_StartTime"))) {
        state.SkipWithError("index not dropped");
        return;
    }
    (void)ExecSql(engine == DbEngine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE xsmx"));
    for (auto _ : state) {
        auto back = ClockSetBack();
        if (!back || back.value()) {
            state.SkipWithError("clock guard failed");
            break;
        }
    }
    state.SetLabel(indexed ? "over the StartTime index" : "without the index");
}

void clockGuardOver200000Lines(benchmark::State& state, DbEngine engine)
{
    clockGuard(state, engine, true);
}

void clockGuardOver200000LinesWithoutIndex(benchmark::State& state, DbEngine engine)
{
    clockGuard(state, engine, false);
}

PELLAGO_BENCH_ON_BOTH_ENGINES(addDishToCounterSale);
PELLAGO_FLOOR_ON_BOTH_ENGINES(addDishToCounterSale);
PELLAGO_BENCH_ON_BOTH_ENGINES(clockGuardOver200000Lines);
PELLAGO_BENCH_ON_BOTH_ENGINES(clockGuardOver200000LinesWithoutIndex);

} // namespace
