/*
 * Checks the move of old, uploaded sales from the shop's SQLite file into a dated archive file
 * under data/Save. The first tests cover the rules on their own: file size, size limit and cut-off
 * date. The fixture then fills the working tables xsmx (bill lines) and fkd (payments), runs
 * ArchiveUploadedSales with the clock fixed, and counts a bill's rows in the working file and in
 * the attached archive. A bill moves whole or stays whole, also after a failure. The last tests
 * cover file locking and the server engine, where nothing may happen.
 */
#include "untSalesArchive.h"

#include "Clock.h"
#include "Currency.h"
#include "DbConnection.h"
#include "ShopDb.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ShopSchema::ColumnType;

// The archive takes its name from the clock, to the second, so this moment leads to the file name
// below.
const QDateTime Moment(QDate(2024, 3, 5), QTime(14, 7, 33));
const QString FirstArchive = QStringLiteral("20240305140733.db");

// The newest payment is Newest, so the cut-off is 2024-02-04 12:00:00.
const char* const Newest = "2024-03-05 12:00:00";
const char* const Recent = "2024-03-01 18:20:00";
// A row must be older than the cut-off to move: this time stays, and the one a second earlier
// goes.
const char* const AtCutOff = "2024-02-04 12:00:00";
const char* const JustBefore = "2024-02-04 11:59:59";
const char* const Old = "2024-01-10 19:30:00";

// An upload mark (nullptr: NULL) and the row's time.
struct Row
{
    const char* mark;
    const char* time;
};

struct Bill
{
    const char* number;
    std::vector<Row> lines;
    std::vector<Row> payments;
};

QString text(const char* latin)
{
    return QString::fromLatin1(latin);
}

TEST(SalesArchiveRules, FileSizeIsZeroWhenTheFileCannotBeOpened)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sized.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(1234, 'x'));
    out.close();
    EXPECT_EQ(GetFileSize64(file), 1234);
    EXPECT_EQ(GetFileSize64(dir.filePath(QStringLiteral("missing.db"))), 0);
    // A folder counts as a file that cannot be opened. The size 0 then stays below a limit such as
    // 300, so an unreadable file is not archived.
    EXPECT_EQ(GetFileSize64(dir.path()), 0);
}

