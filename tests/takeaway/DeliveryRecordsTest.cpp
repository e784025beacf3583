/*
 * Checks the numbering of bills and customers, the counter's move to its next bill after a
 * send-out, and the list of unpaid deliveries, all against database tables. The tests seed rows in
 * xsmx or kh, call the function and compare its return value or what the table then holds. Rows
 * stay for the length of a test, so a case that needs a clean start deletes them first, while the
 * water number steps rely on the rows piling up. The counter's current bill is also kept in a
 * global, which has to agree with the returned one.
 */
#include "DeliveryRecords.h"
#include "DeliverySendOut.h"

#include "DeliveryFixture.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QThread>

#include <latch>

namespace {

using DeliveryRecordsTest = DeliveryTest;

// Both kinds of daily number come from the bills' one numbering, so an online order after "99999" gets
// "00001" as the counter does; a bill that has a number keeps it. The counter's next bill counts only
// settled, held and sent-out lines of this machine.
TEST_P(DeliveryRecordsTest, TheNumbersAfterASendOut)
{
    const struct
    {
        const char* name;
        const char* highestToday; // bz9 of a line started today on another machine; empty: none
        const char* ownNumber;    // bz9 already on the bill's lines; empty: none
        const char* daily;
    } cases[] = {
        {"first of the day", "", "", "00001"},
        {"next", "00041", "", "00042"},
        {"after 99999", "99999", "", "00001"},
        {"the bill's own", "00041", "00007", "00007"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // An empty string starts with the terminating zero, so the case adds no line at all rather
        // than a line with an empty number.
        if (*c.highestToday) {
            CounterLine other;
            other.odd = QStringLiteral("00000059");
            // The line with the day's highest number belongs to machine 005, so the daily number
            // has to be sought over all machines, unlike the water number further down.
            other.machine = QStringLiteral("005");
            other.daily = QString::fromLatin1(c.highestToday);
            other.checkout = 1;
            addLine(other);
        }
        if (*c.ownNumber) {
            CounterLine own;
            // This is the bill the number is asked for below, so its own 00007 must win over 00041
            // + 1.
            own.odd = QStringLiteral("B1");
            own.daily = QString::fromLatin1(c.ownNumber);
            addLine(own);
        }
        for (DailyNumberKind kind : {DailyNumberKind::Counter, DailyNumberKind::Online}) {
            auto number = NextDailyNumber(kind, QStringLiteral("B1"));
            ASSERT_TRUE(number.ok()) << number.message().toStdString();
            EXPECT_EQ(number.value(), QString::fromLatin1(c.daily)) << c.name << " kind " << int(kind);
        }
    }

    // A line started yesterday does not count.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    CounterLine yesterday;
    // One second before the day the other rows use. Were the line counted, the answer would be
    // 00301 instead of 00001.
    yesterday.startTime = QStringLiteral("2024-04-30 23:59:59");
    yesterday.daily = QStringLiteral("00300");
    yesterday.checkout = 1;
    addLine(yesterday);
    // A failed call turns into an empty string here and so fails the comparison too.
    EXPECT_EQ(NextDailyNumber(DailyNumberKind::Online, QStringLiteral("B2")).valueOr({}),
              QStringLiteral("00001"));

    // Water numbers: none settled gives 1; open lines do not count; settled, held and sent-out lines do, of
    // this machine only.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    // The steps build on each other, as no line is deleted in between. A bill is the machine's
    // prefix 0000001 followed by the unpadded water number: after the settled 2 comes 3, giving
    // 00000013, after the held 5 comes 00000016, and after the sent-out 11 comes 000000112, one
    // character longer.
    const struct
    {
        int waterNo;
        int checkout;
        const char* bs3;
        const char* machine;
        const char* bill;
    } steps[] = {
        {0, 0, "", "001", "00000011"}, {4, 0, "", "001", "00000011"}, // open: not counted
        {7, 1, "", "005", "00000011"},                                // another machine
        {2, 1, "", "001", "00000013"}, {5, 0, "挂账", "001", "00000016"}, {11, 0, "送餐", "001", "000000112"},
    };
    for (const auto& s : steps) {
        if (s.waterNo > 0) {
            CounterLine line;
            line.odd = QStringLiteral("X") + QString::number(s.waterNo);
            line.waterNo = s.waterNo;
            line.checkout = s.checkout;
            line.bs3 = QString::fromUtf8(s.bs3);
            line.machine = QString::fromLatin1(s.machine);
            addLine(line);
        }
        auto next = AdvanceCounterAfterSendOut();
        ASSERT_TRUE(next.ok()) << next.message().toStdString();
        EXPECT_EQ(next.value().oddNumbers, QString::fromLatin1(s.bill)) << s.waterNo;
        // The function must set the global along with its return value, or the counter would go on
        // under the old bill.
        EXPECT_EQ(GstrFastFoodOddNumbers, QString::fromLatin1(s.bill));
    }
}

// A customer is found by name alone; a new one gets the next five-digit number.
TEST_P(DeliveryRecordsTest, ANewCustomerTakesTheNextNumber)
{
    // The blanks around name and phone must be gone from the stored row. Without the trimming, the
    // lookup of the bare name below would miss this customer and add a second one.
    TCustomer first;
    first.khNames = QStringLiteral("  李四 ");
    first.Tel = QStringLiteral(" 0571-1 ");
    auto added = AddDeliveryCustomer(first);
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    EXPECT_TRUE(added.value());
    EXPECT_EQ(rows(QStringLiteral("select SerialNumber, khNames, Tel, remarks from kh"), {},
                   {QStringLiteral("SerialNumber"), QStringLiteral("khNames"), QStringLiteral("Tel"),
                    QStringLiteral("remarks")}),
              QStringList{QStringLiteral("00001|李四|0571-1|")});

    TCustomer again = first;
    again.khNames = QStringLiteral("李四");
    again.Tel = QStringLiteral("999");
    // The fallback is true, so a failed call cannot pass for the false that means the customer was
    // already there.
    EXPECT_FALSE(AddDeliveryCustomer(again).valueOr(true));
    EXPECT_EQ(count(QStringLiteral("kh")), 1);

    // This leaves a gap after 00001. The next number follows the highest one, giving 00042, where
    // counting the two rows would give 00003.
    ASSERT_TRUE(InsertRecord(QStringLiteral("kh"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("khNames")},
                             {QStringLiteral("00041"), QStringLiteral("王五")}));
    TCustomer next;
    next.khNames = QStringLiteral("赵六");
    ASSERT_TRUE(AddDeliveryCustomer(next).valueOr(false));
    EXPECT_EQ(field(QStringLiteral("kh"), QStringLiteral("SerialNumber"), QStringLiteral("khNames = ?"),
                    {QStringLiteral("赵六")}),
              QStringLiteral("00042"));

    TCustomer blank;
    blank.khNames = QStringLiteral("   ");
    auto refused = AddDeliveryCustomer(blank);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), DeliveryText::NoCustomer);
}

