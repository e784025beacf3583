/*
 * Stores one remark on the open lines of a bill and tells whether the bill still has open lines
 * that were not sent. The check also filters by table number, whereas WriteOrderRemarks goes by
 * bill number alone.
 */
#include "OrderRemark.h"

#include "untDataBase.h"

ResultOf<bool> BillHasUnsentOpenLinesAtDesk(const QString& serialNumber, const QString& oddNumbers)
{
    auto count = GetFieldInteger(QStringLiteral("select count(*) as n from xsmx where SerialNumber = ? and "
                                                "OddNumbers = ? and IsOrder <> 1 and Checkout = 0"),
                                 {serialNumber, oddNumbers}, QStringLiteral("n"));
    if (!count)
        return count.result();
    return count.value() > 0;
}

Result WriteOrderRemarks(const QString& oddNumbers, const QString& remark, bool unsentOnly)
{
    QString sql = QStringLiteral("update xsmx set OrderRemarks = ? where OddNumbers = ? and Checkout = 0");
    // Repeats the check's condition in the update itself, so a line sent in between is left alone.
    if (unsentOnly)
        sql += QStringLiteral(" and IsOrder <> 1");
    if (!ExecSql(sql, {remark, oddNumbers}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return Result::success();
}
