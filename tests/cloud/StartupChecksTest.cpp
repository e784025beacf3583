/*
 * Drives the start-up checks through whole update cycles against a local cloud that serves and
 * signs files from a temporary folder. A typical test serves files, publishes a release list, runs
 * start() to queue downloads, download() to fetch them, and start() again to install or refuse
 * them. The runs share the program folder, its ini values, a temporary folder and the global queue
 * GstrlDownFiles, so what one start leaves behind decides what the next one does. The launcher is
 * replaced by a recorder, so a test inspects launches instead of having them happen. The last
 * tests drive the same checks through the window, and one test merges a release list without any
 * cloud.
 */
#include "StartupChecks.h"
#include "wnInitDate.h"

#include "DownFileThread.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "LocalCloud.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "SoapClient.h"
#include "UpdateSignature.h"
#include "WaterNumbers.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

// Shared by serve() and address(), so a file written under a relative name is found at the same
// relative name on the cloud.
const QString Folder = QStringLiteral("TilloraUpdata/");
// Differs from NewFrontDesk in its bytes, so reading the installed program tells which of the two
// is in place.
const QByteArray OldFrontDesk = QByteArrayLiteral("#!/bin/sh\nexit 0\n");
// The new front desk only leaves a mark in the folder it is started in.
const QByteArray NewFrontDesk = QByteArrayLiteral("#!/bin/sh\necho started > started\n");

// Parent folders are made first, and truncating keeps a shorter content from leaving the tail of a
// longer one. A failed ASSERT returns from this helper only: the test is marked failed, but its
// caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The QFile closes as it leaves scope, so the bytes are flushed by the time the caller reads
    // the file or asks the cloud for it.
    file.write(bytes);
}

// A missing or unreadable file gives an empty array, the same as an empty file, so a contains()
// check on the result simply fails.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A launch the checks asked for, kept as it was handed to the launcher; nothing has been run.
struct Launch
{
    QString program;
    QStringList arguments;
};

