/*
 * Runs IniFile on real files in a temporary directory and compares the raw bytes on disk as well
 * as the values read back. Most tests plant exact bytes with writeRaw, call IniFile on the same
 * path and inspect the outcome through readRaw or a second IniFile. Between them they fix the
 * lookup rules, the layout kept by a write, the refusal of damaged files, and how concurrent
 * writers, file replacement, the backup copy and file permissions behave. Options such as
 * setOwnerOnly and setKeepsBackup are set before the write they are meant to affect.
 */
#include "IniFile.h"

#include "TextCodec.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

// GoogleTest builds a new fixture object for each test, so the directory starts out empty and no
// test sees a file from another.
class IniFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("sn.ini")); }
    // Replaces the whole content. The QFile closes when the function returns, so the bytes are on
    // disk before the caller goes on. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened also gives an empty array, so comparing with empty bytes would
    // not tell a missing file from an empty one.
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, ReadsLikeTheProfileRoutines)
{
    // The input has bare LF endings, a repeated key (htcode is 002, then 999) and two sections
    // whose names differ only in case. Each of these decides one of the expectations below.
    writeRaw("; a comment\n[Network]\nSingleVersion=n\n[Setings]\n htcode = 002 \nquoted=\"  a b \"\n"
             "empty=\nhtcode=999\n[setings]\nfirst=0\n");
    IniFile ini(path());
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"network", "SINGLEVERSION", "n"}, // names compare without case
        {"Setings", "htcode", "002"},      // trimmed, first match wins
        {"Setings", "quoted", "  a b "},   // one pair of quotes removed
        {"Setings", "empty", ""},          // present but empty is not the default
        {"Setings", "first", "def"},       // a second section of the same name is not searched
        {"Missing", "key", "def"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("def")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    // "002" is read as decimal 2 despite the leading zeros, while the "n" of SingleVersion is no
    // number and so yields the caller's default 7, not 0.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Setings"), QStringLiteral("htcode"), 0), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Network"), QStringLiteral("SingleVersion"), 7), 7);
    // Keys come in file order with the duplicate htcode kept. The key "first" is absent because it
    // stands under the second section of that name.
    EXPECT_EQ(ini.readSection(QStringLiteral("SETINGS")),
              QStringList({QStringLiteral("htcode"), QStringLiteral("quoted"), QStringLiteral("empty"),
                           QStringLiteral("htcode")}));
}

TEST_F(IniFileTest, WritesKeepOrderCommentsAndSpellingWithCrlf)
{
    writeRaw("; keep me\n[Network]\nSingleVersion=s\n\n[Setings]\nHtCode=001\n\n; tail\n");
    IniFile ini(path());
    // Section and key are asked for in lower case but match the existing line, so only the value
    // changes and the file keeps its spelling "HtCode".
    ASSERT_TRUE(ini.writeString(QStringLiteral("setings"), QStringLiteral("htcode"), QStringLiteral("005")));
    // The new key goes directly after SingleVersion, ahead of the blank line that separates the
    // sections, and not after that blank line.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Network"), QStringLiteral("Extra"), QStringLiteral("1")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v")));
    // One write turns the LF of all lines into CRLF, not just that of the changed line. The
    // unknown section lands at the very end, after the tail comment.
    EXPECT_EQ(readRaw(), QByteArray("; keep me\r\n[Network]\r\nSingleVersion=s\r\nExtra=1\r\n\r\n[Setings]\r\n"
                                    "HtCode=005\r\n\r\n; tail\r\n[New]\r\nk=v\r\n"));

    ASSERT_TRUE(ini.deleteKey(QStringLiteral("network"), QStringLiteral("extra")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("new")));
    // The tail comment stands before [New] and so survives the erasing of that section.
    EXPECT_EQ(readRaw(), QByteArray("; keep me\r\n[Network]\r\nSingleVersion=s\r\n\r\n[Setings]\r\nHtCode=005\r\n"
                                    "\r\n; tail\r\n"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedOnWrite)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("a")));
    // Set before the first write, because that write creates the file whose permissions are
    // checked at the end.
    ini.setOwnerOnly(true);
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("a"), QStringLiteral("b"), 3));
    EXPECT_EQ(readRaw(), QByteArray("[a]\r\nb=3\r\n"));
    EXPECT_TRUE(IsOwnerOnly(path()));
}

