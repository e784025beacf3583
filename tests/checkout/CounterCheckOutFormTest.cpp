/*
 * Drives the fast-food checkout dialog through its widgets, from tapping dishes on the take-away
 * screen to settling or leaving the sale. Dialogs are modal, so each test queues its answers in
 * the scripted responder first and then clicks; the code that works the dialog runs as a callback
 * while the click is still blocked. Afterwards the test compares the database, the tickets
 * recorded by replaced print routines and the take-away screen behind the dialog. Forms and
 * settings are globals, which SetUp prepares and TearDown clears so that one case does not leak
 * into the next.
 */
#include "kcjzfrm.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "MemberTab.h"
#include "PrintService.h"
#include "ScriptedResponder.h"
#include "TakeAwayWaiting.h"
#include "VipMember.h"
#include "WnTakeAway.h"
#include "dhkxzfrm.h"
#include "jichengfrm.h"
#include "khxzfrm.h"
#include "transferInfoService.h"
#include "untPublicConst.h"
#include "wnok.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Cashier = std::function<void(Tkcjzfom&)>;

// The take-away screen with the bill screen's catalogue, the shop's methods 现金, 微信, 代金券, 免单, 欠款,
// two remark words, and the fast-food checkout created and routed as the start-up block does; the kitchen
// ticket, the dish-check list and the fast-food bill recorded instead of queued.
class CounterCheckOutFormTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database and forms are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These settings are process-wide, so each one is put to a known value instead of trusting
        // the previous test.
        GintTakeawayMode = 0;
        GintTADeskNo = 0;
        GboolFreeOrderMethod = true;
        GboolUploading = false;
        GboolCheckoutDialogOpen = false;
        GintIsKitchenPrint = 1;
        GintReceiptNumber = 1;
        Gintjzddy = 0;
        GintOpenAccountBox = 0;
        GintCheckInputAmount = 0;
        GstrDebugDir.clear();
        // The methods get zj 1 to 5 in the order listed; the tests count on 现金 being the first
        // button.
        int zj = 0;
        for (const char* method : {"现金", "微信", "代金券", "免单", "欠款"})
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("fkfs"),
                {QStringLiteral("zj"), QStringLiteral("PaymentMethod"), QStringLiteral("ReceptionUse")},
                {++zj, QString::fromUtf8(method), 1}));
        for (const char* word : {"01|少辣", "02|打包"}) {
            // Each entry holds the number and the word, so "01|少辣" becomes the row 01, 少辣.
            const QStringList parts = QString::fromUtf8(word).split(u'|');
            ASSERT_TRUE(InsertRecord(QStringLiteral("kw"),
                                     {QStringLiteral("SerialNumber"), QStringLiteral("Names")},
                                     {parts[0], parts[1]}));
        }
        // The replaced routines note their name and the bill number and report one ticket as
        // queued, so the order of printing can be compared later.
        for (const char* routine : {"bcf", "bdc", "bkcjzd"})
            SetPrintRoutine(QString::fromLatin1(routine), [this, routine](const PrintServiceInput& in) {
                printed.append(QString::fromLatin1(routine) + u':' + in.eddh);
                return ResultOf<TicketsQueued>(TicketsQueued{1, {}});
            });
        CreateForm(dhkxzfom);
        CreateForm(dhkqdfom);
        CreateForm(khxzfom);
        CreateForm(frmTakeAway);
        CreateForm(kcjzfom);
        // Set after the checkout form has been created, since the route leads to it; TearDown
        // clears it before the forms are deleted.
        SetFastFoodCheckoutRoute(ShowFastFoodCheckoutDialog);
        frmTakeAway->show();
    }
    // GoogleTest calls this even when SetUp stopped early. Some of the forms may then never have
    // been created, and deleting a null pointer does nothing.
    void TearDown() override
    {
        SetFastFoodCheckoutRoute({});
        RestorePrintRoutines();
        for (TForm* form :
             std::initializer_list<TForm*>{kcjzfom, frmTakeAway, khxzfom, dhkxzfom, dhkqdfom, jichengfom})
            delete form;
        // The form pointers are globals; left alone they would still point at deleted forms in the
        // next test.
        kcjzfom = nullptr;
        frmTakeAway = nullptr;
        khxzfom = nullptr;
        dhkxzfom = nullptr;
        dhkqdfom = nullptr;
        jichengfom = nullptr;
        GintIsKitchenPrint = 0;
        GintReceiptNumber = 0;
        GboolTakeAwayOpen = false;
        GboolUploading = false;
        GboolCheckoutDialogOpen = false;
        GstrDebugDir.clear();
        BusinessModeTag.clear();
        BillScreenDbTest::TearDown();
    }

    TfrmTakeAway& screen() const { return *frmTakeAway; }

    // Finds the dish by the start of the cell's text, so whatever follows the name in the cell
    // does not matter. An unknown name fails the test but does not stop it.
    void tapDish(const char* name)
    {
        QTableWidget* grid = screen().grdsp;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const QTableWidgetItem* item = grid->item(row, column);
                    item && item->text().startsWith(QString::fromUtf8(name))) {
                    screen().grdspClick(row, column);
                    return;
                }
        ADD_FAILURE() << "no dish " << name;
    }

    // The cashier presses "结账" on the take-away screen and works the checkout.
    void checkOut(const Cashier& cashier)
    {
        // Must be queued before the click: bjz->click() does not return until the dialog has
        // closed. The callback also notes the open flag, which can only be observed while the
        // dialog is up.
        script.expectModal(QStringLiteral("kcjzfom"), [this, cashier](TForm& f) {
            openWhileShown = GboolCheckoutDialogOpen;
            cashier(static_cast<Tkcjzfom&>(f));
            // A cashier callback that neither settles nor cancels leaves the dialog open; it is
            // then closed here, just as if the window had been closed.
            if (f.isVisible())
                f.Close();
            return f.ModalResult;
        });
        screen().bjz->click();
    }
    // Call this before the action that raises the question. It checks the wording and then presses
    // OK or Cancel on the real dialog.
    void answerQuestion(const QString& text, bool ok)
    {
        script.expectModal(QStringLiteral("dhkxzfom"), [text, ok](TForm& f) {
            auto& question = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(question.dh->text(), text);
            (ok ? question.bqd : question.bqx)->click();
            return f.ModalResult;
        });
    }
    // Selects the old text first so the keys replace it, and sends real key events so the entry's
    // own key handling takes part; setText would bypass that.
    static void type(Tkcjzfom& f, const QString& keys)
    {
        f.edje->setFocus();
        f.edje->selectAll();
        QTest::keyClicks(f.edje, keys);
    }
    static void key(Tkcjzfom& f, Qt::Key k) { QTest::keyClick(f.edje, k); }

    // Gives each row as method, amount, flag and Checkout, in zj order. A function that returns a
    // value cannot use ASSERT, hence the EXPECT followed by an early return.
    QStringList payments()
    {
        QStringList rows;
        auto opened = OpenQuery(QStringLiteral("select * from fkd order by zj"));
        EXPECT_TRUE(opened.ok());
        if (!opened)
            return rows;
        TQuery& f = *opened.value();
        for (f.first(); !f.eof(); f.next())
            rows.append(f.fieldString(QStringLiteral("PaymentMethod")) + u' ' +
                        f.fieldMoney(QStringLiteral("PaymentMoney")).toText() + u' ' +
                        f.fieldString(QStringLiteral("Flag")) + u' ' +
                        f.fieldString(QStringLiteral("Checkout")));
        return rows;
    }

    ScriptedResponder script;
    QStringList printed;
    bool openWhileShown = false;
};

