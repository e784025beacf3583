/*
 * Prints the waiting rows of dyrw, those with PrintMark 0, for one machine. Each tick selects the
 * rows of its timer, leaves out those whose printer is offline or busy or whose retry is not yet
 * due, and passes the rest one by one through printRow to print, which renders a PDF, submits it
 * and marks the row. The offline list is shared by both timers, while busy marks, failures and
 * waiting times are kept per timer. The spooler's job number is stored on the row before the mark,
 * so a row whose marking failed can be recognised later instead of being printed again. The
 * functions at the end list and delete waiting rows.
 */
#include "PrintConsumer.h"

#include "Clock.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "untDataBase.h"

#include <QFile>
#include <QSet>

#include <algorithm>

// Filled and emptied by the ticks of both timers, so a printer found offline by the kitchen timer
// is skipped by the bill timer as well.
PrinterNameList GOfflinePrinterList;

QList<qint64> PrintTick::printed() const
{
    QList<qint64> keys;
    for (const TickRow& row : rows) {
        if (row.kind == TickRow::Kind::Printed)
            keys.append(row.zj);
    }
    return keys;
}

namespace {

constexpr int BusyJobs = 2;   // more queued jobs than this means busy
// Busy findings allowed before all busy marks of a timer are dropped.
constexpr int BusyResets = 10;

void noteOffline(const QString& name, bool opened)
{
    if (opened)
        GOfflinePrinterList.remove(name);
    else
        GOfflinePrinterList.add(name);
}

// The names of the list that do not open on the queues, trimmed, each once, in their order.
QStringList stillOffline(const QStringList& names, const QList<PrinterQueue>& queues)
{
    QStringList still;
    for (const QString& entry : names) {
        const QString name = PrinterName(entry);
        if (!QueueOpens(name, queues) && !still.contains(name))
            still.append(name);
    }
    return still;
}

void dropReopened(PrinterNameList& list, const QList<PrinterQueue>& queues)
{
    const QStringList still = stillOffline(list.names(), queues);
    for (const QString& name : list.names()) {
        if (!still.contains(name))
            list.remove(name);
    }
}

// Marks the row printed as the job the spooler holds. The job is on the row first, so that a row whose
// marking failed is not handed over a second time.
Result markPrinted(qint64 zj, int jobId)
{
    // Raising PrintMark takes the row out of the waiting selection, and the emptied Remarks
    // removes the reason of an earlier failure.
    if (!ExecSql(QStringLiteral("UPDATE dyrw SET PrintMark = PrintMark + 1, PrintTime = ?, Remarks = ?, JobId = ? "
                                "WHERE zj = ?"),
                 {Clock::nowText(), QString(), jobId, zj}))
        return Result::failure(QStringLiteral("打印任务已送到打印机，但没能标记为已打印"));
    return Result::success();
}

} // namespace

void checkPrinters(PrinterNameList& list)
{
    // An empty list spares the query to the spooler.
    if (!list.isEmpty())
        dropReopened(list, Printers().queues());
}

PrintConsumer::PrintConsumer() = default;

PrintTick PrintConsumer::tick(PrintTimer timer, const QString& machineNo)
{
    TimerState& state = timer == PrintTimer::Kitchen ? m_kitchen : m_bill;
    // Stops a call that arrives while the same timer is still running. The inner run would find
    // the same rows still at PrintMark 0 and print them a second time. Each timer has its own
    // flag, so one does not hold up the other.
    if (state.running)
        return {PrintTick::Kind::Reentered, {}, {}, {}};
    state.running = true;
    // Emptied by either timer, so it holds the pages handed over since the latest tick began.
    m_printedPages.clear();
    PrintTick result = run(timer, state, machineNo);
    state.running = false;
    return result;
}

