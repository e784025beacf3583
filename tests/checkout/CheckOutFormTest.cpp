/*
 * Drives the checkout dialog through its own widgets and checks the payment rows, bill lines,
 * table flag and global flags it leaves behind. Modal windows block their caller, so a test queues
 * window handlers and expected questions on the scripted responder before the action that opens
 * them. checkOutFromBillScreen nests two such handlers: the bill screen's opens the checkout, and
 * the checkout's runs the test's cashier callback, which has to end with the dialog closed.
 * Database checks after that call therefore see the final state. Print routines only record, and
 * can run a hook while a settlement is in progress.
 */
#include "wnCheckOut.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "MemberCharges.h"
#include "PrintService.h"
#include "ScriptedResponder.h"
#include "VipMember.h"
#include "cfdyfrm.h"
#include "jichengfrm.h"
#include "khxzfrm.h"
#include "mainfrm.h"
#include "transferInfoService.h"
#include "wnAccountDetails.h"
#include "wnfree.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <functional>

namespace {

using Cashier = std::function<void(TfrmCheckOut&)>;

// Table 0100 with two dishes of 40 (bill 01005), sent to the kitchen; the shop's methods 现金, 微信, 支付宝,
// 代金券 and 免单; the bill screen, the main window and the checkout created as the start-up block creates
// them, the payment ticket and the pre-bill recorded instead of queued.
class CheckOutFormTest : public BillScreenDbTest
{
protected:
    // Rows come first and windows second, so the forms are created over a database that already
    // holds the methods and the bill.
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(InsertRecord(QStringLiteral("xtcs"),
                                 {QStringLiteral("UserName"), QStringLiteral("Accurate")},
                                 {QStringLiteral("测试小馆"), 0}));
        // The ids run from 1 to 5 in list order and the tests count on that order: 现金 is method 1,
        // 微信 is 2, and 代金券 is 4, found in the menu as miPaymentMethod4mi.
        int zj = 0;
        for (const char* method : {"现金", "微信", "支付宝", "代金券", "免单"})
            ASSERT_TRUE(InsertRecord(
                QStringLiteral("fkfs"),
                {QStringLiteral("zj"), QStringLiteral("PaymentMethod"), QStringLiteral("ReceptionUse")},
                {++zj, QString::fromUtf8(method), 1}));
        addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("宫保鸡丁"), "40", 1, 0, 5);
        addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("鱼香肉丝"), "40", 1, 0, 5);
        // There is no where clause, so both dishes get product number 01001, and one product
        // record later sets the member price of both. bf3 keeps the 40 even when a test overwrites
        // Price.
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bf3 = Price, bf2 = 0, ProductNo = '01001', "
                                           "StartTime = ?, MachineNo = '001'"),
                            {desk.strStartTime}));

        CreateForm(frmmain);
        CreateForm(frmAccountDetails);
        CreateForm(frmCheckOut);
        SetCheckOutDialogRoute(ShowCheckOutForBillScreen);
        // These settings outlive a single test, so they are set again here. A test may change one
        // of them, as some do with int_g_jzsrje or GintGuXinExport, without putting it back.
        // GintBrushCard is not in this list, so the tests that raise it reset it themselves.
        GintAccurate = 0;
        GintCalculationMethod = 0;
        GSystenInfo.int_g_jqd = 0;
        GSystenInfo.int_g_jsff = 0;
        GSystenInfo.int_g_jzsrje = 0;
        GSystenInfo.int_g_sfzjqt = 0;
        GSystenInfo.strCashierNo = GstrCashierNo;
        GSystenInfo.strCashierName = GstrCashierName;
        GintIsKitchenPrint = 0;
        GintGuXinExport = 0;
        GboolFreeOrderMethod = true;
        GboolUploading = false;
        GboolCheckoutDialogOpen = false;
        // One recorder serves both routines. The routine name is captured by value because the
        // loop variable changes, and it becomes the prefix of the entry, as in "bfkd:01005".
        for (const char* routine : {"bfkd", "bzd"})
            SetPrintRoutine(QString::fromLatin1(routine), [this, routine](const PrintServiceInput& in) {
                printed.append(QString::fromLatin1(routine) + u':' + in.eddh);
                // The hook runs inside the print call, while the dialog is still waiting for it.
                // That is how a test acts in the middle of a settlement.
                if (duringPrint)
                    duringPrint();
                return ResultOf<TicketsQueued>(TicketsQueued{1});
            });
    }
    void TearDown() override
    {
        // The route and the recorders go first, while the forms still exist; then the forms are
        // deleted in the reverse of their creation order. Each pointer is set to null so that
        // nothing finds a deleted form.
        SetCheckOutDialogRoute({});
        RestorePrintRoutines();
        delete frmCheckOut;
        frmCheckOut = nullptr;
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        delete frmmain;
        frmmain = nullptr;
        // Only one test creates this window. Deleting a null pointer does nothing, so the line
        // serves the other tests as well.
        delete jichengfom;
        jichengfom = nullptr;
        // A test that stops halfway could leave these set, and they would carry over into the next
        // one.
        GboolUploading = false;
        GboolCheckoutDialogOpen = false;
        BillScreenDbTest::TearDown();
    }

    // The cashier presses "结账" on the bill screen and works the checkout; the bill screen is left with
    // "返回" when the checkout did not close it.
    void checkOutFromBillScreen(Cashier cashier, TBillScreenMode mode = TBillScreenMode::Ordering)
    {
        // Queued before ShowForDesk, since that call returns only when the bill screen has closed.
        // In Ordering mode the checkout's handler is queued just before the button click, because
        // the click itself blocks until the checkout is done.
        script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& screen) {
            if (mode == TBillScreenMode::Ordering) {
                expectCheckout(cashier);
                screen.findChild<QPushButton*>(QStringLiteral("btnCheckOutok"))->click();
            }
            // From the board the screen closes itself after its checkout.
            if (mode == TBillScreenMode::CheckoutFromBoard)
                EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isVisible(); }, 2000));
            else if (screen.isVisible())
                screen.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click();
            return screen.ModalResult;
        });
        // From the board no button is pressed on the bill screen, so the checkout's handler has to
        // be waiting before the screen is shown.
        if (mode == TBillScreenMode::CheckoutFromBoard)
            expectCheckout(cashier);
        frmAccountDetails->ShowForDesk(&desk, frmmain, mode);
    }
    void expectCheckout(const Cashier& cashier)
    {
        // The callback is copied into the handler because the handler runs later than this
        // function. An ASSERT that fails inside a callback leaves only the callback, and the
        // visibility check below then also reports a dialog that was left open.
        script.expectModal(QStringLiteral("frmCheckOut"), [this, cashier](TForm& f) {
            // Sampled before the cashier does anything, so the pair shows the flags as they were
            // when the dialog opened.
            shownWhileOpen = {GboolUploading, GboolCheckoutDialogOpen};
            cashier(static_cast<TfrmCheckOut&>(f));
            EXPECT_FALSE(f.isVisible()) << "the checkout is still open";
            return f.ModalResult;
        });
    }

    template <typename T> static T* control(TfrmCheckOut& f, const char* name)
    {
        T* found = f.findChild<T*>(QString::fromLatin1(name));
        // Not an ASSERT, because the function returns a value; the message gives the name that was
        // not found.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(TfrmCheckOut& f, const char* name) { return control<QLineEdit>(f, name)->text(); }
    // Typed into edtPay, as from the keyboard.
    static void type(TfrmCheckOut& f, const QString& keys)
    {
        f.edtPay->setFocus();
        QTest::keyClicks(f.edtPay, keys);
    }
    static void key(TfrmCheckOut& f, Qt::Key k) { QTest::keyClick(f.edtPay, k); }

    // The condition is joined into the statement as it stands, and the default takes every row of
    // fkd. A change row reads "现金 -20 找零 1"; sorting by zj keeps the order of insertion.
    QStringList payments(const QString& where = QStringLiteral("1 = 1"))
    {
        QStringList rows;
        auto q = query(QStringLiteral("select * from fkd where ") + where + QStringLiteral(" order by zj"));
        for (q->first(); !q->eof(); q->next())
            rows.append(q->fieldString(QStringLiteral("PaymentMethod")) + u' ' +
                        q->fieldMoney(QStringLiteral("PaymentMoney")).toText() + u' ' +
                        q->fieldString(QStringLiteral("Flag")) + u' ' +
                        q->fieldString(QStringLiteral("Checkout")));
        return rows;
    }
    // Counts over the whole table, not one bill, so 0 means that no open payment is left anywhere.
    int openPayments()
    {
        return count(QStringLiteral("select count(*) as n from fkd where Checkout = 0"), {});
    }
    // Reads the stored record. The in-memory desk is a separate copy, and a test that cares about
    // both has to check both.
    int deskFlag()
    {
        return count(QStringLiteral("select Flag as n from zzgl where SerialNumber = '0100'"), {});
    }

    // Holds the queued windows and questions, and keeps the texts it has shown in shownTexts.
    ScriptedResponder script;
    // Entries of the form "routine:bill", in call order.
    QStringList printed;
    // Empty unless a test sets it. A hook that refers to a callback's local variables must be
    // cleared before that callback returns.
    std::function<void()> duringPrint;
    // First GboolUploading, then GboolCheckoutDialogOpen.
    std::pair<bool, bool> shownWhileOpen{false, false};
};

