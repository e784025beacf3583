/*
 * Reads the card types, the settings of one type and a salesman's name from the local database for
 * issuing cards. Each function passes a failed query on as a failure, while the two single
 * look-ups report a missing row as a success holding an empty optional, so callers must test both
 * levels.
 */
#include "CardIssueData.h"

#include "untDataBase.h"

ResultOf<QStringList> CardTypeNames()
{
    auto q = OpenQuery(QStringLiteral("select CardType from ka"));
    if (!q)
        return q.result();
    QStringList names;
    TQuery& rows = *q.value();
    for (rows.first(); !rows.eof(); rows.next())
        names.append(rows.fieldString(QStringLiteral("CardType")));
    return names;
}

ResultOf<std::optional<CardTypeSettings>> CardTypeSettingsOf(const QString& cardType)
{
    auto q = OpenQuery(QStringLiteral("select * from ka where CardType = ?"), {cardType});
    if (!q)
        return q.result();
    const TQuery& r = *q.value();
    // An unknown card type is not an error here.
    if (r.isEmpty())
        return std::optional<CardTypeSettings>();
    CardTypeSettings s;
    s.recharge = r.fieldString(QStringLiteral("Recharge"));
    s.integral = r.fieldString(QStringLiteral("Integral"));
    s.discount = r.fieldString(QStringLiteral("Discount"));
    s.discountRate = r.fieldDouble(QStringLiteral("DiscountRate"));
    s.integralNumber = r.fieldDouble(QStringLiteral("IntegralNumber"));
    s.limitTime = r.fieldString(QStringLiteral("LimitTime"));
    s.time = r.fieldInteger(QStringLiteral("Time"));
    s.memberPrice = r.fieldString(QStringLiteral("MemberPrice"));
    return std::optional<CardTypeSettings>(s);
}

// Should a number occur more than once, the row with the lowest zj gives the name.
ResultOf<std::optional<QString>> SalesmanName(const QString& businessNo)
{
    auto q = OpenQuery(QStringLiteral("select BusinessMan from ywy where BusinessNo = ? order by zj"),
                       {businessNo});
    if (!q)
        return q.result();
    const TQuery& r = *q.value();
    if (r.isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r.fieldString(QStringLiteral("BusinessMan")));
}
