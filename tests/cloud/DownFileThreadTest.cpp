#include "DownFileThread.h"
#include "UpdateSignature.h"

#include "IniFile.h"
#include "LocalCloud.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Folder = QStringLiteral("TilloraUpdata/");
const QString Stamp = QStringLiteral("201601011200");

// The ASSERT macros need a void function and leave only this one, so a failed write is reported
// but the calling test carries on. Parent folders are made first, and an existing file is
// overwritten.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with update/ and sn.ini, a temporary folder, and the stand-in serving a signed update
// folder.
class DownFileThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        publicKey = LocalCloud::makeSigningKey(keyDir.filePath(QStringLiteral("maker.key")));
        ASSERT_FALSE(publicKey.isEmpty());
        ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("update"))));
        ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("debug"))));
        serve(QStringLiteral("report/fkd80.fr3"), QByteArrayLiteral("fkd80 template\r\n"));
        serve(QStringLiteral("report/cf80.fr3"), QByteArrayLiteral("cf80 template, a longer one\r\n"));
        // The templates are in place before the server starts, but the list has to follow it: its
        // lines hold addresses with the port, which is asked from the running server.
        cloud = std::make_unique<LocalCloud>(QStringList{QStringLiteral("--updates"), updates.path(),
                                                         QStringLiteral("--signing-key"),
                                                         keyDir.filePath(QStringLiteral("maker.key"))});
        ASSERT_TRUE(cloud->running()) << cloud->output().toStdString();
        // The stand-in signs a file for its entry in the list.
        serve(QStringLiteral("QuennelUpData.ini"),
              (u'[' + Stamp + QStringLiteral("]\r\n") + line(entry(QStringLiteral("report/fkd80.fr3"))) +
               line(entry(QStringLiteral("report/cf80.fr3"))))
                  .toUtf8());
    }
    // The list written in SetUp and the later checks both build their entries here, so stamp,
    // address and flag agree between the signed entry and the one verified.
    UpdateEntry entry(const QString& relative) const
    {
        return {relative, Stamp, address(relative), QStringLiteral("0")};
    }
    // For report/fkd80.fr3 this gives report\fkd80.fr3=201601011200|, then the address, then |0
    // and a line end. Only the key changes to backslashes; the address keeps its slashes.
    static QString line(const UpdateEntry& e)
    {
        return QString(e.key).replace(u'/', u'\\') + u'=' + e.remoteStamp + u'|' + e.address + u'|' + e.flag +
               QStringLiteral("\r\n");
    }

    void serve(const QString& relative, const QByteArray& bytes)
    {
        writeFile(updates.filePath(Folder + relative), bytes);
    }
    // Matches serve(): what lies under the updates folder is reached below uploadfiles/ by the
    // same relative path.
    QString address(const QString& relative) const
    {
        return QStringLiteral("http://127.0.0.1:%1/VelmoraPlatform/uploadfiles/").arg(cloud->port()) +
               Folder + relative;
    }
    QString local(const QString& name) const { return program.filePath(QStringLiteral("update/") + name); }
    QString snIni() const { return program.filePath(QStringLiteral("sn.ini")); }
    // Opens sn.ini anew on every call, so a polling test sees what the thread has written in the
    // meantime.
    QString downFileOver() const
    {
        return IniFile(snIni()).readString(QStringLiteral("Setings"), QStringLiteral("DownFileOver"));
    }

    // The default first pause is a few milliseconds, so three tries on a failing file stay quick.
    // The thread is already running when it is returned.
    std::unique_ptr<TDownFileThread> start(const QStringList& lines, int maxTries = 3, int firstPauseMs = 5)
    {
        DownFileSettings settings;
        settings.maxTries = maxTries;
        settings.firstPauseMs = firstPauseMs;
        settings.maxPauseMs = 20;
        settings.timeoutMs = 5000;
        auto thread = std::make_unique<TDownFileThread>(lines, program.path(), snIni(), settings, temp.path(),
                                                        program.filePath(QStringLiteral("debug")));
        thread->start();
        return thread;
    }
    // Must come before a test reads the thread's results, which may still be changing until the
    // wait has ended.
    static void finish(TDownFileThread& thread) { ASSERT_TRUE(thread.wait(QDeadlineTimer(30000))); }

    QTemporaryDir keyDir;
    QTemporaryDir updates;
    QTemporaryDir program;
    QTemporaryDir temp;
    QString publicKey;
    // Declared last and so destroyed first, before the temporary folders it serves from are
    // deleted.
    std::unique_ptr<LocalCloud> cloud;
};

