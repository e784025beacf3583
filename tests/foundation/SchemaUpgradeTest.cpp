/*
 * Runs UpgradeSchema on databases made to look older and on a fresh one, then compares the
 * resulting schema and rows with what is expected. The fixture fixes the clock and the machine
 * number, because the upgrade's data steps depend on both. Tests take a text snapshot of the
 * schema, rebuild some tables with fewer columns, insert rows, upgrade, and compare again. The
 * file of traced SQL failures must stay empty, so a statement that fails quietly is noticed too.
 */
#include "untSchemaUpgrade.h"

#include "Clock.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "ShopDb.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Stamp is Moment written as year, month, day, hour and minute, with the 33 seconds dropped:
// 14:07:33 on 5 March 2024 gives 202403051407.
const QDateTime Moment(QDate(2024, 3, 5), QTime(14, 7, 33));
const QString Stamp = QStringLiteral("202403051407");

class SchemaUpgradeTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // tested here before going on. TearDown still runs in that case, even though the clock was
        // not fixed.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(folder.file(QStringLiteral("debug"))); // failing statements are traced here
        Clock::setFixed(Moment);
        // Rows in t1 carrying 02 in machineNo therefore count as this machine's own.
        GstrMachineNo = QStringLiteral("02");
    }

    void TearDown() override
    {
        // The fixed time would otherwise leak into tests that run later in the same process.
        Clock::clearFixed();
        ShopDbTest::TearDown();
    }

    // Every table with its columns, their types and key marks, in the engine's order: one line per table.
    std::string schemaText()
    {
        const bool sqlite = engine() == DbEngine::SQLite;
        // The NOT LIKE pattern leaves out SQLite's internal tables, such as sqlite_sequence. It is
        // bound for PostgreSQL as well, so that both queries take the same two parameters.
        TQuery tables(
            sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE ? "
                                    "ORDER BY name")
                   : QStringLiteral("SELECT table_name AS name FROM information_schema.tables "
                                    "WHERE table_schema = current_schema() AND table_type = ? "
                                    "AND table_name NOT LIKE ? ORDER BY table_name"),
            {sqlite ? QStringLiteral("table") : QStringLiteral("BASE TABLE"), QStringLiteral("sqlite%")});
        EXPECT_TRUE(tables.open().ok()) << tables.lastError().toStdString();
        // The aliases name, type and mark let one loop read either catalogue. In PostgreSQL,
        // joining text with NULL gives NULL, so COALESCE drops the suffix for types without
        // precision and scale: numeric with 18 and 4 reads numeric(18,4), while text stays text.
        const QString columnSql =
            sqlite ? QStringLiteral("SELECT name, type, pk AS mark FROM pragma_table_info(?) ORDER BY cid")
                   : QStringLiteral(
                         "SELECT column_name AS name, data_type || COALESCE('(' || numeric_precision || "
                         "',' || numeric_scale || ')', '') AS type, is_identity AS mark "
                         "FROM information_schema.columns WHERE table_schema = current_schema() "
                         "AND table_name = ? ORDER BY ordinal_position");
        QString text;
        for (; !tables.eof(); tables.next()) {
            const QString table = tables.fieldString(QStringLiteral("name"));
            TQuery columns(columnSql, {table});
            EXPECT_TRUE(columns.open().ok()) << columns.lastError().toStdString();
            // The text follows the engine's own spelling of names and types, so it can be compared
            // only with another snapshot from the same engine.
            text += table + u':';
            for (; !columns.eof(); columns.next())
                text += u' ' + columns.fieldString(QStringLiteral("name")) + u' ' +
                        columns.fieldString(QStringLiteral("type")) + u' ' +
                        columns.fieldString(QStringLiteral("mark")) + u',';
            text += u'\n';
        }
        return text.toStdString();
    }

    // Replaces the table by one of the definition's columns less the named ones, as an older database has it.
    void makeOld(const QString& name, const QStringList& without)
    {
        // This is a copy, so removing columns leaves the shared definition untouched. The name
        // must be in the definition, as the pointer is dereferenced without a test.
        ShopSchema::Table old = *ShopSchema::find(name);
        // The comparison is case-sensitive, so the names must be spelt as in the definition. A
        // misspelt one removes nothing, and the size check below then fails.
        old.columns.removeIf([&](const ShopSchema::Column& c) { return without.contains(c.name); });
        ASSERT_EQ(old.columns.size(), ShopSchema::find(name)->columns.size() - without.size())
            << name.toStdString();
        // Dropping the table also discards its rows and indexes, so test rows have to be inserted
        // after this call. A failed assertion here leaves only this helper; the calling test
        // continues.
        ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE ") + name));
        ASSERT_TRUE(ExecSql(ShopSchema::createTableSql(engine(), old)));
    }

    std::string sqlFailures() const { return folder.read(QStringLiteral("debug/sql.txt")).toStdString(); }

    // One value as UTF-8, so that a failure shows it readably.
    std::string field(const QString& sql, const SqlParams& params, const QString& name)
    {
        // A failed query is reported once here and then yields <failed>, which cannot be mistaken
        // for an empty column value in the caller's comparison.
        auto value = GetFieldString(sql, params, name);
        EXPECT_TRUE(value.ok()) << value.message().toStdString();
        return value.valueOr(QStringLiteral("<failed>")).toStdString();
    }

    static std::string lowerNames(const QStringList& names)
    {
        // PostgreSQL reports unquoted names in lower case and SQLite as they were written, so both
        // sides are lowered before comparing. The order of the names is kept and is part of the
        // check.
        return names.join(u',').toLower().toStdString();
    }
};

