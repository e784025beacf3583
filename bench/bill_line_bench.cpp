// Adding one dish to an open bill of 50 lines, on both engines: the line's daily number is taken under the
// numbering lock and the row is appended, in one transaction; beside it the storage floor of that row
// (StorageFloor.h). PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one,
// without fsync).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"

namespace {

constexpr int BillLines = 50;

struct Bill
{
    explicit Bill(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        UseBenchBill();
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        for (int n = 0; n < BillLines; ++n) {
            TDeskAccountData line = NewDishLine(BenchDish(n), 1, LineText::ServeNow);
            if (!AppendDeskAccountLine(line).ok())
                return false;
        }
        return guard.value().commit().ok();
    }

    FreshShopDb db;
    bool ok = false;
};

void addDishLine(benchmark::State& state, DbEngine engine)
{
    Bill bill(engine);
    if (!bill.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        TDeskAccountData line = NewDishLine(BenchDish(7), 1, LineText::ServeNow);
        auto key = AppendDeskAccountLine(line);
        if (!key) {
            state.SkipWithError("line not added");
            break;
        }
        // Keep the bill at 50 lines.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {key.value()});
        state.ResumeTiming();
    }
    LabelEngine(state);
}

// The line the dish adds, stored raw (StorageFloor.h).
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Bill bill(engine);
    if (!bill.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    TDeskAccountData line = NewDishLine(BenchDish(7), 1, LineText::ServeNow);
    auto key = AppendDeskAccountLine(line);
    if (!key) {
        state.SkipWithError("line not added");
        return;
    }
    const FloorRows added = CopyRows(QStringLiteral("xsmx"), QStringLiteral("zj = ?"), {key.value()});
    (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {key.value()});
    RunStorageFloor(state, {added});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(addDishLine);
PELLAGO_FLOOR_ON_BOTH_ENGINES(addDishLine);

} // namespace