TEST_P(CheckOutFormTest, CashOverTheDueGivesChangeAndSettlesTheTable)
{
    // With this setting on and its window created, the settlement also writes to jichengfom: the
    // change appears there as 20.00, while the checkout shows 20. TearDown deletes the window.
    GintGuXinExport = 1;
    CreateForm(jichengfom);
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("正餐结账"));
        EXPECT_EQ(f.RzPanel1->text(), QStringLiteral("0100|大厅一"));
        EXPECT_EQ(f.RzPanel5->text(), QStringLiteral("01005"));
        EXPECT_EQ(text(f, "edtMoney"), QStringLiteral("80"));
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("80"));
        EXPECT_EQ(f.btnPaymentMethod1->text(), QStringLiteral("现金"));
        EXPECT_EQ(f.FintPaymentMethod, 1);
        EXPECT_TRUE(f.btnPaymentMethod1->styleSheet().contains(QStringLiteral("red")));
        EXPECT_FALSE(f.btnFreeOrder->isHidden()); // on the discount tab
        EXPECT_FALSE(f.pcjz->isTabVisible(CheckOutTab::Remark));

        // The due is 2 x 40 = 80. Paying 100 leaves 20, so the caption turns to 找零 and the box
        // beside it shows the difference. The bill screen's label keeps the due of 80, not the
        // amount handed over.
        type(f, QStringLiteral("100"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(f.dbgrdhMoneyM->rowCount(), 1);
        EXPECT_EQ(text(f, "edtyfje"), QStringLiteral("100"));
        EXPECT_EQ(f.rzpnltxtzl->text(), QStringLiteral("找零"));
        EXPECT_EQ(text(f, "edtshowPay"), QStringLiteral("20"));
        EXPECT_EQ(frmAccountDetails->lblPaidIn->text(), QStringLiteral("80"));

        // Enter on an empty amount settles.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
        key(f, Qt::Key_Return);
        EXPECT_TRUE(f.FboolCheckOutOk);
    });

    // The change is booked as a row of its own with a negative amount, so the bill's rows add up
    // to the due: 100 - 20 = 80.
    EXPECT_EQ(payments(),
              (QStringList{QStringLiteral("现金 100 付款 1"), QStringLiteral("现金 -20 找零 1")}));
    EXPECT_EQ(frmmain->pnlBeforeBill->text(), QStringLiteral("上笔[0100号桌] 付款:100 找零:20"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("bfkd:01005")});
    EXPECT_EQ(jichengfom->Edit1->text(), QStringLiteral("20.00"));
    EXPECT_EQ(jichengfom->Edit2->text(), QStringLiteral("4"));
    // The settlement has to reach both the stored table record and the desk object the screens
    // share.
    EXPECT_EQ(deskFlag(), DeskState::Settled);
    EXPECT_EQ(desk.intFlag, DeskState::Settled);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where Checkout = 1"), {}), 2);
    // The bill screen closed after the settlement; while the checkout was shown both flags were set.
    EXPECT_FALSE(frmAccountDetails->isVisible());
    EXPECT_EQ(shownWhileOpen, std::make_pair(true, true));
    EXPECT_FALSE(GboolUploading);
}

