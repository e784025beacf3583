/*
 * Selects the rows of each ticket kind from the order lines in xsmx and related tables, and queues
 * them as print tasks whose search slots hold snapshots of those rows. Hurry, dish-check, pre-bill
 * and payment tickets run inside a TransactionGuard, where stamping, selecting and queuing all
 * come before the commit. The fast-food bill and the table-change ticket only read before queuing
 * a single task and open no guard here. Table-bound tickets find their printers through
 * BillPrinters() and fan out in queueOnBillPrinters(). Having nothing to print is a success with
 * zero rows, not a failure.
 */
#include "QueuedTickets.h"

#include "Clock.h"
#include "PrintTask.h"
#include "PrinterLayer.h"
#include "TicketRows.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <algorithm>

namespace {

// These texts are data, not captions: they are compared with zzdyj.Bill, the desk number,
// ServiceMark and SmallClass, or written to ServiceMark. Rewording or translating one makes its
// condition match nothing, without an error.
const QString DishCheckBill = QStringLiteral("划菜单");
const QString PreBillBill = QStringLiteral("预结单");
const QString PaymentBill = QStringLiteral("结账单");
const QString FastFoodDesk = QStringLiteral("快餐");
const QString Served = QStringLiteral("已上");
const QString ServeNow = QStringLiteral("正常");
const QString SetMealClass = QStringLiteral("套餐");

// Every line joins its large class's first dl row; a class without one still prints, after the others.
const QString FromLinesAndClasses =
    QStringLiteral(" FROM xsmx LEFT JOIN (SELECT LargeClass, min(zj) AS zj FROM dl GROUP BY LargeClass) dl"
                   " ON xsmx.LargeClass = dl.LargeClass");
// For grouped selections only, since it sorts by aggregates. Groups whose class keys are 7, NULL
// and 3 come out as 3, 7, NULL: the CASE gives 0, 1 and 0 and is compared first. Within a class,
// the group with the lowest line key leads.
const QString ByClassThenLine =
    QStringLiteral(" ORDER BY CASE WHEN max(dl.zj) IS NULL THEN 1 ELSE 0 END, max(dl.zj), min(xsmx.zj)");
// Large classes that have a small class without a middle class stay off the dish-check lists.
const QString KeepsListedClasses =
    QStringLiteral("COALESCE(max(xsmx.LargeClass), '') NOT IN (SELECT LargeClass FROM xl WHERE InClass = '' "
                   "AND LargeClass IS NOT NULL)");
// Belongs in HAVING, as it judges the group's total: lines of 2 and -2 add up to 0 and the dish
// disappears, although neither line is 0 itself. A group whose quantities are all NULL drops out
// too, because NULL <> 0 is not true.
const QString NonZeroSum = QStringLiteral("sum(xsmx.Number) <> 0");

void trace(const QString& head, const QString& mark)
{
    WriteDebugTrace(head + TraceTime() + mark);
}

// Merges the stamped lines by product number, name and flavor: quantities 1 and 2 of one dish
// become a row with 3, while another flavor keeps its own row. The stamp's value is bound, but
// stampColumn is pasted into the SQL, so it must be a column name fixed in code.
QString dishCheckSelection(const QString& stampColumn, bool copy, bool dropZeroSums)
{
    QStringList columns{QStringLiteral("min(xsmx.zj) AS zj"),
                        QStringLiteral("max(xsmx.OddNumbers) AS OddNumbers"),
                        QStringLiteral("max(xsmx.StartTime) AS StartTime"),
                        QStringLiteral("max(xsmx.SerialNumber) AS SerialNumber"),
                        copy ? QStringLiteral("max(xsmx.RetreatReason) AS RetreatReasons")
                             : QStringLiteral("max(xsmx.RetreatReason) AS RetreatReason"),
                        QStringLiteral("max(xsmx.DeskName) AS DeskName"),
                        QStringLiteral("max(xsmx.ProductNo) AS ProductNo"),
                        QStringLiteral("max(xsmx.ProductName) AS ProductName"),
                        QStringLiteral("max(xsmx.ename) AS ename"),
                        QStringLiteral("sum(xsmx.Number) AS Number"),
                        QStringLiteral("max(xsmx.Price) AS Price"),
                        QStringLiteral("max(xsmx.GuestNumber) AS GuestNumber"),
                        QStringLiteral("sum(xsmx.Money) AS Money"),
                        QStringLiteral("max(xsmx.ServicerNo) AS ServicerNo"),
                        QStringLiteral("max(xsmx.Unit) AS Unit"),
                        QStringLiteral("max(xsmx.Flavor) AS Flavor"),
                        QStringLiteral("max(xsmx.ServicerName) AS ServicerName"),
                        QStringLiteral("max(xsmx.LargeClass) AS LargeClass"),
                        QStringLiteral("max(xsmx.bz9) AS bz9"),
                        QStringLiteral("max(xsmx.ServiceMark) AS ServiceMark"),
                        QStringLiteral("max(xsmx.OrderName) AS OrderName"),
                        QStringLiteral("max(xsmx.OrderRemarks) AS OrderRemarks"),
                        QStringLiteral("max(xsmx.OrderTime) AS OrderTime"),
                        QStringLiteral("max(dl.zj) AS dlzj")};
    // The copy carries bz9 between GuestNumber and Money, at index 12 instead of 18. The searched
    // text must equal the list entry above character for character; otherwise indexOf gives -1,
    // which is no valid source for move. Inserting a column before Money shifts the target index
    // as well.
    if (copy)
        columns.move(columns.indexOf(QStringLiteral("max(xsmx.bz9) AS bz9")), 12);
    // The class condition applies in either case, so dropZeroSums only puts one more test and its
    // AND in front. COALESCE inside that condition matters: a NULL class compared by NOT IN with a
    // non-empty list gives NULL, and HAVING would drop the dish.
    return QStringLiteral("SELECT ") + columns.join(u',') + FromLinesAndClasses +
           QStringLiteral(" WHERE xsmx.") + stampColumn +
           QStringLiteral(" = ? GROUP BY xsmx.ProductNo, xsmx.ProductName, xsmx.Flavor HAVING ") +
           (dropZeroSums ? NonZeroSum + QStringLiteral(" AND ") : QString()) + KeepsListedClasses +
           ByClassThenLine;
}

// With oneLine the SQL has a second placeholder, so the caller must bind the order number first
// and the line's zj after it. Open lines are found by order number and Checkout, not by a stamp.
// The class filter of the dish-check list is not applied here.
QString preBillSelection(bool oneLine, bool dropZeroSums)
{
    return QStringLiteral(
               "SELECT min(xsmx.zj) AS zj,max(xsmx.OddNumbers) AS OddNumbers,max(xsmx.StartTime) AS "
               "StartTime,"
               "max(xsmx.SerialNumber) AS SerialNumber,max(xsmx.DeskName) AS DeskName,max(xsmx.ProductNo) AS "
               "ProductNo,"
               "max(xsmx.ProductName) AS ProductName,max(xsmx.ename) AS ename,sum(xsmx.Number) AS Number,"
               "max(xsmx.Price) AS Price,sum(xsmx.Money) AS Money,sum(xsmx.PaidIn) AS PaidIn,"
               "sum(xsmx.DiscountYHMoney) AS DiscountYHMoney,min(xsmx.DiscountRate) AS DiscountRate,"
               "sum(xsmx.DiscountMoney) AS DiscountMoney,max(xsmx.OrderName) AS "
               "OrderName,max(xsmx.GuestInfo) AS GuestInfo,"
               "max(xsmx.OrderRemarks) AS OrderRemarks,max(xsmx.Unit) AS Unit,max(xsmx.LargeClass) AS "
               "LargeClass,"
               "max(xsmx.GuestNumber) AS GuestNumber,max(xsmx.Flavor) AS Flavor,max(xsmx.ServicerNo) AS "
               "ServicerNo,"
               "max(xsmx.ServicerName) AS ServicerName,max(xsmx.bz9) AS bz9,max(xsmx.CashierNo) AS CashierNo,"
               "max(xsmx.CashierName) AS CashierName,max(xsmx.bf3) AS bf3,max(xsmx.bz10) AS bz10,max(dl.zj) "
               "AS dlzj") +
           FromLinesAndClasses + QStringLiteral(" WHERE xsmx.OddNumbers = ? AND xsmx.Checkout = 0") +
           (oneLine ? QStringLiteral(" AND xsmx.zj = ?") : QString()) +
           QStringLiteral(" GROUP BY xsmx.ProductNo, xsmx.ProductName, xsmx.Flavor") +
           (dropZeroSums ? QStringLiteral(" HAVING ") + NonZeroSum : QString()) + ByClassThenLine;
}

// The settled lines of the stamp that are not part of a set meal, one by one or grouped by dish.
QString paymentSelection(bool oneByOne)
{
    // Each name serves as both source column and alias, so the grouped and the ungrouped form
    // return the same fields in the same order. A column added here reaches both, but needs an
    // entry in summed below if its values must be added up.
    const QStringList names{QStringLiteral("zj"),
                            QStringLiteral("OddNumbers"),
                            QStringLiteral("StartTime"),
                            QStringLiteral("SerialNumber"),
                            QStringLiteral("DeskName"),
                            QStringLiteral("ProductNo"),
                            QStringLiteral("ProductName"),
                            QStringLiteral("ename"),
                            QStringLiteral("Number"),
                            QStringLiteral("Price"),
                            QStringLiteral("Money"),
                            QStringLiteral("PaidIn"),
                            QStringLiteral("DiscountYHMoney"),
                            QStringLiteral("DiscountMoney"),
                            QStringLiteral("ServicerNo"),
                            QStringLiteral("LargeClass"),
                            QStringLiteral("DiscountRate"),
                            QStringLiteral("ServicerName"),
                            QStringLiteral("GuestNumber"),
                            QStringLiteral("OrderName"),
                            QStringLiteral("GuestInfo"),
                            QStringLiteral("Remarks"),
                            QStringLiteral("bf3"),
                            QStringLiteral("bz10"),
                            QStringLiteral("bz9"),
                            QStringLiteral("OrderRemarks")};
    static const QStringList summed{QStringLiteral("Number"), QStringLiteral("Money"),
                                    QStringLiteral("PaidIn"), QStringLiteral("DiscountYHMoney"),
                                    QStringLiteral("DiscountMoney")};
    QStringList columns;
    for (const QString& name : names) {
        const QString column = QStringLiteral("xsmx.") + name;
        if (oneByOne) {
            columns.append(column + QStringLiteral(" AS ") + name);
        } else {
            // Grouped lines need one value per field: zj takes the first line's key, DiscountRate
            // the lowest rate, the summed amounts their total, and the rest the maximum. Two lines
            // with Money 10 and 12 and rates 100 and 80 give 22 and 80.
            const QString fn = name == QStringLiteral("zj") || name == QStringLiteral("DiscountRate")
                                   ? QStringLiteral("min")
                               : summed.contains(name) ? QStringLiteral("sum")
                                                       : QStringLiteral("max");
            columns.append(fn + u'(' + column + QStringLiteral(") AS ") + name);
        }
    }
    columns.append(oneByOne ? QStringLiteral("dl.zj AS dlzj") : QStringLiteral("max(dl.zj) AS dlzj"));
    QString sql = QStringLiteral("SELECT ") + columns.join(u',') + FromLinesAndClasses +
                  QStringLiteral(" WHERE xsmx.bz5 = ? AND (xsmx.bs1 = '' OR xsmx.bs1 IS NULL)");
    // Line by line, no quantity filter applies, so a line and its negative counterpart both
    // appear. Sorting by ProductNo before zj keeps lines of one dish together within their class.
    if (oneByOne)
        return sql +
               QStringLiteral(
                   " ORDER BY CASE WHEN dl.zj IS NULL THEN 1 ELSE 0 END, dl.zj, xsmx.ProductNo, xsmx.zj");
    // Flavor is not a grouping column here, unlike in the dish-check and pre-bill selections, so
    // flavors of one dish merge into one row. Dishes that add up to 0 are dropped regardless of
    // the dropZeroSums setting.
    return sql + QStringLiteral(" GROUP BY xsmx.ProductNo, xsmx.ProductName HAVING ") + NonZeroSum +
           ByClassThenLine;
}

// Shared by the payment ticket and the fast-food bill, which treat an empty result differently:
// the first queues no ticket, the second still queues its bill with an empty payment slot.
ResultOf<ReportDataset> paymentsOf(const QString& oddNumbers)
{
    return SelectRows(QStringLiteral("SELECT * FROM fkd WHERE OddNumbers = ? AND Checkout = 1 ORDER BY zj"),
                      {oddNumbers});
}

// One ticket per bill printer of the table, each with the rows it prints.
Result queueOnBillPrinters(const QList<BillPrinter>& printers, PrintTask task, const QString& base,
                           int copies, TicketsQueued& queued)
{
    for (const BillPrinter& p : printers) {
        // A row without a printer would never print.
        if (PrinterName(p.printer).isEmpty())
            continue;
        // The task came in by value, so setting file and printer changes only this function's
        // copy. The snapshots and order number stay the same for every printer; only the layout
        // width and destination differ.
        task.reportFile = ReportFilePath(base, p.width);
        task.printer = p.printer;
        if (const Result r = QueuePrintTask(task, copies); !r)
            return r;
        // Counts tickets, not printers: two usable printers with 2 copies add 4. The max keeps a
        // negative copy count from lowering the total.
        queued.rows += std::max(copies, 0);
    }
    return Result::success();
}

} // namespace

