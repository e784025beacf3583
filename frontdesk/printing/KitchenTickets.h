#pragma once

// "厨打下单": the unsent lines of an order become kitchen tickets, one per dish, one per printer, or both,
// and are marked sent in the same transaction. Every ticket keeps the rows it prints, so it shows the lines
// as they were.

#include "GlobalVal.h"
#include "ReportRenderer.h"
#include "Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Appends a line to Ombrix/debug.txt beside the program, only when that folder exists.
void WriteDebugTrace(const QString& text);
// The trace's time: "yyyy-mm-dd hh:mm:ss:zzz".
QString TraceTime();

// What a click queued or printed at once, and what the cashier must be told although the rest went through.
struct TicketsQueued
{
    int rows = 0;
    QString notice{};
    int printed = 0; // pages printed at once, without a task
    // A page to be shown in the preview window instead of printed, with the window's caption.
    std::optional<LaidOutPage> preview{};
    QString previewCaption{};
};

// What the kitchen routing needs of a bill line.
struct KitchenLine
{
    qint64 zj = 0;
    QString productName{};
    QString kitchenPrinting{};
    QString largeClass{};
    QString bs1{};
    bool unsent = false; // IsOrder<>1 and Checkout=0
};

struct KitchenTicket
{
    QString printType{};
    QString base{}; // template base: cf or cfyzyd
    QString printer{};
    QString width{};
    QList<qint64> lines{}; // in print order
    int copies = 1;
};

struct KitchenPlan
{
    QList<KitchenTicket> tickets{}; // per-dish tickets first, then per-printer ones
    QList<qint64> sent{};           // unsent lines that may be marked sent
    QList<qint64> unrouted{};       // lines naming a printer that dyj does not know; they stay unsent
};

// A kitchen print mode the shop can be set to: 0 per dish, 1 per printer, 2 per dish twice, 3 per printer
// twice, 4 per dish and per printer.
bool IsKitchenMode(int mode);

// The tickets for the lines of one order (all its lines, in zj order). widths holds the paper width of every
// dyj printer by PrinterName. A line without a kitchen printer gets no ticket and is still sent.
ResultOf<KitchenPlan> PlanKitchenTickets(const QList<KitchenLine>& lines,
                                         const QHash<QString, QString>& widths, int mode);

// The dyj printers' widths by PrinterName; the first row of a name wins.
ResultOf<QHash<QString, QString>> KitchenPrinterWidths();

struct KitchenTicketRequest
{
    QString oddNumbers{}; // eddh
    int kitchenMode = GintKitchenMode;
    QString businessModeTag{}; // "kc" queues the tickets but leaves the lines unsent
    // Only these lines (zj) of the order, when given: a return sends its own lines and no other.
    std::optional<QList<qint64>> lines{};
};

// Queues the tickets of the order's unsent lines and marks them sent, all or nothing. Lines whose printer dyj
// does not know are named in the notice and left unsent.
ResultOf<TicketsQueued> QueueKitchenTickets(const KitchenTicketRequest& request);