TEST_F(IniFileTest, SeesWhatAnotherProgramWroteAndReadsGbkFiles)
{
    IniFile ini(path(), IniFile::Encoding::Gbk);
    // The key itself contains Chinese characters, so it is found only when the file is decoded
    // with the encoding given to the constructor.
    writeRaw(TextCodec::toGbk(QStringLiteral("[WaterNo]\r\n大厅1=3\r\n")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("WaterNo"), QStringLiteral("大厅1"), 0), 3);
    writeRaw(TextCodec::toGbk(QStringLiteral("[WaterNo]\r\n大厅1=4\r\n")));
    // The same object must see the new value. Both versions have the same length, so a cached copy
    // checked by file size alone would still answer 3.
    EXPECT_EQ(ini.readInteger(QStringLiteral("WaterNo"), QStringLiteral("大厅1"), 0), 4);
}

TEST_F(IniFileTest, WritersAtTheSameTimeLoseNoChange)
{
    constexpr int Keys = 150;
    // Each thread has its own IniFile, so nothing but the file is shared. If both read the same
    // state and then wrote, the later write would drop the other's key and a section would end
    // with fewer than 150 keys.
    auto writer = [this](const QString& section) {
        IniFile ini(path());
        for (int i = 0; i < Keys; ++i)
            ini.writeInteger(section, QStringLiteral("k%1").arg(i), i);
    };
    std::thread first(writer, QStringLiteral("A"));
    std::thread second(writer, QStringLiteral("B"));
    // Both threads must have ended before the counts are taken, and a std::thread destroyed while
    // still joinable ends the program.
    first.join();
    second.join();
    const IniFile ini(path());
    EXPECT_EQ(ini.readSection(QStringLiteral("A")).size(), Keys);
    EXPECT_EQ(ini.readSection(QStringLiteral("B")).size(), Keys);
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNamedAndNeverWritten)
{
    struct Case
    {
        const char* name;
        // Held as QByteArray because two of the entries contain zero bytes, where a C string would
        // end; that is also why their lengths, 2048 and 3, are passed explicitly.
        QByteArray bytes;
        const char* why;
    } damaged[] = {
        {"garbled", QByteArray("[Network]\r\nSingleVersion=n\r\n[Setings]\r\nStoreCode=\xC3\x28\xFF\xFE\r\n"), "UTF-8"},
        {"zeros", QByteArray(2048, '\0'), "空字符"},
        {"binary", QByteArray("[Network]\r\nSingleVersion=s\r\n") + QByteArray("\x01\x00\x02", 3), "空字符"},
    };
    for (const Case& c : damaged) {
        writeRaw(c.bytes);
        IniFile ini(path());
        // Backups are switched on so that the last check of the loop means something: a refused
        // write must not produce one either.
        ini.setKeepsBackup(true);
        const Result readable = ini.check();
        ASSERT_FALSE(readable.ok()) << c.name;
        EXPECT_TRUE(readable.message().contains(path())) << c.name;
        EXPECT_TRUE(readable.message().contains(QString::fromUtf8(c.why))) << readable.message().toStdString();
        // The garbled and binary entries hold a readable SingleVersion line, yet the default comes
        // back. A damaged file is refused as a whole rather than read as far as it goes.
        EXPECT_EQ(ini.readString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("d")),
                  QStringLiteral("d"))
            << c.name;
        EXPECT_FALSE(ini.writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("s")));
        EXPECT_FALSE(ini.deleteKey(QStringLiteral("Network"), QStringLiteral("SingleVersion")));
        EXPECT_FALSE(ini.eraseSection(QStringLiteral("Setings")));
        EXPECT_EQ(readRaw(), c.bytes) << c.name;
        EXPECT_FALSE(QFile::exists(ini.backupPath())) << c.name;
    }

    // A folder where the file should be cannot be read either.
    QFile::remove(path());
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sn.ini")));
    IniFile folder(path());
    EXPECT_FALSE(folder.check().ok());
    EXPECT_FALSE(folder.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // rmdir succeeds only on an empty folder, so this also shows that the refused write left
    // nothing inside. It frees the name for writeRaw below.
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("sn.ini")));

    // What merely lacks sections or keys, or holds Chinese text, is read and written as ever.
    const QByteArray fine[] = {"", "; only a comment\r\n", "no sections here\nat all\n",
                               "\xEF\xBB\xBF[Setings]\r\nBranchName=人民路店\r\n"};
    for (const QByteArray& bytes : fine) {
        writeRaw(bytes);
        IniFile ini(path());
        EXPECT_TRUE(ini.check().ok()) << bytes.toStdString();
        EXPECT_TRUE(ini.writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("s")));
        EXPECT_EQ(ini.readString(QStringLiteral("Network"), QStringLiteral("SingleVersion")), QStringLiteral("s"));
    }
    // The file on disk is now the last entry of the list after one write, so its Chinese value has
    // survived the rewrite and the leading byte order mark did not hide the section header.
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("Setings"), QStringLiteral("BranchName")),
              QStringLiteral("人民路店"));
    // A missing file counts as readable, in line with the defaults it gives.
    EXPECT_TRUE(IniFile(m_dir.filePath(QStringLiteral("absent.ini"))).check().ok());
}