// Seventeen digits, zero-padded, down to the millisecond: a time of 14:07:09.045 ends in
// 140709045. The fixed width makes text order equal to time order.
QString TicketStamp()
{
    return Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

// An empty list means that the table has no printer for this kind and is a success; only a failed
// query is a failure. Width is trimmed here but the printer name is passed on as stored, so
// callers must check it through PrinterName().
ResultOf<QList<BillPrinter>> BillPrinters(const QString& deskNo, const QString& bill)
{
    auto q = OpenQuery(
        QStringLiteral("SELECT Printer, Width FROM zzdyj WHERE DeskNo = ? AND Bill = ? ORDER BY zj"),
        {deskNo.trimmed(), bill});
    if (!q)
        return q.result();
    QList<BillPrinter> out;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        out.append(
            {r.fieldString(QStringLiteral("Printer")), r.fieldString(QStringLiteral("Width")).trimmed()});
    return out;
}

ResultOf<ReportDataset> MemberRowsOfPayments(const ReportDataset& payments)
{
    const TicketColumns c(payments);
    SqlParams members;
    for (int r = 0; r < payments.rowCount(); ++r) {
        const QString member = c.text(r, QStringLiteral("MemberNo"));
        // Blank numbers are skipped and repeats kept out, so three payments with one card bind one
        // parameter. The text is bound untrimmed, just as the payment holds it.
        if (!member.trimmed().isEmpty() && !members.contains(member))
            members.append(member);
    }
    // An IN list needs at least one value, so this case takes a condition that is never true. The
    // result still has its columns, which lets callers snapshot it like any other dataset.
    if (members.isEmpty())
        return SelectRows(QStringLiteral("SELECT * FROM hy WHERE 1 = 0"));
    return SelectRows(QStringLiteral("SELECT * FROM hy WHERE SerialNumber IN (") +
                          SqlPlaceholders(members.size()) + QStringLiteral(") ORDER BY SerialNumber"),
                      members);
}

ResultOf<TicketsQueued> QueueHurryTickets(const HurryRequest& request)
{
    const bool oneDish = request.productNo.has_value();
    SqlParams params{request.oddNumbers, Served};
    // A line counts while its quantity exceeds bf1: 3 against 1 is selected, 3 against 3 is not,
    // and a NULL bf1 counts as open. COALESCE lets lines without a ServiceMark through, which a
    // plain <> would drop. Placeholders are bound in the order order number, served mark and, if
    // given, product number.
    QString sql = QStringLiteral(
        "SELECT * FROM xsmx WHERE Number > 0 AND (Number > bf1 OR bf1 IS NULL) AND OddNumbers = ? "
        "AND COALESCE(ServiceMark, '') <> ? AND IsOrder = 1 AND Checkout = 0");
    if (oneDish) {
        sql += QStringLiteral(" AND ProductNo = ?");
        params.append(*request.productNo);
    }
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    auto selected = SelectRows(sql + QStringLiteral(" ORDER BY zj"), params);
    if (!selected)
        return selected.result();
    auto widths = KitchenPrinterWidths();
    if (!widths)
        return widths.result();

    const ReportDataset& rows = selected.value();
    const TicketColumns c(rows);
    TicketsQueued queued;
    QList<qint64> hurried;
    QStringList unrouted;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 zj = c.key(r);
        const QString printer = PrinterName(c.text(r, QStringLiteral("KitchenPrinting")));
        // A line without a printer skips the ticket but still reaches hurried below, so its print
        // count and mark change all the same.
        if (!printer.isEmpty()) {
            if (!widths.value().contains(printer)) {
                unrouted.append(
                    QStringLiteral("%1(%2)").arg(c.text(r, QStringLiteral("ProductName")), printer));
                // Leaves before the line is added to hurried, which is what keeps the UPDATE below
                // from touching it.
                continue;
            }
            PrintTask task;
            task.printType = oneDish ? PrintType::HurryOne : PrintType::Hurry;
            task.reportFile = ReportFilePath(QStringLiteral("cc"), widths.value().value(printer));
            task.printer = printer;
            // Each ticket holds just its own line, picked by key from the rows already read, so
            // two dishes for one printer become two tickets.
            task.search[0] = PrintStatement::snapshot(RowsByKey(rows, {zj}));
            task.oddNumbers = request.oddNumbers;
            if (const Result q = QueuePrintTask(task); !q)
                return q;
            ++queued.rows;
        }
        hurried.append(zj);
    }
    // Runs once for all collected lines and before the commit, so marks and tickets belong to the
    // same transaction. COALESCE starts a NULL count at 0, giving 1; NULL + 1 would stay NULL.
    if (!UpdateLines(
            QStringLiteral("UPDATE xsmx SET KitchenPrintingTimes = COALESCE(KitchenPrintingTimes, 0) + 1, "
                           "ServiceMark = ? WHERE zj IN (%1)"),
            {ServeNow}, hurried))
        return Result::failure(QStringLiteral("催菜标记失败"));
    if (const Result r = transaction.value().commit(); !r)
        return r;
    // Unrouted lines do not fail the call. If every selected line is unrouted, the result is a
    // success with zero rows and a notice, so callers should look at the notice too.
    if (!unrouted.isEmpty())
        queued.notice = QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有催菜：") +
                        unrouted.join(QStringLiteral("，"));
    return queued;
}