// An installed program folder, a private temporary folder, and the stand-in serving a signed update folder.
class StartupChecksTest : public ::testing::Test
{
protected:
    // The order matters: the key pair must exist before its public half goes into sn.ini and its
    // file is named to the cloud. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        const QString publicKey = LocalCloud::makeSigningKey(keyDir.filePath(QStringLiteral("maker.key")));
        ASSERT_FALSE(publicKey.isEmpty());
        program.init();
        program.write(QStringLiteral("data/qorvdbe.db"), "db");
        // start() expects TestFile() to report nothing missing, so the front desk has to be there
        // before the first start.
        program.write(QStringLiteral("Tillora"), OldFrontDesk);
        program.write(QStringLiteral("report/fkd80.fr3"), "old fkd80");
        QDir().mkpath(program.file(QStringLiteral("debug")));
        sn().writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"), publicKey);
        // Begins as if the last download had finished. With "0" a start throws away what lies
        // waiting instead of installing it.
        setDownFileOver(QStringLiteral("1"));
        FillFileStamps(GstrlFileStamps);
        cloud = std::make_unique<LocalCloud>(QStringList{QStringLiteral("--updates"), updates.path(),
                                                         QStringLiteral("--signing-key"),
                                                         keyDir.filePath(QStringLiteral("maker.key"))});
        ASSERT_TRUE(cloud->running()) << cloud->output().toStdString();
        cloud->useAsCloud();
    }

    // Opens the ini file anew for each call, so no object is held across a start or a download
    // that writes the same file.
    IniFile sn() const { return IniFile(program.file(QStringLiteral("sn.ini"))); }
    void setDownFileOver(const QString& value) const
    {
        sn().writeString(QStringLiteral("Setings"), QStringLiteral("DownFileOver"), value);
    }
    // May be called again while the cloud runs to change what an address answers. A ".sig" file
    // served this way takes the place of the signature the cloud would make itself.
    void serve(const QString& relative, const QByteArray& bytes) const
    {
        writeFile(updates.filePath(Folder + relative), bytes);
    }
    // Reads the port from the running cloud, so it can be used only once SetUp() has created it.
    QString address(const QString& relative) const
    {
        return QStringLiteral("http://127.0.0.1:%1/VelmoraPlatform/uploadfiles/").arg(cloud->port()) +
               Folder + relative;
    }
    // One release holding the given "key=value" lines.
    void publish(const QString& release, const QStringList& lines) const
    {
        // The whole list is replaced, so a second publish() withdraws the release before it. With
        // no lines, just the section header and a blank line remain.
        serve(QStringLiteral("QuennelUpData.ini"),
              (u'[' + release + QStringLiteral("]\r\n") + lines.join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\n"))
                  .toUtf8());
    }
    // Gives key=stamp|address|flag: the key names the file to replace, the stamp its release, and
    // the flag is "1" for a front desk that is to be upgraded. Key and served name are
    // independent, so two entries can point at one file.
    QString entry(const QString& key, const QString& stamp, const QString& served, const QString& flag) const
    {
        return key + u'=' + stamp + u'|' + address(served) + u'|' + flag;
    }
    // The front desk, its signature and the scripts land in this folder, while templates wait in
    // the program's own update folder.
    QString tempFile(const QString& name) const { return temp.path() + u'/' + name; }
    // What the cloud serves at the address now (a file, or the signature the stand-in makes for it).
    QByteArray fetched(const QString& relative) const
    {
        // A signature is made for the list in force at that moment, so tests that need an older
        // one fetch it before they publish the next release.
        auto reply = HttpExchange(address(relative), QByteArray(), QByteArray(), 5000);
        EXPECT_TRUE(reply.ok()) << relative.toStdString() << ": " << reply.message().toStdString();
        return reply.ok() ? reply.value() : QByteArray();
    }
    // The file and its signature go together, so the next start finds no front desk waiting and
    // queues it afresh.
    void removeFrontDeskDownload() const
    {
        QFile::remove(tempFile(QStringLiteral("Tillora")));
        QFile::remove(tempFile(QStringLiteral("Tillora.sig")));
    }
    // Returning true makes the checks take the launch as successful. The lambda keeps a pointer to
    // the fixture, which outlives the checks and windows held as locals in a test body.
    Launcher recorder()
    {
        return [this](const QString& p, const QStringList& a) {
            launches.append({p, a});
            return true;
        };
    }

    // The window as the start-up block shows it; its first timer tick runs the checks.
    // boxes: what the cashier is asked while the window is up.
    std::unique_ptr<TfrmInitDate> showForm(ScriptedResponder& script,
                                           const std::function<void(ScriptedResponder&)>& boxes = {},
                                           std::function<QDateTime()> now = {})
    {
        // The queue is global and would still hold the lines of an earlier start; cleared, it
        // shows just what this one adds.
        GstrlDownFiles.clear();
        std::unique_ptr<TfrmInitDate> form(CreateForm(frmInitDate, program.path(), temp.path()));
        form->checks().launcher = recorder();
        // Takes the pauses out of the checks, so the tests do not wait for them.
        form->checks().delay = [](int) {};
        // Replaced only when a clock is given: an empty std::function would throw when the window
        // calls it.
        if (now)
            form->now = std::move(now);
        // The tick is called by hand, so the checks run inside this handler without a real timer
        // having to fire, and the window then ends with the result the tick left.
        script.expectModal(QStringLiteral("frmInitDate"), [](TForm& f) {
            static_cast<TfrmInitDate&>(f).Timer1Timer();
            return f.ModalResult;
        });
        // Must come before ShowModal(), because the checks raise these boxes while the window is
        // up.
        if (boxes)
            boxes(script);
        form->ShowModal();
        // The unique_ptr owns the window, so the global is cleared here; otherwise it would dangle
        // once the caller lets the window go.
        frmInitDate = nullptr;
        return form;
    }
    // One start's checks, as the window runs them after the local-file check.
    std::unique_ptr<TStartupChecks> start()
    {
        GstrlDownFiles.clear();
        // Nothing carries over from the previous checks object. What this start knows of earlier
        // ones comes from files, ini values and globals, much as between two runs of the program.
        auto checks = std::make_unique<TStartupChecks>(program.path(), temp.path());
        checks->launcher = recorder();
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(checks->TestFile().isEmpty());
        EXPECT_TRUE(checks->LinkRemoteServer());
        checks->VersionDelections();
        return checks;
    }
    // The file-download thread on what the start queued.
    void download()
    {
        DownFileSettings settings;
        // A single try, so a failing download shows up as a failed outcome instead of being
        // repeated.
        settings.maxTries = 1;
        settings.timeoutMs = 5000;
        TDownFileThread thread(GstrlDownFiles, program.path(), program.file(QStringLiteral("sn.ini")),
                               settings, temp.path());
        thread.start();
        // The outcomes are read only after the thread has ended, so they cannot change while the
        // loop below goes through them.
        ASSERT_TRUE(thread.wait(QDeadlineTimer(30000)));
        // A good outcome says that the files arrived, not that they belong together. That is
        // judged at the next start, so tests that serve a wrong signature still pass this loop.
        for (const DownFileOutcome& outcome : thread.outcomes())
            EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    }

    // Kept apart from updates, so the signing key does not lie in the folder being served.
    QTemporaryDir keyDir;
    QTemporaryDir updates;
    QTemporaryDir temp;
    ProgramFolder program;
    // Declared after the folders, so it is destroyed before the folders it was given are removed.
    std::unique_ptr<LocalCloud> cloud;
    // Grows across all starts and windows of one test; a test that counts launches must clear it
    // or count the earlier ones too.
    QList<Launch> launches;
};

// Three starts in a row: the first only queues, the second installs what was downloaded, and the
// third finds nothing left to do.
TEST_F(StartupChecksTest, ASignedTemplateIsInstalledAtTheNextStartAndNotFetchedAgain)
{
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("report\\fkd80.fr3"), QStringLiteral("201601011200"),
                   QStringLiteral("report/fkd80.fr3"), QStringLiteral("0"))});

    auto first = start();
    // A queue line is address=target. The template report\fkd80.fr3 waits as update/fkd80.fr3,
    // under its bare file name.
    EXPECT_EQ(GstrlDownFiles, QStringList{address(QStringLiteral("report/fkd80.fr3")) + u'=' +
                                          program.file(QStringLiteral("update/fkd80.fr3"))});
    // Queueing alone must leave the installed template as it was.
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "old fkd80");
    download();

    auto second = start();
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "new fkd80");
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3"))));
    // The signature has to go with the file, or it would lie beside a later download of the same
    // name.
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3.sig"))));
    EXPECT_TRUE(GstrlDownFiles.isEmpty());
    EXPECT_EQ(second->installed, QStringList{QStringLiteral("report/fkd80.fr3")});

    // The installed stamp is remembered: the release is not fetched again.
    auto third = start();
    EXPECT_TRUE(GstrlDownFiles.isEmpty());
    EXPECT_TRUE(third->installed.isEmpty());
    EXPECT_TRUE(launches.isEmpty());
}

