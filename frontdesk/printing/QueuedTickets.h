#pragma once

// The other tickets the print service queues: hurry tickets, the dish-check list and its copy, the pre-bill,
// the payment ticket, the fast-food bill and the change/merge ticket. Each routine stamps, selects and queues
// in one transaction, and every ticket keeps the rows it prints, so a later stamp or a settlement cannot
// empty it. Missing routing (no bill printer of the table for the kind, no printer on a line) queues nothing.

#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "ReportData.h"
#include "Result.h"

#include <QList>
#include <QString>

#include <optional>

// The bill printers zzdyj gives the table for one kind of ticket ("划菜单", "预结单", "结账单"), in zj order.
struct BillPrinter
{
    QString printer{};
    QString width{};
};
ResultOf<QList<BillPrinter>> BillPrinters(const QString& deskNo, const QString& bill);

// The member cards (hy) named by the payments' MemberNo; no rows, with hy's fields, when none is named.
ResultOf<ReportDataset> MemberRowsOfPayments(const ReportDataset& payments);

// A stamp "yyyymmddhhnnsszzz" of the clock's time, as the bz2-bz5 columns keep it.
QString TicketStamp();

// Hurry: the order's sent, open, net lines that are not served, or only those of one dish.
struct HurryRequest
{
    QString oddNumbers{};               // eddh
    std::optional<QString> productNo{}; // edch: a one-dish hurry ("单品催菜")
};
// Each line with a known printer gets a ticket; every hurried line counts one more print and is served
// normally from now on. A line whose printer dyj does not know is named in the notice and left as it was.
ResultOf<TicketsQueued> QueueHurryTickets(const HurryRequest& request);

// Dish-check list of the sent open lines (a fast-food order: all open lines), or its copy for one kitchen
// batch.
struct DishCheckRequest
{
    QString oddNumbers{};           // eddh
    QString deskNo{};               // edzh; "快餐" for a fast-food order
    std::optional<QString> batch{}; // eddcdfb: the copy of this batch (bs2)
    // Dishes whose quantities add up to 0 are left out unless NumZeroPring is 1.
    bool dropZeroSums = !GstrNumZeroHaving.trimmed().isEmpty();
};
ResultOf<TicketsQueued> QueueDishCheckList(const DishCheckRequest& request);

// Pre-bill of the open lines, or of one line.
struct PreBillRequest
{
    QString oddNumbers{};         // eddh
    QString deskNo{};             // edzh
    std::optional<qint64> line{}; // a single-item pre-bill: this line's zj
    bool dropZeroSums = !GstrNumZeroHaving.trimmed().isEmpty();
};
// The amount to pay, rounded by the shop's rule, goes to the ticket as its parameter.
ResultOf<TicketsQueued> QueuePreBill(const PreBillRequest& request);

// Payment ticket of a settled dine-in bill.
struct PaymentTicketRequest
{
    QString oddNumbers{};           // eddh
    QString deskNo{};               // edzh
    int billFormat = Gintjzdgs;     // 1 one line per bill line, otherwise grouped by dish
    int copies = GintReceiptNumber; // per bill printer
};
ResultOf<TicketsQueued> QueuePaymentTicket(const PaymentTicketRequest& request);

// Fast-food bill on this workstation's bill printer; nothing is queued when that printer is not installed.
struct FastFoodBillRequest
{
    QString oddNumbers{}; // eddh
    QString printer = GstrAccountPrinter;
};
ResultOf<TicketsQueued> QueueFastFoodBill(const FastFoodBillRequest& request);

// The change/merge ticket of one zzczjl row.
struct TableChangeRequest
{
    QString logKey{};     // edzj
    QString oddNumbers{}; // eddh
    QString printer = GstrAccountPrinter;
    QString width = GstrAccountWidth;
};
ResultOf<TicketsQueued> QueueTableChangeTicket(const TableChangeRequest& request);