ResultOf<TicketsQueued> QueueDishCheckList(const DishCheckRequest& request)
{
    const bool copy = request.batch.has_value();
    const QString head = copy ? QStringLiteral("划菜单副本---") : QStringLiteral("划菜单---");
    trace(head, QStringLiteral("--01"));
    const QString desk = request.deskNo.trimmed();
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    // Looked up before stamping, so a table without a dish-check printer leaves its lines
    // unstamped.
    auto printers = BillPrinters(desk, DishCheckBill);
    if (!printers)
        return printers.result();
    // Nothing to queue; a caller's transaction that this one joined stays whole.
    if (printers.value().isEmpty()) {
        if (const Result r = transaction.value().commit(); !r)
            return r;
        return TicketsQueued{};
    }

    const QString stamp = TicketStamp();
    trace(head, QStringLiteral("--02"));
    bool stamped = false;
    // The copy stamps bz2 and leaves the bz3 of the earlier list alone. Only the ordinary table
    // branch asks for IsOrder = 1. The column written here must be the one passed to
    // dishCheckSelection() below, or the selection finds nothing.
    if (copy) {
        stamped = ExecSql(
            QStringLiteral("UPDATE xsmx SET bz2 = ? WHERE OddNumbers = ? AND Checkout = 0 AND bs2 = ?"),
            {stamp, request.oddNumbers, *request.batch});
    } else if (desk == FastFoodDesk) {
        stamped = ExecSql(QStringLiteral("UPDATE xsmx SET bz3 = ? WHERE OddNumbers = ? AND Checkout = 0"),
                          {stamp, request.oddNumbers});
    } else {
        stamped = ExecSql(
            QStringLiteral("UPDATE xsmx SET bz3 = ? WHERE OddNumbers = ? AND IsOrder = 1 AND Checkout = 0"),
            {stamp, request.oddNumbers});
    }
    if (!stamped)
        return Result::failure(QStringLiteral("划菜单标记失败"));

    trace(head, QStringLiteral("--03"));
    // Filters by the new stamp alone: the order, batch, IsOrder and Checkout conditions stand only
    // in the UPDATE above, so a change to which lines are listed belongs there.
    auto rows = SelectRows(
        dishCheckSelection(copy ? QStringLiteral("bz2") : QStringLiteral("bz3"), copy, request.dropZeroSums),
        {stamp});
    if (!rows)
        return rows.result();
    TicketsQueued queued;
    // A list with no dish on it is not printed.
    if (rows.value().rowCount() > 0) {
        trace(head, QStringLiteral("--04"));
        PrintTask task;
        task.printType = PrintType::DishCheck;
        task.search[0] = PrintStatement::snapshot(rows.value());
        task.oddNumbers = request.oddNumbers;
        if (const Result r = queueOnBillPrinters(printers.value(), task, QStringLiteral("dc"), 1, queued); !r)
            return r;
    }
    // Also reached with no rows, for instance when all dishes add up to 0 or belong to excluded
    // classes. The stamps are kept then, although no ticket was queued.
    if (const Result r = transaction.value().commit(); !r)
        return r;
    trace(head, QStringLiteral("--05"));
    return queued;
}

