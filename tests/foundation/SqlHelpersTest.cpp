/*
 * Runs SQL helpers against a live database and checks both the results and the reported failures.
 * The fixture creates a small table called probe, then the tests write and count rows through the
 * same helpers that they examine. Unless a test opens another connection or starts a thread, its
 * statements share the calling thread's connection, so an open transaction covers the fixture's
 * insert() and count() too. Tests about locking, schema changes and compaction add a second
 * connection to the same target. Where SQLite and PostgreSQL behave differently, the test branches
 * on engine().
 */
#include "untDataBase.h"

#include "DbConnection.h"
#include "SecondWriter.h"
#include "ShopDb.h"
#include "ShopSchema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ShopSchema::ColumnType;

// Gives each test a probe table made from a ShopSchema description. The column names mix upper and
// lower case, and User is a reserved word in PostgreSQL, so case handling and quoting are
// exercised as well.
class SqlHelpersTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone.
        // Without this check the code below would go on to create a table with no usable database
        // behind it.
        if (IsSkipped() || HasFatalFailure())
            return;
        const ShopSchema::Table probe{QStringLiteral("probe"), QStringLiteral("zj"),
                                      {{QStringLiteral("zj"), ColumnType::AutoKey, false},
                                       {QStringLiteral("Name"), ColumnType::Text, false},
                                       {QStringLiteral("Qty"), ColumnType::Integer, false},
                                       {QStringLiteral("Price"), ColumnType::Money, false},
                                       {QStringLiteral("User"), ColumnType::Text, true}}};
        ASSERT_TRUE(ExecSql(ShopSchema::createTableSql(engine(), probe)));
    }

    // Adds one row and returns its key, or -1 after recording a failure that lets the test
    // continue. The price must be text that Currency::parse accepts, because its result is
    // dereferenced at once.
    qint64 insert(const QString& name, int qty, const char* price)
    {
        // The column user is quoted because PostgreSQL reserves the word. Quoting also stops
        // PostgreSQL from folding case, so the lower-case spelling has to match the stored name
        // exactly.
        auto key = InsertReturningKey(
            QStringLiteral("INSERT INTO probe (Name, Qty, Price, \"user\") VALUES (?, ?, ?, ?) RETURNING zj"),
            {name, qty, Currency::parse(QString::fromLatin1(price))->toDbValue(), QStringLiteral("收银员")});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(-1);
    }

    // Returns -1 when the query fails, so that a broken query cannot pass for an empty table where
    // a test expects 0.
    int count()
    {
        return GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM probe"), {}, QStringLiteral("n")).valueOr(-1);
    }
};

TEST_P(SqlHelpersTest, ValuesAreBoundAndReadBackExactly)
{
    // The quote and the semicolon would break the statement if the name were pasted into the SQL
    // text. Reading it back unchanged shows that it travelled as a bound value.
    const qint64 first = insert(QStringLiteral("O'Brien; DROP TABLE probe"), 2, "12.3456");
    const qint64 second = insert(QStringLiteral("宫保鸡丁"), 1, "0.1");
    EXPECT_GT(second, first);

    // The names here and in the field lookups below differ in case from the declared ones (QTY,
    // qty, NAME), so this also checks that fields are found regardless of case.
    auto query = OpenQuery(QStringLiteral("SELECT zj, name, QTY, price, \"user\" FROM probe ORDER BY zj"));
    ASSERT_TRUE(query.ok()) << query.message().toStdString();
    TQuery& q = *query.value();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldString(QStringLiteral("Name")), QStringLiteral("O'Brien; DROP TABLE probe"));
    EXPECT_EQ(q.fieldInteger(QStringLiteral("qty")), 2);
    EXPECT_EQ(q.fieldMoney(QStringLiteral("Price")).toText(), QStringLiteral("12.3456"));
    EXPECT_EQ(q.fieldString(QStringLiteral("User")), QStringLiteral("收银员"));
    q.next();
    EXPECT_EQ(q.fieldString(QStringLiteral("NAME")), QStringLiteral("宫保鸡丁"));
    // This second step moves past the last of the two rows. Reading a field there gives an empty
    // string instead of failing.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldString(QStringLiteral("Name")), QString());

    // 12.3456 + 0.1 must come to exactly 12.4456, with four decimals surviving both the sum in the
    // database and the conversion from text.
    auto total = GetFieldString(QStringLiteral("SELECT sum(Price) AS total FROM probe"), {}, QStringLiteral("total"));
    ASSERT_TRUE(total.ok());
    EXPECT_EQ(Currency::fromVariant(total.value()).toText(), QStringLiteral("12.4456"));
}

