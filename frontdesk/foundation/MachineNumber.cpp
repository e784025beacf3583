/*
 * Turns the till's number text into an integer that serves both as the key of a PostgreSQL session
 * lock and as the owner mark in zzgl.Conflict. ClaimMachineNumber() has to succeed before
 * ReleaseOwnDeskLocks() runs, because that update frees every table carrying the number, whichever
 * till set it. RestoreSessionClaims() repeats the claim on a new session and then takes the desk
 * locks again from the marked rows.
 */
#include "MachineNumber.h"

#include "DbConnection.h"
#include "GlobalVal.h"
#include "SessionLock.h"
#include "untDataBase.h"
#include "untPublicConst.h"

std::optional<int> MachineNoAsConflict(const QString& machineNo)
{
    const QString text = machineNo.trimmed();
    // Nine digits at most keep toInt() inside the int range: 999999999 fits, while a ten-digit
    // number may not.
    if (text.isEmpty() || text.size() > 9 || !IsAllDigits(text))
        return std::nullopt;
    const int number = text.toInt();
    if (number <= 0)
        return std::nullopt;
    return number;
}

QString MachineNumberTakenMessage(const QString& machineNo)
{
    return QStringLiteral(
               "本机编号%1已被其他前台使用，不能登录！请在%2的[Setings]节中把htcode改为本机自己的编号。")
        .arg(machineNo.trimmed(), GstrProgramDir + QStringLiteral("sn.ini"));
}

Result ClaimMachineNumber()
{
    if (!DbConnection::mainOpen() || DbConnection::engine() != DbEngine::PostgreSQL)
        return Result::success();
    const auto number = MachineNoAsConflict(GstrMachineNo);
    if (!number)
        return Result::success();
    auto claimed = SessionLock::take(SessionLock::Space::MachineNumber, *number);
    if (!claimed)
        return claimed.result();
    // A failed query has already returned above; false here means that another session holds the
    // number.
    if (!claimed.value())
        return Result::failure(MachineNumberTakenMessage(GstrMachineNo));
    return Result::success();
}

Result RestoreSessionClaims()
{
    if (Result claimed = ClaimMachineNumber(); !claimed)
        return claimed;
    const auto machine = MachineNoAsConflict(GstrMachineNo);
    // The claim also succeeds when there was nothing to claim, so number and engine are tested
    // again before the PostgreSQL-only locks.
    if (!machine || DbConnection::engine() != DbEngine::PostgreSQL)
        return Result::success();
    auto held = OpenQuery(QStringLiteral("SELECT zj FROM zzgl WHERE Conflict = ? ORDER BY zj"), {*machine});
    if (!held)
        return held.result();
    for (TQuery& rows = *held.value(); !rows.eof(); rows.next()) {
        auto taken = SessionLock::take(SessionLock::Space::Desk, rows.fieldInteger(QStringLiteral("zj")));
        if (!taken)
            return taken.result();
    }
    return Result::success();
}

Result ReleaseOwnDeskLocks()
{
    if (GstrRunMode == u"s")
        return Result::success();
    const auto machine = MachineNoAsConflict(GstrMachineNo);
    if (!machine)
        return Result::success();
    if (!ExecSql(QStringLiteral("UPDATE zzgl SET Conflict = 0 WHERE Conflict = ?"), {*machine}))
        return Result::failure(QStringLiteral("释放本机占用的桌帐失败"));
    return Result::success();
}
