/*
 * Builds the same small shop for each delivery test and gives the tests helpers to write sale
 * lines and read results back. Setup runs the base fixture first, then pins the time, copies the
 * report templates and fills the dish, courier and surcharge tables. The read helpers put table,
 * column and condition text straight into the SQL and bind just the values. The settings are
 * globals that outlive the test object, so each setup assigns them anew.
 */
#include "DeliveryFixture.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>

void DeliveryTest::SetUp()
{
    ShopDbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is checked
    // here; otherwise the inserts below would run without a usable database.
    if (IsSkipped() || HasFatalFailure())
        return;
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)));
    GstrAppDir = folder.path();
    const QDir templates(QStringLiteral(PELLAGO_REPORT_DIR));
    // QFile::copy creates no directories and overwrites nothing, so the report directory has to
    // exist already and must not hold these templates.
    for (const QString& file : templates.entryList({QStringLiteral("*.fr3")}))
        ASSERT_TRUE(QFile::copy(templates.filePath(file), folder.file(QStringLiteral("report/") + file)));
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("sjtw"), {QStringLiteral("UserName")}, {QStringLiteral("湘味小馆")}));
    GstrMachineNo = QStringLiteral("001");
    GstrCashierNo = QStringLiteral("0101");
    GstrCashierName = QStringLiteral("王收银");
    GSystenInfo.strCashierNo = GstrCashierNo;
    GSystenInfo.strCashierName = GstrCashierName;
    GSystenInfo.strgcode = GstrMachineNo;
    GintAccurate = 0; // two decimals
    GintCalculationMethod = 0;
    GintDiscount = 1;
    GintDiscountYH = 1;
    GdouMaxDiscount = 0.5;
    GdouMaxDiscountYH = 100;
    GintReceiptNumber = 0;
    addDish(QStringLiteral("10001"), QStringLiteral("宫保鸡丁"), 50);
    addDish(QStringLiteral("10002"), QStringLiteral("酸辣汤"), 20);
    // The numbers are ASCII, while the names need fromUtf8. 0201 goes in before 0202, matching
    // rows 0 and 1 of the courier picker in the form tests.
    for (const auto& [no, name] : {std::pair{"0201", "小刘"}, std::pair{"0202", "小张"}})
        ASSERT_TRUE(InsertRecord(QStringLiteral("fwy"), {QStringLiteral("JobNo"), QStringLiteral("user")},
                                 {QString::fromLatin1(no), QString::fromUtf8(name)}));
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("jsxm"),
        {QStringLiteral("SerialNumber"), QStringLiteral("ProjectName"), QStringLiteral("DefautMoney")},
        {QStringLiteral("01"), QStringLiteral("打包费"), QStringLiteral("2")}));
}

// GoogleTest calls TearDown even when SetUp was skipped or failed, so the clock may not have been
// fixed at this point. Releasing it keeps noon of 2024-05-01 from leaking into later tests.
void DeliveryTest::TearDown()
{
    Clock::clearFixed();
    ShopDbTest::TearDown();
}

void DeliveryTest::addDish(const QString& product, const QString& name, int stock)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("sp"),
                     {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Unit"),
                      QStringLiteral("Price"), QStringLiteral("LargeClass"), QStringLiteral("IsDiscount"),
                      QStringLiteral("Stock"), QStringLiteral("kc01"), QStringLiteral("Ename")},
                     {product, name, QStringLiteral("份"), QStringLiteral("10"), QStringLiteral("热菜"),
                      QStringLiteral("是"), stock, stock, QStringLiteral("dish")}));
}

