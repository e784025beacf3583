// A table change and a merge of a 50-line open bill (both rows held, the lines moved, the log row written,
// the change/merge ticket queued), on both engines, beside the storage floor of the rows each writes: the two
// table rows, the 50 lines, the log row and the queued ticket (StorageFloor.h). PostgreSQL runs when
// PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one, without fsync).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "ChangeorMergeAccount.h"
#include "FreshShopDb.h"
#include "QueuedTickets.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QTemporaryDir>

namespace {

constexpr int Lines = 50;

// Table 0001 holds bill 000112 of 50 lines; 0002 is free; 0003 holds bill 00031 without lines.
struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        UseBenchBill();
        GstrAppDir = dir.path() + u'/';
        GstrRunMode = QStringLiteral("s");
        GstrAccountPrinter = QStringLiteral("前台");
        GstrAccountWidth = QStringLiteral("80");
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        if (!OccupyBenchDesk(source))
            return false;
        for (int n = 0; n < Lines; ++n) {
            TDeskAccountData line = NewDishLine(BenchDish(n), 2, QStringLiteral("正常"));
            line.intIsOrder = 1;
            if (!AppendDeskAccountLine(line))
                return false;
        }
        if (!desk(free, QStringLiteral("0002"), QStringLiteral("大厅二号"), DeskState::Free, {}, 0) ||
            !desk(open, QStringLiteral("0003"), QStringLiteral("包间三号"), DeskState::Occupied,
                  QStringLiteral("00031"), 1))
            return false;
        sourceBefore = source;
        freeBefore = free;
        openBefore = open;
        return guard.value().commit().ok();
    }
    bool desk(TLstvData& d, const QString& serial, const QString& name, int flag, const QString& bill,
              int water)
    {
        d.strSerialNumber = serial;
        d.strDeskName = name;
        d.intFlag = flag;
        d.strStatus = DeskState::statusText(flag);
        d.strOddNumbers = bill;
        d.intWaterNo = water;
        return InsertRecord(QStringLiteral("zzgl"),
                            {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"),
                             QStringLiteral("Flag"), QStringLiteral("Status"), QStringLiteral("OddNumbers"),
                             QStringLiteral("WaterNo"), QStringLiteral("Conflict")},
                            {serial, name, flag, d.strStatus, bill, water, 0});
    }

    // Everything back on 0001, the log and the queue empty.
    bool reset()
    {
        source = sourceBefore;
        free = freeBefore;
        open = openBefore;
        for (const TLstvData* d : {&source, &free, &open})
            if (!ExecSql(QStringLiteral("UPDATE zzgl SET Flag = ?, Status = ?, OddNumbers = ?, WaterNo = ? "
                                        "WHERE SerialNumber = ?"),
                         {d->intFlag, d->strStatus, d->strOddNumbers, d->intWaterNo, d->strSerialNumber}))
                return false;
        return ExecSql(
                   QStringLiteral(
                       "UPDATE xsmx SET SerialNumber = ?, OddNumbers = ?, WaterNo = ?, DeskName = ?"),
                   {source.strSerialNumber, source.strOddNumbers, source.intWaterNo, source.strDeskName}) &&
               ExecSql(QStringLiteral("DELETE FROM zzczjl")) && ExecSql(QStringLiteral("DELETE FROM dyrw"));
    }

    // The move and its ticket, as the dialog runs them.
    Result move(TDeskMoveMode mode)
    {
        auto moved = MoveDeskAccount(mode, source, mode == TDeskMoveMode::Change ? free : open);
        if (!moved)
            return moved.result();
        TableChangeRequest ticket;
        ticket.logKey = QString::number(moved.value().logKey);
        ticket.oddNumbers = moved.value().movedBill;
        auto queued = QueueTableChangeTicket(ticket);
        if (!queued)
            return queued.result();
        return queued.value().rows == 1 ? Result::success() : Result::failure(QStringLiteral("no ticket"));
    }

    FreshShopDb db;
    QTemporaryDir dir;
    TLstvData source, free, open;
    TLstvData sourceBefore, freeBefore, openBefore;
    bool ok = false;
};

void run(benchmark::State& state, DbEngine engine, TDeskMoveMode mode)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        if (Result moved = shop.move(mode); !moved) {
            state.SkipWithError(moved.message().toUtf8().constData());
            break;
        }
        state.PauseTiming();
        (void)shop.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines;
    LabelEngine(state);
}

void changeDesk(benchmark::State& state, DbEngine engine)
{
    run(state, engine, TDeskMoveMode::Change);
}
void mergeDesk(benchmark::State& state, DbEngine engine)
{
    run(state, engine, TDeskMoveMode::Merge);
}

// The rows of one move, stored raw: both table rows, the moved lines, the log row and the ticket.
void storageFloor(benchmark::State& state, DbEngine engine, TDeskMoveMode mode)
{
    Shop shop(engine);
    if (!shop.ok || !shop.move(mode).ok()) {
        state.SkipWithError("engine not available");
        return;
    }
    const QString target = mode == TDeskMoveMode::Change ? QStringLiteral("0002") : QStringLiteral("0003");
    RunStorageFloor(state, {CopyRows(QStringLiteral("zzgl"), QStringLiteral("SerialNumber IN (?, ?)"),
                                     {QStringLiteral("0001"), target}),
                            CopyRows(QStringLiteral("xsmx")), CopyRows(QStringLiteral("zzczjl")),
                            CopyRows(QStringLiteral("dyrw"))});
}

PELLAGO_BENCH_ON_BOTH_ENGINES(changeDesk);
PELLAGO_BENCH_ON_BOTH_ENGINES(mergeDesk);
// As PELLAGO_FLOOR_ON_BOTH_ENGINES registers them, with the move's mode.
#define PELLAGO_MOVE_FLOOR(routine, engine, mode)                                                            \
    BENCHMARK_CAPTURE(storageFloor, routine##_##engine, DbEngine::engine, TDeskMoveMode::mode)               \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime()
PELLAGO_MOVE_FLOOR(changeDesk, SQLite, Change);
PELLAGO_MOVE_FLOOR(changeDesk, PostgreSQL, Change);
PELLAGO_MOVE_FLOOR(mergeDesk, SQLite, Merge);
PELLAGO_MOVE_FLOOR(mergeDesk, PostgreSQL, Merge);

} // namespace