TEST_P(SqlHelpersTest, FailuresAreReportedNotSwallowed)
{
    EXPECT_FALSE(ExecSql(QStringLiteral("INSERT INTO no_such_table (a) VALUES (?)"), {1}));
    EXPECT_FALSE(OpenQuery(QStringLiteral("SELECT nope FROM probe")).ok());
    // The SQL itself is valid here. The failure has to come from looking up a result column that
    // the query does not return.
    EXPECT_FALSE(GetFieldString(QStringLiteral("SELECT Name FROM probe"), {}, QStringLiteral("Nmae")).ok());
    // No row has the key -1. That counts as success with 0, or with an empty string for text, so a
    // caller cannot tell a missing row from a stored 0 by the value.
    auto none = GetFieldInteger(QStringLiteral("SELECT Qty FROM probe WHERE zj = ?"), {-1}, QStringLiteral("Qty"));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value(), 0);
    auto empty = GetFieldString(QStringLiteral("SELECT Name FROM probe WHERE zj = ?"), {-1}, QStringLiteral("Name"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), QString());

    TQuery query;
    // The outcome is read from the query object: after a failure it is inactive and holds an error
    // text.
    ReopenQuery(query, QStringLiteral("SELECT broken FROM probe"));
    EXPECT_FALSE(query.active());
    EXPECT_FALSE(query.lastError().isEmpty());
    EXPECT_FALSE(ExecQuerySql(query, QStringLiteral("UPDATE probe SET broken = 1")));
    // The same object must be usable again after two failures. The table is empty, so this also
    // shows that an update touching no rows is a success.
    EXPECT_TRUE(ExecQuerySql(query, QStringLiteral("UPDATE probe SET Qty = ?"), {5}));
}

TEST_P(SqlHelpersTest, LikeLiteralMatchesWildcardsLiterally)
{
    // The first two names differ just where the wildcards stand: an unescaped % or _ would match
    // both. The third holds the escape character itself.
    insert(QStringLiteral("100%_off"), 1, "1");
    insert(QStringLiteral("100 and off"), 1, "1");
    insert(QStringLiteral("A\\B"), 1, "1");
    // After C++ unescaping, the SQL reads ESCAPE '\' with a single backslash. Both sides are
    // lowered, so the search ignores case.
    const QString sql = QStringLiteral("SELECT count(*) AS n FROM probe WHERE lower(Name) LIKE lower(?) ESCAPE '\\'");
    // In the first case the escaped text asks for a literal "%_o" and finds just "100%_off".
    // Unescaped, the pattern would also match "100 and off", giving 2 instead of 1. The last case
    // finds "A\B" through "a\b".
    struct Case
    {
        QString pattern;
        int matches;
    } cases[] = {
        {u'%' + LikeLiteral(QStringLiteral("%_O")) + u'%', 1},
        {LikeLiteral(QStringLiteral("100")) + u'%', 2},
        {LikeLiteral(QStringLiteral("a\\b")), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFieldInteger(sql, {c.pattern}, QStringLiteral("n")).valueOr(-1), c.matches)
            << c.pattern.toStdString();
}

TEST_P(SqlHelpersTest, TransactionsAreWholeAndJoinTheCaller)
{
    {
        // The guard's lifetime is the transaction's, so the braces matter: the count has to be
        // taken after the closing brace, once the rollback has happened.
        auto guard = TransactionGuard::begin();
        ASSERT_TRUE(guard.ok()) << guard.message().toStdString();
        insert(QStringLiteral("a"), 1, "1");
    } // no commit: rolled back
    EXPECT_EQ(count(), 0);

    {
        auto outer = TransactionGuard::begin();
        ASSERT_TRUE(outer.ok()) << outer.message().toStdString();
        insert(QStringLiteral("a"), 1, "1");
        {
            // A transaction is already open, so this guard joins it. Neither SQLite nor PostgreSQL
            // would start a second independent transaction on the same connection.
            auto inner = TransactionGuard::begin();
            ASSERT_TRUE(inner.ok()) << inner.message().toStdString();
            insert(QStringLiteral("b"), 1, "1");
            EXPECT_TRUE(inner.value().commit().ok());
        }
        EXPECT_TRUE(outer.value().commit().ok());
    }
    // Both levels committed, so a and b are both there.
    EXPECT_EQ(count(), 2);

    {
        auto outer = TransactionGuard::begin();
        ASSERT_TRUE(outer.ok()) << outer.message().toStdString();
        insert(QStringLiteral("c"), 1, "1");
        {
            auto inner = TransactionGuard::begin(); // ends without committing
            ASSERT_TRUE(inner.ok());
            insert(QStringLiteral("d"), 1, "1");
        }
        // The inner guard ended without a commit, which condemns the whole transaction. The outer
        // commit must report this, because its caller would otherwise believe that c had been
        // saved.
        EXPECT_FALSE(outer.value().commit().ok());
    }
    // Still the two rows from the block before: c was rolled back together with d, although c
    // belonged to the outer level.
    EXPECT_EQ(count(), 2);
}

TEST_P(SqlHelpersTest, ABeginThatFailsIsReturnedAndCountsForNothing)
{
    // Without a main connection there is nothing to begin on, and the call must return an error.
    // The connection is reopened below because the rest of the test and the fixture's helpers need
    // it.
    DbConnection::closeMain();
    auto none = TransactionGuard::begin();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.message(), QStringLiteral("无法开始数据库事务：数据库没有连接"));
    ASSERT_TRUE(DbConnection::openMain(target).ok());

    {
        // A BEGIN the database refuses: one of the connection's own is open (SQLite) or aborted (PostgreSQL).
        QSqlQuery raw(DbConnection::forThisThread());
        // This BEGIN goes around TransactionGuard, so the guard's own bookkeeping knows nothing of
        // the open transaction and it will try a BEGIN of its own.
        ASSERT_TRUE(raw.exec(QStringLiteral("BEGIN")));
        // PostgreSQL answers a nested BEGIN with a mere warning. A failed statement aborts the
        // transaction, and from then on the server refuses commands until a rollback.
        if (engine() == DbEngine::PostgreSQL) {
            EXPECT_FALSE(raw.exec(QStringLiteral("SELECT nope")));
        }
        auto refused = TransactionGuard::begin();
        ASSERT_FALSE(refused.ok());
        // Just the prefix is compared, since the text after it depends on the engine.
        EXPECT_TRUE(refused.message().startsWith(QStringLiteral("无法开始数据库事务：")))
            << refused.message().toStdString();
        // Clears the transaction opened by hand, without which the next guard would be refused as
        // well.
        ASSERT_TRUE(raw.exec(QStringLiteral("ROLLBACK")));
    }
    {
        // The next guard starts a transaction of its own again: ending without a commit, it rolls back.
        auto guard = TransactionGuard::begin();
        ASSERT_TRUE(guard.ok()) << guard.message().toStdString();
        insert(QStringLiteral("a"), 1, "1");
    }
    // If the refused begin had been counted as an open level, the last guard would have joined a
    // transaction that did not exist. The insert would then have been saved on its own, and the
    // count would be 1.
    EXPECT_EQ(count(), 0);
}

