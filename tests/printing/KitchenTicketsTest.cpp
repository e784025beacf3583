/*
 * Checks kitchen tickets at two levels. The plain tests feed hand-made lines and printer widths to
 * the planner and compare the plan as text, with no database. The parameterised tests store bill
 * lines in a shop database, queue their tickets, and read back the dyrw tasks, the rows kept with
 * them and the marks on the lines; the last one also runs the consumer against the fake printers
 * and reads the printed page. The kitchen mode decides the kind and number of tickets at both
 * levels.
 */
#include "KitchenTickets.h"
#include "PrintService.h"
#include "TicketShop.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// An order: two printers A (80) and B (58), a dish without a printer, one on a printer dyj does not know, a
// line sent before, and a set meal whose head prints on A and whose component prints on B.
QList<KitchenLine> order()
{
    return {
        {1, QStringLiteral("宫保鸡丁"), QStringLiteral("A"), QStringLiteral("热菜"), {}, true},
        {2, QStringLiteral("拍黄瓜"), QStringLiteral("B "), QStringLiteral("凉菜"), {}, true},
        {3, QStringLiteral("米饭"), QString(), QStringLiteral("主食"), {}, true},
        {4, QStringLiteral("水煮鱼"), QStringLiteral("X"), QStringLiteral("热菜"), {}, true},
        {5, QStringLiteral("旧菜"), QStringLiteral("A"), QStringLiteral("热菜"), {}, false},
        {6, QStringLiteral("双人套餐"), QStringLiteral("A"), QStringLiteral("套餐"), QStringLiteral("套1"),
         true},
        {7, QStringLiteral("例汤(套)"), QStringLiteral("B"), QStringLiteral("汤"), QStringLiteral("套1"),
         true},
        {8, QStringLiteral("凉拌木耳"), QStringLiteral("A"), QStringLiteral("凉菜"), {}, true},
    };
}

// Flattens a plan to one string per ticket, such as 厨打一菜一单 cf80 A [1] x1, so that a comparison
// also covers the order of the tickets and of the lines within them.
QStringList describe(const KitchenPlan& plan)
{
    QStringList out;
    for (const KitchenTicket& t : plan.tickets) {
        QStringList keys;
        for (qint64 zj : t.lines)
            keys.append(QString::number(zj));
        out.append(
            QStringLiteral("%1 %2%3 %4 [%5] x%6")
                .arg(t.printType, t.base, t.width, t.printer, keys.join(u','), QString::number(t.copies)));
    }
    return out;
}

TEST(KitchenPlanTest, EachModeGivesEachPrinterItsLines)
{
    const QHash<QString, QString> widths{{QStringLiteral("A"), QStringLiteral("80")},
                                         {QStringLiteral("B"), QStringLiteral("58")}};
    const QStringList perDish{
        QStringLiteral("厨打一菜一单 cf80 A [1] x1"), QStringLiteral("厨打一菜一单 cf58 B [2] x1"),
        QStringLiteral("厨打一菜一单 cf80 A [6] x1"), QStringLiteral("厨打一菜一单 cf58 B [7] x1"),
        QStringLiteral("厨打一菜一单 cf80 A [8] x1")};
    // The printer's dishes by class, then the set-meal lines within the printer's range; the line sent before
    // stays off.
    const QStringList perPrinter{QStringLiteral("厨打一桌一单 cfyzyd80 A [8,1,6,7] x1"),
                                 QStringLiteral("厨打一桌一单 cfyzyd58 B [2,6,7] x1")};
    const auto twice = [](QStringList tickets) {
        for (QString& t : tickets)
            t.replace(QStringLiteral("x1"), QStringLiteral("x2"));
        return tickets;
    };
    // Modes 0 and 1 give one ticket per dish or per printer, 2 and 3 the same with two copies, and
    // 4 both kinds, the dishes' tickets first.
    const struct
    {
        int mode;
        QStringList tickets;
    } cases[] = {
        {0, perDish}, {1, perPrinter}, {2, twice(perDish)}, {3, twice(perPrinter)}, {4, perDish + perPrinter},
    };
    for (const auto& c : cases) {
        auto plan = PlanKitchenTickets(order(), widths, c.mode);
        ASSERT_TRUE(plan.ok()) << c.mode;
        EXPECT_EQ(describe(plan.value()), c.tickets) << "mode " << c.mode;
        // The line without a printer is sent without a ticket; the one on an unknown printer is not sent.
        EXPECT_EQ(plan.value().sent, (QList<qint64>{1, 2, 3, 6, 7, 8})) << c.mode;
        EXPECT_EQ(plan.value().unrouted, QList<qint64>{4}) << c.mode;
    }
    // The neighbours of the valid range 0 to 4 fail as a whole, with the mode number in the
    // message, instead of falling back to some other mode.
    for (int mode : {-1, 5}) {
        auto plan = PlanKitchenTickets(order(), widths, mode);
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.message(), QStringLiteral("厨打模式%1无效，菜品没有送厨").arg(mode));
    }
}