ResultOf<TicketsQueued> QueuePreBill(const PreBillRequest& request)
{
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    // Marks all open lines of the order, even when the request names a single line. The selection
    // below does not read this stamp.
    if (!ExecSql(QStringLiteral("UPDATE xsmx SET bz4 = ? WHERE OddNumbers = ? AND Checkout = 0"),
                 {TicketStamp(), request.oddNumbers}))
        return Result::failure(QStringLiteral("预结单标记失败"));

    // Used for both the row selection and the PaidIn query, so the two statements must keep the
    // same placeholder order.
    SqlParams params{request.oddNumbers};
    if (request.line)
        params.append(*request.line);
    auto rows = SelectRows(preBillSelection(request.line.has_value(), request.dropZeroSums), params);
    if (!rows)
        return rows.result();
    TicketsQueued queued;
    if (rows.value().rowCount() > 0) {
        // Adds PaidIn from the individual lines instead of the grouped rows, so a dish hidden by
        // dropZeroSums still counts towards the amount.
        auto paid =
            OpenQuery(QStringLiteral("SELECT PaidIn FROM xsmx WHERE OddNumbers = ? AND Checkout = 0") +
                          (request.line ? QStringLiteral(" AND zj = ?") : QString()),
                      params);
        if (!paid)
            return paid.result();
        Currency amount;
        for (TQuery& q = *paid.value(); !q.eof(); q.next())
            amount += q.fieldMoney(QStringLiteral("PaidIn"));
        auto printers = BillPrinters(request.deskNo, PreBillBill);
        if (!printers)
            return printers.result();
        PrintTask task;
        task.printType = PrintType::PreBill;
        task.search[0] = PrintStatement::snapshot(rows.value());
        task.oddNumbers = request.oddNumbers;
        // Rounds once, after adding: lines of 30.00 and 12.50 give 42.50, and only that total is
        // rounded. Rounding line by line could give a different sum.
        task.parameters = RoundMoney(GintAccurate - 1, GintCalculationMethod, amount).toString(2);
        if (const Result r = queueOnBillPrinters(printers.value(), task, QStringLiteral("zd"), 1, queued); !r)
            return r;
    }
    if (const Result r = transaction.value().commit(); !r)
        return r;
    return queued;
}

