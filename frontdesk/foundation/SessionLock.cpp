/*
 * Wraps PostgreSQL's two-key advisory locks, with the space as first key and the caller's number
 * as second. take() and release() look into pg_locks first, because the server counts repeated
 * locks of one session and would then want as many unlocks. The results keep a failed query apart
 * from a plain no.
 */
#include "SessionLock.h"

#include "untDataBase.h"

namespace SessionLock {

namespace {

// The holders of an advisory lock of the two-number form (objsubid 2) in this database; binds space and key.
const QString Holders = QStringLiteral(
    "SELECT count(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 2 "
    "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
    "AND classid = ? AND objid = ? AND pid ");

// Holders ends in an open "pid", which the caller completes; "=" with the own backend limits the
// count to this session.
ResultOf<bool> heldHere(Space space, int key)
{
    auto here = GetFieldInteger(Holders + QStringLiteral("= pg_backend_pid()"), {int(space), key},
                                QStringLiteral("n"));
    if (!here)
        return here.result();
    return here.value() > 0;
}

} // namespace

ResultOf<bool> take(Space space, int key)
{
    auto here = heldHere(space, key);
    // Passes on a failed look-up as well as a lock already held, without asking the server for it
    // again.
    if (!here || here.value())
        return here;
    auto taken =
        GetFieldInteger(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(?, ?) THEN 1 ELSE 0 END AS n"),
                        {int(space), key}, QStringLiteral("n"));
    if (!taken)
        return taken.result();
    return taken.value() == 1;
}

Result release(Space space, int key)
{
    auto here = heldHere(space, key);
    if (!here)
        return here.result();
    // Without the lock nothing is sent and the call still succeeds, so releasing twice does no
    // harm.
    if (here.value() && !ExecSql(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {int(space), key}))
        return Result::failure(QStringLiteral("释放会话锁失败"));
    return Result::success();
}

ResultOf<bool> heldElsewhere(Space space, int key)
{
    auto elsewhere = GetFieldInteger(Holders + QStringLiteral("<> pg_backend_pid()"), {int(space), key},
                                     QStringLiteral("n"));
    if (!elsewhere)
        return elsewhere.result();
    return elsewhere.value() > 0;
}

} // namespace SessionLock