// Both flags go through the same download and differ at the second start. With "0" the release is
// recorded as taken over and the program stays; with "1" nothing is recorded until the upgrade has
// written the new file.
TEST_F(StartupChecksTest, TheFrontDeskIsReplacedAtTheNextStartOnlyWithFlagOne)
{
    serve(QStringLiteral("Tillora"), NewFrontDesk);
    // "0" has to come first: it leaves the old program in place, which the pass with "1" expects
    // to find and then replaces.
    for (const QString& flag : {QStringLiteral("0"), QStringLiteral("1")}) {
        SCOPED_TRACE(flag.toStdString());
        launches.clear();
        // The pass with "0" records 201601011200 here. If that stayed, the same release would
        // count as taken over and the pass with "1" would queue nothing.
        GWaterIni->deleteKey(QStringLiteral("Setings"), QStringLiteral("UpdateTime"));
        removeFrontDeskDownload();
        publish(QStringLiteral("201601011200"),
                {entry(QStringLiteral("Tillora.exe"), QStringLiteral("201601011200"),
                       QStringLiteral("Tillora"), flag)});
        auto first = start();
        EXPECT_EQ(GstrlDownFiles, QStringList{address(QStringLiteral("Tillora")) + u'=' +
                                              tempFile(QStringLiteral("Tillora"))});
        download();

        auto second = start();
        EXPECT_TRUE(GstrlDownFiles.isEmpty());
        // The waiting file is named for both flags, so FisNeedInteger is what tells whether an
        // upgrade is due.
        EXPECT_EQ(second->FDestFileName, tempFile(QStringLiteral("Tillora")));
        EXPECT_EQ(program.read(QStringLiteral("Tillora")), OldFrontDesk);
        if (flag == u"0") {
            EXPECT_EQ(second->FisNeedInteger, 0);
            // Taken over at once: the waiting download is never installed.
            EXPECT_EQ(ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), {}),
                      QStringLiteral("201601011200"));
            continue;
        }
        EXPECT_EQ(second->FisNeedInteger, 1);
        // Still empty while the upgrade is pending, so one that fails or is never run is offered
        // again at a later start.
        EXPECT_TRUE(ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), {}).isEmpty());

        second->waitPid = 999999999; // above any pid: the script need not wait
        const Result upgraded = second->ProcessSelfUpgrade();
        ASSERT_TRUE(upgraded.ok()) << upgraded.message().toStdString();
        EXPECT_EQ(program.read(QStringLiteral("Tillora")), NewFrontDesk);
        // The script below starts this file directly, which needs the execute permission.
        EXPECT_TRUE(QFileInfo(program.file(QStringLiteral("Tillora"))).isExecutable());
        EXPECT_EQ(ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), {}),
                  QStringLiteral("201601011200"));
        // The launch was only recorded, so the script still lies there for the test to run by
        // hand.
        ASSERT_EQ(launches.size(), 1);
        const QString script = tempFile(QStringLiteral("QuennelUpDateCopy.sh"));
        EXPECT_EQ(launches[0].program, QStringLiteral("/bin/sh"));
        EXPECT_EQ(launches[0].arguments, QStringList{script});

        // Run the script as the launcher would: it starts the new program and cleans up after itself.
        EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {script}), 0);
        // The script may return before the program it started has left its mark, hence the wait of
        // up to 10 seconds. The mark is written to a relative path, so finding it here also shows
        // that the program was started in its own folder.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QFile::exists(program.file(QStringLiteral("started"))); }, 10000));
        EXPECT_FALSE(QFile::exists(script));
        EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Tillora"))));
    }
}

// Files this process writes may grow to the given size, no further, as on a disk that fills up; writing past
// it fails instead of ending the process.
class FileSizeLimit
{
public:
    // Saves the old limit and signal handler before changing either, since the destructor puts
    // both back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process; when it is ignored, a write past the limit returns
        // an error that the code under test can handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        // Lowers only the soft limit. The hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Lifts the limit before restoring the handler; the other way round, a write in between could
    // hit the limit and end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // False when the system refused the limit; a test must stop then, because writes would go
    // through in full.
    bool set() const { return m_set; }

private:
    rlimit m_old = {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

// An upgrade that runs out of room must change nothing: old program, permissions, release record
// and launches all stay as they were, and the same download can be installed later.
TEST_F(StartupChecksTest, AFrontDeskThatCannotBeWrittenInFullLeavesTheOldOneInPlace)
{
    // Makes the old program executable on purpose, so the check after the failed upgrade proves
    // that its permissions survived.
    ASSERT_TRUE(QFile::setPermissions(program.file(QStringLiteral("Tillora")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The filler is 262144 bytes against a limit of 65536, so the write is bound to break off part
    // way. It is one long shell comment, so the file remains a valid script.
    const QByteArray big = NewFrontDesk + QByteArray(256 * 1024, '#') + '\n';
    serve(QStringLiteral("Tillora"), big);
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("Tillora.exe"), QStringLiteral("201601011200"), QStringLiteral("Tillora"),
                   QStringLiteral("1"))});
    auto first = start();
    // Has to come before the limit is set, since the download itself is larger than the limit
    // allows.
    download();
    auto second = start();
    ASSERT_EQ(second->FDestFileName, tempFile(QStringLiteral("Tillora")));
    second->waitPid = 999999999;

    Result upgraded = Result::success();
    {
        // The limit applies to the whole process, so its block holds nothing but the upgrade.
        FileSizeLimit fullDisk(64 * 1024);
        ASSERT_TRUE(fullDisk.set());
        upgraded = second->ProcessSelfUpgrade();
    }
    EXPECT_FALSE(upgraded.ok());
    EXPECT_EQ(program.read(QStringLiteral("Tillora")), OldFrontDesk);
    EXPECT_TRUE(QFileInfo(program.file(QStringLiteral("Tillora"))).isExecutable());
    // Hidden files are listed too, so a half-written copy left beside the program under a similar
    // name would be noticed.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Tillora")),
              QStringList{QStringLiteral("Tillora")});
    EXPECT_TRUE(ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), {}).isEmpty());
    EXPECT_TRUE(launches.isEmpty());

    // With room again the same download goes in.
    ASSERT_TRUE(second->ProcessSelfUpgrade().ok());
    EXPECT_EQ(program.read(QStringLiteral("Tillora")), big);
}

