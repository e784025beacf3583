/*
 * Reads and writes what a delivery leaves in three tables: its record in sc, the bill's lines in
 * xsmx and the customer in kh. The bill number ties sc to xsmx, while a customer is found by name
 * alone. EditDeliveryInfo changes all three in one transaction and calls AddDeliveryCustomer
 * inside it; that method also works alone and takes a lock before it numbers a new customer. The
 * remaining methods list the bills sent out, load one with its totals, or check the entries before
 * they are stored.
 */
#include "DeliveryRecords.h"

#include "CheckOutTotals.h"
#include "Clock.h"
#include "CounterNumbers.h"
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "RunningNumbers.h"
#include "untDataBase.h"
#include "wnCommon.h"

namespace {

// Taken by AddDeliveryCustomer before it looks for the name and the largest number. Code that
// numbers customers elsewhere has to lock the same text, or two customers could get one number.
const QString CustomerNumberLock = QStringLiteral("客户编号");

Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// Empty text is stored as empty text, not NULL.
QVariant text(const QString& value)
{
    const QString trimmed = value.trimmed();
    // Trimming a null QString gives a null one, which Qt would bind as NULL; isNull catches just
    // that case, and an empty string that is not null passes through as it is.
    return trimmed.isNull() ? QVariant(QStringLiteral("")) : QVariant(trimmed);
}

Currency shownNumber(const QString& text)
{
    // Text that does not parse counts as a default Currency, so the caller gets no error from it.
    return Currency::parse(text.trimmed()).value_or(Currency());
}

} // namespace

Result WriteDeliveryRecord(const TDeliveryRecord& r)
{
    // Columns and values are matched by position: a column added here needs its value at the same
    // place in the list below.
    QStringList columns{
        QStringLiteral("DateTime"),    QStringLiteral("OddNumbers"),  QStringLiteral("MachineNo"),
        QStringLiteral("Money"),       QStringLiteral("PaidIn"),      QStringLiteral("PaymentStatus"),
        QStringLiteral("CashierNo"),   QStringLiteral("CashierName"), QStringLiteral("ServiceNo"),
        QStringLiteral("ServiceName"), QStringLiteral("Customer"),    QStringLiteral("Tel"),
        QStringLiteral("phone"),       QStringLiteral("Address")};
    SqlParams values{Clock::nowText(),     text(r.oddNumbers),    text(r.machineNo), r.money.toDbValue(),
                     r.paidIn.toDbValue(), text(r.paymentStatus), text(r.cashierNo), text(r.cashierName),
                     text(r.serviceNo),    text(r.serviceName),   text(r.customer),  text(r.tel),
                     text(r.phone),        text(r.address)};
    // Without remarks the column is left out of the insert altogether, so the table's own default
    // applies. When present, it is appended to both lists to keep them in step.
    if (!r.remarks.isEmpty()) {
        columns.append(QStringLiteral("Remarks"));
        values.append(text(r.remarks));
    }
    if (!InsertRecord(QStringLiteral("sc"), columns, values))
        return writeFailure();
    return Result::success();
}

// Takes no lock itself, so a caller that stores the result must hold the customer number lock from
// this read to its commit.
ResultOf<QString> NextCustomerSerialNumber()
{
    // The largest number, not the largest text: a row typed elsewhere may carry another width.
    TQuery numbers(QStringLiteral("select SerialNumber from kh"), {});
    if (Result opened = numbers.open(); !opened)
        return opened;
    qint64 largest = 0;
    for (numbers.first(); !numbers.eof(); numbers.next()) {
        bool ok = false;
        const qint64 n = numbers.fieldString(QStringLiteral("SerialNumber")).trimmed().toLongLong(&ok);
        // Rows whose text is not a number are skipped: "00012", "7" and "A3" give 12, and a table
        // without rows gives 0.
        if (ok && n > largest)
            largest = n;
    }
    return ZeroPadSerial(QString::number(largest), 5, true);
}

