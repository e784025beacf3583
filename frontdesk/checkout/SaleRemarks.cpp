/*
 * Reads the remark words and reads or writes one remark shared by a sale's open lines. A caller
 * starts from SaleRemark, adds words with WithRemarkWord and stores the outcome with
 * SetSaleRemark.
 */
#include "SaleRemarks.h"

#include "untDataBase.h"

ResultOf<QList<TRemarkWord>> RemarkWords()
{
    TQuery words(QStringLiteral("select SerialNumber, Names from kw order by SerialNumber"), {});
    if (Result opened = words.open(); !opened)
        return opened;
    QList<TRemarkWord> list;
    for (words.first(); !words.eof(); words.next())
        list.append(
            {words.fieldString(QStringLiteral("SerialNumber")), words.fieldString(QStringLiteral("Names"))});
    return list;
}

ResultOf<QString> SaleRemark(const QString& oddNumbers)
{
    // The lines may differ; max settles on one value.
    return GetFieldString(QStringLiteral("select max(OrderRemarks) as zdbz from xsmx where Checkout = 0 and "
                                         "OddNumbers = ?"),
                          {oddNumbers}, QStringLiteral("zdbz"));
}

QString WithRemarkWord(const QString& remark, const QString& word)
{
    return remark + word + u' ';
}

Result SetSaleRemark(const QString& oddNumbers, const QString& remark)
{
    // Trimming drops the blank that WithRemarkWord leaves after the last word.
    if (!ExecSql(QStringLiteral("update xsmx set OrderRemarks = ? where Checkout = 0 and OddNumbers = ?"),
                 {remark.trimmed(), oddNumbers}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return Result::success();
}
