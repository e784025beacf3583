/*
 * Runs the ticket queueing functions against a test database and follows their output to paper.
 * The usual path is to add order lines, call a Queue function, check the task it wrote and the
 * rows kept with it, then let consumer.tick print it and read the page text back. Tasks wait in
 * the queue until printers.addQueue installs a queue for their printer, so many cases install it
 * late to show that the kept rows, not the live order, are printed. The cases share the fixture's
 * printers, classes, fixed clock and global settings, and several change those settings or the
 * clock before queueing.
 */
#include "QueuedTickets.h"
#include "PdfText.h"
#include "TicketShop.h"
#include "cfdyfrm.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Adds to the shop fixture what tickets depend on: printers with paper widths, dish classes and
// rounding settings. The expected template names, dish order and amounts below all rest on these
// values.
class QueuedTicketsTest : public TicketShopTest
{
protected:
    // Later inserts need the database that the base SetUp prepares, so the base runs first.
    void SetUp() override
    {
        TicketShopTest::SetUp();
        // GoogleTest's skip and fatal assertions only leave the function they are in, so a skip or
        // failure in the base SetUp would otherwise carry on here without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The width picks the template: a hurry ticket for 热菜间 becomes cc80.fr3 and a fast-food
        // bill for 前台 becomes kcjzd58.fr3. The bill printers that a case adds per table carry
        // their own width, which may differ from the one here.
        addPrinter(QStringLiteral("热菜间"), QStringLiteral("80"));
        addPrinter(QStringLiteral("前台"), QStringLiteral("58"));
        // The order of these two inserts matters: the dish check list sorts by class, so 凉菜 dishes
        // are expected before 热菜 dishes even when their lines were added later.
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("dl"), {QStringLiteral("LargeClass")}, {QStringLiteral("凉菜")}));
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("dl"), {QStringLiteral("LargeClass")}, {QStringLiteral("热菜")}));
        // A small class with an empty InClass. The dish check list leaves out its large class 杂项,
        // which the 纸巾 line relies on.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xl"),
            {QStringLiteral("SmallClass"), QStringLiteral("InClass"), QStringLiteral("LargeClass")},
            {QStringLiteral("纸巾"), QStringLiteral(""), QStringLiteral("杂项")}));
        // These are process-wide globals that a case may change, as the pre-bill case does with
        // one decimal, so each case starts again from the same rounding.
        GintAccurate = 0;
        GintCalculationMethod = 0;
    }

    // Builds a line that has a kitchen printer and is already sent (isOrder 1). It only returns
    // the line; the caller passes it to addLine, often after changing a few fields.
    TestLine sent(const QString& name, const QString& largeClass = QStringLiteral("热菜"))
    {
        return {.name = name, .printer = QStringLiteral("热菜间"), .largeClass = largeClass, .isOrder = 1};
    }
};

