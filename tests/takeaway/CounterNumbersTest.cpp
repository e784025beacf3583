/*
 * Tests how the take-away counter numbers its sales. A machine's next water number follows from
 * its stored lines, and the bill number is put together from the machine and that water number.
 * The daily number is shared by all bills of a day, shown before the sale has a line and taken by
 * its first one. The tests prepare rows in xsmx, ask for the next numbers or add dishes, and
 * compare; the last one lets two tills draw at the same time.
 */
#include "CounterNumbers.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "TakeAwayFixture.h"

#include <QThread>

#include <latch>

namespace {

using CounterNumbersTest = TakeAwayDbTest;

// The next number is one more than the highest water number among the machine's counting lines, or
// 1 if there are none. In the last group of other lines, 9 belongs to machine 002 and 12 to a
// dine-in line, so 4 is the highest and 5 comes next.
TEST_P(CounterNumbersTest, TheWaterNumberCountsSettledHeldAndSentOutLinesOfTheMachine)
{
    struct Line
    {
        const char* machine;
        int waterNo;
        int checkout;
        // An unsettled line counts when this holds 挂账 or 送餐; with neither it is passed over, as
        // the open line with number 9 shows.
        const char* bs3;
        // Marks a line as a counter sale. The one row that gives 堂食 instead must be ignored.
        const char* remarks = "快餐外卖";
    };
    struct Case
    {
        const char* title;
        std::vector<Line> lines;
        const char* machine;
        int waterNo;
        // The bill number is "0000", the machine number and the water number without padding:
        // machine 12 with 12 gives 00001212, and machine 001 with 100 gives 0000001100, so its
        // length varies.
        const char* bill;
    } cases[] = {
        {"first sale", {}, "001", 1, "00000011"},
        {"settled", {{"001", 3, 1, ""}}, "001", 4, "00000014"},
        {"held", {{"001", 3, 1, ""}, {"001", 5, 0, "挂账"}}, "001", 6, "00000016"},
        {"sent out", {{"001", 7, 0, "送餐"}}, "001", 8, "00000018"},
        {"open lines do not count", {{"001", 2, 1, ""}, {"001", 9, 0, ""}}, "001", 3, "00000013"},
        {"other machines and dine-in lines do not count",
         {{"002", 9, 1, ""}, {"001", 12, 1, "", "堂食"}, {"001", 4, 1, ""}},
         "001",
         5,
         "00000015"},
        {"a machine number of another length", {{"12", 11, 1, ""}}, "12", 12, "00001212"},
        {"no leading zeros beyond 0000", {{"001", 99, 1, ""}}, "001", 100, "0000001100"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty table, or the higher numbers of earlier cases would win.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        for (const Line& l : c.lines)
            addCounterLine(QString::fromLatin1(l.machine), l.waterNo, l.checkout, QString::fromUtf8(l.bs3),
                           QString::fromUtf8(l.remarks));
        auto next = NextCounterBill(QString::fromLatin1(c.machine));
        ASSERT_TRUE(next.ok()) << next.message().toStdString();
        EXPECT_EQ(next.value().WaterNo, c.waterNo) << c.title;
        EXPECT_EQ(next.value().OddNumbers, QString::fromLatin1(c.bill)) << c.title;
    }
    // The screen's start stores the machine's sale.
    GstrMachineNo = QStringLiteral("001");
    // Relies on the last case's line with number 99 still being in the table, hence 100 below.
    ASSERT_TRUE(AdvanceCounterBill().ok());
    EXPECT_EQ(GintFastFoodWaterNo, 100);
    EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("0000001100"));
}

// The sale shows the number it will take; its first line takes it, and every later line carries it.
TEST_P(CounterNumbersTest, TheFirstLineTakesTheDailyNumberTheSaleShows)
{
    struct Case
    {
        const char* title;
        const char* dayHighest; // the highest daily number of today's other bills, null for none
        const char* taken;
    } cases[] = {
        {"first of the day", nullptr, "00001"},
        {"after 00123", "00123", "00124"},
        {"after 99999", "99999", "00001"},
    };
    int water = 1;
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // Another bill of the same day, already settled, that holds the highest number so far. The
        // row from the day before has 50000, which would lead to 50001 if it were counted.
        if (c.dayHighest) {
            ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                     {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"),
                                      QStringLiteral("bz9"), QStringLiteral("Checkout")},
                                     {QStringLiteral("0001005"), QStringLiteral("2024-03-02 08:00:00"),
                                      QString::fromLatin1(c.dayHighest), 1}));
        }
        // Yesterday's numbers do not count.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xsmx"),
            {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"), QStringLiteral("bz9"),
             QStringLiteral("Checkout")},
            {QStringLiteral("0001004"), QStringLiteral("2024-03-01 23:59:59"), QStringLiteral("50000"), 1}));
        // A new water number gives each case a bill number of its own, so its sale starts without
        // a daily number.
        GintFastFoodWaterNo = ++water;
        GstrFastFoodOddNumbers = CounterBillNumber(QStringLiteral("001"), water);
        // Asking does not use the number up: the first dish below still gets the same one. After
        // 99999 the count starts again at 00001.
        EXPECT_EQ(CounterDailyNumber(bill()).valueOr({}), QString::fromLatin1(c.taken)) << c.title;
        auto first = addDishToSale(QStringLiteral("01001"));
        ASSERT_TRUE(first.ok()) << first.message().toStdString();
        EXPECT_EQ(first.value().DailyNumber, QString::fromLatin1(c.taken)) << c.title;
        auto second = addDishToSale(QStringLiteral("01002"));
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.value().DailyNumber, QString::fromLatin1(c.taken)) << c.title;
        for (const TDeskAccountData& line : saleLines())
            EXPECT_EQ(line.strbz9, QString::fromLatin1(c.taken)) << c.title;
        // Once the sale has lines, its own number is returned and not the next free one: still
        // 00124, not 00125.
        EXPECT_EQ(CounterDailyNumber(bill()).valueOr({}), QString::fromLatin1(c.taken)) << c.title;
    }
}

