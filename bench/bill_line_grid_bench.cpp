// The bill screen's line grid on both engines: a touch on the tick cell of a line of a 100-line bill, with
// the tick's write, the lines' reload and the footers' totals, beside the storage floor of the line it writes
// (StorageFloor.h). PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one,
// without fsync). Runs offscreen.
#include "BenchBill.h"
#include "BenchEngines.h"
#include "BillScreen.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"

namespace {

constexpr int Lines = 100;
constexpr int TouchedRow = 50;

// Table 0001 with an open bill of 100 unsent dish lines.
struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        GstrRunMode = QStringLiteral("s");
        UseBenchBill();
        auto guard = TransactionGuard::begin();
        if (!guard || !OccupyBenchDesk(desk))
            return false;
        for (int n = 0; n < Lines; ++n) {
            TDeskAccountData line = NewDishLine(BenchDish(n % 60), 1, LineText::ServeNow);
            if (!AppendDeskAccountLine(line).ok())
                return false;
        }
        return guard.value().commit().ok();
    }

    FreshShopDb db;
    TLstvData desk;
    bool ok = false;
};

qint64 touchedKey()
{
    auto q = OpenQuery(QStringLiteral("SELECT zj FROM xsmx ORDER BY zj"));
    if (!q || q.value()->recordCount() <= TouchedRow)
        return 0;
    return q.value()->record(TouchedRow).value(QStringLiteral("zj")).toLongLong();
}

void tickThroughTheGrid(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    CreateForm(frmAccountDetails);
    frmAccountDetails->FLstvDataAccDetFrm = &shop.desk;
    frmAccountDetails->show();
    frmAccountDetails->FintShowTime -= 1; // touched after the screen's first second
    const qint64 zj = touchedKey();
    int ticks = 0;
    for (auto _ : state) {
        frmAccountDetails->dbgrdhDishesCellClick(TouchedRow, 0);
        ++ticks;
    }
    const int ticked = GetFieldInteger(QStringLiteral("SELECT IsSelected FROM xsmx WHERE zj = ?"), {zj},
                                       QStringLiteral("IsSelected"))
                           .valueOr(-1);
    if (frmAccountDetails->dbgrdhDishesModel->rowCount() != Lines || ticked != ticks % 2)
        state.SkipWithError("the tick was not written");
    frmAccountDetails->boolNoCheckForClose = true;
    frmAccountDetails->hide();
    delete frmAccountDetails;
    frmAccountDetails = nullptr;
    LabelEngine(state);
}

// The line the tick writes, stored raw (StorageFloor.h).
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    RunStorageFloor(state, {CopyRows(QStringLiteral("xsmx"), QStringLiteral("zj = ?"), {touchedKey()})});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(tickThroughTheGrid);
PELLAGO_FLOOR_ON_BOTH_ENGINES(tickThroughTheGrid);

} // namespace
