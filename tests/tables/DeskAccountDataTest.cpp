/*
 * Checks how a bill line keeps its amounts consistent, is classified, travels to table xsmx and
 * back, and draws its daily number. The plain TEST cases work in memory, the others on a database
 * through DeskAccountDbTest, whose SetUp fixes the clock and fills the globals from which
 * NewDishLine builds a line. AppendDeskAccountLine stores such a line, returns its key and leaves
 * the daily number in strbz9, so a test can compare the line in hand with the row read back under
 * that key. Globals have to be set before NewDishLine runs; changing them later affects later
 * lines.
 */
#include "DeskAccountData.h"

#include "Clock.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QThread>

#include <latch>

namespace {

// For amounts with a fraction of a yuan, such as "4.6", which the tests write as text rather than
// as a double. The text must be a valid amount, because the parse result is dereferenced without a
// check.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Ties the record's column list to the schema: the key zj at index 0, the 73 record columns at 1
// to 73, and from index 74 two columns that the record does not carry. A column added or moved on
// one side alone fails here.
TEST(DeskAccountDataTest, RecordOrderIsTheSchemaOrder)
{
    const ShopSchema::Table* xsmx = ShopSchema::find(u"xsmx");
    // Has to be an ASSERT, since the pointer is dereferenced on the next line.
    ASSERT_NE(xsmx, nullptr);
    const QStringList schema = xsmx->columnNames();
    ASSERT_EQ(XsmxColumns().size(), 73);
    ASSERT_EQ(schema.first(), QStringLiteral("zj"));
    EXPECT_EQ(schema.mid(1, 73), XsmxColumns());
    EXPECT_EQ(schema.mid(74), (QStringList{QStringLiteral("IsSelected"), QStringLiteral("TcnrTh")}));
}

// Follows one line through quantity, rate and reduction, with every step building on the amounts
// left by the one before. What is charged is the amount less the discount less the reduction.
TEST(DeskAccountDataTest, MoneyRulesKeepTheLineConsistent)
{
    TDeskAccountData line;
    line.strProductName = QStringLiteral("宫保鸡丁");
    line.strFlag = LineText::Ordered;
    line.douPrice = Currency::fromYuan(20);
    // doubf2 is added to the unit price before multiplying: (20 + 3) x 2 = 46.
    line.doubf2 = Currency::fromYuan(3);
    ASSERT_TRUE(ChangeQuantity(line, 2).ok());
    EXPECT_EQ(line.douMoney, Currency::fromYuan(46));
    EXPECT_EQ(line.douPaidIn, Currency::fromYuan(46));

    ASSERT_TRUE(ApplyDiscountRate(line, 90).ok());
    // Ten percent of the whole 46 comes off, including the part from doubf2, while the discounted
    // unit price is worked out from douPrice alone: 20 x 0.9 = 18. That leaves 46 - 4.6 = 41.4 to
    // pay.
    EXPECT_EQ(line.douDiscountMoney, money("4.6"));
    EXPECT_EQ(line.douAfterDiscountPrice, Currency::fromYuan(18));
    EXPECT_EQ(line.douPaidIn, money("41.4"));
    ASSERT_TRUE(ApplyReduction(line, Currency::fromYuan(5)).ok());
    EXPECT_EQ(line.douPaidIn, money("36.4"));

    // A reduction replaces the previous one and must stay below what is charged without it.
    EXPECT_FALSE(ApplyReduction(line, money("41.4")).ok());
    // The limit just above is the 41.4 due before any reduction, not the 36.4 now due, and
    // reaching it exactly is already refused. A negative reduction is refused too, and the failed
    // calls leave the earlier 5 in place.
    EXPECT_FALSE(ApplyReduction(line, money("-1")).ok());
    EXPECT_EQ(line.douDiscountYHMoney, Currency::fromYuan(5));
    // Rates must lie above 0 and not exceed 100. A refused rate leaves the stored 90 untouched.
    for (double bad : {0.0, 100.5, -10.0})
        EXPECT_FALSE(ApplyDiscountRate(line, bad).ok()) << bad;
    EXPECT_EQ(line.douDiscountRate, 90);

    // The discount follows the line's rate, the reduction stays.
    ASSERT_TRUE(ChangeQuantity(line, 3).ok());
    // 23 x 3 = 69, ten percent of it is 6.9, and 69 - 6.9 - 5 = 57.1.
    EXPECT_EQ(line.douMoney, Currency::fromYuan(69));
    EXPECT_EQ(line.douDiscountMoney, money("6.9"));
    EXPECT_EQ(line.douDiscountYHMoney, Currency::fromYuan(5));
    EXPECT_EQ(line.douPaidIn, money("57.1"));
}

// A gift is expressed through the reduction: the whole amount moves into douDiscountYHMoney and
// nothing is left to pay. The name suffix and the flag change with it, and cancelling has to undo
// all three.
TEST(DeskAccountDataTest, GiftAndItsCancellation)
{
    TDeskAccountData line;
    line.strProductName = QStringLiteral("鱼香肉丝");
    line.strFlag = LineText::Ordered;
    line.douPrice = Currency::fromYuan(15);
    ASSERT_TRUE(ChangeQuantity(line, 2).ok());
    ASSERT_TRUE(ApplyDiscountRate(line, 80).ok());

    // Before this call the line costs 30 - 6 = 24. The gift gives away the full 30, not the 24, so
    // the earlier rate no longer has a share in the result.
    MakeGift(line);
    EXPECT_EQ(line.strProductName, QStringLiteral("鱼香肉丝(赠)"));
    EXPECT_EQ(line.strFlag, QStringLiteral("赠送"));
    EXPECT_EQ(line.douPaidIn, Currency());
    EXPECT_EQ(line.douDiscountYHMoney, Currency::fromYuan(30));
    EXPECT_EQ(LineKind(line), TLineKind::Gift);
    // Repeating the call must not add a second suffix, because CancelGift is expected to give back
    // the bare name.
    MakeGift(line);
    EXPECT_EQ(line.strProductName, QStringLiteral("鱼香肉丝(赠)")); // marked once

    ASSERT_TRUE(ChangeQuantity(line, 3).ok()); // still free of charge, whole amount given away
    EXPECT_EQ(line.douMoney, Currency::fromYuan(45));
    EXPECT_EQ(line.douPaidIn, Currency());
    EXPECT_EQ(line.douDiscountYHMoney, Currency::fromYuan(45));
    ASSERT_TRUE(ChangeQuantity(line, 2).ok());

    // Shows that cancelling works from the discount amount found on the line: 30 - 4 = 26.
    // Recomputing from the rate of 80 given earlier would yield 24.
    line.douDiscountMoney = Currency::fromYuan(4); // a rate given after the gift
    CancelGift(line);
    EXPECT_EQ(line.strProductName, QStringLiteral("鱼香肉丝"));
    EXPECT_EQ(line.strFlag, QStringLiteral("点菜"));
    EXPECT_EQ(line.douDiscountYHMoney, Currency());
    EXPECT_EQ(line.douPaidIn, Currency::fromYuan(26));
}

// Runs LineKind and ZeroSetMealComponent over the same table, so that zeroing is shown to touch
// set-meal components and to leave the other kinds in the table as they were.
TEST(DeskAccountDataTest, KindsAndSetMealZeroing)
{
    // One row per situation. The second differs from the first in its quantity alone: 0 turns a
    // dish into Other. The set-meal head and its component share flag, price mode and bs1, and are
    // told apart by small class and name.
    struct Case
    {
        const char* flag;
        const char* priceMode;
        const char* smallClass;
        const char* name;
        const char* bs1;
        double number;
        TLineKind kind;
    } cases[] = {
        {"点菜", "售价", "热菜", "宫保鸡丁", "", 1, TLineKind::Dish},
        {"点菜", "售价", "热菜", "宫保鸡丁", "", 0, TLineKind::Other},
        {"点菜", "套餐", "套餐", "商务套餐", "套20240302120000123", 1, TLineKind::SetMealHead},
        {"点菜", "套餐", "热菜", "宫保鸡丁(套)", "套20240302120000123", 1, TLineKind::SetMealComponent},
        {"退菜", "售价", "热菜", "宫保鸡丁", "", -1, TLineKind::Return},
        {"赠送", "售价", "热菜", "宫保鸡丁(赠)", "", 1, TLineKind::Gift},
        {"加收", "售价", "加收", "服务费", "", 1, TLineKind::Other},
    };
    for (const Case& c : cases) {
        TDeskAccountData line;
        line.strFlag = QString::fromUtf8(c.flag);
        line.strPriceMode = QString::fromUtf8(c.priceMode);
        line.strSmallClass = QString::fromUtf8(c.smallClass);
        line.strProductName = QString::fromUtf8(c.name);
        line.strbs1 = QString::fromUtf8(c.bs1);
        line.douNumber = c.number;
        line.douPrice = Currency::fromYuan(12);
        // Nonzero amounts and a rate other than 100 make both outcomes visible: a zeroed line and
        // an untouched one.
        line.douMoney = line.douPaidIn = line.douAfterDiscountPrice = Currency::fromYuan(12);
        line.douDiscountRate = 90;
        EXPECT_EQ(LineKind(line), c.kind) << c.name;
        // Called for every row on purpose; for anything but a component it has to do nothing.
        ZeroSetMealComponent(line);
        const bool zeroed = c.kind == TLineKind::SetMealComponent;
        EXPECT_EQ(line.douPrice.isZero(), zeroed) << c.name;
        EXPECT_EQ(line.douPaidIn.isZero(), zeroed) << c.name;
        // Zeroing also puts the rate back to 100, so a component carries no discount of its own.
        EXPECT_EQ(line.douDiscountRate, zeroed ? 100 : 90) << c.name;
    }
}

// Gives the database tests a fixed noon on 2 March 2024 and a known current bill, table, waiter
// and cashier. The expected values in the tests below are these very settings.
class DeskAccountDbTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function only, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The daily number depends on the current day; with the real clock the dated rows in the
        // tests would not count as today's.
        Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(12, 0)));
        GstrOddNumbers = QStringLiteral("000112");
        GintWaterNo = 12;
        GstrStartTime = QStringLiteral("2024-03-02 11:30:00");
        GstrSerialNumber = QStringLiteral("0001");
        GstrDeskName = QStringLiteral("大厅一号");
        GstrServicerNo = QStringLiteral("0007");
        GstrServicerName = QStringLiteral("小李");
        GintGuestNumber = 4;
        GstrGuestInfo = QStringLiteral("生日");
        GintOrderTimes = 2;
        GstrOrderTime = QStringLiteral("2024-03-02 11:45:00");
        GstrCashierNo = QStringLiteral("0001");
        GstrCashierName = QStringLiteral("张三");
    }
    void TearDown() override
    {
        // The fixed time is not part of the fixture object and would otherwise stay in force for
        // tests that run later. GoogleTest calls TearDown even after an early return from SetUp,
        // so this can run without a time having been set.
        Clock::clearFixed();
        DeskDbTest::TearDown();
    }

    // Writes the row directly instead of through AppendDeskAccountLine, so that it keeps exactly
    // the start time and daily number given. Unless told otherwise, the rows belong to one bill,
    // 99991.
    void addDayLine(const char* startTime, const char* bz9, const QString& odd = QStringLiteral("99991"))
    {
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("xsmx"),
                         {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"), QStringLiteral("bz9")},
                         {odd, QString::fromLatin1(startTime), QString::fromLatin1(bz9)}));
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // query the caller gets a default line, and the test goes on to report the mismatch.
    TDeskAccountData readLine(qint64 zj)
    {
        auto row = OpenQuery(QStringLiteral("select * from xsmx where zj = ?"), {zj});
        EXPECT_TRUE(row.ok() && !row.value()->isEmpty());
        return row ? XsmxFromQuery(*row.value()) : TDeskAccountData();
    }

    // The price of 12.5 gives amounts with a fraction: three portions come to 37.5.
    TDishRow dish()
    {
        TDishRow d;
        d.ProductNo = QStringLiteral("1001");
        d.ProductName = QStringLiteral("宫保鸡丁");
        d.Unit = QStringLiteral("份");
        d.Price = money("12.5");
        d.CostPrice = Currency::fromYuan(5);
        d.IsDiscount = QStringLiteral("是");
        d.LargeClass = QStringLiteral("热菜");
        d.KitchenPrinting = QStringLiteral("厨房一");
        d.IntegralMulti = 1.5;
        return d;
    }
};