// True when the customer was added, false when the name is already known, in which case the stored
// telephone and address stay as they are. A blank name is a failure. The error returns leave the
// guard uncommitted, so nothing of a failed attempt remains.
ResultOf<bool> AddDeliveryCustomer(const TCustomer& customer)
{
    const QString name = customer.khNames.trimmed();
    if (name.isEmpty())
        return Result::failure(DeliveryText::NoCustomer);
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Locked before the name is counted, so that two tills adding the same new customer run one
    // after the other and the second finds the first one's row.
    if (Result locked = LockRunningNumber(CustomerNumberLock); !locked)
        return locked;
    auto known = GetFieldInteger(QStringLiteral("select count(*) as n from kh where khNames = ?"), {name},
                                 QStringLiteral("n"));
    if (!known)
        return known.result();
    if (known.value() > 0) {
        // Ended as a commit: inside a caller's transaction a guard left uncommitted would undo the caller's.
        if (Result committed = tx.value().commit(); !committed)
            return committed;
        return false;
    }
    auto number = NextCustomerSerialNumber();
    if (!number)
        return number.result();
    if (!InsertRecord(QStringLiteral("kh"),
                      {QStringLiteral("SerialNumber"), QStringLiteral("khNames"), QStringLiteral("Tel"),
                       QStringLiteral("MobileTel"), QStringLiteral("Address"), QStringLiteral("remarks")},
                      {number.value(), name, text(customer.Tel), text(customer.MobileTel),
                       text(customer.Address), QStringLiteral("")}))
        return writeFailure();
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return true;
}

ResultOf<QString> NextDailyNumber(DailyNumberKind kind, const QString& oddNumbers)
{
    // The counter's new sale only shows its number; an online order's lines take theirs now.
    if (kind == DailyNumberKind::Counter)
        return CounterDailyNumber(oddNumbers);
    return TakeBillDailyNumber(oddNumbers);
}

void OpenDeliveryList(TQuery& query, const QString& machineNo)
{
    // One row per bill, as the lines are grouped by OddNumbers alone; the other texts need max()
    // to be allowed beside the sums. The latest StartTime orders the bills, and the bill number
    // settles ties. The quoted aliases become the field names of the query, so code reading a
    // field has to use them.
    ReopenQuery(query,
                QStringLiteral("select max(StartTime) as \"送出时间\", max(OddNumbers) as \"单号\", "
                               "sum(Number) as \"点餐数量\", sum(Money) as \"金额合计\", "
                               "sum(PaidIn) as \"实收合计\", max(GuestInfo) as \"客人信息\", "
                               "max(ServicerName) as \"送餐人\", max(bz9) as \"日流水\" from xsmx "
                               "where MachineNo = ? and bs3 = ? and Checkout = 0 group by OddNumbers "
                               "order by max(StartTime), max(OddNumbers)"),
                {machineNo, DeliveryText::SentOut});
}

void OpenDeliveryLines(TQuery& query, const QString& oddNumbers)
{
    ReopenQuery(
        query,
        QStringLiteral("select ProductName, Flag, Number, Price, PaidIn, Flavor, Money, Unit, OrderRemarks "
                       "from xsmx where OddNumbers = ? and Checkout = 0 and "
                       "(PriceMode is null or PriceMode <> ?) order by zj"),
        {oddNumbers, QStringLiteral("网络订单")});
}

ResultOf<QString> BillOrderRemarks(const QString& oddNumbers)
{
    // The lines may carry different remarks; max picks the greatest text and ignores NULL.
    return GetFieldString(QStringLiteral("select max(OrderRemarks) as a from xsmx where OddNumbers = ? and "
                                         "Checkout = 0"),
                          {oddNumbers}, QStringLiteral("a"));
}

