#pragma once

// The parameter settings of this workstation: its devices in its gzz row, the machine's switches in sn.ini
// [Setings] and the shop's business model.

#include "Result.h"

#include <QString>

#include <optional>

class IniFile;
class TTransferInfoService;

// The devices of the gzz row, each an item index except the cash-drawer port's text.
struct WorkstationDevices
{
    int guXinExport = 0;
    int guXin = 0;
    int orderMode = 0;
    QString openMoneyBoxExport;
    int electronicScale = 0;
    int openAccountBox = 0;
};

// The sn.ini switches the form edits, each an item index.
struct MachineSettings
{
    int jzdgs = 0;
    int jzddy = 0;
    int clwldd = 0;
    int numZeroPring = 0;
    int dbUpdate = 1;
    int orderM = 0;
};

struct ParameterSettings
{
    WorkstationDevices devices;
    MachineSettings machine;
    int businessModel = 0;
};

// The devices of this machine's gzz row; nothing when the shop has no row for it. A stored cash-drawer port
// that is empty or "null" reads as a single blank.
ResultOf<std::optional<WorkstationDevices>> LoadWorkstationDevices(const QString& machineNo);
// The first four from the loaded switches (Gintjzdgs ...), DbUpdate (default 1) and OrderM (default 0) from
// the file, a value that is no number counting as its default; both are written back at once.
MachineSettings LoadMachineSettings(IniFile& ini);

// The text when this machine has no gzz row.
QString MissingWorkstationText(const QString& machineNo);
QString SettingsSavedText(); // "参数保存成功,请重新进入系统使参数生效!"

// Saves the settings: this machine's gzz row (none: nothing is saved), the six sn.ini keys, then the business
// model to the cloud and, once the cloud took it, xtcs.TakeawayMode; then the loaded switches. A refusal of
// the cloud leaves the row and the file written and the shop's model as it was.
[[nodiscard]] Result SaveParameterSettings(TTransferInfoService& rio, IniFile& ini, const QString& machineNo,
                                           const ParameterSettings& settings);