// Fills the whole record, 53 texts, 10 amounts, 5 doubles and 5 integers, which makes the 73
// columns of XsmxColumns. A field added to the record needs a value here as well, or its round
// trip goes untested.
TEST_P(DeskAccountDbTest, EveryColumnGoesToItsPlaceAndBack)
{
    TDeskAccountData line;
    // Distinct values everywhere, so a column written in the wrong place shows.
    int n = 0;
    // Texts run from 值1' to 值53'. The Chinese character tests the encoding, and the apostrophe
    // would break a statement that pasted the value in unescaped.
    for (QString* text : {&line.strOddNumbers,
                          &line.strStartTime,
                          &line.strCheckoutTime,
                          &line.strSerialNumber,
                          &line.strDeskName,
                          &line.strProductNo,
                          &line.strBarCode,
                          &line.strProductName,
                          &line.strename,
                          &line.strUnit,
                          &line.strFlavor,
                          &line.strServiceMark,
                          &line.strPriceMode,
                          &line.strIsDiscount,
                          &line.strLargeClass,
                          &line.strInClass,
                          &line.strSmallClass,
                          &line.strMemberNo,
                          &line.strMemberCardCode,
                          &line.strCashierNo,
                          &line.strCashierName,
                          &line.strServicerNo,
                          &line.strServicerName,
                          &line.strMachineNo,
                          &line.strFlag,
                          &line.strRetreatReason,
                          &line.strGuestInfo,
                          &line.strMethodPayment,
                          &line.strIsCommission,
                          &line.strKitchenPrinting,
                          &line.strOrderMachine,
                          &line.strOrderName,
                          &line.strRemarks,
                          &line.strOrderRemarks,
                          &line.strOrderTime,
                          &line.strbs1,
                          &line.strbs2,
                          &line.strbs3,
                          &line.strWarehouseNo,
                          &line.strBranchName,
                          &line.strBranchPwd,
                          &line.strReturnPut,
                          &line.strMaterialCalculation,
                          &line.strbz1,
                          &line.strbz2,
                          &line.strbz3,
                          &line.strbz4,
                          &line.strbz5,
                          &line.strbz6,
                          &line.strbz7,
                          &line.strbz8,
                          &line.strbz9,
                          &line.strbz10})
        *text = QStringLiteral("值%1'").arg(++n);
    int k = 0;
    // Steps of 10001 units keep the amounts apart: 22346, 32347 and so on.
    for (Currency* amount : {&line.douPrice, &line.douMoney, &line.douDiscountMoney, &line.douDiscountYHMoney,
                             &line.douAfterDiscountPrice, &line.douPaidIn, &line.douCostPrice,
                             &line.douCommissionMoney, &line.doubf2, &line.doubf3})
        *amount = Currency::fromUnits(12345 + 10001 * ++k);
    // These fractions have an exact binary form, so comparing them for equality after the round
    // trip is sound.
    line.douNumber = 2.25;
    line.douDiscountRate = 87.5;
    line.douGuestNumber = 6;
    line.douIntegralMulti = 1.5;
    line.doubf1 = 0.75;
    line.intWaterNo = 12;
    line.intCheckout = 1;
    line.intKitchenPrintingTimes = 3;
    line.intIsOrder = 1;
    line.intOrderTimes = 4;

    // Appending may write a daily number into its argument, so a copy is passed and the original
    // stays available for comparison.
    TDeskAccountData written = line;
    auto zj = AppendDeskAccountLine(written);
    ASSERT_TRUE(zj.ok()) << zj.message().toStdString();
    EXPECT_EQ(written, line); // it had its daily number already
    EXPECT_EQ(readLine(zj.value()), line);
    // IsSelected lies outside the record and is read separately. The fallback of -1 keeps a failed
    // query from passing as the expected 0.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("select IsSelected from xsmx where zj = ?"), {zj.value()},
                              QStringLiteral("IsSelected"))
                  .valueOr(-1),
              0);

    // The current-line values carry the same line.
    SetGxsmx(line);
    const TDeskAccountData again = GxsmxLine();
    EXPECT_EQ(again.strOrderRemarks, line.strOrderRemarks);
    EXPECT_EQ(again.douPaidIn, line.douPaidIn);
    EXPECT_EQ(again.strbs1, line.strbs1);
    EXPECT_TRUE(again.strbz9.isEmpty()); // past OrderRemarks only the set-meal link is carried
}

