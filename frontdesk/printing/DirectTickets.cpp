/*
 * Prints card receipts and delivery tickets directly, reading their rows from the database at the
 * moment of printing. Both follow one path: find the bill printer, gather the rows into named
 * datasets, lay out a template over them and hand the page to PrintPageNow. Each step returns a
 * result, and the first failure ends the job before anything reaches the printer. Delivery tickets
 * can also stop at the laid-out page for a preview.
 */
#include "DirectTickets.h"

#include "Clock.h"
#include "DirectPrint.h"
#include "KitchenTickets.h"
#include "PrintTask.h"
#include "PrinterLayer.h"
#include "ReportTemplate.h"
#include "TicketRows.h"

#include <QRegularExpression>

namespace {

ResultOf<ReportDataset> receiptTexts()
{
    return SelectRows(QStringLiteral("SELECT * FROM sjtw ORDER BY zj"));
}

struct CardTicketKindInfo
{
    QString base;
    QString caption;
};

CardTicketKindInfo infoOf(CardTicketKind kind)
{
    switch (kind) {
    case CardTicketKind::Issue:
        return {QStringLiteral("bk"), QStringLiteral("办卡小票")};
    case CardTicketKind::TopUp:
        return {QStringLiteral("cz"), QStringLiteral("充值小票")};
    // Refund leaves the switch and shares the final return, which also gives a value outside the
    // enum a defined result.
    case CardTicketKind::Refund:
        break;
    }
    return {QStringLiteral("tk"), QStringLiteral("退款小票")};
}

// The template laid out over the data, or why it cannot be: a missing file is named, never a blank printout.
ResultOf<LaidOutPage> layOut(const QString& base, const QString& width, const ReportData& data,
                             const QString& what)
{
    // The template is loaded from disk for each printout, so an edited one takes effect with the
    // next ticket.
    auto report = ReportTemplate::load(ReportFilePath(base, width));
    if (!report)
        return Result::failure(QStringLiteral("%1没有打印: %2").arg(what, report.message()));
    auto page = RenderReport(report.value(), data, Clock::now());
    if (!page)
        return Result::failure(QStringLiteral("%1没有打印: %2").arg(what, page.message()));
    return page;
}

} // namespace

// Splits a comma-separated list and drops repeats, keeping first-seen order: "12, 15,12" gives 12
// and 15. One bad piece rejects the whole list, and empty text is rejected too because it splits
// into a single empty piece. A success therefore holds at least one key.
ResultOf<QList<qint64>> CardLogKeys(const QString& text)
{
    // Eighteen digits are sure to fit a qint64, so toLongLong below cannot overflow.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,18}$"));
    QList<qint64> keys;
    for (const QString& piece : text.split(u',')) {
        const QString key = piece.trimmed();
        if (!wholeNumber.match(key).hasMatch())
            return Result::failure(QStringLiteral("会员卡记录号“%1”不是整数，小票没有打印").arg(text));
        if (!keys.contains(key.toLongLong()))
            keys.append(key.toLongLong());
    }
    return keys;
}

// Expects at least one key, as CardLogKeys guarantees, because an empty list would leave the IN
// clause without a placeholder. The keys are bound as parameters, one placeholder each.
ResultOf<ReportData> CardTicketData(const QList<qint64>& keys)
{
    SqlParams params;
    for (qint64 key : keys)
        params.append(key);
    auto rows = SelectRows(QStringLiteral("SELECT * FROM czjl WHERE zj IN (") +
                               SqlPlaceholders(params.size()) + QStringLiteral(") ORDER BY zj"),
                           params);
    if (!rows)
        return rows.result();
    auto tw = receiptTexts();
    if (!tw)
        return tw.result();
    ReportData data;
    // PrintCardTicket finds the rows again under this exact name and uses the result without a
    // null check, so the two must change together.
    data.set(QStringLiteral("frxDBhyczjl"), rows.value());
    data.set(QStringLiteral("frxDBtw"), tw.value());
    return data;
}

