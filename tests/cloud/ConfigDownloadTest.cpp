#include "ConfigDownload.h"

#include "GlobalVal.h"
#include "CloudShopDb.h"
#include "untDataBase.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class ConfigDownloadTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
    }

    // Values go in through params, while table and where become part of the SQL text. A failed
    // query gives -1, which an equality check against a row count can never match.
    int count(const QString& table, const QString& where = {}, const SqlParams& params = {})
    {
        return GetFieldInteger(QStringLiteral("select count(*) as n from ") + table +
                                   (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                               params, QStringLiteral("n"))
            .valueOr(-1);
    }
    // A failed read comes back as a visible marker, so it is not mistaken for an empty column.
    QString field(const QString& sql, const SqlParams& params, const QString& name)
    {
        return GetFieldString(sql, params, name).valueOr(QStringLiteral("<error>"));
    }

    TTransferInfoService rio;
};

TEST_P(ConfigDownloadTest, TheWholeStoreArrivesWithItsConversionsAndOnlyOnce)
{
    // Seeds a parameter row with a stamp of its own, so the check after the loop can tell a stamp
    // carried over from one sent by the cloud.
    ASSERT_TRUE(ExecSql(QStringLiteral("insert into xtcs (UserName, Databaseversion) values (?, ?)"),
                        {QStringLiteral("old"), QStringLiteral("20261221120000")}));
    // The second pass finds full tables. A step that added rows instead of replacing them would
    // show at once, for example as 120 rows in sp instead of 60.
    for (int pass = 0; pass < 2; ++pass) {
        DownloadStoreConfiguration(rio);
        ASSERT_EQ(GstrLastMessage, QString()) << "pass " << pass;
        EXPECT_EQ(count(QStringLiteral("zzfl")), 3);
        EXPECT_EQ(count(QStringLiteral("zzgl")), 30);
        EXPECT_EQ(count(QStringLiteral("sp")), 60);
        EXPECT_EQ(count(QStringLiteral("sky")), 2);
        EXPECT_EQ(count(QStringLiteral("dl")), 6 + 4); // the four built-in classes come first
        // The built-in classes share the number 00. Adding them again in the second pass would
        // give 8 here and 14 in the whole table.
        EXPECT_EQ(count(QStringLiteral("dl"), QStringLiteral("SerialNumber = ?"), {QStringLiteral("00")}), 4);
        EXPECT_EQ(count(QStringLiteral("xtcs")), 1);
        EXPECT_EQ(count(QStringLiteral("sjtw")), 1);
        EXPECT_EQ(count(QStringLiteral("gzz")), 2);
        EXPECT_EQ(count(QStringLiteral("tc")), 2);
        EXPECT_EQ(count(QStringLiteral("tcnr")), 27);
        EXPECT_EQ(count(QStringLiteral("czy")), 2);
    }
    // The shop's own schema stamp survives the cloud's parameters.
    EXPECT_EQ(field(QStringLiteral("select Databaseversion from xtcs"), {}, QStringLiteral("Databaseversion")),
              QStringLiteral("20261221120000"));
    EXPECT_EQ(count(QStringLiteral("zzgl"), QStringLiteral("Status = ? and CurDiscounted = ? and CurDiscountYHed = ?"),
                    {QStringLiteral("空闲"), 1, 0}),
              30);
    EXPECT_EQ(count(QStringLiteral("czy"), QStringLiteral("Level = ?"), {2}), 2);
    // Payment methods: cash always at the front desk, credit never, the free order only as a switch.
    EXPECT_EQ(field(QStringLiteral("select ReceptionUse from fkfs where PaymentMethod = ?"), {QStringLiteral("现金")},
                    QStringLiteral("ReceptionUse")),
              QStringLiteral("1"));
    EXPECT_EQ(field(QStringLiteral("select ReceptionUse from fkfs where PaymentMethod = ?"), {QStringLiteral("欠款")},
                    QStringLiteral("ReceptionUse")),
              QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("fkfs"), QStringLiteral("PaymentMethod = ?"), {QStringLiteral("免单")}), 0);
    EXPECT_TRUE(GboolFreeOrderMethod);
    // The display port number comes from its port name; printer widths stay for the till to set.
    EXPECT_EQ(field(QStringLiteral("select GuXinExport from gzz where SerialNumber = ?"), {QStringLiteral("001")},
                    QStringLiteral("GuXinExport")),
              QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("gzz"), QStringLiteral("AccountWidth is null or AccountWidth = ?"), {QString()}), 2);
    // Money arrives exact.
    auto price = OpenQuery(QStringLiteral("select Price from sp order by ProductNo"));
    ASSERT_TRUE(price.ok());
    EXPECT_FALSE(price.value()->fieldMoney(QStringLiteral("Price")).isZero());
}

