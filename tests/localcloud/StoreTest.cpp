/*
 * Checks what the local cloud's store keeps on disk: seeding, state across restarts, menu growth
 * and account passwords. The fixture's tests restart the instance on a folder and look at it
 * through store() and answer(), while onStoreFile() reads or prepares the database file with plain
 * SQL, past the store's own code. The last two tests need no store and pin down the functions
 * behind the grown menu and the password digest.
 */
#include "LocalCloudFixture.h"

#include "AccountPassword.h"
#include "TextCodec.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

using namespace DemoShopValues;

using StoreTest = LocalCloudTest;

// Runs statements on the store file of a folder over a connection of its own; the first column of the last
// one's rows.
QStringList onStoreFile(const QString& folder, const QStringList& statements)
{
    // A fresh name for each call keeps this connection apart from the one a running store holds in
    // the same process.
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        // This inner block ends the query and the database object before removeDatabase(), which
        // must not be called while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("localcloud.db")));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString& statement : statements)
            EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        // Reads the result of the last statement executed; after an insert or create there are no
        // rows and the list stays empty.
        while (q.next())
            rows.append(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The business model is changed between two starts on the same folder. Seeding again would double
// the rows or bring back the shipped value.
TEST_F(StoreTest, AStoreIsSeededOnceAndKeepsItsStateAcrossStarts)
{
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("localcloud.db"))));
    EXPECT_EQ(store().stores(EnterpriseNo).size(), 2);
    ASSERT_TRUE(store().setBusinessModel(StoreCode, QStringLiteral("1")));

    start(defaultOptions());
    EXPECT_EQ(store().stores(EnterpriseNo).size(), 2); // not seeded a second time
    EXPECT_EQ(store().accounts(EnterpriseNo).size(), 2);
    EXPECT_EQ(store().store(StoreCode)->businessModel, QStringLiteral("1"));
    EXPECT_EQ(store().configRows(StoreCode, QStringLiteral("zzflConfig")).size(),
              ShippedDemoShop().config.value(QStringLiteral("zzflConfig")).size());
}

// A default demo file may be absent, and the store then starts empty; a file named explicitly must
// exist, or the start fails.
TEST_F(StoreTest, WithoutADemoShopItStartsEmptyAndAMissingGivenOneIsAnError)
{
    QTemporaryDir empty;
    LocalCloudOptions options = defaultOptions();
    options.storeDir = empty.path();
    options.demoFile.clear(); // the default file beside the program, which this folder does not have
    start(options);
    EXPECT_TRUE(store().isEmpty());
    const QJsonObject reply = answer(QStringLiteral("connect"), standard());
    EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("企业不存在"));

    // Ends the running instance first, as the next start is made directly and not through the
    // fixture.
    m_instance.reset();
    QTemporaryDir other;
    options.storeDir = other.path();
    options.demoFile = other.filePath(QStringLiteral("missing.json"));
    EXPECT_FALSE(LocalCloudInstance::start(options, QString()).ok());
}

// The second pass opens a store that has already grown and must find 2000 dishes again, not more.
TEST_F(StoreTest, TheMenuGrowsToTheAskedNumberOfDishesOnce)
{
    const QJsonArray demo = ShippedDemoShop().config.value(QStringLiteral("spConfig"));
    LocalCloudOptions options = defaultOptions();
    options.scaleMenu = 2000;
    for (int pass = 0; pass < 2; ++pass) {
        start(options);
        const QJsonArray dishes =
            answer(QStringLiteral("spConfig"), standard()).value(QStringLiteral("data")).toArray();
        ASSERT_EQ(dishes.size(), 2000) << "pass " << pass;
        QSet<QString> numbers;
        for (int i = 0; i < dishes.size(); ++i) {
            const QJsonArray row = dishes[i].toArray();
            if (i < demo.size()) {
                EXPECT_EQ(row, demo[i].toArray());
            }
            // Added dishes repeat the shipped ones in turn, so each must have as many columns as
            // its source: with 3 shipped dishes, index 7 is held against index 1.
            EXPECT_EQ(row.size(), demo[i % demo.size()].toArray().size());
            numbers.insert(row[0].toString());
        }
        // Repeated dishes still need numbers of their own; a duplicate would make the set smaller
        // than the menu.
        EXPECT_EQ(numbers.size(), 2000);
        EXPECT_EQ(answer(QStringLiteral("spConfig"), standard(OtherStoreCode))
                      .value(QStringLiteral("data"))
                      .toArray()
                      .size(),
                  2000);
    }
}