TEST_P(SqlHelpersTest, AReadThenWriteTransactionSucceedsBesideASecondWriter)
{
    // The second writer inserts rows with Qty 0 while the loop below uses 1 to 300, so the filter
    // Qty > 0 separates this connection's rows from the competitor's.
    SecondWriter writer(target, QStringLiteral("INSERT INTO probe (Name, Qty) VALUES (?, ?)"),
                        {QStringLiteral("另一台"), 0});
    ASSERT_TRUE(writer.started()) << writer.failure().toStdString();
    for (int i = 1; i <= 300; ++i) {
        auto guard = TransactionGuard::begin();
        ASSERT_TRUE(guard.ok()) << i << ": " << guard.message().toStdString();
        // The read comes before the write on purpose. In SQLite, a transaction that starts as a
        // reader cannot become a writer once another connection has committed in between, and
        // waiting does not cure that. The guard has to prevent this situation.
        auto mine = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM probe WHERE Qty > ?"), {0},
                                    QStringLiteral("n"));
        ASSERT_TRUE(mine.ok()) << i << ": " << mine.message().toStdString();
        // In round i the earlier rounds have left i - 1 rows: 0 in the first and 299 in the last.
        // A lost or doubled commit would show up here.
        ASSERT_EQ(mine.value(), i - 1);
        ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO probe (Name, Qty) VALUES (?, ?)"),
                            {QStringLiteral("本机"), i}))
            << i;
        const Result committed = guard.value().commit();
        ASSERT_TRUE(committed.ok()) << i << ": " << committed.message().toStdString();
    }
    // Without at least one write by the competitor, the loop would have proved nothing about
    // concurrency.
    EXPECT_GT(writer.stop(), 0);
    EXPECT_TRUE(writer.failure().isEmpty()) << writer.failure().toStdString();
}

