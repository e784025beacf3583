/*
 * Keeps the list of sold-out dishes in gqsp, one row per mark, dated with the day it was made. A
 * dish is picked from a query over sp and inserted under today's date; the list shows today's rows
 * only, and the purge removes those of earlier days. All of them take the date from todayText, so
 * they agree on its form.
 */
#include "SoldOutList.h"

#include "Clock.h"
#include "untDataBase.h"

namespace {

QString todayText()
{
    // In this form text order is also date order: "2024-09-30" comes before "2024-10-01".
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

} // namespace

TSoldOutDish SoldOutDishFromQuery(const TQuery& spRow)
{
    return {spRow.fieldString(QStringLiteral("ProductNo")), spRow.fieldString(QStringLiteral("ProductName")),
            spRow.fieldString(QStringLiteral("Mnemonic")), spRow.fieldString(QStringLiteral("Unit"))};
}

Result PurgeEarlierSoldOut()
{
    return ExecSql(QStringLiteral("delete from gqsp where StartTime < ?"), {todayText()}) ? Result::success()
                                                                                          : updateFailure();
}

void SetTodaySoldOut(TQuery& query)
{
    query.setSql(QStringLiteral("select * from gqsp where StartTime = ? order by ProductNo, zj"),
                 {todayText()});
}

Result MarkSoldOut(const TSoldOutDish& dish)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // The count ignores the date, so a row left from an earlier day also blocks a new mark until
    // PurgeEarlierSoldOut has removed it.
    auto listed = GetFieldInteger(QStringLiteral("select count(*) as n from gqsp where ProductNo = ?"),
                                  {dish.ProductNo}, QStringLiteral("n"));
    if (!listed)
        return listed.result();
    // Refused before the insert and without a commit, as nothing has been written.
    if (listed.value() > 0)
        return Result::failure(SoldOutText::AlreadyListed);
    const bool inserted = InsertRecord(
        QStringLiteral("gqsp"),
        {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Abbreviation"),
         QStringLiteral("Unit"), QStringLiteral("CountNumber"), QStringLiteral("CountMethod"),
         QStringLiteral("StartTime"), QStringLiteral("OverTime"), QStringLiteral("Remarks")},
        {dish.ProductNo, dish.ProductName, dish.Abbreviation, dish.Unit, 0, SoldOutText::CountMethod,
         todayText(), QString(), QString()});
    if (!inserted)
        return updateFailure();
    return tx.value().commit();
}

Result UnmarkSoldOut(qint64 key)
{
    // Deleting a key that matches no row is not told apart from a real removal; only a failed
    // statement gives an error.
    return ExecSql(QStringLiteral("delete from gqsp where zj = ?"), {key}) ? Result::success()
                                                                           : updateFailure();
}