TEST_P(QueuedTicketsTest, HurryTicketsGoToTheLinesStillToServe)
{
    // Three ordered and one returned (bf1) leave 2 to cook. The line is also on hold (等叫), and the
    // quote in its product number must survive the database lookup.
    const qint64 held = addLine({.name = QStringLiteral("水煮鱼"),
                                 .printer = QStringLiteral("热菜间"),
                                 .number = 3,
                                 .isOrder = 1,
                                 .bf1 = 1,
                                 .serviceMark = QStringLiteral("等叫"),
                                 .productNo = QStringLiteral("O'01")});
    // No kitchen printer: a hurry for the whole order counts this line but makes no ticket for it
    // and does not name it in the notice.
    const qint64 noPrinter = addLine({.name = QStringLiteral("米饭"), .isOrder = 1});
    // Ordered 2 and returned 2, so nothing is left to hurry and its count stays 0.
    const qint64 returned = addLine({.name = QStringLiteral("拍黄瓜"),
                                     .printer = QStringLiteral("热菜间"),
                                     .number = 2,
                                     .isOrder = 1,
                                     .bf1 = 2});
    const qint64 served = addLine({.name = QStringLiteral("例汤"),
                                   .printer = QStringLiteral("热菜间"),
                                   .isOrder = 1,
                                   .serviceMark = QStringLiteral("已上")});
    const qint64 unsent = addLine({.name = QStringLiteral("凉拌木耳"), .printer = QStringLiteral("热菜间")});
    // 二楼 is not among the printers from SetUp, so the line cannot be routed: it is named in the
    // notice and not counted as hurried.
    const qint64 lost = addLine({.name = QStringLiteral("烤鸭"),
                                 .printer = QStringLiteral("二楼"),
                                 .isOrder = 1,
                                 .productNo = QStringLiteral("02")});

    // With a product number only that dish is hurried, so one ticket results although other lines
    // are still to be served.
    auto one = QueueHurryTickets({QStringLiteral("A1"), QStringLiteral("O'01")});
    ASSERT_TRUE(one.ok()) << one.message().toStdString();
    EXPECT_EQ(taskSummaries(), QStringList{QStringLiteral("单品催菜|cc80.fr3|热菜间")});
    // Hurrying a dish on hold also releases it: 等叫 becomes 正常.
    EXPECT_EQ(lineField(held, QStringLiteral("ServiceMark")), QStringLiteral("正常"));

    // Without a product number the whole order is hurried. rows counts the tickets, which is 1
    // here, as 米饭 has no printer, 烤鸭 has an unknown one and the others are returned, served or
    // unsent.
    auto all = QueueHurryTickets({QStringLiteral("A1"), std::nullopt});
    ASSERT_TRUE(all.ok()) << all.message().toStdString();
    EXPECT_EQ(all.value().rows, 1);
    EXPECT_EQ(all.value().notice,
              QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有催菜：烤鸭(二楼)"));
    // The arguments of kept are the task's position in the queue, from 0, the number of the row
    // set stored with it, from 1, and the field to read. This is the second task's first row set.
    EXPECT_EQ(kept(1, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("水煮鱼")});
    // The held dish was in both hurries and so stands at 2; 米饭 was only in the second. Lines that
    // were skipped or could not be routed keep 0.
    const struct
    {
        qint64 line;
        const char* times;
    } lines[] = {{held, "2"}, {noPrinter, "1"}, {returned, "0"}, {served, "0"}, {unsent, "0"}, {lost, "0"}};
    for (const auto& l : lines)
        EXPECT_EQ(lineField(l.line, QStringLiteral("KitchenPrintingTimes")), QString::fromUtf8(l.times))
            << l.line;

    // The hurry ticket shows what is left to cook of a partly returned line.
    printers.addQueue(QStringLiteral("hot"), QStringLiteral("热菜间"));
    // Both hurry tickets waited for this printer, so one kitchen tick prints the two of them.
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.printed().size(), 2) << Describe(tick);
    EXPECT_EQ(consumer.printedPages().value(0).textLines(),
              (QStringList{QStringLiteral("催菜"), QStringLiteral("大厅1号"), QStringLiteral("单号:A1"),
                           QStringLiteral("点菜员:小王"), QStringLiteral("----"),
                           QStringLiteral("水煮鱼 2份"), QStringLiteral("口味:"), QStringLiteral("----"),
                           QStringLiteral("2024-05-01 12:30:05")}));
}