// A counter sale paid in cash: the dialog's caption and totals, the change, the settlement through the
// question, the tickets, and the screen moved on to the next sale with the last sale's text.
TEST_P(CounterCheckOutFormTest, CashOverTheDueSettlesAndMovesTheScreenOn)
{
    tapDish("宫保鸡丁");
    tapDish("鱼香肉丝");
    // Taken before the checkout, because settling moves the screen on to a new number.
    const QString bill = screen().billNumber();
    checkOut([&](Tkcjzfom& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("快餐结账"));
        EXPECT_EQ(f.txtjzdh->text(), bill);
        EXPECT_EQ(f.RzFieldStatusGuestNumber->text(), QStringLiteral("1"));
        EXPECT_EQ(f.edys->text(), QStringLiteral("44.5"));
        EXPECT_EQ(f.edss->text(), QStringLiteral("44.5"));
        EXPECT_TRUE(f.panlsz->isHidden()); // no debug folder
        EXPECT_TRUE(f.txtrls->isHidden());
        EXPECT_TRUE(f.pnlOldSave->isHidden());
        EXPECT_TRUE(f.r3->isChecked());
        EXPECT_EQ(f.btnPaymentMethod1->text(), QStringLiteral("现金"));
        EXPECT_FALSE(f.btnPaymentMethodMore->isHidden());

        // 50 twice by the same method is one open row of 100.
        type(f, QStringLiteral("50"));
        key(f, Qt::Key_Return);
        type(f, QStringLiteral("50"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.DBGridEh1->rowCount(), 1);
        EXPECT_EQ(f.edyfje->text(), QStringLiteral("100"));
        EXPECT_EQ(f.txtzl->text(), QStringLiteral("找零"));
        // 100 paid less 44.5 due leaves 55.5 in change.
        EXPECT_EQ(f.edzl->text(), QStringLiteral("55.5"));
        EXPECT_EQ(screen().txtss->text(), QStringLiteral("44.5"));

        // Queued before the Return key, since that key raises the question at once.
        answerQuestion(QStringLiteral("确定要结账吗?"), true);
        key(f, Qt::Key_Return); // nothing typed: settle
    });
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(GboolCheckoutDialogOpen);
    // The change is a row of its own with a negative amount, so the rows still sum to the 44.5
    // due: 100 - 55.5.
    EXPECT_EQ(payments(),
              (QStringList{QStringLiteral("现金 100 付款 1"), QStringLiteral("现金 -55.5 找零 1")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and Checkout = 1 and "
                                   "IsOrder = 1"),
                    {bill}),
              2);
    EXPECT_EQ(printed, (QStringList{QStringLiteral("bcf:") + bill, QStringLiteral("bdc:") + bill,
                                    QStringLiteral("bkcjzd:") + bill}));
    EXPECT_EQ(screen().labfk->text(), QStringLiteral("上笔 付款:100 找零:55.5"));
    // The screen has taken the next bill number, which the global holds too, and the daily number
    // has moved on to 00002.
    EXPECT_EQ(screen().txtkcdh->text(), GstrFastFoodOddNumbers);
    EXPECT_NE(screen().txtkcdh->text(), bill);
    EXPECT_FALSE(screen().hasLines());
    EXPECT_EQ(screen().txtrls->text(), QStringLiteral("00002"));
    EXPECT_EQ(screen().txtxs->text(), QStringLiteral("点菜"));
}

