#include "LocalCloudFixture.h"

#include "TextCodec.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>

namespace {

using namespace DemoShopValues;

using StoreTest = LocalCloudTest;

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

    m_instance.reset();
    QTemporaryDir other;
    options.storeDir = other.path();
    options.demoFile = other.filePath(QStringLiteral("missing.json"));
    EXPECT_FALSE(LocalCloudInstance::start(options, QString()).ok());
}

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
            EXPECT_EQ(row.size(), demo[i % demo.size()].toArray().size());
            numbers.insert(row[0].toString());
        }
        EXPECT_EQ(numbers.size(), 2000);
        EXPECT_EQ(answer(QStringLiteral("spConfig"), standard(OtherStoreCode))
                      .value(QStringLiteral("data"))
                      .toArray()
                      .size(),
                  2000);
    }
}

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
    EXPECT_EQ(ScaledMenu(QJsonArray(), 2).size(), 2);
}

TEST(CloudPasswordDigestTest, ItIsTheUpperCaseMd5OfTheTrimmedGbkBytes)
{
    EXPECT_EQ(CloudPasswordDigest(QStringLiteral(" 123456 ")),
              QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E"));
    const QByteArray gbk = TextCodec::toGbk(QStringLiteral("密码"));
    ASSERT_EQ(gbk.size(), 4);
    EXPECT_EQ(CloudPasswordDigest(QStringLiteral("密码")),
              QString::fromLatin1(QCryptographicHash::hash(gbk, QCryptographicHash::Md5).toHex().toUpper()));
}

} // namespace