TEST_P(QueuedTicketsTest, DishCheckListNeedsTheTablesPrinterAndKeepsItsDishes)
{
    const qint64 line = addLine(sent(QStringLiteral("宫保鸡丁")));
    // The table has no bill printer yet. That counts as success, but nothing is queued and the
    // line is not stamped in bz3, so it does not look listed.
    auto none = QueueDishCheckList({QStringLiteral("A1"), QStringLiteral("T01"), std::nullopt, true});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(taskSummaries().isEmpty());
    EXPECT_EQ(lineField(line, QStringLiteral("bz3")), QString());

    addBillPrinter(QStringLiteral("T01"), QStringLiteral("划菜单"), QStringLiteral("前台"),
                   QStringLiteral("58"));
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("划菜单"), QStringLiteral("传菜口"),
                   QStringLiteral("80"));
    // Same table but another kind of bill: a printer set up for 预结单 must not receive a 划菜单.
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("预结单"), QStringLiteral("别的"),
                   QStringLiteral("80"));
    addLine(sent(QStringLiteral("拍黄瓜"), QStringLiteral("凉菜")));
    // A second line of the same dish, which the list merges into one row with number 2.
    addLine(sent(QStringLiteral("宫保鸡丁")));
    addLine(sent(QStringLiteral("纸巾"), QStringLiteral("杂项")));
    // This line and the next must stay off the list: one was never sent to the kitchen, the other
    // is already settled.
    addLine({.name = QStringLiteral("还没下单")});
    addLine({.name = QStringLiteral("结过的"), .isOrder = 1, .checkout = 1});
    // The blanks around the table number are trimmed, so both 划菜单 printers of T01 are found and
    // each gets a task with the template for its own width.
    auto list = QueueDishCheckList({QStringLiteral("A1"), QStringLiteral(" T01 "), std::nullopt, true});
    ASSERT_TRUE(list.ok()) << list.message().toStdString();
    EXPECT_EQ(taskSummaries(), (QStringList{QStringLiteral("划菜单|dc58.fr3|前台"),
                                            QStringLiteral("划菜单|dc80.fr3|传菜口")}));
    // The stamp is the fixed clock down to milliseconds: 2024-05-01 12:30:05.250 gives
    // 20240501123005250.
    EXPECT_EQ(lineField(line, QStringLiteral("bz3")), QStringLiteral("20240501123005250"));
    // One row per dish, by the classes' order; the class whose small class has no middle class is left out.
    EXPECT_EQ(kept(0, 1, QStringLiteral("ProductName")),
              (QStringList{QStringLiteral("拍黄瓜"), QStringLiteral("宫保鸡丁")}));
    EXPECT_EQ(kept(0, 1, QStringLiteral("Number")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // A later list re-stamps the lines; the first one still prints its dishes.
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(12, 40, 0)));
    // Four tasks are now queued, two per list. Only 前台 gets a queue below, so the two for 传菜口 stay
    // unprinted and the tick reports 2.
    ASSERT_TRUE(QueueDishCheckList({QStringLiteral("A1"), QStringLiteral("T01"), std::nullopt, true}).ok());
    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    // Both lists on the installed printer print in one tick, the first one first.
    const PrintTick tick = consumer.tick(PrintTimer::Bill);
    ASSERT_EQ(tick.printed().size(), 2) << Describe(tick);
    // Page 0 belongs to the first list. Its total of 3 is one 拍黄瓜 plus two 宫保鸡丁.
    const QStringList text = consumer.printedPages().value(0).textLines();
    EXPECT_TRUE(text.contains(QStringLiteral("宫保鸡丁 2"))) << text.join(u'\n').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("数量合计:3")));
}

TEST_P(QueuedTicketsTest, DishCheckListLeavesOutDishesReturnedInFullUnlessNumZeroPrintIsSet)
{
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("划菜单"), QStringLiteral("前台"),
                   QStringLiteral("58"));
    addLine(sent(QStringLiteral("宫保鸡丁")));
    // A full return booked as its own line: 2 and -2 sum to 0 once the dish's lines are merged.
    TestLine fish = sent(QStringLiteral("水煮鱼"));
    fish.number = 2;
    addLine(fish);
    fish.number = -2;
    addLine(fish);
    // With dropZeroSums the fish disappears from the list; without it the fish stays as a row with
    // number 0.
    const struct
    {
        bool dropZeroSums;
        QStringList names, numbers;
    } cases[] = {
        {true, {QStringLiteral("宫保鸡丁")}, {QStringLiteral("1")}},
        {false,
         {QStringLiteral("宫保鸡丁"), QStringLiteral("水煮鱼")},
         {QStringLiteral("1"), QStringLiteral("0")}},
    };
    // One 划菜单 printer means one task per call, so the counter is also the position of the task
    // just queued.
    int task = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(
            QueueDishCheckList({QStringLiteral("A1"), QStringLiteral("T01"), std::nullopt, c.dropZeroSums})
                .ok());
        EXPECT_EQ(kept(task, 1, QStringLiteral("ProductName")), c.names) << c.dropZeroSums;
        EXPECT_EQ(kept(task, 1, QStringLiteral("Number")), c.numbers) << c.dropZeroSums;
        ++task;
    }
}

