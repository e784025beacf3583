// Adding one dish to an open bill of 50 lines, on both engines: the line's daily number is taken under the
// numbering lock and the row is appended, in one transaction. PostgreSQL runs when PELLAGO_TEST_PG_* name a
// server (scripts/test.sh --bench starts one).
#include "DbConnection.h"
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "ShopDatabase.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int BillLines = 50;
const QString BenchDatabase = QStringLiteral("pellago_bill_line_bench");

void dropServerDatabase()
{
    {
        auto admin = DbConnection::open(*TestServer(), QStringLiteral("bench-admin"));
        if (admin)
            QSqlQuery(admin.value())
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(BenchDatabase));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
}

TDishRow dish(int n)
{
    TDishRow d;
    d.ProductNo = QString::number(1000 + n);
    d.ProductName = QStringLiteral("宫保鸡丁%1").arg(n);
    d.Unit = QStringLiteral("份");
    d.Price = Currency::fromUnits(125000 + n * 10000);
    d.KitchenPrinting = QStringLiteral("厨房一");
    return d;
}

struct Bill
{
    explicit Bill(DbEngine engine) : engine(engine) { ok = open() && fill(); }
    ~Bill()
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
                auto admin = DbConnection::open(*TestServer(), QStringLiteral("bench-admin"));
                if (!admin ||
                    !QSqlQuery(admin.value())
                         .exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                                   .arg(BenchDatabase)))
                    return false;
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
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

    bool fill()
    {
        GstrMachineNo = QStringLiteral("001");
        GstrCashierNo = QStringLiteral("0001");
        GstrCashierName = QStringLiteral("张三");
        GstrOddNumbers = QStringLiteral("000112");
        GintWaterNo = 12;
        GstrSerialNumber = QStringLiteral("0001");
        GstrDeskName = QStringLiteral("大厅一号");
        GstrStartTime = QStringLiteral("2024-03-02 11:30:00");
        GintOrderTimes = 1;
        TransactionGuard guard;
        for (int n = 0; n < BillLines; ++n) {
            TDeskAccountData line = NewDishLine(dish(n), 1, LineText::ServeNow);
            if (!AppendDeskAccountLine(line).ok())
                return false;
        }
        return guard.commit().ok();
    }

    DbEngine engine;
    QTemporaryDir dir;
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
        TDeskAccountData line = NewDishLine(dish(7), 1, LineText::ServeNow);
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

BENCHMARK_CAPTURE(addDishLine, SQLite, DbEngine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(addDishLine, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
