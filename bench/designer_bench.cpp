// The template designer's preview refresh after one change: an 80 mm payment ticket (fkd80) of 40 lines with
// a set meal, its title text changed, laid out again on the sample rows and drawn as the preview image; once
// in the model alone and once through the designer form (the text typed into its edit, the preview label
// redrawn). Process time, as the target is.
#include "ReportRenderer.h"
#include "TemplateDesigner.h"
#include "TemplateDesignerForm.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A fixed moment for each layout, so that printed dates and times are the same in all iterations
// and runs.
const QDateTime Now(QDate(2024, 5, 1), QTime(12, 30, 5));

// Builds count rows of the 15 ticket fields. The prefix has two effects: it goes before the dish
// name, and when it is not empty it also fills bs1 with T1. So lines(3, "套") gives zj 1 to 3 with
// prefixed names and bs1 T1, while an empty prefix leaves bs1 null.
ReportDataset lines(int count, const QString& prefix)
{
    const QStringList fields{QStringLiteral("zj"),
                             QStringLiteral("OddNumbers"),
                             QStringLiteral("DeskName"),
                             QStringLiteral("ProductName"),
                             QStringLiteral("Number"),
                             QStringLiteral("Unit"),
                             QStringLiteral("Price"),
                             QStringLiteral("Money"),
                             QStringLiteral("PaidIn"),
                             QStringLiteral("DiscountMoney"),
                             QStringLiteral("DiscountYHMoney"),
                             QStringLiteral("bs1"),
                             QStringLiteral("GuestNumber"),
                             QStringLiteral("OrderName"),
                             QStringLiteral("StartTime")};
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // Values are matched to the field list by position, so both lists must change together.
        // The amounts agree within a row: 2 x 64.25 = 128.50, less 8.50 gives 120.00.
        rows.append({i + 1, QStringLiteral("A20240501001"), QStringLiteral("大厅1号"),
                     QString(prefix + QStringLiteral("香辣小龙虾配特制酱料%1").arg(i + 1)), 2,
                     QStringLiteral("份"), QStringLiteral("64.25"), QStringLiteral("128.50"),
                     QStringLiteral("120.00"), QStringLiteral("8.50"), QStringLiteral("0.00"),
                     prefix.isEmpty() ? QString() : QStringLiteral("T1"), 4, QStringLiteral("张三"),
                     QStringLiteral("2024-05-01 11:58:00")});
    }
    return ReportDataset(fields, rows);
}

// 40 lines: 37 dishes, a set meal and its 3 parts, two payments.
ReportData sample()
{
    ReportData data;
    data.set(QStringLiteral("frxDBtw"),
             ReportDataset(
                 {QStringLiteral("UserName"), QStringLiteral("Ending1"), QStringLiteral("Ending2"),
                  QStringLiteral("Ending3"), QStringLiteral("Ending4")},
                 {{QStringLiteral("湘味小馆"), QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再次光临"),
                   QStringLiteral("电话 0731-12345678"), QStringLiteral("长沙市岳麓区")}}));
    // Each dataset is built on its own and zj restarts at 1 in each, so the same zj stands for
    // different rows in different datasets.
    data.set(QStringLiteral("mx"), lines(40, QString()));
    data.set(QStringLiteral("frxDBmx2"), lines(37, QString()));
    ReportDataset setMeal = lines(1, QStringLiteral("套"));
    data.set(QStringLiteral("dbtc"), setMeal);
    data.set(QStringLiteral("dbtcmx"), lines(3, QStringLiteral("套")));
    data.set(QStringLiteral("frxDBfkd2"),
             ReportDataset(
                 {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag")},
                 {{QStringLiteral("现金"), QStringLiteral("3000.00"), QString()},
                  {QStringLiteral("微信"), QStringLiteral("428.00"), QString()}}));
    // The dataset is present with its four field names but has no rows.
    data.set(QStringLiteral("frxDBhy2"),
             ReportDataset({QStringLiteral("SerialNumber"), QStringLiteral("User"), QStringLiteral("Money"),
                            QStringLiteral("Integral")},
                           {}));
    return data;
}

// Opens a copy of the template inside dir, which the caller owns and must keep alive while it uses
// the designer. On failure the state is already marked as skipped with the message, so a caller
// only has to return.
std::optional<TemplateDesigner> openPaymentTicket(QTemporaryDir& dir, benchmark::State& state)
{
    const QString path = dir.filePath(QStringLiteral("fkd80.fr3"));
    QFile::copy(QStringLiteral(PELLAGO_REPORT_DIR "/fkd80.fr3"), path);
    auto designer = TemplateDesigner::open(path);
    if (!designer) {
        state.SkipWithError(designer.message().toUtf8().constData());
        return std::nullopt;
    }
    designer.value().setSampleData(sample());
    // value() is an lvalue here, so the move has to be spelled out for the designer to go into the
    // optional without a copy.
    return std::move(designer.value());
}

// The title band (the second title) and its one text.
const BandPath Title{1};

// Edits the model directly: read the object, change its text, write it back, lay out the page and
// draw it. A refused edit or a failed layout ends the run with an error instead of a time.
void BM_DesignerPreviewRefresh(benchmark::State& state)
{
    QTemporaryDir dir;
    auto designer = openPaymentTicket(dir, state);
    if (!designer)
        return;
    int i = 0;
    double height = 0;
    for (auto _ : state) {
        DesignerObject o = designer->objects(Title).value(0);
        // The counter is raised before the test, so the first pass writes the longer text, the
        // second the shorter one, and so on. The text therefore differs from that of the pass
        // before, and no pass is an edit without a change.
        o.text = ++i % 2 ? QStringLiteral("结账单(补)") : QStringLiteral("结账单");
        if (!designer->setObject(Title, 0, o)) {
            state.SkipWithError("edit refused");
            return;
        }
        auto page = designer->preview(Now);
        if (!page) {
            state.SkipWithError(page.message().toUtf8().constData());
            return;
        }
        // The image is not used further; handing it to DoNotOptimize keeps the compiler from
        // dropping the drawing.
        benchmark::DoNotOptimize(PageImage(page.value(), 120));
        height = page.value().height;
    }
    state.counters["page_mm"] = height;
}

// Makes the same text change through the form's widgets. The form is built and the object selected
// before the loop, so only typing and the check of the page are timed.
void BM_DesignerFormPreviewRefresh(benchmark::State& state)
{
    QTemporaryDir dir;
    auto designer = openPaymentTicket(dir, state);
    if (!designer)
        return;
    // The form takes the designer over; what is left in the optional is moved-from and must not be
    // used again.
    TTemplateDesignerForm form(std::move(*designer));
    form.lstBands->setCurrentRow(1);
    form.lstObjects->setCurrentRow(0);
    int i = 0;
    for (auto _ : state) {
        // No event loop runs between the typing and the check below, so a refresh counts only if
        // it is done inside this call.
        form.edText->setPlainText(++i % 2 ? QStringLiteral("结账单(补)") : QStringLiteral("结账单"));
        // A page without items is taken as a failed refresh, and the reason is read from the
        // form's error label.
        if (form.previewPage().items.isEmpty()) {
            state.SkipWithError(form.lblPreviewError->text().toUtf8().constData());
            return;
        }
    }
    state.counters["page_mm"] = form.previewPage().height;
}

// Counts the CPU time of all threads of the process, not just that of the thread running the loop.
BENCHMARK(BM_DesignerPreviewRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DesignerFormPreviewRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
