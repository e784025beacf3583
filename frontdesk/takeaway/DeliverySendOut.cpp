/*
 * Turns a counter sale into a delivery and then gives the counter a fresh bill. SendOutCounterSale
 * is the main path: it settles the warehouse column, then writes the lines, the sc row, the
 * kitchen tickets and the stock in one transaction. Before the commit a failure ends the send-out;
 * after it, a failure can only add to the notice or leave a default value, because the delivery
 * already stands. Machine, cashier, warehouse and print settings are read from globals, so they
 * must be set before the call.
 */
#include "DeliverySendOut.h"

#include "Clock.h"
#include "CounterNumbers.h"
#include "DeliveryRecords.h"
#include "GlobalVal.h"
#include "PrintService.h"
#include "ShopSchema.h"
#include "untDataBase.h"

namespace {

Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// A null QString would bind as SQL NULL, so it is replaced by '' and the text columns hold an
// empty text instead.
QVariant text(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isNull() ? QVariant(QStringLiteral("")) : QVariant(trimmed);
}

// Accepts ASCII 0 to 9 only and refuses an empty code; QChar::isDigit would also let digits of
// other scripts through.
bool allDigits(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void addNotice(QString& notice, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!notice.isEmpty())
        notice += u'\n';
    notice += text;
}

// Every open line of the bill leaves the stock (a negative quantity comes back) and becomes a delivery line.
Result takeStock(const QString& oddNumbers, const QString& warehouseColumn)
{
    // Quantities are summed per product, so lines of 2, 1 and -1 of one dish lower its stock once,
    // by 2. The order by ProductNo makes tills update shared sp rows in the same sequence, which
    // keeps two send-outs from blocking each other in a circle.
    TQuery lines(QStringLiteral("select ProductNo, sum(Number) as n from xsmx where OddNumbers = ? and "
                                "Checkout = 0 group by ProductNo order by ProductNo"),
                 {oddNumbers});
    if (Result opened = lines.open(); !opened)
        return opened;
    // A column name cannot be a bound parameter, hence the concatenation. With a warehouse column
    // the quantity is bound twice, once for the total stock and once for the warehouse's own.
    const QString sql = warehouseColumn.isEmpty()
                            ? QStringLiteral("update sp set Stock = Stock - ? where ProductNo = ?")
                            : QStringLiteral("update sp set Stock = Stock - ?, ") + warehouseColumn +
                                  QStringLiteral(" = ") + warehouseColumn +
                                  QStringLiteral(" - ? where ProductNo = ?");
    for (lines.first(); !lines.eof(); lines.next()) {
        const double number = lines.fieldDouble(QStringLiteral("n"));
        const QString product = lines.fieldString(QStringLiteral("ProductNo"));
        const bool written = warehouseColumn.isEmpty() ? ExecSql(sql, {number, product})
                                                       : ExecSql(sql, {number, number, product});
        if (!written)
            return writeFailure();
    }
    if (!ExecSql(QStringLiteral("update xsmx set bs3 = ? where OddNumbers = ? and Checkout = 0"),
                 {DeliveryText::SentOut, oddNumbers}))
        return writeFailure();
    return Result::success();
}

// The change is stored as fkd rows that are not positive, so rows of -5.00 and -2.50 give 7.50;
// 代金券 rows are left out.
ResultOf<Currency> changeOf(const QString& oddNumbers)
{
    TQuery sum(QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and "
                              "PaymentMethod <> ? and PaymentMoney <= 0"),
               {oddNumbers, QStringLiteral("代金券")});
    if (Result opened = sum.open(); !opened)
        return opened;
    return -sum.fieldMoney(QStringLiteral("a"));
}

} // namespace

ResultOf<TNextCounterSale> AdvanceCounterAfterSendOut()
{
    // The bill advances first because the daily number is looked up for the new bill's number.
    auto next = AdvanceCounterBill();
    if (!next)
        return next.result();
    TNextCounterSale sale;
    sale.waterNo = next.value().WaterNo;
    sale.oddNumbers = next.value().OddNumbers;
    auto daily = NextDailyNumber(DailyNumberKind::Counter, sale.oddNumbers);
    if (!daily)
        return daily.result();
    sale.dailyNumber = daily.value();
    return sale;
}

