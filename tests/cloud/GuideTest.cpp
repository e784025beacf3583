/*
 * Checks the table-service guide from the demo bill up to the real upload. Bill tests go from
 * openTable through addDish to checkOut and read the rows back with linesOf, so the database
 * decides and not the object. Form tests click through the global guidefom, which the fixture
 * builds once login and clock are set and deletes before the base fixture is torn down; a counter
 * replaces its upload hook. The last suite leaves that hook alone, and turns the event loop until
 * the bill's rows are marked.
 */
#include "Guidefrm.h"

#include "Clock.h"
#include "CloudShopDb.h"
#include "GlobalVal.h"
#include "GuideFixture.h"
#include "SalesUpload.h"
#include "ScriptedResponder.h"
#include "SettledSales.h"
#include "ShopDb.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

// Four calls to addDish must give four rows: a repeated dish does not raise the quantity of its
// first line, and two dishes with one product number are not merged. Hence number is 1 and Money
// equals Price on each line.
TEST_P(GuideBillTest, EachDishAddsALineOfOneWithTheBillScreensValues)
{
    // A default bill belongs to a table. Its number is 0001 followed by the water number, so water
    // number 1 gives 00011, known before the table is opened.
    TGuideBill bill;
    EXPECT_EQ(bill.oddNumbers(), QStringLiteral("00011"));
    // Comes before the first dish, because it stamps the start time, here 11:30:00, that addDish
    // writes into StartTime.
    bill.openTable();
    const auto& dishes = GuideDishes();
    // The same dish twice, then the two dishes that share "00003".
    for (const TGuideDish* d : {&dishes[0], &dishes[0], &dishes[2], &dishes[3]})
        ASSERT_TRUE(bill.addDish(*d).ok());

    const QList<QVariantMap> lines = linesOf(QStringLiteral("00011"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(text(lines[0], "ProductName"), QStringLiteral("鱼香肉丝"));
    EXPECT_EQ(text(lines[1], "ProductName"), QStringLiteral("鱼香肉丝"));
    EXPECT_EQ(text(lines[2], "ProductNo"), QStringLiteral("00003"));
    EXPECT_EQ(text(lines[3], "ProductNo"), QStringLiteral("00003"));
    EXPECT_EQ(text(lines[3], "ProductName"), QStringLiteral("北京烤鸭"));
    for (const QVariantMap& line : lines) {
        EXPECT_DOUBLE_EQ(line.value(QStringLiteral("number")).toDouble(), 1);
        EXPECT_EQ(money(line, "Money"), money(line, "Price"));
        EXPECT_EQ(money(line, "PaidIn"), money(line, "Price"));
        EXPECT_EQ(money(line, "AfterDiscountPrice"), money(line, "Price"));
        EXPECT_EQ(money(line, "bf3"), money(line, "Price"));
        // The cost is 17 on all four lines, also where the price is 10 or 198, so it is not
        // compared with the line's own price.
        EXPECT_EQ(money(line, "CostPrice"), Currency::fromYuan(17));
        EXPECT_EQ(text(line, "WaterNo"), QStringLiteral("1"));
        EXPECT_EQ(text(line, "StartTime"), QStringLiteral("2026-03-02 11:30:00"));
        EXPECT_EQ(text(line, "SerialNumber"), QStringLiteral("0001"));
        EXPECT_EQ(text(line, "DeskName"), QStringLiteral("1号桌"));
        EXPECT_EQ(text(line, "ServiceMark"), QStringLiteral("正常"));
        EXPECT_EQ(text(line, "PriceMode"), QStringLiteral("售价"));
        EXPECT_EQ(text(line, "IsDiscount"), QStringLiteral("是"));
        EXPECT_EQ(text(line, "Flag"), QStringLiteral("点菜"));
        EXPECT_EQ(text(line, "MethodPayment"), QStringLiteral("现金"));
        EXPECT_EQ(text(line, "IsCommission"), QStringLiteral("否"));
        EXPECT_EQ(text(line, "OrderMachine"), QStringLiteral("002前台"));
        EXPECT_EQ(text(line, "OrderName"), QStringLiteral("001|张丽"));
        // Comes from GstrOrderTime as set at login, not from the clock, which gave StartTime its
        // 11:30:00.
        EXPECT_EQ(text(line, "OrderTime"), QStringLiteral("2026-03-02 11:00:00"));
        EXPECT_EQ(text(line, "bz9"), QStringLiteral("00001"));
        EXPECT_EQ(text(line, "ReturnPut"), QStringLiteral("0")) << "taken by the upload like any other line";
        EXPECT_EQ(line.value(QStringLiteral("checkout")).toInt(), 0);
        EXPECT_EQ(line.value(QStringLiteral("isorder")).toInt(), 0);
        EXPECT_EQ(line.value(QStringLiteral("isselected")).toInt(), 0);
        EXPECT_TRUE(text(line, "CheckoutTime").isEmpty());
    }
    auto totals = bill.totals();
    ASSERT_TRUE(totals.ok());
    EXPECT_DOUBLE_EQ(totals.value().count, 4);
    EXPECT_EQ(totals.value().amount, Currency::fromYuan(17 + 17 + 10 + 198));
}

// Dishes are entered at 11:30:00 and paid at 12:10:05. The gap separates StartTime, which keeps
// the opening, from PaymentTime and CheckoutTime, which take the moment of checkOut; the clock
// must therefore move before that call.
TEST_P(GuideBillTest, TheCheckoutWritesTheCashPaymentAndSettlesTheLines)
{
    TGuideBill bill;
    bill.openTable();
    ASSERT_TRUE(bill.addDish(GuideDishes()[1]).ok());
    ASSERT_TRUE(bill.addDish(GuideDishes()[5]).ok());
    Clock::setFixed(Settled);
    ASSERT_TRUE(bill.checkOut(Currency::fromYuan(14)).ok());

    const QList<QVariantMap> payments = linesOf(QStringLiteral("00011"), QStringLiteral("fkd"));
    ASSERT_EQ(payments.size(), 1);
    const QVariantMap& p = payments[0];
    EXPECT_EQ(text(p, "DeskNo"), QStringLiteral("0001"));
    EXPECT_EQ(text(p, "PaymentMethod"), QStringLiteral("现金"));
    EXPECT_EQ(money(p, "PaymentMoney"), Currency::fromYuan(14));
    EXPECT_EQ(text(p, "PaymentTime"), QStringLiteral("2026-03-02 12:10:05"));
    EXPECT_EQ(text(p, "Flag"), QStringLiteral("付款"));
    EXPECT_EQ(p.value(QStringLiteral("checkout")).toInt(), 1);
    // A memberdiscount of 1 and no MemberIntegral go together with the empty MemberNo below.
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("memberdiscount")).toDouble(), 1);
    EXPECT_TRUE(money(p, "MemberIntegral").isZero());
    EXPECT_EQ(text(p, "StartTime"), QStringLiteral("2026-03-02 11:30:00"));
    EXPECT_EQ(text(p, "CashierNo"), QStringLiteral("001"));
    EXPECT_EQ(text(p, "CashierName"), QStringLiteral("张丽"));
    EXPECT_EQ(text(p, "MachineNo"), QStringLiteral("002"));
    EXPECT_TRUE(text(p, "MemberNo").isEmpty());
    EXPECT_EQ(text(p, "ReturnPut"), QStringLiteral("0"));

    for (const QVariantMap& line : linesOf(QStringLiteral("00011"))) {
        EXPECT_EQ(line.value(QStringLiteral("isorder")).toInt(), 1);
        EXPECT_EQ(line.value(QStringLiteral("checkout")).toInt(), 1);
        EXPECT_EQ(text(line, "CheckoutTime"), QStringLiteral("2026-03-02 12:10:05"));
        EXPECT_EQ(text(line, "ReturnPut"), QStringLiteral("0"));
    }
    // So the demo bill waits for the upload.
    auto waiting = WaitingSalesBills(SalesUploadBatchBills);
    ASSERT_TRUE(waiting.ok());
    // The whole list is compared, so the demo bill must be in it once and alone.
    EXPECT_EQ(waiting.value(), QStringList({QStringLiteral("00011")}));
}

