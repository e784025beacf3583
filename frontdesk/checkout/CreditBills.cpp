/*
 * Lists debts, the settled fkd rows paid by credit, lets the cashier tick them and records their
 * repayment in full or in part. CreditCondition builds one SQL condition with its values, and
 * listing, ticking, counting, totalling and settling the ticked rows all take it, so they work on
 * the same selection. The ticks live in the IsSelected column of the database, not in memory. A
 * repaid row gets another payment method and so drops out of the condition. Both settlements write
 * inside a transaction, so the payment rows and the notes on the sale lines change together.
 */
#include "CreditBills.h"

#include "Clock.h"
#include "FkdData.h"
#include "GlobalVal.h"

#include <QSet>

namespace {

// Its one placeholder takes FkdText::Credit, which must therefore be the first value of a
// condition built on it.
const QString DebtCondition = QStringLiteral("PaymentMethod = ? AND Checkout = 1");

// Ends in a space so that a WHERE clause can be appended directly. The aliases are the field names
// of the result.
const QString LineColumns = QStringLiteral(
    "SELECT OddNumbers AS \"单号\", SerialNumber AS \"桌帐编号\", ProductNo AS \"商品号\", ProductName AS \"品名\", "
    "Number AS \"数量\", Unit AS \"单位\", Price AS \"单价\", Money AS \"金额\", PaidIn AS \"实收\" FROM xsmx ");

QString dateText(const QDateTime& moment) { return moment.date().toString(QStringLiteral("yyyy-MM-dd")); }

// Reads the current row without moving the query, and needs the columns that CreditRows selects.
TCreditRow creditRow(const TQuery& q)
{
    TCreditRow row;
    row.zj = q.value(QStringLiteral("zj")).toLongLong();
    row.DeskNo = q.fieldString(QStringLiteral("DeskNo"));
    row.OddNumbers = q.fieldString(QStringLiteral("OddNumbers"));
    row.PaymentMethod = q.fieldString(QStringLiteral("PaymentMethod"));
    row.PaymentMoney = q.fieldMoney(QStringLiteral("PaymentMoney"));
    row.PaymentTime = q.fieldString(QStringLiteral("PaymentTime"));
    row.Customer = q.fieldString(QStringLiteral("Customer"));
    row.StartTime = q.fieldString(QStringLiteral("StartTime"));
    row.Flag = q.fieldString(QStringLiteral("Flag"));
    row.IsSelected = q.fieldInteger(QStringLiteral("IsSelected"));
    return row;
}

Result failed(const QString& what) { return Result::failure(what + QStringLiteral("失败")); }

// Appends "欠款收款:" + method + ";" to the lines of the bills; they are uploaded again.
Result markLinesRepaid(const QStringList& bills, const QString& method)
{
    // An empty list would produce "IN ()", which is not valid SQL in common engines.
    if (bills.isEmpty())
        return Result::success();
    // The note is bound first because its placeholder stands in the SET part, then one value
    // follows for each bill.
    SqlParams params{QString(CreditText::Repaid + method + QStringLiteral(";"))};
    for (const QString& bill : bills)
        params << bill;
    // COALESCE is needed because joining text to a NULL gives NULL, which would lose the note on a
    // line that has no MethodPayment yet.
    if (!ExecSql(QStringLiteral("UPDATE xsmx SET MethodPayment = COALESCE(MethodPayment, '') || ?, ReturnPut = NULL "
                                "WHERE OddNumbers IN (") +
                     SqlPlaceholders(bills.size()) + QStringLiteral(")"),
                 params))
        return failed(QStringLiteral("更新销售明细"));
    return Result::success();
}

} // namespace

// Only run mode "n" ties settlement to one machine, the one numbered GstrWorkstationNo; in other
// modes the check passes everywhere.
Result CanSettleCreditsHere()
{
    if (GstrRunMode == QStringLiteral("n") && GstrMachineNo != GstrWorkstationNo)
        return Result::failure(QStringLiteral("欠款结算") + GstrWorkstationNo + QStringLiteral("号机上使用！"));
    return Result::success();
}

