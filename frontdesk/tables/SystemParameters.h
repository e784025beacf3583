#pragma once

// What the main window reads when it is created and writes when it is first shown: the machine's switches in
// sn.ini [Setings] (spelled so) with their defaults, and the shop-wide parameters of fd, xtcs and webserv,
// into the process-wide values and the settings record.

#include "Result.h"

#include <QString>

class IniFile;

// The section of the front desk's per-machine keys.
QString SetingsSection();

// The key's value, trimmed; the default when the key is absent.
QString GetIniText(const IniFile& ini, const QString& section, const QString& key,
                   const QString& defaultValue);
// Writes one key to the file at once.
bool SetIniText(IniFile& ini, const QString& section, const QString& key, const QString& value);

// AutoTarvik (default "1") and htcode (default "001"), each written back when absent or empty; the machine
// number also goes into the settings record.
void ReadMachineIdentity(IniFile& ini);
// jzdgs, jzddy, clwldd, NumZeroPring (a value that is not a number counts as the default) and
// GstrNumZeroHaving; while first is "1" clwldd is written as "1".
void ReadMachineSwitches(IniFile& ini);
// The store identity row (fd zj=1), the shop parameters (xtcs) and the online switches (webserv). A missing
// row leaves its values empty or 0; a database error is returned.
Result LoadSystemParameters();
// GstrSqlTrue for the edition and the settings record's copies of the loaded values.
void CopySettingsRecord();
// At the first show: first becomes "0"; order becomes "1" when the payment methods include the free order.
void WriteShowSwitches(IniFile& ini);
