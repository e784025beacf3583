#include "PrintConsumer.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "PrinterLayer.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "untDataBase.h"

#include <QFile>

QStringList GOfflinePrinterList;

namespace {

constexpr int BusyJobs = 2;   // more queued jobs than this means busy
constexpr int BusyResets = 10;

void noteOffline(const QString& name, bool opened)
{
    if (opened)
        GOfflinePrinterList.removeAll(name);
    else if (!GOfflinePrinterList.contains(name))
        GOfflinePrinterList.append(name);
}

} // namespace

void checkPrinters(QStringList& list)
{
    QStringList still;
    for (const QString& entry : list) {
        const QString name = PrinterName(entry);
        if (!Printers().openPrinter(name) && !still.contains(name))
            still.append(name);
    }
    list = still;
}

PrintConsumer::PrintConsumer() = default;

PrintTick PrintConsumer::tick(PrintTimer timer)
{
    TimerState& state = timer == PrintTimer::Kitchen ? m_kitchen : m_bill;
    if (state.running)
        return {PrintTick::Kind::Reentered, 0, {}, {}, 0};
    state.running = true;
    PrintTick result = run(timer, state);
    state.running = false;
    return result;
}

PrintTick PrintConsumer::run(PrintTimer timer, TimerState& state)
{
    // Offline printers are tried again here, so a printer that came back prints without anyone opening a form.
    if (!GOfflinePrinterList.isEmpty())
        checkPrinters(GOfflinePrinterList);

    const QStringList& billTypes = BillPrintTypes();
    const QString sql = QStringLiteral("SELECT zj, Printer FROM dyrw WHERE MachineNo = ? AND PrintMark = 0 AND PrintType ")
                        + (timer == PrintTimer::Bill ? QStringLiteral("IN") : QStringLiteral("NOT IN"))
                        + QStringLiteral(" (") + SqlPlaceholders(billTypes.size()) + QStringLiteral(") ORDER BY zj");
    SqlParams params{GstrMachineNo};
    for (const QString& type : billTypes)
        params.append(type);
    auto rows = OpenQuery(sql, params);
    if (!rows)
        return {PrintTick::Kind::Failed, 0, {}, rows.message(), 0};

    // The oldest row whose printer is not excluded; rows behind a stuck one still print.
    qint64 zj = 0;
    QString name;
    for (TQuery& q = *rows.value(); !q.eof(); q.next()) {
        const QString printer = PrinterName(q.fieldString(QStringLiteral("Printer")));
        const qint64 key = q.value(QStringLiteral("zj")).toLongLong();
        if (printer.isEmpty() || GOfflinePrinterList.contains(printer) || state.busyPrinters.contains(printer)
            || state.failing.contains(key))
            continue;
        zj = key;
        name = printer;
        break;
    }
    if (zj == 0) {
        state.busyPrinters.clear();
        state.failing.clear();
        return {PrintTick::Kind::Idle, 0, {}, {}, 0};
    }

    PrinterLayer& printers = Printers();
    const bool opened = printers.openPrinter(name);
    noteOffline(name, opened);
    const QString queue = ResolvePrinterQueue(name, printers.queues());
    const int jobs = opened ? printers.activeJobs(queue) : 0;
    if (jobs > BusyJobs && state.busyRounds <= BusyResets) {
        state.busyPrinters.append(name);
        ++state.busyRounds;
    }
    if (state.busyRounds > BusyResets) {
        state.busyPrinters.clear();
        state.busyRounds = 0;
    }
    if (!opened || jobs > BusyJobs || queue.isEmpty())
        return {PrintTick::Kind::Waiting, zj, name, opened ? QStringLiteral("打印机忙") : QStringLiteral("打印机无法打开"), 0};

    int jobId = 0;
    if (const Result r = print(timer, zj, queue, jobId); !r) {
        state.failing.insert(zj, r.message());
        // The reason stays with the row, where the queue view shows it.
        (void)ExecSql(QStringLiteral("UPDATE dyrw SET Remarks = ? WHERE zj = ? AND PrintMark = 0"), {r.message(), zj});
        return {PrintTick::Kind::Failed, zj, name, r.message(), 0};
    }
    return {PrintTick::Kind::Printed, zj, name, {}, jobId};
}

