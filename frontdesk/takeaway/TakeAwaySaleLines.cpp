/*
 * Builds the two line queries of a sale and zeroes the money of its set-meal content lines.
 */
#include "TakeAwaySaleLines.h"

#include "untDataBase.h"

QString TakeAwayShownLinesSql()
{
    // Without coalesce a null PriceMode would make the comparison null and drop the line from the
    // list.
    return QStringLiteral("select * from xsmx where coalesce(PriceMode, '') <> '网络订单' and Checkout = 0 "
                          "and OddNumbers = ? order by zj");
}

QString TakeAwayOpenLinesSql()
{
    return QStringLiteral("select * from xsmx where Checkout = 0 and OddNumbers = ? order by zj");
}

Result ZeroTakeAwaySetMealContents(const QString& oddNumbers)
{
    // The wildcard stands only in front, so the name must end in the mark; LikeLiteral keeps the
    // mark itself literal.
    if (!ExecSql(QStringLiteral("update xsmx set Price = 0, Money = 0, AfterDiscountPrice = 0, DiscountRate = 100, "
                                "DiscountYHMoney = 0, DiscountMoney = 0, PaidIn = 0 where OddNumbers = ? and "
                                "Checkout = 0 and PriceMode = '套餐' and ProductName like ? escape '\\'"),
                 {oddNumbers.trimmed(), QString(u'%' + LikeLiteral(QStringLiteral("(套)")))}))
        return Result::failure(QStringLiteral("套餐内容整理失败！"));
    return Result::success();
}