// Payment and line marks must be written as one unit. With xsmx renamed the marks fail while fkd
// can still take the payment, so a row left in fkd would show that the payment was not undone.
TEST_P(GuideBillTest, AFailedCheckoutLeavesNoPaymentAndTheLinesOpen)
{
    TGuideBill bill;
    bill.openTable();
    ASSERT_TRUE(bill.addDish(GuideDishes()[0]).ok());
    // The marks cannot be written: the payment goes with them.
    ASSERT_TRUE(ExecSql(QStringLiteral("alter table xsmx rename to xsmx_away")));
    EXPECT_FALSE(bill.checkOut(Currency::fromYuan(17)).ok());
    // linesOf reads xsmx by name, so the table gets its name back before the checks.
    ASSERT_TRUE(ExecSql(QStringLiteral("alter table xsmx_away rename to xsmx")));
    EXPECT_TRUE(linesOf(QStringLiteral("00011"), QStringLiteral("fkd")).isEmpty());
    EXPECT_EQ(linesOf(QStringLiteral("00011")).value(0).value(QStringLiteral("checkout")).toInt(), 0);
}

TEST_P(GuideBillTest, TheNextDemoBillTakesTheNextWaterNumber)
{
    TGuideBill bill;
    bill.openTable();
    ASSERT_TRUE(bill.addDish(GuideDishes()[0]).ok());
    ASSERT_TRUE(bill.checkOut(Currency::fromYuan(17)).ok());
    bill.startNext();
    EXPECT_EQ(bill.waterNo(), 2);
    EXPECT_EQ(bill.oddNumbers(), QStringLiteral("00012"));
    // Between bills the start time is blank; a table's bill gets a new one only from openTable.
    EXPECT_TRUE(bill.startTime().isEmpty());
    bill.openTable();
    ASSERT_TRUE(bill.addDish(GuideDishes()[9]).ok());
    const QList<QVariantMap> lines = linesOf(QStringLiteral("00012"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(text(lines[0], "WaterNo"), QStringLiteral("2"));
    EXPECT_EQ(text(lines[0], "ProductName"), QStringLiteral("炸酱面"));
    EXPECT_EQ(linesOf(QStringLiteral("00011")).size(), 1);
}

// gtest gathers cases by suite name across the linked files, so the GuideBillTest cases written in
// KcGuideTest.cpp are run through this line too.
PELLAGO_ON_BOTH_ENGINES(GuideBillTest);

// The form as the cashier walks it; the upload pass is counted, not run.
class GuideFormTest : public GuideBillTest
{
protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so it is asked
    // for here; otherwise the form would be built without a usable database.
    void SetUp() override
    {
        GuideBillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateForm(guidefom);
        // The hook belongs to the form object, so a test that creates another form has to set it
        // again.
        guidefom->startUploadPass = [this] { ++passes; };
        guidefom->show();
    }
    // gtest calls this even if SetUp gave up early. The form goes first, while the base fixture
    // still stands, and the null keeps a stale pointer from reaching the next test.
    void TearDown() override
    {
        delete guidefom;
        guidefom = nullptr;
        GuideBillTest::TearDown();
    }

    // Searches by object name and type. ASSERT macros work only in void functions, so a wrong name
    // is reported through EXPECT.
    template <typename T = TGuideSpot> T* child(const char* name)
    {
        T* found = guidefom->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Page names count from 1, the index and pointers[] from 0: index 2 is page 3.
    int pageNo() const { return guidefom->page->currentIndex() + 1; }
    void click(const char* name) { child(name)->click(); }

    // From the board to the bill screen of a new bill.
    void openTable()
    {
        emit child("Image1")->doubleClicked();
        ASSERT_EQ(pageNo(), 2);
        click("btnKaitai");
        ASSERT_EQ(pageNo(), 3);
    }
    // From the bill screen with its dishes to the done page.
    void settle()
    {
        // One click per page, from 3 to 7, with the page checked each time so that no click acts
        // on the wrong screen. A failing ASSERT ends only this helper, not the calling test.
        click("btnXiadan");
        ASSERT_EQ(pageNo(), 4);
        click("Image4");
        ASSERT_EQ(pageNo(), 5);
        click("Image5");
        ASSERT_EQ(pageNo(), 6);
        click("Image6");
        ASSERT_EQ(pageNo(), 7);
    }

    ScriptedResponder script;
    int passes = 0;
};

TEST_P(GuideFormTest, TheWalkFromTheBoardToThePaymentWritesTheDemoBill)
{
    EXPECT_EQ(guidefom->size(), QSize(1024, 768));
    EXPECT_EQ(guidefom->pnlTitle->text(), QStringLiteral("VelmoraPellago.云餐饮管理系统 前台使用教程"));
    EXPECT_EQ(guidefom->Tim->interval(), 500);
    EXPECT_TRUE(guidefom->Tim->isActive());
    EXPECT_TRUE(guidefom->bdc->isHidden());
    EXPECT_EQ(pageNo(), 1);
    openTable();
    // isHidden asks for the widget's own flag, not whether it can be seen, so it also works for
    // widgets on a page that is not current.
    EXPECT_TRUE(guidefom->pointers[2]->isHidden());
    EXPECT_TRUE(guidefom->imgPoint3b->isHidden());

    // Placing an empty order leaves the bill screen.
    click("btnXiadan");
    EXPECT_EQ(pageNo(), 3);

    // Two dishes at 17 and one at 198 make 232. Spot names do not run parallel to the dish table:
    // Image9 is dish 0, but Image13 is dish 3.
    click("Image9");
    click("Image9");
    click("Image13");
    EXPECT_EQ(guidefom->dbgrdhDishes->rowCount(), 3);
    EXPECT_EQ(guidefom->dbgrdhDishes->item(1, 0)->text(), QStringLiteral("鱼香肉丝"));
    EXPECT_EQ(guidefom->dbgrdhDishes->item(2, 0)->text(), QStringLiteral("北京烤鸭"));
    EXPECT_EQ(guidefom->lblCount3->text(), QStringLiteral("3"));
    EXPECT_EQ(guidefom->lblAmount3->text(), QStringLiteral("232.00"));
    EXPECT_FALSE(guidefom->imgPoint3b->isHidden());

    click("btnXiadan");
    EXPECT_EQ(pageNo(), 4);
    // Placing the order fills pages 4, 5 and 6 together: their labels are read here while page 4
    // is still current.
    for (QLabel* label : {guidefom->lblBill4, guidefom->lblBill5, guidefom->lblBill6})
        EXPECT_EQ(label->text(), QStringLiteral("00011"));
    EXPECT_EQ(guidefom->lblCount5->text(), QStringLiteral("3"));
    EXPECT_EQ(guidefom->lblAmount4->text(), QStringLiteral("232.00"));
    EXPECT_EQ(guidefom->lblStart5->text(), QStringLiteral("2026-03-02 11:30:00"));
    for (QTableWidget* list : {guidefom->lstDishes4, guidefom->lstDishes5}) {
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("北京烤鸭"));
        EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("1"));
        EXPECT_EQ(list->item(2, 2)->text(), QStringLiteral("198.00"));
    }
    for (QLabel* label : {guidefom->lblDue6, guidefom->lblReceived6, guidefom->lblPay6})
        EXPECT_EQ(label->text(), QStringLiteral("232.00"));
    click("Image4");
    click("Image5");
    Clock::setFixed(Settled);
    click("Image6");
    EXPECT_EQ(pageNo(), 7);

    const QList<QVariantMap> payments = linesOf(QStringLiteral("00011"), QStringLiteral("fkd"));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(money(payments[0], "PaymentMoney"), Currency::fromYuan(232));
    for (const QVariantMap& line : linesOf(QStringLiteral("00011")))
        EXPECT_EQ(line.value(QStringLiteral("checkout")).toInt(), 1);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

TEST_P(GuideFormTest, AnotherRoundStartsBill00012OnTheBoard)
{
    openTable();
    click("Image10");
    settle();
    click("btnNewBill");
    EXPECT_EQ(pageNo(), 1);
    EXPECT_EQ(guidefom->bill().oddNumbers(), QStringLiteral("00012"));
    // The three lists are separate widgets, so each must be emptied, or dishes of 00011 would
    // appear under 00012.
    EXPECT_EQ(guidefom->dbgrdhDishes->rowCount(), 0);
    EXPECT_EQ(guidefom->lstDishes4->rowCount(), 0);
    EXPECT_EQ(guidefom->lstDishes5->rowCount(), 0);
    openTable();
    click("Image19");
    EXPECT_EQ(guidefom->dbgrdhDishes->rowCount(), 1);
    settle();
    EXPECT_EQ(guidefom->lblBill6->text(), QStringLiteral("00012"));
    ASSERT_EQ(linesOf(QStringLiteral("00012"), QStringLiteral("fkd")).size(), 1);
    EXPECT_EQ(money(linesOf(QStringLiteral("00012"), QStringLiteral("fkd"))[0], "PaymentMoney"),
              Currency::fromYuan(10));
    EXPECT_EQ(linesOf(QStringLiteral("00011"), QStringLiteral("fkd")).size(), 1);
    EXPECT_EQ(passes, 0);
}

// Leaves by Close() on the bill screen, by Close() on the last page and by btnUpload, with a new
// form each time. The count lives in the fixture and runs on across the forms, so it must still be
// 0 before the final click and 1 after it.
TEST_P(GuideFormTest, OnlyTheLastPagesSpotStartsAnUploadPass)
{
    // The window's close command, on any page, starts nothing.
    openTable();
    click("Image9");
    guidefom->Close();
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(guidefom->Tim->isActive());
    delete guidefom;

    CreateForm(guidefom);
    guidefom->startUploadPass = [this] { ++passes; };
    guidefom->show();
    openTable();
    click("Image9");
    settle();
    guidefom->Close();
    EXPECT_EQ(passes, 0) << "closed on the last page by the window";
    delete guidefom;

    CreateForm(guidefom);
    guidefom->startUploadPass = [this] { ++passes; };
    guidefom->show();
    openTable();
    click("Image9");
    settle();
    click("btnUpload");
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(guidefom->isVisible());
}

// Each direct call to TimTimer is one tick, so the test need not wait for the 500 ms timer, whose
// own ticks arrive only through the event loop.
TEST_P(GuideFormTest, ThePointerBlinksOnItsPage)
{
    QLabel* board = guidefom->pointers[0];
    const bool before = board->isHidden();
    guidefom->TimTimer();
    EXPECT_NE(board->isHidden(), before);
    guidefom->TimTimer();
    EXPECT_EQ(board->isHidden(), before);

    // The bill screen's pointer waits for the first dish.
    openTable();
    QLabel* placeOrder = guidefom->pointers[2];
    // Three ticks, not two: a pointer that simply toggled from hidden would be shown after the
    // third, but hidden again after the second.
    guidefom->TimTimer();
    guidefom->TimTimer();
    guidefom->TimTimer();
    EXPECT_TRUE(placeOrder->isHidden());
    click("Image12");
    guidefom->TimTimer();
    EXPECT_FALSE(placeOrder->isHidden());
    guidefom->TimTimer();
    EXPECT_TRUE(placeOrder->isHidden());
}

PELLAGO_ON_BOTH_ENGINES(GuideFormTest);

// The program folder carries a picture for every page a step shows; each fills its page's picture place.
TEST(GuidePicturesTest, EveryShownPageHasItsScreenFromTheProgramFolder)
{
    // Set before the form is built, which is when the pictures are loaded, and put back once the
    // inner block has destroyed the form.
    const QString before = GstrProgramDir;
    GstrProgramDir = QStringLiteral(PELLAGO_PROGRAM_DIR);
    {
        Tguidefom form;
        for (int n = 1; n <= 7; ++n) {
            auto* picture = form.findChild<QLabel*>(QStringLiteral("imgPage") + QString::number(n));
            ASSERT_NE(picture, nullptr) << n;
            EXPECT_FALSE(picture->pixmap().isNull()) << "page " << n;
            EXPECT_EQ(picture->pixmap().size(), QSize(1024, 576)) << "page " << n;
        }
    }
    GstrProgramDir = before;
}

// The pass the last page starts sends the demo bill to the cloud, which marks it uploaded.
class GuideUploadTest : public CloudShopDbTest
{
};

TEST_P(GuideUploadTest, TheLastPagesPassSendsTheDemoBill)
{
    logInAsCashier();
    CreateForm(guidefom);
    // Frees the form even if the ASSERT below ends the test early.
    std::unique_ptr<Tguidefom> owner(guidefom);
    emit guidefom->Image1->doubleClicked();
    guidefom->btnKaitai->click();
    guidefom->dishSpots[0]->click();
    guidefom->dishSpots[6]->click();
    guidefom->btnXiadan->click();
    guidefom->Image4->click();
    guidefom->Image5->click();
    guidefom->Image6->click();
    ASSERT_EQ(guidefom->page->currentIndex(), 6);
    GboolUploadDone = false;
    guidefom->btnUpload->click();
    // The form is destroyed before the wait begins, so the pass has to finish without it.
    owner.reset();
    guidefom = nullptr;

    // Waits for both lines and the payment, for 15 seconds at most. Events are handled in slices
    // of up to 20 ms, as the test runs no event loop of its own. After a timeout the checks below
    // show which count fell short.
    QDeadlineTimer deadline(15000);
    while ((MarkedRows(QStringLiteral("xsmx"), QStringLiteral("00011")) < 2 ||
            MarkedRows(QStringLiteral("fkd"), QStringLiteral("00011")) < 1) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(MarkedRows(QStringLiteral("xsmx"), QStringLiteral("00011")), 2);
    EXPECT_EQ(MarkedRows(QStringLiteral("fkd"), QStringLiteral("00011")), 1);
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("sales_lines")), 2);
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("payments")), 1);
    // Set to false before the click, so a pass that raised it would be noticed here.
    EXPECT_FALSE(GboolUploadDone) << "the guide's pass leaves the exit's flag alone";
    EXPECT_TRUE(GstrBackendStatus.isEmpty()) << "and the status pane";
}

PELLAGO_ON_BOTH_ENGINES(GuideUploadTest);

} // namespace