// A connection of its own to the shop database, as another till has; on SQLite it does not wait for a lock.
class OtherTill
{
public:
    // The connection is registered under one fixed name, so there can be one such object at a
    // time.
    explicit OtherTill(const DbTarget& target)
    {
        auto db = DbConnection::open(target, Name);
        EXPECT_TRUE(db.ok()) << db.message().toStdString();
        // With a timeout of 0, a lock held by the other side shows at once as an error instead of
        // being waited out and hidden.
        if (db && target.engine == DbEngine::SQLite) {
            EXPECT_TRUE(QSqlQuery(db.value()).exec(QStringLiteral("PRAGMA busy_timeout = 0")));
        }
    }
    // Qt wants no handle or query in use when a connection is removed. The ones used here are
    // local to the constructor and to run(), so they are gone by now.
    ~OtherTill() { QSqlDatabase::removeDatabase(Name); }
    // Returns an empty string on success and the driver's error text otherwise, which lets a test
    // print the reason by comparing with QString().
    QString run(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(Name, false));
        return query.exec(sql) ? QString() : query.lastError().text();
    }

private:
    static inline const QString Name = QStringLiteral("other-till");
};

TEST_P(SqlHelpersTest, AStatementKeptForTheNextCallHoldsNoLockBetweenCalls)
{
    OtherTill other(target);
    ASSERT_GT(insert(QStringLiteral("a"), 1, "1"), 0);
    ASSERT_TRUE(
        GetFieldInteger(QStringLiteral("SELECT zj FROM probe WHERE Qty = ?"), {1}, QStringLiteral("zj"))
            .ok());
    // Both statements before this one return rows, the insert through RETURNING. If either were
    // left unfinished with a lock on SQLite, this insert would fail at once, as the other till
    // does not wait.
    EXPECT_EQ(other.run(QStringLiteral("INSERT INTO probe (Name, Qty) VALUES ('b', 2)")), QString());
    EXPECT_EQ(count(), 2);
}

