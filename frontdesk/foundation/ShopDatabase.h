#pragma once

// Lays out an empty shop database from the table definition.

#include "DbTarget.h"
#include "Result.h"

#include <QSqlDatabase>

// Creates every table on an open connection, in one transaction.
Result CreateShopTables(QSqlDatabase db, DbEngine engine);
// A new SQLite shop database file (owner-only); refuses to touch an existing file.
Result CreateShopDatabaseFile(const QString& path);