TEST_P(QueuedTicketsTest, DishCheckCopyListsOnePlacedBatchAndAFastFoodListAllOpenLines)
{
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("划菜单"), QStringLiteral("前台"),
                   QStringLiteral("58"));
    addBillPrinter(QStringLiteral("快餐"), QStringLiteral("划菜单"), QStringLiteral("前台"),
                   QStringLiteral("80"));
    // Two batches of the same order, told apart by bs2. Only the second batch's key is asked for
    // below, so 宫保鸡丁 must not appear.
    TestLine earlier = sent(QStringLiteral("宫保鸡丁"));
    earlier.bs2 = QStringLiteral("A120240501120000");
    addLine(earlier);
    TestLine batch = sent(QStringLiteral("水煮鱼"));
    batch.bs2 = QStringLiteral("A120240501123005");
    const qint64 line = addLine(batch);
    auto copy = QueueDishCheckList(
        {QStringLiteral("A1"), QStringLiteral("T01"), QStringLiteral("A120240501123005"), true});
    ASSERT_TRUE(copy.ok()) << copy.message().toStdString();
    EXPECT_EQ(taskSummaries(), QStringList{QStringLiteral("划菜单|dc58.fr3|前台")});
    EXPECT_EQ(kept(0, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("水煮鱼")});
    EXPECT_EQ(kept(0, 1, QStringLiteral("RetreatReasons")), QStringList{QString()});
    // A copy of one batch stamps bz2, whereas the list of the whole order stamps bz3.
    EXPECT_EQ(lineField(line, QStringLiteral("bz2")), QStringLiteral("20240501123005250"));

    // This line is not marked as sent. For the table 快餐 it is listed all the same, while a dining
    // table's list would leave it out.
    addLine({.name = QStringLiteral("可乐"), .odd = QStringLiteral("K9")});
    ASSERT_TRUE(QueueDishCheckList({QStringLiteral("K9"), QStringLiteral("快餐"), std::nullopt, true}).ok());
    EXPECT_EQ(taskSummaries().value(1), QStringLiteral("划菜单|dc80.fr3|前台"));
    EXPECT_EQ(kept(1, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("可乐")});
}

TEST_P(QueuedTicketsTest, PreBillCarriesTheRoundedAmountAndSurvivesTheSettlement)
{
    // The two open lines of A1 add up to 28.55 + 10 = 38.55, which one decimal turns into 38.60.
    // The amount is still written with two decimals.
    GintAccurate = 1; // one decimal
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("预结单"), QStringLiteral("前台"),
                   QStringLiteral("80"));
    addBillPrinter(QStringLiteral("T02"), QStringLiteral("预结单"), QStringLiteral("前台"),
                   QStringLiteral("58"));
    addLine({.name = QStringLiteral("宫保鸡丁"),
             .price = QStringLiteral("28.55"),
             .money = QStringLiteral("28.55"),
             .isOrder = 1});
    // Not sent to the kitchen, yet part of the pre-bill: it counts open lines whether sent or not,
    // and leaves out just the settled one.
    const qint64 fish = addLine(
        {.name = QStringLiteral("水煮鱼"), .price = QStringLiteral("10"), .money = QStringLiteral("10")});
    addLine({.name = QStringLiteral("结过的"), .isOrder = 1, .checkout = 1});
    addLine({.name = QStringLiteral("凉拌木耳"),
             .largeClass = QStringLiteral("凉菜"),
             .odd = QStringLiteral("B2")});

    // The third field of a request picks a single line by its key; std::nullopt takes the whole
    // order. With fish the amount is that line's own 10.00.
    const struct
    {
        PreBillRequest request;
        const char* file;
        const char* amount;
        QStringList names;
    } cases[] = {
        {{QStringLiteral("A1"), QStringLiteral("T01"), std::nullopt, true},
         "zd80.fr3",
         "38.60",
         {QStringLiteral("宫保鸡丁"), QStringLiteral("水煮鱼")}},
        {{QStringLiteral("A1"), QStringLiteral("T01"), fish, true},
         "zd80.fr3",
         "10.00",
         {QStringLiteral("水煮鱼")}},
        // The single-item choice ended with its pre-bill: the next one lists its whole order.
        {{QStringLiteral("B2"), QStringLiteral("T02"), std::nullopt, true},
         "zd58.fr3",
         "10.00",
         {QStringLiteral("凉拌木耳")}},
    };
    int task = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(QueuePreBill(c.request).ok());
        auto q = tasks();
        q->moveTo(task);
        // The rounded amount travels in the task's Parameters field, so printing need not work it
        // out again from lines that may have changed.
        EXPECT_EQ(q->fieldString(QStringLiteral("Parameters")), QString::fromUtf8(c.amount));
        EXPECT_EQ(taskSummaries().value(task),
                  QStringLiteral("预结单|") + QString::fromUtf8(c.file) + QStringLiteral("|前台"));
        EXPECT_EQ(kept(task, 1, QStringLiteral("ProductName")), c.names);
        ++task;
    }
    // A pre-bill leaves its stamp in bz4, apart from the bz2 and bz3 of the dish check lists.
    EXPECT_EQ(lineField(fish, QStringLiteral("bz4")), QStringLiteral("20240501123005250"));

    // Settled before the bill printer got to it: the pre-bill still lists the dishes.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET Checkout = 1")));
    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    const PrintTick tick = consumer.tick(PrintTimer::Bill);
    ASSERT_EQ(tick.printed().size(), 3) << Describe(tick);
    const QStringList text = consumer.printedPages().value(0).textLines();
    EXPECT_TRUE(text.contains(QStringLiteral("宫保鸡丁 1 28.55 28.55"))) << text.join(u'\n').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("实收金额:38.60")));
}