Result PrintConsumer::print(PrintTimer timer, qint64 zj, const QString& queue, int& jobId)
{
    auto row = OpenQuery(QStringLiteral("SELECT * FROM dyrw WHERE zj = ?"), {zj});
    if (!row)
        return row.result();
    const TQuery& r = *row.value();
    if (r.isEmpty())
        return Result::failure(QStringLiteral("打印任务已不存在"));

    ReportData data;
    const auto fill = [&data](const QString& column, const TQuery& task, QStringList names) -> Result {
        auto statement = PrintStatement::decode(task.fieldString(column));
        if (!statement)
            return statement.result();
        if (!statement.value())
            return Result::success();
        auto rows = statement.value()->run();
        if (!rows)
            return rows.result();
        for (const QString& name : names)
            data.set(name, rows.value());
        return Result::success();
    };
    auto tw = OpenQuery(QStringLiteral("SELECT * FROM sjtw ORDER BY zj"));
    if (!tw)
        return tw.result();
    data.set(QStringLiteral("frxDBtw"), ReportDataset::fromQuery(*tw.value()));

    const QString printType = r.fieldString(QStringLiteral("PrintType"));
    Result filled = Result::success();
    if (timer == PrintTimer::Kitchen) {
        filled = fill(QStringLiteral("Search1"), r, {QStringLiteral("frxDBmx"), QStringLiteral("frxDBzzczjl")});
        if (filled)
            filled = fill(QStringLiteral("Search2"), r, {QStringLiteral("frxDBfkd")});
        if (filled)
            filled = fill(QStringLiteral("Search3"), r, {QStringLiteral("frxDBhy")});
    } else {
        auto mx = OpenQuery(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"),
                            {r.fieldString(QStringLiteral("OddNumbers"))});
        if (!mx)
            return mx.result();
        data.set(QStringLiteral("mx"), ReportDataset::fromQuery(*mx.value()));
        const QStringList names{QStringLiteral("frxDBmx2"), QStringLiteral("frxDBfkd2"), QStringLiteral("frxDBhy2"),
                                QStringLiteral("dbtc"), QStringLiteral("dbtcmx")};
        for (int i = 0; filled && i < names.size(); ++i)
            filled = fill(QStringLiteral("Search") + QString::number(i + 1), r, {names[i]});
        const QString amount = r.fieldString(QStringLiteral("Parameters")).trimmed();
        if (filled && printType == PrintType::PreBill && !amount.isEmpty()) {
            // The amount is handed over as a bare number; anything else would not be one.
            if (!Currency::parse(amount))
                filled = Result::failure(QStringLiteral("预结单金额“%1”不是数字").arg(amount));
            else
                data.setVariable(QStringLiteral("zdss"), amount);
        }
    }
    if (!filled)
        return filled;

    auto report = ReportTemplate::load(r.fieldString(QStringLiteral("ReportFile")));
    if (!report)
        return report.result();
    auto page = RenderReport(report.value(), data, Clock::now());
    if (!page)
        return page.result();
    const QString pdf = m_spool.filePath(QStringLiteral("dyrw-%1.pdf").arg(zj));
    if (const Result written = WritePdf(page.value(), pdf); !written)
        return written;
    auto job = Printers().submitPdf(queue, pdf, printType + QStringLiteral(" ") + r.fieldString(QStringLiteral("OddNumbers")),
                                    QSizeF(page.value().width, page.value().height));
    QFile::remove(pdf);
    if (!job)
        return job.result();
    jobId = job.value();
    m_lastPage = page.value();
    // Marked only once the spooler holds the job.
    if (!ExecSql(QStringLiteral("UPDATE dyrw SET PrintMark = PrintMark + 1, PrintTime = ?, Remarks = ? WHERE zj = ?"),
                 {Clock::nowText(), QString(), zj}))
        return Result::failure(QStringLiteral("打印任务已送到打印机，但没能标记为已打印"));
    return Result::success();
}

ResultOf<QList<WaitingPrinter>> WaitingByPrinter()
{
    auto q = OpenQuery(QStringLiteral("SELECT max(Printer) AS \"打印机名称\", count(PrintMark) AS \"等待打印任务\", "
                                      "min(StartTime) AS \"下一打印任务进入准备时间\" FROM dyrw WHERE Printer <> '' "
                                      "AND PrintMark = 0 AND MachineNo = ? GROUP BY Printer ORDER BY max(Printer)"),
                       {GstrMachineNo});
    if (!q)
        return q.result();
    QList<WaitingPrinter> out;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        out.append({r.fieldString(QStringLiteral("打印机名称")), r.fieldInteger(QStringLiteral("等待打印任务")),
                    r.fieldString(QStringLiteral("下一打印任务进入准备时间"))});
    return out;
}

ResultOf<QList<WaitingTask>> WaitingTasksOf(const QString& printer)
{
    auto q = OpenQuery(QStringLiteral("SELECT zj, Printer, PrintType, OddNumbers, Remarks FROM dyrw WHERE Printer = ? "
                                      "AND PrintMark = 0 AND MachineNo = ? ORDER BY zj"),
                       {printer, GstrMachineNo});
    if (!q)
        return q.result();
    QList<WaitingTask> out;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        out.append({r.value(QStringLiteral("zj")).toLongLong(), r.fieldString(QStringLiteral("Printer")),
                    r.fieldString(QStringLiteral("PrintType")), r.fieldString(QStringLiteral("OddNumbers")),
                    r.fieldString(QStringLiteral("Remarks"))});
    return out;
}

Result ClearWaitingTasks()
{
    if (!ExecSql(QStringLiteral("DELETE FROM dyrw WHERE MachineNo = ? AND PrintMark = 0"), {GstrMachineNo}))
        return Result::failure(QStringLiteral("清除打印任务失败"));
    GOfflinePrinterList.clear();
    return Result::success();
}

Result DeleteWaitingTask(qint64 zj)
{
    if (!ExecSql(QStringLiteral("DELETE FROM dyrw WHERE zj = ? AND MachineNo = ? AND PrintMark = 0"), {zj, GstrMachineNo}))
        return Result::failure(QStringLiteral("清除打印任务失败"));
    return Result::success();
}