// Rows pile up from step to step, so each expected number reflects all rows added so far. The next
// number is the highest of the day plus one, kept at five digits: 00041 gives 00042, the later
// 00009 changes nothing, and 99999 runs over to 00000.
TEST_P(DeskAccountDbTest, DailyNumberCountsTodaysLinesOnly)
{
    struct Step
    {
        const char* startTime; // a line added before asking; empty for none
        const char* bz9;
        const char* expected;
    } steps[] = {
        {"", "", "00001"},                         // a day without lines
        {"2024-03-01 23:59:59", "00077", "00001"}, // yesterday's last second
        {"2024-03-02 00:00:00", "00041", "00042"}, // today's first second
        {"2024-03-02 23:59:59", "00009", "00042"}, // the highest by text
        {"2024-03-03 00:00:00", "00500", "00042"}, // tomorrow
        {"2024-03-02 12:00:00", "99999", "00000"},
    };
    for (const Step& step : steps) {
        if (*step.startTime)
            addDayLine(step.startTime, step.bz9);
        auto next = GetBz9FromAuto();
        ASSERT_TRUE(next.ok()) << next.message().toStdString();
        EXPECT_EQ(next.value(), QString::fromLatin1(step.expected)) << step.startTime;
    }
    // A new bill after 99999 starts again at 00001; a bill with lines keeps its own.
    EXPECT_EQ(TakeBillDailyNumber(QStringLiteral("00025")).valueOr({}), QStringLiteral("00001"));
    // Bill 99991 owns several rows with different numbers by now; the highest one is returned.
    EXPECT_EQ(TakeBillDailyNumber(QStringLiteral("99991")).valueOr({}), QStringLiteral("99999"));

    // After midnight only the new day counts.
    Clock::setFixed(QDateTime(QDate(2024, 3, 3), QTime(0, 0)));
    // The row dated 3 March with 00500 is the one that counts now, and the 99999 of the day before
    // has no influence.
    EXPECT_EQ(GetBz9FromAuto().valueOr({}), QStringLiteral("00501"));
}