TEST(SalesArchiveRules, TheLimitIsInMiBAndReachedAtEqualSize)
{
    // 300 MiB are 300 * 1048576 = 314572800 bytes, and one byte less is not yet due. 4096 MiB are
    // 4294967296 bytes, which no longer fits in 32 bits, so the product has to be formed in 64
    // bits.
    const struct
    {
        qint64 size;
        int limit;
        bool due;
    } cases[] = {{314572800, 300, true},    {314572799, 300, false}, {314572801, 300, true},
                 {1048576, 1, true},        {1048575, 1, false},     {4294967296, 4096, true},
                 {4294967295, 4096, false}, {0, 300, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveDue(c.size, c.limit), c.due) << c.size << " / " << c.limit;
}

TEST(SalesArchiveRules, CutOffIsThirtyDaysBeforeTheNewestPayment)
{
    // From 5 March 2024, five days lead back to 29 February and 25 more to 4 February. A date
    // without a time counts as midnight. An empty, unreadable or impossible date such as 30
    // February gives an empty cut-off.
    const struct
    {
        const char* newest;
        const char* cutOff;
    } cases[] = {{"2024-03-05 12:00:00", "2024-02-04 12:00:00"},
                 {"2024-03-31 02:30:00", "2024-03-01 02:30:00"}, // no clock change shifts the time
                 {"2024-01-15 00:00:01", "2023-12-16 00:00:01"},
                 {"2024-03-01", "2024-01-31 00:00:00"},
                 {"", ""},
                 {"soon", ""},
                 {"2024-02-30 10:00:00", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveCutOff(text(c.newest)), text(c.cutOff)) << c.newest;
}

class SalesArchiveTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // The base class may have skipped the test or failed; its early return does not stop this
        // function.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(folder.file(QStringLiteral("debug"))); // failures are traced here
        Clock::setFixed(Moment);
    }

    void TearDown() override
    {
        // The fixed time is shared by the whole process and would otherwise reach later tests.
        Clock::clearFixed();
        ShopDbTest::TearDown();
    }

    // Every column gets a value of its own, so a copy that loses a column shows.
    void addRow(const QString& table, const QString& bill, const Row& row)
    {
        // The table must be part of the shop schema, since the result of find() is used without a
        // check.
        const ShopSchema::Table& definition = *ShopSchema::find(table);
        const QString time = text(row.time);
        QStringList columns;
        SqlParams values;
        // Raised for each row and not reset within a test, so no two rows share their generated
        // values.
        ++m_serial;
        for (const ShopSchema::Column& column : definition.columns) {
            QVariant value;
            switch (column.type) {
            case ColumnType::AutoKey:
                // Leaves the switch and goes on to the next column, so the key is not listed and
                // the database assigns it.
                continue;
            case ColumnType::Integer:
                value = m_serial;
                break;
            case ColumnType::Money:
                // The first row gets 12345 units, which is 1.2345: all four decimals are in use,
                // so a copy that rounds would show.
                value = Currency::fromUnits(m_serial * 10000 + 2345).toDbValue();
                break;
            case ColumnType::Real:
                value = m_serial + 0.5;
                break;
            case ColumnType::DateTime:
                value = time;
                break;
            case ColumnType::Text:
                value = QString(column.name + u'-' + QString::number(m_serial));
                break;
            }
            // These two columns steer the archiving, so the generated value gives way to the bill
            // number or the upload mark. A null mark becomes SQL NULL, which differs from the
            // empty text used in one case.
            if (column.name == QStringLiteral("OddNumbers"))
                value = bill;
            else if (column.name == QStringLiteral("ReturnPut"))
                value = row.mark ? QVariant(text(row.mark)) : QVariant();
            columns.append(column.name);
            values.append(value);
        }
        // A failed assertion here leaves only this helper; the test is marked as failed but goes
        // on.
        ASSERT_TRUE(InsertRecord(table, columns, values)) << table.toStdString();
    }

    void addBill(const Bill& bill)
    {
        const QString number = text(bill.number);
        for (const Row& line : bill.lines)
            addRow(QStringLiteral("xsmx"), number, line);
        for (const Row& payment : bill.payments)
            addRow(QStringLiteral("fkd"), number, payment);
    }

    // The bill that sets the cut-off: recent, so it stays.
    void addNewestBill() { addBill({"09999", {{"1", Newest}}, {{"1", Newest}}}); }

    // The bill's rows in the working table, or in the attached archive when a schema is given.
    int rows(const QString& table, const QString& bill, const QString& schema = {})
    {
        // Table and schema names cannot be bound as parameters, so they are joined into the
        // statement; the bill number is bound.
        const QString source = schema.isEmpty() ? table : schema + u'.' + table;
        return scalar(QStringLiteral("SELECT count(*) AS n FROM ") + source +
                          QStringLiteral(" WHERE OddNumbers = ?"),
                      {bill});
    }

    int scalar(const QString& sql, const SqlParams& params = {})
    {
        // A failed query gives -1, which no real count can equal.
        return GetFieldInteger(sql, params, QStringLiteral("n")).valueOr(-1);
    }

    QStringList archives() const
    {
        // A missing folder gives an empty list, so "no archive" needs no separate check. The names
        // are timestamps, so sorting by name is sorting by time.
        return QDir(folder.file(QStringLiteral("data/Save"))).entryList(QDir::Files, QDir::Name);
    }

    // Attaches an archive file of data/Save as the schema "saved".
    void attach(const QString& name)
    {
        ASSERT_TRUE(ExecSql(QStringLiteral("ATTACH DATABASE ? AS saved"),
                            {folder.file(QStringLiteral("data/Save/") + name)}));
    }
    // Must follow each attach() before the next archive is attached, as the schema name is reused.
    void detach() { ASSERT_TRUE(ExecSql(QStringLiteral("DETACH DATABASE saved"))); }

private:
    int m_serial = 0;
};