TEST_F(IniFileTest, AWriteReplacesTheFileWholeAndKeepsTheVersionBefore)
{
    // Gives 0 when stat fails. The inode number identifies the file itself, so it changes when
    // another file takes over the name and stays when the content is overwritten in place.
    const auto inode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const QByteArray first("[Network]\r\nSingleVersion=s\r\n");
    writeRaw(first);
    IniFile ini(path());
    ini.setOwnerOnly(true);
    ini.setKeepsBackup(true);
    const ino_t before = inode();
    ASSERT_TRUE(ini.writeString(QStringLiteral("Setings"), QStringLiteral("htcode"), QStringLiteral("002")));
    // These bytes are what the backup has to hold after the next change.
    const QByteArray second = readRaw();
    EXPECT_NE(inode(), before); // a new file took the old one's name: a reader never sees half of it
    EXPECT_EQ(QFile(ini.backupPath()).fileName(), path() + QStringLiteral(".bak"));
    QFile backup(ini.backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), first);
    // Closed so that the later open succeeds, which it would not on an open QFile, and so that it
    // looks up the name again and reads the current backup.
    backup.close();
    EXPECT_TRUE(IsOwnerOnly(path()));
    EXPECT_TRUE(IsOwnerOnly(ini.backupPath())); // the kept version holds what the file holds

    ASSERT_TRUE(ini.writeString(QStringLiteral("Setings"), QStringLiteral("htcode"), QStringLiteral("003")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), second);
    backup.close();
    // A write that changes nothing keeps the version before the last change.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Setings"), QStringLiteral("htcode"), QStringLiteral("003")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), second);
    backup.close();
    // The Hidden filter makes dot files show up too, so a leftover under such a name would fail
    // the comparison.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("sn.ini"), QStringLiteral("sn.ini.bak")})); // no temporary file left

    // A file that keeps no version (water.ini) gets none.
    const QString water = m_dir.filePath(QStringLiteral("water.ini"));
    IniFile plain(water);
    ASSERT_TRUE(plain.writeInteger(QStringLiteral("WaterNo"), QStringLiteral("1"), 1));
    // Two writes are needed: the first creates the file, so only the second has an earlier version
    // that could have been kept.
    ASSERT_TRUE(plain.writeInteger(QStringLiteral("WaterNo"), QStringLiteral("1"), 2));
    EXPECT_FALSE(QFile::exists(water + QStringLiteral(".bak")));
}

} // namespace
