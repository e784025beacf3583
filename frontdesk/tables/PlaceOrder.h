#pragma once

// "下单" on the bill screen without widgets: the bill's unsent lines get their kitchen batch, the print service
// queues the dish-check copy and the kitchen tickets, and the lines are marked sent, all in one transaction.

#include "GlobalVal.h"
#include "PrintService.h"
#include "Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Without the print service form nothing can be placed.
inline const QString NoPrintServiceText = QStringLiteral("打印服务没有启动，菜品没有下单");

// Fills the print service's edits with the input and clicks the named button ("bdcfb", "bcf").
using PrintServiceClick = std::function<Result(const QString& button, const PrintServiceInput& input)>;
// The print service's own routine behind the button, without the form.
inline Result RunPrintServiceRoutine(const QString& button, const PrintServiceInput& input)
{
    return RunPrintRoutine(button, input).result();
}

struct PlaceOrderInput
{
    QString deskNo{};     // table number
    QString oddNumbers{}; // bill number
    QString accountWidth = GstrAccountWidth;
    bool printMenuCopy = GintPrintMemuCopy == 1;
    bool kitchenPrint = GintIsKitchenPrint == 1;
};

struct PlacedOrder
{
    QString batch{};       // of the ordered and gift lines
    QString returnBatch{}; // of the return lines
    QString notice{};      // lines that stay unsent, for the cashier
};

// The two kitchen batches of a placing at that time: the bill number with the time "yyyyMMddhhmmss", and with
// the time 0.001 day later for the returns.
std::pair<QString, QString> KitchenBatches(const QString& oddNumbers, const QDateTime& time);

// The batches of a placing at that time that no line of the bill carries yet: a time whose batches were used
// moves on to the next free second. Run inside the writer's transaction.
ResultOf<std::pair<QString, QString>> FreeKitchenBatches(const QString& oddNumbers, QDateTime time);

// An unsent line of the bill whose kitchen printer dyj does not know: the kitchen tickets left it unsent.
struct UnroutedLine
{
    qint64 zj = 0;
    QString text{}; // name(printer)
};
ResultOf<QList<UnroutedLine>> UnroutedLines(const QString& oddNumbers);
// What the cashier is told about them; empty for none.
QString UnroutedNotice(const QList<UnroutedLine>& lines);

// Places the order; a failure anywhere writes nothing. Batches are unique within the bill: a placing in the same
// second as an earlier one, or whose batches a former placing used, takes the next free second. A line on a
// printer that dyj does not know gets no ticket and stays unsent while kitchen printing is on; the notice names
// it.
ResultOf<PlacedOrder> PlaceOrder(const PlaceOrderInput& input,
                                 const PrintServiceClick& click = RunPrintServiceRoutine);