ResultOf<QString> OutboundWarehouseColumn()
{
    if (GintIsWarehouses != 1)
        return QString();
    // The default is written back to the global, so later readers see "01" as well.
    if (GstrOutboundWarehouse.trimmed().isEmpty())
        GstrOutboundWarehouse = QStringLiteral("01");
    const QString code = GstrOutboundWarehouse.trimmed();
    if (!allDigits(code))
        return Result::failure(SendOutText::BadWarehouse);
    const QString column = ShopSchema::warehouseStockColumn(code);
    if (column.isEmpty())
        return Result::failure(SendOutText::BadWarehouse);
    return column;
}

QString PrintDeliveryTickets(const QString& oddNumbers)
{
    QString notice;
    GstrPrintOrPreview = QStringLiteral("dy");
    PrintServiceInput input;
    input.eddh = oddNumbers;
    input.edkd = GstrAccountWidth;
    // The first failed run ends the loop and its message joins the notice; a count of 0 prints
    // nothing.
    for (int i = 0; i < GintReceiptNumber; ++i) {
        auto printed = RunPrintRoutine(QStringLiteral("bwmscd"), input);
        if (!printed) {
            addNotice(notice, printed.message());
            break;
        }
        addNotice(notice, printed.value().notice);
    }
    return notice;
}

ResultOf<TSendOutDone> SendOutCounterSale(const TCounterSendOut& sale)
{
    const QString odd = sale.oddNumbers.trimmed();
    // Resolved before the transaction opens, so a bad warehouse code refuses the send-out before
    // anything is written.
    auto warehouse = OutboundWarehouseColumn();
    if (!warehouse)
        return warehouse.result();
    TSendOutDone done;
    {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        // No value leaves the lines' remarks as they are, while an empty text overwrites them with
        // ''.
        if (sale.orderRemarks &&
            !ExecSql(QStringLiteral("update xsmx set OrderRemarks = ? where OddNumbers = ? and Checkout = 0"),
                     {text(*sale.orderRemarks), odd}))
            return writeFailure();
        if (!ExecSql(QStringLiteral(
                         "update xsmx set GuestInfo = ?, ServicerNo = ?, ServicerName = ?, StartTime = ? "
                         "where OddNumbers = ? and MachineNo = ?"),
                     {text(sale.customer), text(sale.courierNo), text(sale.courierName), Clock::nowText(),
                      odd, GstrMachineNo}))
            return writeFailure();
        TDeliveryRecord record;
        record.oddNumbers = odd;
        record.machineNo = GstrMachineNo;
        // The amounts are those the dialog showed, not a new sum of the lines; a text that does
        // not parse is recorded as zero.
        record.money = Currency::parse(sale.shownMoney.trimmed()).value_or(Currency());
        record.paidIn = Currency::parse(sale.shownPaidIn.trimmed()).value_or(Currency());
        record.paymentStatus = DeliveryText::Unpaid;
        record.cashierNo = GstrCashierNo;
        record.cashierName = GstrCashierName;
        record.serviceNo = sale.courierNo;
        record.serviceName = sale.courierName;
        record.customer = sale.customer;
        record.tel = sale.tel;
        record.phone = sale.mobile;
        record.address = sale.address;
        if (Result written = WriteDeliveryRecord(record); !written)
            return written;
        // Queued before the commit, so a failure here returns with the stamped lines and the sc
        // row still uncommitted.
        if (GintIsKitchenPrint == 1) {
            BusinessModeTag = QStringLiteral("sc");
            PrintServiceInput input;
            input.eddh = odd;
            input.edkd = GstrKitchenPayWidth;
            auto queued = RunPrintRoutine(QStringLiteral("bcf"), input);
            if (!queued)
                return queued.result();
            addNotice(done.notice, queued.value().notice);
        }
        if (Result taken = takeStock(odd, warehouse.value()); !taken)
            return taken;
        if (Result committed = tx.value().commit(); !committed)
            return committed;
    }
    // The delivery is committed by now, so nothing below may return a failure: a change that
    // cannot be read becomes zero, and a counter that cannot advance leaves its message in the
    // notice.
    auto change = changeOf(odd);
    done.change = change.valueOr(Currency());
    auto counter = AdvanceCounterAfterSendOut();
    if (!counter)
        addNotice(done.notice, counter.message());
    else
        done.counter = counter.value();
    addNotice(done.notice, PrintDeliveryTickets(odd));
    return done;
}
