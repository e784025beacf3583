// "退菜" of 10 sent lines of a bill, each returned whole, with the return's dish-check copy and kitchen
// tickets (per dish) queued, on both engines, beside the storage floor of the rows it writes: the 10 return
// lines and the queued tickets (StorageFloor.h). PostgreSQL runs when PELLAGO_TEST_PG_* name a server
// (scripts/test.sh
// --bench starts one, without fsync).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "BillReturn.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QTemporaryDir>

namespace {

// Table 0001 with a bill of 10 sent lines on the kitchen printer and its dish-check copies on the front one.
struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        UseBenchBill();
        GstrAppDir = dir.path() + u'/';
        GintKitchenMode = 0;
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        if (!InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                          {QStringLiteral("厨房一"), QStringLiteral("80")}) ||
            !InsertRecord(
                QStringLiteral("zzdyj"),
                {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
                 QStringLiteral("Width")},
                {GstrSerialNumber, QStringLiteral("划菜单"), QStringLiteral("前台"), QStringLiteral("80")}))
            return false;
        for (int n = 0; n < 10; ++n) {
            TDeskAccountData line = NewDishLine(BenchDish(n), 2, QStringLiteral("正常"));
            line.intIsOrder = 1;
            auto key = AppendDeskAccountLine(line);
            if (!key)
                return false;
            keys.append(key.value());
        }
        return guard.value().commit().ok();
    }

    // The lines sent and not returned again, the queue empty.
    bool reset()
    {
        return ExecSql(QStringLiteral("DELETE FROM xsmx WHERE Flag = ?"), {QStringLiteral("退菜")}) &&
               ExecSql(QStringLiteral("UPDATE xsmx SET bf1 = 0, RetreatReason = ''")) &&
               ExecSql(QStringLiteral("DELETE FROM dyrw"));
    }

    TReturnRequest request() const
    {
        TReturnRequest r;
        r.deskNo = GstrSerialNumber;
        r.oddNumbers = GstrOddNumbers;
        r.keys = keys;
        r.reason = QStringLiteral("上菜太慢");
        r.accountWidth = QStringLiteral("80");
        r.printMenuCopy = true;
        r.kitchenPrint = true;
        return r;
    }

    FreshShopDb db;
    QTemporaryDir dir;
    QList<qint64> keys;
    bool ok = false;
};

void batchReturn(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    const TReturnRequest request = shop.request();
    int lines = 0;
    for (auto _ : state) {
        auto booked = BookReturn(request);
        if (!booked) {
            state.SkipWithError(booked.message().toUtf8().constData());
            break;
        }
        lines = int(booked.value().returnLines.size());
        state.PauseTiming();
        (void)shop.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    LabelEngine(state);
}

// The return lines and the queued tickets of one return, stored raw.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok || !BookReturn(shop.request()).ok()) {
        state.SkipWithError("engine not available");
        return;
    }
    RunStorageFloor(state,
                    {CopyRows(QStringLiteral("xsmx"), QStringLiteral("Flag = ?"), {QStringLiteral("退菜")}),
                     CopyRows(QStringLiteral("dyrw"))});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(batchReturn);
PELLAGO_FLOOR_ON_BOTH_ENGINES(batchReturn);

} // namespace
