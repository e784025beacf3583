#pragma once

// Session-level advisory locks of PostgreSQL, on this thread's connection. The server frees them when the
// session ends, however it ends (a till killed; a till switched off, once the server notices the dead
// connection), so a lock another session holds tells that its holder still lives. Only for a PostgreSQL
// connection.

#include "Result.h"

namespace SessionLock {

// What a lock is taken on; the key says which one (a table's zj, a machine number).
enum class Space : int
{
    Desk = 7101,
    MachineNumber = 7102
};

// Takes the lock for this session unless it holds it already (it is then not counted twice). False when
// another session holds it.
ResultOf<bool> take(Space space, int key);
// Frees the lock when this session holds it.
Result release(Space space, int key);
// Whether a session other than this one holds the lock.
ResultOf<bool> heldElsewhere(Space space, int key);

} // namespace SessionLock