ResultOf<TicketsQueued> QueuePaymentTicket(const PaymentTicketRequest& request)
{
    const QString stamp = TicketStamp();
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    if (!ExecSql(
            QStringLiteral("UPDATE xsmx SET bz5 = ? WHERE OddNumbers = ? AND IsOrder = 1 AND Checkout = 1"),
            {stamp, request.oddNumbers}))
        return Result::failure(QStringLiteral("付款单标记失败"));
    // Repeats the condition of the UPDATE, whose result here tells only whether it succeeded, not
    // whether it matched a line.
    auto settled = GetFieldInteger(
        QStringLiteral(
            "SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND IsOrder = 1 AND Checkout = 1"),
        {request.oddNumbers}, QStringLiteral("n"));
    if (!settled)
        return settled.result();
    auto payments = paymentsOf(request.oddNumbers);
    if (!payments)
        return payments.result();
    TicketsQueued queued;
    // Without settled lines or without a payment there is no payment ticket.
    if (settled.value() > 0 && payments.value().rowCount() > 0) {
        auto lines = SelectRows(paymentSelection(request.billFormat == 1), {stamp});
        if (!lines)
            return lines.result();
        auto members = MemberRowsOfPayments(payments.value());
        if (!members)
            return members.result();
        // Set-meal heads and their parts are read by order number, not by stamp. The main
        // selection leaves out lines with a bs1 value, so the parts reach the ticket through the
        // second query. That one compares bs1 as text and passes over lines whose SmallClass is
        // NULL.
        auto heads = SelectRows(
            QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND SmallClass = ? ORDER BY zj"),
            {request.oddNumbers, SetMealClass});
        if (!heads)
            return heads.result();
        auto parts = SelectRows(
            QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND SmallClass <> ? AND bs1 > '0' "
                           "ORDER BY zj"),
            {request.oddNumbers, SetMealClass});
        if (!parts)
            return parts.result();
        auto printers = BillPrinters(request.deskNo, PaymentBill);
        if (!printers)
            return printers.result();
        PrintTask task;
        task.printType = PrintType::Payment;
        // Position gives each dataset its meaning: lines, payments, members, set-meal heads,
        // parts. The fast-food bill fills the first three slots in the same order, so keep both in
        // step.
        task.search = {PrintStatement::snapshot(lines.value()), PrintStatement::snapshot(payments.value()),
                       PrintStatement::snapshot(members.value()), PrintStatement::snapshot(heads.value()),
                       PrintStatement::snapshot(parts.value())};
        task.oddNumbers = request.oddNumbers;
        if (const Result r =
                queueOnBillPrinters(printers.value(), task, QStringLiteral("fkd"), request.copies, queued);
            !r)
            return r;
    }
    if (const Result r = transaction.value().commit(); !r)
        return r;
    return queued;
}