// The entry's limits; a payment removed after the question; closing the window drops the open rows.
TEST_P(CounterCheckOutFormTest, TheEntryAndLeavingByTheWindow)
{
    tapDish("鱼香肉丝");
    checkOut([&](Tkcjzfom& f) {
        // The limit lies between the two amounts: 99999 brings the message and adds nothing, while
        // 99998.9 is accepted. The latter has seven characters, so it also passes the length rule
        // below.
        script.expect(Dialogs::Kind::Information, QStringLiteral("付款金额过大!"));
        type(f, QStringLiteral("99999"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.DBGridEh1->rowCount(), 0);
        type(f, QStringLiteral("99998.9"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.DBGridEh1->rowCount(), 1);

        // More than seven characters count as 0: nothing is added.
        f.edje->setText(QStringLiteral("1234.567"));
        // Pressed by button this time; 1234.567 has eight characters and so counts as 0.
        f.btjfk->click();
        EXPECT_EQ(f.DBGridEh1->rowCount(), 1);

        // A different method opens a second row, whereas the same one would have been added to the
        // first.
        f.btnPaymentMethod2->click();
        type(f, QStringLiteral("10"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.DBGridEh1->rowCount(), 2);
        answerQuestion(QStringLiteral("确定清除该付款方式吗?"), true);
        f.suiButton19->click();
        EXPECT_EQ(f.DBGridEh1->rowCount(), 1);
        // A second "." is refused.
        type(f, QStringLiteral("1.2.3"));
        // Only the second dot is dropped; the 3 after it is still taken.
        EXPECT_EQ(f.edje->text(), QStringLiteral("1.23"));
        // "g" asks to settle; Cancel keeps the dialog open. F3 opens the discount tab.
        answerQuestion(QStringLiteral("确定要结账吗?"), false);
        type(f, QStringLiteral("g"));
        EXPECT_TRUE(f.isVisible());
        // Answering Cancel must leave the settle button usable, so the cashier can try again.
        EXPECT_TRUE(f.bjz->isEnabled());
        key(f, Qt::Key_F3);
        EXPECT_EQ(f.pcjz->currentIndex(), FastFoodTab::Discount);
    });
    // One payment was still open when checkOut closed the window, and it is dropped. The dishes
    // stay on the screen, so the sale can be checked out again.
    EXPECT_TRUE(payments().isEmpty());
    EXPECT_FALSE(GboolCheckoutDialogOpen);
    EXPECT_TRUE(screen().hasLines());
}

// "暂不结账" restores the lines' prices after a discount and drops the payments; the pole display follows the
// totals.
TEST_P(CounterCheckOutFormTest, LeavingByCancelRestoresTheLines)
{
    GintGuXinExport = 1;
    // The pole display form is not part of SetUp; only this test needs it, and TearDown deletes
    // it.
    CreateForm(jichengfom);
    GintDiscount = 1;
    GdouMaxDiscount = 0.5;
    tapDish("鱼香肉丝");
    checkOut([&](Tkcjzfom& f) {
        type(f, QStringLiteral("30"));
        key(f, Qt::Key_Return);
        // 32 due less 30 paid leaves 2.00 on the display.
        EXPECT_EQ(jichengfom->Edit1->text(), QStringLiteral("2.00"));
        EXPECT_EQ(jichengfom->Edit2->text(), QStringLiteral("2"));
        f.pcjz->setCurrentIndex(FastFoodTab::Discount);
        // 50 means half the price, so the due falls from 32 to 16.
        f.edzkl->setText(QStringLiteral("50"));
        answerQuestion(QStringLiteral("确定要整单折扣吗?"), true);
        // The discount raises a second dialog after the question, and it needs an answer as well.
        script.expectModal(QStringLiteral("dhkqdfom"), [](TForm&) { return int(mrOk); });
        f.bzdzk->click();
        EXPECT_EQ(f.edss->text(), QStringLiteral("16"));
        EXPECT_EQ(screen().txtss->text(), QStringLiteral("16"));
        // With 30 already paid against 16, the display turns to -14.00, and Edit2 changes from 2
        // to 4 along with it.
        EXPECT_EQ(jichengfom->Edit1->text(), QStringLiteral("-14.00"));
        EXPECT_EQ(jichengfom->Edit2->text(), QStringLiteral("4"));
        answerQuestion(QStringLiteral("确定取消结账吗?"), true);
        // This button closes the dialog itself, so checkOut finds it no longer visible and does
        // not close it a second time.
        f.bqx->click();
        EXPECT_FALSE(f.isVisible());
    });
    GintDiscount = 0;
    EXPECT_TRUE(payments().isEmpty());
    // The line is back at its full 32 with a rate of 100, so no trace of the halved price remains.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where PaidIn = 32 and Money = 32 and "
                                   "DiscountRate = 100"),
                    {}),
              1);
    EXPECT_EQ(screen().txtss->text(), QStringLiteral("32"));
}

