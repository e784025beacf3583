#include "DeskLock.h"

#include "GlobalVal.h"
#include "untDataBase.h"
#include "untPublicConst.h"

namespace {

Result machineNumberError()
{
    return Result::failure(QStringLiteral("本机编号\"%1\"不是有效的数字").arg(GstrMachineNo));
}

// Runs an UPDATE ... RETURNING zj; true when it changed the row.
ResultOf<bool> updateReturning(const QString& sql, const SqlParams& params)
{
    TQuery query(sql, params);
    Result result = query.open();
    if (!result)
        return result;
    return !query.isEmpty();
}

} // namespace

QString DeskHeldMessage()
{
    return QStringLiteral("此桌帐正在被其他前台操作,现在不能操作!");
}

std::optional<int> MachineNoAsConflict(const QString& machineNo)
{
    const QString text = machineNo.trimmed();
    if (text.isEmpty() || text.size() > 9 || !IsAllDigits(text))
        return std::nullopt;
    const int number = text.toInt();
    if (number <= 0)
        return std::nullopt;
    return number;
}

ResultOf<bool> TryLockDesk(const QString& serialNumber, int machine)
{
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
        return ResultOf<bool>::failure(QStringLiteral("没有找到桌号为%1的桌帐").arg(serialNumber));
    return false;
}

ResultOf<bool> TryUnlockDesk(const QString& serialNumber, int machine)
{
    return updateReturning(
        QStringLiteral(
            "UPDATE zzgl SET Conflict = 0 WHERE SerialNumber = ? AND (COALESCE(Conflict, 0) = 0 OR "
            "Conflict = ?) RETURNING zj"),
        {serialNumber, machine});
}

Result LockDesk(PLstvData data)
{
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
    if (conflict <= 0)
        return false;
    const auto own = MachineNoAsConflict(GSystenInfo.strgcode);
    return !own || conflict != *own;
}
