/*
 * Moves payment rows between the fkd table and the program's records. Writing goes through one
 * column list and one value list that are paired by position, and the insert gives back the new
 * row's zj. Reading runs a query and turns each row into a TPaymentRow; a database failure is
 * handed to the caller, while no rows gives an empty list.
 */
#include "FkdData.h"

#include "untDataBase.h"

namespace {

// Empty text becomes an invalid QVariant so that it is bound as NULL; an empty string would be a
// different value to SQL.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

const QStringList& FkdColumns()
{
    // The order here must match FkdValues entry for entry: a column added or moved in only one of
    // them would put values under the wrong names.
    static const QStringList columns = {
        QStringLiteral("DeskNo"),        QStringLiteral("OddNumbers"),     QStringLiteral("PaymentMethod"),
        QStringLiteral("PaymentMoney"),  QStringLiteral("PaymentTime"),    QStringLiteral("Flag"),
        QStringLiteral("Checkout"),      QStringLiteral("Customer"),       QStringLiteral("MemberNo"),
        QStringLiteral("MemberCardNo"),  QStringLiteral("MemberDiscount"), QStringLiteral("MemberIntegral"),
        QStringLiteral("StartTime"),     QStringLiteral("CashierNo"),      QStringLiteral("CashierName"),
        QStringLiteral("MachineNo"),     QStringLiteral("Remarks"),        QStringLiteral("BranchNo"),
        QStringLiteral("BranchName"),    QStringLiteral("BranchPwd"),      QStringLiteral("ReturnPut")};
    return columns;
}

QVariantList FkdValues(const TfkdData& row)
{
    return {row.strDeskNo,
            row.strOddNumbers,
            row.strPaymentMethod,
            row.douPaymentMoney.toDbValue(),
            row.strPaymentTime,
            row.strFlag,
            row.intCheckout,
            row.strCustomer,
            row.strMemberNo,
            row.strMemberCardNo,
            row.douMemberDiscount,
            row.douMemberIntegral.toDbValue(),
            row.strStartTime,
            row.strCashierNo,
            row.strCashierName,
            row.strMachineNo,
            row.strRemarks,
            row.strBranchNo,
            row.strBranchName,
            row.strBranchPwd,
            textOrNull(row.strReturnPut)};
}

ResultOf<qint64> AppendFkdRow(const TfkdData& row)
{
    // Built once, on the first call. The placeholder count comes from the column list, so 21
    // columns give 21 placeholders.
    static const QString sql = QStringLiteral("insert into fkd (") + FkdColumns().join(u',') +
                               QStringLiteral(") values (") + SqlPlaceholders(FkdColumns().size()) +
                               QStringLiteral(") returning zj");
    return InsertReturningKey(sql, FkdValues(row));
}

void SetPaymentList(TQuery& query, const QString& deskNo, const QString& oddNumbers)
{
    // An open row (Checkout 0) is listed whatever its Flag, a settled one only as "付款" or "部分付款".
    // So a "找零" row with Checkout 1 drops out, while the same row with Checkout 0 stays.
    query.setSql(QStringLiteral("select * from fkd where DeskNo = ? and OddNumbers = ? and "
                                "(Flag = ? or Flag = ? or Checkout = 0) order by zj"),
                 {deskNo, oddNumbers, FkdText::PartPayment, FkdText::Payment});
}

TPaymentRow PaymentRowFromQuery(const TQuery& row)
{
    TPaymentRow r;
    r.zj = row.value(QStringLiteral("zj")).toLongLong();
    r.PaymentMethod = row.fieldString(QStringLiteral("PaymentMethod"));
    r.PaymentMoney = row.fieldMoney(QStringLiteral("PaymentMoney"));
    r.Flag = row.fieldString(QStringLiteral("Flag"));
    r.Checkout = row.fieldInteger(QStringLiteral("Checkout"));
    r.Customer = row.fieldString(QStringLiteral("Customer"));
    r.MemberNo = row.fieldString(QStringLiteral("MemberNo"));
    r.MemberCardNo = row.fieldString(QStringLiteral("MemberCardNo"));
    // A NULL rate is read as 1, no discount, the same default the record starts with.
    r.MemberDiscount =
        row.value(QStringLiteral("MemberDiscount")).isNull() ? 1.0 : row.fieldDouble(QStringLiteral("MemberDiscount"));
    r.MemberIntegral = row.fieldMoney(QStringLiteral("MemberIntegral"));
    return r;
}

ResultOf<QList<TPaymentRow>> PaymentList(const QString& deskNo, const QString& oddNumbers)
{
    TQuery list;
    SetPaymentList(list, deskNo, oddNumbers);
    Result opened = list.open();
    if (!opened)
        return opened;
    QList<TPaymentRow> rows;
    for (list.first(); !list.eof(); list.next())
        rows.append(PaymentRowFromQuery(list));
    return rows;
}

ResultOf<QStringList> ReceptionMethods()
{
    // Ordered by zj, so the names come in key order rather than by name.
    TQuery methods(QStringLiteral("select PaymentMethod from fkfs where ReceptionUse = ? order by zj"), {1});
    Result opened = methods.open();
    if (!opened)
        return opened;
    QStringList names;
    for (methods.first(); !methods.eof(); methods.next())
        names.append(methods.fieldString(QStringLiteral("PaymentMethod")).trimmed());
    return names;
}