ResultOf<TicketsQueued> QueueFastFoodBill(const FastFoodBillRequest& request)
{
    const QString printer = PrinterName(request.printer);
    // The empty check comes first and spares asking the print layer for its queues. Both cases
    // return zero rows rather than an error, so a workstation without a bill printer does not fail
    // the order.
    if (printer.isEmpty() || !Printers().isInstalled(printer))
        return TicketsQueued{};
    auto lines = SelectRows(QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"),
                            {request.oddNumbers});
    if (!lines)
        return lines.result();
    if (lines.value().rowCount() == 0)
        return TicketsQueued{};
    auto payments = paymentsOf(request.oddNumbers);
    if (!payments)
        return payments.result();
    auto members = MemberRowsOfPayments(payments.value());
    if (!members)
        return members.result();
    auto widths = KitchenPrinterWidths();
    if (!widths)
        return widths.result();
    PrintTask task;
    task.printType = PrintType::FastFoodBill;
    // The printer is installed but may be absent from the configured widths; value() then yields
    // an empty width and the bill is still queued, whereas a hurry ticket requires the entry.
    task.reportFile = ReportFilePath(QStringLiteral("kcjzd"), widths.value().value(printer));
    task.printer = printer;
    task.search[0] = PrintStatement::snapshot(lines.value());
    task.search[1] = PrintStatement::snapshot(payments.value());
    task.search[2] = PrintStatement::snapshot(members.value());
    task.oddNumbers = request.oddNumbers;
    if (const Result r = QueuePrintTask(task); !r)
        return r;
    return TicketsQueued{1, {}};
}

