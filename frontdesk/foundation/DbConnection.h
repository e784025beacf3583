#pragma once

// The shop database connections: the main connection conGeneral, opened once, and one connection of the same
// target for every other thread that asks, closed when that thread ends.

#include "DbTarget.h"
#include "Result.h"

#include <QSqlDatabase>

namespace DbConnection {

// Opens conGeneral on the target; the previous one, if any, is closed first.
Result openMain(const DbTarget& target);
void closeMain();
bool mainOpen();
DbTarget mainTarget();
DbEngine engine();

// This thread's connection to the main target: conGeneral on the thread that opened it, a connection of its own
// on any other thread. Invalid when no main connection was opened.
QSqlDatabase forThisThread();

// Opens a separate named connection, for tools and tests that reach a database of their own.
ResultOf<QSqlDatabase> open(const DbTarget& target, const QString& connectionName);

} // namespace DbConnection
