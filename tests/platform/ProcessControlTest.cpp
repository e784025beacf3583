/*
 * Tests process lookup, counting and killing by executable name against real child processes,
 * along with the delay and file mode helpers. Sleepers copies a small helper program under a name
 * unique to the test process and starts it as often as a test needs. The counting function reports
 * its number through the global GintProcessCount, which the tests read right after each call.
 * Because these functions act on the whole system, the children must be waited for before a test
 * checks that a name is gone.
 */
#include "ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

// Copies of the sleeper under a name of this test process's own, so parallel tests never see each other's.
class Sleepers
{
public:
    // The members are initialized in declaration order, directory, name, path, and the path needs
    // the other two. Process 4321 would use the name slp4321.
    Sleepers()
        : m_name(QStringLiteral("slp%1").arg(QCoreApplication::applicationPid())),
          m_path(m_dir.filePath(m_name))
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(PELLAGO_SLEEPER), m_path));
    }
    // Ends and reaps the children before the members go, so nothing still runs from the directory
    // when QTemporaryDir removes it.
    ~Sleepers()
    {
        for (const auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

    const QString& name() const { return m_name; }

    // Sleepers keeps ownership; the returned pointer stays valid as the vector grows because the
    // vector holds pointers, not processes. With arguments the call returns without waiting and
    // leaves the output for the caller to read.
    QProcess* start(const QStringList& arguments = {})
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* process = m_processes.back().get();
        process->start(m_path, arguments);
        if (arguments.isEmpty()) {
            // Running only once it says so.
            while (process->state() != QProcess::NotRunning && !process->canReadLine())
                process->waitForReadyRead();
            // Waiting for the line matters because a new child carries the name of the test
            // program until it has loaded its own. If the start fails, the loop ends and the empty
            // line is reported here instead of hanging.
            EXPECT_EQ(process->readLine(), QByteArray("ready\n"));
        }
        return process;
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST(ProcessControlTest, WindowsImageNamesMapToOurPrograms)
{
    // The listed programs lose ".exe" only in their exact spelling. Other case (kestrin.exe), a
    // name without the extension and a foreign program (osk.exe) come back unchanged.
    const struct
    {
        const char16_t* windows;
        const char16_t* ours;
    } cases[] = {
        {u"Tillora.exe", u"Tillora"},     {u"Kestrin.exe", u"Kestrin"}, {u"Tarvik.exe", u"Tarvik"},
        {u"Quillon.exe", u"Quillon"},     {u"Harvell.exe", u"Harvell"}, {u"Bramlet.exe", u"Bramlet"},
        {u"Dunmere.exe", u"Dunmere"},     {u"Zandor.exe", u"Zandor"},   {u"localcloud.exe", u"localcloud"},
        {u"Drovish.exe", u"Drovish"},     {u"Kestrin", u"Kestrin"},     {u"kestrin.exe", u"kestrin.exe"},
        {u"KESTRIN.EXE", u"KESTRIN.EXE"}, {u"osk.exe", u"osk.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxImageName(QString::fromUtf16(c.windows)), QString::fromUtf16(c.ours))
            << QString::fromUtf16(c.windows).toStdString();
}

TEST(ProcessControlTest, OnlyTheExactExecutableNameMatches)
{
    Sleepers sleepers;
    QProcess* first = sleepers.start();
    QProcess* second = sleepers.start();
    const QString name = sleepers.name();

    EXPECT_TRUE(IsProcessRunning(name));
    EXPECT_TRUE(CountProcessesByName(name));
    EXPECT_EQ(GintProcessCount, 2);
    QList<qint64> found = ProcessControl::processesNamed(name);
    QList<qint64> started = {first->processId(), second->processId()};
    // Both lists are sorted because neither the order of the result nor that of the process
    // numbers is given.
    std::sort(found.begin(), found.end());
    std::sort(started.begin(), started.end());
    EXPECT_EQ(found, started);

    // Near misses: other case, one character short, one too many, a Windows extension, and the
    // empty name. None may match, since a match would also kill.
    const QStringList others = {name.toUpper(), name.left(name.size() - 1), name + u'x',
                                name + QStringLiteral(".exe"), QString()};
    for (const QString& other : others) {
        EXPECT_FALSE(IsProcessRunning(other)) << other.toStdString();
        EXPECT_FALSE(CountProcessesByName(other)) << other.toStdString();
        // The count before the loop was 2, so a search without a match has to reset the global and
        // not just return false.
        EXPECT_EQ(GintProcessCount, 0);
        EXPECT_FALSE(KillProcessByName(other)) << other.toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);

    EXPECT_TRUE(KillProcessByName(name));
    // A killed child stays in the process table until its parent has waited for it, so both are
    // reaped before the name is looked up again.
    ASSERT_TRUE(first->waitForFinished());
    ASSERT_TRUE(second->waitForFinished());
    // QProcess reports death by a signal as CrashExit.
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(IsProcessRunning(name));
    EXPECT_FALSE(CountProcessesByName(name));
    EXPECT_EQ(GintProcessCount, 0);
    EXPECT_FALSE(KillProcessByName(name));
}

TEST(ProcessControlTest, TheCallerCountsButIsNeverKilled)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(ProcessControl::executableName(QCoreApplication::applicationPid()), self);
    EXPECT_TRUE(IsProcessRunning(self));
    EXPECT_TRUE(CountProcessesByName(self));
    // At least one, not exactly one, because other runs of the same test program may be active.
    EXPECT_GE(GintProcessCount, 1);

    Sleepers sleepers;
    QProcess* victim = sleepers.start();
    // The killer runs from the same copy as the victim and so bears the same name. Its normal exit
    // and its "1" show that it killed the other process and spared itself.
    QProcess* killer = sleepers.start({QStringLiteral("kill")});
    ASSERT_TRUE(killer->waitForFinished());
    EXPECT_EQ(killer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(killer->readAll(), QByteArray("1\n"));
    ASSERT_TRUE(victim->waitForFinished());
    EXPECT_EQ(victim->exitStatus(), QProcess::CrashExit);

    QProcess* alone = sleepers.start({QStringLiteral("kill")});
    ASSERT_TRUE(alone->waitForFinished());
    EXPECT_EQ(alone->exitStatus(), QProcess::NormalExit);
    // Now only the caller bears the name, and it does not count as something killed.
    EXPECT_EQ(alone->readAll(), QByteArray("0\n"));
}

TEST(ProcessControlTest, GoneProcessesHaveNoName)
{
    EXPECT_EQ(ProcessControl::executableName(0), QString());
    EXPECT_EQ(ProcessControl::executableName(-1), QString());
    // The largest 32-bit number, 2147483647, lies far above any process number Linux hands out, so
    // no such process can exist.
    EXPECT_EQ(ProcessControl::executableName(std::numeric_limits<qint32>::max()), QString());
}

TEST(ProcessControlTest, DelayWithMessagesRunsTheEventLoopForTheTime)
{
    bool delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    // A negative time returns without running the event loop: the timer that is already due has
    // not fired.
    DelayWithMessages(-1);
    EXPECT_FALSE(delivered);

    QElapsedTimer elapsed;
    elapsed.start();
    DelayWithMessages(30);
    // elapsed() gives whole milliseconds, so more than 30 means at least 31. The delay may run
    // over but not short.
    EXPECT_GT(elapsed.elapsed(), 30);
    EXPECT_TRUE(delivered);
}

TEST(ProcessControlTest, NewFilesAreTheOwnersAloneOnceRestricted)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString log = dir.filePath(QStringLiteral("trace.txt"));
    const QString db = dir.filePath(QStringLiteral("data/shop.db"));
    // The mask belongs to the whole process, so the old value is kept and put back at the end;
    // otherwise later tests in this process would inherit it. Mask 077 turns a requested mode 0666
    // into 0600 and 0777 into 0700.
    const unsigned before = ProcessControl::restrictNewFilesToOwner();
    QStringList made;
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile trace(log);
        ASSERT_TRUE(trace.open(QIODevice::Append));
        trace.write("line\n");
        QSqlDatabase shop = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("umask"));
        shop.setDatabaseName(db);
        ASSERT_TRUE(shop.open());
        QSqlQuery query(shop);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        ASSERT_TRUE(query.exec(QStringLiteral("create table t (a integer)")));
        // Writing in WAL mode makes SQLite create its two side files, which are checked below as
        // well.
        ASSERT_TRUE(query.exec(QStringLiteral("insert into t values (1)")));
        // The WAL and SHM files exist while the connection is open.
        made = {folder, log, db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")};
        for (const QString& path : made) {
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            // Only the group and other bits are masked out and compared, so the owner's own rights
            // do not matter here.
            EXPECT_EQ(QFileInfo(path).permissions() & others, QFile::Permissions()) << path.toStdString();
        }
    }
    // Comes after the inner block because the connection and query objects must be gone before Qt
    // can remove a connection without warning that it is in use.
    QSqlDatabase::removeDatabase(QStringLiteral("umask"));
    // The second call returns the mask in force, which proves that the first one set it.
    EXPECT_EQ(ProcessControl::restrictNewFilesToOwner(), 077u);
    ::umask(mode_t(before));
}

} // namespace