// Changes both downloads after they arrived, so their signatures no longer match. The next start
// must delete them, install nothing and queue the same lines again.
TEST_F(StartupChecksTest, ATamperedDownloadIsRefusedDeletedAndQueuedAgain)
{
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    serve(QStringLiteral("Tillora"), NewFrontDesk);
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("report\\fkd80.fr3"), QStringLiteral("201601011200"),
                   QStringLiteral("report/fkd80.fr3"), QStringLiteral("0")),
             entry(QStringLiteral("Tillora.exe"), QStringLiteral("201601011200"), QStringLiteral("Tillora"),
                   QStringLiteral("1"))});
    auto first = start();
    // Copied because start() clears and refills the global queue.
    const QStringList queued = GstrlDownFiles;
    download();
    for (const QString& file :
         {program.file(QStringLiteral("update/fkd80.fr3")), tempFile(QStringLiteral("Tillora"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("tampered");
    }

    auto second = start();
    EXPECT_EQ(GstrlDownFiles, queued);
    EXPECT_EQ(second->FisNeedInteger, 0);
    EXPECT_TRUE(second->installed.isEmpty());
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "old fkd80");
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3"))));
    EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Tillora"))));
    // Even a self-upgrade asked for directly refuses a file that does not verify.
    writeFile(tempFile(QStringLiteral("Tillora")), NewFrontDesk);
    // Set by hand, because the start refused the download and the upgrade would not otherwise be
    // asked for.
    second->FDestFileName = tempFile(QStringLiteral("Tillora"));
    EXPECT_FALSE(second->ProcessSelfUpgrade().ok());
    EXPECT_EQ(program.read(QStringLiteral("Tillora")), OldFrontDesk);
    EXPECT_TRUE(launches.isEmpty());
}

// With DownFileOver at "0" nothing that lies waiting is used, whether complete or not; it is
// fetched again and installed one start later.
TEST_F(StartupChecksTest, WhatAnInterruptedRunLeftIsDiscardedAndFetchedAgain)
{
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("report\\fkd80.fr3"), QStringLiteral("201601011200"),
                   QStringLiteral("report/fkd80.fr3"), QStringLiteral("0"))});
    auto first = start();
    download();
    // The program ended while a later download ran: DownFileOver stayed "0" beside its leftovers.
    setDownFileOver(QStringLiteral("0"));
    program.write(QStringLiteral("update/fkd80.fr3.part"), "half");
    writeFile(tempFile(QStringLiteral("Tillora.part")), "half");

    auto second = start();
    // The template had arrived in full with a good signature, yet it is dropped along with the
    // .part files.
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "old fkd80");
    EXPECT_TRUE(QDir(program.file(QStringLiteral("update"))).isEmpty());
    EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Tillora.part"))));
    ASSERT_EQ(GstrlDownFiles.size(), 1);
    download();
    // The download sets the mark back to "1" when it is done, which is what lets the third start
    // install the file.
    EXPECT_EQ(sn().readString(QStringLiteral("Setings"), QStringLiteral("DownFileOver")),
              QStringLiteral("1"));

    auto third = start();
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "new fkd80");
}

