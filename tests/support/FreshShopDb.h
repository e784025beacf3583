#pragma once

#include "DbTarget.h"
#include "Result.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The PostgreSQL server the test command started, from PELLAGO_TEST_PG_*; nullopt when none was given.
std::optional<DbTarget> TestServer(const QString& database = QStringLiteral("postgres"));

// A fresh, empty shop database opened as the main connection, for tests and benchmarks: a new SQLite file, or
// a database of its own on the test server, copied from a template of the current schema. Closing it drops
// that database again.
// An empty database of its own on the test server, without a single table, as a new network installation finds
// it. Dropped again at the end, with the login made for it.
class EmptyServerDb
{
public:
    EmptyServerDb() = default;
    EmptyServerDb(const EmptyServerDb&) = delete;
    EmptyServerDb& operator=(const EmptyServerDb&) = delete;
    ~EmptyServerDb();

    // Fails when no test server was given.
    Result create();
    // The database, as the test server's own user reaches it.
    const DbTarget& target() const { return m_target; }
    // A login of its own that may connect to the database but not create tables in it.
    ResultOf<DbTarget> userWithoutCreateRight();

private:
    DbTarget m_target;
    QString m_role;
};

class FreshShopDb
{
public:
    FreshShopDb() = default;
    FreshShopDb(const FreshShopDb&) = delete;
    FreshShopDb& operator=(const FreshShopDb&) = delete;
    ~FreshShopDb();

    // The SQLite file goes to sqlitePath, or into a folder of its own when none is given. Fails on PostgreSQL
    // when no test server was given.
    Result open(DbEngine engine, const QString& sqlitePath = {});
    // Closes the main connection and drops the server database.
    void close();

    const DbTarget& target() const { return m_target; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    DbTarget m_target;
    QString m_pgDatabase;
    bool m_opened = false;
};