// Two tills start a sale at the same moment on their own connections: after 99998 one takes 99999, the other
// 00001, never the same number.
TEST_P(CounterNumbersTest, TwoTillsStartingSalesAtOnceGetTwoDailyNumbers)
{
    // With 99998 taken, the two draws fall on both sides of the wrap from 99999 to 00001.
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("xsmx"),
        {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"), QStringLiteral("bz9"),
         QStringLiteral("Checkout")},
        {QStringLiteral("0001005"), QStringLiteral("2024-03-02 08:00:00"), QStringLiteral("99998"), 1}));
    // Read once before the threads start; both use it without changing it.
    const TDishRow rice = dish(QStringLiteral("01003"));
    // Lets both threads go together, so that the two draws really compete.
    std::latch start(2);
    ResultOf<TTakeAwayAdded> results[2] = {TTakeAwayAdded{}, TTakeAwayAdded{}};
    QThread* tills[2];
    for (int till = 0; till < 2; ++till) {
        // The tills act as machines 001 and 002, each with water number 1, which makes two
        // separate bills: 00000011 and 00000021.
        const TTakeAwaySale sale{
            CounterBillNumber(QString::number(till + 1).rightJustified(3, u'0'), 1), 1, {}, {}};
        // Each thread has a connection of its own: two tills on one database.
        tills[till] = QThread::create([&, till, sale] {
            start.arrive_and_wait();
            results[till] = AddTakeAwayDish(sale, rice, TEntryMode::Order);
        });
        tills[till]->start();
    }
    for (QThread* till : tills) {
        // Both threads must be finished before their results are read; a draw that blocks fails
        // here after 30 seconds.
        ASSERT_TRUE(till->wait(30000));
        delete till;
    }
    QStringList drawn;
    for (const auto& result : results) {
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        drawn.append(result.value().DailyNumber);
    }
    // Sorting as text puts 00001 ahead of 99999, although 99999 is drawn first, and makes it
    // irrelevant which till got which.
    drawn.sort();
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("00001"), QStringLiteral("99999")}));
}

PELLAGO_ON_BOTH_ENGINES(CounterNumbersTest);

} // namespace
