/*
 * Turns an online order into a delivery bill of this machine, all in one transaction. Two locks
 * come first, one for deciding on online orders and one for this machine's counter number; the
 * checks that follow are valid only under them. The order's rows then become xsmx lines, with a
 * payment row when it was paid online, sc rows, kitchen tickets and the order's new status. After
 * the commit the counter moves to its next bill and the delivery tickets print; problems there go
 * into the notice.
 */
#include "OnlineSendOut.h"

#include "Clock.h"
#include "CounterNumbers.h"
#include "DeliveryRecords.h"
#include "DeliverySendOut.h"
#include "DeskAccountData.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "OrderOutbox.h"
#include "PrintService.h"
#include "RunningNumbers.h"
#include "untDataBase.h"

#include <cmath>

namespace {

// One till at a time decides on an online order.
const QString OrderLock = QStringLiteral("网络订单");
// The counter's water number of one machine.
const QString CounterLock = QStringLiteral("快餐流水号");
// Both names are written into the class columns of xsmx: the first for a set meal's head row, the
// second for a dish without a large class.
const QString SetMealClass = QStringLiteral("套餐");
const QString TemporaryDish = QStringLiteral("临时菜");

Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

std::optional<double> quantityOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Texts go through Currency::parse. For other types the conversion to double only tests that the
// value is a number; its result is dropped and the amount is taken from the variant itself.
std::optional<Currency> moneyOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return Currency::parse(value.toString().trimmed());
    bool ok = false;
    (void)value.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Currency::fromVariant(value);
}

// The order's status row, read after the lock: an order already decided is not sent out again.
Result checkUndecided(const QString& orderNum)
{
    TQuery order(
        QStringLiteral("select status from t_wm_order_records where orderNum = ? order by id limit 1"),
        {orderNum});
    if (Result opened = order.open(); !opened)
        return opened;
    // Trimmed so that a padded status still matches; the three statuses compared here are the same
    // ones the closing update excludes.
    const QString status = order.fieldString(QStringLiteral("status")).trimmed();
    if (status == OnlineText::SentOutStatus || status == OnlineText::Refused || status == OnlineText::Done)
        return Result::failure(OnlineText::AlreadyDecided);
    return Result::success();
}

// What the stored order says about its payment. It feeds the fkd row and the payment status of the
// first sc row, while the dialog's total feeds the sc amounts.
struct OrderHead
{
    QString payment;
    QString payOff;
    Currency totalPrice;
    QString customerName;
    QString orderTime;
};

// Reads the lowest id when an order number occurs twice, the same row checkUndecided looks at.
ResultOf<OrderHead> orderHead(const QString& orderNum)
{
    TQuery order(QStringLiteral("select payment, payOff, totalPrice, customerName, orderTime from "
                                "t_wm_order_records where orderNum = ? order by id limit 1"),
                 {orderNum});
    if (Result opened = order.open(); !opened)
        return opened;
    return OrderHead{order.fieldString(QStringLiteral("payment")).trimmed(),
                     order.fieldString(QStringLiteral("payOff")).trimmed(),
                     order.fieldMoney(QStringLiteral("totalPrice")),
                     order.fieldString(QStringLiteral("customerName")).trimmed(),
                     order.fieldString(QStringLiteral("orderTime")).trimmed()};
}

// The columns every line of the order shares.
TDeskAccountData orderLine(const TOnlineOrderShown& order, const QString& bill, int waterNo)
{
    TDeskAccountData line;
    line.strOddNumbers = bill;
    line.intWaterNo = waterNo;
    line.douDiscountRate = 100;
    line.strServiceMark = LineText::ServeNow;
    line.strFlag = QStringLiteral("网上点菜");
    line.strCashierNo = GstrCashierNo;
    line.strCashierName = GstrCashierName;
    line.strMachineNo = GstrMachineNo;
    line.douGuestNumber = 1;
    line.intOrderTimes = 1;
    line.strOrderMachine = GstrMachineNo + LineText::FrontDesk;
    line.strOrderName = GstrCashierNo + u'|' + GstrCashierName;
    line.strRemarks = DeliveryText::CounterSale;
    line.strOrderTime = order.orderTime;
    return line;
}