TEST_P(CheckOutFormTest, TheBoardsCheckoutGoesStraightToTheDialog)
{
    // Tables are freed at checkout; the payment ticket cannot be queued.
    GSystenInfo.int_g_sfzjqt = 1;
    // This replaces the recorder from SetUp, so printed stays empty in this test.
    SetPrintRoutine(QStringLiteral("bfkd"), [](const PrintServiceInput&) {
        return ResultOf<TicketsQueued>::failure(QStringLiteral("打印机不可用"));
    });
    checkOutFromBillScreen(
        [&](TfrmCheckOut& f) {
            // No amount is typed. The settlement then books the whole due of 80 under the chosen
            // method, which is the row expected below.
            f.btnPaymentMethod2->click(); // 微信
            EXPECT_TRUE(f.btnPaymentMethod2->styleSheet().contains(QStringLiteral("red")));
            EXPECT_FALSE(f.btnPaymentMethod1->styleSheet().contains(QStringLiteral("red")));
            // The order matters: the question comes before the settlement and the printer's error
            // after it, when the payment is already booked.
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
            script.expect(Dialogs::Kind::Error, QStringLiteral("打印机不可用"));
            f.btnCheckout->click();
        },
        TBillScreenMode::CheckoutFromBoard);
    // The ticket's failure was shown; the bill stays settled.
    EXPECT_EQ(payments(), QStringList{QStringLiteral("微信 80 付款 1")});
    // With int_g_sfzjqt at 1 the table ends as Free; with 0, as in the cash test, it ends as
    // Settled.
    EXPECT_EQ(deskFlag(), DeskState::Free);
}

// The amount's keys: "-" removes the chosen payment, a letter or a second "." does not type, the edit refuses
// more than 999999, Esc leaves through "暂不结账".
TEST_P(CheckOutFormTest, TheAmountsKeys)
{
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        // The "a" and the second "." are dropped and the other keys are kept, so the seven keys
        // leave 30.55.
        type(f, QStringLiteral("3a0.5.5"));
        EXPECT_EQ(text(f, "edtPay"), QStringLiteral("30.55"));
        key(f, Qt::Key_Return);
        ASSERT_EQ(f.dbgrdhMoneyM->rowCount(), 1);
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定清除该付款方式吗?"));
        type(f, QStringLiteral("-"));
        EXPECT_EQ(f.dbgrdhMoneyM->rowCount(), 0);
        EXPECT_EQ(openPayments(), 0);

        type(f, QStringLiteral("999999"));
        EXPECT_EQ(text(f, "edtPay"), QStringLiteral("999999"));
        // The "." alone keeps the value at 999999, which is allowed; the 5 makes it 999999.5 and
        // brings the message. The whole entry is then cleared, not just the last key.
        script.expect(Dialogs::Kind::Information, QStringLiteral("输入金额最高为999999"));
        type(f, QStringLiteral(".5"));
        EXPECT_EQ(text(f, "edtPay"), QString());

        // The same method twice adds up in one open row.
        type(f, QStringLiteral("50"));
        key(f, Qt::Key_Return);
        type(f, QStringLiteral("50"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(payments(), QStringList{QStringLiteral("现金 100 付款 0")});
        // "-" removes the payment just entered.
        f.btnPaymentMethod2->click();
        type(f, QStringLiteral("20"));
        key(f, Qt::Key_Return);
        // The chosen method is 现金 again, yet "-" has to remove the 微信 20. The removal follows the
        // chosen row of the payment list, not the chosen method button.
        f.btnPaymentMethod1->click();
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定清除该付款方式吗?"));
        type(f, QStringLiteral("-"));
        EXPECT_EQ(payments(), QStringList{QStringLiteral("现金 100 付款 0")});

        // The pre-bill button needs this window. TearDown does not know it, so the test deletes it
        // and clears the pointer. The pre-bill leaves the checkout open.
        CreateForm(cfdyfom);
        f.suiImageButton1->click();
        EXPECT_EQ(printed, QStringList{QStringLiteral("bzd:01005")});
        delete cfdyfom;
        cfdyfom = nullptr;

        // F1-F4 pick the first four tabs, from the amount too.
        key(f, Qt::Key_F3);
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Discount);
        QTest::keyClick(f.pcjz, Qt::Key_F4);
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::SignedCredit);
        QTest::keyClick(f.pcjz, Qt::Key_F1);
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Payment);

        // The 现金 100 is still open at this point. Leaving has to delete it and keep the table
        // occupied, as the two checks after the callback show.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定取消结账吗?"));
        key(f, Qt::Key_Escape);
    });
    EXPECT_EQ(openPayments(), 0);
    EXPECT_EQ(deskFlag(), DeskState::Occupied);
}

