/*
 * Drives the return dialog tcfom through scripted modal runs, first on its own and then opened
 * from the account details form. SetUp puts the global switches into a known state and creates the
 * dialog; showDialog presets its inputs and runs it, and the tests read the answer from the
 * dialog's fields once it has closed. The last test follows a return through to the row it writes.
 * The forms are global pointers, so TearDown has to delete and clear them between tests.
 */
#include "tcfrm.h"

#include "BillScreenFixture.h"
#include "GlobalVal.h"
#include "ReturnReasons.h"
#include "ScriptedResponder.h"
#include "cfdyfrm.h"
#include "wnAccountDetails.h"

#include <QTest>

namespace {

class ReturnDialogFormTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so without this
        // check the form would be created on an unprepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        GintIsKitchenPrint = 0;
        GintPrintMemuCopy = 0;
        GintRetreat = 1;
        CreateForm(tcfom);
    }
    // A form that a test never created is still null here, and deleting null does nothing. The
    // base fixture goes last, once the forms are gone.
    void TearDown() override
    {
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        delete cfdyfom;
        cfdyfom = nullptr;
        delete tcfom;
        tcfom = nullptr;
        GboolUploading = false;
        BillScreenDbTest::TearDown();
    }
    // The action has to be registered before ShowModal, because it runs while that call is in
    // progress. The flag starts as true so that a test can see an accepted dialog clear it.
    void showDialog(bool withNumber, const QString& preset, std::function<int(TForm&)> action)
    {
        ScriptedResponder script;
        tcfom->fboolIsDeleteForAccountDetails = true;
        tcfom->FboolshowNum = withNumber;
        tcfom->edtNum->setText(preset);
        script.expectModal(QStringLiteral("tcfom"), std::move(action));
        tcfom->ShowModal();
    }
};

TEST_P(ReturnDialogFormTest, TheDialogChecksTheQuantityAndHandsBackTheReason)
{
    showDialog(true, QStringLiteral("2"), [](TForm& f) {
        auto& d = static_cast<Ttcfom&>(f);
        // No row was added to tcly here, and the combo offers this single default reason; the next
        // test inserts a row and finds that one instead.
        EXPECT_EQ(d.Combtcly->count(), 1);
        EXPECT_EQ(d.Combtcly->currentText(), QStringLiteral("没有理由"));
        EXPECT_TRUE(d.edtNum->isVisible());
        EXPECT_EQ(d.lblNumbuff->text(), QStringLiteral("2"));
        ScriptedResponder script;
        script.expect(Dialogs::Kind::Information, ReturnDialogText::MoreThanOrdered);
        // 3 is more than the 2 shown in lblNumbuff, so the click is refused: the dialog stays
        // open, the flag stays true and no reason is handed back.
        d.edtNum->setText(QStringLiteral("3"));
        d.bqd->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.fboolIsDeleteForAccountDetails);
        EXPECT_TRUE(d.FstrRetreat.isEmpty());
        // The filter takes digits and one point.
        d.edtNum->clear();
        d.edtNum->setFocus();
        // The letter, the minus and the second point are dropped, which turns 1a.2-4.6 into 1.246.
        // Return in this field then accepts the dialog.
        QTest::keyClicks(d.edtNum, QStringLiteral("1a.2-4.6"));
        EXPECT_EQ(d.edtNum->text(), QStringLiteral("1.246"));
        QTest::keyClick(d.edtNum, Qt::Key_Return);
        return d.ModalResult;
    });
    EXPECT_EQ(tcfom->ModalResult, mrOk);
    EXPECT_EQ(tcfom->FstrRetreat, QStringLiteral("没有理由"));
    // The accepted 1.246 comes back rounded to two decimals.
    EXPECT_DOUBLE_EQ(tcfom->FdouRetreatNum, 1.25);
    EXPECT_FALSE(tcfom->fboolIsDeleteForAccountDetails);
}