// The print service form runs the built-in tickets: its hurry keeps the notice of a line it could not route,
// and a single-item pre-bill lists its one line.
TEST_P(QueuedTicketsTest, ThePrintServiceHandsOnTheHurryNoticeAndTheSingleItemPreBill)
{
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("预结单"), QStringLiteral("前台"),
                   QStringLiteral("80"));
    addLine(sent(QStringLiteral("宫保鸡丁")));
    const qint64 fish = addLine(sent(QStringLiteral("水煮鱼")));
    addLine({.name = QStringLiteral("烤鸭"), .printer = QStringLiteral("二楼"), .isOrder = 1});
    // CreateForm fills the global form pointer. The case deletes the form and clears the pointer
    // at its end, so that no later case meets a stale one.
    CreateForm(cfdyfom);
    cfdyfom->eddh->setText(QStringLiteral("A1"));
    cfdyfom->edzh->setText(QStringLiteral("T01"));
    ASSERT_TRUE(cfdyfom->bccClick().ok());
    EXPECT_EQ(cfdyfom->FstrNotice,
              QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有催菜：烤鸭(二楼)"));

    // The chosen line holds for one pre-bill. The first click lists only the fish; the second,
    // with nothing set in between, lists all three lines.
    cfdyfom->FPreBillLine = fish;
    ASSERT_TRUE(cfdyfom->bzdClick().ok());
    ASSERT_TRUE(cfdyfom->bzdClick().ok());
    const QStringList summaries = taskSummaries();
    ASSERT_EQ(summaries.size(), 4); // two hurry tickets, two pre-bills
    EXPECT_EQ(kept(2, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("水煮鱼")});
    EXPECT_EQ(kept(3, 1, QStringLiteral("ProductName")),
              (QStringList{QStringLiteral("宫保鸡丁"), QStringLiteral("水煮鱼"), QStringLiteral("烤鸭")}));
    delete cfdyfom;
    cfdyfom = nullptr;
}

