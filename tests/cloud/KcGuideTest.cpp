/*
 * Checks the counter guide, whose demo order has no table and carries a daily number instead. The
 * bill tests use TGuideBill in FastFood mode and compare the stored rows; the form tests walk the
 * global kcGuidefom from the counter screen through payment to the paid order, with the upload
 * hook replaced by a counter. The clock is moved between the steps, so each stored time tells
 * which step wrote it. The last suite keeps the form's own upload hook and waits until the order's
 * rows are marked.
 */
#include "kcGuidefrm.h"

#include "Clock.h"
#include "CloudShopDb.h"
#include "GlobalVal.h"
#include "GuideFixture.h"
#include "SalesUpload.h"
#include "ScriptedResponder.h"
#include "SettledSales.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

// Later than both Opened and Settled, so a start time of 12:20:00 can only have been taken when
// the next order began.
const QDateTime NextOrder(QDate(2026, 3, 2), QTime(12, 20, 0));

// The counter's demo order: the columns in which it differs from a table's bill.
TEST_P(GuideBillTest, TheCounterOrderHasNoTableAndCarriesItsDailyNumber)
{
    // This mode needs no openTable: the constructor takes the start time from the fixed clock, and
    // dishes can be added at once.
    TGuideBill bill(TGuideMode::FastFood);
    EXPECT_EQ(bill.oddNumbers(), QStringLiteral("00000011"));
    EXPECT_EQ(bill.dailyNumber(), QStringLiteral("00001"));
    EXPECT_EQ(bill.startTime(), QStringLiteral("2026-03-02 11:30:00"))
        << "the order starts when it is opened";
    ASSERT_TRUE(bill.addDish(GuideDishes()[4]).ok());
    ASSERT_TRUE(bill.addDish(GuideDishes()[4]).ok());
    Clock::setFixed(Settled);
    // Two dishes at 18 make the 36 paid. The clock now stands at 12:10:05, so the StartTime of
    // 11:30:00 expected below must come from the order and not from the moment of payment.
    ASSERT_TRUE(bill.checkOut(Currency::fromYuan(36)).ok());

    const QList<QVariantMap> lines = linesOf(QStringLiteral("00000011"));
    ASSERT_EQ(lines.size(), 2);
    for (const QVariantMap& line : lines) {
        // A table's bill has 0001 and 1号桌 in these two columns. Here they stay empty, as does
        // DeskNo in the payment, and Remarks holds 快餐外卖 in both tables.
        EXPECT_TRUE(text(line, "SerialNumber").isEmpty());
        EXPECT_TRUE(text(line, "DeskName").isEmpty());
        EXPECT_EQ(text(line, "Remarks"), QStringLiteral("快餐外卖"));
        EXPECT_EQ(text(line, "bz9"), QStringLiteral("00001"));
        EXPECT_EQ(text(line, "StartTime"), QStringLiteral("2026-03-02 11:30:00"));
        EXPECT_EQ(text(line, "ProductName"), QStringLiteral("凉拌金针菇"));
        EXPECT_EQ(money(line, "Money"), Currency::fromYuan(18));
        EXPECT_EQ(text(line, "OrderMachine"), QStringLiteral("002前台"));
        EXPECT_EQ(text(line, "ReturnPut"), QStringLiteral("0"));
        EXPECT_EQ(line.value(QStringLiteral("isorder")).toInt(), 1);
        EXPECT_EQ(line.value(QStringLiteral("checkout")).toInt(), 1);
        EXPECT_EQ(text(line, "CheckoutTime"), QStringLiteral("2026-03-02 12:10:05"));
    }
    const QList<QVariantMap> payments = linesOf(QStringLiteral("00000011"), QStringLiteral("fkd"));
    ASSERT_EQ(payments.size(), 1);
    const QVariantMap& p = payments[0];
    EXPECT_TRUE(text(p, "DeskNo").isEmpty());
    EXPECT_EQ(text(p, "Remarks"), QStringLiteral("快餐外卖"));
    EXPECT_EQ(text(p, "PaymentMethod"), QStringLiteral("现金"));
    EXPECT_EQ(money(p, "PaymentMoney"), Currency::fromYuan(36));
    EXPECT_EQ(text(p, "Flag"), QStringLiteral("付款"));
    EXPECT_EQ(p.value(QStringLiteral("checkout")).toInt(), 1);
    EXPECT_EQ(text(p, "StartTime"), QStringLiteral("2026-03-02 11:30:00"));
    EXPECT_EQ(text(p, "ReturnPut"), QStringLiteral("0"));
    auto waiting = WaitingSalesBills(SalesUploadBatchBills);
    ASSERT_TRUE(waiting.ok());
    EXPECT_EQ(waiting.value(), QStringList({QStringLiteral("00000011")}));
}

