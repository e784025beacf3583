#pragma once

// What stands behind the print service's buttons: each button hands the service's edits to one routine (the
// kitchen tickets, the queued bills, the direct tickets and the reports), which queues or prints and reports
// to the caller what it queued, what the cashier must be told, or its failure.

#include "KitchenTickets.h"
#include "Result.h"

#include <QString>

#include <functional>
#include <optional>

// The texts of the service's edits at the moment of the click.
struct PrintServiceInput
{
    QString eddh;    // order number
    QString edzh;    // table number, "快餐" for the counter
    QString edkd;    // paper width
    QString edch;    // product number of a one-dish hurry
    QString edzj;    // key of a zzczjl or czjl row, or several czjl keys
    QString eddcdfb; // kitchen batch of the dish-check copy
    // A single-item pre-bill: the key of its one line (the checkout's "单品预结单"); nothing for the whole
    // bill.
    std::optional<qint64> preBillLine{};
    // The kitchen tickets of these lines only (a return's); every unsent line of the order without it.
    std::optional<QList<qint64>> kitchenLines{};
};

using PrintRoutine = std::function<ResultOf<TicketsQueued>(const PrintServiceInput&)>;

// The routine behind the button of that name (bcf, bzd ...): the queued tickets are built in; a caller (a test)
// may put another in its place, and an empty routine takes it away. RestorePrintRoutines brings the built-in ones
// back.
void SetPrintRoutine(const QString& button, PrintRoutine routine);
void RestorePrintRoutines();
bool HasPrintRoutine(const QString& button);
// Runs the button's routine; a button without one fails with a text saying so, never silently.
ResultOf<TicketsQueued> RunPrintRoutine(const QString& button, const PrintServiceInput& input);

// Told, once the event in which a routine succeeded has been handled (and so after its caller's transaction has
// committed), that print tasks may be waiting: the print-task form has them printed then, not at its next timer
// tick. An empty handler takes it away.
void SetPrintTasksQueuedHandler(std::function<void()> handler);
