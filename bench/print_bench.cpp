// Rendering the tickets the print timers print: an 80 mm kitchen ticket of one dish and an 80 mm payment ticket
// (fkd80) of 30 and of 40 lines with a set meal, each laid out alone and laid out and written to PDF. No
// database: the datasets are built in memory, as the consumer hands them to the renderer.
#include "ReportData.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times RenderReport, and in the PDF variants WritePdf after it, over report data made up in
// memory. Each BM_ function hands render() a template name, a finished ReportData and the choice
// of PDF; render() loads the template once and repeats only the work under test in the benchmark
// loop. ReportDir and Now are the constants render() reads. PELLAGO_REPORT_DIR has to be a string
// literal supplied by the build, since QStringLiteral accepts nothing else.
const QString ReportDir = QStringLiteral(PELLAGO_REPORT_DIR);
// A fixed print time, passed to each RenderReport call, so that a date or time on the ticket
// cannot differ between runs.
const QDateTime Now(QDate(2024, 5, 1), QTime(12, 30, 5));

// Rows differ only in their number, the dish name and, through the prefix, bs1. A count of zero or
// less gives the fields with no rows.
ReportDataset lines(int count, const QString& prefix)
{
    // Names and cells are matched by position: a field added here needs a cell at the same place
    // in the row below.
    const QStringList fields{QStringLiteral("zj"),           QStringLiteral("OddNumbers"),  QStringLiteral("DeskName"),
                             QStringLiteral("ProductName"),  QStringLiteral("Number"),      QStringLiteral("Unit"),
                             QStringLiteral("Price"),        QStringLiteral("Money"),       QStringLiteral("PaidIn"),
                             QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney"), QStringLiteral("Flavor"),
                             QStringLiteral("Flag"),         QStringLiteral("ServiceMark"), QStringLiteral("OrderRemarks"),
                             QStringLiteral("bs1"),          QStringLiteral("GuestNumber"), QStringLiteral("OrderName"),
                             QStringLiteral("StartTime")};
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // The amounts agree with each other: 2 portions at 64.25 make 128.50, and less the 8.50
        // discount 120.00 is paid. The prefix 套 also sets bs1 to T1, the key of the one dbtc row
        // in billData().
        rows.append({i + 1, QStringLiteral("A20240501001"), QStringLiteral("大厅1号"),
                     QString(prefix + QStringLiteral("香辣小龙虾配特制酱料%1").arg(i + 1)), 2, QStringLiteral("份"),
                     QStringLiteral("64.25"), QStringLiteral("128.50"), QStringLiteral("120.00"), QStringLiteral("8.50"),
                     QStringLiteral("0.00"), QStringLiteral("微辣"), QString(), QString(), QString(),
                     prefix == u"套" ? QStringLiteral("T1") : QString(), 4, QStringLiteral("张三"),
                     QStringLiteral("2024-05-01 11:58:00")});
    }
    return ReportDataset(fields, rows);
}

ReportDataset shop()
{
    return ReportDataset({QStringLiteral("UserName"), QStringLiteral("Ending1"), QStringLiteral("Ending2"),
                          QStringLiteral("Ending3"), QStringLiteral("Ending4")},
                         {{QStringLiteral("湘味小馆"), QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再次光临"),
                           QStringLiteral("电话 0731-12345678"), QStringLiteral("长沙市岳麓区")}});
}

ReportData kitchenData()
{
    ReportData data;
    data.set(QStringLiteral("frxDBtw"), shop());
    data.set(QStringLiteral("frxDBmx"), lines(1, QString()));
    return data;
}

ReportData billData(int count = 30)
{
    ReportData data;
    data.set(QStringLiteral("frxDBtw"), shop());
    data.set(QStringLiteral("mx"), lines(count, QString()));
    // For 30 lines this gives 27 rows, and the 3 of dbtcmx make up 30 again; for 40 it is 37 and
    // 3. A count of 3 or less leaves this set empty.
    data.set(QStringLiteral("frxDBmx2"), lines(count - 3, QString()));
    data.set(QStringLiteral("dbtc"), ReportDataset({QStringLiteral("bs1"), QStringLiteral("ProductName"),
                                                    QStringLiteral("Number"), QStringLiteral("Price"),
                                                    QStringLiteral("Money"), QStringLiteral("PaidIn"),
                                                    QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney")},
                                                   {{QStringLiteral("T1"), QStringLiteral("双人套餐"), 1,
                                                     QStringLiteral("188.00"), QStringLiteral("188.00"),
                                                     QStringLiteral("188.00"), QStringLiteral("0"), QStringLiteral("0")}}));
    data.set(QStringLiteral("dbtcmx"), lines(3, QStringLiteral("套")));
    data.set(QStringLiteral("frxDBfkd2"),
             ReportDataset({QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney")},
                           {{QStringLiteral("现金"), QStringLiteral("3000.00")}, {QStringLiteral("微信"), QStringLiteral("428.00")}}));
    // Fields without rows: the data set exists by name but is empty.
    data.set(QStringLiteral("frxDBhy2"), ReportDataset({QStringLiteral("SerialNumber"), QStringLiteral("User"),
                                                        QStringLiteral("Money"), QStringLiteral("Integral")},
                                                       {}));
    return data;
}

// Any failure marks the benchmark as skipped with its message and returns, so a broken template or
// data set never shows up as a fast time.
void render(benchmark::State& state, const QString& file, const ReportData& data, bool pdf)
{
    auto report = ReportTemplate::load(ReportDir + u'/' + file);
    if (!report) {
        state.SkipWithError(report.message().toUtf8().constData());
        return;
    }
    // Made before the loop, so creating the folder is not timed; it goes with its contents when
    // the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    double height = 0;
    for (auto _ : state) {
        auto page = RenderReport(report.value(), data, Now);
        if (!page) {
            state.SkipWithError(page.message().toUtf8().constData());
            return;
        }
        // Carried out of the loop for the counter below, which shows the height of the last page
        // and not an average.
        height = page.value().height;
        // The test of pdf comes first, so the layout variants never call WritePdf. Each iteration
        // writes to the same path.
        if (pdf && !WritePdf(page.value(), path)) {
            state.SkipWithError("PDF not written");
            return;
        }
    }
    state.counters["page_mm"] = height;
}

// The data is built as an argument, before render() starts its loop, and so stays out of the
// measured time.
void BM_KitchenTicketLayout(benchmark::State& state) { render(state, QStringLiteral("cf80.fr3"), kitchenData(), false); }
void BM_KitchenTicketPdf(benchmark::State& state) { render(state, QStringLiteral("cf80.fr3"), kitchenData(), true); }
void BM_Bill30LinesLayout(benchmark::State& state) { render(state, QStringLiteral("fkd80.fr3"), billData(), false); }
void BM_Bill30LinesPdf(benchmark::State& state) { render(state, QStringLiteral("fkd80.fr3"), billData(), true); }
void BM_Bill40LinesLayout(benchmark::State& state) { render(state, QStringLiteral("fkd80.fr3"), billData(40), false); }
void BM_Bill40LinesPdf(benchmark::State& state) { render(state, QStringLiteral("fkd80.fr3"), billData(40), true); }

BENCHMARK(BM_KitchenTicketLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitchenTicketPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bill30LinesLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bill30LinesPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bill40LinesLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bill40LinesPdf)->Unit(benchmark::kMillisecond);

} // namespace