TEST_P(GuideBillTest, TheNextCounterOrderTakesTheNextNumbersAndStartsNow)
{
    TGuideBill bill(TGuideMode::FastFood);
    ASSERT_TRUE(bill.addDish(GuideDishes()[0]).ok());
    ASSERT_TRUE(bill.checkOut(Currency::fromYuan(17)).ok());
    // Moved before startNext, which stamps a counter order at once; a table's bill would stay
    // without a start time until openTable.
    Clock::setFixed(NextOrder);
    bill.startNext();
    EXPECT_EQ(bill.waterNo(), 2);
    EXPECT_EQ(bill.oddNumbers(), QStringLiteral("00000012"));
    EXPECT_EQ(bill.dailyNumber(), QStringLiteral("00002"));
    EXPECT_EQ(bill.startTime(), QStringLiteral("2026-03-02 12:20:00"));
    ASSERT_TRUE(bill.addDish(GuideDishes()[8]).ok());
    const QList<QVariantMap> lines = linesOf(QStringLiteral("00000012"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(text(lines[0], "WaterNo"), QStringLiteral("2"));
    EXPECT_EQ(text(lines[0], "bz9"), QStringLiteral("00002"));
    EXPECT_EQ(text(lines[0], "StartTime"), QStringLiteral("2026-03-02 12:20:00"));
    // The second order's dish must not have been added to the first, which keeps its single line.
    EXPECT_EQ(linesOf(QStringLiteral("00000011")).size(), 1);
}

// The numbers of both guides for a water number.
TEST(GuideNumbersTest, BillAndDailyNumbersOfBothGuides)
{
    // Bill numbers are a fixed prefix, 0001 or 0000001, followed by the water number without
    // padding, so 12 gives 000112 and 000000112, one digit longer than for 1. The daily number is
    // padded to five digits instead: 12 gives 00012.
    struct Case
    {
        int water;
        const char* table;
        const char* counter;
        const char* daily;
    } cases[] = {{1, "00011", "00000011", "00001"},
                 {2, "00012", "00000012", "00002"},
                 {12, "000112", "000000112", "00012"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GuideBillNumber(TGuideMode::FullService, c.water), QString::fromLatin1(c.table)) << c.water;
        EXPECT_EQ(GuideBillNumber(TGuideMode::FastFood, c.water), QString::fromLatin1(c.counter)) << c.water;
        EXPECT_EQ(GuideDailyNumber(c.water), QString::fromLatin1(c.daily)) << c.water;
    }
    EXPECT_TRUE(TGuideBill().dailyNumber().isEmpty()) << "a table's bill has no daily number";
}

// The form as the cashier walks it; the upload pass is counted, not run.
class KcGuideFormTest : public GuideBillTest
{
protected:
    // Login and clock come first, because a counter order takes its start time as it is created.
    // After a skip or fatal failure in the base no form is built.
    void SetUp() override
    {
        GuideBillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open();
    }
    // The null matters because open() deletes whatever the global points to: a stale pointer would
    // be deleted a second time in the next test.
    void TearDown() override
    {
        delete kcGuidefom;
        kcGuidefom = nullptr;
        GuideBillTest::TearDown();
    }

    // Swaps the current form for a fresh one, so a test can call it again after closing the
    // window; on the first call the delete meets a null pointer and does nothing. The counter is
    // hooked in each time, since startUploadPass belongs to the form.
    void open()
    {
        delete kcGuidefom;
        CreateForm(kcGuidefom);
        kcGuidefom->startUploadPass = [this] { ++passes; };
        kcGuidefom->show();
    }
    TGuideSpot* spot(const char* name)
    {
        auto* found = kcGuidefom->findChild<TGuideSpot*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int pageNo() const { return kcGuidefom->page->currentIndex() + 1; }
    void click(const char* name) { spot(name)->click(); }
    // From the counter screen with its dishes to the paid order.
    void pay()
    {
        // Needs at least one dish on the order. Without one this click stays on page 1, and the
        // ASSERT below ends the helper, though not the calling test.
        click("btnJiezhang");
        ASSERT_EQ(pageNo(), 2);
        click("btnQueren");
        ASSERT_EQ(pageNo(), 3);
    }
    // The state of an empty counter screen, the same at first opening and after btnNewBill: the
    // numbers are already filled in, but both pointers are hidden. The amounts read 0, not 0.00;
    // two decimals appear only with dishes, as in 73.00.
    void expectNewOrder(const char* bill, const char* daily)
    {
        EXPECT_EQ(pageNo(), 1);
        EXPECT_TRUE(kcGuidefom->pointers[0]->isHidden());
        EXPECT_TRUE(kcGuidefom->imgPoint1b->isHidden());
        EXPECT_EQ(kcGuidefom->lblBill1->text(), QString::fromLatin1(bill));
        EXPECT_EQ(kcGuidefom->lblDaily1->text(), QString::fromLatin1(daily));
        EXPECT_EQ(kcGuidefom->dbgrdhDishes->rowCount(), 0);
        for (QLabel* label : {kcGuidefom->lblCount1, kcGuidefom->lblAmount1, kcGuidefom->lblPaid1})
            EXPECT_EQ(label->text(), QStringLiteral("0"));
    }

    ScriptedResponder script;
    int passes = 0;
};

TEST_P(KcGuideFormTest, TheWalkFromTheCounterToThePaymentWritesTheDemoOrder)
{
    EXPECT_EQ(kcGuidefom->size(), QSize(1024, 768));
    EXPECT_EQ(kcGuidefom->pnlTitle->text(), QStringLiteral("VelmoraPellago.云餐饮管理系统 前台快餐使用教程"));
    // The walk uses three of the four pages; page 4 has a pointer too, but it does not blink.
    EXPECT_EQ(kcGuidefom->page->count(), 4);
    EXPECT_EQ(kcGuidefom->Tim->interval(), 500);
    EXPECT_TRUE(kcGuidefom->Tim->isActive());
    EXPECT_TRUE(kcGuidefom->bdc->isHidden());
    expectNewOrder("00000011", "00001");

    // Paying before any dish leaves the counter screen.
    click("btnJiezhang");
    EXPECT_EQ(pageNo(), 1);

    click("Image9");
    click("Image9");
    click("Image16");
    EXPECT_EQ(kcGuidefom->dbgrdhDishes->rowCount(), 3);
    EXPECT_EQ(kcGuidefom->dbgrdhDishes->item(2, 0)->text(), QStringLiteral("柠檬红茶"));
    EXPECT_EQ(kcGuidefom->lblCount1->text(), QStringLiteral("3"));
    EXPECT_EQ(kcGuidefom->lblAmount1->text(), QStringLiteral("73.00"));
    EXPECT_EQ(kcGuidefom->lblPaid1->text(), QStringLiteral("73.00"));
    EXPECT_FALSE(kcGuidefom->imgPoint1b->isHidden());

    click("btnJiezhang");
    ASSERT_EQ(pageNo(), 2);
    EXPECT_EQ(kcGuidefom->lblBill2->text(), QStringLiteral("00000011"));
    EXPECT_EQ(kcGuidefom->lblDaily2->text(), QStringLiteral("00001"));
    EXPECT_EQ(kcGuidefom->lblDue2->text(), QStringLiteral("73.00"));
    EXPECT_EQ(kcGuidefom->lblPaid2->text(), QStringLiteral("73.00"));
    // Moved between the two clicks, so the CheckoutTime of 12:10:05 below shows that btnQueren
    // settles the lines. Had btnJiezhang done it, they would carry 11:30:00.
    Clock::setFixed(Settled);
    click("btnQueren");
    ASSERT_EQ(pageNo(), 3);
    EXPECT_EQ(kcGuidefom->lblBill3->text(), QStringLiteral("00000011"));
    EXPECT_EQ(kcGuidefom->lblDaily3->text(), QStringLiteral("00001"));

    const QList<QVariantMap> payments = linesOf(QStringLiteral("00000011"), QStringLiteral("fkd"));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(money(payments[0], "PaymentMoney"), Currency::fromYuan(73));
    EXPECT_TRUE(text(payments[0], "DeskNo").isEmpty());
    const QList<QVariantMap> lines = linesOf(QStringLiteral("00000011"));
    ASSERT_EQ(lines.size(), 3);
    for (const QVariantMap& line : lines) {
        EXPECT_EQ(line.value(QStringLiteral("checkout")).toInt(), 1);
        EXPECT_EQ(text(line, "CheckoutTime"), QStringLiteral("2026-03-02 12:10:05"));
        EXPECT_EQ(text(line, "bz9"), QStringLiteral("00001"));
    }
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

TEST_P(KcGuideFormTest, TheNextOrderIs00000012WithDailyNumber00002)
{
    click("Image10");
    pay();
    // The new order gets its start time within the next click, so the clock has to move first.
    Clock::setFixed(NextOrder);
    click("btnNewBill");
    expectNewOrder("00000012", "00002");
    EXPECT_EQ(kcGuidefom->bill().startTime(), QStringLiteral("2026-03-02 12:20:00"));
    click("Image19");
    EXPECT_EQ(kcGuidefom->dbgrdhDishes->rowCount(), 1);
    pay();
    EXPECT_EQ(kcGuidefom->lblBill2->text(), QStringLiteral("00000012"));
    EXPECT_EQ(kcGuidefom->lblBill3->text(), QStringLiteral("00000012"));
    EXPECT_EQ(kcGuidefom->lblDaily3->text(), QStringLiteral("00002"));
    const QList<QVariantMap> second = linesOf(QStringLiteral("00000012"), QStringLiteral("fkd"));
    ASSERT_EQ(second.size(), 1);
    // Just the one dish of the second order; an amount carried over from the first would raise it.
    EXPECT_EQ(money(second[0], "PaymentMoney"), Currency::fromYuan(10));
    EXPECT_EQ(text(linesOf(QStringLiteral("00000012"))[0], "StartTime"),
              QStringLiteral("2026-03-02 12:20:00"));
    EXPECT_EQ(linesOf(QStringLiteral("00000011"), QStringLiteral("fkd")).size(), 1);
    EXPECT_EQ(passes, 0);
}

// Each way of leaving gets a fresh form through open(), while the count runs on in the fixture. It
// must therefore stay 0 through both Close() calls and reach 1 with btnUpload.
TEST_P(KcGuideFormTest, OnlyTheLastPagesSpotStartsAnUploadPass)
{
    // The window's close command, on the counter screen or on the last page, starts nothing.
    click("Image9");
    kcGuidefom->Close();
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(kcGuidefom->Tim->isActive());

    open();
    click("Image9");
    pay();
    kcGuidefom->Close();
    EXPECT_EQ(passes, 0) << "closed on the last page by the window";

    open();
    click("Image9");
    pay();
    click("btnUpload");
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(kcGuidefom->isVisible());
}

TEST_P(KcGuideFormTest, ThePointerBlinksOnItsPage)
{
    // The counter screen's pointer waits for the first dish.
    QLabel* checkout = kcGuidefom->pointers[0];
    // Checked after every tick: a pointer that simply toggled from hidden would already be shown
    // after the first.
    for (int tick = 0; tick < 3; ++tick) {
        kcGuidefom->TimTimer();
        EXPECT_TRUE(checkout->isHidden()) << tick;
    }
    click("Image12");
    kcGuidefom->TimTimer();
    EXPECT_FALSE(checkout->isHidden());
    kcGuidefom->TimTimer();
    EXPECT_TRUE(checkout->isHidden());

    // The payment and the paid order always; page 4 never.
    for (int n : {2, 3}) {
        // The page is set directly and not clicked through, so nothing is paid and the dish stays
        // on the order. One tick must flip the pointer and a second restore it, whatever state it
        // started in.
        kcGuidefom->page->setCurrentIndex(n - 1);
        QLabel* pointer = kcGuidefom->pointers[n - 1];
        const bool before = pointer->isHidden();
        kcGuidefom->TimTimer();
        EXPECT_NE(pointer->isHidden(), before) << n;
        kcGuidefom->TimTimer();
        EXPECT_EQ(pointer->isHidden(), before) << n;
    }
    kcGuidefom->page->setCurrentIndex(3);
    const bool before = kcGuidefom->pointers[3]->isHidden();
    kcGuidefom->TimTimer();
    EXPECT_EQ(kcGuidefom->pointers[3]->isHidden(), before);

    // The next order hides both pointers of the counter screen again.
    kcGuidefom->page->setCurrentIndex(0);
    // Goes through because the dish from Image12 is still on the order.
    click("btnJiezhang");
    click("btnQueren");
    click("btnNewBill");
    // A single tick, since a pointer still released by the old order's dish would be shown now and
    // hidden again by a second one.
    kcGuidefom->TimTimer();
    EXPECT_TRUE(checkout->isHidden());
    EXPECT_TRUE(kcGuidefom->imgPoint1b->isHidden());
}

PELLAGO_ON_BOTH_ENGINES(KcGuideFormTest);

// The program folder carries the take-away screen for every page a step shows.
TEST(KcGuidePicturesTest, EveryShownPageHasItsScreenFromTheProgramFolder)
{
    const QString before = GstrProgramDir;
    // The pictures are loaded while the form is built, so the folder is set first and put back
    // after the inner block has destroyed the form.
    GstrProgramDir = QStringLiteral(PELLAGO_PROGRAM_DIR);
    {
        TkcGuidefom form;
        for (int n = 1; n <= 3; ++n) {
            auto* picture = form.findChild<QLabel*>(QStringLiteral("imgPage") + QString::number(n));
            ASSERT_NE(picture, nullptr) << n;
            EXPECT_FALSE(picture->pixmap().isNull()) << "page " << n;
            EXPECT_EQ(picture->pixmap().size(), QSize(1024, 576)) << "page " << n;
        }
    }
    GstrProgramDir = before;
}

// The pass the last page starts sends the demo order to the cloud, which marks it uploaded.
class KcGuideUploadTest : public CloudShopDbTest
{
};

TEST_P(KcGuideUploadTest, TheLastPagesPassSendsTheDemoOrder)
{
    logInAsCashier();
    CreateForm(kcGuidefom);
    // Frees the form if the ASSERT below ends the test early. The upload hook is not replaced
    // here, so btnUpload starts the real pass.
    std::unique_ptr<TkcGuidefom> owner(kcGuidefom);
    // Dishes can be clicked right away, as no table has to be opened. Three dishes mean three
    // lines to wait for.
    kcGuidefom->dishSpots[1]->click();
    kcGuidefom->dishSpots[5]->click();
    kcGuidefom->dishSpots[8]->click();
    kcGuidefom->btnJiezhang->click();
    kcGuidefom->btnQueren->click();
    ASSERT_EQ(kcGuidefom->page->currentIndex(), 2);
    GboolUploadDone = false;
    kcGuidefom->btnUpload->click();
    // The pass must outlive the form, which is gone before the wait begins. The global is set to
    // null as well, because open() in another test would otherwise delete the form again.
    owner.reset();
    kcGuidefom = nullptr;

    const QString bill = QStringLiteral("00000011");
    // Ends as soon as three lines and one payment are marked, or after 15 seconds. The events are
    // processed by hand, because the test runs no event loop of its own, and a timeout shows up in
    // the counts below.
    QDeadlineTimer deadline(15000);
    while ((MarkedRows(QStringLiteral("xsmx"), bill) < 3 || MarkedRows(QStringLiteral("fkd"), bill) < 1) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(MarkedRows(QStringLiteral("xsmx"), bill), 3);
    EXPECT_EQ(MarkedRows(QStringLiteral("fkd"), bill), 1);
    // The cloud side holds as many rows as were marked in the shop, so none was stored twice.
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("sales_lines")), 3);
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("payments")), 1);
    EXPECT_FALSE(GboolUploadDone) << "the guide's pass leaves the exit's flag alone";
}

PELLAGO_ON_BOTH_ENGINES(KcGuideUploadTest);

} // namespace