TEST_P(SchemaUpgradeTest, ExistingColumnsReadsTheCatalogueWithoutCase)
{
    const QStringList expected = ShopSchema::find(u"SkyPwdChange")->columnNames();
    for (const QString& name : {QStringLiteral("SkyPwdChange"), QStringLiteral("skypwdchange")})
        EXPECT_EQ(lowerNames(ExistingColumns(name)), lowerNames(expected)) << name.toStdString();
    // An unknown table gives an empty list, so a caller can tell it from an existing one.
    EXPECT_TRUE(ExistingColumns(QStringLiteral("no_such_table")).isEmpty());
}

TEST_P(SchemaUpgradeTest, AnOldDatabaseEndsLikeAFreshOne)
{
    // The snapshot has to be taken before the first makeOld, while the tables are still those of a
    // new database.
    const std::string fresh = schemaText();
    makeOld(QStringLiteral("xsmx"), {QStringLiteral("TcnrTh")});
    // Three columns are missing at once here, so the upgrade must add them in the definition's
    // order to end with the same snapshot.
    makeOld(QStringLiteral("fkd"), {QStringLiteral("IsSelected"), QStringLiteral("ArrearsPaymentTime"),
                                    QStringLiteral("CardCharge")});
    makeOld(QStringLiteral("gzz"), {QStringLiteral("WebRecepEnable")});
    makeOld(QStringLiteral("hy"), {QStringLiteral("CurOddNumbers")});
    makeOld(QStringLiteral("sp"), {QStringLiteral("PictureUrlPath")});
    makeOld(QStringLiteral("t_wm_order_records"), {QStringLiteral("Conflict")});
    makeOld(QStringLiteral("t_zz_order_records"),
            {QStringLiteral("customerPhone"), QStringLiteral("transactionNumber"), QStringLiteral("payTime"),
             QStringLiteral("whetherPay"), QStringLiteral("payments"), QStringLiteral("Conflict")});
    // These two tables are missing altogether, which exercises creating a table rather than adding
    // columns to one.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE cxd")));
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE cxmx")));
    // Without this check the comparison after the upgrade could pass merely because nothing had
    // been made old.
    ASSERT_NE(schemaText(), fresh);
    // The rows go into the old tables before the upgrade, so that the queries further down can
    // show that existing data survives it.
    ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("ProductName")},
                             {QStringLiteral("B001"), QStringLiteral("宫保鸡丁")}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("fkd"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMoney")},
                             {QStringLiteral("B001"), QStringLiteral("38.5000")}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("hy"), {QStringLiteral("CardNo"), QStringLiteral("User")},
                             {QStringLiteral("C9"), QStringLiteral("张三")}));

    // The second run starts from an upgraded database and must change nothing: both snapshots are
    // compared with the fresh one.
    UpgradeSchema();
    const std::string once = schemaText();
    UpgradeSchema();

    // The added columns come last, which is where the definition has them.
    EXPECT_EQ(once, fresh);
    EXPECT_EQ(schemaText(), fresh);
    for (const ShopSchema::Table& table : ShopSchema::tables())
        EXPECT_EQ(lowerNames(ExistingColumns(table.name)), lowerNames(table.columnNames()))
            << table.name.toStdString();
    EXPECT_EQ(sqlFailures(), ""); // nothing was left to fail
    // The index of the old table went with it and is made again.
    EXPECT_EQ(field(engine() == DbEngine::SQLite
                        ? QStringLiteral("SELECT lower(name) AS n FROM sqlite_master WHERE type = 'index' AND "
                                         "lower(tbl_name) = ? AND sql IS NOT NULL")
                        : QStringLiteral("SELECT lower(indexname) AS n FROM pg_indexes WHERE tablename = ? AND "
                                         "indexname NOT LIKE '%pkey'"),
                    {QStringLiteral("xsmx")}, QStringLiteral("n")),
              "ix_xsmx_starttime");

    // The row inserted before the upgrade is found by its old value, and the column added since
    // then is NULL in it.
    EXPECT_EQ(field(QStringLiteral("SELECT ProductName FROM xsmx WHERE OddNumbers = ? AND TcnrTh IS NULL"),
                    {QStringLiteral("B001")}, QStringLiteral("ProductName")),
              "宫保鸡丁");
    // The count is 1 only if the amount was kept and the three added columns are all NULL in that
    // row.
    EXPECT_EQ(
        field(QStringLiteral("SELECT count(*) AS n FROM fkd WHERE PaymentMoney = ? AND IsSelected IS NULL "
                             "AND ArrearsPaymentTime IS NULL AND CardCharge IS NULL"),
              {QStringLiteral("38.5000")}, QStringLiteral("n")),
        "1");
    // USER is a reserved word in PostgreSQL, so the column name has to be quoted. It is in lower
    // case because quoting switches off the folding of names.
    EXPECT_EQ(field(QStringLiteral("SELECT \"user\" FROM hy WHERE CardNo = ?"), {QStringLiteral("C9")},
                    QStringLiteral("user")),
              "张三");
    // The new tables number their rows.
    auto key = InsertReturningKey(QStringLiteral("INSERT INTO cxd (CXdNo) VALUES (?) RETURNING zj"),
                                  {QStringLiteral("CX1")});
    // The cxd table was dropped above and the insert gives no zj, so a returned key shows that the
    // recreated table generates its own.
    EXPECT_TRUE(key.ok()) << key.message().toStdString();
}

