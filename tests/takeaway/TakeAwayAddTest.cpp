/*
 * Checks how dishes and set meals become xsmx lines of the current takeaway sale, and how the
 * counter's search queries select them. The add tests go through the add functions, directly or by
 * fixture helpers, then read the sale back and compare it with the returned result. That result
 * says whether a tap merged into an existing line and gives the key of the line. The search tests
 * let a builder function fill a query, open it and compare the records it yields.
 */
#include "TakeAwayAdd.h"

#include "CounterNumbers.h"
#include "GlobalVal.h"
#include "TakeAwayFixture.h"
#include "TakeAwaySearch.h"

namespace {

using TakeAwayAddTest = TakeAwayDbTest;

// Checks one plain dish column by column, so a column that is added or filled differently shows up
// here first.
TEST_P(TakeAwayAddTest, ADishLineCarriesTheCountersColumns)
{
    GstrOddNumbers = QStringLiteral("dine-in bill"); // the board's context does not leak into the counter
    GstrOrderTime = QStringLiteral("2024-01-01 00:00:00");
    GintOrderTimes = 4;
    // The desk number and name given here come back as strSerialNumber and strDeskName of the
    // stored line.
    auto added = AddTakeAwayDish(CurrentTakeAwaySale(QStringLiteral("A01"), QStringLiteral("一号")),
                                 dish(QStringLiteral("01001")), TEntryMode::Order);
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    EXPECT_FALSE(added.value().Merged);
    EXPECT_EQ(added.value().StartTime, QStringLiteral("2024-03-02 11:30:00"));
    const QList<TDeskAccountData> lines = saleLines();
    ASSERT_EQ(lines.size(), 1);
    const TDeskAccountData& l = lines[0];
    // Some entries join several columns. Where the expected text is empty, this proves each of
    // them empty; elsewhere it also fixes their order, as in large, middle and small class.
    const std::pair<QString, QString> texts[] = {
        {l.strOddNumbers, QStringLiteral("00000011")},
        {l.strStartTime, QStringLiteral("2024-03-02 11:30:00")},
        {l.strCheckoutTime, QString()},
        {l.strSerialNumber, QStringLiteral("A01")},
        {l.strDeskName, QStringLiteral("一号")},
        {l.strProductNo, QStringLiteral("01001")},
        {l.strBarCode, QStringLiteral("B01001")},
        {l.strProductName, QStringLiteral("宫保鸡丁")},
        {l.strename, QStringLiteral("E01001")},
        {l.strUnit, QStringLiteral("份")},
        {l.strFlavor, QString()},
        {l.strServiceMark, QStringLiteral("正常")},
        {l.strPriceMode, QStringLiteral("售价")},
        {l.strIsDiscount, QStringLiteral("是")},
        {l.strLargeClass + l.strInClass + l.strSmallClass, QStringLiteral("热菜川菜炒菜")},
        {l.strMemberNo + l.strMemberCardCode, QString()},
        {l.strCashierNo + l.strCashierName, QStringLiteral("007张三")},
        {l.strServicerNo + l.strServicerName, QStringLiteral("12小李")},
        {l.strMachineNo, QStringLiteral("001")},
        {l.strFlag, QStringLiteral("点菜")},
        {l.strRetreatReason + l.strGuestInfo + l.strMethodPayment, QString()},
        {l.strIsCommission, QStringLiteral("是")},
        {l.strKitchenPrinting, QStringLiteral("厨房一")},
        {l.strOrderMachine, QStringLiteral("001前台")},
        {l.strOrderName, QStringLiteral("007|张三")},
        {l.strRemarks, QStringLiteral("快餐外卖")},
        {l.strOrderRemarks, QString()},
        {l.strOrderTime, QStringLiteral("2024-03-02 11:30:00")},
        {l.strbs1 + l.strbs2 + l.strbs3, QString()},
        {l.strbz9, QStringLiteral("00001")},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(l.intWaterNo, 1);
    EXPECT_EQ(l.douPrice, Money("20"));
    EXPECT_EQ(l.douNumber, 1);
    EXPECT_EQ(l.douMoney, Money("20"));
    EXPECT_EQ(l.douPaidIn, Money("20"));
    EXPECT_EQ(l.douAfterDiscountPrice, Money("20"));
    EXPECT_EQ(l.doubf3, Money("20"));
    EXPECT_EQ(l.douDiscountRate, 100);
    EXPECT_TRUE(l.douDiscountMoney.isZero() && l.douDiscountYHMoney.isZero() && l.doubf2.isZero());
    EXPECT_EQ(l.douCostPrice, Money("3"));
    EXPECT_EQ(l.douCommissionMoney, Money("0.5"));
    EXPECT_EQ(l.douIntegralMulti, 1.5);
    EXPECT_EQ(l.douGuestNumber, 0);
    // The global was set to 4 above, so 1 shows that the line does not take the board's value.
    EXPECT_EQ(l.intOrderTimes, 1);
    EXPECT_EQ(l.intCheckout + l.intIsOrder + l.intKitchenPrintingTimes, 0);
    // Looking the row up by the returned LineKey also proves that the key belongs to a stored
    // line.
    EXPECT_EQ(column(added.value().LineKey, QStringLiteral("IsSelected")), QStringLiteral("0"));
}

// What the second tap of a dish does to the sale.
TEST_P(TakeAwayAddTest, ARepeatedPlainDishMergesAndEverythingElseGetsALine)
{
    struct Case
    {
        const char* title;
        TEntryMode mode;
        // Runs without a where clause, which is enough because the sale holds just one line at
        // that moment.
        const char* change;  // made to the first line before the second tap; null for none
        QStringList soldOut; // dates the dish 01001 is sold out from
        int lines;           // after both taps
        // Describes the first line after both taps: doubled if they merged, otherwise still as the
        // first tap and the change left it.
        double firstNumber;
        const char* firstPaidIn;
        // When set, the first tap must fail with this text, and the second is not made.
        QString refusal = {}; // of the taps
    } cases[] = {
        {"repeats merge", TEntryMode::Order, nullptr, {}, 1, 2, "40"},
        {"a flavour", TEntryMode::Order, "update xsmx set Flavor = '少辣'", {}, 2, 1, "20"},
        {"a discount", TEntryMode::Order, "update xsmx set DiscountRate = 90, PaidIn = 18", {}, 2, 1, "18"},
        {"another price",
         TEntryMode::Order,
         "update xsmx set Price = 25, Money = 25, PaidIn = 25",
         {},
         2,
         1,
         "25"},
        {"a gift", TEntryMode::Order, "update xsmx set Flag = '赠送', PaidIn = 0", {}, 2, 1, "0"},
        {"returns never merge", TEntryMode::Return, nullptr, {}, 2, -1, "-20"},
        {"sold out today",
         TEntryMode::Order,
         nullptr,
         {QStringLiteral("2024-03-02")},
         0,
         0,
         "0",
         QStringLiteral("此菜品已经估清，不能再销售！")},
        {"sold out today, returned",
         TEntryMode::Return,
         nullptr,
         {QStringLiteral("2024-03-02")},
         2,
         -1,
         "-20"},
        {"sold out yesterday", TEntryMode::Order, nullptr, {QStringLiteral("2024-03-01")}, 1, 2, "40"},
    };
    for (const Case& c : cases) {
        // Both tables are emptied, since a sold-out entry left from one case would refuse the dish
        // in the next.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")) &&
                    ExecSql(QStringLiteral("delete from gqsp")));
        // Only an entry for the sale's own date, 2024-03-02, blocks an order. The entry for the
        // day before does not, and a return goes through even on the day itself.
        for (const QString& date : c.soldOut)
            soldOut(QStringLiteral("01001"), date);
        auto first = addDishToSale(QStringLiteral("01001"), c.mode);
        if (!c.refusal.isEmpty()) {
            ASSERT_FALSE(first.ok()) << c.title;
            EXPECT_EQ(first.message(), c.refusal) << c.title;
            // The refusal must come before anything is written.
            EXPECT_TRUE(saleLines().isEmpty()) << c.title;
            continue;
        }
        ASSERT_TRUE(first.ok()) << c.title << first.message().toStdString();
        if (c.change) {
            ASSERT_TRUE(ExecSql(QString::fromUtf8(c.change))) << c.title;
        }
        auto second = addDishToSale(QStringLiteral("01001"), c.mode);
        ASSERT_TRUE(second.ok()) << c.title << second.message().toStdString();
        // A single line after two taps can only mean a merge, so the returned flag has to agree
        // with the row count.
        EXPECT_EQ(second.value().Merged, c.lines == 1) << c.title;
        const QList<TDeskAccountData> lines = saleLines();
        ASSERT_EQ(lines.size(), c.lines) << c.title;
        // A merge gives number 2 and 40 paid for a dish of 20. In the other cases the first line
        // keeps its own values, such as 18 after the 90 % discount, so the second tap must not
        // touch it.
        EXPECT_EQ(lines[0].douNumber, c.firstNumber) << c.title;
        EXPECT_EQ(lines[0].douPaidIn, Money(c.firstPaidIn)) << c.title;
        if (c.lines == 1) {
            EXPECT_EQ(lines[0].douMoney, Money("40")) << c.title;
        }
        EXPECT_EQ(lines.last().strFlag, EntryModeText(c.mode)) << c.title;
        // A return is a line of its own with number -1. For an order the last line is either the
        // merged one with 2 or a new one with 1.
        EXPECT_EQ(lines.last().douNumber, c.mode == TEntryMode::Return ? -1
                                          : c.lines == 1               ? 2
                                                                       : 1)
            << c.title;
    }
    // A dish row without a name adds nothing.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    auto none = AddTakeAwayDish(CurrentTakeAwaySale(), TDishRow{}, TEntryMode::Order);
    // An empty dish row is not an error, so ok() alone does not prove that a line was added.
    // LineKey 0 is what tells the two apart.
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value().LineKey, 0);
    EXPECT_TRUE(saleLines().isEmpty());
}

