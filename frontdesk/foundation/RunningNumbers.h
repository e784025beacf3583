#pragma once

// Running numbers that several tills share are read and advanced under one lock, inside one transaction.

#include "Result.h"

#include <QString>

// Takes, inside the caller's transaction, the lock that serialises the running number called name; it is
// held until that transaction ends. On PostgreSQL a transaction advisory lock keyed by the name; on SQLite
// the database's write lock, which admits one writer at a time. Take it before the transaction reads
// anything: a SQLite transaction that read first may be refused here when another till wrote meanwhile.
Result LockRunningNumber(const QString& name);