TEST_P(SchemaUpgradeTest, AnXtcsWithoutDatabaseversionIsUpgradedAndRepaired)
{
    makeOld(QStringLiteral("xtcs"), {QStringLiteral("Databaseversion")});
    // Two rows are inserted to show that the version is written to both of them, not just to the
    // first.
    for (const QString& user : {QStringLiteral("甲"), QStringLiteral("乙")})
        ASSERT_TRUE(InsertRecord(QStringLiteral("xtcs"), {QStringLiteral("UserName")}, {user}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("t1"),
                             {QStringLiteral("Processing"), QStringLiteral("machineNo")},
                             {QStringLiteral("否"), QStringLiteral("02")}));

    UpgradeSchema();

    // An engine can only append a column, so here the order differs from the definition's.
    const QStringList columns = ExistingColumns(QStringLiteral("xtcs"));
    // Calling last() on an empty list is not allowed, so the test must stop here if the table was
    // not found.
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.last().toLower().toStdString(), "databaseversion");
    const QString stamped = QStringLiteral("SELECT count(*) AS n FROM xtcs WHERE Databaseversion = ?");
    // Both rows had no such column before the upgrade, so a count of 2 shows that the column was
    // added before it was filled, within the same run.
    EXPECT_EQ(field(stamped, {Stamp}, QStringLiteral("n")), "2");
    EXPECT_EQ(field(QStringLiteral("SELECT Processing FROM t1"), {}, QStringLiteral("Processing")), "是");

    // An hour later the stamp moves from 14:07 to 15:07. Both rows must carry the new one, so the
    // stamp is renewed even when the column already exists.
    Clock::setFixed(Moment.addSecs(3600));
    UpgradeSchema();
    EXPECT_EQ(field(stamped, {QStringLiteral("202403051507")}, QStringLiteral("n")), "2");
    EXPECT_EQ(sqlFailures(), "");
}

