/*
 * Brings the installed files up to date at start-up and replaces the front desk itself. The signed
 * update list is merged, each entry's stamp is compared with the local one, and a newer file is
 * either taken from an earlier download or queued, so an update needs one pass to queue it and a
 * later one to install it. VersionDelections only finds a front desk ready and leaves its path and
 * entry in FDestFileName and m_frontDesk; ProcessSelfUpgrade builds on both and has to come after
 * it. FillFileStamps must have run before either, since a file without a built-in stamp is not
 * updated.
 */
#include "StartupChecks.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "ProcessControl.h"
#include "SoapClient.h"
#include "UpdateSignature.h"
#include "WaterNumbers.h"
#include "untPublicConst.h"
#include "wnCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// References into the shared array, not copies: whatever is written through these names is seen by
// the users of GlstShared.
QStringList& GstrlFileStamps = GlstShared[1];
QStringList& GstrlDownFiles = GlstShared[2];
bool GboolIndyDownload = false;

namespace {

const QString Setings = QStringLiteral("Setings");
const QString UpdateStamps = QStringLiteral("UpdateStamps");
const QString ListName = QStringLiteral("QuennelUpData.ini");
// The name as the update list and the stamps spell it. For a path on disk it first goes through
// LinuxImageName.
const QString FrontDeskImage = QStringLiteral("Tillora.exe");

// Twelve digits exactly. The fixed width is what lets stamps be compared as plain text:
// 201507130959 sorts before 201507171540 just as it does in time.
bool isStamp(const QString& text)
{
    static const QRegularExpression twelveDigits(QStringLiteral("^[0-9]{12}$"));
    return twelveDigits.match(text).hasMatch();
}

QString withSlash(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString fileNameOf(const QString& key)
{
    return key.section(u'/', -1).trimmed();
}

// The key's file in the program folder: our programs carry their names without ".exe".
QString localRelative(const QString& key)
{
    const qsizetype slash = key.lastIndexOf(u'/');
    return key.left(slash + 1) + LinuxImageName(fileNameOf(key));
}

bool isFrontDesk(const QString& key)
{
    return LinuxImageName(fileNameOf(key)) == LinuxImageName(FrontDeskImage);
}

// A name that LinuxImageName changes belongs to a program; one it leaves alone is a data file, and
// installFile then does not touch its permissions.
bool isProgram(const QString& key)
{
    return LinuxImageName(fileNameOf(key)) != fileNameOf(key);
}

// Both paths are resolved through symbolic links first, so a link that leads out of dir is not
// taken as inside. canonicalFilePath is empty for a path that does not exist, so the folder must
// be created before this is asked. The slash added to root keeps /opt/app2 from passing as part of
// /opt/app.
bool isInside(const QString& path, const QString& dir)
{
    const QString root = QFileInfo(dir).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && (canonical == root || canonical.startsWith(withSlash(root)));
}

// rename(2): the target is replaced in one step, never missing in between.
bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void setProgramPermissions(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Single quotes stop the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
QString shQuote(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// QSaveFile writes to a temporary file and puts it in place on commit, so after a failed or short
// write the previous file is still whole.
bool saveFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The .part names go too, so that no half-finished download of the file or of its signature stays
// behind.
void removeWithSignature(const QString& file)
{
    const QString sig = UpdateSignature::signaturePath(file);
    for (const QString& path :
         QStringList{file, sig, file + QStringLiteral(".part"), sig + QStringLiteral(".part")})
        QFile::remove(path);
}

// The trace is written only while the debug folder exists; it is not created here, so a missing
// folder turns tracing off.
void WriteDownloadTrace(const QString& text)
{
    if (GstrDebugDir.isEmpty() || !QDir(GstrDebugDir).exists())
        return;
    (void)AppendTextLog(GstrDebugDir + QStringLiteral("debugdownfile.txt"), text);
}

} // namespace

// Replaces the whole list. The three program stamps are copied in at the time of the call, so a
// later change to those globals does not reach the list.
void FillFileStamps(QStringList& stamps)
{
    stamps = {
        QStringLiteral("fkd80.fr3=201507130959"),          QStringLiteral("fkd58.fr3=201506061647"),
        QStringLiteral("kcjzd80.fr3=201505051425"),        QStringLiteral("kcjzd58.fr3=201505051525"),
        QStringLiteral("sc80.fr3=201505051425"),           QStringLiteral("sc58.fr3=201505201344"),
        QStringLiteral("kccwbb80.fr3=201505051425"),       QStringLiteral("dc80.fr3=201505051519"),
        QStringLiteral("cf80.fr3=201505051516"),           QStringLiteral("htbtd80.fr3=201505211343"),
        QStringLiteral("htbtd58.fr3=201505211410"),        QStringLiteral("cf85.fr3=201507171540"),
        QStringLiteral("Kestrin.exe=") + GstrKestrinStamp, QStringLiteral("Quillon.exe=") + GstrQuillonStamp,
        QStringLiteral("Tillora.exe=") + GstrTilloraStamp,
    };
}

QString UpdateFolderUrl(const IniFile& snIni)
{
    QString base = snIni.readString(QStringLiteral("Install"), QStringLiteral("UpdateBaseUrl")).trimmed();
    if (base.isEmpty()) {
        base = InstallSettings::servicesUrl();
        // Anchored to the end, so only a closing "services" or "services/" is cut off and the same
        // word earlier in the address stays.
        static const QRegularExpression services(QStringLiteral("services/?$"));
        base.remove(services);
    }
    return withSlash(base) + QStringLiteral("uploadfiles/TilloraUpdata/");
}

QString PrivateTempDir(const QString& programDir)
{
    // The user's id is part of the name, so two users of one machine do not compete for the same
    // folder. The result of mkdir is not looked at because the folder usually exists from an
    // earlier start; the check below decides in both cases.
    const QString dir = QDir::tempPath() + QStringLiteral("/Tillora-%1").arg(::getuid());
    const QByteArray name = QFile::encodeName(dir);
    ::mkdir(name.constData(), 0700);
    // A folder someone else made or can write into is not ours to run scripts from.
    struct stat info = {};
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even if it leads to a
    // suitable folder. The mask tests the group and other bits: 0700 & 077 is 0 and passes, 0750 &
    // 077 is 050 and falls back to the program's update folder.
    if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
        (info.st_mode & 077) == 0)
        return dir + u'/';
    return withSlash(programDir) + QStringLiteral("update/");
}

bool DateFormatReadsBack(const QDateTime& moment)
{
    const QString text = Clock::toText(moment);
    const QDateTime back = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Compared as text, so whatever part of the moment toText leaves out cannot make the check
    // fail.
    return back.isValid() && Clock::toText(back) == text;
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

// FDestFileName starts as the bare folder, which ProcessSelfUpgrade recognises as nothing
// downloaded because a folder is not a file.
TStartupChecks::TStartupChecks(QString programDir, QString tempDir)
    : waitPid(QCoreApplication::applicationPid()), FDestFileName(withSlash(tempDir)),
      m_programDir(withSlash(programDir)), m_tempDir(withSlash(tempDir))
{
}

QString TStartupChecks::programFile() const
{
    return m_programDir + LinuxImageName(FrontDeskImage);
}

void TStartupChecks::status(const QString& text)
{
    if (onStatus)
        onStatus(text);
}

void TStartupChecks::pause(int ms)
{
    if (delay)
        delay(ms);
}

// The step number is padded to two digits, so step 3 shows as 03 and lines up with step 12.
void TStartupChecks::trace(int step, const QString& detail) const
{
    WriteDownloadTrace(QStringLiteral("update↓↓↓↓↓↓↓↓---%1----%2%3")
                           .arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz:zzz")))
                           .arg(step, 2, 10, QLatin1Char('0'))
                           .arg(detail.isEmpty() ? QString() : u' ' + detail));
}

QString TStartupChecks::TestFile()
{
    const IniFile FIniSettings(m_programDir + QStringLiteral("sn.ini"));
    // A missing DownFileOver reads as "0", so a first start also clears the leftovers. With
    // another value the downloads stay for VersionDelections to install.
    if (FIniSettings.readString(Setings, QStringLiteral("DownFileOver"), QStringLiteral("0")) == u"0") {
        // The last download run did not finish: nothing it left is installed.
        removeWithSignature(m_tempDir + LinuxImageName(FrontDeskImage));
        // Hidden files and subfolders are included, since downloads can lie below update/ in
        // folders of their own. Only files are removed; the folders remain.
        QDirIterator files(m_programDir + QStringLiteral("update"), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::remove(files.next());
    }
    KillProcessByName(QStringLiteral("Drovish.exe"));
    KillProcessByName(QStringLiteral("Kestrin.exe"));
    // The order receiver's program joins this list once it is part of the installation.
    for (const QString& required : {GetDatabasePath(), programFile()})
        if (!QFileInfo::exists(required))
            return required;
    return {};
}

// The second, shorter attempt runs when the fetch failed and also when the list could not be
// saved. Its text is only checked for being non-blank and is not stored, so true does not mean
// that a list lies in the temporary folder; VersionDelections fetches its own copy.
bool TStartupChecks::LinkRemoteServer()
{
    GboolIndyDownload = false;
    status(QStringLiteral("正在连接远程服务器...."));
    const QString url = UpdateFolderUrl(IniFile(m_programDir + QStringLiteral("sn.ini"))) + ListName;
    auto list = HttpExchange(url, QByteArray(), QByteArray(), GintHttpTimeoutMs);
    if (list && saveFile(m_tempDir + ListName, list.value()))
        return true;
    auto text = HttpExchange(url, QByteArray(), QByteArray(), GintHttpProbeTimeoutMs);
    if (!text)
        return false;
    GboolIndyDownload = true;
    return !text.value().trimmed().isEmpty();
}

// The list must already be saved in the temporary folder, because the check reads list and
// signature from there. On failure both files are left for the caller to remove.
Result TStartupChecks::verifyList(const QString& listUrl, const QString& publicKey) const
{
    const QString list = m_tempDir + ListName;
    const QString signature = UpdateSignature::signaturePath(list);
    auto fetched =
        HttpExchange(UpdateSignature::signaturePath(listUrl), QByteArray(), QByteArray(), GintHttpTimeoutMs);
    if (!fetched)
        return Result::failure(QStringLiteral("无法下载签名：") + fetched.message());
    if (!saveFile(signature, fetched.value()))
        return Result::failure(QStringLiteral("无法保存签名：") + signature);
    return VerifyUpdateList(list, signature, publicKey);
}

// The later of the built-in stamp and the one remembered at the last installation. With
// 201507130959 built in and 201508010000 remembered the second counts; once a program with a newer
// built-in stamp is in place, that one wins again. Empty for a name that is not in the built-in
// list, which the caller takes as not to be updated.
QString TStartupChecks::localStamp(const QString& fileName) const
{
    QString builtIn;
    for (const QString& line : std::as_const(GstrlFileStamps))
        if (line.section(u'=', 0, 0).trimmed().compare(fileName, Qt::CaseInsensitive) == 0) {
            builtIn = line.section(u'=', 1).trimmed();
            break;
        }
    if (builtIn.isEmpty())
        return {};
    const QString remembered = ReadWaterIni(UpdateStamps, fileName, QString());
    // The form is checked before the comparison because a damaged value such as "9" would sort
    // after every stamp beginning with 2 and hold back updates for good.
    return isStamp(remembered) && remembered > builtIn ? remembered : builtIn;
}

// Moves a file whose signature the caller has already checked to its place below the program
// folder. False leaves the old target as it was, and no stamp is remembered, so the entry still
// counts as newer next time.
bool TStartupChecks::installFile(const QString& from, const QString& key, const QString& stamp)
{
    const QString target = m_programDir + localRelative(key);
    const QString folder = QFileInfo(target).absolutePath();
    // The order matters: isInside can resolve the folder only once mkpath has made it. A target
    // that is itself a folder is refused because a file cannot be renamed over it.
    if (!QDir().mkpath(folder) || !isInside(folder, m_programDir) || QFileInfo(target).isDir()) {
        trace(8, QStringLiteral("不在程序目录中：") + target);
        return false;
    }
    // Three attempts, each after a zero-length pause that gives the delay callback a chance to
    // process messages.
    for (int attempt = 0; attempt < 3; ++attempt) {
        pause(0);
        if (renameOver(from, target)) {
            // The rename has moved the file itself away, so only its signature is left to remove.
            QFile::remove(UpdateSignature::signaturePath(from));
            if (isProgram(key))
                setProgramPermissions(target);
            (void)WriteWaterIni(UpdateStamps, fileNameOf(key), stamp);
            // Stored under the bare file name, the same name localStamp looks up, not under the
            // key with its folders.
            installed.append(key);
            trace(9, target);
            return true;
        }
    }
    trace(10, QStringLiteral("无法替换：") + target);
    return false;
}

// Each failure before the merge ends the check without an error to the caller: the reason goes to
// the trace, nothing is queued and FDestFileName keeps its value.
void TStartupChecks::VersionDelections()
{
    status(QStringLiteral("正在进行文件版本检测...."));
    trace(1);
    const IniFile FIniSettings(m_programDir + QStringLiteral("sn.ini"));
    const QString publicKey = UpdatePublicKeySetting(FIniSettings);
    const QString listUrl = UpdateFolderUrl(FIniSettings) + ListName;
    auto list = HttpExchange(listUrl, QByteArray(), QByteArray(), GintHttpTimeoutMs);
    if (!list || !saveFile(m_tempDir + ListName, list.value())) {
        trace(2, list ? QStringLiteral("无法保存更新列表") : list.message());
        return;
    }
    // The list names the files and their stamps: it is taken only with the maker's signature, like the files.
    if (Result checked = verifyList(listUrl, publicKey); !checked) {
        removeWithSignature(m_tempDir + ListName);
        trace(2, QStringLiteral("更新列表不予采用：") + checked.message());
        return;
    }
    trace(3);
    QString updateTime = ReadWaterIni(Setings, QStringLiteral("UpdateTime"), QString());
    // With no release recorded yet, a value below any real date lets all dated releases through
    // the comparison in MergeReleases.
    if (updateTime.isEmpty())
        updateTime = QStringLiteral("000000000000");
    const UpdateListReading reading = MergeReleases(IniFile(m_tempDir + ListName), updateTime);
    for (const QString& reason : reading.refused)
        trace(4, reason);
    refused += reading.refused;

    bool frontDeskWaiting = false;
    bool lastNewer = false;
    QString lastStamp;
    for (const UpdateEntry& entry : reading.entries) {
        const QString local = localStamp(fileNameOf(entry.key));
        // Strictly newer: an equal stamp means the file is already here, and an unknown local
        // stamp excludes the entry, so the list cannot bring in files the program has no stamp
        // for.
        lastNewer = !local.isEmpty() && entry.remoteStamp > local;
        lastStamp = entry.remoteStamp;
        if (!lastNewer) {
            trace(5, entry.key);
            continue;
        }
        if (onUpdating)
            onUpdating(QStringLiteral("正在更新：%1").arg(entry.key));
        QString queued; // the local path of a download to queue
        if (isFrontDesk(entry.key)) {
            const QString waiting = m_tempDir + LinuxImageName(fileNameOf(entry.key));
            // An existing download still has to match this entry's path and stamp. If it does not,
            // for instance because a later release has replaced the entry, it is queued again.
            if (QFileInfo(waiting).isFile() && VerifyOrDiscardUpdateFile(waiting, entry, publicKey)) {
                FDestFileName = waiting;
                // Kept because ProcessSelfUpgrade checks the file again and takes the new stamp
                // from this entry.
                m_frontDesk = entry;
                frontDeskWaiting = true;
                // With flag 1 a new UpdateTime is held back in m_pendingUpdateTime, and
                // ProcessSelfUpgrade writes it after the replacement.
                if (entry.flag == u"1")
                    FisNeedInteger = 1;
                trace(6, waiting);
                pause(200);
            } else {
                status(QStringLiteral("%1 成功添加到下载列表").arg(entry.key));
                queued = waiting;
            }
        } else {
            const QString updateDir = m_programDir + QStringLiteral("update/");
            if (!QDir().mkpath(updateDir)) {
                pause(200);
                continue;
            }
            // The first folder of the key is dropped for the download: a/b/c.fr3 waits as
            // update/b/c.fr3. That is why the parent folder is created before queueing. The final
            // place still comes from the full key in installFile.
            const qsizetype slash = entry.key.indexOf(u'/');
            const QString shortName = slash < 0 ? entry.key.trimmed() : entry.key.mid(slash + 1).trimmed();
            const QString downloaded = updateDir + shortName;
            if (QFileInfo(downloaded).isFile() && VerifyOrDiscardUpdateFile(downloaded, entry, publicKey)) {
                (void)installFile(downloaded, entry.key, entry.remoteStamp);
                pause(200);
            } else {
                status(QStringLiteral("%1 成功添加到下载列表").arg(shortName));
                (void)QDir().mkpath(QFileInfo(downloaded).absolutePath());
                queued = downloaded;
            }
        }
        if (!queued.isEmpty()) {
            // Only appended here; the download thread does the fetching, and the file is looked at
            // again on a later pass.
            GstrlDownFiles.append(entry.address + u'=' + queued);
            trace(7, queued);
        }
    }
    if (onUpdating)
        onUpdating(QString());
    if (frontDeskWaiting && lastNewer) {
        // Taken over only once the new front desk is really in place.
        if (FisNeedInteger == 1)
            m_pendingUpdateTime = lastStamp;
        else
            (void)WriteWaterIni(Setings, QStringLiteral("UpdateTime"), lastStamp);
    }
    trace(12);
}

Result TStartupChecks::ProcessSelfUpgrade()
{
    const QString download = FDestFileName;
    // Also catches the case where no front desk is waiting, as FDestFileName is then the temporary
    // folder.
    if (!QFileInfo(download).isFile())
        return Result::failure(QStringLiteral("没有下载好的主程序"));
    const IniFile FIniSettings(m_programDir + QStringLiteral("sn.ini"));
    // Signed for the list's entry of the front desk: its path and stamp, so the stamp below is the file's own.
    if (Result checked =
            VerifyOrDiscardUpdateFile(download, m_frontDesk, UpdatePublicKeySetting(FIniSettings));
        !checked)
        return checked;
    // Never a front desk older than the running one, nor one the signed list did not offer as newer.
    const QString running = localStamp(FrontDeskImage);
    const QString offered = m_frontDesk.remoteStamp;
    // Stamps are compared as text. An offer equal to the running stamp is refused as well, and the
    // download is deleted so that it is not tried again.
    if (offered.isEmpty() || !(offered > running)) {
        removeWithSignature(download);
        return Result::failure(QStringLiteral("下载的主程序（%1）不比正在运行的（%2）新，不予安装")
                                   .arg(offered.isEmpty() ? QStringLiteral("版本不明") : offered, running));
    }

    // A complete copy beside the program, then one rename over it: the program file is never missing or half
    // written, and the running process keeps its own.
    const QString staged = m_programDir + QStringLiteral(".Tillora.new");
    QFile in(download);
    QFile out(staged);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result::failure(QStringLiteral("无法复制新的主程序"));
    const QByteArray bytes = in.readAll();
    // flush hands Qt's buffer to the system and fsync then forces it to disk. Without both, a
    // power cut after the rename could leave the program's name on an incomplete file.
    const bool written = out.write(bytes) == bytes.size() && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!written || in.error() != QFileDevice::NoError) {
        QFile::remove(staged);
        return Result::failure(QStringLiteral("无法复制新的主程序"));
    }
    // Set before the rename, so the program's name does not point to a file that cannot be
    // executed, even for a moment.
    setProgramPermissions(staged);
    if (!renameOver(staged, programFile())) {
        QFile::remove(staged);
        return Result::failure(QStringLiteral("无法替换主程序：%1").arg(programFile()));
    }
    (void)WriteWaterIni(UpdateStamps, FrontDeskImage, offered);
    // Reached only after the replacement; an earlier failure leaves UpdateTime alone and the
    // release is offered again.
    if (!m_pendingUpdateTime.isEmpty())
        (void)WriteWaterIni(Setings, QStringLiteral("UpdateTime"), m_pendingUpdateTime);
    installed.append(FrontDeskImage);

    // If the script cannot be written or started, a failure is returned although the new program
    // is already in place; it then runs from the next start on.
    return writeScript(QStringLiteral("QuennelUpDateCopy.sh"),
                       {QStringLiteral("rm -f %1 %2")
                            .arg(shQuote(download), shQuote(UpdateSignature::signaturePath(download)))});
}

Result TStartupChecks::restart()
{
    return writeScript(QStringLiteral("QuennelRestart.sh"), {});
}

// Success means only that the script was started. The caller still has to end this process,
// because the script waits for it.
Result TStartupChecks::writeScript(const QString& name, const QStringList& body)
{
    // The loop tests up to 300 times with 0.2 seconds between, so about 60 seconds; after that the
    // program is started even if the process is still there.
    const QString path = m_tempDir + name;
    // Waits, boundedly, for this process to end (one front desk per machine), then starts the program.
    QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("i=0"),
        QStringLiteral("while kill -0 %1 2>/dev/null && [ \"$i\" -lt 300 ]; do sleep 0.2; i=$((i+1)); done")
            .arg(waitPid),
        QStringLiteral("cd %1 && %2 >/dev/null 2>&1 &").arg(shQuote(m_programDir), shQuote(programFile())),
    };
    // The start line ends in &, so these commands run right after the launch without waiting for
    // the program to end. The script deletes itself last.
    lines += body;
    lines.append(QStringLiteral("rm -f %1").arg(shQuote(path)));
    if (!saveFile(path, (lines.join(u'\n') + u'\n').toUtf8()))
        return Result::failure(QStringLiteral("无法写入启动脚本：%1").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!launcher || !launcher(QStringLiteral("/bin/sh"), {path}))
        return Result::failure(QStringLiteral("无法运行启动脚本：%1").arg(path));
    return Result::success();
}