TEST_P(QueuedTicketsTest, PaymentTicketCopiesPerPrinterWithPaymentsMembersAndSetMeals)
{
    // Copies per printer: 2 copies on 2 printers give 4 tasks for each call.
    GintReceiptNumber = 2;
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("结账单"), QStringLiteral("前台"),
                   QStringLiteral("80"));
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("结账单"), QStringLiteral("吧台"),
                   QStringLiteral("58"));
    TestLine dish = sent(QStringLiteral("宫保鸡丁"));
    dish.checkout = 1;
    addLine(dish);
    addLine(dish);
    // A set meal is a head line, whose small class is 套餐, plus its parts; the shared bs1 ties them
    // together. The ticket keeps heads and parts in separate row sets instead of among the
    // ordinary dishes.
    TestLine head = sent(QStringLiteral("双人套餐"), QStringLiteral("套餐"));
    head.checkout = 1;
    head.smallClass = QStringLiteral("套餐");
    head.bs1 = QStringLiteral("套1");
    addLine(head);
    TestLine part = head;
    part.name = QStringLiteral("例汤(套)");
    part.smallClass = QStringLiteral("汤");
    addLine(part);

    // The lines are settled but the order has no payment rows in fkd yet, so the call succeeds
    // with nothing queued.
    auto unpaid = QueuePaymentTicket({QStringLiteral("A1"), QStringLiteral("T01")});
    ASSERT_TRUE(unpaid.ok());
    EXPECT_EQ(unpaid.value().rows, 0);

    ASSERT_TRUE(InsertRecord(
        QStringLiteral("fkd"),
        {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"),
         QStringLiteral("Checkout"), QStringLiteral("MemberNo")},
        {QStringLiteral("A1"), QStringLiteral("会员卡"), QStringLiteral("20"), 1, QStringLiteral("M'01")}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("fkd"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
                              QStringLiteral("PaymentMoney"), QStringLiteral("Checkout")},
                             {QStringLiteral("A1"), QStringLiteral("现金"), QStringLiteral("10"), 1}));
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("hy"),
                     {QStringLiteral("SerialNumber"), QStringLiteral("User"), QStringLiteral("Money")},
                     {QStringLiteral("M'01"), QStringLiteral("张三"), QStringLiteral("80")}));
    // A member who paid nothing on this order; the member row set must hold only the one named in
    // the payment.
    ASSERT_TRUE(InsertRecord(QStringLiteral("hy"), {QStringLiteral("SerialNumber"), QStringLiteral("User")},
                             {QStringLiteral("M02"), QStringLiteral("李四")}));

    // Format 0 merges equal dishes into one row with number 2; format 1 keeps a row per order
    // line.
    const struct
    {
        int format;
        QStringList names, numbers;
    } cases[] = {
        {0, {QStringLiteral("宫保鸡丁")}, {QStringLiteral("2")}},
        {1,
         {QStringLiteral("宫保鸡丁"), QStringLiteral("宫保鸡丁")},
         {QStringLiteral("1"), QStringLiteral("1")}},
    };
    int task = 0;
    for (const auto& c : cases) {
        auto paid = QueuePaymentTicket({QStringLiteral("A1"), QStringLiteral("T01"), c.format});
        ASSERT_TRUE(paid.ok()) << paid.message().toStdString();
        EXPECT_EQ(paid.value().rows, 4);
        // Earlier tasks remain in the queue, so mid(task) cuts off those of the previous format.
        // Copies for one printer stand next to each other.
        EXPECT_EQ(
            taskSummaries().mid(task),
            (QStringList{QStringLiteral("付款单|fkd80.fr3|前台"), QStringLiteral("付款单|fkd80.fr3|前台"),
                         QStringLiteral("付款单|fkd58.fr3|吧台"), QStringLiteral("付款单|fkd58.fr3|吧台")}));
        // The row sets of a payment ticket in order: 1 dishes, 2 payments, 3 members, 4 set meal
        // heads, 5 set meal parts.
        EXPECT_EQ(kept(task, 1, QStringLiteral("ProductName")), c.names) << c.format;
        EXPECT_EQ(kept(task, 1, QStringLiteral("Number")), c.numbers) << c.format;
        EXPECT_EQ(kept(task, 2, QStringLiteral("PaymentMethod")),
                  (QStringList{QStringLiteral("会员卡"), QStringLiteral("现金")}));
        EXPECT_EQ(kept(task, 3, QStringLiteral("User")), QStringList{QStringLiteral("张三")});
        EXPECT_EQ(kept(task, 4, QStringLiteral("ProductName")), QStringList{QStringLiteral("双人套餐")});
        EXPECT_EQ(kept(task, 5, QStringLiteral("ProductName")), QStringList{QStringLiteral("例汤(套)")});
        task += 4;
    }
    // Zero copies switches the ticket off: success, but no tasks even though the order is paid.
    GintReceiptNumber = 0;
    auto noCopies = QueuePaymentTicket({QStringLiteral("A1"), QStringLiteral("T01")});
    ASSERT_TRUE(noCopies.ok());
    EXPECT_EQ(noCopies.value().rows, 0);

    // Every copy prints on its printer from the rows queued with it.
    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    printers.addQueue(QStringLiteral("bar"), QStringLiteral("吧台"));
    ASSERT_EQ(consumer.tick(PrintTimer::Bill).printed().size(), 8);
    ASSERT_EQ(printers.jobs.size(), 8);
    // The total of 30 is two dishes at 10 plus the set meal at 10. The part's line was copied from
    // the head, but its money is not added again. The payments of 20 and 10 match that total.
    const QStringList every{QStringLiteral("湘味小馆"),     QStringLiteral("结账单"),
                            QStringLiteral("桌号:大厅1号"), QStringLiteral("人数:4"),
                            QStringLiteral("点菜员:小王"),  QStringLiteral("双人套餐 1 10.00 10.00"),
                            QStringLiteral("例汤(套) 1份"), QStringLiteral("消费合计:30"),
                            QStringLiteral("实收金额:30"),  QStringLiteral("会员卡 20.00"),
                            QStringLiteral("现金 10.00"),   QStringLiteral("张三"),
                            QStringLiteral("余额:80.00"),   QStringLiteral("打印时间:2024-05-01 12:30:05")};
    // Jobs follow queueing order: 0-1 desk and 2-3 bar for format 0, then 4-5 desk and 6-7 bar for
    // format 1. The picks cover both printers in both formats.
    const struct
    {
        int job;
        const char* queue;
        const char* dish; // as often as the format lists it
        int times;
    } printed[] = {{0, "desk", "宫保鸡丁 2 10.00 20.00", 1},
                   {3, "bar", "宫保鸡丁 2 10.00 20.00", 1},
                   {4, "desk", "宫保鸡丁 1 10.00 10.00", 2},
                   {6, "bar", "宫保鸡丁 1 10.00 10.00", 2}};
    for (const auto& p : printed) {
        SCOPED_TRACE(p.job);
        EXPECT_EQ(printers.jobs[p.job].queue, QString::fromLatin1(p.queue));
        const QStringList text = PdfTextLines(printers.jobs[p.job].pdf);
        for (const QString& expected : every)
            EXPECT_TRUE(
                std::any_of(text.begin(), text.end(), [&](const QString& l) { return l.contains(expected); }))
                << expected.toStdString() << "\n"
                << text.join(u'\n').toStdString();
        // The pieces above may be just part of a text line, but count compares whole lines, so the
        // dish must read exactly like this and appear as often as its format lists it.
        EXPECT_EQ(text.count(QString::fromUtf8(p.dish)), p.times) << text.join(u'\n').toStdString();
    }
}

