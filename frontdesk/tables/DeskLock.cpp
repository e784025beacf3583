/*
 * Takes, releases and inspects the lock on a table. LockDesk and UnlockDesk work on a board
 * record: they turn the machine number into the lock value, call the Try functions and carry the
 * outcome into intConflict. TryLockDesk uses the column alone or, on PostgreSQL, takes the session
 * lock first and writes the column after it; TryUnlockDesk clears the column first and then frees
 * the session lock. DeskHeldByOther and DeskHolderLives only judge a lock value and change
 * nothing.
 */
#include "DeskLock.h"

#include "DbConnection.h"
#include "GlobalVal.h"
#include "SessionLock.h"
#include "untDataBase.h"

namespace {

bool sessionLocks()
{
    return DbConnection::engine() == DbEngine::PostgreSQL;
}

Result machineNumberError()
{
    return Result::failure(QStringLiteral("本机编号\"%1\"不是有效的数字").arg(GstrMachineNo));
}

Result noDeskRow(const QString& serialNumber)
{
    return Result::failure(QStringLiteral("没有找到桌号为%1的桌帐").arg(serialNumber));
}

// Runs an UPDATE ... RETURNING zj; true when it changed the row.
ResultOf<bool> updateReturning(const QString& sql, const SqlParams& params)
{
    // RETURNING makes the update yield a row for each record it changed, so it is opened like a
    // query and an empty result means nothing matched.
    TQuery query(sql, params);
    Result result = query.open();
    if (!result)
        return result;
    return !query.isEmpty();
}

// The key of the table's session lock: the zj of its row; nothing when it has no row.
ResultOf<std::optional<int>> deskKey(const QString& serialNumber)
{
    // The lowest zj is chosen, so locking, unlocking and testing agree on one key even if a number
    // stands in several rows.
    TQuery row(QStringLiteral("SELECT zj FROM zzgl WHERE SerialNumber = ? ORDER BY zj LIMIT 1"),
               {serialNumber});
    Result opened = row.open();
    if (!opened)
        return opened;
    if (row.isEmpty())
        return std::optional<int>();
    return std::optional<int>(row.fieldInteger(QStringLiteral("zj")));
}

ResultOf<bool> tryLockWithColumn(const QString& serialNumber, int machine)
{
    // Test and write are one statement, which leaves no gap for another till. With machine 3, a
    // Conflict of NULL, 0 or 3 becomes 3, while 5 matches nothing. Accepting the own number lets a
    // till lock a table it already holds.
    auto won = updateReturning(
        QStringLiteral(
            "UPDATE zzgl SET Conflict = ? WHERE SerialNumber = ? AND (COALESCE(Conflict, 0) = 0 OR "
            "Conflict = ?) RETURNING zj"),
        {machine, serialNumber, machine});
    if (!won || won.value())
        return won;
    // Not taken: held by another till, or no such row.
    auto rows = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zzgl WHERE SerialNumber = ?"),
                                {serialNumber}, QStringLiteral("n"));
    if (!rows)
        return rows.result();
    if (rows.value() == 0)
        return noDeskRow(serialNumber);
    return false;
}

// Whoever holds the session lock holds the table: a live holder refuses, and once it is this session's, a
// number in the column is that of a till whose session has ended.
ResultOf<bool> tryLockWithSession(const QString& serialNumber, int machine)
{
    auto key = deskKey(serialNumber);
    if (!key)
        return key.result();
    // Tests whether there is a key, not its value: a zj of 0 would still be a row.
    if (!key.value())
        return noDeskRow(serialNumber);
    const int zj = *key.value();
    auto taken = SessionLock::take(SessionLock::Space::Desk, zj);
    // A database failure and a plain refusal both go back before the column has been touched.
    if (!taken || !taken.value())
        return taken;
    auto won =
        updateReturning(QStringLiteral("UPDATE zzgl SET Conflict = ? WHERE SerialNumber = ? RETURNING zj"),
                        {machine, serialNumber});
    if (won && won.value())
        return true;
    (void)SessionLock::release(SessionLock::Space::Desk, zj);
    // The caller gets the update's own error; the outcome of giving the session lock back is
    // dropped. An update that ran but matched nothing means the row went away after its key was
    // read.
    return won ? ResultOf<bool>(noDeskRow(serialNumber)) : won;
}

} // namespace

QString DeskHeldMessage()
{
    return QStringLiteral("此桌帐正在被其他前台操作,现在不能操作!");
}

ResultOf<bool> TryLockDesk(const QString& serialNumber, int machine)
{
    return sessionLocks() ? tryLockWithSession(serialNumber, machine)
                          : tryLockWithColumn(serialNumber, machine);
}

ResultOf<bool> TryUnlockDesk(const QString& serialNumber, int machine)
{
    auto released = updateReturning(
        QStringLiteral(
            "UPDATE zzgl SET Conflict = 0 WHERE SerialNumber = ? AND (COALESCE(Conflict, 0) = 0 OR "
            "Conflict = ?) RETURNING zj"),
        {serialNumber, machine});
    // Only a failed statement ends here early. A false, with another till's number in the column,
    // still goes on to free this session's lock.
    if (!released || !sessionLocks())
        return released;
    auto key = deskKey(serialNumber);
    if (!key)
        return key.result();
    if (key.value()) {
        if (Result freed = SessionLock::release(SessionLock::Space::Desk, *key.value()); !freed)
            return freed;
    }
    return released;
}

Result LockDesk(PLstvData data)
{
    // Succeeds without touching database or record, so callers need not test the edition first.
    if (!data || !networkEdition())
        return Result::success();
    const auto machine = MachineNoAsConflict(GstrMachineNo);
    if (!machine)
        return machineNumberError();
    auto won = TryLockDesk(data->strSerialNumber, *machine);
    if (!won)
        return won.result();
    if (!won.value())
        return Result::failure(DeskHeldMessage());
    data->intConflict = *machine;
    return Result::success();
}

Result UnlockDesk(PLstvData data)
{
    if (!data || !networkEdition())
        return Result::success();
    const auto machine = MachineNoAsConflict(GstrMachineNo);
    if (!machine)
        return machineNumberError();
    auto released = TryUnlockDesk(data->strSerialNumber, *machine);
    if (!released)
        return released.result();
    // When another till's number stands in the row, the call still succeeds, but the record keeps
    // its intConflict.
    if (released.value())
        data->intConflict = 0;
    return Result::success();
}

ResultOf<int> GetDeskConflict(PLstvData data)
{
    if (!data)
        return 0;
    return GetFieldInteger(
        QStringLiteral("SELECT Conflict FROM zzgl WHERE SerialNumber = ? ORDER BY zj LIMIT 1"),
        {data->strSerialNumber}, QStringLiteral("Conflict"));
}

bool DeskHeldByOther(int conflict)
{
    // Zero and negative values count as free.
    if (conflict <= 0)
        return false;
    const auto own = MachineNoAsConflict(GSystenInfo.strgcode);
    // With own number 3, a lock of 3 is not another's and 5 is. If the own number cannot be read,
    // a positive lock counts as another till's, which errs towards refusing.
    return !own || conflict != *own;
}

ResultOf<bool> DeskHolderLives(const QString& serialNumber)
{
    if (!sessionLocks())
        return true;
    auto key = deskKey(serialNumber);
    if (!key)
        return key.result();
    // Without a row there is no key on which a session lock could be held.
    if (!key.value())
        return false;
    return SessionLock::heldElsewhere(SessionLock::Space::Desk, *key.value());
}