// Refuses a reversed date range and, for a search, a blank text. The values are in placeholder
// order: the credit method, the two ends of the range, then the search pattern if there is one.
ResultOf<TCreditCondition> CreditCondition(const TCreditFilter& filter)
{
    if (filter.from > filter.to)
        return Result::failure(QStringLiteral("日期范围有误"));
    TCreditCondition condition;
    condition.sql = DebtCondition + QStringLiteral(" AND PaymentTime >= ? AND PaymentTime <= ?");
    // The range covers both end days in full, so the same date twice selects that whole day.
    condition.params = {FkdText::Credit, QString(filter.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")),
                        QString(filter.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"))};
    if (filter.search == TCreditSearch::All)
        return condition;
    const QString text = filter.text.trimmed();
    // A blank text would become the pattern "%%", which matches every row whose column is not
    // NULL.
    if (text.isEmpty())
        return Result::failure(QStringLiteral("请输入查询内容"));
    // The column is one of two fixed names and can be joined into the SQL; the typed text is bound
    // as a value instead.
    const QString column = filter.search == TCreditSearch::Bill ? QStringLiteral("OddNumbers") : QStringLiteral("Customer");
    condition.sql += QStringLiteral(" AND LOWER(") + column + QStringLiteral(") LIKE LOWER(?) ESCAPE '\\'");
    condition.params << QString(QStringLiteral("%") + LikeLiteral(text) + QStringLiteral("%"));
    // Tells CreditRows to sort by opening time rather than payment time.
    condition.searching = true;
    return condition;
}

ResultOf<QList<TCreditRow>> CreditRows(const TCreditCondition& condition)
{
    // In both orders zj settles ties, so rows with equal times keep their places between
    // refreshes.
    auto q = OpenQuery(QStringLiteral("SELECT zj, DeskNo, OddNumbers, PaymentMethod, PaymentMoney, PaymentTime, Customer, "
                                      "StartTime, Flag, IsSelected FROM fkd WHERE ") +
                           condition.sql +
                           (condition.searching ? QStringLiteral(" ORDER BY StartTime, zj") : QStringLiteral(" ORDER BY PaymentTime, zj")),
                       condition.params);
    if (!q)
        return q.result();
    QList<TCreditRow> rows;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        rows << creditRow(r);
    return rows;
}

ResultOf<std::unique_ptr<TQuery>> CreditBillLines(const QString& oddNumbers)
{
    return OpenQuery(LineColumns + QStringLiteral("WHERE OddNumbers = ? ORDER BY zj"), {oddNumbers});
}

ResultOf<std::unique_ptr<TQuery>> TickedCreditLines(const TCreditCondition& condition)
{
    // IN lists a bill's lines once even when several of its debt rows are ticked. The placeholders
    // all stand inside the subquery, so the condition's values fit unchanged.
    return OpenQuery(LineColumns + QStringLiteral("WHERE OddNumbers IN (SELECT OddNumbers FROM fkd WHERE IsSelected = 1 AND ") +
                         condition.sql + QStringLiteral(") ORDER BY zj"),
                     condition.params);
}

// Clears the ticks of all debts, whatever the date range or search, so none outside the current
// list stays ticked.
Result ClearCreditTicks()
{
    if (!ExecSql(QStringLiteral("UPDATE fkd SET IsSelected = 0 WHERE ") + DebtCondition, {FkdText::Credit}))
        return failed(QStringLiteral("清除勾选"));
    return Result::success();
}

Result FlipCreditTick(qint64 zj)
{
    // A NULL IsSelected falls to the ELSE branch and becomes 1, so a row that was never ticked
    // counts as unticked.
    if (!ExecSql(QStringLiteral("UPDATE fkd SET IsSelected = CASE WHEN IsSelected = 1 THEN 0 ELSE 1 END WHERE zj = ?"), {zj}))
        return failed(QStringLiteral("勾选"));
    return Result::success();
}

Result SetCreditTicks(const TCreditCondition& condition, bool ticked)
{
    // Ticking binds 1 and 0, unticking 0 and 1: the new value, then the one a row must have now.
    // Rows already in the wanted state are not written.
    SqlParams params{ticked ? 1 : 0, ticked ? 0 : 1};
    params << condition.params;
    if (!ExecSql(QStringLiteral("UPDATE fkd SET IsSelected = ? WHERE COALESCE(IsSelected, 0) = ? AND ") + condition.sql, params))
        return failed(QStringLiteral("勾选"));
    return Result::success();
}

// Counts payment rows, not bills: a bill with two ticked debts counts twice.
ResultOf<int> TickedCreditCount(const TCreditCondition& condition)
{
    return GetFieldInteger(QStringLiteral("SELECT COUNT(*) AS n FROM fkd WHERE IsSelected = 1 AND ") + condition.sql,
                           condition.params, QStringLiteral("n"));
}

ResultOf<Currency> TickedCreditTotal(const TCreditCondition& condition)
{
    auto q = OpenQuery(QStringLiteral("SELECT SUM(PaymentMoney) AS s FROM fkd WHERE IsSelected = 1 AND ") + condition.sql,
                       condition.params);
    if (!q)
        return q.result();
    return q.value()->fieldMoney(QStringLiteral("s"));
}

// Settles what is ticked in the database at this moment within the condition, so a row ticked
// outside the range or search stays a debt. Errors return before the commit.
Result SettleTickedCredits(const TCreditCondition& condition, const QString& method, const QDateTime& now)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto ticked = OpenQuery(QStringLiteral("SELECT zj, OddNumbers FROM fkd WHERE IsSelected = 1 AND ") + condition.sql +
                                QStringLiteral(" ORDER BY zj"),
                            condition.params);
    if (!ticked)
        return ticked.result();
    QStringList bills;
    QSet<QString> seen;
    for (TQuery& r = *ticked.value(); !r.eof(); r.next()) {
        const QString bill = r.fieldString(QStringLiteral("OddNumbers"));
        // A bill can have several debt rows, but its lines must get the repayment note only once,
        // so each number is collected a single time, in zj order.
        if (!seen.contains(bill)) {
            seen.insert(bill);
            bills << bill;
        }
        // The right-hand sides of an UPDATE read the old row, so ArrearsPaymentTime receives the
        // time of the original credit although PaymentTime is replaced in the same statement.
        if (!ExecSql(QStringLiteral("UPDATE fkd SET PaymentMethod = ?, Remarks = COALESCE(Remarks, '') || ?, "
                                    "ArrearsPaymentTime = PaymentTime, PaymentTime = ?, ReturnPut = NULL WHERE zj = ?"),
                     {QString(CreditText::Repaid + method), QString(QStringLiteral(" ") + CreditText::RepaidOn + dateText(now)),
                      Clock::toText(now), r.value(QStringLiteral("zj"))}))
            return failed(QStringLiteral("欠款结算"));
    }
    if (Result lines = markLinesRepaid(bills, method); !lines)
        return lines;
    return tx.value().commit();
}

// Settles one debt by the amount paid: wholly when it covers the debt, otherwise by splitting the
// row in two. The result tells the caller which of the two happened.
ResultOf<TCreditPart> SettleCreditPart(qint64 zj, const QString& method, Currency paid, const QDateTime& now)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto debt = OpenQuery(QStringLiteral("SELECT * FROM fkd WHERE zj = ?"), {zj});
    if (!debt)
        return debt.result();
    const TQuery& row = *debt.value();
    // The debt is checked again inside the transaction because it may have been settled since the
    // list was loaded. isEmpty comes first so that the fields are read only from an existing row.
    if (row.isEmpty() || row.fieldString(QStringLiteral("PaymentMethod")).trimmed() != FkdText::Credit ||
        row.fieldInteger(QStringLiteral("Checkout")) != 1)
        return Result::failure(QStringLiteral("此欠款单已经结帐！"));
    const Currency owed = row.fieldMoney(QStringLiteral("PaymentMoney"));
    const QString bill = row.fieldString(QStringLiteral("OddNumbers"));
    TCreditPart outcome = TCreditPart::Whole;
    // Paying more than is owed also settles the whole: with 80 owed and 100 paid, the row keeps
    // its PaymentMoney of 80.
    if (owed <= paid) {
        if (!ExecSql(QStringLiteral("UPDATE fkd SET PaymentMethod = ?, Remarks = COALESCE(Remarks, '') || ?, PaymentTime = ?, "
                                    "ReturnPut = NULL WHERE zj = ?"),
                     {QString(CreditText::Repaid + method), QString(QStringLiteral(" ") + CreditText::RepaidOn + dateText(now)),
                      Clock::toText(now), zj}))
            return failed(QStringLiteral("欠款结算"));
        if (Result lines = markLinesRepaid({bill}, method); !lines)
            return lines;
    } else {
        outcome = TCreditPart::Part;
        // With 100 owed and 30 paid, this row drops to 70 and remains a debt, and the new row
        // below carries the 30, so the bill's payments still add up to 100. The sale lines get
        // their note only when the rest is settled.
        if (!ExecSql(QStringLiteral("UPDATE fkd SET PaymentMoney = ?, ReturnPut = NULL WHERE zj = ?"),
                     {(owed - paid).toDbValue(), zj}))
            return failed(QStringLiteral("欠款结算"));
        TfkdData part;
        part.strDeskNo = row.fieldString(QStringLiteral("DeskNo"));
        part.strOddNumbers = bill;
        part.strPaymentMethod = CreditText::Repaid + method;
        part.douPaymentMoney = paid;
        part.strPaymentTime = Clock::toText(now);
        part.strFlag = FkdText::Payment;
        // Marked as settled from the start, so it does not count among the open payment rows of a
        // checkout.
        part.intCheckout = 1;
        // Customer, opening time, cashier and machine are taken over from the debt row, not from
        // the current login.
        part.strCustomer = row.fieldString(QStringLiteral("Customer"));
        part.strStartTime = row.fieldString(QStringLiteral("StartTime"));
        part.strCashierNo = row.fieldString(QStringLiteral("CashierNo"));
        part.strCashierName = row.fieldString(QStringLiteral("CashierName"));
        part.strMachineNo = row.fieldString(QStringLiteral("MachineNo"));
        part.strRemarks = CreditText::RepaidOn + dateText(now);
        auto key = AppendFkdRow(part);
        if (!key)
            return key.result();
        // Set by a separate update, using the key that AppendFkdRow returned for the new row.
        if (!ExecSql(QStringLiteral("UPDATE fkd SET ArrearsPaymentTime = ? WHERE zj = ?"), {Clock::toText(now), key.value()}))
            return failed(QStringLiteral("欠款结算"));
    }
    // The outcome is reported only after the commit succeeded; a failed commit returns its own
    // error.
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return outcome;
}