TEST_F(StoreTest, AccountsKeepOnlyASaltedHashOfTheDigestTheFrontDeskSends)
{
    // Sorted by seq, the order of insertion, so that row i belongs to account i of the demo shop.
    const QStringList kept =
        onStoreFile(m_dir.path(), {QStringLiteral("select password_hash from accounts order by seq")});
    const QList<DemoAccount>& accounts = ShippedDemoShop().accounts;
    ASSERT_EQ(kept.size(), accounts.size());
    for (int i = 0; i < kept.size(); ++i) {
        const QString digest = CloudPasswordDigest(accounts[i].password);
        EXPECT_TRUE(kept[i].startsWith(QStringLiteral("$argon2id$"))) << kept[i].toStdString();
        EXPECT_FALSE(kept[i].contains(digest, Qt::CaseInsensitive));
        EXPECT_FALSE(kept[i].contains(accounts[i].password));
        EXPECT_TRUE(AccountPassword::matches(kept[i], digest));
        // The digest is hexadecimal text, so either letter case must be accepted. The plain
        // password must not be, as clients send its digest.
        EXPECT_TRUE(AccountPassword::matches(kept[i], digest.toLower()));
        EXPECT_FALSE(AccountPassword::matches(kept[i], CloudPasswordDigest(QStringLiteral("wrong"))));
        EXPECT_FALSE(AccountPassword::matches(kept[i], accounts[i].password));
    }
    // Each hash has its own salt: the same digest is never kept twice alike.
    const QString digest = CloudPasswordDigest(Password);
    EXPECT_NE(AccountPassword::hash(digest).value(), AccountPassword::hash(digest).value());
}

// Builds an accounts table with the old password_digest column, then opens it twice. The first
// pass converts the row; the second proves that a converted hash is left alone, since hashing it
// again would stop the digest from matching.
TEST(StoreUpgradeTest, AnOlderStoresBareDigestsAreHashedWhenItOpens)
{
    QTemporaryDir dir;
    const QString digest = CloudPasswordDigest(Password);
    onStoreFile(dir.path(),
                {QStringLiteral("create table accounts (seq integer primary key autoincrement, enterprise_no "
                                "text, login_name text, password_digest text, mobile text, "
                                "unique (enterprise_no, login_name))"),
                 QStringLiteral("insert into accounts (enterprise_no, login_name, password_digest, mobile) "
                                "values ('13800138000', 'laojiefang', '%1', '13800138000')")
                     .arg(digest)});
    for (int pass = 0; pass < 2; ++pass) {
        auto opened = LocalCloudStore::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        const auto account = opened.value()->account(EnterpriseNo, LoginName);
        ASSERT_TRUE(account) << "pass " << pass;
        EXPECT_FALSE(AccountPassword::isBareDigest(account->passwordHash));
        EXPECT_TRUE(AccountPassword::matches(account->passwordHash, digest)) << "pass " << pass;
    }
    // The first column is seq, so a single "1" means that the account was neither lost nor doubled
    // and kept its key.
    const QStringList kept = onStoreFile(dir.path(), {QStringLiteral("select * from accounts")});
    EXPECT_EQ(kept, QStringList{QStringLiteral("1")});
    // arg() replaces the %1 in the middle, which leaves the pattern %digest%. LIKE ignores the
    // case of ASCII letters in SQLite, so a lower-case copy would be found too.
    EXPECT_TRUE(onStoreFile(dir.path(), {QStringLiteral("select seq from accounts where password_hash like '%%1%'")
                                             .arg(digest)})
                    .isEmpty());
}

// The third dish of a menu grown from one has the name of the first plus its position in five
// digits, 00003, and the same price of 38. The second gets the number 900002, its position added
// to 900000.
TEST(ScaledMenuTest, AddedDishesCopyTheMenuAndAShortRequestChangesNothing)
{
    const QJsonArray menu{QJsonArray{QStringLiteral("01001"), QStringLiteral("宫保鸡丁"), QString(),
                                     QStringLiteral("GBJD"), QStringLiteral("份"), 38}};
    const QJsonArray grown = ScaledMenu(menu, 3);
    ASSERT_EQ(grown.size(), 3);
    EXPECT_EQ(grown[0], menu[0]);
    EXPECT_EQ(grown[1].toArray()[0].toString(), QStringLiteral("900002"));
    EXPECT_EQ(grown[2].toArray()[1].toString(), QStringLiteral("宫保鸡丁00003"));
    EXPECT_EQ(grown[2].toArray()[5].toInt(), 38);
    EXPECT_EQ(ScaledMenu(menu, 1), menu);
    // With no dish to copy, the asked number of rows is still made.
    EXPECT_EQ(ScaledMenu(QJsonArray(), 2).size(), 2);
}

// " 123456 " gives the well-known MD5 of "123456", so the spaces are cut off before hashing.
TEST(CloudPasswordDigestTest, ItIsTheUpperCaseMd5OfTheTrimmedGbkBytes)
{
    EXPECT_EQ(CloudPasswordDigest(QStringLiteral(" 123456 ")),
              QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E"));
    const QByteArray gbk = TextCodec::toGbk(QStringLiteral("密码"));
    // GBK takes two bytes for each of these characters, where UTF-8 would take three; four bytes
    // confirm that the expected value below rests on GBK.
    ASSERT_EQ(gbk.size(), 4);
    EXPECT_EQ(CloudPasswordDigest(QStringLiteral("密码")),
              QString::fromLatin1(QCryptographicHash::hash(gbk, QCryptographicHash::Md5).toHex().toUpper()));
}

} // namespace