PrintTick PrintConsumer::run(PrintTimer timer, TimerState& state, const QString& machineNo)
{
    const QStringList& billTypes = BillPrintTypes();
    // IN and NOT IN over the same list give a row with a type to exactly one timer; a type missing
    // from the bill list falls to the kitchen timer.
    const QString sql = QStringLiteral("SELECT zj, Printer FROM dyrw WHERE MachineNo = ? AND PrintMark = 0 AND PrintType ")
                        + (timer == PrintTimer::Bill ? QStringLiteral("IN") : QStringLiteral("NOT IN"))
                        + QStringLiteral(" (") + SqlPlaceholders(billTypes.size()) + QStringLiteral(") ORDER BY zj");
    // The machine number comes first because its placeholder stands before those of the types.
    SqlParams params{machineNo};
    for (const QString& type : billTypes)
        params.append(type);
    auto selected = OpenQuery(sql, params);
    if (!selected)
        return {PrintTick::Kind::Failed, selected.message(), {}, {}};
    QList<Waiting> waiting;
    for (TQuery& q = *selected.value(); !q.eof(); q.next())
        waiting.append({q.value(QStringLiteral("zj")).toLongLong(), PrinterName(q.fieldString(QStringLiteral("Printer")))});

    // The queues are read once a tick; offline printers are tried again first, so a printer that came back
    // prints without anyone opening a form.
    QList<PrinterQueue> queues;
    if (!waiting.isEmpty() || !GOfflinePrinterList.isEmpty())
        queues = Printers().queues();
    if (!GOfflinePrinterList.isEmpty())
        dropReopened(GOfflinePrinterList, queues);

    // What is remembered of rows and printers that have nothing waiting any more is forgotten.
    QSet<qint64> keys;
    QSet<QString> printers;
    for (const Waiting& row : std::as_const(waiting)) {
        keys.insert(row.zj);
        printers.insert(row.printer);
    }
    state.failing.removeIf([&keys](const auto& entry) { return !keys.contains(entry.key()); });
    // An entry left behind would go on reporting the printer as stuck with no row left to print.
    state.since.removeIf([&printers](const auto& entry) { return !printers.contains(entry.key()); });

    // Rows behind a stuck one still print.
    const QDateTime now = Clock::now();
    // Reads the lists by reference, so it sees what printRow adds during the loop. A row without a
    // printer name is passed over on every tick and simply stays waiting.
    const auto excluded = [&](const Waiting& row) {
        const auto failing = state.failing.constFind(row.zj);
        return row.printer.isEmpty() || GOfflinePrinterList.contains(row.printer)
               || state.busyPrinters.contains(row.printer)
               || (failing != state.failing.constEnd() && now < failing->retryAt);
    };
    PrintTick result;
    // all_of is true for an empty list, so a tick without waiting rows is idle as well.
    result.kind = std::all_of(waiting.cbegin(), waiting.cend(), excluded) ? PrintTick::Kind::Idle
                                                                          : PrintTick::Kind::Worked;
    if (result.kind == PrintTick::Kind::Idle) {
        // Gives busy printers another chance. If only one busy printer has rows, the first tick
        // marks it, the second is idle and clears the mark, and the third asks the printer again.
        state.busyPrinters.clear();
    } else {
        for (const Waiting& row : std::as_const(waiting)) {
            // A printer found offline or busy earlier in this tick is skipped like one found before it.
            if (!excluded(row))
                result.rows.append(printRow(timer, state, row, queues));
        }
    }
    // The clock of a printer starts when it is first found busy or a row fails on it, and stops
    // when a row prints.
    for (auto it = state.since.cbegin(); it != state.since.cend(); ++it) {
        if (it.value().secsTo(now) >= StuckSeconds)
            result.stuck.append(it.key());
    }
    result.stuck.sort();
    return result;
}

TickRow PrintConsumer::printRow(PrintTimer timer, TimerState& state, const Waiting& row, const QList<PrinterQueue>& queues)
{
    const QString& name = row.printer;
    const bool opened = QueueOpens(name, queues);
    // Recorded before anything else, so the printer's remaining rows in this tick are skipped
    // without asking again.
    noteOffline(name, opened);
    const QString queue = ResolvePrinterQueue(name, queues);
    const int jobs = opened ? Printers().activeJobs(queue) : 0;
    // busyRounds counts the findings of all printers of this timer together. The eleventh raises
    // it from 10 to 11, and the next block then forgets every busy mark and starts again at 0.
    if (jobs > BusyJobs && state.busyRounds <= BusyResets) {
        state.busyPrinters.append(name);
        ++state.busyRounds;
    }
    if (state.busyRounds > BusyResets) {
        state.busyPrinters.clear();
        state.busyRounds = 0;
    }
    // A printer that does not open has jobs at 0 and so starts no clock here.
    if (jobs > BusyJobs && !state.since.contains(name))
        state.since.insert(name, Clock::now());
    // Waiting is no failure: the row gets no retry pause and no remark.
    if (!opened || jobs > BusyJobs || queue.isEmpty())
        return {TickRow::Kind::Waiting, row.zj, name, opened ? QStringLiteral("打印机忙") : QStringLiteral("打印机无法打开"), 0};

    int jobId = 0;
    if (const Result r = print(timer, row.zj, queue, jobId); !r) {
        const TickRow failed{TickRow::Kind::Failed, row.zj, name, r.message(), jobId};
        noteFailure(state, failed);
        return failed;
    }
    state.failing.remove(row.zj);
    // One printed row shows that the printer works, so its clock stops even if another of its rows
    // keeps failing.
    state.since.remove(name);
    return {TickRow::Kind::Printed, row.zj, name, {}, jobId};
}