ResultOf<TDeliveryInfo> LoadDeliveryInfo(const QString& oddNumbers)
{
    // When a bill has several records, the one with the lowest zj is used.
    TQuery row(QStringLiteral("select Customer, Tel, phone, Address, ServiceNo, ServiceName from sc "
                              "where OddNumbers = ? order by zj limit 1"),
               {oddNumbers});
    if (Result opened = row.open(); !opened)
        return opened;
    TDeliveryInfo info;
    info.oddNumbers = oddNumbers;
    info.customer = row.fieldString(QStringLiteral("Customer"));
    info.tel = row.fieldString(QStringLiteral("Tel"));
    info.mobile = row.fieldString(QStringLiteral("phone"));
    info.address = row.fieldString(QStringLiteral("Address"));
    info.courierNo = row.fieldString(QStringLiteral("ServiceNo"));
    info.courierName = row.fieldString(QStringLiteral("ServiceName"));
    return info;
}

ResultOf<TDeliveryTotals> DeliveryTotals(const QString& oddNumbers)
{
    TQuery sums(QStringLiteral("select sum(Money) as a, sum(PaidIn) as b from xsmx where OddNumbers = ? and "
                               "Checkout = 0"),
                {oddNumbers});
    if (Result opened = sums.open(); !opened)
        return opened;
    // The lines are added first and each sum is rounded once, so differences from rounding single
    // lines cannot pile up.
    return TDeliveryTotals{GeneralRounding(sums.fieldMoney(QStringLiteral("a"))),
                           GeneralRounding(sums.fieldMoney(QStringLiteral("b")))};
}

// Success carries the question to put to the user, not a finished check: the text depends on
// whether a courier number was entered. An amount above the limit or a blank customer is a failure
// instead. The amount is tested first, so its message wins when both apply.
ResultOf<QString> CheckDeliveryInfo(const QString& shownPaidIn, const QString& customer,
                                    const QString& courierNo)
{
    // An amount equal to the limit still passes.
    if (shownNumber(shownPaidIn) > MaxDeliveryAmount)
        return Result::failure(DeliveryText::TooLarge);
    if (customer.trimmed().isEmpty())
        return Result::failure(DeliveryText::NoCustomer);
    return courierNo.trimmed().isEmpty() ? DeliveryText::NoCourierQuestion : DeliveryText::CourierQuestion;
}

// The steps share one transaction, so an error return at any of them, which skips the final
// commit, leaves bill, delivery record and customer as they were.
Result EditDeliveryInfo(const TDeliveryInfo& info, const QString& machineNo)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    TCustomer customer;
    customer.khNames = info.customer;
    customer.Tel = info.tel;
    customer.MobileTel = info.mobile;
    customer.Address = info.address;
    // Comes first so that the update of kh below has a row to find. It also turns away a blank
    // customer name before the bill is touched.
    auto added = AddDeliveryCustomer(customer);
    if (!added)
        return added.result();
    if (!ExecSql(
            QStringLiteral("update xsmx set GuestInfo = ?, ServicerNo = ?, ServicerName = ? "
                           "where OddNumbers = ? and MachineNo = ?"),
            {text(info.customer), text(info.courierNo), text(info.courierName), info.oddNumbers, machineNo}))
        return writeFailure();
    if (!ExecSql(
            QStringLiteral("update sc set ServiceNo = ?, ServiceName = ?, Customer = ?, Tel = ?, phone = ?, "
                           "Address = ? where OddNumbers = ? and MachineNo = ?"),
            {text(info.courierNo), text(info.courierName), text(info.customer), text(info.tel),
             text(info.mobile), text(info.address), info.oddNumbers, machineNo}))
        return writeFailure();
    // For a known customer this is the step that replaces telephone and address, since
    // AddDeliveryCustomer does not change an existing row. The name is trimmed as it was for the
    // insert; otherwise a trailing blank would keep the row from being found.
    if (!ExecSql(QStringLiteral("update kh set Tel = ?, MobileTel = ?, Address = ? where khNames = ?"),
                 {text(info.tel), text(info.mobile), text(info.address), text(info.customer)}))
        return writeFailure();
    return tx.value().commit();
}
