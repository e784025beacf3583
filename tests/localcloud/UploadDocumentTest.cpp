/*
 * Checks with two tables of texts which inputs UploadDocument::parse turns into rows of strings
 * and which it refuses. The first test compares the parsed rows value by value with a hand-written
 * list, the second only asks that ok() is false. Both tables are local data and the tests share no
 * state, so a new rule of the format needs just one more entry.
 */
#include "UploadDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(UploadDocumentTest, DocumentsAreReadRowByRow)
{
    using Rows = QList<QStringList>;
    // An empty row still counts as a row: [[],['']] gives two, the first without values, the
    // second with one empty value. In ['it's ok','b'] the quote before the s does not end the
    // value, so the row has two values, not three.
    struct Case
    {
        const char* what;
        QString text;
        Rows rows;
    } cases[] = {
        {"the front desk's form",
         QStringLiteral("{message:查询成功,result:0,data:[['1','a'],['2','b']]}"),
         {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("b")}}},
        {"no rows", QStringLiteral("{message:查询成功,result:0,data:[]}"), {}},
        {"an empty row and an empty value", QStringLiteral("{data:[[],['']]}"), {{}, {QString()}}},
        {"escaped quote and backslash",
         QStringLiteral("{data:[['it\\'s','C:\\\\pos']]}"),
         {{QStringLiteral("it's"), QStringLiteral("C:\\pos")}}},
        {"an unescaped quote inside a value",
         QStringLiteral("{data:[['it's ok','b']]}"),
         {{QStringLiteral("it's ok"), QStringLiteral("b")}}},
        {"comma and brackets inside a value",
         QStringLiteral("{data:[['a,b','[c]']]}"),
         {{QStringLiteral("a,b"), QStringLiteral("[c]")}}},
        {"blanks between the parts",
         QStringLiteral(" { message : x , data : [ [ '1' , '2' ] ] } "),
         {{QStringLiteral("1"), QStringLiteral("2")}}},
        {"JSON with quoted keys",
         QStringLiteral("{\"data\":[[\"1\",\"2\"]],\"result\":\"0\"}"),
         {{QStringLiteral("1"), QStringLiteral("2")}}},
        {"Chinese text",
         QStringLiteral("{data:[['宫保鸡丁','份']]}"),
         {{QStringLiteral("宫保鸡丁"), QStringLiteral("份")}}},
    };
    for (const Case& c : cases) {
        auto parsed = UploadDocument::parse(c.text);
        // Stops the whole test before value() is read from a failed parse; a mere difference in
        // the rows lets the remaining cases run.
        ASSERT_TRUE(parsed.ok()) << c.what << ": " << parsed.message().toStdString();
        EXPECT_EQ(parsed.value(), c.rows) << c.what;
    }
}

TEST(UploadDocumentTest, WhatIsNoDocumentIsRefused)
{
    const QString refused[] = {
        QString(),
        QStringLiteral("rows"),
        QStringLiteral("[['1']]"),              // no object
        QStringLiteral("{message:x,result:0}"), // no data
        QStringLiteral("{data:['1']}"),         // values outside a row
        QStringLiteral("{data:[['1'}"),         // row not closed
        QStringLiteral("{data:[['1']"),         // array not closed
        QStringLiteral("{data:[['1]]}"),        // value not closed
        QStringLiteral("{data:[[1,2]]}"),       // values without quotes
    };
    for (const QString& text : refused)
        EXPECT_FALSE(UploadDocument::parse(text).ok()) << text.toStdString();
}

} // namespace