TEST_P(CheckOutFormTest, TheMoreMethodsItemIsTheOneThePickerChose)
{
    // The second pass shows the same dialog object again. Two items, not four, prove that the menu
    // was not filled twice, and the caption 更多结账方式 proves that the first pass's choice was
    // forgotten.
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        checkOutFromBillScreen([&](TfrmCheckOut& f) {
            // Built once per run: the fourth and fifth method, named by their row.
            const QList<QAction*> items = f.pmPay->actions();
            // Of the five methods the first three are not in the menu, which leaves two. This is
            // an ASSERT because the next lines index into the list.
            ASSERT_EQ(items.size(), 2);
            EXPECT_EQ(items[0]->objectName(), QStringLiteral("miPaymentMethod4mi"));
            EXPECT_EQ(items[1]->text(), QStringLiteral("免单"));
            EXPECT_TRUE(f.btnPaymentMethodMore->isVisibleTo(&f));
            EXPECT_EQ(f.btnPaymentMethodMore->text(), QStringLiteral("更多结账方式"));
            f.pmPay->findChild<QAction*>(QStringLiteral("miPaymentMethod4mi"))->trigger();
            EXPECT_EQ(f.FintPaymentMethod, 4);
            EXPECT_EQ(f.btnPaymentMethodMore->text(), QStringLiteral("代金券"));
            EXPECT_TRUE(f.btnPaymentMethodMore->styleSheet().contains(QStringLiteral("red")));
            type(f, QStringLiteral("30"));
            // The amount is booked under the method picked from the menu, so the row says 代金券
            // although 现金 is the first method.
            key(f, Qt::Key_Return);
            EXPECT_EQ(payments(QStringLiteral("Checkout = 0")),
                      QStringList{QStringLiteral("代金券 30 付款 0")});
            // Closing the window leaves no open payment behind.
            f.close();
        });
        EXPECT_EQ(openPayments(), 0);
    }
}

// "暂不结账" puts the lines back to their list price and leaves the flags as the bill screen had them;
// closing the window keeps what was done to the lines.
TEST_P(CheckOutFormTest, LeavingRestoresTheLinesAndTheFlags)
{
    // 90 percent of 40 is 36 a line, so the due is 72 instead of 80. The statement runs before
    // each pass because the cancelled pass has put the lines back.
    const char* const discounted =
        "update xsmx set Price = 36, DiscountRate = 90, Money = 36, PaidIn = 36, AfterDiscountPrice = 36";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "暂不结账" : "closed");
        ASSERT_TRUE(ExecSql(QString::fromLatin1(discounted)));
        checkOutFromBillScreen([&](TfrmCheckOut& f) {
            EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("72"));
            type(f, QStringLiteral("10"));
            key(f, Qt::Key_Return);
            if (cancel) {
                // btnCancelQd is the cancel button used from the signed-credit tab. It asks the
                // question first, whereas closing the window in the other branch asks nothing.
                f.pcjz->setCurrentIndex(CheckOutTab::SignedCredit);
                script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定取消结账吗?"));
                control<QPushButton>(f, "btnCancelQd")->click();
            } else {
                f.close();
            }
            // The bill screen behind keeps its flags.
            EXPECT_TRUE(GboolUploading);
            EXPECT_TRUE(GboolCheckoutDialogOpen);
            EXPECT_EQ(frmAccountDetails->lblMoney->text(),
                      cancel ? QStringLiteral("80") : QStringLiteral("72"));
        });
        // The 10 entered above goes in both cases; only the treatment of the lines differs, with
        // 80 after a cancel and 72 after a plain close.
        EXPECT_EQ(openPayments(), 0);
        EXPECT_EQ(count(QStringLiteral("select sum(PaidIn) as n from xsmx where Checkout = 0"), {}),
                  cancel ? 80 : 72);
        EXPECT_FALSE(GboolUploading);
    }

    // Shown on its own, the dialog gives back the values it found.
    GboolUploading = false;
    GboolCheckoutDialogOpen = false;
    // No bill screen hands over the desk here, so the test sets it itself; the null pointer tells
    // the dialog that there is no bill screen behind it.
    frmCheckOut->FLstvDataCheckOut = &desk;
    frmCheckOut->FfrmAccountDetailsForCheckOut = nullptr;
    script.expectModal(QStringLiteral("frmCheckOut"), [](TForm& f) {
        EXPECT_TRUE(GboolUploading);
        f.close();
        return f.ModalResult;
    });
    // Both flags were false before the call, so false is what has to come back, although
    // GboolUploading was true while the dialog was open.
    frmCheckOut->ShowModal();
    EXPECT_FALSE(GboolUploading);
    EXPECT_FALSE(GboolCheckoutDialogOpen);
}

// While the confirm runs (here: the payment ticket being queued) the dialog takes no key, no button and no
// close.
TEST_P(CheckOutFormTest, NothingReachesTheDialogWhileTheSettlementRuns)
{
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        // Set by the hook and checked after the click. Without it the test would pass even if the
        // hook had never run.
        bool checked = false;
        duringPrint = [&] {
            checked = true;
            EXPECT_TRUE(f.busy());
            EXPECT_FALSE(f.pnlSetAccounts->isEnabled());
            // Each of these would cancel, settle again or close if the dialog took it. A question
            // from any of them would show up in shownTexts, and a second settlement in printed;
            // both are checked at the end.
            f.btnCancelA->click();
            f.btnCheckout->click();
            QTest::keyClick(f.edtPay, Qt::Key_Escape);
            QTest::keyClick(&f, Qt::Key_Escape);
            f.close();
            EXPECT_TRUE(f.isVisible());
        };
        type(f, QStringLiteral("80"));
        key(f, Qt::Key_Return);
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
        f.btnCheckout->click();
        EXPECT_TRUE(checked);
        // The hook refers to checked and f, which end with this callback, so it must not outlive
        // it.
        duringPrint = {};
    });
    // One ticket shows that the click on btnCheckout inside the hook did not start a second
    // settlement.
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(payments(), QStringList{QStringLiteral("现金 80 付款 1")});
    // Only the confirm's question was asked.
    EXPECT_EQ(script.shownTexts, QStringList{QStringLiteral("确定要结账吗?")});
}