// Two tills adding customers at the same moment, each on its own connection, give them two numbers.
TEST_P(DeliveryRecordsTest, TwoTillsAddingCustomersTakeTwoNumbers)
{
    // One round may happen to run the two threads one after the other, so the race is repeated
    // from an empty table.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from kh")));
        std::latch start(2);
        ResultOf<bool> added[2] = {false, false};
        QThread* tills[2];
        // The index is captured by value because the loop variable changes before the thread runs.
        // The rest is captured by reference and is used until the threads have been waited for.
        for (int i = 0; i < 2; ++i)
            tills[i] = QThread::create([&, i] {
                TCustomer customer;
                customer.khNames = QStringLiteral("客户") + QString::number(i);
                // Neither thread goes on until both have arrived, which brings the two calls as
                // close together as possible.
                start.arrive_and_wait();
                added[i] = AddDeliveryCustomer(customer);
            });
        for (QThread* till : tills)
            till->start();
        for (QThread* till : tills) {
            // A QThread must have finished before it is deleted, so the wait comes first. It gives
            // false after 30 seconds.
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        ASSERT_TRUE(added[0].ok() && added[1].ok())
            << added[0].message().toStdString() << added[1].message().toStdString();
        // Which till gets which number is left open, so just the sorted numbers are compared.
        EXPECT_EQ(rows(QStringLiteral("select SerialNumber from kh order by SerialNumber"), {},
                       {QStringLiteral("SerialNumber")}),
                  (QStringList{QStringLiteral("00001"), QStringLiteral("00002")}));
    }
}

