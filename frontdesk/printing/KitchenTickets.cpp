/*
 * Turns the unsent lines of an order into kitchen print tasks and marks them sent within one
 * transaction. QueueKitchenTickets reads the order and the dyj widths and hands both to
 * PlanKitchenTickets, which works from its arguments alone and decides the tickets, the keys to
 * mark and the keys that have no known printer. Each planned ticket then becomes a print task with
 * a snapshot of its own rows. The planner needs the lines in zj order, because it takes a
 * printer's first and last line as its key range. The debug trace written along the way never
 * changes the outcome.
 */
#include "KitchenTickets.h"

#include "Clock.h"
#include "PrintTask.h"
#include "TicketRows.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <QDir>

#include <algorithm>

namespace {

const QString SetMealMark = QStringLiteral("套");

// The mark may stand anywhere in bs1, so a longer text that contains it counts too.
bool onSetMeal(const KitchenLine& line)
{
    return line.bs1.contains(SetMealMark);
}

// Classes whose lines stand on a per-printer ticket only as set-meal lines.
bool setMealClass(const QString& largeClass)
{
    return largeClass == QStringLiteral("套餐") || largeClass == QStringLiteral("全部");
}

// Ombrix/debug.txt beside the program, or empty when that folder does not exist.
QString debugTraceFile()
{
    const QString folder = GstrAppDir + QStringLiteral("Ombrix");
    return QDir(folder).exists() ? folder + QStringLiteral("/debug.txt") : QString();
}

// The trace lines of one call, the folder looked for once.
class Trace
{
public:
    // The folder is checked here only, so one created during a call is first used by the next
    // Trace.
    Trace() : m_file(debugTraceFile()) {}
    void operator()(const QString& head, const QString& mark) const
    {
        // A trace that cannot be written is not worth stopping a ticket for.
        if (!m_file.isEmpty())
            (void)AppendTextLog(m_file, head + TraceTime() + mark);
    }

private:
    QString m_file;
};

} // namespace

QString TraceTime()
{
    // Case matters in this format: MM is the month, mm the minutes.
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
}

// Looks for the folder again on each call, unlike Trace, which remembers it.
void WriteDebugTrace(const QString& text)
{
    // A trace that cannot be written is not worth stopping a ticket for.
    if (const QString file = debugTraceFile(); !file.isEmpty())
        (void)AppendTextLog(file, text);
}

bool IsKitchenMode(int mode)
{
    return mode >= 0 && mode <= 4;
}

ResultOf<KitchenPlan> PlanKitchenTickets(const QList<KitchenLine>& lines,
                                         const QHash<QString, QString>& widths, int mode)
{
    // Must come before any planning: a mode such as 5 would match neither ticket block below, yet
    // its lines would be listed as sent and never reach the kitchen.
    if (!IsKitchenMode(mode))
        return Result::failure(QStringLiteral("厨打模式%1无效，菜品没有送厨").arg(mode));

    KitchenPlan plan;
    // Points into lines, so that list must stay unchanged until the plan is returned.
    QList<const KitchenLine*> routed;
    for (const KitchenLine& line : lines) {
        if (!line.unsent)
            continue;
        const QString printer = PrinterName(line.kitchenPrinting);
        if (printer.isEmpty()) {
            plan.sent.append(line.zj);
        } else if (!widths.contains(printer)) {
            // Kept out of sent, so the line is still unsent and is picked up by a later call once
            // dyj knows the printer.
            plan.unrouted.append(line.zj);
        } else {
            plan.sent.append(line.zj);
            routed.append(&line);
        }
    }

    // Mode 4 runs this block and the next one. Three plain dishes for one printer then give three
    // cf tickets and one cfyzyd ticket, each with one copy; mode 2 gives the three cf tickets with
    // two copies each.
    if (mode == 0 || mode == 2 || mode == 4) {
        for (const KitchenLine* line : routed) {
            const QString printer = PrinterName(line->kitchenPrinting);
            plan.tickets.append({PrintType::KitchenPerDish,
                                 QStringLiteral("cf"),
                                 printer,
                                 widths.value(printer),
                                 {line->zj},
                                 mode == 2 ? 2 : 1});
        }
    }

    if (mode == 1 || mode == 3 || mode == 4) {
        // A list rather than a set, so the tickets follow the order in which the printers first
        // appear on the bill.
        QStringList printers;
        for (const KitchenLine* line : routed) {
            const QString printer = PrinterName(line->kitchenPrinting);
            if (!printers.contains(printer))
                printers.append(printer);
        }
        for (const QString& printer : printers) {
            QList<const KitchenLine*> mine;
            for (const KitchenLine* line : routed) {
                if (PrinterName(line->kitchenPrinting) == printer)
                    mine.append(line);
            }
            const qint64 low = mine.first()->zj;
            const qint64 high = mine.last()->zj;
            // The printer's dishes by class, then every set-meal line of the order within the printer's
            // range.
            QList<const KitchenLine*> dishes;
            for (const KitchenLine* line : mine) {
                // Set-meal lines are left out here because the range loop below adds them; taking
                // them in both places would print them twice.
                if (!onSetMeal(*line) && !setMealClass(line->largeClass))
                    dishes.append(line);
            }
            // The sort has to be stable, so that dishes of one class stay in zj order.
            std::stable_sort(dishes.begin(), dishes.end(), [](const KitchenLine* a, const KitchenLine* b) {
                return a->largeClass < b->largeClass;
            });
            KitchenTicket ticket{PrintType::KitchenPerPrinter,
                                 QStringLiteral("cfyzyd"),
                                 printer,
                                 widths.value(printer),
                                 {},
                                 mode == 3 ? 2 : 1};
            for (const KitchenLine* line : dishes)
                ticket.lines.append(line->zj);
            for (const KitchenLine& line : lines) {
                if (line.zj >= low && line.zj <= high && onSetMeal(line))
                    ticket.lines.append(line.zj);
            }
            // A ticket with nothing on it could never print.
            if (!ticket.lines.isEmpty())
                plan.tickets.append(ticket);
        }
    }
    return plan;
}

