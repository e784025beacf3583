/*
 * Sets the process-wide folder paths at start-up, creates small default files that are absent and
 * looks up the installation settings in sn.ini. InitPublicConst comes first, because the database
 * path and both INI objects build on GstrProgramDir. The settings go through the shared object of
 * SnIni() at each call and are not cached here. FreePublicConst drops the INI objects, the lists
 * and the account strings but leaves the paths set.
 */
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString GstrProgramDir;
QString GstrDebugDir;
QString GstrPluginDir;
std::array<QStringList, 4> GlstShared;
std::unique_ptr<IniFile> GWaterIni;

QString GstrAppName;
QString GstrAppPwd;
QString GstrStoreCode;
QString GstrEnterpriseNo;

namespace {

std::unique_ptr<IniFile> g_snIni;

const QString InstallSection = QStringLiteral("Install");

// Writes the scratch list to a new file, CRLF lines; false when the file cannot be written.
bool writeScratchFile(const QString& path)
{
    // The lines arrive through the shared list, which is emptied on success and on failure alike,
    // so nothing is left in it for its next user.
    QStringList& scratch = GlstShared[3];
    QFile file(path);
    bool written = false;
    // NewOnly makes the open fail when the file has appeared since the caller's check, so existing
    // content is not overwritten.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QString text;
        for (const QString& line : std::as_const(scratch))
            text += line + QStringLiteral("\r\n");
        // An empty list writes 0 bytes, which counts as success; the empty txt files depend on
        // that.
        written = file.write(text.toUtf8()) >= 0;
    }
    scratch.clear();
    return written;
}

