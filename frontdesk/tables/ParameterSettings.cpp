/*
 * Loads and saves the settings of one workstation, which live in three places: the gzz row in the
 * database, the sn.ini file and the business model store. SaveParameterSettings writes them in
 * that order and stops at the first failure. The transaction in writeDevices covers the gzz row
 * alone, so a later failure does not take an earlier step back. LoadMachineSettings takes four of
 * its six values from global variables and the other two from the file.
 */
#include "ParameterSettings.h"

#include "BusinessModel.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "SystemParameters.h"
#include "untDataBase.h"

namespace {

// The key's number; absent, empty or no number gives the default.
int readIndex(const IniFile& ini, const QString& key, int defaultValue)
{
    bool ok = false;
    // The fallback given to GetIniText is empty text, which toInt rejects, so an absent key ends
    // up at defaultValue while a stored 0 is kept as 0.
    const int value = GetIniText(ini, SetingsSection(), key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

Result writeDevices(const QString& machineNo, const WorkstationDevices& devices)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto rows = GetFieldInteger(QStringLiteral("select count(*) as n from gzz where SerialNumber = ?"),
                                {machineNo}, QStringLiteral("n"));
    if (!rows)
        return rows.result();
    // Counting first turns a missing workstation into a clear message; the update alone would
    // simply match no row.
    if (rows.value() == 0)
        return Result::failure(MissingWorkstationText(machineNo));
    if (!ExecSql(
            QStringLiteral("update gzz set GuXinExport = ?, GuXin = ?, OrderMode = ?, ElectronicScale = ?, "
                           "OpenAccountBox = ?, OpenMoneyBoxExport = ? where SerialNumber = ?"),
            {devices.guXinExport, devices.guXin, devices.orderMode, devices.electronicScale,
             devices.openAccountBox, devices.openMoneyBoxExport, machineNo}))
        return Result::failure(QStringLiteral("工作站参数保存失败！"));
    return tx.value().commit();
}

Result writeMachine(IniFile& ini, const MachineSettings& machine)
{
    const std::pair<const char*, int> keys[] = {
        {"jzdgs", machine.jzdgs},       {"jzddy", machine.jzddy},
        {"clwldd", machine.clwldd},     {"NumZeroPring", machine.numZeroPring},
        {"DbUpdate", machine.dbUpdate}, {"OrderM", machine.orderM}};
    // Stops at the first key that cannot be written; keys set before it are not put back.
    for (const auto& [key, value] : keys) {
        if (!SetIniText(ini, SetingsSection(), QString::fromLatin1(key), QString::number(value)))
            return Result::failure(QStringLiteral("参数文件 sn.ini 写入失败！"));
    }
    return Result::success();
}

} // namespace

QString MissingWorkstationText(const QString& machineNo)
{
    return QStringLiteral("没有本机编号为") + machineNo + QStringLiteral("的工作站记录，参数没有保存！");
}

QString SettingsSavedText()
{
    return QStringLiteral("参数保存成功,请重新进入系统使参数生效!");
}

ResultOf<std::optional<WorkstationDevices>> LoadWorkstationDevices(const QString& machineNo)
{
    auto query =
        OpenQuery(QStringLiteral("select GuXinExport, GuXin, OrderMode, OpenMoneyBoxExport, ElectronicScale, "
                                 "OpenAccountBox from gzz where SerialNumber = ? order by zj limit 1"),
                  {machineNo});
    if (!query)
        return query.result();
    const TQuery& row = *query.value();
    // An empty optional means that the workstation has no row, unlike a failure, which means that
    // the query did not succeed.
    if (row.isEmpty())
        return std::optional<WorkstationDevices>();
    WorkstationDevices devices;
    devices.guXinExport = row.fieldInteger(QStringLiteral("GuXinExport"));
    devices.guXin = row.fieldInteger(QStringLiteral("GuXin"));
    devices.orderMode = row.fieldInteger(QStringLiteral("OrderMode"));
    // Empty text and the word null in any letter case both become one blank, so "NULL" loads as "
    // "; other stored ports are kept unchanged.
    const QString port = row.fieldString(QStringLiteral("OpenMoneyBoxExport"));
    devices.openMoneyBoxExport =
        port.isEmpty() || port.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" ")
                                                                                         : port;
    devices.electronicScale = row.fieldInteger(QStringLiteral("ElectronicScale"));
    devices.openAccountBox = row.fieldInteger(QStringLiteral("OpenAccountBox"));
    return std::optional<WorkstationDevices>(devices);
}

MachineSettings LoadMachineSettings(IniFile& ini)
{
    MachineSettings machine;
    machine.jzdgs = Gintjzdgs;
    machine.jzddy = Gintjzddy;
    machine.clwldd = Gintclwldd;
    machine.numZeroPring = GintNumZeroPring;
    // Both values are written back below, so a missing or non-numeric entry is replaced by its
    // default, 1 or 0. The result of that write is ignored, as the loaded values do not depend on
    // it.
    machine.dbUpdate = readIndex(ini, QStringLiteral("DbUpdate"), 1);
    machine.orderM = readIndex(ini, QStringLiteral("OrderM"), 0);
    (void)SetIniText(ini, SetingsSection(), QStringLiteral("DbUpdate"), QString::number(machine.dbUpdate));
    (void)SetIniText(ini, SetingsSection(), QStringLiteral("OrderM"), QString::number(machine.orderM));
    return machine;
}

Result SaveParameterSettings(TTransferInfoService& rio, IniFile& ini, const QString& machineNo,
                             const ParameterSettings& settings)
{
    // The database goes first because it can refuse an unknown workstation; sn.ini and the
    // business model are then still untouched.
    if (Result written = writeDevices(machineNo, settings.devices); !written)
        return written;
    if (Result written = writeMachine(ini, settings.machine); !written)
        return written;
    if (Result stored = StoreBusinessModel(rio, settings.businessModel); !stored)
        return stored;
    // Reached only when all three stores succeeded, so the running program does not take over
    // these values after a failed save.
    Gintjzdgs = settings.machine.jzdgs;
    Gintjzddy = settings.machine.jzddy;
    Gintclwldd = settings.machine.clwldd;
    return Result::success();
}
