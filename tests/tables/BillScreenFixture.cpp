/*
 * Seeds the database for bill-screen tests and offers helpers that write and read rows directly.
 * SetUp builds on the base fixture, pins the clock and the globals, opens table 0100 and fills a
 * small catalogue; tests then add what else they need. The member desk mirrors the table row and
 * supplies the table number for payments, so SetUp has to run before the helpers. Failed inserts
 * raise fatal assertions, which end only the function they stand in.
 */
#include "BillScreenFixture.h"

#include "Clock.h"
#include "GlobalVal.h"

void BillScreenDbTest::SetUp()
{
    DeskDbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it is tested
    // again here before any row is written.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Has to precede the filling of GstrOrderTime, which reads this clock.
    Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(18, 5, 9)));
    GstrCashierNo = QStringLiteral("0001");
    GstrCashierName = QStringLiteral("张三");
    GintIsAllowed = 1;
    GintOrderMode = 0;
    GintGuXinExport = 0;
    GintOrderTimes = 1;
    GstrOrderTime = Clock::nowText();
    GboolCheckoutFromBoard = false;
    desk = addDeskRecord(QStringLiteral("0100"), QStringLiteral("大厅一"), DeskState::Occupied,
                         QStringLiteral("01005"), QStringLiteral("2024-03-02 17:30:00"));
    // The number goes into the record here and into the zzgl row below, so both sources agree on
    // 5.
    desk.intWaterNo = 5;
    desk.strServicerNo = QStringLiteral("0007");
    desk.strServicerName = QStringLiteral("小李");
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set WaterNo = 5 where SerialNumber = '0100'")));

    // The last entry splits into an empty number and a name: a category without a number.
    for (const char* cls : {"01|热菜", "02|酒水", "03|套餐", "|无编号"}) {
        const QStringList parts = QString::fromUtf8(cls).split(u'|');
        ASSERT_TRUE(InsertRecord(QStringLiteral("dl"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                                 {parts[0], parts[1]}));
    }
    addDish(QStringLiteral("01001"), QStringLiteral("宫保鸡丁"), QStringLiteral("12.5"),
            QStringLiteral("热菜"), QStringLiteral("GBJD"), QStringLiteral("690001"));
    addDish(QStringLiteral("01002"), QStringLiteral("鱼香肉丝"), QStringLiteral("32"), QStringLiteral("热菜"),
            QStringLiteral("YXRS"));
    addDish(QStringLiteral("05001"), QStringLiteral("可乐"), QStringLiteral("5"), QStringLiteral("酒水"),
            QStringLiteral("KL"));
}

// The price is a QVariant so that a null one can stand for a dish without a price.
void BillScreenDbTest::addDish(const QString& no, const QString& name, const QVariant& price,
                               const QString& largeClass, const QString& mnemonic, const QString& barCode)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("sp"),
                     {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Ename"),
                      QStringLiteral("Mnemonic"), QStringLiteral("Unit"), QStringLiteral("Price"),
                      QStringLiteral("CostPrice"), QStringLiteral("LargeClass"), QStringLiteral("BarCode"),
                      QStringLiteral("IsDiscount"), QStringLiteral("IsCommission"), QStringLiteral("Flag"),
                      QStringLiteral("KitchenPrinting")},
                     {no, name, QString(QStringLiteral("dish ") + no), mnemonic, QStringLiteral("份"), price,
                      QStringLiteral("4"), largeClass, barCode, QStringLiteral("是"), QStringLiteral("是"),
                      QStringLiteral("菜品"), QStringLiteral("厨房一")}));
}

void BillScreenDbTest::addSetMeal(const QString& no, const QString& name, const char* price)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("tc"),
                             {QStringLiteral("PackageNo"), QStringLiteral("PackageName"),
                              QStringLiteral("EnglishName"), QStringLiteral("PackagePrice"),
                              QStringLiteral("IsDiscount"), QStringLiteral("IntegralMulti")},
                             {no, name, QString(QStringLiteral("set ") + no), QString::fromLatin1(price),
                              QStringLiteral("否"), 1.0}));
}

// Nothing here checks productNo against sp, so a component can name a dish that does not exist.
void BillScreenDbTest::addComponent(const QString& setNo, const QString& productNo, double number,
                                    const char* selected, const QString& group)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("tcnr"),
                     {QStringLiteral("PackageNo"), QStringLiteral("ProductNo"), QStringLiteral("Number"),
                      QStringLiteral("SelectedFlag"), QStringLiteral("FoodGroupNo")},
                     {setNo, productNo, number, QString::fromLatin1(selected), group}));
}

void BillScreenDbTest::addPayment(const QString& oddNumbers, int checkout)
{
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("fkd"),
        {QStringLiteral("DeskNo"), QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
         QStringLiteral("PaymentMoney"), QStringLiteral("Checkout")},
        {desk.strSerialNumber, oddNumbers, QStringLiteral("现金"), QStringLiteral("10"), checkout}));
}

// The condition is pasted into the statement as it stands; values belong in params. Ordering by zj
// lets tests compare columns by position.
std::unique_ptr<TQuery> BillScreenDbTest::lines(const QString& where, const SqlParams& params)
{
    return query(QStringLiteral("select * from xsmx where ") + where + QStringLiteral(" order by zj"),
                 params);
}

// The statement must name its result n. A failed query marks the test failed and yields -1, which
// no real count equals.
int BillScreenDbTest::count(const QString& sql, const SqlParams& params)
{
    auto n = GetFieldInteger(sql, params, QStringLiteral("n"));
    EXPECT_TRUE(n.ok()) << n.message().toStdString();
    return n.valueOr(-1);
}