// Each bad line must be refused for its own reason, while the one good line of the same release is
// still queued.
TEST_F(StartupChecksTest, BadUpdateListLinesAreRefused)
{
    serve(QStringLiteral("report/dc80.fr3"), "new dc80");
    const QString stamp = QStringLiteral("201601011200");
    const QString served = QStringLiteral("report/dc80.fr3");
    struct Case
    {
        QString line;
        QString reason;
    };
    // The cases are steps to a parent folder, absolute paths with a slash or a drive letter, an
    // empty path part from a doubled backslash, a stamp of the right length with a letter in it,
    // an address that is not HTTP, and a line whose address field is missing, so that "0" is read
    // in its place.
    const QList<Case> bad = {
        {entry(QStringLiteral("..\\..\\fkd80.fr3"), stamp, served, QStringLiteral("0")),
         QStringLiteral("含有“..”")},
        {entry(QStringLiteral("report\\..\\..\\fkd58.fr3"), stamp, served, QStringLiteral("0")),
         QStringLiteral("含有“..”")},
        {entry(QStringLiteral("/tmp/cf80.fr3"), stamp, served, QStringLiteral("0")),
         QStringLiteral("是绝对路径")},
        {entry(QStringLiteral("C:\\report\\sc80.fr3"), stamp, served, QStringLiteral("0")),
         QStringLiteral("是绝对路径")},
        {entry(QStringLiteral("report\\\\sc58.fr3"), stamp, served, QStringLiteral("0")),
         QStringLiteral("路径不正确")},
        {entry(QStringLiteral("report\\kcjzd80.fr3"), QStringLiteral("99999999999x"), served,
               QStringLiteral("0")),
         QStringLiteral("版本时间不正确")},
        {QStringLiteral("report\\cf85.fr3=201601011200|ftp://127.0.0.1/cf85.fr3|0"),
         QStringLiteral("下载地址无效")},
        {QStringLiteral("report\\htbtd80.fr3=201601011200|0"), QStringLiteral("下载地址无效")},
    };
    QStringList lines;
    for (const Case& c : bad)
        lines.append(c.line);
    // Placed after the bad lines, so it also shows that a refused line does not stop the reading.
    lines.append(entry(QStringLiteral("report\\dc80.fr3"), stamp, served, QStringLiteral("0")));
    publish(stamp, lines);

    auto checks = start();
    for (const Case& c : bad) {
        const QString key = c.line.section(u'=', 0, 0);
        // Key and reason must stand in the same message; the right reason given for another line
        // does not count.
        const bool listed =
            std::any_of(checks->refused.begin(), checks->refused.end(),
                        [&](const QString& r) { return r.contains(key) && r.contains(c.reason); });
        EXPECT_TRUE(listed) << key.toStdString() << "\n" << checks->refused.join(u'\n').toStdString();
    }
    EXPECT_EQ(GstrlDownFiles,
              QStringList{address(served) + u'=' + program.file(QStringLiteral("update/dc80.fr3"))});
}

// A list is read only if its signature fits its exact bytes and the shop has the key to check it.
// Each case breaks one of these, and the end shows the same list accepted.
TEST_F(StartupChecksTest, AnUpdateListWithoutTheMakersSignatureIsNotRead)
{
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    // A real signature of the list as it was before it was changed on the way.
    publish(QStringLiteral("201601011200"), {});
    auto earlier =
        HttpExchange(address(QStringLiteral("QuennelUpData.ini.sig")), QByteArray(), QByteArray(), 5000);
    ASSERT_TRUE(earlier.ok()) << earlier.message().toStdString();
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("report\\fkd80.fr3"), QStringLiteral("201601011200"),
                   QStringLiteral("report/fkd80.fr3"), QStringLiteral("0"))});
    const QString publicKey = sn().readString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"));
    struct Case
    {
        const char* what;
        QByteArray signature; // lying beside the list; empty: the stand-in signs the list itself
        QString key;
    } cases[] = {
        {"signature of another list", earlier.value(), publicKey},
        {"no signature", QByteArrayLiteral("not a signature"), publicKey},
        {"no key", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed for each case, so the message found below was written by this start.
        QFile::remove(program.file(QStringLiteral("debug/debugdownfile.txt")));
        // A signature left by the case before would be served again. With none there the cloud
        // signs the list itself, so in the "no key" case the missing public key is the only reason
        // to refuse.
        QFile::remove(updates.filePath(Folder + QStringLiteral("QuennelUpData.ini.sig")));
        if (!c.signature.isEmpty())
            serve(QStringLiteral("QuennelUpData.ini.sig"), c.signature);
        sn().writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"), c.key);
        auto checks = start();
        EXPECT_TRUE(GstrlDownFiles.isEmpty());
        // A refused list must not stay behind in the temporary folder.
        EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("QuennelUpData.ini"))));
        EXPECT_TRUE(program.read(QStringLiteral("debug/debugdownfile.txt")).contains("更新列表不予采用"));
    }
    // Signed by the maker, the same list is read.
    QFile::remove(updates.filePath(Folder + QStringLiteral("QuennelUpData.ini.sig")));
    // The last case emptied the key, so it has to be put back before the list can be verified.
    sn().writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"), publicKey);
    auto signedList = start();
    EXPECT_EQ(GstrlDownFiles.size(), 1);
}

// An empty list is harmless in two ways: signed, it is read and offers nothing; without signature
// and key, it is refused and logged. The start goes on in both.
TEST_F(StartupChecksTest, AnEmptyListAsTheDemoShopServesItOffersNothing)
{
    serve(QStringLiteral("QuennelUpData.ini"), QByteArray());
    {
        ScriptedResponder script;
        auto form = showForm(script);
        EXPECT_FALSE(form->isNeedRestart);
        EXPECT_EQ(form->lblIFCap->text(), QStringLiteral("检测完毕！"));
        EXPECT_TRUE(GstrlDownFiles.isEmpty());
        EXPECT_FALSE(program.read(QStringLiteral("debug/debugdownfile.txt")).contains("更新列表不予采用"));
    }
    // The demo's stand-in has no signing key and the shop no public key: the list is refused, the start goes
    // on.
    LocalCloud demo({QStringLiteral("--updates"), updates.path()});
    ASSERT_TRUE(demo.running());
    // From here the checks talk to this cloud instead of the one made in SetUp(), which has a
    // signing key.
    demo.useAsCloud();
    sn().writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"), QString());
    ScriptedResponder script;
    auto form = showForm(script);
    EXPECT_FALSE(form->isNeedRestart);
    EXPECT_EQ(form->lblIFCap->text(), QStringLiteral("检测完毕！"));
    // A refused list does not count as an unreachable cloud.
    EXPECT_EQ(GstrBackendStatus, QStringLiteral("后台访问正常"));
    EXPECT_TRUE(program.read(QStringLiteral("debug/debugdownfile.txt")).contains("更新列表不予采用"));
}