// Appends two lines to one bill and one to another, then checks the stored form of the first line
// field by field against the fixture's globals and dish().
TEST_P(DeskAccountDbTest, AFreshDishLineAndItsBillNumber)
{
    addDayLine("2024-03-02 09:00:00", "00041");
    TDeskAccountData first = NewDishLine(dish(), 3, LineText::ServeNow);
    auto firstKey = AppendDeskAccountLine(first);
    ASSERT_TRUE(firstKey.ok()) << firstKey.message().toStdString();
    TDeskAccountData second = NewDishLine(dish(), 1, QStringLiteral("等叫"));
    ASSERT_TRUE(AppendDeskAccountLine(second).ok());
    // NewDishLine takes the bill number from this global, so the change has to come before the
    // third line is built.
    GstrOddNumbers = QStringLiteral("00021");
    TDeskAccountData other = NewDishLine(dish(), 1, LineText::ServeNow);
    ASSERT_TRUE(AppendDeskAccountLine(other).ok());
    EXPECT_EQ(first.strbz9, QStringLiteral("00042"));
    EXPECT_EQ(second.strbz9, QStringLiteral("00042")); // the bill keeps the number of its first line
    EXPECT_EQ(other.strbz9, QStringLiteral("00043"));

    const TDeskAccountData stored = readLine(firstKey.value());
    EXPECT_EQ(stored, first);
    EXPECT_EQ(stored.strOddNumbers, QStringLiteral("000112"));
    EXPECT_EQ(stored.intWaterNo, 12);
    EXPECT_EQ(stored.strStartTime, QStringLiteral("2024-03-02 11:30:00"));
    // The line is not settled yet, hence no checkout time and a checkout mark of 0.
    EXPECT_TRUE(stored.strCheckoutTime.isEmpty());
    EXPECT_EQ(stored.douNumber, 3);
    EXPECT_EQ(stored.douMoney, money("37.5"));
    EXPECT_EQ(stored.douPaidIn, money("37.5"));
    // This is a price per unit, unlike the two amounts above it, which cover all three portions.
    EXPECT_EQ(stored.douAfterDiscountPrice, money("12.5"));
    EXPECT_EQ(stored.doubf3, money("12.5"));
    EXPECT_EQ(stored.douDiscountRate, 100);
    EXPECT_TRUE(stored.douDiscountMoney.isZero() && stored.douDiscountYHMoney.isZero());
    EXPECT_EQ(stored.strPriceMode, QStringLiteral("售价"));
    EXPECT_EQ(stored.strFlag, QStringLiteral("点菜"));
    EXPECT_EQ(stored.intCheckout, 0);
    EXPECT_EQ(stored.intIsOrder, 0);
    EXPECT_EQ(stored.strCashierName, QStringLiteral("张三"));
    EXPECT_EQ(stored.strServicerName, QStringLiteral("小李"));
    EXPECT_EQ(stored.douGuestNumber, 4);
    EXPECT_EQ(stored.strMachineNo, QStringLiteral("001"));
    EXPECT_EQ(stored.strOrderMachine, QStringLiteral("001前台"));
    // Cashier number and name joined by a bar.
    EXPECT_EQ(stored.strOrderName, QStringLiteral("0001|张三"));
    EXPECT_EQ(stored.intOrderTimes, 2);
    EXPECT_EQ(stored.strKitchenPrinting, QStringLiteral("厨房一"));
    EXPECT_TRUE(stored.strReturnPut.isEmpty() && stored.strbs1.isEmpty());
    EXPECT_EQ(LineKind(stored), TLineKind::Dish);
}