// The dish lines of the order's info rows, in their order; a row whose quantity or price is no number refuses
// the whole order.
ResultOf<QList<TDeskAccountData>> dishLines(const TOnlineOrderShown& order, const QString& bill, int waterNo,
                                            const QString& daily, const QString& courierName)
{
    TQuery info(QStringLiteral("select materialCode, materialName, materialUnit, materialNum, materialPrice, "
                               "remark, tcCode from t_wm_order_info where orderNum = ? order by id"),
                {order.orderNum});
    if (Result opened = info.open(); !opened)
        return opened;
    QList<TDeskAccountData> lines;
    QString link;
    // Taken once, so all dish lines carry the same start time, which the payment row later reuses.
    const QString now = Clock::nowText();
    for (info.first(); !info.eof(); info.next()) {
        // Both values are checked before the line is built. One bad row returns a failure naming
        // the order, and since nothing has been inserted yet, no partial bill can arise.
        const auto number = quantityOf(info.value(QStringLiteral("materialNum")));
        const auto price = moneyOf(info.value(QStringLiteral("materialPrice")));
        if (!number || !price)
            return Result::failure(OnlineText::BadData + order.orderNum);
        const QString code = info.fieldString(QStringLiteral("materialCode")).trimmed();
        const QString setMeal = info.fieldString(QStringLiteral("tcCode")).trimmed();
        // The order supplies name, unit, price and quantity; sp adds only what the order lacks,
        // such as classes, bar code, cost and kitchen printer. With duplicate product numbers the
        // lowest zj wins.
        TQuery dish(QStringLiteral("select * from sp where ProductNo = ? order by zj limit 1"), {code});
        if (Result opened = dish.open(); !opened)
            return opened;
        // A code unknown to sp is no error: the line keeps the defaults of an empty TDishRow.
        const TDishRow row = dish.isEmpty() ? TDishRow{} : DishFromQuery(dish);

        TDeskAccountData line = orderLine(order, bill, waterNo);
        line.strStartTime = now;
        line.strProductNo = code;
        line.strProductName = info.fieldString(QStringLiteral("materialName"));
        line.strUnit = info.fieldString(QStringLiteral("materialUnit"));
        line.douPrice = *price;
        line.douNumber = *number;
        // An online line carries no discount of its own, so the amount paid equals price times
        // quantity: 12.50 times 2 gives 25.00 in both columns.
        line.douMoney = price->times(*number);
        line.douPaidIn = line.douMoney;
        line.strFlavor = info.fieldString(QStringLiteral("remark"));
        line.strBarCode = row.BarCode;
        line.strename = row.Ename;
        line.strIsDiscount = row.IsDiscount;
        line.strLargeClass = row.LargeClass;
        line.strInClass = row.InClass;
        line.strSmallClass = row.SmallClass;
        line.douCostPrice = row.CostPrice;
        line.strIsCommission = row.IsCommission;
        line.douCommissionMoney = row.CommissionMoney;
        line.douIntegralMulti = row.IntegralMulti;
        line.strKitchenPrinting = row.KitchenPrinting;
        line.douAfterDiscountPrice = *price;
        line.doubf3 = *price;
        line.strPriceMode = OnlineText::OnlineLine;
        line.strServicerNo = order.courierNo.trimmed();
        line.strServicerName = courierName;
        line.strGuestInfo = order.customer + u' ' + order.phone;
        line.strOrderRemarks = order.remarks;
        line.strbs3 = DeliveryText::SentOut;
        line.strbz8 = order.orderNum;
        line.strbz9 = daily;
        // Catches dishes unknown to sp. It must stay above the set-meal step, which replaces the
        // class for a head row.
        if (line.strLargeClass.trimmed().isEmpty())
            line.strLargeClass = TemporaryDish;
        // A row with a tcCode but no materialCode is the head of a set meal. It takes the set
        // meal's code as its product number and starts a new link: the time to the millisecond, 17
        // digits, followed by 套.
        if (!setMeal.isEmpty() && code.isEmpty()) {
            link = Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral("套");
            line.strProductNo = setMeal;
            line.strLargeClass = SetMealClass;
            line.strInClass = SetMealClass;
            line.strSmallClass = SetMealClass;
        }
        // The link in bs1 ties a set meal together. A head with tcCode "07" gets product number
        // "07", two characters, and so its own link; a following row with tcCode "07" and code
        // "01015" has five characters and takes the same link, the set-meal mark and the set-meal
        // price mode. The link lasts until the next head, so the info rows must be read in id
        // order.
        if (!setMeal.isEmpty() && line.strProductNo.size() == 2) {
            line.strbs1 = link;
        } else if (!setMeal.isEmpty() && line.strProductNo.size() > 2 && !link.isEmpty()) {
            // A content row before any head row stays an ordinary dish.
            line.strbs1 = link;
            line.strProductName += LineText::SetMealMark;
            line.strPriceMode = LineText::SetMeal;
        }
        lines.append(line);
    }
    return lines;
}