// A good signature is not enough: the release must also be newer than the running program, and the
// same stamp counts as not newer.
TEST_F(StartupChecksTest, AFrontDeskNotNewerThanTheRunningOneIsNeverInstalled)
{
    serve(QStringLiteral("Tillora"), NewFrontDesk);
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("Tillora.exe"), QStringLiteral("201601011200"), QStringLiteral("Tillora"),
                   QStringLiteral("1"))});
    auto first = start();
    download();
    // Makes sure a download really is waiting; without one the refusals below would prove nothing.
    ASSERT_TRUE(QFile::exists(tempFile(QStringLiteral("Tillora"))));
    // Meanwhile the running front desk became that release: the signed download waiting is not newer.
    ASSERT_TRUE(WriteWaterIni(QStringLiteral("UpdateStamps"), QStringLiteral("Tillora.exe"),
                              QStringLiteral("201601011200")));
    auto second = start();
    EXPECT_EQ(second->FisNeedInteger, 0);
    // Asked for directly, the upgrade refuses it.
    second->FDestFileName = tempFile(QStringLiteral("Tillora"));
    // The upgrade compares the stamps itself and does not rely on the start having done so.
    const Result upgraded = second->ProcessSelfUpgrade();
    EXPECT_FALSE(upgraded.ok());
    EXPECT_EQ(program.read(QStringLiteral("Tillora")), OldFrontDesk);
    EXPECT_TRUE(launches.isEmpty());
}

// Someone on the way answers at a listed address with another genuinely signed file and its signature.
TEST_F(StartupChecksTest, AnotherEntrysSignedFileAtAListedAddressIsNotInstalled)
{
    const QString stamp = QStringLiteral("201601011200");
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    serve(QStringLiteral("report/cf80.fr3"), "new cf80");
    publish(stamp, {entry(QStringLiteral("report\\fkd80.fr3"), stamp, QStringLiteral("report/fkd80.fr3"),
                          QStringLiteral("0")),
                    entry(QStringLiteral("report\\cf80.fr3"), stamp, QStringLiteral("report/cf80.fr3"),
                          QStringLiteral("0"))});
    // The bytes and signature of cf80 now answer for fkd80. They fit each other, so the refusal
    // below shows that a signature also counts only for the entry it was made for.
    serve(QStringLiteral("report/fkd80.fr3"), fetched(QStringLiteral("report/cf80.fr3")));
    serve(QStringLiteral("report/fkd80.fr3.sig"), fetched(QStringLiteral("report/cf80.fr3.sig")));

    auto first = start();
    const QStringList queued = GstrlDownFiles;
    ASSERT_EQ(queued.size(), 2);
    download();
    auto second = start();
    EXPECT_EQ(second->installed, QStringList{QStringLiteral("report/cf80.fr3")});
    EXPECT_EQ(program.read(QStringLiteral("report/cf80.fr3")), "new cf80");
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "old fkd80");
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3"))));
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3.sig"))));
    // Only the refused entry is queued again. fkd80 is the first line of the list and so the front
    // of the saved queue.
    EXPECT_EQ(GstrlDownFiles, QStringList{queued.front()});
}

// The old release's file and its genuine signature, served at the address of the new release.
TEST_F(StartupChecksTest, AnOlderReleasesSignedFileUnderTheNewStampIsNotInstalled)
{
    const QString january = QStringLiteral("201601011200");
    const QString february = QStringLiteral("201602011200");
    const auto release = [&](const QString& stamp) {
        publish(stamp, {entry(QStringLiteral("report\\fkd80.fr3"), stamp, QStringLiteral("report/fkd80.fr3"),
                              QStringLiteral("0"))});
    };
    serve(QStringLiteral("report/fkd80.fr3"), "fkd80 of January");
    release(january);
    // Fetched while the January list is in force, since publishing February changes what the cloud
    // would sign.
    const QByteArray januarySignature = fetched(QStringLiteral("report/fkd80.fr3.sig"));
    release(february);
    // The served bytes are still those of January, so file and signature agree and only the listed
    // stamp differs.
    serve(QStringLiteral("report/fkd80.fr3.sig"), januarySignature);

    auto first = start();
    ASSERT_EQ(GstrlDownFiles.size(), 1);
    download();
    auto second = start();
    EXPECT_TRUE(second->installed.isEmpty());
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "old fkd80");
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("update/fkd80.fr3"))));
    ASSERT_EQ(GstrlDownFiles.size(), 1);

    // The genuine file of the new release goes in.
    serve(QStringLiteral("report/fkd80.fr3"), "fkd80 of February");
    // With the saved signature gone, the cloud signs the new file for the February entry.
    QFile::remove(updates.filePath(Folder + QStringLiteral("report/fkd80.fr3.sig")));
    download();
    auto third = start();
    EXPECT_EQ(third->installed, QStringList{QStringLiteral("report/fkd80.fr3")});
    EXPECT_EQ(program.read(QStringLiteral("report/fkd80.fr3")), "fkd80 of February");
    // Stamps are kept under the bare file name, without the report folder.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("UpdateStamps"), QStringLiteral("fkd80.fr3"), {}), february);
}