// The remark tab: two words picked and confirmed go to every open line; with the double-click mode a single
// click adds nothing. The customer picker's mode "kc" writes the signed customer.
TEST_P(CounterCheckOutFormTest, RemarksAndTheSignedCustomer)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("kh"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("khNames")},
                             {QStringLiteral("01"), QStringLiteral("王五")}));
    tapDish("宫保鸡丁");
    tapDish("鱼香肉丝");
    checkOut([&](Tkcjzfom& f) {
        f.pcjz->setCurrentIndex(FastFoodTab::Remark);
        EXPECT_EQ(f.grdzdbz->rowCount(), 2);
        // The first word is picked by a click and the second through bxzClick, so both ways of
        // adding a word are covered.
        f.grdzdbz->selectRow(0);
        f.grdzdbzClick();
        f.grdzdbz->selectRow(1);
        f.bxzClick();
        // In this mode the click must add nothing; otherwise 打包 would appear twice in the label.
        // The mode is put back at once.
        GintOrderMode = 1;
        f.grdzdbzClick();
        GintOrderMode = 0;
        EXPECT_EQ(f.labzdbz->text(), QStringLiteral("少辣 打包 "));
        f.suiButton13->click();
        EXPECT_EQ(f.pcjz->currentIndex(), FastFoodTab::Payment);

        // The picker hands the name to its caller directly, so the customer is filled in even
        // though the dialog returns mrCancel.
        script.expectModal(QStringLiteral("khxzfom"), [](TForm& picker) {
            auto& p = static_cast<Tkhxzfom&>(picker);
            EXPECT_EQ(GstrCustomerPickMode, QStringLiteral("kc"));
            p.FCaller->WriteSignedCustomer(QStringLiteral("王五"));
            return int(mrCancel);
        });
        f.bqdkh->click();
        EXPECT_EQ(f.edqdkh->text(), QStringLiteral("王五"));
    });
    // Both lines carry the remark, stored without the trailing space that the label shows.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where OrderRemarks = '少辣 打包'"), {}),
              2);
}