// The one line has the class 全部 and yields no ticket in mode 1, but its key must still be listed
// as sent.
TEST(KitchenPlanTest, APrinterWithOnlySetMealClassesGetsNoEmptyTicket)
{
    const QList<KitchenLine> lines{
        {1, QStringLiteral("整桌"), QStringLiteral("A"), QStringLiteral("全部"), {}, true}};
    auto plan = PlanKitchenTickets(lines, {{QStringLiteral("A"), QStringLiteral("80")}}, 1);
    ASSERT_TRUE(plan.ok());
    EXPECT_TRUE(plan.value().tickets.isEmpty());
    EXPECT_EQ(plan.value().sent, QList<qint64>{1});
}

class KitchenTicketsTest : public TicketShopTest
{
protected:
    void SetUp() override
    {
        TicketShopTest::SetUp();
        // A fatal failure or a skip in the base returns only from the base's own SetUp, so it has
        // to be looked at here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        addPrinter(QStringLiteral("热菜间"), QStringLiteral("80"));
        addPrinter(QStringLiteral("凉菜间 "), QStringLiteral("58"));
    }
};

TEST_P(KitchenTicketsTest, QueuesEveryTicketWithItsRowsAndMarksTheLinesSent)
{
    const qint64 hot =
        addLine({.name = QStringLiteral("宫保鸡丁"), .printer = QStringLiteral("热菜间"), .number = 2});
    const qint64 cold = addLine({.name = QStringLiteral("拍黄瓜"),
                                 .printer = QStringLiteral("凉菜间"),
                                 .largeClass = QStringLiteral("凉菜")});
    const qint64 rice = addLine({.name = QStringLiteral("米饭")});
    const qint64 lost = addLine({.name = QStringLiteral("水煮鱼"), .printer = QStringLiteral("二楼厨房")});
    const qint64 before =
        addLine({.name = QStringLiteral("旧菜"), .printer = QStringLiteral("热菜间"), .isOrder = 1});
    // Same printer but another bill: it must not show up on the tickets of A1.
    addLine({.name = QStringLiteral("别桌的菜"),
             .printer = QStringLiteral("热菜间"),
             .odd = QStringLiteral("B7")});
    // A return tells the kitchen like an order does.
    const qint64 back = addLine({.name = QStringLiteral("拍黄瓜"),
                                 .printer = QStringLiteral("凉菜间"),
                                 .largeClass = QStringLiteral("凉菜"),
                                 .number = -1});

    auto queued = QueueKitchenTickets({QStringLiteral("A1"), 4, QString()});
    ASSERT_TRUE(queued.ok()) << queued.message().toStdString();
    // Three tickets by dish (hot, cold and the return) and two by printer make five; rice has no
    // printer and the fish names one that is not set up.
    EXPECT_EQ(queued.value().rows, 5);
    EXPECT_EQ(queued.value().notice,
              QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有送厨：水煮鱼(二楼厨房)"));
    EXPECT_EQ(taskSummaries(), (QStringList{QStringLiteral("厨打一菜一单|cf80.fr3|热菜间"),
                                            QStringLiteral("厨打一菜一单|cf58.fr3|凉菜间"),
                                            QStringLiteral("厨打一菜一单|cf58.fr3|凉菜间"),
                                            QStringLiteral("厨打一桌一单|cfyzyd80.fr3|热菜间"),
                                            QStringLiteral("厨打一桌一单|cfyzyd58.fr3|凉菜间")}));
    EXPECT_EQ(kept(0, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("宫保鸡丁")});
    EXPECT_EQ(kept(1, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("拍黄瓜")});
    EXPECT_EQ(kept(2, 1, QStringLiteral("Number")), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(kept(3, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("宫保鸡丁")});
    // A return is not netted against the dish it takes back: the printer's ticket keeps both rows,
    // 1 and -1.
    EXPECT_EQ(kept(4, 1, QStringLiteral("Number")), (QStringList{QStringLiteral("1"), QStringLiteral("-1")}));
    for (auto q = tasks(); !q->eof(); q->next()) {
        EXPECT_EQ(q->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("A1"));
        EXPECT_EQ(q->fieldString(QStringLiteral("MachineNo")), QStringLiteral("02"));
        EXPECT_EQ(q->fieldString(QStringLiteral("StartTime")), QStringLiteral("2024-05-01 12:30:05"));
        EXPECT_EQ(q->fieldString(QStringLiteral("Parameters")), QString());
        EXPECT_EQ(q->fieldInteger(QStringLiteral("PrintMark")), 0);
        for (int slot = 2; slot <= 5; ++slot)
            EXPECT_EQ(q->fieldString(QStringLiteral("Search") + QString::number(slot)), QString());
    }

    // Rice is marked and counted although nothing is queued for it, while the fish stays at 0 so
    // that a later click can still send it.
    const struct
    {
        qint64 line;
        const char* isOrder;
        const char* times;
    } lines[] = {{hot, "1", "1"},  {cold, "1", "1"},   {rice, "1", "1"},
                 {lost, "0", "0"}, {before, "1", "0"}, {back, "1", "1"}};
    for (const auto& l : lines) {
        EXPECT_EQ(lineField(l.line, QStringLiteral("IsOrder")), QString::fromUtf8(l.isOrder)) << l.line;
        EXPECT_EQ(lineField(l.line, QStringLiteral("KitchenPrintingTimes")), QString::fromUtf8(l.times))
            << l.line;
    }

    // A second click finds only the line that could not be routed.
    auto again = QueueKitchenTickets({QStringLiteral("A1"), 4, QString()});
    ASSERT_TRUE(again.ok());
    // The four lines marked by the first call are skipped, so no dish is queued twice.
    EXPECT_EQ(again.value().rows, 0);
    EXPECT_FALSE(again.value().notice.isEmpty());
}

// Mode 7 must fail before the first write: no task, and the line still unsent. With the business
// mode kc the tickets are queued but IsOrder and KitchenPrintingTimes are left alone.
TEST_P(KitchenTicketsTest, FastFoodCounterQueuesButLeavesLinesUnsentAndABadModeTouchesNothing)
{
    const qint64 line = addLine({.name = QStringLiteral("宫保鸡丁"), .printer = QStringLiteral("热菜间")});
    auto bad = QueueKitchenTickets({QStringLiteral("A1"), 7, QString()});
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(taskSummaries().isEmpty());
    EXPECT_EQ(lineField(line, QStringLiteral("IsOrder")), QStringLiteral("0"));

    auto counter = QueueKitchenTickets({QStringLiteral("A1"), 2, QStringLiteral("kc")});
    ASSERT_TRUE(counter.ok()) << counter.message().toStdString();
    EXPECT_EQ(taskSummaries(), (QStringList{QStringLiteral("厨打一菜一单|cf80.fr3|热菜间"),
                                            QStringLiteral("厨打一菜一单|cf80.fr3|热菜间")}));
    EXPECT_EQ(lineField(line, QStringLiteral("IsOrder")), QStringLiteral("0"));
    EXPECT_EQ(lineField(line, QStringLiteral("KitchenPrintingTimes")), QStringLiteral("0"));
}

// The print service's "厨打下单" takes the bill of its edit and the caller's business mode.
TEST_P(KitchenTicketsTest, ThePrintServiceButtonQueuesTheBillOfItsEdit)
{
    const qint64 line = addLine({.name = QStringLiteral("宫保鸡丁"), .printer = QStringLiteral("热菜间")});
    GintKitchenMode = 0;
    PrintServiceInput input;
    // The blanks around the number must not keep the bill A1 from being found.
    input.eddh = QStringLiteral(" A1 ");
    BusinessModeTag = QStringLiteral("kc");
    ASSERT_TRUE(RunPrintRoutine(QStringLiteral("bcf"), input).ok());
    EXPECT_EQ(taskSummaries(), QStringList{QStringLiteral("厨打一菜一单|cf80.fr3|热菜间")});
    EXPECT_EQ(lineField(line, QStringLiteral("IsOrder")), QStringLiteral("0"));
    // The kc run left the line unsent, so this run queues it once more, which makes two tasks, and
    // now marks it.
    BusinessModeTag = QStringLiteral("zc");
    ASSERT_TRUE(RunPrintRoutine(QStringLiteral("bcf"), input).ok());
    EXPECT_EQ(taskSummaries().size(), 2);
    EXPECT_EQ(lineField(line, QStringLiteral("IsOrder")), QStringLiteral("1"));
}

TEST_P(KitchenTicketsTest, ATicketPrintsTheLineAsItWasQueuedAndTracesWhenAsked)
{
    // The trace is read from Ombrix/debug.txt below, so the folder is created before the tickets
    // are queued.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Ombrix")));
    const qint64 line = addLine({.name = QStringLiteral("宫保鸡丁"),
                                 .printer = QStringLiteral("热菜间"),
                                 .number = 2,
                                 .flavor = QStringLiteral("微辣")});
    ASSERT_TRUE(QueueKitchenTickets({QStringLiteral("A1"), 0, QString()}).ok());
    // The dish moves to another table before the kitchen printer gets to it.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET OddNumbers = ?, DeskName = ? WHERE zj = ?"),
                        {QStringLiteral("B7"), QStringLiteral("包间2"), line}));
    printers.addQueue(QStringLiteral("kitchen1"), QStringLiteral("热菜间"));
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.printed().size(), 1) << Describe(tick);
    // The page shows the old table and bill, 大厅1号 and A1, not 包间2 and B7, because the ticket
    // prints the rows kept when it was queued and not the line as it now stands.
    EXPECT_EQ(consumer.printedPages().value(0).textLines(),
              (QStringList{QStringLiteral("大厅1号"), QStringLiteral("单号:A1"), QStringLiteral("----"),
                           QStringLiteral("宫保鸡丁 2份"), QStringLiteral("口味:微辣"),
                           QStringLiteral("起叫方式:正常"), QStringLiteral("备注:"), QStringLiteral("点菜"),
                           QStringLiteral("----"), QStringLiteral("2024-05-01 12:30:05")}));
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("Ombrix/debug.txt")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("厨打下单点菜---2024-05-01 12:30:05:250----01")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("----06")));
}

PELLAGO_ON_BOTH_ENGINES(KitchenTicketsTest);

} // namespace
