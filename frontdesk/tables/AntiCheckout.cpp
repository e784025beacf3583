/*
 * Reads what is needed to take back a settlement and carries it out in the local database. The
 * readers supply the totals, the bill's data and the administrator that make up a
 * TAntiCheckoutRequest. ReopenSettledBill makes its writes from that request in one transaction
 * and changes the desk record only after the commit. RefreshDeskConsumption takes the bill number
 * from the desk record, so it belongs after the reopening.
 */
#include "AntiCheckout.h"

#include "AdminCheck.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "ShopSchema.h"
#include "untDataBase.h"

namespace {

// Shared by the count in ReadAntiCheckoutBill and the deletion in ReopenSettledBill, so the rows
// that set memberLog are the kind that gets deleted. It takes one parameter, the bill number. The
// parentheses matter: AND binds tighter than OR, so without them the consumption rows of other
// bills would match too.
const QString MemberLogFilter =
    QStringLiteral("OddNumbers = ? AND (Operate = '积分抵现' OR Operate = '消费')");

Result writeFailure()
{
    return Result::failure(QStringLiteral("反结账写入数据库失败"));
}

} // namespace

ResultOf<TAntiCheckoutTotals> SettledBillTotals(const QString& serialNumber, const QString& oddNumbers)
{
    // An aggregate without GROUP BY yields one row even when no line matches, so the fields are
    // read without an end check.
    auto sums =
        OpenQuery(QStringLiteral("SELECT sum(Number) AS n, sum(PaidIn) AS p FROM xsmx WHERE SerialNumber = ? "
                                 "AND OddNumbers = ? AND Checkout = 1"),
                  {serialNumber, oddNumbers});
    if (!sums)
        return sums.result();
    const TQuery& row = *sums.value();
    return TAntiCheckoutTotals{row.fieldMoney(QStringLiteral("n")), row.fieldMoney(QStringLiteral("p"))};
}

ResultOf<TAntiCheckoutBill> ReadAntiCheckoutBill(const QString& serialNumber, const QString& oddNumbers)
{
    auto log = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM czjl WHERE ") + MemberLogFilter,
                               {oddNumbers}, QStringLiteral("n"));
    if (!log)
        return log.result();
    // Each max ignores NULL and ranks an empty text lowest, so one filled line is enough: member
    // numbers '' and 'M7' give 'M7'. In the same way upload marks '0' and '1' give '1', and the
    // whole bill counts as uploaded when a single line was.
    auto lines =
        OpenQuery(QStringLiteral("SELECT max(MemberNo) AS m, max(StartTime) AS s, max(GuestNumber) AS g, "
                                 "max(ServicerNo) AS sn, max(ServicerName) AS sm, max(ReturnPut) AS r "
                                 "FROM xsmx WHERE SerialNumber = ? AND OddNumbers = ? AND Checkout = 1"),
                  {serialNumber, oddNumbers});
    if (!lines)
        return lines.result();
    const TQuery& row = *lines.value();
    TAntiCheckoutBill bill;
    bill.memberNo = row.fieldString(QStringLiteral("m")).trimmed();
    bill.startTime = row.fieldString(QStringLiteral("s"));
    bill.guestNumber = row.fieldInteger(QStringLiteral("g"));
    bill.servicerNo = row.fieldString(QStringLiteral("sn"));
    bill.servicerName = row.fieldString(QStringLiteral("sm"));
    bill.returnPut = row.fieldString(QStringLiteral("r")).trimmed();
    bill.memberLog = log.value() > 0;
    return bill;
}

ResultOf<TAdministrator> SignInAdministrator(const QString& loginName, const QString& password)
{
    // The check comes first and its failure is returned with its own message. The query after it
    // fetches the names as stored, which later go into the log row.
    if (Result checked = CheckAdministrator(loginName, password); !checked)
        return checked;
    auto row =
        OpenQuery(QStringLiteral("SELECT LoginName, UserName FROM czy WHERE LoginName = ? AND Pwd = ? AND "
                                 "Level = ?"),
                  {loginName.trimmed(), AdminPasswordDigest(password.trimmed()), 2});
    if (!row)
        return row.result();
    return TAdministrator{row.value()->fieldString(QStringLiteral("LoginName")),
                          row.value()->fieldString(QStringLiteral("UserName"))};
}

// There are three outcomes: a failure when the configured warehouse has no column, a success with
// an empty text when only the common stock is kept, and a success with the column's name. Callers
// must test the result before they test for an empty text.
ResultOf<QString> AntiCheckoutStockColumn()
{
    const QString warehouse = GstrOutboundWarehouse.trimmed();
    if (GintIsWarehouses != 1 || warehouse.isEmpty())
        return QString();
    // A column name cannot be bound as a parameter and ends up in the SQL text, so it is taken
    // from the schema lookup instead of being built here from the setting.
    const QString column = ShopSchema::warehouseStockColumn(warehouse);
    if (column.isEmpty())
        return Result::failure(QStringLiteral("商品表没有仓库") + warehouse +
                               QStringLiteral("的库存，无法反结账！"));
    return column;
}

