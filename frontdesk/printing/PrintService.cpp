/*
 * Turns a button's name into a routine that builds a ticket request from the service's edits and
 * then queues or prints it. RunPrintRoutine() looks the name up in one table for the whole
 * process, filled with the built-in routines on first use and changed by SetPrintRoutine() and
 * RestorePrintRoutines(). After a success it posts a call of the queued handler to the event loop.
 * The table and the handler are static and have no lock, so calls that touch them belong on one
 * thread.
 */
#include "PrintService.h"

#include "DirectTickets.h"
#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "QueuedTickets.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <optional>

namespace {

// Keeps a blank edit from becoming an empty value in a request: " 12 " gives "12", while "  "
// gives nothing and the request's optional field stays unset.
std::optional<QString> given(const QString& text)
{
    const QString value = text.trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A queued ticket succeeds whatever its notice says; the notice goes to the caller for the cashier.
template <typename Request, typename Queue>
PrintRoutine queued(Queue queue, std::function<Request(const PrintServiceInput&)> request)
{
    // Both callables are copied into the routine, because it stays in the table long after the
    // builder has returned.
    return [queue, request](const PrintServiceInput& in) { return queue(request(in)); };
}

QHash<QString, PrintRoutine> builtInRoutines()
{
    QHash<QString, PrintRoutine> table;
    table.insert(QStringLiteral("bcf"), queued<KitchenTicketRequest>(QueueKitchenTickets, [](const PrintServiceInput& in) {
                     KitchenTicketRequest r;
                     r.oddNumbers = in.eddh.trimmed();
                     r.businessModeTag = BusinessModeTag;
                     r.lines = in.kitchenLines;
                     return r;
                 }));
    // One builder serves both hurry buttons. Without oneDish the product number stays unset, even
    // when edch still holds a text.
    const auto hurry = [](bool oneDish) {
        return queued<HurryRequest>(QueueHurryTickets, [oneDish](const PrintServiceInput& in) {
            HurryRequest r;
            r.oddNumbers = in.eddh.trimmed();
            if (oneDish)
                r.productNo = given(in.edch);
            return r;
        });
    };
    table.insert(QStringLiteral("bcc"), hurry(false));
    table.insert(QStringLiteral("bdpcc"), hurry(true));
    // Only the copy button passes a batch on; the plain dish check ignores whatever eddcdfb holds.
    const auto dishCheck = [](bool copy) {
        return queued<DishCheckRequest>(QueueDishCheckList, [copy](const PrintServiceInput& in) {
            DishCheckRequest r;
            r.oddNumbers = in.eddh.trimmed();
            r.deskNo = in.edzh.trimmed();
            if (copy)
                r.batch = given(in.eddcdfb);
            return r;
        });
    };
    table.insert(QStringLiteral("bdc"), dishCheck(false));
    table.insert(QStringLiteral("bdcfb"), dishCheck(true));
    table.insert(QStringLiteral("bzd"), queued<PreBillRequest>(QueuePreBill, [](const PrintServiceInput& in) {
                     PreBillRequest r;
                     r.oddNumbers = in.eddh.trimmed();
                     r.deskNo = in.edzh.trimmed();
                     r.line = in.preBillLine;
                     return r;
                 }));
    table.insert(QStringLiteral("bfkd"), queued<PaymentTicketRequest>(QueuePaymentTicket, [](const PrintServiceInput& in) {
                     PaymentTicketRequest r;
                     r.oddNumbers = in.eddh.trimmed();
                     r.deskNo = in.edzh.trimmed();
                     return r;
                 }));
    table.insert(QStringLiteral("bkcjzd"), queued<FastFoodBillRequest>(QueueFastFoodBill, [](const PrintServiceInput& in) {
                     FastFoodBillRequest r;
                     r.oddNumbers = in.eddh.trimmed();
                     return r;
                 }));
    table.insert(QStringLiteral("bhtbtd"),
                 queued<TableChangeRequest>(QueueTableChangeTicket, [](const PrintServiceInput& in) {
                     TableChangeRequest r;
                     r.logKey = in.edzj.trimmed();
                     r.oddNumbers = in.eddh.trimmed();
                     return r;
                 }));
    // Card tickets are printed during the click, so a success is reported as one printed ticket.
    const auto card = [](CardTicketKind kind) -> PrintRoutine {
        return [kind](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
            CardTicketRequest r;
            r.kind = kind;
            r.keys = in.edzj;
            if (const Result printed = PrintCardTicket(r); !printed)
                return printed;
            TicketsQueued done;
            done.printed = 1;
            return done;
        };
    };
    table.insert(QStringLiteral("bbk"), card(CardTicketKind::Issue));
    table.insert(QStringLiteral("bcz"), card(CardTicketKind::TopUp));
    table.insert(QStringLiteral("btk"), card(CardTicketKind::Refund));
    // Three successes are possible: printed, a page for preview, or neither, in which case only
    // the notice tells the caller what happened.
    table.insert(QStringLiteral("bwmscd"), [](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
        DeliveryTicketRequest r;
        r.oddNumbers = in.eddh;
        auto ticket = PrintDeliveryTicket(r);
        if (!ticket)
            return ticket.result();
        TicketsQueued done;
        done.notice = ticket.value().notice;
        if (ticket.value().outcome == DeliveryTicket::Outcome::Printed)
            done.printed = 1;
        if (ticket.value().outcome == DeliveryTicket::Outcome::Preview) {
            done.preview = ticket.value().page;
            done.previewCaption = DeliveryTicketCaption;
        }
        return done;
    });
    return table;
}

// Returned by reference, so that replacing or removing a routine lasts for later clicks.
QHash<QString, PrintRoutine>& routines()
{
    static QHash<QString, PrintRoutine> table = builtInRoutines();
    return table;
}

std::function<void()>& queuedHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

// An empty routine is removed instead of stored, so the table holds callable routines only and
// HasPrintRoutine() is true just for buttons that can run.
void SetPrintRoutine(const QString& button, PrintRoutine routine)
{
    if (routine)
        routines().insert(button, std::move(routine));
    else
        routines().remove(button);
}

// The whole table is replaced: built-in routines that were removed come back, and those added
// under other names disappear.
void RestorePrintRoutines() { routines() = builtInRoutines(); }

bool HasPrintRoutine(const QString& button)
{
    return routines().contains(button);
}

ResultOf<TicketsQueued> RunPrintRoutine(const QString& button, const PrintServiceInput& input)
{
    // value() gives a copy, and an empty routine for an unknown name. Thanks to the copy, a
    // routine may change the table while it runs.
    const PrintRoutine routine = routines().value(button);
    if (!routine)
        return Result::failure(QStringLiteral("打印服务没有 %1 的打印功能").arg(button));
    ResultOf<TicketsQueued> result = routine(input);
    // The caller may still be inside its own transaction; the tasks are printable once its event is done.
    if (result && queuedHandler())
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // Checked again because the handler may have been taken away since the click, and
            // calling an empty std::function throws.
            if (queuedHandler())
                queuedHandler()();
        });
    return result;
}

void SetPrintTasksQueuedHandler(std::function<void()> handler) { queuedHandler() = std::move(handler); }
