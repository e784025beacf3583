/*
 * Finds processes by resolving the exe link of each numeric /proc entry and comparing the file
 * name at its end. The functions that take an image name go through LinuxImageName and matches to
 * processesNamed, which scans afresh on each call, so an answer is a snapshot that may already be
 * out of date. The delay and the umask helper are independent of the scan.
 */
#include "ProcessControl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

int GintProcessCount = 0;

namespace {

const QHash<QString, QString>& imageNames()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Tillora.exe"), QStringLiteral("Tillora")},
        {QStringLiteral("Kestrin.exe"), QStringLiteral("Kestrin")},
        {QStringLiteral("Tarvik.exe"), QStringLiteral("Tarvik")},
        {QStringLiteral("Quillon.exe"), QStringLiteral("Quillon")},
        {QStringLiteral("Harvell.exe"), QStringLiteral("Harvell")},
        {QStringLiteral("Bramlet.exe"), QStringLiteral("Bramlet")},
        {QStringLiteral("Dunmere.exe"), QStringLiteral("Dunmere")},
        {QStringLiteral("Zandor.exe"), QStringLiteral("Zandor")},
        {QStringLiteral("localcloud.exe"), QStringLiteral("localcloud")},
        {QStringLiteral("Drovish.exe"), QStringLiteral("Drovish")},
    };
    return table;
}

QList<qint64> matches(const QString& imageName)
{
    return ProcessControl::processesNamed(LinuxImageName(imageName));
}

} // namespace

// The name is both the key and the default. The lookup respects case, so "kestrin.exe" isn't found
// and comes back unchanged.
QString LinuxImageName(const QString& imageName) { return imageNames().value(imageName, imageName); }

bool KillProcessByName(const QString& imageName)
{
    const qint64 self = ::getpid();
    bool matched = false;
    for (const qint64 pid : matches(imageName)) {
        if (pid == self)
            continue;
        // Set before the signal, whose result isn't looked at: true means a process was found, not
        // that it has ended.
        matched = true;
        ::kill(pid_t(pid), SIGKILL);
    }
    return matched;
}

bool IsProcessRunning(const QString& imageName) { return !matches(imageName).isEmpty(); }

bool CountProcessesByName(const QString& imageName)
{
    GintProcessCount = 0;
    GintProcessCount = int(matches(imageName).size());
    return GintProcessCount > 0;
}

void DelayWithMessages(int ms)
{
    // QElapsedTimer treats a negative timeout as one that never expires, so the loop below would
    // not end.
    if (ms < 0)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!elapsed.hasExpired(ms)) {
        QEventLoop loop;
        // hasExpired wants strictly more than ms, hence the extra millisecond: a delay of 100
        // starts with a timer of 101. If the loop ends early, the next round waits for the rest.
        QTimer::singleShot(int(ms - elapsed.elapsed()) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

namespace ProcessControl {

QString executableName(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
    // counts as unknown.
    if (length <= 0 || size_t(length) >= sizeof target)
        return QString();
    std::string_view path(target, size_t(length));
    // An executable replaced on disk (an upgrade) reads "path (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    // "/opt/Kestrin (deleted)" must yield "Kestrin", or a program still running from its replaced
    // file would not be matched.
    if (path.ends_with(deleted))
        path.remove_suffix(deleted.size());
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

QList<qint64> processesNamed(const QString& fileName)
{
    QList<qint64> found;
    // executableName gives an empty string for unreadable links, so an empty name would match all
    // those processes.
    if (fileName.isEmpty())
        return found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only names that are numbers throughout are processes: "self" parses as 0, and "12ab"
        // leaves end at the "a".
        if (pid <= 0 || *end != '\0')
            continue;
        if (executableName(pid) == fileName)
            found.append(pid);
    }
    ::closedir(proc);
    return found;
}

unsigned restrictNewFilesToOwner()
{
    // Masks out the group and other bits, so a file requested with 0666 is created with 0600.
    return ::umask(077);
}

} // namespace ProcessControl