void PrintConsumer::noteFailure(TimerState& state, const TickRow& row)
{
    Failing& failing = state.failing[row.zj];
    ++failing.failures;
    // The pause doubles with each failure: the first waits FirstRetrySeconds, the fourth shifts by
    // 3 and waits eight times that, up to MaxRetrySeconds. The limit of 16 keeps the shift in
    // bounds however often the row fails.
    const int pause = FirstRetrySeconds << std::min(failing.failures - 1, 16);
    failing.retryAt = Clock::now().addSecs(std::min(pause, MaxRetrySeconds));
    // The reason stays with the row, where the queue view shows it; it is written again only when it changes.
    if (failing.reason != row.message) {
        failing.reason = row.message;
        (void)ExecSql(QStringLiteral("UPDATE dyrw SET Remarks = ? WHERE zj = ? AND PrintMark = 0"), {row.message, row.zj});
    }
    if (!state.since.contains(row.printer))
        state.since.insert(row.printer, Clock::now());
}

Result PrintConsumer::print(PrintTimer timer, qint64 zj, const QString& queue, int& jobId)
{
    // Read afresh, because the row may have been deleted since the tick selected it.
    auto row = OpenQuery(QStringLiteral("SELECT * FROM dyrw WHERE zj = ?"), {zj});
    if (!row)
        return row.result();
    const TQuery& r = *row.value();
    if (r.isEmpty())
        return Result::failure(QStringLiteral("打印任务已不存在"));

    // A row that was handed over before is asked after first: a job the spooler holds or has printed is not
    // sent again, only marked.
    if (const int handedOver = r.fieldInteger(QStringLiteral("JobId")); handedOver > 0) {
        // If the spooler cannot tell the state, the row fails and is tried later, rather than
        // risking a second copy.
        auto state = Printers().jobState(handedOver);
        if (!state)
            return state.result();
        // A job that was not taken falls through, and the row is rendered and submitted anew.
        if (JobTaken(state.value())) {
            jobId = handedOver;
            return markPrinted(zj, handedOver);
        }
    }

    ReportData data;
    // Runs the statement stored in one column and sets its rows under every given name. A column
    // without a statement counts as success and leaves those datasets unset.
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
    // Holds the first failure; the steps after it are skipped and it is returned below.
    Result filled = Result::success();
    if (timer == PrintTimer::Kitchen) {
        filled = fill(QStringLiteral("Search1"), r, {QStringLiteral("frxDBmx"), QStringLiteral("frxDBzzczjl")});
        if (filled)
            filled = fill(QStringLiteral("Search2"), r, {QStringLiteral("frxDBfkd")});
        if (filled)
            filled = fill(QStringLiteral("Search3"), r, {QStringLiteral("frxDBhy")});
    } else {
        // A bill takes the order's lines as they are at printing time, whereas a kitchen ticket
        // uses only what its stored statements yield.
        auto mx = OpenQuery(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"),
                            {r.fieldString(QStringLiteral("OddNumbers"))});
        if (!mx)
            return mx.result();
        data.set(QStringLiteral("mx"), ReportDataset::fromQuery(*mx.value()));
        const QStringList names{QStringLiteral("frxDBmx2"), QStringLiteral("frxDBfkd2"), QStringLiteral("frxDBhy2"),
                                QStringLiteral("dbtc"), QStringLiteral("dbtcmx")};
        // The position in names decides the column: frxDBmx2 comes from Search1, dbtcmx from
        // Search5.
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

    auto file = StoredReportFile(r.fieldString(QStringLiteral("ReportFile")));
    if (!file)
        return file.result();
    auto report = ReportTemplate::load(file.value());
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
    // Removed whether or not the job was accepted, so failed attempts leave no files behind.
    QFile::remove(pdf);
    if (!job)
        return job.result();
    // Set before the marking, so a row that fails there still reports its job.
    jobId = job.value();
    m_printedPages.append(page.value());
    // Should this fail as well, the marking below still writes the job with the mark.
    (void)ExecSql(QStringLiteral("UPDATE dyrw SET JobId = ? WHERE zj = ?"), {jobId, zj});
    return markPrinted(zj, jobId);
}

ResultOf<QList<WaitingPrinter>> WaitingByPrinter()
{
    // The aliases are the field names read back below, so both must change together. Grouping by
    // Printer makes max(Printer) simply that name.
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
    // Compares the stored name exactly, so the printer must be passed as WaitingByPrinter returned
    // it.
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
    // Rows already printed and rows of other machines stay.
    if (!ExecSql(QStringLiteral("DELETE FROM dyrw WHERE MachineNo = ? AND PrintMark = 0"), {GstrMachineNo}))
        return Result::failure(QStringLiteral("清除打印任务失败"));
    // Nothing is lost by this: a printer that is still offline is added again when its next row
    // comes up.
    GOfflinePrinterList.clear();
    return Result::success();
}

Result DeleteWaitingTask(qint64 zj)
{
    // The PrintMark condition spares a row that was printed after the caller read its list.
    if (!ExecSql(QStringLiteral("DELETE FROM dyrw WHERE zj = ? AND MachineNo = ? AND PrintMark = 0"), {zj, GstrMachineNo}))
        return Result::failure(QStringLiteral("清除打印任务失败"));
    return Result::success();
}
