// Adding one dish to an open bill of 50 lines, on both engines: the line's daily number is taken under the
// numbering lock and the row is appended, in one transaction. PostgreSQL runs when PELLAGO_TEST_PG_* name a
// server (scripts/test.sh --bench starts one).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "FreshShopDb.h"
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
}

PELLAGO_BENCH_ON_BOTH_ENGINES(addDishLine);

} // namespace
