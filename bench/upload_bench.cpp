// One sales-upload batch over 10 settled bills of 30 lines and 3 payments each against the cloud stand-in:
// the choice of the bills, the two documents, the call and the marks, on both engines, beside the storage
// floor of the rows it marks (StorageFloor.h). The time is the till's process time; the stand-in runs as a
// process of its own. PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts
// one, without fsync).
#include "BenchEngines.h"
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "ProgramFolder.h"
#include "SalesUpload.h"
#include "SettledSales.h"
#include "StorageFloor.h"
#include "untDataBase.h"

namespace {

constexpr int Bills = 10;
constexpr int LinesPerBill = 30;
constexpr int PaymentsPerBill = 3;

struct Shop
{
    explicit Shop(DbEngine engine)
    {
        folder.init();
        ok = db.open(engine).ok() && cloud.running() && fill();
        if (ok) {
            cloud.useAsCloud(30000);
            GstrCloudBranchName = QStringLiteral("人民路店");
            GstrCloudBranchPwd = QStringLiteral("rm8888");
        }
    }

    bool fill()
    {
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        for (int i = 0; i < Bills; ++i)
            if (!AddSettledBill({.bill = QStringLiteral("4%1").arg(i, 4, 10, QLatin1Char('0')),
                                 .lines = LinesPerBill, .payments = PaymentsPerBill}))
                return false;
        return guard.value().commit().ok();
    }

    // Every row waiting again.
    static bool reset()
    {
        return ExecSql(QStringLiteral("UPDATE xsmx SET ReturnPut = ?"), {QStringLiteral("0")}) &&
               ExecSql(QStringLiteral("UPDATE fkd SET ReturnPut = ?"), {QStringLiteral("0")});
    }

    ProgramFolder folder;
    FreshShopDb db;
    LocalCloud cloud;
    bool ok = false;
};

void uploadBatch(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine or stand-in not available");
        return;
    }
    TTransferInfoService rio;
    const CloudContext context = CloudContext::current();
    int marked = 0;
    for (auto _ : state) {
        const SalesUploadBatch batch = UploadSalesBatch(rio, context);
        if (!batch.call.ok) {
            state.SkipWithError("the upload was not accepted");
            break;
        }
        marked = batch.marked;
        state.PauseTiming();
        (void)Shop::reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = marked;
    LabelEngine(state);
}

// The lines and payments one batch marks, stored raw.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine or stand-in not available");
        return;
    }
    RunStorageFloor(state, {CopyRows(QStringLiteral("xsmx")), CopyRows(QStringLiteral("fkd"))});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(uploadBatch);
PELLAGO_FLOOR_ON_BOTH_ENGINES(uploadBatch);

} // namespace