// Closing with a card-charged payment gives the charge back first; while that call waits on the cloud the
// dialog takes nothing and does not close.
TEST_P(CheckOutFormTest, NothingReachesTheDialogWhileAChargeIsGivenBack)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    // The open card payment of 20 is written first and charged next, both before the dialog opens,
    // so the dialog finds a payment that has already been taken from the card.
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("fkd"),
        {QStringLiteral("DeskNo"), QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
         QStringLiteral("PaymentMoney"), QStringLiteral("Flag"), QStringLiteral("Checkout"),
         QStringLiteral("MemberNo"), QStringLiteral("MemberCardNo"), QStringLiteral("MemberDiscount"),
         QStringLiteral("MemberIntegral")},
        {desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("会员卡(金卡)"), QStringLiteral("20"),
         QStringLiteral("付款"), 0, QStringLiteral("V0001"), QStringLiteral("88000001"), 1, 0}));
    TTransferInfoService rio;
    ASSERT_TRUE(ChargeMemberPayments(rio, desk.strOddNumbers).ok());

    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        EXPECT_EQ(text(f, "edtyfje"), QStringLiteral("20"));
        bool checked = false;
        // Runs at the first events the waiting call lets through.
        QMetaObject::invokeMethod(
            &f,
            [&] {
                checked = true;
                EXPECT_TRUE(f.busy());
                EXPECT_FALSE(f.pnlSetAccounts->isEnabled());
                // This inner close must be refused; the outer one finishes the job once the charge
                // has been returned.
                f.close();
                EXPECT_TRUE(f.isVisible());
            },
            Qt::QueuedConnection);
        f.close();
        EXPECT_TRUE(checked);
    });
    EXPECT_EQ(openPayments(), 0);
    // Asks the cloud again rather than trusting the dialog. The balance of 1000 shows that the 20
    // was returned and not merely deleted from the table.
    auto member = LookUpVipMember(rio, QString(), QStringLiteral("V0001"));
    ASSERT_TRUE(member.ok()) << member.message().toStdString();
    EXPECT_EQ(member.value().douSurplusMoney.toText(), QStringLiteral("1000"));
}

// Nothing entered, the input check on: refused, the dialog stays; with an amount due the refusal of a
// shortfall.
TEST_P(CheckOutFormTest, ARefusalKeepsTheDialogOpen)
{
    // With this check on, an empty payment list is refused. With it off, as in the board's test,
    // the same step settles the whole due under the chosen method.
    GSystenInfo.int_g_jzsrje = 1;
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
        script.expect(Dialogs::Kind::Information, QStringLiteral("请先输入付款金额！"));
        // Enter on an empty amount starts the settlement, so the question comes first and the
        // refusal follows the answer.
        key(f, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.btnCheckout->isEnabled());
        type(f, QStringLiteral("30"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
        script.expect(Dialogs::Kind::Information, QStringLiteral("付款金额不足!"));
        // The key g settles from the amount box, unlike other letters, which are dropped. The 30
        // is added to the list before the check, and 30 against a due of 80 is a shortfall.
        type(f, QStringLiteral("g"));
        // The typed amount joined the list before the refusal.
        EXPECT_EQ(f.dbgrdhMoneyM->rowCount(), 1);
        f.close();
    });
    EXPECT_EQ(openPayments(), 0);
}

// A touch on the amount opens the keypad over it; its keys type there and its Enter adds the payment.
TEST_P(CheckOutFormTest, TheKeypadTypesTheAmount)
{
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        // The handler must be queued before the mouse click, because the click opens the keypad.
        script.expectModal(QStringLiteral("frmKeyBoardDoc"), [&](TForm& pad) {
            EXPECT_EQ(pad.parentWidget(), &f);
            // Keys are found by their caption, and the inner loop stops at the first match.
            // Processing events after each click lets that key take effect before the next one is
            // pressed.
            for (const char* caption : {"5", "0", "回车"})
                for (QPushButton* key : pad.findChildren<QPushButton*>())
                    if (key->text() == QString::fromUtf8(caption)) {
                        key->click();
                        QCoreApplication::processEvents();
                        break;
                    }
            return pad.ModalResult;
        });
        QTest::mouseClick(f.edtPay, Qt::LeftButton);
        // The payment may be added only after the click has returned, so the test waits up to two
        // seconds for the row.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.dbgrdhMoneyM->rowCount() == 1; }, 2000));
        EXPECT_EQ(payments(), QStringList{QStringLiteral("现金 50 付款 0")});
        // The dialog drops its pointer once the keypad has closed, so a later touch does not meet
        // an old one.
        EXPECT_EQ(f.FfrmKeyBoardDoc, nullptr);
        EXPECT_EQ(f.Fint, 1);
        f.close();
    });
}

// "服务费" by amount and by percentage: each a line of the bill, the due and the bill screen's labels follow.
TEST_P(CheckOutFormTest, ASurchargeAddsALine)
{
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("jsxm"),
        {QStringLiteral("SerialNumber"), QStringLiteral("ProjectName"), QStringLiteral("DefautMoney")},
        {QStringLiteral("01"), QStringLiteral("服务费"), QStringLiteral("10")}));
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        f.pcjz->setCurrentIndex(CheckOutTab::Surcharge);
        ASSERT_EQ(f.cbbJs->count(), 1);
        // The list starts without a choice, so a surcharge cannot be added by accident; choosing
        // an item copies its default amount into the entry.
        EXPECT_EQ(f.cbbJs->currentIndex(), -1);
        EXPECT_EQ(f.cbbJs->itemText(0), QStringLiteral("01|服务费"));
        f.cbbJs->setCurrentIndex(0);
        EXPECT_EQ(f.edtjsje->text(), QStringLiteral("10"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要添加加收项目吗?"));
        f.btnMoneys->click();
        // 80 + 10 = 90. Adding also clears the choice, which is why the next attempt by percentage
        // is refused until an item is chosen again.
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("90"));
        EXPECT_EQ(frmAccountDetails->lblPaidIn->text(), QStringLiteral("90"));
        EXPECT_EQ(f.cbbJs->currentIndex(), -1);

        script.expect(Dialogs::Kind::Information, QStringLiteral("请先选择项目！"));
        f.btnBl->click();
        f.cbbJs->setCurrentIndex(0);
        f.edtjsbl->setFocus();
        // The x is dropped, which leaves 10 percent.
        QTest::keyClicks(f.edtjsbl, QStringLiteral("1x0"));
        EXPECT_EQ(f.edtjsbl->text(), QStringLiteral("10"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要添加加收项目吗?"));
        QTest::keyClick(f.edtjsbl, Qt::Key_Return);
        // The percentage is taken from the current due including the first surcharge: 10 percent
        // of 90 is 9, and 90 + 9 = 99. Taken from the dishes alone it would be 98.
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("99"));
        f.close();
    });
    auto added = lines(QStringLiteral("Flag = '加收'"));
    ASSERT_EQ(added->recordCount(), 2);
    EXPECT_EQ(added->fieldString(QStringLiteral("ProductName")), QStringLiteral("服务费"));
    added->next();
    // The percentage becomes part of the name, so on the bill this line can be told from the one
    // added by amount.
    EXPECT_EQ(added->fieldString(QStringLiteral("ProductName")), QStringLiteral("服务费  (10%)"));
    EXPECT_EQ(added->fieldMoney(QStringLiteral("PaidIn")).toText(), QStringLiteral("9"));
}