// The member tab: the gold card swiped, its fixed discount on the sale and its payment booked, then charged
// to the card by the settlement.
TEST_P(CounterCheckOutFormTest, AMemberCardPaysTheSale)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    GintIntegralToMoney = 0;
    // With the member price equal to the normal price, the card's discount is the only thing that
    // can lower the total.
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set MemberPrice = Price")));
    tapDish("鱼香肉丝");
    checkOut([&](Tkcjzfom& f) {
        key(f, Qt::Key_F2);
        ASSERT_EQ(f.pcjz->currentIndex(), FastFoodTab::Member);
        TMemberTab& tab = *f.memberTab;
        EXPECT_FALSE(tab.pask->isHidden());
        // A swipe is imitated by typing the card number and pressing Return; the swipe panel
        // disappears once the member has been found.
        tab.Edsk->setFocus();
        QTest::keyClicks(tab.Edsk, QStringLiteral("88000001"));
        QTest::keyClick(tab.Edsk, Qt::Key_Return);
        EXPECT_EQ(tab.Edhybh->text(), QStringLiteral("V0001"));
        EXPECT_TRUE(tab.pask->isHidden());
        answerQuestion(QStringLiteral("确定会员刷卡结账吗?"), true);
        tab.bskqr->click();
        EXPECT_EQ(f.pcjz->currentIndex(), FastFoodTab::Payment);
        // 32 * 0.85 = 27.2. The same amount is booked on the card, so nothing is left to pay.
        EXPECT_EQ(f.edss->text(), QStringLiteral("27.2"));
        EXPECT_EQ(screen().txtss->text(), QStringLiteral("27.2"));
        // The payment is still open at this point; the settlement turns the last figure into 1.
        EXPECT_EQ(payments(), QStringList{QStringLiteral("会员卡(金卡) 27.2 付款 0")});
        answerQuestion(QStringLiteral("确定要结账吗?"), true);
        key(f, Qt::Key_Return);
    });
    GintBrushCard = 0;
    EXPECT_EQ(payments(), QStringList{QStringLiteral("会员卡(金卡) 27.2 付款 1")});
    // Looks the member up again after the sale, so the balance comes from the cloud and not from
    // the dialog: 972.8 is 1000 less 27.2.
    TTransferInfoService rio;
    auto member = LookUpVipMember(rio, QString(), QStringLiteral("V0001"));
    ASSERT_TRUE(member.ok()) << member.message().toStdString();
    EXPECT_EQ(member.value().douSurplusMoney.toText(), QStringLiteral("972.8"));
}

// With the debug folder the keypad and the daily number show; its keys type into the entry.
TEST_P(CounterCheckOutFormTest, TheKeypadWithTheDebugFolder)
{
    // Declared outside the callback so the folder exists for as long as the dialog is in use; it
    // is removed when the test ends.
    QTemporaryDir debug;
    GstrDebugDir = debug.path();
    tapDish("鱼香肉丝");
    checkOut([&](Tkcjzfom& f) {
        EXPECT_FALSE(f.panlsz->isHidden());
        EXPECT_FALSE(f.txtrls->isHidden());
        // The window is activated and the entry focused before the keypad is used, so that its
        // keys land in the entry.
        f.activateWindow();
        f.edje->clear();
        f.edje->setFocus();
        // The keypad's dot is the character "·", which has to arrive in the entry as an ordinary
        // decimal point.
        for (const char* k : {"1", "·", "5"})
            f.panlszKey(QString::fromUtf8(k));
        // The keys may reach the entry only after events have been processed, so the text is
        // polled for up to two seconds instead of being compared at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.edje->text() == u"1.5"; }, 2000))
            << f.edje->text().toStdString();
    });
}

// Instantiates the suite, without which none of the TEST_P cases above would run.
PELLAGO_ON_BOTH_ENGINES(CounterCheckOutFormTest);

} // namespace
