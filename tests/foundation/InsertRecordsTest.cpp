/*
 * Checks that InsertRecords writes either all its rows or none. Each test works on the printer
 * table dyj and reads it back as one text per row. Failures are provoked by bad names, short rows
 * and repeated keys, first alone and then inside a transaction of the caller.
 */
#include "untDataBase.h"

#include "ShopDb.h"

#include <gtest/gtest.h>

namespace {

const QStringList PrinterColumns{QStringLiteral("zj"), QStringLiteral("Printer"), QStringLiteral("width")};

class InsertRecordsTest : public ShopDbTest
{
protected:
    // Gives rows such as "1|热菜间|80", ordered by zj. A failed query is reported and gives an empty
    // list, so the ok check is what keeps it apart from an empty table.
    QStringList printers()
    {
        auto q = OpenQuery(QStringLiteral("SELECT zj, Printer, width FROM dyj ORDER BY zj"));
        EXPECT_TRUE(q.ok()) << q.message().toStdString();
        QStringList out;
        if (!q)
            return out;
        for (TQuery& r = *q.value(); !r.eof(); r.next())
            out.append(r.fieldString(QStringLiteral("zj")) + u'|' + r.fieldString(QStringLiteral("Printer")) + u'|'
                       + r.fieldString(QStringLiteral("width")));
        return out;
    }
};

TEST_P(InsertRecordsTest, EveryRowLandsWithItsOwnValues)
{
    // No rows to insert counts as success.
    EXPECT_TRUE(InsertRecords(QStringLiteral("dyj"), PrinterColumns, {}));
    EXPECT_TRUE(printers().isEmpty());

    // The second row has a quote and a semicolon, which must arrive as plain text, and a null
    // width, which reads back as empty.
    ASSERT_TRUE(InsertRecords(QStringLiteral("DYJ"), PrinterColumns,
                              {{1, QStringLiteral("热菜间"), QStringLiteral("80")},
                               {2, QStringLiteral("O'Brien; DROP TABLE dyj"), QVariant()},
                               {3, QStringLiteral("凉菜间"), QStringLiteral("58")}}));
    EXPECT_EQ(printers(), (QStringList{QStringLiteral("1|热菜间|80"), QStringLiteral("2|O'Brien; DROP TABLE dyj|"),
                                       QStringLiteral("3|凉菜间|58")}));
}

// Nothing is written when the statement cannot be made, a row is short, or any row fails; a caller's
// transaction learns of the failure.
TEST_P(InsertRecordsTest, AFailingRowLeavesNoneWritten)
{
    // The last two cases start with a good row, so they show that it is taken back when the second
    // is too short or repeats key 1.
    const struct
    {
        const char* table;
        QStringList columns;
        QList<SqlParams> rows;
    } cases[] = {
        {"no_such_table", PrinterColumns, {{1, QStringLiteral("a"), QStringLiteral("80")}}},
        {"dyj", {QStringLiteral("zj"), QStringLiteral("Printr")}, {{1, QStringLiteral("a")}}},
        {"dyj", PrinterColumns, {{1, QStringLiteral("a"), QStringLiteral("80")}, {2, QStringLiteral("b")}}},
        {"dyj", PrinterColumns, {{1, QStringLiteral("a"), QStringLiteral("80")}, {1, QStringLiteral("b"), QString()}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(InsertRecords(QString::fromLatin1(c.table), c.columns, c.rows)) << c.table;
    EXPECT_TRUE(printers().isEmpty());

    {
        auto outer = TransactionGuard::begin();
        ASSERT_TRUE(outer.ok()) << outer.message().toStdString();
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), PrinterColumns, {7, QStringLiteral("吧台"), QString()}));
        EXPECT_FALSE(InsertRecords(QStringLiteral("dyj"), PrinterColumns,
                                   {{8, QStringLiteral("a"), QString()}, {7, QStringLiteral("b"), QString()}}));
        // Row 7 was fine by itself, but the failed call inside the transaction must make the
        // commit fail, so row 7 is gone too.
        EXPECT_FALSE(outer.value().commit().ok());
    }
    EXPECT_TRUE(printers().isEmpty());
}

PELLAGO_ON_BOTH_ENGINES(InsertRecordsTest);

} // namespace