// The head carries the price and the contents carry the cost, so summing the sale counts each only
// once.
TEST_P(TakeAwayAddTest, ASetMealExpandsIntoItsHeadAndDefaultContents)
{
    addSetMeal(QStringLiteral("01"), QStringLiteral("午市套餐"), "30");
    // The arguments after the product are the number per meal, whether it is a default content,
    // and the group it belongs to.
    addContent(QStringLiteral("01"), QStringLiteral("01001"), 1, true, QStringLiteral("1"));
    addContent(QStringLiteral("01"), QStringLiteral("01002"), 1, false,
               QStringLiteral("1")); // an alternative
    addContent(QStringLiteral("01"), QStringLiteral("01003"), 2, true, QStringLiteral("2"));
    // A default content whose product is unknown is still added, with what can be filled in
    // without the product's record.
    addContent(QStringLiteral("01"), QStringLiteral("09999"), 1, true, QStringLiteral("3")); // not in sp
    // Has a content but no default one, so it should expand to its head alone.
    addSetMeal(QStringLiteral("02"), QStringLiteral("空套餐"), "8");
    addContent(QStringLiteral("02"), QStringLiteral("01001"), 1, false);

    auto added = addSetMealToSale(QStringLiteral("01"));
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    EXPECT_EQ(added.value().DailyNumber, QStringLiteral("00001"));
    const QList<TDeskAccountData> lines = saleLines();
    // The head and three defaults. The alternative 01002 is left out.
    ASSERT_EQ(lines.size(), 4);
    const TDeskAccountData& head = lines[0];
    EXPECT_EQ(head.strProductNo, QStringLiteral("01"));
    EXPECT_EQ(head.strProductName, QStringLiteral("午市套餐"));
    EXPECT_EQ(head.strename, QStringLiteral("T01"));
    EXPECT_EQ(head.strUnit, QStringLiteral("套"));
    EXPECT_EQ(head.douPrice, Money("30"));
    EXPECT_EQ(head.douMoney, Money("30"));
    EXPECT_EQ(head.douPaidIn, Money("30"));
    EXPECT_EQ(head.doubf3, Money("30"));
    EXPECT_EQ(head.strPriceMode, QStringLiteral("套餐"));
    EXPECT_EQ(head.strLargeClass + head.strInClass + head.strSmallClass, QStringLiteral("套餐套餐套餐"));
    EXPECT_EQ(head.strIsDiscount, QStringLiteral("否"));
    EXPECT_EQ(head.strIsCommission, QStringLiteral("否"));
    EXPECT_EQ(head.douIntegralMulti, 2);
    // The head has no kitchen printer of its own; the dish 01001 below it does.
    EXPECT_TRUE(head.douCostPrice.isZero() && head.strBarCode.isEmpty() && head.strKitchenPrinting.isEmpty());
    // The mark is 套 followed by the digits of the order time, 2024-03-02 11:30:00, and three more
    // zeros. The contents repeat it, which ties them to this head.
    EXPECT_EQ(head.strbs1, QStringLiteral("套20240302113000000"));
    EXPECT_EQ(head.strRemarks, QStringLiteral("快餐外卖"));

    struct Content
    {
        const char* productNo;
        QString name;
        QString ename;
        double number;
        // The meal's number and the content's group, each followed by a bar: group 2 of meal 01
        // gives "01|2|".
        QString group;
        // The cost of one unit: 01003 is added twice per meal and still shows 3. The unknown
        // product has 0.
        const char* costPrice;
    } contents[] = {
        {"01001", QStringLiteral("宫保鸡丁(套)"), QStringLiteral("E01001"), 1, QStringLiteral("01|1|"), "3"},
        {"01003", QStringLiteral("米饭(套)"), QStringLiteral("E01003"), 2, QStringLiteral("01|2|"), "3"},
        {"09999", QStringLiteral("(套)"), QString(), 1, QStringLiteral("01|3|"), "0"},
    };
    // The keys are used in parallel with lines, so keys[i + 1] must belong to lines[i + 1]. The
    // offset skips the head.
    const QList<qint64> keys = saleKeys();
    for (int i = 0; i < 3; ++i) {
        const TDeskAccountData& l = lines[i + 1];
        const Content& c = contents[i];
        EXPECT_EQ(l.strProductNo, QString::fromLatin1(c.productNo));
        EXPECT_EQ(l.strProductName, c.name);
        EXPECT_EQ(l.strename, c.ename);
        EXPECT_EQ(l.douNumber, c.number);
        // The price of 30 stands on the head alone. An amount here would charge the guest twice.
        EXPECT_TRUE(l.douPrice.isZero() && l.douMoney.isZero() && l.douPaidIn.isZero() &&
                    l.douAfterDiscountPrice.isZero() && l.doubf3.isZero());
        EXPECT_EQ(l.douCostPrice, Money(c.costPrice));
        EXPECT_EQ(l.strPriceMode, QStringLiteral("套餐"));
        EXPECT_EQ(l.strIsDiscount, QStringLiteral("否"));
        EXPECT_EQ(l.douIntegralMulti, 0);
        EXPECT_EQ(l.strbs1, head.strbs1);
        EXPECT_EQ(l.strOrderTime, head.strOrderTime);
        EXPECT_EQ(l.strbz9, QStringLiteral("00001"));
        EXPECT_EQ(l.strFlag, QStringLiteral("点菜"));
        EXPECT_EQ(l.strRemarks, QStringLiteral("快餐外卖"));
        EXPECT_EQ(column(keys[i + 1], QStringLiteral("TcnrTh")), c.group);
    }
    EXPECT_EQ(lines[1].strKitchenPrinting, QStringLiteral("厨房一"));

    // Without default contents only the head; in return mode it is negative, and never merged.
    for (int tap = 0; tap < 2; ++tap)
        ASSERT_TRUE(addSetMealToSale(QStringLiteral("02"), TEntryMode::Return).ok());
    const QList<TDeskAccountData> after = saleLines();
    ASSERT_EQ(after.size(), 6);
    for (int i : {4, 5}) {
        EXPECT_EQ(after[i].strProductName, QStringLiteral("空套餐"));
        EXPECT_EQ(after[i].douNumber, -1);
        EXPECT_EQ(after[i].douPaidIn, Money("-8"));
        EXPECT_EQ(after[i].strFlag, QStringLiteral("退菜"));
    }
}