TEST_P(ConfigDownloadTest, TablesInUseKeepTheirBill)
{
    ASSERT_TRUE(UpDbdatazzglConfig(rio)) << GstrLastMessage.toStdString();
    // Marks table 0101 as in use with a bill number. The next download must leave that row and its
    // bill in place without also adding the cloud's copy, which would make 31 rows and two for
    // 0101.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = ?, OddNumbers = ? where SerialNumber = ?"),
                        {1, QStringLiteral("01011"), QStringLiteral("0101")}));
    ASSERT_TRUE(UpDbdatazzglConfig(rio));
    EXPECT_EQ(count(QStringLiteral("zzgl")), 30);
    EXPECT_EQ(count(QStringLiteral("zzgl"), QStringLiteral("SerialNumber = ?"), {QStringLiteral("0101")}), 1);
    EXPECT_EQ(field(QStringLiteral("select OddNumbers from zzgl where SerialNumber = ?"), {QStringLiteral("0101")},
                    QStringLiteral("OddNumbers")),
              QStringLiteral("01011"));
}

TEST_P(ConfigDownloadTest, SetMealsAndTheirContentsOnOpenBillsStayAndAllOthersAreReplaced)
{
    // Open bill lines keep the rows of their products (their local names stay); a settled line does not, and
    // neither a bill line nor a row without a product number may stop the others from being replaced.
    struct Case
    {
        bool (*download)(TTransferInfoService&);
        const char* table;
        const char* key;      // the table's product number
        const char* name;     // a column the cloud overwrites
        const char* billMark; // the bill line's column that says it belongs to a set meal
        const char* onBill;   // kept: rows of this product number
        const char* settled;  // replaced: only on a settled bill
        int rows;             // what the cloud sends
        // The number of local names left after the second download. For tcnr it is 2 because
        // product 03001 stands in two of the 27 rows, and both are kept.
        int kept;
    } cases[] = {
        {UpDbdatatcConfig, "tc", "PackageNo", "PackageName", "LargeClass", "01", "02", 2, 1},
        {UpDbdatatcnrConfig, "tcnr", "ProductNo", "ProductName", "PriceMode", "03001", "01001", 27, 2},
    };
    const QString local = QStringLiteral("本地名称");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        const QString name = QString::fromLatin1(c.name);
        const QString billMark = QString::fromLatin1(c.billMark);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        ASSERT_TRUE(c.download(rio)) << GstrLastMessage.toStdString();
        ASSERT_EQ(count(table), c.rows);
        // Every row gets the local name. After the next download that name marks the rows that
        // were kept, and a different one those that were replaced.
        ASSERT_TRUE(ExecSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + name +
                                QStringLiteral(" = ?"),
                            {local}));
        // Rows the cloud no longer has, one of them without a product number.
        ASSERT_TRUE(InsertRecord(table, {name}, {local}));
        ASSERT_TRUE(InsertRecord(table, {key, name}, {QStringLiteral("99"), local}));
        const QStringList lineColumns{QStringLiteral("ProductNo"), QStringLiteral("Checkout"), billMark};
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"), lineColumns,
                                 {QString::fromLatin1(c.onBill), 0, QStringLiteral("套餐")}));
        // mid(1) leaves ProductNo out of an open line. In SQL a NULL inside a "not in" list makes
        // the comparison unknown, so a delete written that way would remove nothing; the counts
        // below would show it.
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"), lineColumns.mid(1), {0, QStringLiteral("套餐")}));
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"), lineColumns,
                                 {QString::fromLatin1(c.settled), 1, QStringLiteral("套餐")}));

        ASSERT_TRUE(c.download(rio)) << GstrLastMessage.toStdString();
        EXPECT_EQ(count(table), c.rows);
        EXPECT_EQ(count(table, key + QStringLiteral(" is null or ") + key + QStringLiteral(" = ?"),
                        {QStringLiteral("99")}),
                  0);
        // The two counts work as a pair: the first says how many local names survived in the
        // table, the second that all of them belong to the product on the open bill. The settled
        // product was therefore replaced.
        EXPECT_EQ(count(table, name + QStringLiteral(" = ?"), {local}), c.kept);
        EXPECT_EQ(count(table, key + QStringLiteral(" = ? and ") + name + QStringLiteral(" = ?"),
                        {QString::fromLatin1(c.onBill), local}),
                  c.kept);
    }
}

