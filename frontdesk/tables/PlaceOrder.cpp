/*
 * Places the unsent lines of a bill inside one transaction. The lines are first stamped with a
 * batch nobody on the bill has used, then the print steps run through the caller's click with that
 * batch, and last the lines are marked sent. The IsOrder = 0 condition ties the steps together:
 * stamping, the search for unrouted lines and the marking all select by it, so the marking has to
 * come last.
 */
#include "PlaceOrder.h"

#include "Clock.h"
#include "KitchenTickets.h"
#include "PrintTask.h"
#include "untDataBase.h"

#include <QStringList>

namespace {

const QString Ordered = QStringLiteral("点菜");
const QString Gift = QStringLiteral("赠送");
const QString Returned = QStringLiteral("退菜");
// The flags of lines that a placing marks sent.
const QStringList KitchenFlags{QStringLiteral("点菜"), QStringLiteral("自助点菜"), QStringLiteral("网上点菜"),
                               QStringLiteral("退菜"), QStringLiteral("赠送")};
// The dine-in flow for the kitchen tickets.
const QString DineIn = QStringLiteral("zc");

void trace(const QString& head, const char* mark)
{
    WriteDebugTrace(head + TraceTime() + QString::fromLatin1(mark));
}

// True when a line of the bill already carries one of the batches.
ResultOf<bool> batchUsed(const QString& oddNumbers, const std::pair<QString, QString>& batches)
{
    auto n = GetFieldInteger(
        QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND bs2 IN (?, ?)"),
        {oddNumbers, batches.first, batches.second}, QStringLiteral("n"));
    if (!n)
        return n.result();
    return n.value() > 0;
}

} // namespace

std::pair<QString, QString> KitchenBatches(const QString& oddNumbers, const QDateTime& time)
{
    const QString format = QStringLiteral("yyyyMMddhhmmss");
    // 86400 milliseconds are 86.4 seconds, so the second stamp lies 86 or 87 seconds later:
    // 12:00:00.000 gives 120000 and 120126, 12:00:00.700 gives 120000 and 120127. The two batches
    // therefore differ.
    return {oddNumbers + time.toString(format), oddNumbers + time.addMSecs(86400).toString(format)};
}

ResultOf<std::pair<QString, QString>> FreeKitchenBatches(const QString& oddNumbers, QDateTime time)
{
    auto batches = KitchenBatches(oddNumbers, time);
    // Both batches must be free, since a return batch may equal the order batch of a placing made
    // over a minute later. Each try moves both on by one second; a failed count ends the search
    // with its error.
    for (;;) {
        auto used = batchUsed(oddNumbers, batches);
        if (!used)
            return used.result();
        if (!used.value())
            return batches;
        time = time.addSecs(1);
        batches = KitchenBatches(oddNumbers, time);
    }
}

ResultOf<QList<UnroutedLine>> UnroutedLines(const QString& oddNumbers)
{
    auto widths = KitchenPrinterWidths();
    if (!widths)
        return widths.result();
    auto q = OpenQuery(QStringLiteral("SELECT zj, ProductName, KitchenPrinting FROM xsmx "
                                      "WHERE OddNumbers = ? AND IsOrder = 0 AND Checkout = 0 ORDER BY zj"),
                       {oddNumbers});
    if (!q)
        return q.result();
    QList<UnroutedLine> lines;
    for (TQuery& r = *q.value(); !r.eof(); r.next()) {
        const QString printer = PrinterName(r.fieldString(QStringLiteral("KitchenPrinting")));
        // A line whose printer name comes out empty is not reported and so gets marked sent with
        // the others.
        if (!printer.isEmpty() && !widths.value().contains(printer))
            lines.append({qint64(r.value(QStringLiteral("zj")).toLongLong()),
                          QStringLiteral("%1(%2)").arg(r.fieldString(QStringLiteral("ProductName")), printer)});
    }
    return lines;
}

QString UnroutedNotice(const QList<UnroutedLine>& lines)
{
    if (lines.isEmpty())
        return {};
    QStringList names;
    for (const UnroutedLine& line : lines)
        names.append(line.text);
    return QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有送厨：") + names.join(QStringLiteral("，"));
}