TEST_F(DownFileThreadTest, ASignedTemplateArrivesAndPassesTheCheck)
{
    auto thread =
        start({address(QStringLiteral("report/fkd80.fr3")) + u'=' + local(QStringLiteral("fkd80.fr3"))});
    finish(*thread);
    EXPECT_EQ(readFile(local(QStringLiteral("fkd80.fr3"))), QByteArrayLiteral("fkd80 template\r\n"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("fkd80.fr3.part"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("fkd80.fr3.sig.part"))));
    const Result checked = VerifyOrDiscardUpdateFile(local(QStringLiteral("fkd80.fr3")),
                                                     entry(QStringLiteral("report/fkd80.fr3")), publicKey);
    EXPECT_TRUE(checked.ok()) << checked.message().toStdString();
    EXPECT_EQ(downFileOver(), QStringLiteral("1"));
    EXPECT_TRUE(thread->remaining().isEmpty());
    const QByteArray trace = readFile(program.filePath(QStringLiteral("debug/debugdownfile.txt")));
    EXPECT_TRUE(trace.contains("----01") && trace.contains("----04") && trace.contains("----07"));
}

TEST_F(DownFileThreadTest, ATamperedFileIsRefusedAndDeleted)
{
    const QString cf80 = local(QStringLiteral("cf80.fr3"));
    const QString line = address(QStringLiteral("report/cf80.fr3")) + u'=' + cf80;
    const QByteArray original = readFile(updates.filePath(Folder + QStringLiteral("report/cf80.fr3")));
    auto first = start({line});
    finish(*first);
    // The signature of the untouched file is saved for the first case, which serves it next to
    // changed bytes.
    const QByteArray signatureOfOriginal = readFile(UpdateSignature::signaturePath(cf80));
    ASSERT_FALSE(signatureOfOriginal.isEmpty());

    struct Case
    {
        const char* name;
        bool changeServed; // the cloud's copy changed after signing; else the local copy changes
    };
    for (const Case c :
         {Case{"served bytes changed after signing", true}, Case{"local bytes changed", false}}) {
        SCOPED_TRACE(c.name);
        if (c.changeServed) {
            serve(QStringLiteral("report/cf80.fr3"), original + "appended");
            serve(QStringLiteral("report/cf80.fr3.sig"), signatureOfOriginal);
        }
        auto thread = start({line});
        finish(*thread);
        // The thread stores the file even when the signature does not match it; refusing it is
        // left to VerifyOrDiscardUpdateFile below.
        ASSERT_TRUE(QFile::exists(cf80));
        // In this case the download itself is good, with a matching signature beside it, and only
        // the local bytes are changed before the check.
        if (!c.changeServed)
            writeFile(cf80, original + "x");
        const Result checked =
            VerifyOrDiscardUpdateFile(cf80, entry(QStringLiteral("report/cf80.fr3")), publicKey);
        EXPECT_FALSE(checked.ok());
        EXPECT_TRUE(checked.message().contains(QStringLiteral("签名无效")))
            << checked.message().toStdString();
        EXPECT_FALSE(QFile::exists(cf80));
        EXPECT_FALSE(QFile::exists(UpdateSignature::signaturePath(cf80)));
        // Back to a correctly signed copy on the cloud.
        serve(QStringLiteral("report/cf80.fr3"), original);
        // With the old .sig gone from the folder, the next round gets a signature made for the
        // original bytes again.
        QFile::remove(updates.filePath(Folder + QStringLiteral("report/cf80.fr3.sig")));
    }
}