// The fee is an ordinary bill line with quantity 1, so price, money and amount paid are all the
// fee. Discount and commission are switched off with "否", and its own price mode tells it apart
// from the dishes.
TDeskAccountData feeLine(const TOnlineOrderShown& order, const QString& bill, int waterNo, Currency fee)
{
    TDeskAccountData line = orderLine(order, bill, waterNo);
    line.strProductNo = QStringLiteral("99900");
    line.strProductName = QStringLiteral("送餐费");
    line.douPrice = fee;
    line.douMoney = fee;
    line.douAfterDiscountPrice = fee;
    line.douPaidIn = fee;
    line.douNumber = 1;
    line.strPriceMode = OnlineText::FeeLine;
    line.strIsDiscount = QStringLiteral("否");
    line.strIsCommission = QStringLiteral("否");
    line.strLargeClass = LineText::Surcharge;
    line.strInClass = LineText::Surcharge;
    line.strSmallClass = DeliveryText::CounterSale;
    line.douIntegralMulti = 1;
    line.intIsOrder = 1;
    return line;
}

// Inserts the dishes and the fee in one call. IsSelected is added by hand to both the columns and
// each row's values; the two must grow together, as values are matched to columns by position. An
// empty list counts as success.
Result appendLines(const QList<TDeskAccountData>& lines)
{
    if (lines.isEmpty())
        return Result::success();
    QStringList columns = XsmxColumns();
    columns.append(QStringLiteral("IsSelected"));
    QList<SqlParams> rows;
    rows.reserve(lines.size());
    for (const TDeskAccountData& line : lines) {
        SqlParams values = XsmxValues(line);
        values.append(0);
        rows.append(values);
    }
    if (!InsertRecords(QStringLiteral("xsmx"), columns, rows))
        return writeFailure();
    return Result::success();
}

} // namespace

