// The SQL helpers' cost over raw Qt SQL, for a batch of inserts (against its storage floor, StorageFloor.h)
// and reads, on both engines. PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench
// starts one, without fsync).
#include "DbConnection.h"
#include "FreshShopDb.h"
#include "ShopSchema.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// Both sides of each comparison handle this many rows, and the items-per-second figures are worked
// out from it.
constexpr int BatchRows = 200;

// The one definition serves both createTableSql and the storage floor. It is built on the first
// call and handed out by reference after that.
const ShopSchema::Table& benchTable()
{
    using ShopSchema::ColumnType;
    static const ShopSchema::Table table{QStringLiteral("bench_rows"), QStringLiteral("zj"),
                                         {{QStringLiteral("zj"), ColumnType::AutoKey, false},
                                          {QStringLiteral("Name"), ColumnType::Text, false},
                                          {QStringLiteral("Qty"), ColumnType::Integer, false},
                                          {QStringLiteral("Price"), ColumnType::Money, false}}};
    return table;
}

// A fresh shop database of the engine with the bench table, opened as the main connection.
bool openOrSkip(benchmark::State& state, DbEngine engine, FreshShopDb& shop)
{
    // The table is created only once the database has opened. Either failure marks the benchmark
    // as skipped, so a caller only has to return.
    if (shop.open(engine).ok() && ExecSql(ShopSchema::createTableSql(engine, benchTable())))
        return true;
    state.SkipWithError("engine not available");
    return false;
}

// The columns stand in the order in which batchRows lays out its values. It is also the order of
// benchTable without zj, so the same rows suit the helpers and the floor.
const QString InsertSql = QStringLiteral("INSERT INTO bench_rows (Name, Qty, Price) VALUES (?, ?, ?)");
// readRaw fetches Price by its position here, index 3, so a change to this column list must be
// carried over there.
const QString SelectSql = QStringLiteral("SELECT zj, Name, Qty, Price FROM bench_rows WHERE Qty >= ?");

// A table of BatchRows rows to read.
bool openFilled(benchmark::State& state, DbEngine engine, FreshShopDb& shop)
{
    if (!openOrSkip(state, engine, shop))
        return false;
    // Qty runs from 0 to 199, so the bound 0 that both readers pass selects every row, and their
    // sums come to 200 * 1.5 = 300.
    for (int i = 0; i < BatchRows; ++i)
        (void)ExecSql(InsertSql, {QStringLiteral("菜品"), i, QStringLiteral("1.5")});
    return true;
}

QList<QVariantList> batchRows()
{
    QList<QVariantList> rows;
    for (int i = 0; i < BatchRows; ++i)
        rows.append({QStringLiteral("菜品"), i, Currency::fromUnits(i * 125).toDbValue()});
    return rows;
}

// The batch through the helpers, in one guarded transaction.
void insertBatchHelpers(benchmark::State& state, DbEngine engine)
{
    FreshShopDb shop;
    if (!openOrSkip(state, engine, shop))
        return;
    // Built before the loop, so that making the values is not timed.
    const QList<QVariantList> rows = batchRows();
    for (auto _ : state) {
        auto guard = TransactionGuard::begin();
        if (!guard) {
            state.SkipWithError("no transaction");
            return;
        }
        for (const QVariantList& values : rows)
            benchmark::DoNotOptimize(ExecSql(InsertSql, values));
        benchmark::DoNotOptimize(guard.value().commit().ok());
        // The table is emptied with the clock stopped. Otherwise it would grow by 200 rows an
        // iteration and later inserts would meet a larger table than the first ones.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("DELETE FROM bench_rows"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BatchRows);
    LabelEngine(state);
}

// The same rows through raw Qt SQL: one prepared insert in one transaction.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    FreshShopDb shop;
    if (!openOrSkip(state, engine, shop))
        return;
    // GivenRows drops zj from the table, which leaves three columns for the three values of each
    // row.
    RunStorageFloor(state, {GivenRows(benchTable(), batchRows())});
    state.SetItemsProcessed(state.iterations() * BatchRows);
}

void readHelpers(benchmark::State& state, DbEngine engine)
{
    FreshShopDb shop;
    if (!openFilled(state, engine, shop))
        return;
    for (auto _ : state) {
        TQuery query(SelectSql, {0});
        benchmark::DoNotOptimize(query.open().ok());
        Currency sum;
        // open() already stands on the first row, so eof() is tested before any next(). The
        // QSqlQuery loop in readRaw has to call next() to reach its first row.
        for (; !query.eof(); query.next())
            sum += query.fieldMoney(QStringLiteral("Price"));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BatchRows);
}

void readRaw(benchmark::State& state, DbEngine engine)
{
    FreshShopDb shop;
    if (!openFilled(state, engine, shop))
        return;
    QSqlDatabase db = DbConnection::forThisThread();
    for (auto _ : state) {
        QSqlQuery query(db);
        // Qt wants this set before the statement is prepared. It spares the driver from caching
        // rows for moving backwards, which this loop never does.
        query.setForwardOnly(true);
        query.prepare(SelectSql);
        query.addBindValue(0);
        query.exec();
        Currency sum;
        while (query.next())
            sum += Currency::fromVariant(query.value(3));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BatchRows);
}

// Benchmarks run in the order they are registered, which puts each helper's result next to its raw
// counterpart.
BENCHMARK_CAPTURE(insertBatchHelpers, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(storageFloor, insertBatch_SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(readHelpers, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(readRaw, SQLite, DbEngine::SQLite);
BENCHMARK_CAPTURE(insertBatchHelpers, PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(storageFloor, insertBatch_PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(readHelpers, PostgreSQL, DbEngine::PostgreSQL);
BENCHMARK_CAPTURE(readRaw, PostgreSQL, DbEngine::PostgreSQL);

} // namespace
