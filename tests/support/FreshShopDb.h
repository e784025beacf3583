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