Result PrintCardTicket(const CardTicketRequest& request)
{
    const CardTicketKindInfo info = infoOf(request.kind);
    // Checked before the database is read, so a workstation without a usable printer fails early.
    auto printer = InstalledAccountPrinter(request.printer, info.caption);
    if (!printer)
        return printer.result();
    auto keys = CardLogKeys(request.keys);
    if (!keys)
        return keys.result();
    auto data = CardTicketData(keys.value());
    if (!data)
        return data.result();
    // Refuses only when none of the keys matches. If 12 and 15 are asked for and only 12 is in the
    // log, the receipt is printed with that one row.
    if (data.value().find(QStringLiteral("frxDBhyczjl"))->rowCount() == 0)
        return Result::failure(QStringLiteral("没有记录号为 %1 的会员卡记录，%2没有打印")
                                   .arg(request.keys.trimmed(), info.caption));
    auto page = layOut(info.base, QString(), data.value(), info.caption);
    if (!page)
        return page.result();
    return PrintPageNow(page.value(), printer.value(), info.caption);
}

// The lines, payments and delivery row are all selected by order number and machine number
// together. With kitchenPrinting only lines with IsOrder = 1 are taken; payments count only once
// Checkout is 1.
ResultOf<ReportData> DeliveryTicketData(const QString& oddNumbers, const QString& machineNo,
                                        bool kitchenPrinting)
{
    auto lines = SelectRows(
        kitchenPrinting
            ? QStringLiteral(
                  "SELECT * FROM xsmx WHERE OddNumbers = ? AND MachineNo = ? AND IsOrder = 1 ORDER BY zj")
            : QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND MachineNo = ? ORDER BY zj"),
        {oddNumbers, machineNo});
    if (!lines)
        return lines.result();
    auto payments = SelectRows(
        QStringLiteral(
            "SELECT * FROM fkd WHERE OddNumbers = ? AND MachineNo = ? AND Checkout = 1 ORDER BY zj"),
        {oddNumbers, machineNo});
    if (!payments)
        return payments.result();
    auto delivery = SelectRows(
        QStringLiteral("SELECT * FROM sc WHERE OddNumbers = ? AND MachineNo = ? ORDER BY zj LIMIT 1"),
        {oddNumbers, machineNo});
    if (!delivery)
        return delivery.result();
    auto tw = receiptTexts();
    if (!tw)
        return tw.result();
    ReportData data;
    data.set(QStringLiteral("frxDBmx"), lines.value());
    // The same rows are set under a second name, so a template can list them twice; the payments
    // below are doubled in the same way.
    data.set(QStringLiteral("frxDBmx2"), lines.value());
    data.set(QStringLiteral("frxDBfkd"), payments.value());
    data.set(QStringLiteral("frxDBfkd2"), payments.value());
    data.set(QStringLiteral("frxDBsc"), delivery.value());
    data.set(QStringLiteral("frxDBtw"), tw.value());
    return data;
}

// An unusable printer is not a failure here: the ticket comes back as a success carrying a notice,
// and this holds for a preview too. Later errors are returned as failures.
ResultOf<DeliveryTicket> PrintDeliveryTicket(const DeliveryTicketRequest& request)
{
    const bool print = request.printOrPreview == QStringLiteral("dy");
    const bool preview = request.printOrPreview == QStringLiteral("yl");
    DeliveryTicket ticket;
    auto printer = InstalledAccountPrinter(request.printer, DeliveryTicketCaption);
    if (!printer) {
        ticket.notice = printer.message();
        return ticket;
    }
    // A mode other than "dy" or "yl" returns the ticket with its initial outcome and reads
    // nothing.
    if (!print && !preview)
        return ticket;
    auto widths = KitchenPrinterWidths();
    if (!widths)
        return widths.result();
    auto data = DeliveryTicketData(request.oddNumbers.trimmed(), request.machineNo);
    if (!data)
        return data.result();
    // The printer's width selects the template variant. A printer absent from the widths yields an
    // empty string, so the name is then built without a width.
    auto page = layOut(QStringLiteral("sc"), widths.value().value(printer.value()), data.value(),
                       DeliveryTicketCaption);
    if (!page)
        return page.result();
    // Stored before the modes part, so a preview shows the same layout that printing would send
    // and a printed ticket carries its page as well.
    ticket.page = page.value();
    if (preview) {
        ticket.outcome = DeliveryTicket::Outcome::Preview;
        return ticket;
    }
    if (const Result printed = PrintPageNow(ticket.page, printer.value(),
                                            DeliveryTicketCaption + u' ' + request.oddNumbers.trimmed());
        !printed)
        return printed;
    ticket.outcome = DeliveryTicket::Outcome::Printed;
    return ticket;
}