TEST_P(QueuedTicketsTest, FastFoodBillNeedsAnInstalledBillPrinter)
{
    addLine({.name = QStringLiteral("可乐"), .odd = QStringLiteral("K9")});
    // 前台 is in the printer settings but has no installed queue. The fast-food bill then queues
    // nothing and still reports success, unlike the tickets above, which are queued and wait.
    ASSERT_TRUE(QueueFastFoodBill({QStringLiteral("K9"), QStringLiteral("前台")}).ok());
    EXPECT_TRUE(taskSummaries().isEmpty());
    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    // The trailing blank in the printer name is trimmed, and the width of 58 comes from the
    // printer settings.
    auto bill = QueueFastFoodBill({QStringLiteral("K9"), QStringLiteral("前台 ")});
    ASSERT_TRUE(bill.ok()) << bill.message().toStdString();
    EXPECT_EQ(taskSummaries(), QStringList{QStringLiteral("快餐结账单|kcjzd58.fr3|前台")});
    EXPECT_EQ(kept(0, 1, QStringLiteral("ProductName")), QStringList{QStringLiteral("可乐")});
    // Nothing has been paid yet, so the payment and member row sets exist but are empty.
    EXPECT_EQ(kept(0, 2, QStringLiteral("PaymentMethod")), QStringList());
    EXPECT_EQ(kept(0, 3, QStringLiteral("SerialNumber")), QStringList());

    // Paid with a member card: the next bill adds the payment and the card; each prints the rows it kept.
    ASSERT_TRUE(InsertRecord(QStringLiteral("fkd"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
                              QStringLiteral("PaymentMoney"), QStringLiteral("Checkout"),
                              QStringLiteral("MemberNo"), QStringLiteral("StartTime")},
                             {QStringLiteral("K9"), QStringLiteral("会员卡"), QStringLiteral("10"), 1,
                              QStringLiteral("8001"), QStringLiteral("2024-05-01 12:30:00")}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("hy"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("User"), QStringLiteral("Money"),
                              QStringLiteral("Integral")},
                             {QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("50"), 12}));
    ASSERT_TRUE(QueueFastFoodBill({QStringLiteral("K9"), QStringLiteral("前台")}).ok());
    ASSERT_EQ(consumer.tick(PrintTimer::Bill).printed().size(), 2);
    ASSERT_EQ(printers.jobs.size(), 2);
    const QStringList both{
        QStringLiteral("湘味小馆"),           QStringLiteral("结账单"),
        QStringLiteral("桌号:大厅1号"),       QStringLiteral("收银员:收银员甲"),
        QStringLiteral("可乐 1 10.00 10.00"), QStringLiteral("合计:10.00"),
        QStringLiteral("实收金额:10.00"),     QStringLiteral("打印时间:2024-05-01 12:30:05")};
    const QStringList paid{QStringLiteral("时间:2024-05-01 12:30:00"), QStringLiteral("会员卡 10.00"),
                           QStringLiteral("会员:8001 张三"), QStringLiteral("余额:50.00"),
                           QStringLiteral("积分:12")};
    // Job 0 was queued before the payment and job 1 after it. Both print after it, so the payment
    // and card lines may appear only on job 1.
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job);
        const QString text = PdfTextLines(printers.jobs[job].pdf).join(u'\n');
        for (const QString& expected : both)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString& expected : paid)
            EXPECT_EQ(text.contains(expected), job == 1) << expected.toStdString() << "\n"
                                                         << text.toStdString();
    }
}

