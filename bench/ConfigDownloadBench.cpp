// The configuration download of the demo shop from the cloud stand-in into a fresh SQLite shop database, as
// it ships and with the menu grown to 2,000 dishes, so the cost per row can be watched; beside each the
// storage floor of the rows it writes (StorageFloor.h).
#include "ConfigDownload.h"

#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "ProgramFolder.h"
#include "ShopSchema.h"
#include "StorageFloor.h"
#include "untPublicConst.h"

#include <benchmark/benchmark.h>

namespace {

void download(benchmark::State& state, int dishes)
{
    ProgramFolder folder;
    folder.init();
    FreshShopDb shop;
    if (!shop.open(DbEngine::SQLite, GetDatabasePath()).ok()) {
        state.SkipWithError("no shop database");
        return;
    }
    LocalCloud cloud(dishes > 0 ? QStringList{QStringLiteral("--scale-menu"), QString::number(dishes)} : QStringList{});
    if (!cloud.running()) {
        state.SkipWithError("localcloud did not start");
        return;
    }
    cloud.useAsCloud(30000);
    TTransferInfoService rio;
    for (auto _ : state) {
        DownloadStoreConfiguration(rio);
        if (!GstrLastMessage.isEmpty()) {
            state.SkipWithError(GstrLastMessage.toStdString().c_str());
            break;
        }
    }
    state.counters["dishes"] = dishes > 0 ? dishes : 60;
}

// The rows one download writes, stored raw (StorageFloor.h): every table the download filled.
void floorOfDownload(benchmark::State& state, int dishes)
{
    ProgramFolder folder;
    folder.init();
    FreshShopDb shop;
    if (!shop.open(DbEngine::SQLite, GetDatabasePath()).ok()) {
        state.SkipWithError("no shop database");
        return;
    }
    LocalCloud cloud(dishes > 0 ? QStringList{QStringLiteral("--scale-menu"), QString::number(dishes)}
                                : QStringList{});
    if (!cloud.running()) {
        state.SkipWithError("localcloud did not start");
        return;
    }
    cloud.useAsCloud(30000);
    TTransferInfoService rio;
    DownloadStoreConfiguration(rio);
    if (!GstrLastMessage.isEmpty()) {
        state.SkipWithError(GstrLastMessage.toStdString().c_str());
        return;
    }
    QList<FloorRows> floor;
    for (const ShopSchema::Table& table : ShopSchema::tables()) {
        FloorRows rows = CopyRows(table.name);
        if (!rows.rows.isEmpty())
            floor.append(rows);
    }
    ClearAllTables(false);
    RunStorageFloor(state, floor);
}

void demoShop(benchmark::State& state) { download(state, 0); }
void menuOf2000(benchmark::State& state) { download(state, 2000); }
void storageFloor(benchmark::State& state, int dishes)
{
    floorOfDownload(state, dishes);
}

BENCHMARK(demoShop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storageFloor, demoShop, 0)->Unit(benchmark::kMillisecond);
BENCHMARK(menuOf2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storageFloor, menuOf2000, 2000)->Unit(benchmark::kMillisecond);

} // namespace