// True means the file is there, whether found or just made. A file that was found keeps its
// content and its permissions, even with ownerOnly.
bool createIfAbsent(const QString& relativePath, const QStringList& lines, bool ownerOnly = false)
{
    const QString path = GstrProgramDir + relativePath;
    if (QFileInfo::exists(path))
        return true;
    GlstShared[3] = lines;
    if (!writeScratchFile(path))
        return false;
    if (ownerOnly)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace

void InitPublicConst(const QString& programDir)
{
    QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // "/opt/shop/../till/" is cleaned to "/opt/till" and becomes "/opt/till/". The root folder "/"
    // keeps its slash through the cleaning, hence the test.
    GstrProgramDir = dir.endsWith(u'/') ? dir : dir + u'/';
    GstrDebugDir = GstrProgramDir + QStringLiteral("debug/");
    // Has no trailing slash, unlike the two paths above; code that appends a file name must add
    // one.
    GstrPluginDir = GstrProgramDir + QStringLiteral("Plugin");
    for (QStringList& list : GlstShared)
        list.clear();
    g_snIni = std::make_unique<IniFile>(OpenSnIni(GstrProgramDir + QStringLiteral("sn.ini")));

    // A missing folder stops the remaining defaults, as it always has.
    (void)(createIfAbsent(QStringLiteral("txt/t1.txt"), {}) && createIfAbsent(QStringLiteral("txt/JZ.txt"), {})
           && createIfAbsent(QStringLiteral("sn.ini"), {QStringLiteral("[Network]"), QStringLiteral("SingleVersion=s")},
                             true)
           && createIfAbsent(QStringLiteral("report/water.ini"), {QStringLiteral("[WaterNo]")}));

    GWaterIni = std::make_unique<IniFile>(GstrProgramDir + QStringLiteral("report/water.ini"));
}

// References obtained from SnIni() dangle after this, and GWaterIni is null until InitPublicConst
// runs again.
void FreePublicConst()
{
    for (QStringList& list : GlstShared)
        list.clear();
    GWaterIni.reset();
    g_snIni.reset();
    GstrAppName.clear();
    GstrAppPwd.clear();
    GstrStoreCode.clear();
    GstrEnterpriseNo.clear();
}

QString GetDatabasePath() { return GstrProgramDir + QStringLiteral("data/qorvdbe.db"); }

bool IsAllDigits(const QString& text)
{
    // Empty text passes, so callers that need a number must test for it themselves. Only ASCII
    // digits count: "007" passes, while "-5", "1.5" and full-width digits do not.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

IniFile& SnIni()
{
    // Makes the object on first use when InitPublicConst has not run or FreePublicConst has
    // dropped it. The path then uses whatever GstrProgramDir holds at that moment.
    if (!g_snIni)
        g_snIni = std::make_unique<IniFile>(OpenSnIni(GstrProgramDir + QStringLiteral("sn.ini")));
    return *g_snIni;
}

IniFile OpenSnIni(const QString& path)
{
    // The options are set here rather than by callers, so that no sn.ini object lacks the
    // owner-only mode or the backup.
    IniFile ini(path);
    ini.setOwnerOnly(true);
    ini.setKeepsBackup(true);
    return ini;
}

Result CheckSnIni()
{
    const IniFile& ini = SnIni();
    Result readable = ini.check();
    if (readable)
        return readable;
    QString text = readable.message() + QStringLiteral("文件保持原样，没有改动");
    // The backup is named only when it exists, so the message does not point to a file that is not
    // there.
    if (QFileInfo::exists(ini.backupPath()))
        text += QStringLiteral("；上一版本保存在 %1").arg(ini.backupPath());
    return Result::failure(text + QStringLiteral("。请修复或换回该文件后再启动，程序即将退出。"));
}

namespace InstallSettings {

namespace {
QString setting(const QString& key, const QString& defaultValue)
{
    return SnIni().readString(InstallSection, key, defaultValue);
}
} // namespace

QString servicesUrl()
{
    return setting(QStringLiteral("ServicesUrl"), QStringLiteral("http://127.0.0.1:8780/VelmoraPlatform/services/"));
}
// Its default is the configured ServicesUrl, not the built-in address, so changing that one key
// moves both unless CompanyServicesUrl is set too.
QString companyServicesUrl() { return setting(QStringLiteral("CompanyServicesUrl"), servicesUrl()); }
QString registerUrl()
{
    return setting(QStringLiteral("RegisterUrl"), QStringLiteral("http://127.0.0.1:8780/enterprise/register.do"));
}
QString helpUrl() { return setting(QStringLiteral("HelpUrl"), QStringLiteral("http://127.0.0.1:8780/zyk/question/")); }
QString webShopUrl() { return setting(QStringLiteral("WebShopUrl"), QStringLiteral("http://127.0.0.1:8780/shop/")); }
QString productUrl() { return setting(QStringLiteral("ProductUrl"), QStringLiteral("http://127.0.0.1:8780/product/")); }
QString backOfficeUrl() { return setting(QStringLiteral("BackOfficeUrl"), QStringLiteral("http://127.0.0.1:8780/")); }
QString scrambleKey() { return setting(QStringLiteral("ScrambleKey"), QStringLiteral("pelg")); }
QString scrambleFallbackKey() { return setting(QStringLiteral("ScrambleFallbackKey"), QStringLiteral("pellago")); }
QString databasePassword() { return setting(QStringLiteral("DatabasePassword"), QStringLiteral("wplhgesvkq")); }
QString cloudAppValue() { return setting(QStringLiteral("CloudApp"), QStringLiteral("pel")); }
QString cloudNamespace() { return setting(QStringLiteral("CloudNamespace"), QStringLiteral("urn:VelmoraPlatform")); }
QString screenKeyboard() { return setting(QStringLiteral("ScreenKeyboard"), QStringLiteral("onboard")); }
QString cashDrawerDevice() { return setting(QStringLiteral("CashDrawerDevice"), QString()); }
QString poleDisplayDevice() { return setting(QStringLiteral("PoleDisplayDevice"), QStringLiteral("/dev/ttyS%1")); }
QString initialCashierPassword()
{
    return setting(QStringLiteral("InitialCashierPassword"), QStringLiteral("570938"));
}

int cloudTimeoutMs()
{
    bool ok = false;
    // The empty default makes toInt fail, so a missing key gives 30000, as do "abc", "0" and "-5";
    // "5000" gives 5000. No setting can therefore produce a zero or negative limit.
    const int ms = setting(QStringLiteral("CloudTimeoutMs"), QString()).toInt(&ok);
    return ok && ms > 0 ? ms : 30000;
}

} // namespace InstallSettings