// Single-file archiving exists for SQLite alone; the server engine has its own fixture further
// down.
INSTANTIATE_TEST_SUITE_P(SingleMachine, SalesArchiveTest, ::testing::Values(DbEngine::SQLite), EngineName);

TEST_P(SalesArchiveTest, OnlyBillsWhollyUploadedAndOldMove)
{
    // Each case breaks one condition at most: every line and payment must carry the mark "1" and
    // be older than the cut-off. Bills with lines but no payments, or the other way round, follow
    // the same rule for the rows they have.
    const struct
    {
        Bill bill;
        bool moves;
        const char* why;
    } cases[] = {
        {{"00001", {{"1", Old}, {"1", Old}}, {{"1", Old}, {"1", Old}}}, true, "uploaded and old"},
        {{"00002", {{"1", Old}, {"0", Old}}, {{"1", Old}}}, false, "one line not uploaded"},
        {{"00003", {{"1", Old}}, {{nullptr, Old}}}, false, "payment without upload mark"},
        {{"00004", {{"", Old}}, {{"1", Old}}}, false, "line with an empty upload mark"},
        {{"00005", {{"1", Old}}, {{"1", Old}, {"0", Old}}}, false, "one payment not uploaded"},
        {{"00006", {{"1", Recent}}, {{"1", Recent}}}, false, "within the last 30 days"},
        {{"00007", {{"1", Old}}, {{"1", Recent}}}, false, "paid after the cut-off: its old lines stay too"},
        {{"00008", {{"1", Recent}}, {{"1", Old}}}, false, "a line checked out after the cut-off"},
        {{"00009", {{"1", AtCutOff}}, {{"1", AtCutOff}}}, false, "at the cut-off"},
        {{"00010", {{"1", JustBefore}}, {{"1", JustBefore}}}, true, "a second before the cut-off"},
        {{"00011", {{"1", Old}, {"1", Old}}, {}}, true, "lines without payments"},
        {{"00012", {}, {{"1", Old}}}, true, "a payment without lines"},
        {{"09999", {{"1", Newest}}, {{"1", Newest}}}, false, "the newest payment"},
    };
    // Every bill is stored before the run, because the last one, 09999, holds the newest payment
    // and so sets the cut-off for the others.
    for (const auto& c : cases)
        addBill(c.bill);

    // A limit of 0 MiB is reached by any file size, so only the rules for the bills decide.
    ArchiveUploadedSales(0);

    ASSERT_EQ(archives(), QStringList{FirstArchive});
    EXPECT_TRUE(IsOwnerOnly(folder.file(QStringLiteral("data/Save/") + FirstArchive)));
    attach(FirstArchive);
    for (const auto& c : cases) {
        const QString bill = text(c.bill.number);
        const int lines = int(c.bill.lines.size());
        const int payments = int(c.bill.payments.size());
        SCOPED_TRACE(c.why);
        // Rows must be in exactly one place: 00001 leaves none of its two lines in the working
        // table and has both in the archive, while 00002 is the reverse.
        EXPECT_EQ(rows(QStringLiteral("xsmx"), bill), c.moves ? 0 : lines);
        EXPECT_EQ(rows(QStringLiteral("fkd"), bill), c.moves ? 0 : payments);
        EXPECT_EQ(rows(QStringLiteral("xsmx"), bill, QStringLiteral("saved")), c.moves ? lines : 0);
        EXPECT_EQ(rows(QStringLiteral("fkd"), bill, QStringLiteral("saved")), c.moves ? payments : 0);
    }
    detach();
}

