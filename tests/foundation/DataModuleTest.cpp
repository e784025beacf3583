/*
 * Checks how the program finds and opens its database: the run mode from sn.ini, the server
 * address from datacon.udl, and the data module that uses both. Constructing a Tdbm does the whole
 * job, so the files must be in place and the program folder initialised before that. The outcome
 * is read from the global GboolDbConnected and from failure(), which holds the words for the user.
 * The server test needs a PostgreSQL test server and uses an empty database of its own.
 */
#include "untDataModule.h"

#include "DbConnection.h"
#include "GlobalVal.h"
#include "ProgramFolder.h"
#include "ShopDatabase.h"
#include "ShopDb.h"
#include "untPublicConst.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The text is searched as plain characters and not parsed as an ini file. Only the one character
// after the key counts, so "network" gives n, and a blank or an empty text gives s.
TEST(ReadRunModeTest, TheFirstOccurrenceDecides)
{
    struct Case
    {
        const char* text;
        const char* mode;
    } cases[] = {
        {"[Network]\r\nSingleVersion=s\r\n", "s"},
        {"[Network]\r\nSingleVersion=n\r\n", "n"},
        {";SingleVersion=n\r\n[Network]\r\nSingleVersion=s\r\n", "n"}, // a commented-out line counts
        {"[Network]\r\n", "["},                                        // no key: the file's first character
        {"[Network]\r\nSingleVersion= n\r\n", "s"},                    // a blank trims to nothing
        {"[Network]\r\nSingleVersion=network\r\n", "n"},
        {"[Network]\r\nsingleversion=n\r\nSingleVersion=s", "s"},      // the search is case-sensitive
        {"", "s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRunMode(QString::fromLatin1(c.text)), QString::fromLatin1(c.mode)) << c.text;
}

TEST(DataConUdlTest, MapsTheInitStringToTheServer)
{
    ProgramFolder folder;
    // The password is quoted because it contains a semicolon, and the doubled quote inside stands
    // for a single one: the result is p;w"d. Of the data source, the instance name after the
    // backslash is dropped and the number after the comma becomes the port.
    const QString udl = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                       "Provider=SQLOLEDB.1;Password=\"p;w\"\"d\";Persist Security Info=True;"
                                       "User ID=sa;Initial Catalog=qorvdbeSQL;Data Source=192.0.2.7\\SQL2008,15432\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // The encoder writes no byte order mark by default, so the mark for UTF-16LE is put in front
    // by hand.
    folder.write(QStringLiteral("datacon.udl"), QByteArray("\xFF\xFE") + QByteArray(utf16.encode(udl)));
    auto target = ReadDataConUdl(folder.file(QStringLiteral("datacon.udl")));
    ASSERT_TRUE(target.ok()) << target.message().toStdString();
    EXPECT_EQ(target.value().host, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(target.value().port, 15432);
    EXPECT_EQ(target.value().database, QStringLiteral("qorvdbeSQL"));
    EXPECT_EQ(target.value().user, QStringLiteral("sa"));
    EXPECT_EQ(target.value().password, QStringLiteral("p;w\"d"));
    // The description must not show the password; its first three characters are enough to notice
    // one.
    EXPECT_FALSE(target.value().describe().contains(QStringLiteral("p;w")));

    // A missing server, a missing database and a port that is not a number must each be named in
    // the message.
    struct Bad
    {
        const char* init;
        const char* message;
    } bad[] = {
        {"Provider=SQLOLEDB.1;Initial Catalog=x", "Data Source"},
        {"Data Source=host", "Initial Catalog"},
        {"Data Source=host,abc;Initial Catalog=x", "端口"},
    };
    for (const Bad& b : bad) {
        auto parsed = ParseOleDbInitString(QString::fromLatin1(b.init));
        ASSERT_FALSE(parsed.ok()) << b.init;
        EXPECT_TRUE(parsed.message().contains(QString::fromUtf8(b.message))) << parsed.message().toStdString();
    }
    EXPECT_FALSE(ReadDataConUdl(folder.file(QStringLiteral("missing.udl"))).ok());
}

class DataModuleTest : public ::testing::Test
{
protected:
    // dbm is a global pointer. It is deleted and reset here so that the next test does not meet a
    // module that is gone; deleting null is harmless for tests that made none.
    void TearDown() override
    {
        delete dbm;
        dbm = nullptr;
    }
    // The order matters: sn.ini is written first, then the folder is initialised, and Tdbm comes
    // last because its constructor already connects.
    void openWith(const QByteArray& snIni)
    {
        folder.write(QStringLiteral("sn.ini"), snIni);
        folder.init();
        dbm = new Tdbm();
    }
    ProgramFolder folder;
};

TEST_F(DataModuleTest, OpensTheSingleMachineFileOwnerOnly)
{
    // Initialised here as well as in openWith, because the database file has to be created before
    // the module looks for it.
    folder.init();
    ASSERT_TRUE(CreateShopDatabaseFile(GetDatabasePath()).ok());
    // Others are given read access on purpose, so the check at the end proves that opening the
    // file took it away.
    QFile::setPermissions(GetDatabasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    openWith("[Network]\r\nSingleVersion=s\r\n");
    EXPECT_TRUE(GboolDbConnected) << dbm->failure().toStdString();
    EXPECT_EQ(GstrRunMode, QStringLiteral("s"));
    EXPECT_EQ(GetConnectionString().sqlitePath, GetDatabasePath());
    EXPECT_TRUE(dbm->conGeneral().isOpen());
    EXPECT_TRUE(IsOwnerOnly(GetDatabasePath()));
}

// The text file is refused although it exists, and the last sn.ini ends in bytes that UTF-8 does
// not allow.
TEST_F(DataModuleTest, EveryFailureHasItsOwnWords)
{
    struct Case
    {
        QByteArray snIni;
        QByteArray databaseBytes; // empty: no file
        const char* words;
    } cases[] = {
        {"[Network]\r\nSingleVersion=s\r\n", {}, "数据库文件不存在"},
        {"[Network]\r\nSingleVersion=s\r\n", "this is not a database, only some text that fills a page", "无法打开数据库文件"},
        {"[Network]\r\nSingleVersion=x\r\n", {}, "SingleVersion=x"},
        {"[Network]\r\nSingleVersion=n\r\n", {}, "数据库连接文件不存在"},
        {"[Network]\r\nSingleVersion=s\r\n\xFF\xFE", {}, "无法读取"},
    };
    for (const Case& c : cases) {
        // Each case has a folder of its own, so no file of an earlier case can change the outcome.
        ProgramFolder local;
        local.write(QStringLiteral("sn.ini"), c.snIni);
        if (!c.databaseBytes.isEmpty())
            local.write(QStringLiteral("data/qorvdbe.db"), c.databaseBytes.repeated(100));
        local.init();
        Tdbm module;
        EXPECT_FALSE(GboolDbConnected);
        EXPECT_TRUE(module.failure().contains(QString::fromUtf8(c.words))) << module.failure().toStdString();
        if (!c.databaseBytes.isEmpty()) {
            // A file that cannot be opened as a database must keep its bytes, since it may be all
            // the user has left.
            EXPECT_EQ(local.read(QStringLiteral("data/qorvdbe.db")), c.databaseBytes.repeated(100)); // untouched
        }
    }
}

TEST_F(DataModuleTest, NetworkEditionThroughDataconUdl)
{
    // Without a server the test is skipped on a developer's machine but fails under CI, where a
    // skip could go unnoticed.
    if (!TestServer()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no PostgreSQL test server";
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    EmptyServerDb empty; // the data module gives it the shop's tables
    ASSERT_TRUE(empty.create().ok());
    const DbTarget* server = &empty.target();
    // The four texts go in with a single arg call, so a percent mark in one of them is not
    // replaced by another; the port follows as a number.
    const auto udl = [&](const QString& password) {
        return QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                              "Provider=SQLOLEDB.1;Password=%1;User ID=%2;Initial Catalog=%3;"
                              "Data Source=%4,%5\r\n")
            .arg(password, server->user, server->database, server->host)
            .arg(server->port)
            .toUtf8();
    };
    // Written as plain UTF-8 without a mark, while the parsing test above uses UTF-16; both must
    // be readable.
    folder.write(QStringLiteral("datacon.udl"), udl(server->password));
    openWith("[Network]\r\nSingleVersion=n\r\n");
    EXPECT_TRUE(GboolDbConnected) << dbm->failure().toStdString();
    EXPECT_EQ(DbConnection::engine(), DbEngine::PostgreSQL);
    // The open module goes first, and the pointer is cleared so that TearDown cannot delete it
    // twice.
    delete dbm;
    dbm = nullptr;

    // Only the password differs from the connection that just worked, so the failure comes from it
    // alone.
    folder.write(QStringLiteral("datacon.udl"), udl(QStringLiteral("wrong-password")));
    dbm = new Tdbm();
    EXPECT_FALSE(GboolDbConnected);
    EXPECT_TRUE(dbm->failure().startsWith(QStringLiteral("无法连接数据库服务器"))) << dbm->failure().toStdString();
    EXPECT_FALSE(dbm->failure().contains(QStringLiteral("wrong-password")));
}

} // namespace