// The picker writes the signed-credit customer only when it says one was chosen; "签单确认" then settles the
// rest on credit.
TEST_P(CheckOutFormTest, SignedCreditTakesThePickersCustomer)
{
    CreateForm(khxzfom);
    GintSigning = 1;
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        f.pcjz->setCurrentIndex(CheckOutTab::SignedCredit);
        // Two buttons, each once with a customer chosen and once without. The names run from 客户1
        // to 客户4, and only the first and third may reach the field, so it still reads 客户3 at the
        // end.
        const struct
        {
            QPushButton* button;
            const char* mode;
            bool adding;
            bool chosen;
        } picks[] = {
            {f.bqdkh, "zz", false, true},
            {f.bqdkh, "zz", false, false},
            {f.btnAdd, "CheckOutzz", true, true},
            {f.btnAdd, "CheckOutzz", true, false},
        };
        int n = 0;
        for (const auto& pick : picks) {
            SCOPED_TRACE(n);
            const QString name = QStringLiteral("客户%1").arg(++n);
            script.expectModal(QStringLiteral("khxzfom"), [&](TForm& picker) {
                EXPECT_EQ(GstrCustomerPickMode, QString::fromLatin1(pick.mode));
                if (pick.adding) {
                    // Opened to add, the picker closes itself after the add.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); }, 2000));
                } else {
                    // As the cashier's "选择" of a listed customer, or "返回".
                    khxzfom->FstrNames = name;
                    khxzfom->FboolChosen = pick.chosen;
                    picker.close();
                }
                // The result is mrOk in all four cases, so it cannot be what tells the dialog that
                // a customer was chosen.
                return int(mrOk);
            });
            // Queued after the picker's handler because the picker is what opens the entry form.
            // bqd saves the new customer and bfh goes back without saving.
            if (pick.adding)
                script.expectModal(QStringLiteral("frmSignCust"), [&](TForm& add) {
                    add.findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(name);
                    add.findChild<QPushButton*>(pick.chosen ? QStringLiteral("bqd") : QStringLiteral("bfh"))
                        ->click();
                    return add.ModalResult;
                });
            // Without a choice the field must keep its earlier text, not become empty.
            const QString before = f.edqdkh->text();
            pick.button->click();
            EXPECT_EQ(f.edqdkh->text(), pick.chosen ? name : before);
        }
        EXPECT_EQ(f.edqdkh->text(), QStringLiteral("客户3"));

        type(f, QStringLiteral("30"));
        key(f, Qt::Key_Return);
        f.pcjz->setCurrentIndex(CheckOutTab::SignedCredit);
        // There are two questions in this order: the one for signed credit, then the general one
        // that each settlement by button or key asks. Of the due of 80, 30 is paid in cash and the
        // remaining 50 is booked as 欠款.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定签单结账吗?"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要结账吗?"));
        f.bqdqr->click();
    });
    EXPECT_EQ(payments(), (QStringList{QStringLiteral("现金 30 付款 1"), QStringLiteral("欠款 50 付款 1")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where Customer = '客户3'"), {}), 1);
    // Only 客户3 was saved through the entry form. 客户1 was set directly on the picker and 客户4 was
    // abandoned, so one record exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from kh"), {}), 1);
    // TearDown does not know this window, so the test deletes it and clears the pointer.
    delete khxzfom;
    khxzfom = nullptr;
}

// "免单" asks the administrator, then settles the rest as a free order without the question.
TEST_P(CheckOutFormTest, AFreeOrderAsksTheAdministrator)
{
    CreateForm(frmfree);
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        type(f, QStringLiteral("30"));
        key(f, Qt::Key_Return);
        f.pcjz->setCurrentIndex(CheckOutTab::Discount);
        // The first attempt is refused by the administrator: the dialog stays open and the 30
        // already entered remains.
        script.expectModal(QStringLiteral("frmfree"), [](TForm& admin) {
            admin.close();
            return int(mrCancel);
        });
        f.btnFreeOrder->click();
        EXPECT_TRUE(f.isVisible());
        script.expectModal(QStringLiteral("frmfree"), [](TForm& admin) {
            // Takes the place of a successful login, which the checkout learns of through this
            // global and the mrOk result.
            GboolAdminAuthorised = true;
            admin.close();
            return int(mrOk);
        });
        f.btnFreeOrder->click();
        // The free-order mark is taken back once the settlement is done. The dialog object is used
        // again for the next bill, so a mark left set would carry over.
        EXPECT_FALSE(f.FboolFreeOrder);
    });
    // 80 - 30 = 50 goes to 免单. No question text was shown, which the next check confirms.
    EXPECT_EQ(payments(), (QStringList{QStringLiteral("现金 30 付款 1"), QStringLiteral("免单 50 付款 1")}));
    EXPECT_TRUE(script.shownTexts.isEmpty());
    delete frmfree;
    frmfree = nullptr;
}