TEST_P(QueuedTicketsTest, TableChangeTicketPrintsTheLogRow)
{
    // The ticket finds its log row by this generated key, so the insert has to return it.
    auto key = InsertReturningKey(
        QStringLiteral("INSERT INTO zzczjl (Operation, DateTime, OlddeskNo, OldDeskName, NewDeskNo, "
                       "NewDeskName) VALUES (?, ?, ?, ?, ?, ?) RETURNING zj"),
        {QStringLiteral("换台"), QStringLiteral("2024-05-01 12:29:00"), QStringLiteral("T01"),
         QStringLiteral("大厅1号"), QStringLiteral("T05"), QStringLiteral("包间2")});
    ASSERT_TRUE(key.ok()) << key.message().toStdString();
    // The key arrives as text. One that is not a plain number makes the call fail, and the single
    // summary below shows that it queued nothing.
    auto bad = QueueTableChangeTicket(
        {QStringLiteral("1 or 1=1"), QStringLiteral("A1"), QStringLiteral("前台"), QStringLiteral("80")});
    EXPECT_FALSE(bad.ok());
    // The width comes from the request here: 前台 is set up with 58, yet the request's 80 selects
    // htbtd80.fr3.
    auto ticket = QueueTableChangeTicket(
        {QString::number(key.value()), QStringLiteral("A1"), QStringLiteral("前台"), QStringLiteral("80")});
    ASSERT_TRUE(ticket.ok()) << ticket.message().toStdString();
    EXPECT_EQ(taskSummaries(), QStringList{QStringLiteral("换台并台|htbtd80.fr3|前台")});

    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    // The table change ticket goes out with the kitchen timer, although its printer is the one
    // that prints bills elsewhere.
    const PrintTick tick = consumer.tick(PrintTimer::Kitchen);
    ASSERT_EQ(tick.printed().size(), 1) << Describe(tick);
    EXPECT_EQ(consumer.printedPages().value(0).textLines(),
              (QStringList{QStringLiteral("换台"), QStringLiteral("时间:2024-05-01 12:29:00"),
                           QStringLiteral("----"), QStringLiteral("原桌帐:T01 大厅1号"),
                           QStringLiteral("新桌帐:T05 包间2"), QStringLiteral("----"),
                           QStringLiteral("2024-05-01 12:30:05")}));
}

// The cases are TEST_P, which GoogleTest runs only once the suite is instantiated with parameters,
// so a new case in this fixture needs no registration of its own.
PELLAGO_ON_BOTH_ENGINES(QueuedTicketsTest);

} // namespace
