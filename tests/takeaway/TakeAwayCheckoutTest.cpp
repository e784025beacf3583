/*
 * Checks the stops a counter sale meets before checkout, and the counting of online orders for a
 * machine. Rows go straight into xsmx and the two order tables, then the routines run and the
 * values they return are compared. Times are chosen against the fixture's fixed clock, 2024-03-02
 * 11:30:00, so moving that clock changes which rows count as ahead, old or new. The order test is
 * one long sequence: the rows and the machine's stamp left by earlier steps decide the later
 * counts.
 */
#include "TakeAwayCheckout.h"

#include "Clock.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "TakeAwayFixture.h"
#include "TakeAwayWebOrders.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

class TakeAwayCheckoutTest : public TakeAwayDbTest
{
protected:
    // Writes a line of machine 002 that is already settled (Checkout 1) under another bill number.
    // It therefore never joins the open sale, yet the clock guard still has to see it.
    void lineStartingAt(const QString& startTime)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                 {QStringLiteral("OddNumbers"), QStringLiteral("StartTime"),
                                  QStringLiteral("MachineNo"), QStringLiteral("Checkout")},
                                 {QStringLiteral("0000002"), startTime, QStringLiteral("002"), 1}));
    }
    // The status holds Chinese text and needs fromUtf8, since fromLatin1 would turn each byte into
    // a character of its own and match nothing. Time and table number are plain ASCII.
    void selfOrder(const char* time, const char* status, const char* table)
    {
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("t_zz_order_records"),
            {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("tableNumber")},
            {QString::fromLatin1(time), QString::fromUtf8(status), QString::fromLatin1(table)}));
    }
    void outsideOrder(const char* time, const char* status, const char* type)
    {
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("t_wm_order_records"),
                         {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("orderType")},
                         {QString::fromLatin1(time), QString::fromUtf8(status), QString::fromUtf8(type)}));
    }
};

// Several cases break more than one rule at once, and the expected stop shows which check comes
// first. The empty sale also lacks the right, has a line ahead and no table, yet reports Empty;
// the sale without the right still has the last two problems and reports NoRight.
TEST_P(TakeAwayCheckoutTest, TheChecksRunInTheirOrderBeforeTheCheckout)
{
    // Passes as it stands: a sale with lines, the settle right at 1, and the table setting at 0,
    // so the empty table number does not matter.
    const TTakeAwayCheckoutInput ready{true, 1, QStringLiteral("007"), QStringLiteral("张三"), {}, 0};
    struct Case
    {
        const char* title;
        TTakeAwayCheckoutInput input;
        const char* lineStart; // a line of another till, null for none
        TCheckoutStop stop;
        QString text;
    } cases[] = {
        {"ready", ready, nullptr, TCheckoutStop::None, {}},
        {"an empty sale does nothing",
         {false, 0, {}, {}, {}, 1},
         "2024-03-05 00:00:00",
         TCheckoutStop::Empty,
         {}},
        {"no settle right",
         {true, 0, QStringLiteral("007"), QStringLiteral("张三"), {}, 1},
         "2024-03-05 00:00:00",
         TCheckoutStop::NoRight,
         QStringLiteral("007 - 张三没有结账权限！")},
        {"a line a day ahead", ready, "2024-03-03 11:30:00", TCheckoutStop::ClockSetBack,
         QStringLiteral("系统时间被恶意修改,请校准系统时间后重新进入!")},
        {"a line a second less than a day ahead", ready, "2024-03-03 11:29:59", TCheckoutStop::None, {}},
        {"no table with the table setting",
         {true, 1, {}, {}, QStringLiteral("  "), 1},
         nullptr,
         TCheckoutStop::NoTable,
         QStringLiteral("请输入桌号！")},
        {"a table with the table setting",
         {true, 1, {}, {}, QStringLiteral("A01"), 1},
         nullptr,
         TCheckoutStop::None,
         {}},
    };
    for (const Case& c : cases) {
        // A line ahead left by the previous case would stop the next one at the clock guard, so
        // each case starts with no lines.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        // The limit is exactly one day after the fixed clock and is included: 2024-03-03 11:30:00
        // stops the checkout, 11:29:59 lets it through. A table number of blanks only, as in a
        // later case, counts as none.
        if (c.lineStart)
            lineStartingAt(QString::fromLatin1(c.lineStart));
        auto check = CheckTakeAwayCheckout(c.input);
        ASSERT_TRUE(check.ok()) << c.title << check.message().toStdString();
        EXPECT_EQ(check.value().Stop, c.stop) << c.title;
        EXPECT_EQ(check.value().Text, c.text) << c.title;
    }
    EXPECT_EQ(CheckoutDeskText(QStringLiteral("A01"), QStringLiteral("一号")), QStringLiteral("A01|一号"));
    // Without a table number the text is empty, even when a table name is given; no lone "|" is
    // left.
    EXPECT_EQ(CheckoutDeskText({}, QStringLiteral("一号")), QString());
}