// The member tab: a refused card, the silver card's password, the gold card by number, its confirm; leaving
// takes the card's discount off the lines again.
TEST_P(CheckOutFormTest, TheMemberTabSwipesChecksAndBooksTheCard)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    GintIntegralToMoney = 1;
    // Puts both lines into a state without any discount and marks them as discountable, so the
    // changes seen below come from the card alone.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bf1 = 0, DiscountRate = 100, DiscountMoney = 0, "
                                       "DiscountYHMoney = 0, IsDiscount = ?, Flag = ?"),
                        {QStringLiteral("是"), QStringLiteral("点菜")}));
    // Any existing record for this number is removed first, so the one with member price 34.2 is
    // the only one. Both dishes carry this number from SetUp.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from sp where ProductNo = '01001'")));
    ASSERT_TRUE(InsertRecord(QStringLiteral("sp"),
                             {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Price"),
                              QStringLiteral("MemberPrice")},
                             {QStringLiteral("01001"), QStringLiteral("宫保鸡丁"), QStringLiteral("40"),
                              QStringLiteral("34.2")}));
    // Types the card number into the card entry and ends with Enter, as a swipe does here.
    auto swipe = [](TfrmCheckOut& f, const QString& card) {
        f.Edsk->setFocus();
        QTest::keyClicks(f.Edsk, card);
        QTest::keyClick(f.Edsk, Qt::Key_Return);
    };
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        key(f, Qt::Key_F2);
        ASSERT_EQ(f.pcjz->currentIndex(), CheckOutTab::Member);
        EXPECT_FALSE(f.pask->isHidden());
        EXPECT_TRUE(f.rbCard->isChecked());

        // Blanks are not typed into the card entry.
        script.expect(Dialogs::Kind::Information, QStringLiteral("此卡已经禁用！"));
        // The blank is dropped and the card is refused. Neither a member nor the card text may
        // remain, so the next swipe starts from an empty entry.
        swipe(f, QStringLiteral("8800 0006"));
        EXPECT_TRUE(f.Edhybh->text().isEmpty());
        EXPECT_TRUE(f.Edsk->text().isEmpty());

        // This card needs a password. The member is already shown, but the password panel stays
        // open until the password has been accepted.
        swipe(f, QStringLiteral("88000002"));
        EXPECT_EQ(f.Edhybh->text(), QStringLiteral("V0002"));
        EXPECT_FALSE(f.pamm->isHidden());
        script.expect(Dialogs::Kind::Information, QStringLiteral("请输入密码后回车！"));
        QTest::keyClicks(f.edmm, QStringLiteral("1"));
        // A typed password counts only after Enter, so confirming now brings the reminder. Enter
        // then checks it, and a wrong one is cleared so that it can be typed again.
        f.bskqr->click();
        script.expect(Dialogs::Kind::Information, QStringLiteral("密码错误！"));
        QTest::keyClick(f.edmm, Qt::Key_Return);
        EXPECT_TRUE(f.edmm->text().isEmpty());
        QTest::keyClicks(f.edmm, QStringLiteral("2468"));
        QTest::keyClick(f.edmm, Qt::Key_Return);
        EXPECT_TRUE(f.pask->isHidden());
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定取消刷卡吗?"));
        // Cancelling removes the member and brings the card entry back; without that the second
        // card could not be swiped.
        f.btqx->click();
        EXPECT_TRUE(f.Edhybh->text().isEmpty());
        EXPECT_FALSE(f.pask->isHidden());

        swipe(f, QStringLiteral("88000001"));
        EXPECT_EQ(f.Edhybh->text(), QStringLiteral("V0001"));
        EXPECT_EQ(f.Edhyxm->text(), QStringLiteral("王金华"));
        EXPECT_EQ(f.Edhyye->text(), QStringLiteral("1000"));
        EXPECT_EQ(f.Edhyzkl->text(), QStringLiteral("85"));
        EXPECT_EQ(f.combsfhyj->currentText(), QStringLiteral("是"));
        EXPECT_FALSE(f.panljfdx->isHidden());
        EXPECT_TRUE(f.pask->isHidden());
        // The letter is dropped, which leaves 10 to be set against the bill.
        QTest::keyClicks(f.edjfdx, QStringLiteral("1a0"));
        EXPECT_EQ(f.edjfdx->text(), QStringLiteral("10"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定会员刷卡结账吗?"));
        QTest::keyClick(f.edjfdx, Qt::Key_Return);

        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Payment);
        // Each dish falls from 40 to the member price of 34.2 and then to 85 percent of it: 2 x
        // 34.2 x 0.85 = 58.14. The points cover 10 and the card the remaining 48.14.
        EXPECT_EQ(payments(), (QStringList{QStringLiteral("会员积分抵现 10 付款 0"),
                                           QStringLiteral("会员卡(金卡) 48.14 付款 0")}));
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("58.14"));
        // The two rows together equal the new due, so nothing is left to pay. The member fields
        // are cleared once the payments are booked.
        EXPECT_EQ(text(f, "edtyfje"), QStringLiteral("58.14"));
        EXPECT_TRUE(f.Edhybh->text().isEmpty());
        EXPECT_EQ(f.dbgrdhMoneyM->rowCount(), 2);
        f.close();
    });
    EXPECT_EQ(openPayments(), 0);
    // Closing the window keeps an ordinary discount on the lines, but the card's discount goes
    // with the card's payments, so both rates are back at 100.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where DiscountRate = 100"), {}), 2);
    GintBrushCard = 0;
    GintIntegralToMoney = 0;
}