// The waiting front desk is swapped before the upgrade: the upgrade checks it for the entry it was fetched
// for.
TEST_F(StartupChecksTest, TheSelfUpgradeRefusesAFrontDeskSignedForAnotherEntryOrRelease)
{
    const QString january = QStringLiteral("201601011200");
    const QString february = QStringLiteral("201602011200");
    const QByteArray januaryFrontDesk = QByteArrayLiteral("#!/bin/sh\necho january > started\n");
    serve(QStringLiteral("Tillora"), januaryFrontDesk);
    serve(QStringLiteral("report/cf80.fr3"), "new cf80");
    // Both entries are listed so that the cloud will sign both files for the swaps below.
    publish(january,
            {entry(QStringLiteral("Tillora.exe"), january, QStringLiteral("Tillora"), QStringLiteral("1")),
             entry(QStringLiteral("report\\cf80.fr3"), january, QStringLiteral("report/cf80.fr3"),
                   QStringLiteral("0"))});
    struct Swap
    {
        const char* what;
        QByteArray bytes;
        QByteArray signature;
    };
    // The signatures are fetched as this array is built, so it must stay ahead of the February
    // release, which drops the January entries.
    const Swap swaps[] = {
        {"an older release", januaryFrontDesk, fetched(QStringLiteral("Tillora.sig"))},
        {"another entry", "new cf80", fetched(QStringLiteral("report/cf80.fr3.sig"))},
    };
    serve(QStringLiteral("Tillora"), NewFrontDesk);
    publish(february,
            {entry(QStringLiteral("Tillora.exe"), february, QStringLiteral("Tillora"), QStringLiteral("1"))});
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.what);
        removeFrontDeskDownload();
        auto first = start();
        download();
        auto second = start();
        // The genuine download has passed the start's own checks by now; the swap below happens
        // between those checks and the upgrade.
        ASSERT_EQ(second->FisNeedInteger, 1);
        writeFile(tempFile(QStringLiteral("Tillora")), swap.bytes);
        writeFile(tempFile(QStringLiteral("Tillora.sig")), swap.signature);
        second->waitPid = 999999999;
        EXPECT_FALSE(second->ProcessSelfUpgrade().ok());
        EXPECT_EQ(program.read(QStringLiteral("Tillora")), OldFrontDesk);
        EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Tillora"))));
        EXPECT_TRUE(launches.isEmpty());
        // Nothing is recorded after a refusal, so the next round is offered the February release
        // again.
        EXPECT_TRUE(ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), {}).isEmpty());
    }
    // The genuine download of the new release goes in.
    auto first = start();
    download();
    auto second = start();
    second->waitPid = 999999999;
    const Result upgraded = second->ProcessSelfUpgrade();
    ASSERT_TRUE(upgraded.ok()) << upgraded.message().toStdString();
    EXPECT_EQ(program.read(QStringLiteral("Tillora")), NewFrontDesk);
    // The upgrade records the stamp under the list key, with ".exe", although the installed file
    // is named Tillora.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("UpdateStamps"), QStringLiteral("Tillora.exe"), {}), february);
}