// The clock guard finds a line ahead through the StartTime index, whatever the planner would rather do on a
// small table.
TEST_P(TakeAwayCheckoutTest, TheClockGuardReadsOverTheStartTimeIndex)
{
    // The plan is taken for this copy of the query, so it tells something about ClockSetBack only
    // while both use the same condition and order.
    const QString sql =
        QStringLiteral("select StartTime from xsmx where StartTime >= ? order by StartTime limit 1");
    QString plan;
    if (engine() == DbEngine::SQLite) {
        // SQLite describes each step of the plan in the column "detail"; the steps are joined so
        // that the index name can be looked for in one text.
        auto rows =
            query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {QStringLiteral("2024-03-03 11:30:00")});
        for (rows->first(); !rows->eof(); rows->next())
            plan += rows->fieldString(QStringLiteral("detail"));
    } else {
        // PostgreSQL cannot prepare an EXPLAIN: it runs unprepared, with the value written in.
        QSqlQuery explain(DbConnection::forThisThread());
        // On a nearly empty table PostgreSQL would read the rows in sequence and never name the
        // index.
        ASSERT_TRUE(explain.exec(QStringLiteral("SET enable_seqscan = off")));
        ASSERT_TRUE(explain.exec(QStringLiteral("EXPLAIN ") +
                                 QString(sql).replace(u'?', QStringLiteral("'2024-03-03 11:30:00'"))))
            << explain.lastError().text().toStdString();
        while (explain.next())
            plan += explain.value(0).toString();
        // The setting lasts as long as the session, so it is put back for whatever uses this
        // thread's connection next.
        ASSERT_TRUE(explain.exec(QStringLiteral("SET enable_seqscan = on")));
    }
    // PostgreSQL folds unquoted names to lower case while SQLite reports them as they were
    // created, hence the comparison without case.
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_xsmx_starttime"), Qt::CaseInsensitive))
        << plan.toStdString();

    // The fallback is the opposite of what is expected, here and below, so a failed query cannot
    // pass as an answer.
    EXPECT_FALSE(ClockSetBack().valueOr(true));
    lineStartingAt(QStringLiteral("2024-03-04 08:00:00"));
    EXPECT_TRUE(ClockSetBack().valueOr(false));
}