TEST_P(ReturnDialogFormTest, WithoutQuantityOrCancelledNothingComesBack)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("tcly"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("RetreatReason")},
                             {QStringLiteral("01"), QStringLiteral("上菜太慢")}));
    showDialog(false, QStringLiteral("5"), [](TForm& f) {
        auto& d = static_cast<Ttcfom&>(f);
        EXPECT_FALSE(d.edtNum->isVisible());
        EXPECT_EQ(d.Combtcly->currentText(), QStringLiteral("上菜太慢"));
        d.bqd->click();
        return d.ModalResult;
    });
    EXPECT_EQ(tcfom->FstrRetreat, QStringLiteral("上菜太慢"));
    // The preset 5 does not count while the quantity field is hidden.
    EXPECT_DOUBLE_EQ(tcfom->FdouRetreatNum, 0);

    showDialog(true, QStringLiteral("5"), [](TForm& f) {
        auto& d = static_cast<Ttcfom&>(f);
        ScriptedResponder script;
        script.expect(Dialogs::Kind::Information, ReturnDialogText::TooLarge);
        // The message comes from setText itself, without a click, so it has to be scripted
        // beforehand.
        d.edtNum->setText(QStringLiteral("1000"));
        EXPECT_TRUE(d.edtNum->text().isEmpty());
        d.Combtcly->setFocus();
        QTest::keyClick(d.Combtcly, Qt::Key_Escape);
        return d.ModalResult;
    });
    // The first run left a reason in FstrRetreat; a cancelled run must not hand back that stale
    // value.
    EXPECT_TRUE(tcfom->FstrRetreat.isEmpty());
    EXPECT_DOUBLE_EQ(tcfom->FdouRetreatNum, 0);
}

TEST_P(ReturnDialogFormTest, TheBillScreenReturnsItsCurrentLine)
{
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("宫保鸡丁"), "10", 2, 0, 5);
    CreateForm(cfdyfom);
    CreateForm(frmAccountDetails);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        // Without the right the dialog never opens.
        GintRetreat = 0;
        script.expect(Dialogs::Kind::Information, QStringLiteral("当前收款员不允许退菜！"));
        f.findChild<QPushButton*>(QStringLiteral("suibtnClear"))->click();
        GintRetreat = 1;
        // Registered after the refused click, which must show its message and open no dialog.
        script.expectModal(QStringLiteral("tcfom"), [](TForm& d) {
            auto& dialog = static_cast<Ttcfom&>(d);
            EXPECT_EQ(dialog.edtNum->text(), QStringLiteral("2"));
            dialog.edtNum->setText(QStringLiteral("1"));
            dialog.bqd->click();
            return dialog.ModalResult;
        });
        f.findChild<QPushButton*>(QStringLiteral("suibtnClear"))->click();
        // The return becomes a line of its own beside the ordered one, so the list grows from one
        // row to two.
        EXPECT_EQ(static_cast<TfrmAccountDetails&>(f).qryXsmx->recordCount(), 2);
        EXPECT_EQ(static_cast<TfrmAccountDetails&>(f).lblPaidIn->text().contains(QStringLiteral("10")), true);
        return mrCancel;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    auto rows = lines(QStringLiteral("Flag = ?"), {QStringLiteral("退菜")});
    ASSERT_EQ(rows->recordCount(), 1);
    // A return is stored as a negative quantity: giving back 1 of the 2 ordered writes -1.
    EXPECT_DOUBLE_EQ(rows->fieldDouble(QStringLiteral("Number")), -1);
    EXPECT_EQ(rows->fieldString(QStringLiteral("RetreatReason")), QStringLiteral("没有理由"));
    EXPECT_EQ(rows->fieldString(QStringLiteral("IsOrder")), QStringLiteral("1"));
}

} // namespace

PELLAGO_ON_BOTH_ENGINES(ReturnDialogFormTest);