TEST_P(SalesArchiveTest, AMovedBillKeepsEveryColumnInOneArchive)
{
    addBill({"00001", {{"1", Old}, {"1", Old}, {"1", Old}}, {{"1", Old}, {"1", Old}}});
    addNewestBill();
    // Holds the rows per table as they were before the move, first xsmx and then fkd; the second
    // loop reads them in the same order.
    std::vector<std::vector<QSqlRecord>> before;
    for (const QString& table : {QStringLiteral("xsmx"), QStringLiteral("fkd")}) {
        TQuery query(QStringLiteral("SELECT * FROM ") + table +
                         QStringLiteral(" WHERE OddNumbers = ? ORDER BY zj"),
                     {QStringLiteral("00001")});
        ASSERT_TRUE(query.open().ok());
        before.emplace_back();
        for (int i = 0; i < query.recordCount(); ++i)
            before.back().push_back(query.record(i));
    }

    ArchiveUploadedSales(0);

    ASSERT_EQ(archives(), QStringList{FirstArchive});
    attach(FirstArchive);
    int t = 0;
    for (const QString& table : {QStringLiteral("xsmx"), QStringLiteral("fkd")}) {
        // Reads the whole archive table without a filter, so a row of the newest bill that came
        // along by mistake would change the count.
        TQuery query(QStringLiteral("SELECT * FROM saved.") + table + QStringLiteral(" ORDER BY zj"), {});
        ASSERT_TRUE(query.open().ok());
        // The archive's columns must match the schema in name and order, since the values below
        // are compared by position.
        ASSERT_EQ(query.fieldNames(), ShopSchema::find(table)->columnNames()) << table.toStdString();
        const auto& expected = before[t++];
        ASSERT_EQ(query.recordCount(), int(expected.size())) << table.toStdString();
        // The key zj is among the compared fields, so the copy must keep the original keys and not
        // draw new ones.
        for (int i = 0; i < query.recordCount(); ++i)
            for (int f = 0; f < expected[i].count(); ++f)
                EXPECT_EQ(query.record(i).value(f), expected[i].value(f))
                    << table.toStdString() << "." << expected[i].fieldName(f).toStdString();
    }
    detach();
}

TEST_P(SalesArchiveTest, ASecondRunWithNothingToMoveChangesNothing)
{
    addBill({"00001", {{"1", Old}}, {{"1", Old}}});
    addBill({"00002", {{"0", Old}}, {{"1", Old}}});
    addNewestBill();
    ArchiveUploadedSales(0);
    ASSERT_EQ(archives(), QStringList{FirstArchive});
    const QByteArray archived = folder.read(QStringLiteral("data/Save/") + FirstArchive);

    // A minute later a new archive would get a different name, so a needless second file could not
    // hide behind the first.
    Clock::setFixed(Moment.addSecs(60));
    // SQLite counts the rows changed on this connection; an equal count before and after shows
    // that the second run wrote nothing, not even a change that was undone.
    const QString changes = QStringLiteral("SELECT total_changes() AS n");
    const int changed = scalar(changes);
    ArchiveUploadedSales(0);

    EXPECT_EQ(scalar(changes), changed);
    EXPECT_EQ(archives(), QStringList{FirstArchive});
    EXPECT_EQ(folder.read(QStringLiteral("data/Save/") + FirstArchive), archived);
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00002")), 1);
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00002")), 1);
}