ResultOf<TOnlineSendOutDone> SendOutOnlineOrder(const TOnlineOrderShown& shown)
{
    // A copy with the trimmed number, so that the status check, the lines, the outbox entry and
    // the final update all use the same key.
    TOnlineOrderShown order = shown;
    order.orderNum = shown.orderNum.trimmed();
    // Without a courier name the cashier's stands in, on the lines, in sc and in the status entry
    // alike; the courier number stays as entered.
    const QString courierName =
        shown.courierName.trimmed().isEmpty() ? GstrCashierName : shown.courierName.trimmed();
    // A fee that is empty or unreadable becomes zero, and a zero fee adds no line.
    const Currency fee = Currency::parse(shown.fee.trimmed()).value_or(Currency());
    TOnlineSendOutDone done;
    {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        // The lock must come before the status check. When two tills send out the same order, the
        // second waits here, then finds the order already decided and is refused.
        if (Result locked = LockRunningNumber(OrderLock); !locked)
            return locked;
        if (Result undecided = checkUndecided(order.orderNum); !undecided)
            return undecided;
        // The key contains the machine number, so tills with different numbers do not hold each
        // other up at this step.
        if (Result locked = LockRunningNumber(CounterLock + GstrMachineNo); !locked)
            return locked;
        auto bill = NextCounterBill(GstrMachineNo);
        if (!bill)
            return bill.result();
        const QString odd = bill.value().OddNumbers;
        const int waterNo = bill.value().WaterNo;
        // Counts lines in any state, paid or open. If the counter's next number already carries
        // lines, the order is refused, since its dishes would otherwise mix with that sale.
        auto busy = GetFieldInteger(QStringLiteral("select count(*) as n from xsmx where OddNumbers = ?"),
                                    {odd}, QStringLiteral("n"));
        if (!busy)
            return busy.result();
        if (busy.value() > 0)
            return Result::failure(OnlineText::CounterBusy);
        // The online kind takes the number within this transaction, and each dish line then
        // carries it in bz9.
        auto daily = NextDailyNumber(DailyNumberKind::Online, odd);
        if (!daily)
            return daily.result();
        auto dishes = dishLines(order, odd, waterNo, daily.value(), courierName);
        if (!dishes)
            return dishes.result();
        QList<TDeskAccountData> lines = dishes.value();
        // Appended last, so the fee follows the dishes; the dish list itself stays without it for
        // the payment row's start time.
        if (fee > Currency())
            lines.append(feeLine(order, odd, waterNo, fee));
        if (Result appended = appendLines(lines); !appended)
            return appended;

        auto head = orderHead(order.orderNum);
        if (!head)
            return head.result();
        // Only an order already paid online gets a payment row. Its amount, method, time and
        // customer come from the stored order, not from the dialog, and it is entered as checked
        // out at once.
        if (head.value().payOff == OnlineText::Paid) {
            TfkdData paid;
            paid.strOddNumbers = odd;
            paid.strPaymentMethod = head.value().payment;
            paid.douPaymentMoney = head.value().totalPrice;
            paid.strPaymentTime = head.value().orderTime;
            paid.intCheckout = 1;
            paid.strCustomer = head.value().customerName;
            // Read from the dishes rather than from all lines, because the fee line has no start
            // time; an order without dishes leaves it empty.
            paid.strStartTime = dishes.value().isEmpty() ? QString() : dishes.value().last().strStartTime;
            paid.strCashierNo = GSystenInfo.strCashierNo;
            paid.strCashierName = GSystenInfo.strCashierName;
            paid.strMachineNo = GSystenInfo.strgcode;
            if (auto key = AppendFkdRow(paid); !key)
                return key.result();
        }

        // Amount due and amount paid are both the total shown in the dialog, and the order's one
        // telephone fills both number columns. The remark holds the order number, so the row can
        // be traced back to the online order.
        TDeliveryRecord record;
        record.oddNumbers = odd;
        record.machineNo = GstrMachineNo;
        record.money = Currency::parse(order.total.trimmed()).value_or(Currency());
        record.paidIn = record.money;
        record.paymentStatus = head.value().payOff;
        record.cashierNo = GstrCashierNo;
        record.cashierName = GstrCashierName;
        record.serviceNo = order.courierNo;
        record.serviceName = courierName;
        record.customer = order.customer;
        record.tel = order.phone;
        record.phone = order.phone;
        record.address = order.address;
        record.remarks = QStringLiteral("网络订单号:") + order.orderNum;
        if (Result written = WriteDeliveryRecord(record); !written)
            return written;
        // The routine receives only the bill number, so the lines must have been inserted before
        // it runs. A failure returns before the commit and gives up the whole send-out.
        if (GintIsKitchenPrint == 1) {
            BusinessModeTag = QStringLiteral("sc");
            PrintServiceInput input;
            input.eddh = odd;
            input.edkd = GstrKitchenPayWidth;
            auto queued = RunPrintRoutine(QStringLiteral("bcf"), input);
            if (!queued)
                return queued.result();
            done.notice = queued.value().notice;
        }
        record.paymentStatus = DeliveryText::Unpaid;
        if (Result written = WriteDeliveryRecord(record); !written)
            return written;
        // Null is tested separately because "null not in (...)" is not true in SQL, and an order
        // without a status would otherwise be passed over.
        if (!ExecSql(QStringLiteral("update t_wm_order_records set status = ? where orderNum = ? and "
                                    "(status is null or status not in (?, ?, ?))"),
                     {OnlineText::SentOutStatus, order.orderNum, OnlineText::SentOutStatus,
                      OnlineText::Refused, OnlineText::Done}))
            return writeFailure();
        // Appended before the commit, next to the status change it reports. It passes on the
        // status the dialog held, not the one just written to the order row.
        if (!AppendOrderStatus(
                {order.orderNum, order.status, courierName, QStringLiteral("dd"), QStringLiteral("0")}))
            return writeFailure();
        if (Result committed = tx.value().commit(); !committed)
            return committed;
        done.oddNumbers = odd;
    }
    // The order has used up the counter's next bill number, so the counter has to move on. A
    // failure here joins the notice, as the order is already sent out.
    auto counter = AdvanceCounterAfterSendOut();
    if (counter)
        done.counter = counter.value();
    else
        done.notice += (done.notice.isEmpty() ? QString() : QStringLiteral("\n")) + counter.message();
    // Uses the number kept in done, because odd ended with the transaction's block.
    const QString printed = PrintDeliveryTickets(done.oddNumbers);
    if (!printed.isEmpty())
        done.notice += (done.notice.isEmpty() ? QString() : QStringLiteral("\n")) + printed;
    // The status the dialog held picks the closing text: sent out for SendOut, accepted for
    // anything else.
    done.message = order.status == OnlineText::SendOut ? OnlineText::SentOutDone : OnlineText::AcceptDone;
    return done;
}