// The counter counts only self-service orders for its own table, after the stamp and still waiting; the later
// kinds decide the page.
TEST_P(TakeAwayCheckoutTest, TheCounterCountsItsNewOnlineOrders)
{
    // Of the six self-service rows this one alone counts: it has the counter's table "0000", a
    // waiting status and a time after the stamp. The take-away and reservation rows below likewise
    // hold one waiting order and one already handled for each kind.
    selfOrder("2024-03-02 11:00:00", "待处理", "0000");
    selfOrder("2024-03-02 11:00:00", "待处理", "A01"); // another table: not the counter's
    selfOrder("2024-03-02 11:00:00", "店内拒单", "0000");
    selfOrder("2024-03-02 11:00:00", "店内就餐中", "0000");
    selfOrder("2024-03-02 11:00:00", "交易完成", "0000");
    selfOrder("2014-10-09 23:00:00", "待处理", "0000"); // before the first stamp
    outsideOrder("2024-03-02 11:00:00", "待处理", "外卖");
    outsideOrder("2024-03-02 11:00:00", "店内已送餐", "外卖");
    outsideOrder("2024-03-02 11:00:00", "待处理", "预订");
    outsideOrder("2024-03-02 11:00:00", "店内拒单", "预订");
    struct Case
    {
        const char* title;
        WebOrderSwitches switches;
        int selfHelp, takeAway, schedule, tab;
    } cases[] = {
        {"all off", {false, false, false}, 0, 0, 0, 7},
        {"self-service", {true, false, false}, 1, 0, 0, 2},
        {"take-away", {false, true, false}, 0, 1, 0, 1},
        {"reservations win", {true, true, true}, 1, 1, 1, 0},
        {"take-away after self-service", {true, true, false}, 1, 1, 0, 1},
    };
    // The 7 passed in is the page now open and comes back when nothing is counted. Otherwise
    // reservations (0) win over take-away (1), and take-away over self-service (2). A kind that is
    // switched off counts 0 although its waiting row exists.
    for (const Case& c : cases) {
        auto counts = CountCounterWebOrders(QStringLiteral("001"), c.switches, 7);
        ASSERT_TRUE(counts.ok()) << c.title << counts.message().toStdString();
        EXPECT_EQ(counts.value().selfHelp, c.selfHelp) << c.title;
        EXPECT_EQ(counts.value().takeAway, c.takeAway) << c.title;
        EXPECT_EQ(counts.value().schedule, c.schedule) << c.title;
        EXPECT_EQ(counts.value().webOrderTab, c.tab) << c.title;
    }

    // The button refuses with an open sale or nothing switched on; else the stamp moves a minute before now
    // and only later orders count.
    const WebOrderSwitches all{true, true, true};
    EXPECT_EQ(OpenCounterWebOrders(true, all, QStringLiteral("001")).message(), TakeAwayWebText::SaleOpen);
    EXPECT_EQ(OpenCounterWebOrders(false, {}, QStringLiteral("001")).message(),
              TakeAwayWebText::NothingSwitchedOn);
    // Neither refusal above has moved the stamp; it still has its first value.
    EXPECT_EQ(WebOrderStamp(QStringLiteral("001")).valueOr({}), QStringLiteral("2014-10-10 00:00:00"));
    ASSERT_TRUE(OpenCounterWebOrders(false, all, QStringLiteral("001")).ok());
    EXPECT_EQ(WebOrderStamp(QStringLiteral("001")).valueOr({}), QStringLiteral("2024-03-02 11:29:00"));
    // Half a minute after the new stamp of 11:29:00, so machine 001 counts this order and no
    // longer those of 11:00. Machine 002 is still on the first stamp and counts four: this one and
    // the three waiting since 11:00.
    selfOrder("2024-03-02 11:29:30", "待处理", "0000");
    auto later = CountCounterWebOrders(QStringLiteral("001"), all, 0);
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value().total(), 1);
    // Only self-service has something new, so its page is chosen over the 0 passed in.
    EXPECT_EQ(later.value().webOrderTab, 2);
    // Another machine keeps its own stamp.
    EXPECT_EQ(CountCounterWebOrders(QStringLiteral("002"), all, 0).valueOr({}).total(), 4);

    // Who keeps the order receiver running.
    EXPECT_TRUE(KeepsOrderReceiver(QStringLiteral("s"), QStringLiteral("001"), QStringLiteral("002")));
    // With "n" the two machine numbers must be equal; with "s" they may differ, as in the call
    // above.
    EXPECT_TRUE(KeepsOrderReceiver(QStringLiteral("n"), QStringLiteral("001"), QStringLiteral("001")));
    EXPECT_FALSE(KeepsOrderReceiver(QStringLiteral("n"), QStringLiteral("001"), QStringLiteral("002")));
}

// TEST_P only defines the test bodies; they need an instantiation to run, and engine() then tells
// which database a run is on.
PELLAGO_ON_BOTH_ENGINES(TakeAwayCheckoutTest);

} // namespace
