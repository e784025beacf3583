/*
 * Prepares the data the take-away tests start from and gives them short ways to fill and read a
 * sale. SetUp fixes the clock, sets the cashier and waiter globals, opens the counter's first bill
 * and adds three dishes; tests add set meals and further rows themselves. Adding to the sale goes
 * through the program's own routines, while the catalogue rows and addCounterLine write to the
 * tables directly. The current bill lives in globals that outlast a test, so TearDown clears them.
 */
#include "TakeAwayFixture.h"

#include "Clock.h"
#include "CounterNumbers.h"
#include "GlobalVal.h"

// The parsed value is dereferenced without a test, so the text must be a valid amount such as
// "0.5".
Currency Money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The base set-up runs first because the steps after it need the database. The clock is fixed
// before the bill is opened, so nothing here depends on the real time.
void TakeAwayDbTest::SetUp()
{
    DeskDbTest::SetUp();
    Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    GstrCashierNo = QStringLiteral("007");
    GstrCashierName = QStringLiteral("张三");
    GstrServicerNo = QStringLiteral("12");
    GstrServicerName = QStringLiteral("小李");
    GintGuestNumber = 0;
    GstrGuestInfo.clear();
    ASSERT_TRUE(AdvanceCounterBill().ok());
    // Tests calculate with these prices: two portions of 01002 make 30.
    addDish(QStringLiteral("01001"), QStringLiteral("宫保鸡丁"), "20");
    addDish(QStringLiteral("01002"), QStringLiteral("鱼香肉丝"), "15");
    addDish(QStringLiteral("01003"), QStringLiteral("米饭"), "2");
}

// The water number and bill number are process-wide; left standing, they would carry this test's
// sale into the next one.
void TakeAwayDbTest::TearDown()
{
    GintFastFoodWaterNo = 0;
    GstrFastFoodOddNumbers.clear();
    DeskDbTest::TearDown();
}

QString TakeAwayDbTest::bill() const
{
    return GstrFastFoodOddNumbers;
}

// English name and bar code are derived from the product number: 01001 gets E01001 and B01001. The
// dish may be discounted and earns commission, with fixed values for cost (3), commission (0.5)
// and points factor (1.5).
void TakeAwayDbTest::addDish(const QString& productNo, const QString& name, const char* price,
                             const QString& bs1, const QString& mnemonic)
{
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("sp"),
        {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Ename"),
         QStringLiteral("Mnemonic"), QStringLiteral("BarCode"), QStringLiteral("Unit"),
         QStringLiteral("Price"), QStringLiteral("CostPrice"), QStringLiteral("Flag"),
         QStringLiteral("IsDiscount"), QStringLiteral("LargeClass"), QStringLiteral("InClass"),
         QStringLiteral("SmallClass"), QStringLiteral("IsCommission"), QStringLiteral("CommissionMoney"),
         QStringLiteral("IntegralMulti"), QStringLiteral("KitchenPrinting"), QStringLiteral("bs1")},
        {productNo, name, QString(u'E' + productNo), mnemonic, QString(u'B' + productNo),
         QStringLiteral("份"), Money(price).toDbValue(), Money("3").toDbValue(), QStringLiteral("菜品"),
         QStringLiteral("是"), QStringLiteral("热菜"), QStringLiteral("川菜"), QStringLiteral("炒菜"),
         QStringLiteral("是"), Money("0.5").toDbValue(), 1.5, QStringLiteral("厨房一"), bs1}))
        << productNo.toStdString();
}

// Writes only the head row, marked as not open to discount, unlike the dishes. Its contents need a
// call of addContent each, with the same package number.
void TakeAwayDbTest::addSetMeal(const QString& packageNo, const QString& name, const char* price,
                                const QString& mnemonic)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("tc"),
                             {QStringLiteral("PackageNo"), QStringLiteral("PackageName"),
                              QStringLiteral("EnglishName"), QStringLiteral("PackagePrice"),
                              QStringLiteral("IsDiscount"), QStringLiteral("Mnemonic"),
                              QStringLiteral("IntegralMulti")},
                             {packageNo, name, QString(u'T' + packageNo), Money(price).toDbValue(),
                              QStringLiteral("否"), mnemonic, 2.0}));
}