Result ReopenSettledBill(TLstvData& desk, const TAntiCheckoutRequest& request)
{
    const QString serial = desk.strSerialNumber;
    const QString bill = request.oddNumbers;
    // Resolved before the transaction begins, so a refusal here leaves all rows as they are.
    auto stockColumn = AntiCheckoutStockColumn();
    if (!stockColumn)
        return stockColumn.result();

    // The lambda limits the life of the transaction. An early return destroys the guard without a
    // commit, so the writes are undone before the failure branch below runs its own update outside
    // the transaction.
    Result written = [&]() -> Result {
        auto tx = TransactionGuard::begin();
        if (!tx)
            return tx.result();
        auto lines = OpenQuery(QStringLiteral("SELECT ProductNo, Number FROM xsmx WHERE SerialNumber = ? AND "
                                              "OddNumbers = ? ORDER BY zj"),
                               {serial, bill});
        if (!lines)
            return lines.result();
        const QString stock = QStringLiteral("UPDATE sp SET Stock = Stock + ? WHERE ProductNo = ?");
        const QString column = stockColumn.value();
        // An empty statement stands for a shop with one stock, and the loop skips it.
        const QString warehouse = column.isEmpty()
                                      ? QString()
                                      : QStringLiteral("UPDATE sp SET ") + column + QStringLiteral(" = ") +
                                            column + QStringLiteral(" + ? WHERE ProductNo = ?");
        TQuery& rows = *lines.value();
        for (rows.first(); !rows.eof(); rows.next()) {
            // The quantity is added with its sign: a line of 2 raises the stock by 2, a return
            // line of -1 lowers it by 1. The same values serve both statements, as each takes the
            // quantity first and the product second.
            const SqlParams values{rows.fieldDouble(QStringLiteral("Number")),
                                   rows.fieldString(QStringLiteral("ProductNo"))};
            if (!ExecSql(stock, values) || (!warehouse.isEmpty() && !ExecSql(warehouse, values)))
                return writeFailure();
        }
        const TAntiCheckoutBill& b = request.bill;
        // The table's row is found by its serial number alone and gets its former start time,
        // waiter and guest count back from the data read before the reopening.
        if (!ExecSql(
                QStringLiteral("UPDATE zzgl SET OddNumbers = ?, Flag = ?, Status = ?, StartTime = ?, "
                               "ServicerNo = ?, ServicerName = ?, GuestNumber = ? WHERE SerialNumber = ?"),
                {bill, DeskState::Occupied, DeskState::statusText(DeskState::Occupied), b.startTime,
                 b.servicerNo, b.servicerName, b.guestNumber, serial}))
            return writeFailure();
        if (!ExecSql(QStringLiteral("DELETE FROM fkd WHERE DeskNo = ? AND OddNumbers = ? AND Checkout = 1"),
                     {serial, bill}))
            return writeFailure();
        // Undoes the discount by copying the undiscounted columns: a line with Money 40 and PaidIn
        // 36 gets PaidIn 40 again. Setting ReturnPut to '0' marks the lines as not uploaded.
        if (!ExecSql(QStringLiteral("UPDATE xsmx SET ReturnPut = '0', Checkout = 0, CheckoutTime = '', "
                                    "DiscountRate = 100, DiscountMoney = 0, DiscountYHMoney = 0, "
                                    "AfterDiscountPrice = Price, PaidIn = Money, MethodPayment = '' "
                                    "WHERE SerialNumber = ? AND OddNumbers = ? AND Checkout = 1"),
                     {serial, bill}))
            return writeFailure();
        // Must follow the update above, which has just given gift lines their full Money as
        // PaidIn; a gift worth 15 goes back to 0 here. It does not ask for Checkout = 1, because
        // that update has already set it to 0. LikeLiteral and the ESCAPE clause make the marker
        // match as plain text.
        if (!ExecSql(
                QStringLiteral("UPDATE xsmx SET PaidIn = 0 WHERE SerialNumber = ? AND OddNumbers = ? AND "
                               "ProductName LIKE ? ESCAPE '\\'"),
                {serial, bill,
                 QString(QLatin1Char('%') + LikeLiteral(QStringLiteral("(赠)")) + QLatin1Char('%'))}))
            return writeFailure();
        // The log takes the totals the dialog showed, since the updates above have already changed
        // PaidIn and a new sum would give the undiscounted amount.
        if (!InsertRecord(QStringLiteral("qxfjzjl"),
                          {QStringLiteral("DateTime"), QStringLiteral("Operation"),
                           QStringLiteral("DeskAccountNo"), QStringLiteral("DeskAccountName"),
                           QStringLiteral("OddNumbers"), QStringLiteral("OrderNumber"),
                           QStringLiteral("OrderMoney"), QStringLiteral("CashierNo"),
                           QStringLiteral("CashierName"), QStringLiteral("OperatorNo"),
                           QStringLiteral("OperatorName"), QStringLiteral("Remarks")},
                          {Clock::nowText(), QStringLiteral("整桌反结账"), serial, request.deskName, bill,
                           request.shown.number.toDbValue(), request.shown.paidIn.toDbValue(), GstrCashierNo,
                           GstrCashierName, request.admin.loginName, request.admin.userName, QString()}))
            return writeFailure();
        if (!ExecSql(QStringLiteral("DELETE FROM czjl WHERE ") + MemberLogFilter, {bill}))
            return writeFailure();
        // The result of the commit becomes the result of the lambda, so a failed commit is handled
        // like any failed write.
        return tx.value().commit();
    }();

    if (!written) {
        // The cloud may no longer hold the bill: the upload sends it again.
        if (!ExecSql(QStringLiteral(
                         "UPDATE xsmx SET ReturnPut = '0' WHERE SerialNumber = ? AND OddNumbers = ? AND "
                         "Checkout = 1"),
                     {serial, bill}))
            return Result::failure(written.message() + QStringLiteral("，上传标记未能恢复"));
        return written;
    }

    // The bill is already reopened at this point, so a failed read is no failure of the whole; the
    // record then keeps its former WaterNo.
    auto water = GetFieldInteger(QStringLiteral("SELECT WaterNo FROM zzgl WHERE SerialNumber = ?"), {serial},
                                 QStringLiteral("WaterNo"));
    if (water)
        desk.intWaterNo = water.value();
    desk.strOddNumbers = bill;
    desk.intFlag = DeskState::Occupied;
    desk.strStatus = DeskState::statusText(DeskState::Occupied);
    desk.strStartTime = request.bill.startTime;
    desk.strServicerNo = request.bill.servicerNo;
    desk.strServicerName = request.bill.servicerName;
    desk.intGuestNumber = request.bill.guestNumber;
    return Result::success();
}