// One row per unpaid delivery bill of this machine, oldest first, with the sums and the largest texts.
TEST_P(DeliveryRecordsTest, TheListGroupsThisMachinesUnpaidDeliveries)
{
    CounterLine a;
    a.odd = QStringLiteral("000000112");
    a.bs3 = QStringLiteral("送餐");
    a.startTime = QStringLiteral("2024-05-01 11:40:00");
    a.daily = QStringLiteral("00003");
    addLine(a);
    a.number = 2;
    a.price = QStringLiteral("8.5");
    addLine(a);
    // The third line is added inside the parameter list, and the key that addLine returns picks it
    // for the update. The bill now has quantities 1 + 2 + 2 = 5 and amounts 10 + 17 + 17 = 44.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set GuestInfo = ?, ServicerName = ? where zj = ?"),
                        {QStringLiteral("李四"), QStringLiteral("小张2"), addLine(a)}));
    // The other two lines get a shorter name. As text, 小张2 sorts after 小张 and is the one the list
    // must show.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("update xsmx set ServicerName = ? where OddNumbers = ? and ServicerName is null"),
        {QStringLiteral("小张"), a.odd}));

    CounterLine older = a;
    // As text this bill sorts after 000000112, so its place at the top of the list can come from
    // the earlier start time alone.
    older.odd = QStringLiteral("00000019");
    older.startTime = QStringLiteral("2024-05-01 10:00:00");
    older.number = 1;
    older.price = QStringLiteral("12");
    addLine(older);

    // The next three bills differ from the listed one in one condition apiece: settled, on another
    // machine, or not marked as sent out. Each must stay off the list for that reason alone.
    CounterLine paid = older;
    paid.odd = QStringLiteral("00000018");
    paid.checkout = 1;
    addLine(paid);
    CounterLine other = older;
    other.odd = QStringLiteral("00000059");
    other.machine = QStringLiteral("005");
    addLine(other);
    CounterLine open = older;
    open.odd = QStringLiteral("000000120");
    open.bs3.clear();
    addLine(open);

    TQuery list;
    OpenDeliveryList(list, GstrMachineNo);
    ASSERT_TRUE(list.active()) << list.lastError().toStdString();
    QStringList shown;
    for (list.first(); !list.eof(); list.next())
        shown.append(QStringList{
            list.fieldString(QStringLiteral("单号")),
            QString::number(list.fieldDouble(QStringLiteral("点餐数量"))),
            list.fieldMoney(QStringLiteral("金额合计")).toString(2),
            list.fieldMoney(QStringLiteral("实收合计")).toString(2),
            list.fieldString(QStringLiteral("客人信息")), list.fieldString(QStringLiteral("送餐人")),
            list.fieldString(QStringLiteral("日流水")), list.fieldString(QStringLiteral("送出时间"))}
                         .join(u'|'));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("00000019|1|12.00|12.00|||00003|2024-05-01 10:00:00"),
                           QStringLiteral("000000112|5|44.00|44.00|李四|小张2|00003|2024-05-01 11:40:00")}));
}

PELLAGO_ON_BOTH_ENGINES(DeliveryRecordsTest);

} // namespace