void TakeAwayDbTest::addContent(const QString& packageNo, const QString& productNo, double number,
                                bool selected, const QString& foodGroup)
{
    // SelectedFlag is stored as the text "1" or "0", not as a number.
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("tcnr"),
        {QStringLiteral("PackageNo"), QStringLiteral("ProductNo"), QStringLiteral("Number"),
         QStringLiteral("SelectedFlag"), QStringLiteral("FoodGroupNo")},
        {packageNo, productNo, number, selected ? QStringLiteral("1") : QStringLiteral("0"), foodGroup}));
}

void TakeAwayDbTest::soldOut(const QString& productNo, const QString& date)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("gqsp"),
                             {QStringLiteral("ProductNo"), QStringLiteral("StartTime")}, {productNo, date}));
}

// Reads the sp row anew on each call, so a test can change the catalogue between two adds. The
// product must have been added before.
TDishRow TakeAwayDbTest::dish(const QString& productNo)
{
    auto row = query(QStringLiteral("select * from sp where ProductNo = ?"), {productNo});
    return DishFromQuery(*row);
}

TSetMealRow TakeAwayDbTest::setMeal(const QString& packageNo)
{
    auto row = query(QStringLiteral("select * from tc where PackageNo = ?"), {packageNo});
    return SetMealFromQuery(*row);
}

// Goes to whichever sale is current at the time of the call, not to one remembered by the fixture.
ResultOf<TTakeAwayAdded> TakeAwayDbTest::addDishToSale(const QString& productNo, TEntryMode mode)
{
    return AddTakeAwayDish(CurrentTakeAwaySale(), dish(productNo), mode);
}

ResultOf<TTakeAwayAdded> TakeAwayDbTest::addSetMealToSale(const QString& packageNo, TEntryMode mode)
{
    return AddTakeAwaySetMeal(CurrentTakeAwaySale(), setMeal(packageNo), mode);
}

QList<TDeskAccountData> TakeAwayDbTest::saleLines(const QString& oddNumbers)
{
    // An empty number stands for the current bill. Checkout = 0 leaves out settled lines that
    // share the number, and ordering by zj gives the order of entry, on which tests rely when they
    // index the list.
    auto rows = query(QStringLiteral("select * from xsmx where OddNumbers = ? and Checkout = 0 order by zj"),
                      {oddNumbers.isEmpty() ? bill() : oddNumbers});
    QList<TDeskAccountData> lines;
    for (rows->first(); !rows->eof(); rows->next())
        lines.append(XsmxFromQuery(*rows));
    return lines;
}

// Same choice and order of lines as saleLines, so position i in one list is the same line as
// position i in the other.
QList<qint64> TakeAwayDbTest::saleKeys(const QString& oddNumbers)
{
    auto rows = query(QStringLiteral("select zj from xsmx where OddNumbers = ? and Checkout = 0 order by zj"),
                      {oddNumbers.isEmpty() ? bill() : oddNumbers});
    QList<qint64> keys;
    for (rows->first(); !rows->eof(); rows->next())
        keys.append(rows->value(QStringLiteral("zj")).toLongLong());
    return keys;
}

// Finds the line by key alone, settled or not, and gives the value as text; callers convert it
// themselves.
QString TakeAwayDbTest::column(qint64 zj, const QString& name)
{
    auto row = query(QStringLiteral("select * from xsmx where zj = ?"), {zj});
    return row->fieldString(name);
}

// The bill number is built from machine and water number, so "001" with 1 gives a line under the
// counter's first bill. StartTime lies the day before the fixed clock, and thus the line is never
// ahead of it.
void TakeAwayDbTest::addCounterLine(const QString& machineNo, int waterNo, int checkout, const QString& bs3,
                                    const QString& remarks)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("xsmx"),
                     {QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"), QStringLiteral("MachineNo"),
                      QStringLiteral("Remarks"), QStringLiteral("Checkout"), QStringLiteral("bs3"),
                      QStringLiteral("ProductName"), QStringLiteral("StartTime")},
                     {CounterBillNumber(machineNo, waterNo), waterNo, machineNo, remarks, checkout, bs3,
                      QStringLiteral("米饭"), QStringLiteral("2024-03-01 10:00:00")}));
}