qint64 DeliveryTest::addLine(const CounterLine& l)
{
    // An empty paidIn stands for the full amount, so 2 at price 10 pays 20; a given text is stored
    // as it is. A price that does not parse counts as a zero Currency.
    const QString paidIn = l.paidIn.isEmpty()
                               ? Currency::parse(l.price).value_or(Currency()).times(l.number).toText()
                               : l.paidIn;
    const QString money = Currency::parse(l.price).value_or(Currency()).times(l.number).toText();
    // Columns and values are matched by position, so a new column needs its value at the same
    // place. The line goes in undiscounted, at rate 100, and an unset bs3 is written as an empty
    // string, not as null.
    auto key = InsertRecordReturningKey(QStringLiteral("xsmx"),
                                        {QStringLiteral("OddNumbers"),
                                         QStringLiteral("WaterNo"),
                                         QStringLiteral("StartTime"),
                                         QStringLiteral("ProductNo"),
                                         QStringLiteral("ProductName"),
                                         QStringLiteral("Unit"),
                                         QStringLiteral("Price"),
                                         QStringLiteral("Number"),
                                         QStringLiteral("Money"),
                                         QStringLiteral("DiscountRate"),
                                         QStringLiteral("DiscountMoney"),
                                         QStringLiteral("DiscountYHMoney"),
                                         QStringLiteral("AfterDiscountPrice"),
                                         QStringLiteral("PaidIn"),
                                         QStringLiteral("IsDiscount"),
                                         QStringLiteral("Flag"),
                                         QStringLiteral("MachineNo"),
                                         QStringLiteral("Checkout"),
                                         QStringLiteral("IsOrder"),
                                         QStringLiteral("Remarks"),
                                         QStringLiteral("bs3"),
                                         QStringLiteral("bz9"),
                                         QStringLiteral("bf1"),
                                         QStringLiteral("PriceMode"),
                                         QStringLiteral("KitchenPrinting")},
                                        {l.odd,
                                         l.waterNo,
                                         l.startTime,
                                         l.product,
                                         l.name,
                                         QStringLiteral("份"),
                                         l.price,
                                         l.number,
                                         money,
                                         100,
                                         0,
                                         0,
                                         l.price,
                                         paidIn,
                                         l.isDiscount,
                                         l.flag,
                                         l.machine,
                                         l.checkout,
                                         0,
                                         QStringLiteral("快餐外卖"),
                                         l.bs3.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(l.bs3),
                                         l.daily,
                                         0,
                                         QStringLiteral("售价"),
                                         QStringLiteral("")});
    // GoogleTest's fatal ASSERT cannot stand in a function that returns a value, hence EXPECT. A
    // failed insert is reported and the caller gets key 0.
    EXPECT_TRUE(key.ok()) << key.message().toStdString();
    return key.valueOr(0);
}

QString DeliveryTest::field(const QString& table, const QString& f, const QString& where,
                            const QVariantList& values)
{
    // When several rows match, the one with the lowest zj is read. The condition must not be
    // empty, since the where keyword is written in any case.
    TQuery q(QStringLiteral("select ") + f + QStringLiteral(" as v from ") + table +
                 QStringLiteral(" where ") + where + QStringLiteral(" order by zj limit 1"),
             values);
    EXPECT_TRUE(q.open().ok()) << q.lastError().toStdString();
    return q.fieldString(QStringLiteral("v"));
}

QStringList DeliveryTest::rows(const QString& sql, const QVariantList& values, const QStringList& fields)
{
    TQuery q(sql, values);
    EXPECT_TRUE(q.open().ok()) << q.lastError().toStdString();
    QStringList all;
    // Rows keep the order of the statement, so callers that compare several rows need an order by.
    // No rows give an empty list, and an empty field leaves nothing between its bars.
    for (q.first(); !q.eof(); q.next()) {
        QStringList parts;
        for (const QString& f : fields)
            parts.append(q.fieldString(f));
        all.append(parts.join(u'|'));
    }
    return all;
}

int DeliveryTest::count(const QString& table, const QString& where, const QVariantList& values)
{
    TQuery q(QStringLiteral("select count(*) as n from ") + table +
                 (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
             values);
    EXPECT_TRUE(q.open().ok()) << q.lastError().toStdString();
    return q.fieldInteger(QStringLiteral("n"));
}

void DeliveryTest::refuse(const QString& table, const QString& event)
{
    // SQLite can raise the error inside the trigger body, while PostgreSQL needs a separate
    // trigger function. The event is timing plus statement, such as BEFORE INSERT. The trigger
    // name is fixed, so a second call in the same SQLite database fails.
    if (engine() == DbEngine::SQLite) {
        ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER stop ") + event + QStringLiteral(" ON ") + table +
                            QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'stop'); END")));
        return;
    }
    // The function has to exist before the trigger that names it. That trigger fires for each row,
    // so a statement that touches no row still passes.
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE FUNCTION stop() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                       "'stop'; END $$ LANGUAGE plpgsql")));
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER stop ") + event + QStringLiteral(" ON ") + table +
                        QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION stop()")));
}