ResultOf<QHash<QString, QString>> KitchenPrinterWidths()
{
    // The order by zj settles which row wins when two share a name. Names pass through PrinterName
    // here as they do in the planner, so both sides compare in the same form.
    auto q = OpenQuery(QStringLiteral("SELECT Printer, width FROM dyj ORDER BY zj"));
    if (!q)
        return q.result();
    QHash<QString, QString> widths;
    for (TQuery& r = *q.value(); !r.eof(); r.next()) {
        const QString name = PrinterName(r.fieldString(QStringLiteral("Printer")));
        if (!name.isEmpty() && !widths.contains(name))
            widths.insert(name, r.fieldString(QStringLiteral("width")).trimmed());
    }
    return widths;
}

ResultOf<TicketsQueued> QueueKitchenTickets(const KitchenTicketRequest& request)
{
    const QString head = QStringLiteral("厨打下单点菜---");
    const Trace trace;
    trace(head, QStringLiteral("----01"));
    // Each early return below leaves before the commit, so tasks and sent marks are stored
    // together or not at all.
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    auto order = SelectRows(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"),
                            {request.oddNumbers});
    if (!order)
        return order.result();
    const ReportDataset& rows = order.value();
    // The fields looked up once, not on every line.
    const auto field = [&rows](const char* name) { return rows.fieldIndex(QString::fromLatin1(name)); };
    const int zj = field("zj"), productName = field("ProductName"), kitchenPrinting = field("KitchenPrinting"),
              largeClass = field("LargeClass"), bs1 = field("bs1"), isOrder = field("IsOrder"),
              checkout = field("Checkout");
    QList<KitchenLine> lines;
    for (int r = 0; r < rows.rowCount(); ++r) {
        KitchenLine line;
        line.zj = rows.value(r, zj).toLongLong();
        // An absent list means the whole order, while a list that is present but empty selects no
        // line.
        if (request.lines && !request.lines->contains(line.zj))
            continue;
        line.productName = rows.value(r, productName).toString();
        line.kitchenPrinting = rows.value(r, kitchenPrinting).toString();
        line.largeClass = rows.value(r, largeClass).toString();
        line.bs1 = rows.value(r, bs1).toString();
        line.unsent = rows.value(r, isOrder).toInt() != 1 && rows.value(r, checkout).toInt() == 0;
        lines.append(line);
    }
    auto widths = KitchenPrinterWidths();
    if (!widths)
        return widths.result();
    auto plan = PlanKitchenTickets(lines, widths.value(), request.kitchenMode);
    if (!plan)
        return plan.result();

    TicketsQueued queued;
    trace(QStringLiteral("点菜---"), QStringLiteral("----02"));
    QList<PrintTaskCopies> tasks;
    for (const KitchenTicket& ticket : plan.value().tickets) {
        PrintTask task;
        task.printType = ticket.printType;
        task.reportFile = ReportFilePath(ticket.base, ticket.width);
        task.printer = ticket.printer;
        task.search[0] = PrintStatement::snapshot(RowsByKey(rows, ticket.lines));
        task.oddNumbers = request.oddNumbers;
        tasks.append({std::move(task), ticket.copies});
        // Counts copies, not tickets: three tickets in mode 2 add 6.
        queued.rows += ticket.copies;
    }
    if (const Result r = QueuePrintTasks(tasks); !r)
        return r;
    trace(head, QStringLiteral("----03"));

    if (request.businessModeTag != QStringLiteral("kc")) {
        trace(head, QStringLiteral("----05"));
        // sent also holds the lines without a kitchen printer, so they are marked although no task
        // exists for them. COALESCE is needed because NULL + 1 stays NULL and the count would
        // never start.
        if (!UpdateLines(QStringLiteral("UPDATE xsmx SET IsOrder = 1, KitchenPrintingTimes = "
                                        "COALESCE(KitchenPrintingTimes, 0) + 1 "
                                        "WHERE zj IN (%1)"),
                         {}, plan.value().sent))
            return Result::failure(QStringLiteral("菜品送厨标记失败"));
    }
    if (const Result r = transaction.value().commit(); !r)
        return r;
    trace(head, QStringLiteral("----06"));

    // Unrouted lines do not fail the call. They are named only after the commit, when the other
    // lines are certain to have gone through.
    QStringList names;
    for (const KitchenLine& line : lines) {
        if (plan.value().unrouted.contains(line.zj))
            names.append(QStringLiteral("%1(%2)").arg(line.productName, PrinterName(line.kitchenPrinting)));
    }
    if (!names.isEmpty())
        queued.notice = QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有送厨：") +
                        names.join(QStringLiteral("，"));
    return queued;
}