TEST_P(SchemaUpgradeTest, OnAFreshDatabaseOnlyTheDataStepsChangeAnything)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("xtcs"), {QStringLiteral("Databaseversion")}, {QStringLiteral("old")}));
    // This row is a control: its Flag holds the same 否 that is changed in t1's Processing, and it
    // must come through unchanged.
    ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"), {QStringLiteral("OddNumbers"), QStringLiteral("Flag")},
                             {QStringLiteral("B7"), QStringLiteral("否")}));

    // One t1 row and the Processing value expected after the upgrade. The receive text doubles as
    // the key that finds the row again, so it must be unique. A waiting 否 becomes 是 only where the
    // machine is 02; other machines, an empty machine and other states keep their value.
    struct Request
    {
        const char* receive;
        const char* machine;
        const char* processing;
        const char* after;
    } requests[] = {
        {"mine, waiting", "02", "否", "是"},
        {"another till's", "01", "否", "否"},
        {"no machine", "", "否", "否"},
        {"mine, done", "02", "是", "是"},
        {"mine, other state", "02", "处理中", "处理中"},
    };
    for (const Request& r : requests)
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("t1"),
            {QStringLiteral("Receive"), QStringLiteral("machineNo"), QStringLiteral("Processing")},
            {QString::fromUtf8(r.receive), QString::fromUtf8(r.machine), QString::fromUtf8(r.processing)}));

    // One outbox row, with its age counted back from the fixed Moment. Transmission goes from 0 to
    // 1 only for flag dd and an age above seven days: 604801 seconds changes, exactly 604800 does
    // not. The zz row and the row in state 2 are old enough but stay as they are. The odd text is
    // the lookup key and must be unique.
    struct Outbox
    {
        const char* odd;
        const char* flag;
        int transmission;
        qint64 ageSeconds;
        int after;
    } outbox[] = {
        {"dd, eight days", "dd", 0, 8 * 86400, 1},
        {"dd, just over seven days", "dd", 0, 7 * 86400 + 1, 1},
        {"dd, exactly seven days", "dd", 0, 7 * 86400, 0},
        {"dd, six days", "dd", 0, 6 * 86400, 0},
        {"zz, eight days", "zz", 0, 8 * 86400, 0},
        {"dd, other state", "dd", 2, 8 * 86400, 2},
    };
    // The time is stored through Clock::toText, and the limit is tested to the second, so its text
    // must keep the seconds.
    for (const Outbox& o : outbox)
        ASSERT_TRUE(InsertRecord(QStringLiteral("t_wm_order_update"),
                                 {QStringLiteral("OddNumbers"), QStringLiteral("Flag"),
                                  QStringLiteral("Transmission"), QStringLiteral("UpdateTime")},
                                 {QString::fromUtf8(o.odd), QString::fromUtf8(o.flag), o.transmission,
                                  Clock::toText(Moment.addSecs(-o.ageSeconds))}));

    // Taken after the inserts and just before the upgrade; the snapshot holds no row data, so the
    // changes made to rows do not affect the comparison.
    const std::string before = schemaText();
    UpgradeSchema();
    EXPECT_EQ(schemaText(), before);
    EXPECT_EQ(sqlFailures(), "");

    EXPECT_EQ(
        field(QStringLiteral("SELECT Databaseversion FROM xtcs"), {}, QStringLiteral("Databaseversion")),
        Stamp.toStdString());
    for (const Request& r : requests)
        EXPECT_EQ(field(QStringLiteral("SELECT Processing FROM t1 WHERE Receive = ?"),
                        {QString::fromUtf8(r.receive)}, QStringLiteral("Processing")),
                  r.after)
            << r.receive;
    // The number is read back as text, hence the conversion of the expected value.
    for (const Outbox& o : outbox)
        EXPECT_EQ(field(QStringLiteral("SELECT Transmission FROM t_wm_order_update WHERE OddNumbers = ?"),
                        {QString::fromUtf8(o.odd)}, QStringLiteral("Transmission")),
                  std::to_string(o.after))
            << o.odd;
    EXPECT_EQ(field(QStringLiteral("SELECT Flag FROM xsmx WHERE OddNumbers = ?"), {QStringLiteral("B7")},
                    QStringLiteral("Flag")),
              "否");
}

PELLAGO_ON_BOTH_ENGINES(SchemaUpgradeTest);

} // namespace