TEST_P(SalesArchiveTest, AnArchiveOfTheSameSecondIsNotOverwritten)
{
    addBill({"00001", {{"1", Old}}, {{"1", Old}}});
    addNewestBill();
    ArchiveUploadedSales(0);
    ASSERT_EQ(archives(), QStringList{FirstArchive});
    const QByteArray archived = folder.read(QStringLiteral("data/Save/") + FirstArchive);

    // This bill is ready to move, but the clock still shows the second in which the first archive
    // was named.
    addBill({"00002", {{"1", Old}}, {{"1", Old}}});
    ArchiveUploadedSales(0);
    EXPECT_EQ(archives(), QStringList{FirstArchive});
    EXPECT_EQ(folder.read(QStringLiteral("data/Save/") + FirstArchive), archived);
    // With the name taken, the run gives up and the bill stays in the working file for a later
    // run.
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00002")), 1);
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00002")), 1);
    // The cashier sees nothing of this, but the trace names the file that was in the way.
    EXPECT_TRUE(folder.read(QStringLiteral("debug/sql.txt")).contains(FirstArchive.toUtf8()));

    // One second later the name is free, and the bill left behind moves without further help.
    Clock::setFixed(Moment.addSecs(1));
    ArchiveUploadedSales(0);
    ASSERT_EQ(archives(), (QStringList{FirstArchive, QStringLiteral("20240305140734.db")}));
    attach(QStringLiteral("20240305140734.db"));
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00002"), QStringLiteral("saved")), 1);
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00002"), QStringLiteral("saved")), 1);
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00001"), QStringLiteral("saved")), 0);
    detach();
}

TEST_P(SalesArchiveTest, NothingMovesBelowTheLimitOrWithoutPayments)
{
    addBill({"00001", {{"1", Old}}, {}});
    const qint64 size = GetFileSize64(target.sqlitePath);
    ASSERT_GT(size, 0);
    // Whole MiB plus one lies above the current size: a file of 200000 bytes gives 0 + 1, so the
    // limit is 1 MiB.
    ArchiveUploadedSales(int(size / 1048576) + 1);
    ArchiveUploadedSales(0); // no payment time, no cut-off
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00001")), 1);

    addBill({"00002", {{"1", Old}}, {{"1", Old}}});
    addNewestBill();
    // Bill 00002 now meets every condition for the move and there is a cut-off, so the limit alone
    // holds it back.
    ArchiveUploadedSales(int(size / 1048576) + 1);
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00002")), 1);
}

TEST_P(SalesArchiveTest, AFailedMoveLeavesNoHalfState)
{
    addBill({"00001", {{"1", Old}}, {{"1", Old}}});
    addNewestBill();
    // The payments' copy then fails, after the lines have been moved within the transaction.
    ASSERT_TRUE(ExecSql(QStringLiteral("ALTER TABLE fkd DROP COLUMN ArrearsPaymentTime")));

    ArchiveUploadedSales(0);

    // The archive file that was begun must be gone too, or it would look like a finished archive.
    EXPECT_TRUE(archives().isEmpty());
    // The lines had already been moved when the payments failed, so finding them here shows that
    // the transaction was rolled back.
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00001")), 1);
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00001")), 1);
    EXPECT_FALSE(folder.read(QStringLiteral("debug/sql.txt")).isEmpty());
    // The archive was detached again and its bill list dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) AS n FROM pragma_database_list WHERE name = ?"),
                     {QStringLiteral("archive")}),
              0);
    // Temporary tables are listed in their own catalogue. A bill list left there would outlive the
    // run, as it lasts as long as the connection.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) AS n FROM temp.sqlite_master")), 0);
}

TEST_P(SalesArchiveTest, TheWorkingFileIsCompacted)
{
    {
        // One transaction for about 1200 rows avoids a commit for each insert.
        auto bulk = TransactionGuard::begin();
        ASSERT_TRUE(bulk.ok()) << bulk.message().toStdString();
        for (int i = 0; i < 300; ++i) {
            // Kept in a variable because Bill stores only the pointer, which must stay valid until
            // addBill() returns.
            const QByteArray number = QByteArray::number(10000 + i);
            addBill({number.constData(), {{"1", Old}, {"1", Old}, {"1", Old}}, {{"1", Old}}});
        }
        addNewestBill();
        ASSERT_TRUE(bulk.value().commit().ok());
    }
    // Brings the rows from the write-ahead log into the main file, so the size measured next
    // includes them.
    ASSERT_TRUE(ExecSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const qint64 before = GetFileSize64(target.sqlitePath);

    ArchiveUploadedSales(0);

    ASSERT_EQ(archives(), QStringList{FirstArchive});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) AS n FROM xsmx")), 1);
    // Deleting rows only leaves free pages inside the file; none left means that the file was
    // really rebuilt.
    EXPECT_EQ(scalar(QStringLiteral("SELECT freelist_count AS n FROM pragma_freelist_count")), 0);
    EXPECT_LT(GetFileSize64(target.sqlitePath), before);
    // The log has to be empty or absent, otherwise the space saved in the main file would still be
    // taken up beside it.
    EXPECT_EQ(GetFileSize64(target.sqlitePath + QStringLiteral("-wal")), 0);
}

