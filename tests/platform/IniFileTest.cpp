#include "IniFile.h"

#include "TextCodec.h"

#include "ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("sn.ini")); }
    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, ReadsLikeTheProfileRoutines)
{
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
    EXPECT_EQ(ini.readInteger(QStringLiteral("Setings"), QStringLiteral("htcode"), 0), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Network"), QStringLiteral("SingleVersion"), 7), 7);
    EXPECT_EQ(ini.readSection(QStringLiteral("SETINGS")),
              QStringList({QStringLiteral("htcode"), QStringLiteral("quoted"), QStringLiteral("empty"),
                           QStringLiteral("htcode")}));
}

TEST_F(IniFileTest, WritesKeepOrderCommentsAndSpellingWithCrlf)
{
    writeRaw("; keep me\n[Network]\nSingleVersion=s\n\n[Setings]\nHtCode=001\n\n; tail\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("setings"), QStringLiteral("htcode"), QStringLiteral("005")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Network"), QStringLiteral("Extra"), QStringLiteral("1")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(readRaw(), QByteArray("; keep me\r\n[Network]\r\nSingleVersion=s\r\nExtra=1\r\n\r\n[Setings]\r\n"
                                    "HtCode=005\r\n\r\n; tail\r\n[New]\r\nk=v\r\n"));

    ASSERT_TRUE(ini.deleteKey(QStringLiteral("network"), QStringLiteral("extra")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("new")));
    EXPECT_EQ(readRaw(), QByteArray("; keep me\r\n[Network]\r\nSingleVersion=s\r\n\r\n[Setings]\r\nHtCode=005\r\n"
                                    "\r\n; tail\r\n"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedOnWrite)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("a")));
    ini.setOwnerOnly(true);
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("a"), QStringLiteral("b"), 3));
    EXPECT_EQ(readRaw(), QByteArray("[a]\r\nb=3\r\n"));
    EXPECT_TRUE(IsOwnerOnly(path()));
}

TEST_F(IniFileTest, SeesWhatAnotherProgramWroteAndReadsGbkFiles)
{
    IniFile ini(path(), IniFile::Encoding::Gbk);
    writeRaw(TextCodec::toGbk(QStringLiteral("[WaterNo]\r\n大厅1=3\r\n")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("WaterNo"), QStringLiteral("大厅1"), 0), 3);
    writeRaw(TextCodec::toGbk(QStringLiteral("[WaterNo]\r\n大厅1=4\r\n")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("WaterNo"), QStringLiteral("大厅1"), 0), 4);
}

TEST_F(IniFileTest, WritersAtTheSameTimeLoseNoChange)
{
    constexpr int Keys = 150;
    auto writer = [this](const QString& section) {
        IniFile ini(path());
        for (int i = 0; i < Keys; ++i)
            ini.writeInteger(section, QStringLiteral("k%1").arg(i), i);
    };
    std::thread first(writer, QStringLiteral("A"));
    std::thread second(writer, QStringLiteral("B"));
    first.join();
    second.join();
    const IniFile ini(path());
    EXPECT_EQ(ini.readSection(QStringLiteral("A")).size(), Keys);
    EXPECT_EQ(ini.readSection(QStringLiteral("B")).size(), Keys);
}

} // namespace