// A failure inside the add leaves no head without its contents, and takes no daily number.
TEST_P(TakeAwayAddTest, AFailedSetMealWritesNothing)
{
    addSetMeal(QStringLiteral("01"), QStringLiteral("午市套餐"), "30");
    // Without this table the contents cannot be read, so the add fails although the meal itself
    // exists.
    ASSERT_TRUE(ExecSql(QStringLiteral("drop table tcnr")));
    auto added = addSetMealToSale(QStringLiteral("01"));
    EXPECT_FALSE(added.ok());
    EXPECT_FALSE(added.message().isEmpty());
    EXPECT_TRUE(saleLines().isEmpty());
    // The next number is still the first one, so the failed add did not use it up.
    EXPECT_EQ(CounterDailyNumber(bill()).valueOr({}), QStringLiteral("00001"));
}

TEST_P(TakeAwayAddTest, QuickSearchIsLiteralWithoutCaseAndKeepsToTheMachine)
{
    addDish(QStringLiteral("02001"), QStringLiteral("Cola 100%"), "5", {}, QStringLiteral("KL"));
    // The fourth argument lists the machines that offer the dish, each ended by a semicolon. 02001
    // has an empty list and is offered on all of them.
    addDish(QStringLiteral("02002"), QStringLiteral("Cola_Zero"), "5", QStringLiteral("001;003;"));
    addDish(QStringLiteral("02003"), QStringLiteral("Cola's"), "5", QStringLiteral("002;"));
    // "0011;" contains 001 but not "001;", so this dish catches a filter that compares without the
    // separator.
    addDish(QStringLiteral("02004"), QStringLiteral("Colander"), "5", QStringLiteral("0011;"));
    addSetMeal(QStringLiteral("05"), QStringLiteral("可乐套餐"), "12", QStringLiteral("KLTC"));
    addSetMeal(QStringLiteral("06"), QStringLiteral("50%套餐"), "12");
    // The texts "%" and "_" are wildcards in SQL LIKE. Unescaped, either would match every dish,
    // while here each finds only the name that contains it. The quote finds nothing because Cola's
    // belongs to machine 002, but the query must still open.
    struct Case
    {
        const char* text;
        bool setMeals;
        QStringList found;
    } cases[] = {
        {"cola", false, {QStringLiteral("02001"), QStringLiteral("02002")}}, // 002; and 0011; are elsewhere
        {"%", false, {QStringLiteral("02001")}},
        {"_", false, {QStringLiteral("02002")}},
        {"'", false, {}},
        {"kl", false, {QStringLiteral("02001")}},
        {"b0200", false, {QStringLiteral("02001"), QStringLiteral("02002")}}, // the bar code
        {"kltc", true, {QStringLiteral("05")}},
        {"%", true, {QStringLiteral("06")}},
        {" t06 ", true, {QStringLiteral("06")}}, // the English name, trimmed
    };
    for (const Case& c : cases) {
        TQuery found;
        // Only the dish search takes a machine number; set meals are not filtered by machine.
        if (c.setMeals)
            SetCounterSetMealSearch(found, QString::fromUtf8(c.text));
        else
            SetCounterDishSearch(found, QString::fromUtf8(c.text), QStringLiteral("001"));
        ASSERT_TRUE(found.open().ok()) << c.text;
        QStringList numbers;
        for (found.first(); !found.eof(); found.next())
            numbers.append(
                found.fieldString(c.setMeals ? QStringLiteral("PackageNo") : QStringLiteral("ProductNo")));
        // The lists are compared in order, so the records must also arrive sorted as written in
        // the table.
        EXPECT_EQ(numbers, c.found) << c.text;
    }
    // The machine filter does not touch the statement's text: another machine finds its own.
    TQuery other;
    SetCounterDishSearch(other, QStringLiteral("cola"), QStringLiteral("002"));
    ASSERT_TRUE(other.open().ok());
    // Cola 100%, which has no machine list, and Cola's, which is listed for 002.
    EXPECT_EQ(other.recordCount(), 2);
    // The category strip and "全部".
    TQuery all;
    // The spaces around the word must be ignored. This query takes no machine, so the dishes of
    // machines 002 and 0011 count as well: four added here and three already there. The set meals
    // are not included.
    SetCounterDishes(all, QStringLiteral(" 全部 "));
    ASSERT_TRUE(all.open().ok());
    EXPECT_EQ(all.recordCount(), 7);
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so a test added above is
// covered on both engines without further registration.
PELLAGO_ON_BOTH_ENGINES(TakeAwayAddTest);

} // namespace