// The sqlite3 tool as a second program on the shop's file: runs the statements and gives what it printed.
std::string otherProgram(const QString& file, const QString& sql)
{
    QProcess tool;
    // The tool waits up to ten seconds for a lock held by the test's own connection; the process
    // limit of 30 seconds below leaves room for that.
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file, sql});
    const bool finished = tool.waitForFinished(30000);
    // An expectation and not an assertion, because a function that returns a value cannot use the
    // ASSERT macros.
    EXPECT_TRUE(finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        << tool.errorString().toStdString() << QString::fromUtf8(tool.readAllStandardError()).toStdString();
    return tool.readAllStandardOutput().trimmed().toStdString();
}

// On Linux, closing any descriptor of a file drops every lock the process holds on it: after the size check the
// order receiver or the terminal service, ending, would take itself for the last user, remove the write-ahead
// log, and the till's later writes would go into a deleted file.
TEST_P(SalesArchiveTest, TheSizeCheckKeepsTheConnectionsLockOnTheFile)
{
    const QString wal = target.sqlitePath + QStringLiteral("-wal");
    // The first write creates the write-ahead log, whose survival is the sign this test looks for.
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber")}, {QStringLiteral("A01")}));
    ASSERT_TRUE(QFileInfo::exists(wal));

    ArchiveUploadedSales(300); // below the limit: only the size is read
    // When the tool ends, SQLite checks whether it was the last user; if our lock were gone, it
    // would delete the log here.
    EXPECT_EQ(otherProgram(target.sqlitePath, QStringLiteral("INSERT INTO zzgl (SerialNumber) VALUES ('B01');")),
              "");
    EXPECT_TRUE(QFileInfo::exists(wal)) << "the other program took itself for the file's only user";

    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber")}, {QStringLiteral("A02")}));
    // The row written after the tool's visit must be visible to a new process, which shows that
    // both programs still work on the same database.
    EXPECT_EQ(otherProgram(target.sqlitePath,
                           QStringLiteral("SELECT group_concat(SerialNumber) FROM "
                                          "(SELECT SerialNumber FROM zzgl ORDER BY SerialNumber);")),
              "A01,A02,B01");
}

// A type of its own, so that it can be instantiated for the server while it reuses the fixture's
// helpers without repeating the SQLite tests there.
class SalesArchiveOnServerTest : public SalesArchiveTest
{
};

INSTANTIATE_TEST_SUITE_P(NetworkEdition, SalesArchiveOnServerTest, ::testing::Values(DbEngine::PostgreSQL),
                         EngineName);

TEST_P(SalesArchiveOnServerTest, NothingHappens)
{
    addBill({"00001", {{"1", Old}}, {{"1", Old}}});
    addNewestBill();
    ArchiveUploadedSales(0);
    // Not even the archive folder may appear, although the bill is old, uploaded and above the
    // limit of 0.
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("data/Save"))).exists());
    EXPECT_TRUE(folder.read(QStringLiteral("debug/sql.txt")).isEmpty()); // not one statement was tried
    EXPECT_EQ(rows(QStringLiteral("xsmx"), QStringLiteral("00001")), 1);
    EXPECT_EQ(rows(QStringLiteral("fkd"), QStringLiteral("00001")), 1);
}

} // namespace