TEST_F(DownFileThreadTest, AFailingFileIsRetriedThenSkippedAndTheNextStillArrives)
{
    ASSERT_TRUE(cloud->control(R"({"truncate":["TilloraUpdata/report/fkd80.fr3"]})"));
    // An earlier file must outlast three failed tries, which it can only if the download does not
    // write straight into it.
    writeFile(local(QStringLiteral("fkd80.fr3")), QByteArrayLiteral("the file as it was"));
    auto thread = start({
        address(QStringLiteral("report/fkd80.fr3")) + u'=' + local(QStringLiteral("fkd80.fr3")), // cut short
        address(QStringLiteral("report/missing.fr3")) + u'=' +
            local(QStringLiteral("missing.fr3")),                                     // HTTP 404
        QStringLiteral("http://127.0.0.1:1/x.fr3=") + local(QStringLiteral("x.fr3")), // nobody there
        address(QStringLiteral("report/cf80.fr3")) + u'=' + local(QStringLiteral("cf80.fr3")),
    });
    finish(*thread);
    const QList<DownFileOutcome> outcomes = thread->outcomes();
    ASSERT_EQ(outcomes.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(outcomes[i].localFile.toStdString());
        EXPECT_FALSE(outcomes[i].ok);
        EXPECT_EQ(outcomes[i].tries, 3);
        EXPECT_FALSE(QFile::exists(outcomes[i].localFile + QStringLiteral(".part")));
        EXPECT_FALSE(QFile::exists(outcomes[i].localFile + QStringLiteral(".sig")));
    }
    EXPECT_TRUE(outcomes[0].message.contains(QStringLiteral("下载"))) << outcomes[0].message.toStdString();
    EXPECT_EQ(readFile(local(QStringLiteral("fkd80.fr3"))), QByteArrayLiteral("the file as it was"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("missing.fr3"))));
    EXPECT_TRUE(outcomes[3].ok);
    // Tries are counted per file, so the failures before it cost this one nothing.
    EXPECT_EQ(outcomes[3].tries, 1);
    EXPECT_TRUE(VerifyOrDiscardUpdateFile(local(QStringLiteral("cf80.fr3")),
                                          entry(QStringLiteral("report/cf80.fr3")), publicKey)
                    .ok());
    // 1 means that the run has ended, not that every file arrived: three of the four failed here.
    EXPECT_EQ(downFileOver(), QStringLiteral("1"));
}

TEST_F(DownFileThreadTest, BadLinesAreDroppedWithoutADownload)
{
    // One fault per line: no equals sign, a relative local path, a path that climbs out with "..",
    // an absolute path elsewhere, and a scheme other than http.
    const QStringList bad = {
        QStringLiteral("no equals sign here"),
        address(QStringLiteral("report/fkd80.fr3")) + QStringLiteral("=update/fkd80.fr3"),
        address(QStringLiteral("report/fkd80.fr3")) + u'=' +
            program.filePath(QStringLiteral("update/../fkd80.fr3")),
        address(QStringLiteral("report/fkd80.fr3")) + QStringLiteral("=/etc/fkd80.fr3"),
        QStringLiteral("ftp://127.0.0.1/fkd80.fr3=") + local(QStringLiteral("fkd80.fr3")),
    };
    auto thread = start(bad + QStringList{address(QStringLiteral("report/cf80.fr3")) + u'=' +
                                          local(QStringLiteral("cf80.fr3"))});
    finish(*thread);
    EXPECT_EQ(thread->dropped().size(), bad.size()) << thread->dropped().join(u'\n').toStdString();
    // This is where update/../fkd80.fr3 would have ended up.
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("fkd80.fr3"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("fkd80.fr3"))));
    ASSERT_EQ(thread->outcomes().size(), 1);
    EXPECT_TRUE(thread->outcomes().front().ok);
    const QByteArray trace = readFile(program.filePath(QStringLiteral("debug/debugdownfile.txt")));
    EXPECT_TRUE(QString::fromUtf8(trace).contains(QStringLiteral("含有“..”")));
}

TEST_F(DownFileThreadTest, DownFileOverIsZeroWhileRunningAndStaysZeroWhenStopped)
{
    // Starts from the 1 of an earlier run, so the 0 seen below must have been written by this
    // thread.
    IniFile(snIni()).writeString(QStringLiteral("Setings"), QStringLiteral("DownFileOver"),
                                 QStringLiteral("1"));
    ASSERT_TRUE(cloud->control(R"({"truncate":["TilloraUpdata/report/fkd80.fr3"]})"));
    const QString line =
        address(QStringLiteral("report/fkd80.fr3")) + u'=' + local(QStringLiteral("fkd80.fr3"));
    // A long pause after the first failure: the shutdown's cancel ends it at once.
    auto thread = start({line}, 5, 60000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return downFileOver() == QStringLiteral("0"); }, 10000));
    // The stop is meant to come after a first try, so the test waits for its trace; the existence
    // check covers the time before the trace file is created.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(program.filePath(QStringLiteral("debug/debugdownfile.txt"))) &&
                   readFile(program.filePath(QStringLiteral("debug/debugdownfile.txt"))).contains("try 1");
        },
        10000));
    thread->requestStop();
    finish(*thread);
    EXPECT_EQ(downFileOver(), QStringLiteral("0"));
    // The unfinished line is handed back unchanged, in the form that a new thread takes.
    EXPECT_EQ(thread->remaining(), QStringList{line});
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("fkd80.fr3.part"))));

    // An empty list is a finished run as well, and sets the 0 left by the stopped one back to 1.
    auto empty = start({});
    finish(*empty);
    EXPECT_EQ(downFileOver(), QStringLiteral("1"));
}

} // namespace
