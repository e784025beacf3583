#pragma once

// The shop database connections: the main connection conGeneral, opened once, and one connection of the same
// target for every other thread that asks, closed when that thread ends. A connection that was closed or
// whose server ended it is opened again in place (reopen), so a till outlives a restart of the server.

#include "DbTarget.h"
#include "Result.h"

#include <QSqlDatabase>

#include <functional>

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

// True when the connection can run no statement: it was closed, or its server ended it. Reads only what the
// server already sent; nothing goes over the wire.
bool lost(const QSqlDatabase& db);
// Opens a connection of the main target again in place, under the same name. A few tries when the loss is
// new, one while the server is known to be away; the failure text says the database is out of reach.
Result reopen(QSqlDatabase& db);
// What the cashier is told, once, when a connection is lost and cannot be opened again; told again only after
// a connection came back. Called on the thread that found the loss.
void setLostNotice(std::function<void(const QString&)> notice);
extern const QString LostNoticeText;
// Runs on the main connection right after it was opened again: what the old session held on the server
// (its advisory locks) ended with it and is taken again here. A failure text goes to the lost notice.
void setSessionRestore(std::function<Result()> restore);

} // namespace DbConnection