// A member confirm whose booking fails is an error box; the dialog stays on the member tab with the member
// shown and books nothing.
TEST_P(CheckOutFormTest, AFailedMemberConfirmIsAnErrorAndBooksNothing)
{
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(5000);
    GintBrushCard = 1;
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        key(f, Qt::Key_F2);
        ASSERT_EQ(f.pcjz->currentIndex(), CheckOutTab::Member);
        f.Edsk->setFocus();
        QTest::keyClicks(f.Edsk, QStringLiteral("88000001"));
        QTest::keyClick(f.Edsk, Qt::Key_Return);
        // An ASSERT, because the failure below means something only with a member on screen; it
        // leaves the callback before the table is renamed.
        ASSERT_EQ(f.Edhybh->text(), QStringLiteral("V0001"));
        // The booking's table gone: the write fails inside its transaction.
        ASSERT_TRUE(ExecSql(QStringLiteral("alter table fkd rename to fkd_away")));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定会员刷卡结账吗?"));
        // The booking's failure, then the payments' reload after it.
        script.expect(Dialogs::Kind::Error, QString());
        script.expect(Dialogs::Kind::Error, QString());
        f.bskqr->click();
        // The name has to be restored before the dialog closes, since closing and the check after
        // it both work on fkd.
        ASSERT_TRUE(ExecSql(QStringLiteral("alter table fkd_away rename to fkd")));
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Member);
        EXPECT_EQ(f.Edhybh->text(), QStringLiteral("V0001"));
        f.close();
    });
    EXPECT_EQ(payments(), QStringList{});
    GintBrushCard = 0;
}

// The discount tab: a discount typed and given with Enter lowers a card payment left above the due; the forced
// discount is refused after it; a reduction takes one "." only; Backspace in the empty entry goes back.
TEST_P(CheckOutFormTest, TheDiscountTabGivesDiscountAndReduction)
{
    GintDiscount = 1;
    GintDiscountYH = 1;
    GdouMaxDiscount = 0;
    GdouMaxDiscountYH = 100;
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bf1 = 0, Flag = '点菜', IsDiscount = '是', DiscountRate = 100")));
    checkOutFromBillScreen([&](TfrmCheckOut& f) {
        EXPECT_EQ(f.lblZk->text(), QStringLiteral("1"));
        EXPECT_EQ(f.lblYH->text(), QStringLiteral("0"));
        EXPECT_EQ(f.btnZdzk->toolTip(), QStringLiteral("整单折扣"));
        EXPECT_EQ(f.btnZdyh->toolTip(), QStringLiteral("整单优惠"));
        // Written behind the dialog's back while it is open. 78 fits under the due of 80 but not
        // under the 72 left after the discount, so the discount step has to lower it.
        ASSERT_TRUE(ExecSql(QStringLiteral("insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, Flag, "
                                           "Checkout, MemberNo, MemberDiscount, MemberIntegral) "
                                           "values (?, ?, '会员卡(金卡)', 78, '付款', 0, 'V0001', 1, 0)"),
                            {desk.strSerialNumber, desk.strOddNumbers}));
        f.pcjz->setCurrentIndex(CheckOutTab::Discount);
        f.edtDiscountMoney->setFocus();
        // This entry takes digits only, so both "." and x are dropped and 90 remains. It means 90
        // percent: 80 becomes 72, and the label shows the factor 0.9.
        QTest::keyClicks(f.edtDiscountMoney, QStringLiteral("9.x0"));
        EXPECT_EQ(f.edtDiscountMoney->text(), QStringLiteral("90"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要整单折扣吗?"));
        script.expect(Dialogs::Kind::Information, QStringLiteral("折扣完成！"));
        QTest::keyClick(f.edtDiscountMoney, Qt::Key_Return);
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("72"));
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Payment);
        EXPECT_EQ(f.lblZk->text(), QStringLiteral("0.9"));
        EXPECT_DOUBLE_EQ(desk.douCurDiscounted, 0.9);
        EXPECT_EQ(payments(QStringLiteral("PaymentMethod = '会员卡(金卡)'")),
                  QStringList{QStringLiteral("会员卡(金卡) 70 付款 0")});

        f.pcjz->setCurrentIndex(CheckOutTab::Discount);
        // The lines already carry a discount, so a second one is refused with a message and the
        // due stays at 72.
        script.expect(Dialogs::Kind::Information, QStringLiteral("整单已经打折，不能再次打折!"));
        f.bqzzk->click();

        f.edtDiscountYHMoney->setFocus();
        // Unlike the discount entry, this one accepts a decimal point, but only the first. The
        // reduction comes off the discounted due: 72 - 1.25 = 70.75.
        QTest::keyClicks(f.edtDiscountYHMoney, QStringLiteral("1.2.5"));
        EXPECT_EQ(f.edtDiscountYHMoney->text(), QStringLiteral("1.25"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要整单优惠吗?"));
        script.expect(Dialogs::Kind::Information, QStringLiteral("整单优惠完成！"));
        f.btnZdyh->click();
        EXPECT_EQ(text(f, "edtPaidIn"), QStringLiteral("70.75"));
        EXPECT_EQ(f.lblYH->text(), QStringLiteral("1.25"));
        EXPECT_EQ(desk.douCurDiscountYHed.toText(), QStringLiteral("1.25"));

        // The test picks the tab again before typing, so that Backspace starts from the discount
        // tab and the return to the payment tab can be seen.
        f.pcjz->setCurrentIndex(CheckOutTab::Discount);
        f.edtDiscountYHMoney->setFocus();
        QTest::keyClick(f.edtDiscountYHMoney, Qt::Key_Backspace);
        EXPECT_EQ(f.pcjz->currentIndex(), CheckOutTab::Payment);
        f.close();
    });
    // Scaled by 100 so that the stored factor 0.9 is compared as 90. The discount stays on the
    // table record after the dialog has been closed.
    EXPECT_DOUBLE_EQ(count(QStringLiteral("select CurDiscounted * 100 as n from zzgl where SerialNumber = '0100'"), {}),
                     90);
    // The open line keeps its rate of 90 too, because the window was closed and not left through
    // the cancel button.
    EXPECT_EQ(lines(QStringLiteral("Checkout = 0"))->fieldMoney(QStringLiteral("DiscountRate")).toText(),
              QStringLiteral("90"));
}

// TEST_P only defines the tests; they run once they are instantiated with parameters, which needs
// the name of the fixture here.
PELLAGO_ON_BOTH_ENGINES(CheckOutFormTest);

} // namespace
