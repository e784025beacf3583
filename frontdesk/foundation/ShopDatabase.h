#pragma once

// Lays out an empty shop database from the table definition, and readies the database the front desk connects
// to.

#include "DbTarget.h"
#include "Result.h"

#include <QSqlDatabase>

// Creates every table on an open connection, in one transaction.
Result CreateShopTables(QSqlDatabase db, DbEngine engine);
// A new SQLite shop database file (owner-only); refuses to touch an existing file.
Result CreateShopDatabaseFile(const QString& path);

// On the main connection, just opened on the target, before anything uses it. A SQLite file must hold the
// shop's tables (the installation ships them: a file without them is empty or not a shop database) and be
// writable; a missing table is created, on a server database without the shop's tables all of them, and the trace
// (debug/database.txt) says so. A failure names the file, or the server, the database and the cause.
Result PrepareShopDatabase(const DbTarget& target);