ResultOf<PlacedOrder> PlaceOrder(const PlaceOrderInput& input, const PrintServiceClick& click)
{
    const QString head = QStringLiteral("下单按钮---");
    trace(head, "------01");
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();

    auto batches = FreeKitchenBatches(input.oddNumbers, Clock::now());
    if (!batches)
        return batches.result();
    PlacedOrder placed{batches.value().first, batches.value().second, {}};

    // Counts under the same condition as the first stamping below. A bill with only returns to
    // send gives 0, and then no menu copy is asked for although the return batch is stamped.
    auto toStamp = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? "
                                                  "AND IsOrder = 0 AND Flag IN (?, ?)"),
                                   {input.oddNumbers, Ordered, Gift}, QStringLiteral("n"));
    if (!toStamp)
        return toStamp.result();
    const bool hasBatch = toStamp.value() > 0;
    // Stamped before the clicks, because the print service is handed the batch and not the lines.
    // Ordered and gift lines share one batch, returns get their own; the self-service and online
    // flags keep the bs2 they have.
    if (!ExecSql(QStringLiteral("UPDATE xsmx SET bs2 = ? WHERE OddNumbers = ? AND IsOrder = 0 AND Flag IN (?, ?)"),
                 {placed.batch, input.oddNumbers, Ordered, Gift}) ||
        !ExecSql(QStringLiteral("UPDATE xsmx SET bs2 = ? WHERE OddNumbers = ? AND IsOrder = 0 AND Flag = ?"),
                 {placed.returnBatch, input.oddNumbers, Returned}))
        return Result::failure(QStringLiteral("菜品下单标记失败"));

    trace(head, "------02");
    PrintServiceInput service;
    service.edzh = input.deskNo;
    service.edkd = input.accountWidth;
    service.eddh = input.oddNumbers;
    service.eddcdfb = placed.batch;
    // A batch without lines has no copy to print.
    if (input.printMenuCopy && hasBatch) {
        trace(head, "------03");
        if (const Result r = click(QStringLiteral("bdcfb"), service); !r)
            return r;
        trace(QStringLiteral("下单---"), "------04");
    }

    trace(head, "------05");
    QList<UnroutedLine> unsent;
    if (input.kitchenPrint) {
        trace(head, "------06");
        // Shared state outside the input, set before the click and not put back here.
        BusinessModeTag = DineIn;
        service.edkd = input.accountWidth;
        service.eddh = input.oddNumbers;
        if (const Result r = click(QStringLiteral("bcf"), service); !r)
            return r;
        trace(head, "------07");
        // Has to run before the marking, which would take the lines out of its IsOrder = 0
        // selection. With kitchen printing off the list stays empty and no line is held back.
        auto left = UnroutedLines(input.oddNumbers);
        if (!left)
            return left.result();
        unsent = left.value();
    }
    trace(head, "------08");
    trace(head, "------15");

    // The placeholders are positional, so the values are appended in the order of the text: bill
    // number, the five flags, then the keys of the held-back lines. Two such lines make 1 + 5 + 2
    // = 8 values.
    QString mark = QStringLiteral("UPDATE xsmx SET IsOrder = 1 WHERE IsOrder = 0 AND OddNumbers = ? AND Flag IN (") +
                   SqlPlaceholders(KitchenFlags.size()) + u')';
    SqlParams params{input.oddNumbers};
    for (const QString& flag : KitchenFlags)
        params.append(flag);
    if (!unsent.isEmpty()) {
        mark += QStringLiteral(" AND zj NOT IN (") + SqlPlaceholders(unsent.size()) + u')';
        for (const UnroutedLine& line : unsent)
            params.append(line.zj);
    }
    if (!ExecSql(mark, params))
        return Result::failure(QStringLiteral("菜品下单标记失败"));
    if (const Result r = transaction.value().commit(); !r)
        return r;

    // Set after the commit, so the notice goes out only with an order that was really placed.
    placed.notice = UnroutedNotice(unsent);
    return placed;
}
