// The configuration download of the demo shop from the cloud stand-in into a fresh SQLite shop database, as it
// ships and with the menu grown to 2,000 dishes, so the cost per row can be watched.
#include "ConfigDownload.h"

#include "DbConnection.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "ShopDatabase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void download(benchmark::State& state, int dishes)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    QDir(folder.path()).mkpath(QStringLiteral("txt"));
    QDir(folder.path()).mkpath(QStringLiteral("report"));
    InitPublicConst(folder.path());
    if (!CreateShopDatabaseFile(GetDatabasePath()).ok() || !DbConnection::openMain(DbTarget::sqlite(GetDatabasePath())).ok()) {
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
    DbConnection::closeMain();
    FreePublicConst();
}

void demoShop(benchmark::State& state) { download(state, 0); }
void menuOf2000(benchmark::State& state) { download(state, 2000); }

BENCHMARK(demoShop)->Unit(benchmark::kMillisecond);
BENCHMARK(menuOf2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
