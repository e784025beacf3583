#include "ShopDb.h"

#include "DbConnection.h"
#include "ShopDatabase.h"
#include "ShopSchema.h"
#include "untPublicConst.h"

#include <QCryptographicHash>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <unistd.h>

std::optional<DbTarget> TestServer(const QString& database)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("PELLAGO_TEST_PG_PORT")))
        return std::nullopt;
    DbTarget target;
    target.engine = DbEngine::PostgreSQL;
    target.host = env.value(QStringLiteral("PELLAGO_TEST_PG_HOST"), QStringLiteral("127.0.0.1"));
    target.port = env.value(QStringLiteral("PELLAGO_TEST_PG_PORT")).toInt();
    target.user = env.value(QStringLiteral("PELLAGO_TEST_PG_USER"));
    target.password = env.value(QStringLiteral("PELLAGO_TEST_PG_PASSWORD"));
    target.database = database;
    return target;
}

std::string EngineName(const ::testing::TestParamInfo<DbEngine>& info)
{
    return info.param == DbEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(DbEngine engine, std::ostream* out) { *out << (engine == DbEngine::SQLite ? "SQLite" : "PostgreSQL"); }

namespace {

const QString AdminName = QStringLiteral("test-admin");

// The template every test database is copied from, named after the schema it holds.
QString templateName()
{
    const QByteArray ddl = ShopSchema::createStatements(DbEngine::PostgreSQL).join(u';').toUtf8();
    return QStringLiteral("pellago_tpl_")
           + QString::fromLatin1(QCryptographicHash::hash(ddl, QCryptographicHash::Sha1).toHex().left(12));
}

bool adminExec(QSqlQuery& query, const QString& sql)
{
    if (query.exec(sql))
        return true;
    ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return false;
}

// Creates the template once per schema; parallel test processes wait on an advisory lock.
bool ensureTemplate(QSqlQuery& admin, const QString& name)
{
    if (!adminExec(admin, QStringLiteral("SELECT pg_advisory_lock(4711)")))
        return false;
    bool ok = adminExec(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name));
    if (ok && !admin.next()) {
        const QString building = name + QStringLiteral("_new");
        ok = adminExec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building))
             && adminExec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(building));
        if (ok) {
            auto target = TestServer(building);
            const QString conn = QStringLiteral("test-template");
            {
                auto db = DbConnection::open(*target, conn);
                ok = db.ok();
                if (!ok)
                    ADD_FAILURE() << db.message().toStdString();
                else {
                    Result created = CreateShopTables(db.value(), DbEngine::PostgreSQL);
                    if (!created)
                        ADD_FAILURE() << created.message().toStdString();
                    ok = created.ok();
                    db.value().close();
                }
            }
            QSqlDatabase::removeDatabase(conn);
            ok = ok && adminExec(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
    }
    adminExec(admin, QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    return ok;
}

} // namespace

void ShopDbTest::SetUp()
{
    folder.write(QStringLiteral("sn.ini"), QByteArrayLiteral("[Network]\r\nSingleVersion=s\r\n"));
    folder.init();
    if (engine() == DbEngine::SQLite) {
        target = DbTarget::sqlite(GetDatabasePath());
        Result created = CreateShopDatabaseFile(target.sqlitePath);
        ASSERT_TRUE(created.ok()) << created.message().toStdString();
    } else {
        auto server = TestServer();
        if (!server) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)";
            GTEST_SKIP() << "no PostgreSQL test server";
        }
        {
            auto admin = DbConnection::open(*server, AdminName);
            ASSERT_TRUE(admin.ok()) << admin.message().toStdString();
            QSqlQuery query(admin.value());
            const QString tpl = templateName();
            ASSERT_TRUE(ensureTemplate(query, tpl));
            m_pgDatabase = QStringLiteral("pellago_t_%1_%2")
                               .arg(getpid())
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
            ASSERT_TRUE(adminExec(query, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgDatabase, tpl)));
        }
        QSqlDatabase::removeDatabase(AdminName);
        target = *TestServer(m_pgDatabase);
    }
    Result opened = DbConnection::openMain(target);
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
}

void ShopDbTest::TearDown()
{
    DbConnection::closeMain();
    if (m_pgDatabase.isEmpty())
        return;
    {
        auto admin = DbConnection::open(*TestServer(), AdminName);
        if (admin) {
            QSqlQuery query(admin.value());
            query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        }
    }
    QSqlDatabase::removeDatabase(AdminName);
}