// Two threads append at the same moment, ten rounds in a row. If reading the highest number and
// storing the line were not one indivisible step, both could draw the same one.
TEST_P(DeskAccountDbTest, TwoTillsNeverDrawTheSameDailyNumber)
{
    constexpr int Rounds = 10;
    QStringList drawn;
    for (int round = 0; round < Rounds; ++round) {
        // Holds both threads back until the second has arrived, so that the appends overlap as
        // closely as possible.
        std::latch start(2);
        ResultOf<qint64> results[2] = {qint64(0), qint64(0)};
        TDeskAccountData lines[2];
        QThread* tills[2];
        for (int till = 0; till < 2; ++till) {
            lines[till] = NewDishLine(dish(), 1, LineText::ServeNow);
            // Gives every line a bill of its own, "10" and "20" in round 0, "11" and "21" in round
            // 1. Lines of one bill would share a number and prove nothing.
            lines[till].strOddNumbers = QStringLiteral("%1%2").arg(till + 1).arg(round);
            // Each worker thread has its own connection: two tills on one database.
            tills[till] = QThread::create([&, till] {
                start.arrive_and_wait();
                results[till] = AppendDeskAccountLine(lines[till]);
            });
            tills[till]->start();
        }
        for (QThread* till : tills) {
            // The threads use the latch, lines and results of this round by reference, so they
            // must end before the round does. Waiting also makes the results readable here and the
            // QThread fit for deletion.
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        for (int till = 0; till < 2; ++till) {
            ASSERT_TRUE(results[till].ok()) << results[till].message().toStdString();
            drawn.append(lines[till].strbz9);
        }
    }
    // Twenty appends must give 00001 to 00020 without a gap or a repeat. Which till got which
    // number is open, hence the sort; at a fixed width of five digits, text order equals numeric
    // order.
    QStringList expected;
    for (int i = 1; i <= 2 * Rounds; ++i)
        expected.append(QString::number(i).rightJustified(5, u'0'));
    drawn.sort();
    EXPECT_EQ(drawn, expected);
}

PELLAGO_ON_BOTH_ENGINES(DeskAccountDbTest);

} // namespace