ResultOf<TicketsQueued> QueueTableChangeTicket(const TableChangeRequest& request)
{
    // The key is checked before the printer, so a malformed one is reported even where nothing
    // would print. " 15 " becomes 15; an empty text or "12a" fails.
    bool number = false;
    const qint64 key = request.logKey.trimmed().toLongLong(&number);
    if (!number)
        return Result::failure(QStringLiteral("换台并台记录号“%1”不是数字").arg(request.logKey));
    const QString printer = PrinterName(request.printer);
    if (printer.isEmpty())
        return TicketsQueued{};
    auto rows = SelectRows(QStringLiteral("SELECT * FROM zzczjl WHERE zj = ?"), {key});
    if (!rows)
        return rows.result();
    // A key that matches no log row is treated like a missing printer: success with nothing
    // queued.
    if (rows.value().rowCount() == 0)
        return TicketsQueued{};
    PrintTask task;
    task.printType = PrintType::TableChange;
    // Width and printer both come from the request, without a lookup of zzdyj or a check that the
    // printer is installed.
    task.reportFile = ReportFilePath(QStringLiteral("htbtd"), request.width);
    task.printer = printer;
    task.search[0] = PrintStatement::snapshot(rows.value());
    task.oddNumbers = request.oddNumbers;
    if (const Result r = QueuePrintTask(task); !r)
        return r;
    return TicketsQueued{1, {}};
}
