/*
 * Checks that a lost database connection comes back by itself between actions but never in the
 * middle of a transaction. The first group closes the connection under the SQL helpers, on both
 * engines; the second stops and restarts a PostgreSQL cluster of its own. Both insert named rows
 * into a probe table, read the names back in order, and use NoticeLog to count what the cashier
 * was told. A transaction that loses its connection must fail whole, because its earlier
 * statements are gone with it.
 */
#include "DbConnection.h"
#include "ShopDb.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ShopSchema::ColumnType;

// The automatic key zj gives the insertion order by which names() sorts.
const ShopSchema::Table Probe{
    QStringLiteral("probe"),
    QStringLiteral("zj"),
    {{QStringLiteral("zj"), ColumnType::AutoKey, false}, {QStringLiteral("Name"), ColumnType::Text, false}}};

bool insert(const char* name)
{
    return ExecSql(QStringLiteral("INSERT INTO probe (Name) VALUES (?)"), {QString::fromUtf8(name)});
}

QStringList names()
{
    QStringList out;
    // Keys start at 1, so the bound 0 keeps every row; it also sends the query through parameter
    // binding.
    auto rows = OpenQuery(QStringLiteral("SELECT Name FROM probe WHERE zj > ? ORDER BY zj"), {0});
    if (!rows)
        return {QStringLiteral("?") + rows.message()};
    for (TQuery& r = *rows.value(); !r.eof(); r.next())
        out.append(r.fieldString(QStringLiteral("Name")));
    return out;
}

// The texts the cashier was told about a lost database, while the test runs.
class NoticeLog
{
public:
    NoticeLog()
    {
        // The callback holds a pointer to this object, so the destructor must clear it before the
        // object goes.
        DbConnection::setLostNotice([this](const QString& text) { texts.append(text); });
    }
    ~NoticeLog() { DbConnection::setLostNotice({}); }
    QStringList texts;
};

// A connection closed under the helpers: on SQLite there is no server to lose, but a closed file connection
// comes back the same way.
class ReconnectTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it must
        // be checked before more work is done.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(ExecSql(ShopSchema::createTableSql(engine(), Probe)));
    }
};

TEST_P(ReconnectTest, AClosedConnectionOpensAgainAtTheNextStatement)
{
    NoticeLog told;
    ASSERT_TRUE(insert("一"));
    DbConnection::forThisThread().close();
    EXPECT_TRUE(insert("二"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    // A connection that comes back at the first try is no matter for the cashier.
    EXPECT_TRUE(told.texts.isEmpty());
}

TEST_P(ReconnectTest, ATransactionWhoseConnectionBrokeFailsWholeAndIsNotRetried)
{
    {
        auto guard = TransactionGuard::begin();
        ASSERT_TRUE(guard.ok()) << guard.message().toStdString();
        ASSERT_TRUE(insert("一"));
        DbConnection::forThisThread().close();
        // If this insert ran on a fresh connection, it would be stored alone, without the first
        // row of the same transaction.
        EXPECT_FALSE(insert("二"));
        // The commit must report failure too, or the caller would believe that the first row was
        // stored.
        EXPECT_FALSE(guard.value().commit().ok());
    }
    // Outside the transaction the connection comes back; nothing of the transaction was kept.
    EXPECT_TRUE(insert("三"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("三")});
}

PELLAGO_ON_BOTH_ENGINES(ReconnectTest);

// A PostgreSQL cluster of the test's own, which it stops and starts again (the shared test cluster serves the
// other tests meanwhile).
class PrivateCluster
{
public:
    // The folder is handed to the cluster's owner as it is (as root the script gives it to the server's
    // user).
    PrivateCluster() : m_folder(m_dir.path()) {}
    ~PrivateCluster()
    {
        // Runs before the members are destroyed, so the server is stopped while its folder still
        // exists.
        if (m_started)
            (void)script(QStringLiteral("stop"));
    }

    // Starts the cluster; false with the reason in failure.
    bool start()
    {
        QString out;
        if (!script(QStringLiteral("start"), &out))
            return false;
        m_started = true;
        // Picks NAME=value out of the script's output up to the next blank. A missing name gives
        // an empty text, and thus port 0.
        const auto value = [&out](const char* name) {
            const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral("=(\\S+)"));
            return re.match(out).captured(1);
        };
        target.engine = DbEngine::PostgreSQL;
        target.host = value("PELLAGO_TEST_PG_HOST");
        target.port = value("PELLAGO_TEST_PG_PORT").toInt();
        target.user = value("PELLAGO_TEST_PG_USER");
        target.password = value("PELLAGO_TEST_PG_PASSWORD");
        target.database = QStringLiteral("postgres");
        return true;
    }
    bool down() { return script(QStringLiteral("down")); }
    bool up() { return script(QStringLiteral("up")); }

    DbTarget target;
    QString failure;

private:
    bool script(const QString& command, QString* out = nullptr)
    {
        QProcess run;
        run.start(QStringLiteral("bash"), {QStringLiteral(PELLAGO_PG_CLUSTER_SCRIPT), command, m_folder});
        // Two minutes allow for a slow cluster start. A bash that cannot be started, a crash and a
        // non-zero exit code are treated alike.
        if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            failure = command + QStringLiteral(": ") + QString::fromLocal8Bit(run.readAllStandardError());
            return false;
        }
        if (out)
            *out = QString::fromLocal8Bit(run.readAllStandardOutput());
        return true;
    }

    // Declared before m_folder, which is initialised from its path.
    QTemporaryDir m_dir;
    QString m_folder;
    bool m_started = false;
};

class ServerRestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // PostgreSQL is on this machine when the test command started its cluster.
        if (!TestServer()) {
            // On the build server a missing database is an error, so these tests cannot drop out
            // unnoticed; elsewhere they are skipped.
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)";
            GTEST_SKIP() << "no PostgreSQL test server";
        }
        ASSERT_TRUE(cluster.start()) << cluster.failure.toStdString();
        const Result opened = DbConnection::openMain(cluster.target);
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        ASSERT_TRUE(ExecSql(ShopSchema::createTableSql(DbEngine::PostgreSQL, Probe)));
    }
    // Closes the connection before the fixture's members go, so the cluster is not stopped under
    // an open connection.
    void TearDown() override { DbConnection::closeMain(); }

    PrivateCluster cluster;
};

TEST_F(ServerRestartTest, ARestartBetweenTwoActionsGoesUnnoticed)
{
    NoticeLog told;
    ASSERT_TRUE(insert("一"));
    ASSERT_TRUE(cluster.down()) << cluster.failure.toStdString();
    // The server is back before the next statement, so the first attempt to reconnect succeeds and
    // no notice is due.
    ASSERT_TRUE(cluster.up()) << cluster.failure.toStdString();
    EXPECT_TRUE(insert("二"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_TRUE(told.texts.isEmpty());
}

TEST_F(ServerRestartTest, WhileTheServerIsAwayTheCashierIsToldOnce)
{
    NoticeLog told;
    ASSERT_TRUE(insert("一"));
    ASSERT_TRUE(cluster.down()) << cluster.failure.toStdString();
    for (int action = 0; action < 3; ++action)
        EXPECT_FALSE(insert("丢失")) << action;
    // A transaction that cannot begin meets the same outage, so it adds no notice to the three
    // failed inserts.
    auto begun = TransactionGuard::begin();
    EXPECT_FALSE(begun.ok());
    EXPECT_EQ(told.texts, QStringList{DbConnection::LostNoticeText});

    ASSERT_TRUE(cluster.up()) << cluster.failure.toStdString();
    EXPECT_TRUE(insert("二"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    // Recovery itself is not announced; the count stays at 1.
    EXPECT_EQ(told.texts.size(), 1);

    // Away again: told again.
    ASSERT_TRUE(cluster.down()) << cluster.failure.toStdString();
    EXPECT_FALSE(insert("丢失"));
    // The successful insert in between ended the first outage, so this one earns a notice of its
    // own.
    EXPECT_EQ(told.texts.size(), 2);
}

TEST_F(ServerRestartTest, ATransactionTheRestartBrokeFailsWhole)
{
    {
        auto guard = TransactionGuard::begin();
        ASSERT_TRUE(guard.ok()) << guard.message().toStdString();
        ASSERT_TRUE(insert("一"));
        ASSERT_TRUE(cluster.down()) << cluster.failure.toStdString();
        ASSERT_TRUE(cluster.up()) << cluster.failure.toStdString();
        // The server is up again, yet the insert must fail: the new connection would know nothing
        // of the open transaction.
        EXPECT_FALSE(insert("二"));
        EXPECT_FALSE(guard.value().commit().ok());
    }
    EXPECT_TRUE(insert("三"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("三")});
}

} // namespace
