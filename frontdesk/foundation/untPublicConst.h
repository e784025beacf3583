#pragma once

// Folder paths, the water-number file, the shared string lists, the cloud-account strings and the installation
// settings (cloud addresses, scrambler keys, database password), each read through one accessor with its default.

#include "IniFile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

extern QString GstrProgramDir; // with a trailing slash
extern QString GstrDebugDir;
extern QString GstrPluginDir;
// 0: checkout forms; 1, 2: start-up checks; 3: scratch list of the print-task form and of the initialisation.
extern std::array<QStringList, 4> GlstShared;
extern std::unique_ptr<IniFile> GWaterIni;

// Cloud-account strings.
extern QString GstrAppName;
extern QString GstrAppPwd;
extern QString GstrStoreCode;
extern QString GstrEnterpriseNo;

// Lays out the process-wide paths for the given program folder (the running program's folder when empty) and
// creates the default files that are missing; existing files are never rewritten.
void InitPublicConst(const QString& programDir = {});
void FreePublicConst();

QString GetDatabasePath();
bool IsAllDigits(const QString& text);

// sn.ini beside the program; it holds scrambled credentials and is kept readable by its owner only.
IniFile& SnIni();
// An INI object on an sn.ini file, as SnIni() is one: owner-only, and every write keeps the version it replaces
// as sn.ini.bak. Every object that writes an sn.ini is made here.
IniFile OpenSnIni(const QString& path);
// Fails when sn.ini exists but cannot be read, naming it; the file is left as it is and the program must end.
Result CheckSnIni();

// Installation settings, in sn.ini [Install]; each default is the value the system ships with.
namespace InstallSettings {
QString servicesUrl();        // base address of the cloud services, ends in "/services/"
QString companyServicesUrl(); // the copy used by the company-information call
QString registerUrl();
QString helpUrl();
QString webShopUrl();
QString productUrl();    // the maker's product page, one of the login form's links
QString backOfficeUrl(); // the home page of the cloud back office
QString scrambleKey();         // 4 lower-case letters: the key the cloud set-up scrambles credentials with
QString scrambleFallbackKey(); // 7 lower-case letters: used when a caller gives no key
QString databasePassword();
QString cloudAppValue();   // the application name and password of the cloud account
QString cloudNamespace();  // the namespace of the cloud services' requests
int cloudTimeoutMs();      // every cloud call ends after this long
QString screenKeyboard();  // the on-screen keyboard's command line
QString initialCashierPassword(); // the password a new cashier starts with (6 digits)
QString poleDisplayDevice(); // the pole display's device; "%1" is the port number minus one
QString cashDrawerDevice();  // the cash drawer's device; "%1" is the drawer port's name; empty: by the name
} // namespace InstallSettings
