#pragma once

// What the tests of both first-run guides share: the logged-in cashier, a clock set to the demo bill's start,
// and the rows of a bill read back by column.

#include "Clock.h"
#include "Currency.h"
#include "GlobalVal.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QDateTime>
#include <QVariantMap>

#include <gtest/gtest.h>

inline const QDateTime Opened(QDate(2026, 3, 2), QTime(11, 30, 0));
inline const QDateTime Settled(QDate(2026, 3, 2), QTime(12, 10, 5));

inline void logInAsCashier()
{
    GstrCashierNo = QStringLiteral("001");
    GstrCashierName = QStringLiteral("张丽");
    GstrMachineNo = QStringLiteral("002");
    GintOrderTimes = 1;
    GstrOrderTime = QStringLiteral("2026-03-02 11:00:00");
}

// The bill's lines as rows of column values, by zj.
inline QList<QVariantMap> linesOf(const QString& bill, const QString& table = QStringLiteral("xsmx"))
{
    QList<QVariantMap> out;
    auto rows = OpenQuery(QStringLiteral("select * from ") + table +
                              QStringLiteral(" where OddNumbers = ? order by zj"),
                          {bill});
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    if (!rows)
        return out;
    TQuery& q = *rows.value();
    for (q.first(); !q.eof(); q.next()) {
        QVariantMap row;
        for (const QString& field : q.fieldNames())
            row.insert(field.toLower(), q.value(field));
        out.append(row);
    }
    return out;
}

inline QString text(const QVariantMap& row, const char* column)
{
    return row.value(QString::fromLatin1(column).toLower()).toString();
}

inline Currency money(const QVariantMap& row, const char* column)
{
    return Currency::fromVariant(row.value(QString::fromLatin1(column).toLower()));
}

class GuideBillTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        logInAsCashier();
        Clock::setFixed(Opened);
    }
    void TearDown() override
    {
        Clock::clearFixed();
        ShopDbTest::TearDown();
    }
};
