/*
 * Checks the table definition in two ways: first on its own, for unique names and usable keys,
 * then against the tables that the engine under test really holds. The parameterised fixture
 * supplies a database for each engine. The engine test reads column names from that engine's
 * catalogue and compares them as an ordered list with the definition, both in lower case.
 */
#include "ShopSchema.h"

#include "DbConnection.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(ShopSchemaTest, DefinitionIsConsistent)
{
    QSet<QString> tables;
    for (const ShopSchema::Table& table : ShopSchema::tables()) {
        EXPECT_FALSE(tables.contains(table.name.toLower())) << table.name.toStdString();
        tables.insert(table.name.toLower());
        QSet<QString> columns;
        for (const ShopSchema::Column& column : table.columns) {
            EXPECT_FALSE(columns.contains(column.name.toLower())) << table.name.toStdString() << "."
                                                                  << column.name.toStdString();
            columns.insert(column.name.toLower());
        }
        if (!table.key.isEmpty()) {
            // The assertion comes before the index is used as a subscript, since a negative one
            // would read outside the column list. A table with an empty key skips this check.
            const int key = table.indexOf(table.key);
            ASSERT_GE(key, 0) << table.name.toStdString();
            EXPECT_EQ(table.columns[key].type, ShopSchema::ColumnType::AutoKey) << table.name.toStdString();
        }
    }
    for (const char* name : {"zzgl", "zzfl", "xsmx", "fkd", "dyrw", "dyj", "zzdyj", "sc", "kh", "hy", "czjl", "cxd",
                             "cxmx", "t1", "zzczjl", "ydjl", "qxfjzjl", "xtcs", "sp", "sky", "gzz",
                             "t_wm_order_records", "t_wm_order_info", "t_zz_order_records", "t_zz_order_info"})
        EXPECT_NE(ShopSchema::find(QString::fromLatin1(name)), nullptr) << name;
    // The two pointers are compared, so both spellings must reach the same entry, not merely equal
    // ones.
    EXPECT_EQ(ShopSchema::find(u"XSMX"), ShopSchema::find(u"xsmx"));
}

class SchemaOnEngineTest : public ShopDbTest
{
};

// Both engines hold the same tables with the same columns in the same order as the definition.
TEST_P(SchemaOnEngineTest, TablesAndColumnOrderMatchTheDefinition)
{
    // Both queries name their result column_name, so one loop can read either engine.
    const QString sql = engine() == DbEngine::SQLite
                            ? QStringLiteral("SELECT name AS column_name FROM pragma_table_info(?) ORDER BY cid")
                            : QStringLiteral("SELECT column_name FROM information_schema.columns "
                                             "WHERE table_schema = 'public' AND table_name = ? ORDER BY ordinal_position");
    for (const ShopSchema::Table& table : ShopSchema::tables()) {
        // PostgreSQL folds unquoted names to lower case, and its catalogue compares them exactly.
        TQuery query(sql, {engine() == DbEngine::SQLite ? table.name : table.name.toLower()});
        ASSERT_TRUE(query.open().ok()) << query.lastError().toStdString();
        QStringList actual;
        for (; !query.eof(); query.next())
            actual.append(query.fieldString(QStringLiteral("column_name")).toLower());
        QStringList expected;
        for (const ShopSchema::Column& column : table.columns)
            expected.append(column.name.toLower());
        EXPECT_EQ(actual, expected) << table.name.toStdString();
    }
}

PELLAGO_ON_BOTH_ENGINES(SchemaOnEngineTest);

} // namespace
