// The table board on a busy evening: 300 tables, 100 of them with an open bill of 10 lines. First load
// (records, captions, amounts) and first paint, and the refresh of one selected table, on both engines.
// PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one).
#include "BenchEngines.h"
#include "DeskBoard.h"
#include "DeskBoardView.h"
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QImage>
#include <QPainter>

namespace {

// Fills a fresh database with tables and bills, then times three jobs on it: loading the board
// from nothing, loading and painting it, and refreshing one tile after its bill has changed. Each
// benchmark owns a Board, whose constructor sets the globals, opens the engine and inserts the
// rows; when its ok is false, the benchmark ends with an error before its timed loop. Painting
// goes into a QImage, so no window has to be shown.
constexpr int Tables = 300;
constexpr int OpenBills = 100;
constexpr int LinesPerBill = 10;

// Table numbers start at 1 and are padded to four digits: index 0 gives "0001", index 150 gives
// "0151". Padding does not cut, so a longer number would keep all its digits.
QString serial(int table)
{
    return QString::number(table + 1).rightJustified(4, u'0');
}

// One transaction holds the 300 tables and 1000 lines; a failed insert returns before the commit.
bool fill()
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return false;
    for (int t = 0; t < Tables; ++t) {
        // Every third table is open: 0, 3, up to 297, which makes exactly 100. The second
        // condition begins to limit the count only when Tables grows beyond 300.
        const bool open = t % 3 == 0 && t / 3 < OpenBills;
        // The bill number is the table number with a 1 behind it, "0001" giving "00011".
        // oneTableRefresh() builds it the same way, so the two must change together.
        const QString odd = open ? serial(t) + QStringLiteral("1") : QString();
        if (!InsertRecord(
                QStringLiteral("zzgl"),
                {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Class"),
                 QStringLiteral("Flag"), QStringLiteral("Status"), QStringLiteral("OddNumbers"),
                 QStringLiteral("StartTime"), QStringLiteral("GuestNumber"), QStringLiteral("Conflict"),
                 QStringLiteral("CurDiscounted")},
                {serial(t), QStringLiteral("大厅%1号").arg(t + 1), QStringLiteral("大厅"), open ? 1 : 0,
                 DeskState::statusText(open ? 1 : 0), odd, QStringLiteral("2024-03-01 18:05:09"), 4, 0, 1.0}))
            return false;
        for (int l = 0; open && l < LinesPerBill; ++l) {
            // Prices rise from 125000 units on the first line to 215000 on the tenth. Money and
            // PaidIn are twice the price, to agree with the Number of 2.
            const Currency price = Currency::fromUnits(125000 + l * 10000);
            if (!InsertRecord(QStringLiteral("xsmx"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"),
                               QStringLiteral("WaterNo"), QStringLiteral("ProductName"),
                               QStringLiteral("Price"), QStringLiteral("Number"), QStringLiteral("Money"),
                               QStringLiteral("PaidIn"), QStringLiteral("Checkout"),
                               QStringLiteral("IsOrder")},
                              {serial(t), odd, 1, QStringLiteral("宫保鸡丁%1").arg(l), price.toDbValue(), 2.0,
                               price.times(2).toDbValue(), price.times(2).toDbValue(), 0, 1}))
                return false;
        }
    }
    return guard.value().commit().ok();
}

// A fresh shop database of the engine with the board's rows.
struct Board
{
    explicit Board(DbEngine engine)
    {
        GstrRunMode = QStringLiteral("n"); // the network edition reloads the record: the dearer path
        GstrMachineNo = QStringLiteral("001");
        GSystenInfo.strgcode = GstrMachineNo;
        // The rows are inserted only when the engine opened, so ok stands for both steps.
        ok = db.open(engine).ok() && fill();
    }
    FreshShopDb db;
    bool ok = false;
};

// Paints every tile of the board into an image as the view would show it.
void paintBoard(TDeskBoardView& view, QImage& image)
{
    QPainter painter(&image);
    view.viewport()->render(&painter);
}

void firstLoad(benchmark::State& state, DbEngine engine)
{
    Board data(engine);
    if (!data.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        // Built inside the loop, so each round loads into an empty board.
        TDeskBoard board;
        benchmark::DoNotOptimize(board.loadDeskAccount().ok());
        if (board.items().size() != Tables)
            state.SkipWithError("board not loaded");
    }
}

void firstLoadAndDraw(benchmark::State& state, DbEngine engine)
{
    Board data(engine);
    if (!data.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    // Allocated once, outside the loop, to keep the allocation out of the measured time.
    QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TDeskBoard board;
        benchmark::DoNotOptimize(board.loadDeskAccount().ok());
        // Declared after the board it points to, so it is destroyed first.
        TDeskBoardView view(&board);
        view.resize(image.size());
        paintBoard(view, image);
    }
}

void oneTableRefresh(benchmark::State& state, DbEngine engine)
{
    Board data(engine);
    if (!data.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    TDeskBoard board;
    if (!board.loadDeskAccount().ok()) {
        state.SkipWithError("board not loaded");
        return;
    }
    TDeskBoardView view(&board);
    view.resize(1280, 900);
    // Index 150 divides by 3, so this table has an open bill for the UPDATE below to find.
    const int selected = board.GetLstvItemsfromLstvData(board.GetLstvData(serial(150)));
    view.selectItem(selected);
    QImage tile(TDeskTileDelegate::tileSize(), QImage::Format_ARGB32_Premultiplied);
    // Drives the amount written below: 1, 2, up to 49, then 0 and 1 again. Each round thus differs
    // from the one before, and the refresh has a new value to pick up.
    int round = 0;
    for (auto _ : state) {
        // Another till changed the bill: the caption and the pane must follow.
        state.PauseTiming();
        (void)ExecSql(QStringLiteral("UPDATE xsmx SET PaidIn = ? WHERE zj = (SELECT min(zj) FROM xsmx WHERE "
                                     "OddNumbers = ?)"),
                      {Currency::fromYuan(++round % 50).toDbValue(), QString(serial(150) + u'1')});
        state.ResumeTiming();
        auto status = board.RefreshLstvtoRightStatus2(selected);
        benchmark::DoNotOptimize(status.ok());
        QPainter painter(&tile);
        // visualRect() answers in viewport coordinates, the ones render() takes its region in. The
        // zero QPoint puts the tile's corner at the corner of the small image.
        const QRect rect = view.visualRect(view.model()->index(selected, 0));
        view.viewport()->render(&painter, QPoint(), QRegion(rect));
    }
}

PELLAGO_BENCH_ON_BOTH_ENGINES(firstLoad);
PELLAGO_BENCH_ON_BOTH_ENGINES(firstLoadAndDraw);
PELLAGO_BENCH_ON_BOTH_ENGINES(oneTableRefresh);

} // namespace
