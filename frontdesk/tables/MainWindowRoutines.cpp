/*
 * Does the housekeeping around the main window: trims old print tasks, checks the shop database,
 * waits a limited time for an upload, and starts and stops companion programs. The wait watches
 * the shared flag GboolUploadDone, which must be set by other code while DelayWithMessages runs.
 * TCompanionPrograms keeps the process id and file name of each successful start, and endStarted
 * uses both to decide which processes to signal.
 */
#include "MainWindowRoutines.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "ProcessControl.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <signal.h>

namespace {
constexpr int PurgeDays = 10;
constexpr int UploadPollMs = 200;
const QString DateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

Result PurgeOldPrintTasks()
{
    auto newest =
        GetFieldString(QStringLiteral("SELECT max(StartTime) AS t FROM dyrw"), {}, QStringLiteral("t"));
    if (!newest)
        return newest.result();
    const QString text = newest.value().trimmed();
    const QDateTime reference = text.isEmpty() ? Clock::now() : QDateTime::fromString(text, DateFormat);
    if (!reference.isValid())
        return Result::success();
    // A newest task on the 15th at 08:00:00 gives a cutoff on the 5th at 08:00:00, and a task
    // started at exactly that moment goes too. The format runs from year down to second, so texts
    // in it sort in time order.
    const QString cutoff = reference.addDays(-PurgeDays).toString(DateFormat);
    if (!ExecSql(QStringLiteral("DELETE FROM dyrw WHERE StartTime <= ?"), {cutoff}))
        return Result::failure(QStringLiteral("删除过期打印任务失败"));
    return Result::success();
}

QString PrinterRemindText(const QStringList& printers)
{
    if (printers.isEmpty())
        return {};
    return QStringLiteral("您有打印任务无法打印，您后台打印机名称为：") + printers.join(QStringLiteral("  "));
}

bool ProbeShopDatabase()
{
    TQuery probe(QStringLiteral("SELECT * FROM xsmx LIMIT 1"), {});
    const bool read = probe.open().ok();
    probe.close();
    return read;
}

int CloseUploadWaitMs()
{
    const int ms = SnIni().readInteger(QStringLiteral("Install"), QStringLiteral("CloseUploadWaitMs"), 90000);
    // A negative setting falls back to the default, since hasExpired treats a negative limit as
    // never expiring. A 0 is kept and means no waiting.
    return ms >= 0 ? ms : 90000;
}

bool WaitForUploadDone(int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits in slices so that the flag is noticed soon after it is set: a limit of 500 gives about
    // 200, 200 and 100 ms. The lower bound of 0 covers the limit passing between the check and the
    // subtraction.
    while (!GboolUploadDone && !elapsed.hasExpired(limitMs))
        DelayWithMessages(
            int(std::min<qint64>(UploadPollMs, std::max<qint64>(0, limitMs - elapsed.elapsed()))));
    return GboolUploadDone;
}

std::optional<qint64> TCompanionPrograms::startDetached(const QString& program, const QStringList& arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath(), &pid))
        return std::nullopt;
    return pid;
}

QString TCompanionPrograms::programPath(const QString& imageName)
{
    return GstrProgramDir + LinuxImageName(imageName);
}

bool TCompanionPrograms::start(const QString& path, const QStringList& arguments)
{
    const QFileInfo file(path);
    // The launcher can be replaced from outside, and calling an empty std::function would throw.
    if (!file.isFile() || !launcher)
        return false;
    const std::optional<qint64> pid = launcher(file.absoluteFilePath(), arguments);
    if (!pid)
        return false;
    m_started.append({*pid, file.fileName()});
    return true;
}

QList<qint64> TCompanionPrograms::started() const
{
    QList<qint64> pids;
    for (const Started& s : m_started)
        pids.append(s.pid);
    return pids;
}

void TCompanionPrograms::endStarted()
{
    const qint64 self = QCoreApplication::applicationPid();
    for (const Started& s : std::as_const(m_started)) {
        // kill with 0 or a negative id would address whole process groups, hence the test for a
        // positive id. The name comparison guards against an id that the system has given to
        // another program since the start.
        if (s.pid > 0 && s.pid != self && ProcessControl::executableName(s.pid) == s.fileName)
            ::kill(pid_t(s.pid), SIGTERM);
    }
    m_started.clear();
}
