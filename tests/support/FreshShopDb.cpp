/*
 * Gives tests a database of the current shop schema, as an SQLite file or on a PostgreSQL server
 * named by environment variables. On the server, the tables are built once into a template
 * database, and each test database is a quick copy of it. Creating and dropping go through
 * onAdmin(), which opens a short administrator connection. FreshShopDb also makes its database the
 * program's main connection, while EmptyServerDb hands out a target without tables; both drop what
 * they created when destroyed.
 */
#include "FreshShopDb.h"

#include "DbConnection.h"
#include "ShopDatabase.h"
#include "ShopSchema.h"

#include <QCryptographicHash>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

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

namespace {

// One fixed name, so onAdmin() must not be nested: a second connection under the same name would
// replace the first. createTables() runs inside it and therefore uses another name.
const QString AdminName = QStringLiteral("test-admin");

// The template every server database is copied from, named after the schema it holds.
QString templateName()
{
    // A changed schema gives another hash and so a new template; an old one is never copied by
    // mistake. Prefix and hash make 24 characters, well within PostgreSQL's limit of 63.
    const QByteArray ddl = ShopSchema::createStatements(DbEngine::PostgreSQL).join(u';').toUtf8();
    return QStringLiteral("pellago_tpl_") +
           QString::fromLatin1(QCryptographicHash::hash(ddl, QCryptographicHash::Sha1).toHex().left(12));
}

Result adminExec(QSqlQuery& query, const QString& sql)
{
    if (query.exec(sql))
        return Result::success();
    return Result::failure(sql + QStringLiteral(": ") + query.lastError().text());
}

Result createTables(const QString& database)
{
    const QString conn = QStringLiteral("test-template");
    Result created = Result::success();
    {
        auto db = DbConnection::open(*TestServer(database), conn);
        if (!db)
            created = db.result();
        else {
            created = CreateShopTables(db.value(), DbEngine::PostgreSQL);
            // PostgreSQL neither renames nor copies a database that others are connected to, so
            // this connection must end before the template is used.
            db.value().close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return created;
}

// Runs the work on a connection of the test server's administrator, closed again afterwards.
Result onAdmin(const std::function<Result(QSqlQuery&)>& work)
{
    Result done = Result::success();
    {
        // The inner block destroys the handle and the query before the connection is removed by
        // name.
        auto admin = DbConnection::open(*TestServer(), AdminName);
        if (!admin) {
            done = admin.result();
        } else {
            QSqlQuery query(admin.value());
            done = work(query);
        }
    }
    QSqlDatabase::removeDatabase(AdminName);
    return done;
}

// Creates the template once per schema; parallel test processes wait on an advisory lock.
Result ensureTemplate(QSqlQuery& admin, const QString& name)
{
    // The lock belongs to the session, so it is also freed when the connection closes, for
    // instance after a crash.
    Result ok = adminExec(admin, QStringLiteral("SELECT pg_advisory_lock(4711)"));
    if (!ok)
        return ok;
    ok = adminExec(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name));
    // No row means no finished template. It is built under the name with _new and renamed at the
    // end, so a run that breaks off leaves nothing that looks complete; its remains are dropped
    // first.
    if (ok && !admin.next()) {
        const QString building = name + QStringLiteral("_new");
        ok = adminExec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
        if (ok)
            ok = adminExec(
                admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(building));
        if (ok)
            ok = createTables(building);
        if (ok)
            ok = adminExec(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
    }
    (void)adminExec(admin, QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    return ok;
}

// A new database of the current schema on the test server.
Result createServerDatabase(const QString& name)
{
    return onAdmin([&name](QSqlQuery& query) {
        const QString tpl = templateName();
        Result created = ensureTemplate(query, tpl);
        if (created)
            created = adminExec(query, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
        return created;
    });
}

void dropServerDatabase(const QString& name)
{
    (void)onAdmin([&name](QSqlQuery& query) {
        // FORCE ends sessions still connected, which would otherwise block the drop. The outcome
        // is ignored, as this is clean-up that also runs from destructors.
        query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        return Result::success();
    });
}

} // namespace

FreshShopDb::~FreshShopDb()
{
    if (m_opened)
        close();
}

Result FreshShopDb::open(DbEngine engine, const QString& sqlitePath)
{
    if (m_opened)
        close();
    // Set before anything can fail, so that close() also tidies up after an open that got halfway.
    m_opened = true;
    if (engine == DbEngine::SQLite) {
        QString path = sqlitePath;
        if (path.isEmpty()) {
            // The directory is deleted with its object, so it is kept in a member for as long as
            // the database is needed.
            m_dir = std::make_unique<QTemporaryDir>();
            path = m_dir->filePath(QStringLiteral("qorvdbe.db"));
        }
        m_target = DbTarget::sqlite(path);
        Result created = CreateShopDatabaseFile(path);
        if (!created)
            return created;
    } else {
        if (!TestServer())
            return Result::failure(
                QStringLiteral("no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)"));
        // Process number and random part keep parallel runs apart, for example
        // pellago_t_4242_1a2b3c4d.
        const QString name = QStringLiteral("pellago_t_%1_%2")
                                 .arg(getpid())
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        Result created = createServerDatabase(name);
        if (!created)
            return created;
        // Remembered only after the database was created, so close() does not try to drop one that
        // never existed.
        m_pgDatabase = name;
        m_target = *TestServer(name);
    }
    return DbConnection::openMain(m_target);
}

void FreshShopDb::close()
{
    DbConnection::closeMain();
    if (!m_pgDatabase.isEmpty())
        dropServerDatabase(m_pgDatabase);
    m_pgDatabase.clear();
    m_opened = false;
}

EmptyServerDb::~EmptyServerDb()
{
    DbConnection::closeMain();
    if (!m_target.database.isEmpty())
        dropServerDatabase(m_target.database);
    if (!m_role.isEmpty())
        (void)onAdmin([this](QSqlQuery& query) {
            query.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role));
            return Result::success();
        });
}

Result EmptyServerDb::create()
{
    if (!TestServer())
        return Result::failure(QStringLiteral("no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)"));
    const QString name = QStringLiteral("pellago_e_%1_%2")
                             .arg(getpid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Copied from template0 and not from the shop template, so it holds no shop tables.
    Result created = onAdmin([&name](QSqlQuery& query) {
        return adminExec(query, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    });
    // Stays unset on failure; the destructor takes an empty name as nothing to drop.
    if (created)
        m_target = *TestServer(name);
    return created;
}

ResultOf<DbTarget> EmptyServerDb::userWithoutCreateRight()
{
    // Needs create() first. Roles are shared by the whole server, so the name is derived from the
    // unique database name.
    const QString role = m_target.database + QStringLiteral("_user");
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    Result created = onAdmin([&role, &password](QSqlQuery& query) {
        // The role may log in and is granted nothing else.
        return adminExec(query, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    });
    if (!created)
        return created;
    m_role = role;
    DbTarget target = m_target;
    target.user = role;
    target.password = password;
    return target;
}