// A signature is made for one entry, so the cloud gives one only if exactly one line points at the
// file. fkd80 is served in every case, so a 404 comes from the list alone.
TEST_F(StartupChecksTest, TheCloudSignsOnlyAFileItsListPointsAtOnce)
{
    const QString stamp = QStringLiteral("201601011200");
    serve(QStringLiteral("report/fkd80.fr3"), "new fkd80");
    serve(QStringLiteral("report/dc80.fr3"), "new dc80");
    struct Case
    {
        const char* what;
        QStringList lines;
        int status;
    };
    const Case cases[] = {
        {"not listed",
         {entry(QStringLiteral("report\\dc80.fr3"), stamp, QStringLiteral("report/dc80.fr3"),
                QStringLiteral("0"))},
         404},
        {"listed twice under other names",
         {entry(QStringLiteral("report\\fkd80.fr3"), stamp, QStringLiteral("report/fkd80.fr3"),
                QStringLiteral("0")),
          entry(QStringLiteral("report\\fkd58.fr3"), stamp, QStringLiteral("report/fkd80.fr3"),
                QStringLiteral("0"))},
         404},
        {"listed once",
         {entry(QStringLiteral("report\\fkd80.fr3"), stamp, QStringLiteral("report/fkd80.fr3"),
                QStringLiteral("0"))},
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publish(stamp, c.lines);
        // The reply carries the HTTP status, so a 404 is still a completed exchange and reply.ok()
        // holds for it.
        auto reply =
            HttpRoundTrip(address(QStringLiteral("report/fkd80.fr3.sig")), QByteArray(), QByteArray(), 5000);
        ASSERT_TRUE(reply.ok()) << reply.message().toStdString();
        EXPECT_EQ(reply.value().status, c.status);
    }
}

// Shows which releases count, that the latest entry for a file wins, and where that entry stands
// in the result.
TEST(UpdateList, ReleasesMergeInFileOrderAfterTheLastTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuennelUpData.ini"));
    // fkd80 appears in three releases, the last time in capitals, and must come out once. The line
    // without a bar and the section that is not a release time are passed over without being
    // reported as refused.
    writeFile(path, "[201601010000]\r\nreport\\fkd80.fr3=201601010000|http://h/a|0\r\n"
                    "[201601150000]\r\nreport\\cf80.fr3=201601150000|http://h/b|0\r\n"
                    "report\\fkd80.fr3=201601150000|http://h/c|0\r\nnote=no bar\r\n"
                    "[info]\r\nTillora.exe=201601150000|http://h/d|1\r\n"
                    "[201601200000]\r\nreport\\FKD80.fr3=201601200000|http://h/e|0\r\n");
    struct Case
    {
        const char* updateTime;
        QStringList expected; // key -> address
    };
    // From zero, all three releases count: fkd80 keeps its first place but takes address e from
    // the last one. After 201601050000 the first release drops out, so cf80 leads. At 201601200000
    // nothing is left, because a release must be later than the given time, not equal to it.
    const Case cases[] = {
        {"000000000000",
         {QStringLiteral("report/fkd80.fr3 http://h/e"), QStringLiteral("report/cf80.fr3 http://h/b")}},
        {"201601050000",
         {QStringLiteral("report/cf80.fr3 http://h/b"), QStringLiteral("report/fkd80.fr3 http://h/e")}},
        {"201601200000", {}},
    };
    for (const Case& c : cases) {
        const UpdateListReading reading = MergeReleases(IniFile(path), QString::fromLatin1(c.updateTime));
        QStringList got;
        // FKD80 and fkd80 are one entry; lower case makes the comparison independent of which
        // spelling was kept.
        for (const UpdateEntry& e : reading.entries)
            got.append(e.key.toLower() + u' ' + e.address);
        EXPECT_EQ(got, c.expected) << c.updateTime;
        EXPECT_TRUE(reading.refused.isEmpty());
    }
}

// The error box names the full path of the missing file, and isNeedRestart then tells the caller
// that the start must not go on.
TEST_F(StartupChecksTest, TheWindowEndsTheStartWhenAFileIsMissing)
{
    QFile::remove(program.file(QStringLiteral("Tillora")));
    ScriptedResponder script;
    auto form = showForm(script, [&](ScriptedResponder& s) {
        s.expect(Dialogs::Kind::Error, QStringLiteral("本地文件丢失，程序将关闭，请联系客服！") +
                                           program.file(QStringLiteral("Tillora")));
    });
    EXPECT_TRUE(form->isNeedRestart);
}

TEST_F(StartupChecksTest, TheWindowAsksWhenTheCloudCannotBeReached)
{
    // Normally nothing listens on port 1, so the connection is refused quickly instead of running
    // into a timeout.
    sn().writeString(QStringLiteral("Install"), QStringLiteral("UpdateBaseUrl"),
                     QStringLiteral("http://127.0.0.1:1/"));
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        ScriptedResponder script;
        auto form = showForm(script, [&](ScriptedResponder& s) {
            s.expect(Dialogs::Kind::Question, QStringLiteral("连接远程服务器失败！是否继续运行软件？"), goOn);
        });
        // Answering no ends the start and answering yes lets it go on; the status shows the cloud
        // as unreachable either way.
        EXPECT_EQ(form->isNeedRestart, !goOn);
        EXPECT_EQ(GstrBackendStatus, QStringLiteral("无法访问后台"));
    }
}

// Three windows in a row on the same program folder: the first queues the download, the second
// reports the waiting upgrade, the third asks for a restart because of the date. The window only
// sets its flags; replacing or restarting the program takes a separate call.
TEST_F(StartupChecksTest, TheWindowLeavesTheUpgradeAndTheRestartToTheStartUpBlock)
{
    serve(QStringLiteral("Tillora"), NewFrontDesk);
    publish(QStringLiteral("201601011200"),
            {entry(QStringLiteral("Tillora.exe"), QStringLiteral("201601011200"), QStringLiteral("Tillora"),
                   QStringLiteral("1"))});
    {
        ScriptedResponder script;
        auto form = showForm(script);
        EXPECT_EQ(form->lblIFCap->text(), QStringLiteral("检测完毕！"));
        EXPECT_EQ(GstrBackendStatus, QStringLiteral("后台访问正常"));
        ASSERT_EQ(GstrlDownFiles.size(), 1);
        download();
    }
    {
        ScriptedResponder script;
        auto form = showForm(script);
        EXPECT_EQ(form->FisNeedInteger, 1);
        EXPECT_EQ(form->lblIFCap->text(), QStringLiteral("主程序需要重新启动以使更新生效！"));
        // No waitPid is set here, since the script is only recorded and never run.
        form->ProcessSelfUpgrade();
        EXPECT_EQ(program.read(QStringLiteral("Tillora")), NewFrontDesk);
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches[0].arguments, QStringList{tempFile(QStringLiteral("QuennelUpDateCopy.sh"))});
    }
    {
        // A moment that does not read back: the date path restarts the program after the checks.
        ScriptedResponder script;
        auto form = showForm(script, {}, [] { return QDateTime(); });
        EXPECT_EQ(form->FisNeedIntegerTimeError, 1);
        // The upgrade above recorded the release as taken over, so the date is the only reason for
        // a restart, and the two flags stay apart.
        EXPECT_EQ(form->FisNeedInteger, 0);
        form->restart();
        // Counts the upgrade's launch from the block above as well; the restart is the second one.
        ASSERT_EQ(launches.size(), 2);
        const QString script2 = tempFile(QStringLiteral("QuennelRestart.sh"));
        EXPECT_EQ(launches[1].arguments, QStringList{script2});
        // The script holds raw bytes, so the path is compared in the encoding used for file names.
        EXPECT_TRUE(readFile(script2).contains(QFile::encodeName(program.file(QStringLiteral("Tillora")))));
    }
}

} // namespace