TEST_P(ConfigDownloadTest, AFailedStepKeepsTheOldRowsAndStopsOnlyWhenFatal)
{
    struct Case
    {
        const char* method;
        const char* table;
        int rows;
        const char* text;
        const char* laterTable; // filled again only when the sequence went on
        // A failing skyConfig is fatal, so kw stays empty after it. A failing kwConfig lets the
        // sequence carry on, so gzz is filled again.
        bool goesOn;
    } cases[] = {
        {"skyConfig", "sky", 2, "收款员更新失败", "kw", false},
        {"kwConfig", "kw", 12, "口味更新失败", "gzz", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cloud.control(R"({"reset":true})"));
        DownloadStoreConfiguration(rio);
        ASSERT_EQ(GstrLastMessage, QString());
        // Emptied so that rows found here afterwards can only come from the second run.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from ") + QString::fromLatin1(c.laterTable)));
        ASSERT_TRUE(cloud.control(QByteArray(R"({"reset":true,"fail":[")") + c.method + R"("]})"));
        DownloadStoreConfiguration(rio);
        // The text of the failed step is still there at the end, even when the sequence went on
        // past it.
        EXPECT_EQ(GstrLastMessage, QString::fromUtf8(c.text)) << c.method;
        EXPECT_EQ(count(QString::fromLatin1(c.table)), c.rows) << c.method;
        EXPECT_EQ(count(QString::fromLatin1(c.laterTable)) > 0, c.goesOn) << c.method;
    }
}

TEST_P(ConfigDownloadTest, ASlowCloudTimesOut)
{
    cloud.useAsCloud(700);
    // Made after the new setting is in force, unlike the fixture's rio. The reply is held back for
    // 3000 ms against a limit of 700, so the call gives up first.
    TTransferInfoService slowRio;
    ASSERT_TRUE(cloud.control(R"({"reset":true,"slow":{"spConfig":3000}})"));
    EXPECT_FALSE(UpDbdataspConfig(slowRio));
    EXPECT_TRUE(GstrLastMessage.contains(QStringLiteral("超时"))) << GstrLastMessage.toStdString();
}

TEST_P(ConfigDownloadTest, AnUnusableReplyLeavesTheTableAsItWas)
{
    ASSERT_TRUE(UpDbdataspConfig(rio));
    ASSERT_TRUE(UpDbdatasystemInfo(rio));
    // In turn: no JSON, an object in place of the row list, a row that is too short, a row of full
    // length (38 fields) with abc in the sixth place, a refusal, and an object without a result.
    // In the long-number test below that sixth place holds a number.
    const char* replies[] = {
        "not json at all",
        R"({"result":"0","message":"ok","data":{"not":"an array"}})",
        R"({"result":"0","message":"ok","data":[["10001","短行"]]})",
        R"({"result":"0","message":"ok","data":[["10001","菜","","","份","abc",0,0,0,0,"热菜","","","","是",1,"否",0,0,0,"经销","菜品","","","","","","","80","","","","",0,0,0,0,""]]})",
        R"({"result":"1","message":"门店不存在"})",
        "{}",
    };
    for (const char* reply : replies) {
        QJsonObject control{{QStringLiteral("reset"), true},
                            {QStringLiteral("reply"), QJsonObject{{QStringLiteral("spConfig"), QString::fromUtf8(reply)},
                                                                  {QStringLiteral("systemInfo"),
                                                                   QStringLiteral(R"({"result":"0","data":[]})")}}}};
        ASSERT_TRUE(cloud.control(QJsonDocument(control).toJson()));
        EXPECT_FALSE(UpDbdataspConfig(rio)) << reply;
        EXPECT_EQ(count(QStringLiteral("sp")), 60) << reply;
        EXPECT_FALSE(GstrLastMessage.isEmpty()) << reply;
    }
    // A parameter reply without rows keeps the shop's parameters.
    EXPECT_FALSE(UpDbdatasystemInfo(rio));
    EXPECT_EQ(count(QStringLiteral("xtcs")), 1);
    EXPECT_EQ(count(QStringLiteral("sjtw")), 1);
}

// A double is exact for whole numbers only up to 2^53, which is 9007199254740992. Near
// 201507201234567891 its steps are 32 apart, so the product number would come back altered. The
// bar code 6901234567890123 is below that limit, but Qt's default formatting of a double, with six
// digits, would turn it into 6.90123e+15. Both have to be carried as written.
TEST_P(ConfigDownloadTest, LongNumbersArriveDigitForDigit)
{
    // Product and bar-code numbers longer than a double holds.
    const QString row = QStringLiteral(
        R"([201507201234567891,"长号菜","","","份",38,38,34.2,14,9999,"热菜","","",6901234567890123,)"
        R"("是",1,"否",0,0,0,"经销","菜品","","","","","否","厨房打印机","80","","","","",0,0,0,0,""])");
    // The reply is joined as text and handed over as a string, so the test's own JSON objects
    // never turn the numbers into doubles.
    const QString reply =
        QStringLiteral(R"({"result":"0","message":"ok","data":[)") + row + QStringLiteral("]}");
    QJsonObject control{{QStringLiteral("reset"), true},
                        {QStringLiteral("reply"), QJsonObject{{QStringLiteral("spConfig"), reply}}}};
    ASSERT_TRUE(cloud.control(QJsonDocument(control).toJson()));
    ASSERT_TRUE(UpDbdataspConfig(rio)) << GstrLastMessage.toStdString();
    ASSERT_EQ(count(QStringLiteral("sp")), 1);
    EXPECT_EQ(field(QStringLiteral("select ProductNo from sp"), {}, QStringLiteral("ProductNo")),
              QStringLiteral("201507201234567891"));
    EXPECT_EQ(field(QStringLiteral("select BarCode from sp"), {}, QStringLiteral("BarCode")),
              QStringLiteral("6901234567890123"));
}

TEST_P(ConfigDownloadTest, TheTraceHoldsNoPasswordOfARowItCouldNotTake)
{
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    const QString digest = QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E");
    // The cashiers', waiters' and users' rows carry the digest third; each reply is refused or cannot be
    // taken.
    const QString row = QStringLiteral(R"(["001","张丽","%1","x"])").arg(digest);
    // The digest stands third in the row of each reply. The last reply is not JSON at all, so
    // masking has to work on plain text as well.
    const QStringList replies = {
        QStringLiteral(R"({"result":"1","message":"门店不存在","data":[%1]})").arg(row),
        QStringLiteral(R"({"result":"0","message":"ok","data":[%1]})").arg(row), // too short a row
        QStringLiteral("garbage ") + row,
    };
    // Three methods with three replies make nine refused calls. The log is read once after them,
    // so a digest left in by a single call fails the test.
    for (const char* method : {"skyConfig", "fwyConfig", "queryAllUser"}) {
        for (const QString& reply : replies) {
            QJsonObject control{{QStringLiteral("reset"), true},
                                {QStringLiteral("reply"), QJsonObject{{QString::fromLatin1(method), reply}}}};
            ASSERT_TRUE(cloud.control(QJsonDocument(control).toJson()));
            EXPECT_FALSE(FetchConfigTable(rio, QString::fromLatin1(method)).ok()) << method;
        }
    }
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("debug/debug--xsmx.txt")));
    EXPECT_FALSE(log.contains(digest)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("张丽"))); // masked by position, not dropped
}

PELLAGO_ON_BOTH_ENGINES(ConfigDownloadTest);

} // namespace