Result RefreshDeskConsumption(TLstvData& desk)
{
    // Sums by bill number only, so settled and open lines both count.
    auto sum = OpenQuery(QStringLiteral("SELECT sum(Money) AS m FROM xsmx WHERE OddNumbers = ?"),
                         {desk.strOddNumbers});
    if (!sum)
        return sum.result();
    // The record takes the sum before the table's row is written, so it holds the new value even
    // when the update fails.
    desk.douConsumption = sum.value()->fieldMoney(QStringLiteral("m"));
    if (!ExecSql(QStringLiteral("UPDATE zzgl SET Consumption = ? WHERE SerialNumber = ?"),
                 {desk.douConsumption.toDbValue(), desk.strSerialNumber}))
        return Result::failure(QStringLiteral("更新桌帐失败"));
    return Result::success();
}

ResultOf<QList<TSettledBillRow>> SettledBillsOfLastDay(const QString& serialNumber, const QDateTime& now)
{
    // Both bounds are inclusive: at 10:00 on the 5th the window opens at 10:00 on the 4th. The
    // condition applies to lines before they are grouped, so a bill's sums cover just those of its
    // lines whose own StartTime lies in the window.
    auto bills = OpenQuery(
        QStringLiteral(
            "SELECT max(OddNumbers) AS o, max(SerialNumber) AS s, sum(Number) AS n, sum(PaidIn) AS p, "
            "max(PriceMode) AS m, max(ReturnPut) AS r FROM xsmx WHERE Checkout = 1 AND SerialNumber = ? "
            "AND StartTime >= ? AND StartTime <= ? GROUP BY OddNumbers ORDER BY max(OddNumbers)"),
        {serialNumber, Clock::toText(now.addDays(-1)), Clock::toText(now)});
    if (!bills)
        return bills.result();
    QList<TSettledBillRow> rows;
    TQuery& q = *bills.value();
    for (q.first(); !q.eof(); q.next())
        rows.append({q.fieldString(QStringLiteral("o")).trimmed(), q.fieldString(QStringLiteral("s")),
                     q.fieldMoney(QStringLiteral("n")), q.fieldMoney(QStringLiteral("p")),
                     q.fieldString(QStringLiteral("m")).trimmed(), q.fieldString(QStringLiteral("r"))});
    return rows;
}
