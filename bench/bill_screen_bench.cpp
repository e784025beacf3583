// The bill screen on both engines: opening it on a bill of 100 lines (loading, re-keying check, catalogue and
// totals, the grid filled), and adding a dish through its routine to a bill of 50 lines, beside the storage
// floor of the line it adds (StorageFloor.h). PostgreSQL runs when PELLAGO_TEST_PG_* name a server
// (scripts/test.sh --bench starts one, without fsync). Runs offscreen.
#include "BenchBill.h"
#include "BenchEngines.h"
#include "BillScreen.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"

namespace {

// A shop with 60 dishes in three classes, two set meals and table 0001 with an open bill of the given lines.
struct Shop
{
    Shop(DbEngine engine, int lines) { ok = db.open(engine).ok() && fill(lines); }

    bool fill(int lines)
    {
        GstrRunMode = QStringLiteral("s");
        UseBenchBill();
        auto guard = TransactionGuard::begin();
        if (!guard || !OccupyBenchDesk(desk))
            return false;
        const QString classes[] = {QStringLiteral("热菜"), QStringLiteral("凉菜"), QStringLiteral("酒水")};
        for (int c = 0; c < 3; ++c)
            if (!InsertRecord(QStringLiteral("dl"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                              {QStringLiteral("0%1").arg(c + 1), classes[c]}))
                return false;
        for (int n = 0; n < 60; ++n) {
            const TDishRow d = BenchDish(n);
            if (!InsertRecord(QStringLiteral("sp"),
                              {QStringLiteral("ProductNo"), QStringLiteral("ProductName"),
                               QStringLiteral("Price"), QStringLiteral("LargeClass"), QStringLiteral("Flag")},
                              {d.ProductNo, d.ProductName, d.Price.toDbValue(), classes[n % 3],
                               QStringLiteral("菜品")}))
                return false;
        }
        for (int n = 1; n <= 2; ++n)
            if (!InsertRecord(
                    QStringLiteral("tc"),
                    {QStringLiteral("PackageNo"), QStringLiteral("PackageName"),
                     QStringLiteral("PackagePrice")},
                    {QStringLiteral("T0%1").arg(n), QStringLiteral("套餐%1").arg(n), QStringLiteral("88")}))
                return false;
        for (int n = 0; n < lines; ++n) {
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

void openBillScreen(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine, 100);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    CreateForm(frmAccountDetails);
    frmAccountDetails->FLstvDataAccDetFrm = &shop.desk;
    for (auto _ : state) {
        frmAccountDetails->show(); // FormShow loads the bill, the catalogue and the totals
        state.PauseTiming();
        frmAccountDetails->hide();
        state.ResumeTiming();
    }
    if (frmAccountDetails->dbgrdhDishes->model()->rowCount() != 100)
        state.SkipWithError("the bill was not loaded");
    delete frmAccountDetails;
    frmAccountDetails = nullptr;
}

void addDishThroughTheScreen(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine, 50);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        auto bill = PrepareBillContext(shop.desk);
        auto added = bill ? AddDishToBill(bill.value(), BenchDish(7), 1, LineText::ServeNow) : bill.result();
        if (!added) {
            state.SkipWithError("dish not added");
            break;
        }
        // Keep the bill at 50 lines.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {added.value().LastKey});
        state.ResumeTiming();
    }
    LabelEngine(state);
}

// The line the screen adds, stored raw (StorageFloor.h).
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine, 50);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    auto bill = PrepareBillContext(shop.desk);
    auto added = bill ? AddDishToBill(bill.value(), BenchDish(7), 1, LineText::ServeNow) : bill.result();
    if (!added) {
        state.SkipWithError("dish not added");
        return;
    }
    const FloorRows line =
        CopyRows(QStringLiteral("xsmx"), QStringLiteral("zj = ?"), {added.value().LastKey});
    (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {added.value().LastKey});
    RunStorageFloor(state, {line});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(openBillScreen);
PELLAGO_BENCH_ON_BOTH_ENGINES(addDishThroughTheScreen);
PELLAGO_FLOOR_ON_BOTH_ENGINES(addDishThroughTheScreen);

} // namespace
