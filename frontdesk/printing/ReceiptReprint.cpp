/*
 * Reads settled bill lines from table xsmx and checks whether a bill can be reprinted. The three
 * list functions differ in one extra condition: they pass it with its values to listOf, which adds
 * the settled state, the date window and the bill order, runs the query and sums the lines.
 * CheckReprint runs its own count without the window, so a bill too old for the lists can still
 * pass it.
 */
#include "ReceiptReprint.h"

#include "DirectPrint.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <QTime>

namespace {

const QString CounterSale = QStringLiteral("快餐外卖");

// The two placeholders are the window's ends. Text added behind must start with " AND", as the
// WHERE clause is already open.
const QString SettledInWindow = QStringLiteral(
    "SELECT OddNumbers, SerialNumber, DeskName, ProductName, Unit, Price, Number, PaidIn, Flavor, StartTime, "
    "CheckoutTime FROM xsmx WHERE Checkout = 1 AND CheckoutTime >= ? AND CheckoutTime <= ?");
const QString ByBill = QStringLiteral(" ORDER BY OddNumbers, zj");

ResultOf<ReprintList> listOf(const QString& condition, const SqlParams& values, const QDate& today)
{
    const ReprintWindow window = ReprintWindowOf(today);
    // Placeholders are filled by position, so the window's two values go in before those of the
    // added condition.
    SqlParams params{window.from, window.to};
    params.append(values);
    auto q = OpenQuery(SettledInWindow + condition + ByBill, params);
    if (!q)
        return q.result();
    ReprintList list;
    for (TQuery& r = *q.value(); !r.eof(); r.next()) {
        ReprintLine line;
        line.oddNumbers = r.fieldString(QStringLiteral("OddNumbers"));
        line.serialNumber = r.fieldString(QStringLiteral("SerialNumber"));
        line.deskName = r.fieldString(QStringLiteral("DeskName"));
        line.productName = r.fieldString(QStringLiteral("ProductName"));
        line.unit = r.fieldString(QStringLiteral("Unit"));
        line.price = r.fieldMoney(QStringLiteral("Price"));
        line.number = r.fieldMoney(QStringLiteral("Number"));
        line.paidIn = r.fieldMoney(QStringLiteral("PaidIn"));
        line.flavor = r.fieldString(QStringLiteral("Flavor"));
        line.startTime = r.fieldString(QStringLiteral("StartTime"));
        line.checkoutTime = r.fieldString(QStringLiteral("CheckoutTime"));
        list.numbers += line.number;
        list.paidIns += line.paidIn;
        list.lines.append(line);
    }
    return list;
}

} // namespace

ReprintWindow ReprintWindowOf(const QDate& today)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // Both ends are inclusive: for 2024-05-31 the window runs from 2024-05-01 00:00:00 to
    // 2024-05-31 23:59:59. The fixed-width format makes text order equal time order.
    return {QDateTime(today.addDays(-30), QTime(0, 0, 0)).toString(format),
            QDateTime(today, QTime(23, 59, 59)).toString(format)};
}

ResultOf<ReprintList> CounterSalesToReprint(const QDate& today)
{
    return listOf(QStringLiteral(" AND Remarks = ?"), {CounterSale}, today);
}

ResultOf<ReprintList> SettledLinesOfTable(const QString& serialNumber, const QDate& today)
{
    return listOf(QStringLiteral(" AND SerialNumber = ?"), {serialNumber}, today);
}

ResultOf<ReprintList> SettledLinesOfDish(const QString& productNoPart, const QDate& today)
{
    // ESCAPE makes the backslash LIKE's escape character, so a wildcard written behind one stands
    // for itself.
    return listOf(QStringLiteral(" AND ProductNo LIKE ? ESCAPE '\\'"),
                  {QString(u'%' + LikeLiteral(productNoPart) + u'%')}, today);
}

QString ReprintTableNumber(const QString& text)
{
    return ZeroPadSerial(text.trimmed(), 4, false);
}

Result CheckReprint(const QString& oddNumbers, const QString& printer)
{
    auto settled = GetFieldInteger(
        QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE Checkout = 1 AND OddNumbers = ?"), {oddNumbers},
        QStringLiteral("n"));
    // A failed query is passed on as its own error, not reported as an unknown bill.
    if (!settled)
        return settled.result();
    if (settled.value() == 0)
        return Result::failure(NoSuchSaleText);
    auto installed = InstalledAccountPrinter(printer, QStringLiteral("补票"));
    if (!installed)
        return installed.result();
    return Result::success();
}
