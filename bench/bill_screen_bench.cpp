// The bill screen on both engines: opening it on a bill of 100 lines (loading, re-keying check, catalogue and
// totals, the grid filled), and adding a dish through its routine to a bill of 50 lines. PostgreSQL runs when
// PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one). Runs offscreen.
#include "BillScreen.h"
#include "DbConnection.h"
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "ShopDatabase.h"
#include "ShopDb.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString BenchDatabase = QStringLiteral("pellago_bill_screen_bench");
const QString Admin = QStringLiteral("bench-admin");

void dropServerDatabase()
{
    {
        auto admin = DbConnection::open(*TestServer(), Admin);
        if (admin)
            QSqlQuery(admin.value())
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(BenchDatabase));
    }
    QSqlDatabase::removeDatabase(Admin);
}

TDishRow dish(int n)
{
    TDishRow d;
    d.ProductNo = QStringLiteral("%1").arg(1000 + n);
    d.ProductName = QStringLiteral("宫保鸡丁%1").arg(n);
    d.Unit = QStringLiteral("份");
    d.Price = Currency::fromUnits(125000 + n * 10000);
    d.LargeClass = QStringLiteral("热菜");
    d.KitchenPrinting = QStringLiteral("厨房一");
    return d;
}

// A shop with 60 dishes in three classes, two set meals and table 0001 with an open bill of the given lines.
struct Shop
{
    Shop(DbEngine engine, int lines) : engine(engine) { ok = open() && fill(lines); }
    ~Shop()
    {
        DbConnection::closeMain();
        if (engine == DbEngine::PostgreSQL && TestServer())
            dropServerDatabase();
    }

    bool open()
    {
        DbTarget target;
        if (engine == DbEngine::SQLite) {
            target = DbTarget::sqlite(dir.filePath(QStringLiteral("qorvdbe.db")));
            if (!CreateShopDatabaseFile(target.sqlitePath).ok())
                return false;
        } else {
            if (!TestServer())
                return false;
            dropServerDatabase();
            {
                auto admin = DbConnection::open(*TestServer(), Admin);
                if (!admin ||
                    !QSqlQuery(admin.value())
                         .exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                                   .arg(BenchDatabase)))
                    return false;
            }
            QSqlDatabase::removeDatabase(Admin);
            target = *TestServer(BenchDatabase);
            {
                auto db = DbConnection::open(target, QStringLiteral("bench-schema"));
                if (!db || !CreateShopTables(db.value(), engine).ok())
                    return false;
                db.value().close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench-schema"));
        }
        return DbConnection::openMain(target).ok();
    }

    bool fill(int lines)
    {
        GstrRunMode = QStringLiteral("s");
        GstrMachineNo = QStringLiteral("001");
        GstrCashierNo = QStringLiteral("0001");
        GstrCashierName = QStringLiteral("张三");
        GstrOddNumbers = QStringLiteral("000112");
        GintWaterNo = 12;
        GstrSerialNumber = QStringLiteral("0001");
        GstrDeskName = QStringLiteral("大厅一号");
        GstrStartTime = QStringLiteral("2024-03-02 11:30:00");
        GintOrderTimes = 1;
        desk.strSerialNumber = GstrSerialNumber;
        desk.strDeskName = GstrDeskName;
        desk.intFlag = DeskState::Occupied;
        desk.strStatus = DeskState::statusText(DeskState::Occupied);
        desk.strOddNumbers = GstrOddNumbers;
        desk.intWaterNo = GintWaterNo;
        desk.strStartTime = GstrStartTime;
        TransactionGuard guard;
        if (!InsertRecord(QStringLiteral("zzgl"),
                          {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Flag"),
                           QStringLiteral("Status"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"),
                           QStringLiteral("StartTime"), QStringLiteral("Conflict")},
                          {desk.strSerialNumber, desk.strDeskName, desk.intFlag, desk.strStatus,
                           desk.strOddNumbers, desk.intWaterNo, desk.strStartTime, 0}))
            return false;
        const QString classes[] = {QStringLiteral("热菜"), QStringLiteral("凉菜"), QStringLiteral("酒水")};
        for (int c = 0; c < 3; ++c)
            if (!InsertRecord(QStringLiteral("dl"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                              {QStringLiteral("0%1").arg(c + 1), classes[c]}))
                return false;
        for (int n = 0; n < 60; ++n) {
            const TDishRow d = dish(n);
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
            TDeskAccountData line = NewDishLine(dish(n % 60), 1, LineText::ServeNow);
            if (!AppendDeskAccountLine(line).ok())
                return false;
        }
        return guard.commit().ok();
    }

    DbEngine engine;
    QTemporaryDir dir;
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
    if (frmAccountDetails->dbgrdhDishes->rowCount() != 100)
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
        auto added = bill ? AddDishToBill(bill.value(), dish(7), 1, LineText::ServeNow) : bill.result();
        if (!added) {
            state.SkipWithError("dish not added");
            break;
        }
        // Keep the bill at 50 lines.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {added.value().LastKey});
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(openBillScreen, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(openBillScreen, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(addDishThroughTheScreen, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(addDishThroughTheScreen, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