TEST_P(SqlHelpersTest, AKeptStatementFollowsATableThatGainedAColumn)
{
    // The star makes the set of columns depend on the table at the time of preparation, so a
    // statement kept from before the change would show the old columns.
    const QString sql = QStringLiteral("SELECT * FROM probe WHERE Qty >= ? ORDER BY zj");
    insert(QStringLiteral("a"), 1, "1");
    OtherTill other(target);
    const struct
    {
        const char* who;
        QString column;
    } cases[] = {{"this till", QStringLiteral("Extra1")}, {"another till", QStringLiteral("Extra2")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Qt's SQLite driver sizes a row before SQLite finds that another connection changed the table, and
        // overruns it: a fault of the driver's with or without kept statements, so only the server is asked.
        if (c.column == u"Extra2" && engine() == DbEngine::SQLite)
            continue;
        // Runs the query once before the change, so that there is an earlier statement for the
        // second call to reuse.
        ASSERT_TRUE(OpenQuery(sql, {0}).ok());
        // Column names cannot be bound as parameters, hence the concatenation with a constant from
        // the table above.
        const QString alter =
            QStringLiteral("ALTER TABLE probe ADD COLUMN ") + c.column + QStringLiteral(" TEXT");
        if (c.column == u"Extra1") {
            ASSERT_TRUE(ExecSql(alter));
        } else {
            ASSERT_EQ(other.run(alter), QString());
        }
        auto after = OpenQuery(sql, {0});
        ASSERT_TRUE(after.ok()) << after.message().toStdString();
        // The new column must be visible and the single row still be found, so the second call has
        // to notice the change whichever connection made it.
        EXPECT_TRUE(after.value()->hasField(c.column));
        EXPECT_EQ(after.value()->recordCount(), 1);
    }
}

TEST_P(SqlHelpersTest, FindTableCachesOneQueryPerTable)
{
    TDBManager manager;
    insert(QStringLiteral("a"), 1, "1");
    auto lower = manager.FindTable(QStringLiteral("probe"));
    ASSERT_TRUE(lower.ok()) << lower.message().toStdString();
    // Checked before the next FindTable call, because that call refreshes this very object and the
    // count would then be 2.
    EXPECT_EQ(lower.value()->recordCount(), 1);
    insert(QStringLiteral("b"), 1, "1");
    auto upper = manager.FindTable(QStringLiteral("PROBE"));
    ASSERT_TRUE(upper.ok());
    // Comparing the pointers shows that the two spellings share one cache entry.
    EXPECT_EQ(upper.value(), lower.value());
    EXPECT_EQ(upper.value()->recordCount(), 2); // refreshed

    delete upper.value(); // freed from outside: the next call makes a fresh one
    // The manager has to notice the deletion by itself, or the next lookup would hand out a
    // dangling pointer.
    EXPECT_EQ(manager.cachedCount(), 0);
    auto fresh = manager.FindTable(QStringLiteral("probe"));
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(manager.cachedCount(), 1);

    EXPECT_FALSE(manager.FindTable(QStringLiteral("no_such_table")).ok());
    EXPECT_FALSE(manager.FindTable(QStringLiteral("probe; DELETE FROM probe")).ok());
    // The second name above carried a DELETE. Two remaining rows show that it was refused as a
    // name and not executed.
    EXPECT_EQ(count(), 2);
}

TEST_P(SqlHelpersTest, WorkerThreadsUseTheirOwnConnection)
{
    QString workerConnection;
    bool wrote = false;
    // The worker stores its results in locals of this function, and they are read after wait() has
    // returned, so the two threads do not touch them at the same time.
    QThread* worker = QThread::create([&] {
        workerConnection = DbConnection::forThisThread().connectionName();
        wrote = ExecSql(QStringLiteral("INSERT INTO probe (Name, Qty) VALUES (?, ?)"), {QStringLiteral("w"), 3});
    });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    EXPECT_TRUE(wrote);
    // An empty name would make the two checks after this one pass without meaning anything.
    EXPECT_FALSE(workerConnection.isEmpty());
    EXPECT_NE(workerConnection, DbConnection::forThisThread().connectionName());
    EXPECT_FALSE(QSqlDatabase::contains(workerConnection)); // closed with its thread
    EXPECT_EQ(count(), 1);
}

TEST_P(SqlHelpersTest, CompactionKeepsTheDataAndTheOneFileEveryProgramHasOpen)
{
    for (int i = 0; i < 50; ++i)
        insert(QStringLiteral("row"), i, "1.5");
    // Quantities run from 0 to 49, so this removes 25 rows and leaves 25. The deleted rows leave
    // free space for the compaction to reclaim.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM probe WHERE Qty < ?"), {25}));
    // Counts through the connection it is given, unlike count(), so the same question can be put
    // to each program. A failure gives -1.
    const auto rows = [](QSqlDatabase db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT count(*) FROM probe")) && q.next() ? q.value(0).toInt() : -1;
    };
    const auto add = [](QSqlDatabase db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("INSERT INTO probe (Name, Qty, Price) VALUES ('later', 1, 0)"));
    };
    // The inode number identifies the file itself and not its path: a new file moved into its
    // place would have another number. It is 0 if the file cannot be examined.
    const auto fileId = [this] {
        struct stat info = {};
        return ::stat(QFile::encodeName(target.sqlitePath).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t before = engine() == DbEngine::SQLite ? fileId() : 0;
    if (engine() == DbEngine::SQLite) {
        ASSERT_TRUE(IsOwnerOnly(target.sqlitePath));
    }
    {
        // Another program (the order receiver, the terminal service) has the database open meanwhile.
        auto other = DbConnection::open(target, QStringLiteral("other-program"));
        ASSERT_TRUE(other.ok()) << other.message().toStdString();
        ASSERT_TRUE(CompactDatabaseFile().ok());
        EXPECT_EQ(count(), 25);
        // Compacted in place: what either writes afterwards, the other and a program started later see.
        ASSERT_TRUE(add(other.value()));
        // One row from each side brings 25 to 27. Had the compaction put a new file in place, the
        // other program would still be writing to the old one and the counts would part.
        ASSERT_TRUE(add(DbConnection::forThisThread()));
        if (engine() == DbEngine::SQLite) {
            // The other program's checkpoint moves the log into the file it has open.
            QSqlQuery checkpoint(other.value());
            ASSERT_TRUE(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        EXPECT_EQ(count(), 27);
        EXPECT_EQ(rows(other.value()), 27);
        // Opened after the checkpoint, so it shows what a fresh start finds in the file.
        auto later = DbConnection::open(target, QStringLiteral("later-program"));
        ASSERT_TRUE(later.ok()) << later.message().toStdString();
        EXPECT_EQ(rows(later.value()), 27);
        later.value().close();
        other.value().close();
    }
    // Removal waits until the block has ended, because the handles and the checkpoint query inside
    // it must be destroyed first.
    QSqlDatabase::removeDatabase(QStringLiteral("later-program"));
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    if (engine() == DbEngine::SQLite) {
        // An unchanged inode number means that the file was rewritten in place, and its access
        // rights must have survived too.
        EXPECT_EQ(fileId(), before);
        EXPECT_TRUE(IsOwnerOnly(target.sqlitePath));
    }
}

PELLAGO_ON_BOTH_ENGINES(SqlHelpersTest);

} // namespace
