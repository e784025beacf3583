/*
 * Drives the table board through the real main window: keys, clicks and direct handler calls go
 * in, and the message boxes, the recorded bill screens, the board's records and the database rows
 * are compared. SetUp writes four tables in different states before the window is created and
 * replaces the bill screen by a recorder. The answers to dialogs are queued in the script before
 * the action that opens them, because the action does not return until the dialog has closed. A
 * test that changes rows by SQL selects the table again, so that the panel takes up the new state.
 * Tests of locking switch to the network edition first.
 */
#include "DeskOperations.h"

#include "BoardOperations.h"
#include "ChangeorMergeAccount.h"
#include "Clock.h"
#include "DeskBoard.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "DeskFixture.h"
#include "DeskLock.h"
#include "DeskStatusPane.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "OtherTill.h"
#include "ScriptedResponder.h"
#include "cfdyfrm.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "zzfjzfrm.h"
#include "AdminCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

using Handler = void (TDeskOperations::*)();

// The main window over a small dining room, shown as the program shows it; the bill screen is a recorder.
class DeskOperationsTest : public DeskDbTest
{
protected:
    // Holds copies taken while the bill screen would be open. The record, the lock and the
    // checkout flag change again once the handler returns, so checking them afterwards would show
    // other values.
    struct BillShown
    {
        QString serial;
        int flag;
        TBillScreenMode mode;
        int conflict; // the row's lock while the bill screen is open
        bool checkoutFromBoard;
    };

    // The order matters: database, globals and rows come first, then the window that shows them,
    // and last the hooks that need the window's objects.
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A skip or a failed assertion in the base class returns only from its own SetUp, so it
        // has to be tested here before any row is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The time is fixed on the same day as the opening time of table 0001, 18:05:09, so
        // results do not depend on the day the tests run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(19, 0, 0)));
        // The checkout right is on by default. One test takes it away, and this line gives it back
        // for the next.
        GintIsAllowed = 1;
        GstrCashierNo = QStringLiteral("007");
        GstrCashierName = QStringLiteral("张丽");
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xtcs"),
            {QStringLiteral("UserName"), QStringLiteral("Accurate"), QStringLiteral("IsAntiSettlement")},
            {QStringLiteral("测试小馆"), 0, 1}));
        // Bill numbers in these rows are the table number followed by the water number: 0001 and 5
        // give 00015, 0003 and 2 give 00032. The tests expect new bills to follow the same
        // pattern.
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), DeskState::Occupied,
                QStringLiteral("00015"), QStringLiteral("2024-03-02 18:05:09"));
        // Checkout 0 makes this an open line, which keeps table 0001 from being cleared. The line
        // of table 0003 below is written with 1, as settled.
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38", 1, 0, 5);
        addDesk(QStringLiteral("0002"), QStringLiteral("大厅二号"), DeskState::Free);
        addDesk(QStringLiteral("0003"), QStringLiteral("大厅三号"), DeskState::Settled,
                QStringLiteral("00032"));
        addLine(QStringLiteral("0003"), QStringLiteral("00032"), QStringLiteral("米饭"), "2", 1, 1, 2);
        addDesk(QStringLiteral("0101"), QStringLiteral("雅座"), DeskState::Reserved);
        // addDesk does not write WaterNo. It is set to 2 here to fit bill 00032, and the clearing
        // test can then see it go back to 1.
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET WaterNo = 2 WHERE SerialNumber = '0003'")));
        CreateForm(frmmain);
        // The launcher reports that nothing was started, so showing the window brings up no
        // companion process.
        frmmain->Companions.launcher = [](const QString&, const QStringList&) {
            return std::optional<qint64>();
        };
        // The hook belongs to the operations object of the main window, so it can be set only
        // after the form exists. It reads the lock from the database at the moment of the call,
        // which shows whether the table is held while its bill is open.
        ops()->openBillScreen = [this](PLstvData data, TBillScreenMode mode) {
            bills.append({data->strSerialNumber, data->intFlag, mode, rowConflict(data->strSerialNumber),
                          GboolCheckoutFromBoard});
        };
        frmmain->show();
        // Qt gives keyboard focus to widgets of the active window, and the key tests and focus
        // checks depend on it.
        QApplication::setActiveWindow(frmmain);
    }
    void TearDown() override
    {
        // The windows go before the database they work on. Their global pointers are reset so that
        // no later test meets a deleted form; cfdyfom is null in tests that do not create it, and
        // deleting null does nothing.
        delete frmmain;
        frmmain = nullptr;
        delete cfdyfom;
        cfdyfom = nullptr;
        Clock::clearFixed();
        DeskDbTest::TearDown();
    }

    TDeskOperations* ops() const { return frmmain->DeskOperations(); }
    TDeskBoardPanel* panel() const { return frmmain->DeskBoardPanel; }
    QLineEdit* search() const { return panel()->statusPane->edtSearch; }
    // The list position is not the table number, so the way goes from the number to the record and
    // from there to its item.
    int itemOf(const QString& serial) const
    {
        TDeskBoard* board = frmmain->DeskBoard();
        return board->GetLstvItemsfromLstvData(board->GetLstvData(serial));
    }
    // Selects the table as a touch on it does; an empty serial selects nothing.
    void select(const QString& serial)
    {
        // Item -1 clears the selection. The pane and the buttons are refreshed by the explicit
        // call that follows, which is also why tests call this helper again after changing rows by
        // SQL.
        panel()->lstvdesk->selectItem(serial.isEmpty() ? -1 : itemOf(serial));
        ASSERT_TRUE(panel()->RefreshLstvtoRightStatus2().ok());
    }
    // Reads the record the board holds in memory, while rowFlag reads the database. A finished
    // operation must leave both with the same state, so many tests check the two.
    int flagOf(const QString& serial) const { return frmmain->GetLstvData(serial)->intFlag; }
    // A failed read gives -1, which equals none of the states and so fails the comparison instead
    // of passing by chance.
    int rowFlag(const QString& serial)
    {
        return GetFieldInteger(QStringLiteral("SELECT Flag FROM zzgl WHERE SerialNumber = ?"), {serial},
                               QStringLiteral("Flag"))
            .valueOr(-1);
    }
    // The value is the number of the machine that holds the table, 1 for machine 001, and 0 when
    // it is free.
    int rowConflict(const QString& serial)
    {
        return GetFieldInteger(QStringLiteral("SELECT Conflict FROM zzgl WHERE SerialNumber = ?"), {serial},
                               QStringLiteral("Conflict"))
            .valueOr(-1);
    }
    // Counts over all tables, so expected values add up the operations made earlier in the same
    // test.
    int logRows(const QString& operation)
    {
        return GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zzczjl WHERE Operation = ?"),
                               {operation}, QStringLiteral("n"))
            .valueOr(-1);
    }

    ScriptedResponder script;
    QList<BillShown> bills;
};

TEST_P(DeskOperationsTest, HotKeysClickTheirButtonsAndDigitsReachTheSearchBox)
{
    // Selecting a table puts its number into the search box, so the digit typed next is appended:
    // 0002 and 5 give 00025.
    select(QStringLiteral("0002"));
    QTest::keyClick(search(), Qt::Key_5);
    EXPECT_EQ(search()->text(), QStringLiteral("00025"));

    // Each key on the table it acts on, and the box it brings up; a null text brings up none.
    struct Case
    {
        const char* serial;
        Qt::Key key;
        Dialogs::Kind kind;
        const char* text;
        std::function<void(DeskOperationsTest&)> before = nullptr;
    } cases[] = {
        {"0003", Qt::Key_Q, Dialogs::Kind::Confirm, "确定清台吗?"},
        {"0003", Qt::Key_F, Dialogs::Kind::Information, "网络订单不能反结账！",
         [](DeskOperationsTest&) {
             // The change is made before the table is selected and affects bill 00032 alone, so
             // the refusal comes from the order's kind and not from the table's state.
             ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET PriceMode = ? WHERE OddNumbers = '00032'"),
                                 {QStringLiteral("外卖订单")}));
         }},
        {"0001", Qt::Key_C, Dialogs::Kind::Information, "此桌有未下单菜品，请先下单！",
         [](DeskOperationsTest&) {
             // The line stays marked as not ordered for the rest of this test. The Y row below
             // relies on it and has no step of its own, so the order of these rows matters.
             ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 0 WHERE OddNumbers = '00015'")));
         }},
        {"0001", Qt::Key_Y, Dialogs::Kind::Information, "此桌有未下单菜品，请先下单！"},
        {"0001", Qt::Key_Escape, Dialogs::Kind::Confirm, "确定要退出系统吗?"},
        {"0001", Qt::Key_Q, Dialogs::Kind::Information, nullptr}, // disabled: an open line is on the bill
        {"0002", Qt::Key_H, Dialogs::Kind::Information, nullptr}, // disabled on a free table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " key " + std::to_string(int(c.key)));
        // Row changes come before the selection, because selecting is what refreshes the panel.
        if (c.before)
            c.before(*this);
        select(QString::fromLatin1(c.serial));
        // Confirmations are answered with Cancel, so table 0003 stays settled and the window stays
        // open for the rows that follow. Rows with a null text queue no box at all.
        if (c.text)
            script.expect(c.kind, QString::fromUtf8(c.text), false);
        QTest::keyClick(search(), c.key);
        // The letter was the button's, not the search box's.
        EXPECT_EQ(search()->text(), QString::fromLatin1(c.serial));
    }
    EXPECT_TRUE(frmmain->isVisible());
    EXPECT_EQ(flagOf(QStringLiteral("0003")), DeskState::Settled);

    // Z checks the occupied table out through its bill screen; D reserves a free one, then the search box
    // is ready for the next table.
    select(QStringLiteral("0001"));
    QTest::keyClick(search(), Qt::Key_Z);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].serial, QStringLiteral("0001"));
    EXPECT_EQ(bills[0].mode, TBillScreenMode::CheckoutFromBoard);
    EXPECT_TRUE(bills[0].checkoutFromBoard);
    // The global is true during the bill screen call, as the recorded copy shows, and must be
    // false again afterwards, or the next bill would be taken for a checkout.
    EXPECT_FALSE(GboolCheckoutFromBoard);
    // Table 0001 still has a line that is not ordered, so a plain C would bring up the notice.
    // Nothing is queued for it here.
    QTest::keyClick(search(), Qt::Key_C, Qt::ControlModifier); // copy, no hot key
    select(QStringLiteral("0002"));
    // The selection is removed first, so the selected text found after the dialog must come from
    // the operation and not from the earlier select.
    search()->deselect();
    script.expectModal(QStringLiteral("frmScheduleAccount"), [](TForm& form) {
        form.findChild<QPushButton*>(QStringLiteral("btqx"))->click();
        return form.ModalResult;
    });
    QTest::keyClick(search(), Qt::Key_D);
    // With the whole number selected, the next typed digit replaces it instead of being appended.
    EXPECT_EQ(search()->selectedText(), QStringLiteral("0002"));
    EXPECT_EQ(bills.size(), 1);
}

TEST_P(DeskOperationsTest, OpenTableThroughTheDialogThenItsBillUnderOneLock)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009");
    QCoreApplication::processEvents(); // the board lays its tiles out
    const QRect tile =
        panel()->lstvdesk->visualRect(panel()->lstvdesk->model()->index(itemOf(QStringLiteral("0002")), 0));
    // The clicks go to screen positions, so a tile outside the visible part would make them miss
    // without a clear reason.
    ASSERT_TRUE(panel()->lstvdesk->viewport()->rect().contains(tile.center()));
    // Starts at -1 so that a dialog that never opened cannot look like one opened under a lock or
    // without one.
    int conflictInDialog = -1;
    // The callback stands in for the cashier. It reads the lock first, as the dialog must already
    // be opened under it, then enters three guests and confirms.
    script.expectModal(QStringLiteral("frmOpenAccount"), [&](TForm& form) {
        conflictInDialog = rowConflict(QStringLiteral("0002"));
        form.findChild<QLineEdit*>(QStringLiteral("edtGuestNumber"))->setText(QStringLiteral("3"));
        form.findChild<QPushButton*>(QStringLiteral("btnOpenDesk"))->click();
        return form.ModalResult;
    });
    // A double click on the tile: its first click selects the table.
    QTest::mouseClick(panel()->lstvdesk->viewport(), Qt::LeftButton, {}, tile.center());
    QTest::mouseDClick(panel()->lstvdesk->viewport(), Qt::LeftButton, {}, tile.center());

    EXPECT_EQ(conflictInDialog, 1);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].serial, QStringLiteral("0002"));
    EXPECT_EQ(bills[0].flag, DeskState::Occupied);
    EXPECT_EQ(bills[0].mode, TBillScreenMode::Ordering);
    // The lock is the same one in the dialog and on the bill screen, and it is released when the
    // bill screen has returned. A gap between the two would let another till take the table.
    EXPECT_EQ(bills[0].conflict, 1);
    EXPECT_EQ(rowConflict(QStringLiteral("0002")), 0);
    EXPECT_EQ(rowFlag(QStringLiteral("0002")), DeskState::Occupied);
    // The first bill of table 0002 is its number followed by 1. The row, the record and the tile
    // on the board are checked separately, since each could be left behind.
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0002"))->strOddNumbers, QStringLiteral("00021"));
    EXPECT_EQ(frmmain->DeskBoard()->items()[itemOf(QStringLiteral("0002"))].flag, DeskState::Occupied);
    EXPECT_EQ(logRows(QStringLiteral("开台")), 1);

    // Cancelled: no bill, nothing changed, the lock released.
    select(QStringLiteral("0101"));
    script.expectModal(QStringLiteral("frmOpenAccount"), [](TForm& form) {
        form.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return form.ModalResult;
    });
    // Here the operation starts from the button. A click on a disabled button does nothing in Qt,
    // so this also needs the button to be enabled for a reserved table.
    panel()->SpeedButtonOA->click();
    EXPECT_EQ(bills.size(), 1);
    EXPECT_EQ(rowFlag(QStringLiteral("0101")), DeskState::Reserved);
    EXPECT_EQ(rowConflict(QStringLiteral("0101")), 0);
}

TEST_P(DeskOperationsTest, EveryOperationRefusesATableAnotherTillHolds)
{
    setNetworkEdition(QStringLiteral("001"));
    // Till 002 has every table open.
    OtherTill other;
    // The locks are taken on the other till's own connection, and that till must stay alive during
    // the loop below, since on PostgreSQL its hold ends with its session.
    for (const char* serial : {"0001", "0002", "0003", "0101"}) {
        ResultOf<bool> held = false;
        other.run([&] { held = TryLockDesk(QString::fromLatin1(serial), 2); });
        ASSERT_TRUE(held.ok() && held.value()) << serial;
    }
    // Each handler is paired with a table in a state it accepts, such as anti-checkout with the
    // settled 0003 and reservation with the free 0002. Otherwise the message would be about the
    // state and the lock would not be tested.
    struct Case
    {
        const char* serial;
        Handler handler;
    } cases[] = {
        {"0002", &TDeskOperations::lstvdeskDblClick},
        {"0002", &TDeskOperations::SpeedButtonOAClick},
        {"0001", &TDeskOperations::lstvdeskDblClick},
        {"0001", &TDeskOperations::sbtnCheckOutClick},
        {"0003", &TDeskOperations::lstvdeskDblClick},
        {"0003", &TDeskOperations::SpeedButtonClearAClick},
        {"0001", &TDeskOperations::SpeedButtonCAClick},
        {"0001", &TDeskOperations::SpeedButtonMAClick},
        {"0003", &TDeskOperations::SpeedButtonBackMoneyClick},
        {"0002", &TDeskOperations::SpeedButtonSAClick},
        {"0001", &TDeskOperations::SpeedButtonHCDClick},
        {"0001", &TDeskOperations::SpeedButtonPreCheckClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        select(QString::fromLatin1(c.serial));
        script.expect(Dialogs::Kind::Information, DeskHeldMessage());
        (ops()->*c.handler)();
        // A refused operation must leave the other machine's number in place. Releasing it on the
        // way out would open the table to everyone.
        EXPECT_EQ(rowConflict(QString::fromLatin1(c.serial)), 2);
    }
    EXPECT_TRUE(bills.isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("清台")), 0);
    EXPECT_EQ(rowFlag(QStringLiteral("0003")), DeskState::Settled);

    // Till 002 is killed with its tables open.
    other.die();
    select(QStringLiteral("0001"));
    if (engine() == DbEngine::PostgreSQL) {
        // Its session ended with it, and so did its hold: the bill opens here.
        ops()->lstvdeskDblClick();
        ASSERT_EQ(bills.size(), 1);
        EXPECT_EQ(bills[0].conflict, 1);
        EXPECT_EQ(rowConflict(QStringLiteral("0001")), 0);
        // Emptied so that the last part of the test can expect exactly one bill with either
        // engine.
        bills.clear();
    } else {
        // With a file database nothing tells that the holder is gone, so the number 2 in the row
        // still refuses the table.
        script.expect(Dialogs::Kind::Information, DeskHeldMessage());
        ops()->lstvdeskDblClick();
        EXPECT_TRUE(bills.isEmpty());
    }

    // The lock of this machine (left by an earlier run) is its own: the bill opens and the lock is released.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET Conflict = 1 WHERE SerialNumber = '0001'")));
    select(QStringLiteral("0001"));
    ops()->lstvdeskDblClick();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].conflict, 1);
    EXPECT_EQ(rowConflict(QStringLiteral("0001")), 0);
}

TEST_P(DeskOperationsTest, ClearingFromTheBoard)
{
    // A settled table: double-click, OK.
    select(QStringLiteral("0003"));
    script.expect(Dialogs::Kind::Confirm, BoardMessages::ConfirmClear, true);
    ops()->lstvdeskDblClick();
    EXPECT_EQ(flagOf(QStringLiteral("0003")), DeskState::Free);
    EXPECT_EQ(rowFlag(QStringLiteral("0003")), DeskState::Free);
    EXPECT_EQ(frmmain->DeskBoard()->items()[itemOf(QStringLiteral("0003"))].caption,
              QStringLiteral("0003|大厅三号"));
    // The water number was 2 before. Clearing a settled table sets it back to 1 in the board's
    // record.
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0003"))->intWaterNo, 1);
    EXPECT_EQ(logRows(QStringLiteral("清台")), 1);

    // A reserved table asks first; Cancel keeps the reservation.
    select(QStringLiteral("0101"));
    // The same key is pressed twice with different answers. After Cancel the table must still be
    // reserved, or the second question would not come.
    script.expect(Dialogs::Kind::Confirm, BoardMessages::ClearReserved, false);
    QTest::keyClick(search(), Qt::Key_Q);
    EXPECT_EQ(rowFlag(QStringLiteral("0101")), DeskState::Reserved);
    script.expect(Dialogs::Kind::Confirm, BoardMessages::ClearReserved, true);
    QTest::keyClick(search(), Qt::Key_Q);
    EXPECT_EQ(rowFlag(QStringLiteral("0101")), DeskState::Free);

    // An occupied table with an open line is refused; once it is settled it is cleared without a question.
    select(QStringLiteral("0001"));
    script.expect(Dialogs::Kind::Information, BoardMessages::SettleFirst);
    // The handler is called directly because the button is disabled while a line is open. The
    // handler must refuse by itself and not rely on the button.
    ops()->SpeedButtonClearAClick();
    EXPECT_EQ(rowFlag(QStringLiteral("0001")), DeskState::Occupied);
    // Only the lines are settled here and the table's own flag stays occupied, so this shows that
    // clearing depends on the open lines. The selection is repeated to enable the button.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET Checkout = 1 WHERE OddNumbers = '00015'")));
    select(QStringLiteral("0001"));
    ASSERT_TRUE(panel()->SpeedButtonClearA->isEnabled());
    QTest::keyClick(search(), Qt::Key_Q);
    EXPECT_EQ(rowFlag(QStringLiteral("0001")), DeskState::Free);
    // Three tables were cleared: 0003, 0101 and 0001. The cancelled question and the refusal must
    // not have written a log row.
    EXPECT_EQ(logRows(QStringLiteral("清台")), 3);
    // The pane shows the cleared table.
    EXPECT_EQ(panel()->statusPane->lblState->text(), QStringLiteral("空闲"));
}

TEST_P(DeskOperationsTest, WhatEachOperationSaysWhenItCannotGoOn)
{
    // The handlers are called directly, since several of these buttons are disabled in the states
    // shown and a click would not reach the checks behind them.
    struct Case
    {
        const char* serial; // "" for no table selected
        Handler handler;
        Dialogs::Kind kind;
        QString text; // empty: nothing is said
    } cases[] = {
        {"", &TDeskOperations::SpeedButtonOAClick, Dialogs::Kind::Information, BoardMessages::SelectDesk},
        {"", &TDeskOperations::sbtnCheckOutClick, Dialogs::Kind::Information,
         BoardMessages::SelectOrFindDesk},
        {"", &TDeskOperations::SpeedButtonClearAClick, Dialogs::Kind::Information,
         BoardMessages::SelectSettledToClear},
        {"", &TDeskOperations::SpeedButtonHCDClick, Dialogs::Kind::Information,
         BoardMessages::SelectOpenedDesk},
        {"", &TDeskOperations::SpeedButtonPreCheckClick, Dialogs::Kind::Information,
         BoardMessages::SelectOpenedDesk},
        {"", &TDeskOperations::SpeedButtonBackMoneyClick, Dialogs::Kind::Information,
         BoardMessages::SelectFreeDesk},
        {"", &TDeskOperations::lstvdeskDblClick, Dialogs::Kind::Information, {}},
        {"0001", &TDeskOperations::SpeedButtonOAClick, Dialogs::Kind::Information,
         BoardMessages::SelectFreeOrReserved},
        {"0003", &TDeskOperations::SpeedButtonOAClick, Dialogs::Kind::Information,
         BoardMessages::SelectFreeOrReserved},
        {"0001", &TDeskOperations::SpeedButtonSAClick, Dialogs::Kind::Information,
         BoardMessages::SelectFreeToReserve},
        {"0002", &TDeskOperations::SpeedButtonBackMoneyClick, Dialogs::Kind::Information,
         BoardMessages::NoSettledLines},
        {"0002", &TDeskOperations::sbtnCheckOutClick, Dialogs::Kind::Information, {}}, // no open line
        {"0002",
         &TDeskOperations::SpeedButtonClearAClick,
         Dialogs::Kind::Information,
         {}}, // nothing to clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " " + c.text.toStdString());
        select(QString::fromLatin1(c.serial));
        // Nothing is queued for the silent cases, where the handler has to return without a box.
        if (!c.text.isEmpty())
            script.expect(c.kind, c.text);
        (ops()->*c.handler)();
    }
    // Every box shown up to here must carry the same caption: the number of matching captions
    // equals the number of all captions.
    EXPECT_EQ(script.shownCaptions.count(QStringLiteral("系统信息")), script.shownCaptions.size());
    EXPECT_TRUE(bills.isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("清台")), 0);

    // A settled table with a line still open: more dishes on it only after the question.
    addLine(QStringLiteral("0003"), QStringLiteral("00032"), QStringLiteral("加菜"), "5", 1, 0, 2);
    select(QStringLiteral("0003"));
    script.expect(Dialogs::Kind::Confirm, BoardMessages::AddToSettled, true);
    ops()->sbtnCheckOutClick();
    ASSERT_EQ(bills.size(), 1);
    // After the question the bill opens for ordering, unlike the checkout of an occupied table,
    // which opens in CheckoutFromBoard mode.
    EXPECT_EQ(bills[0].mode, TBillScreenMode::Ordering);

    // A cashier without the checkout right is told so in the one-button notice.
    GintIsAllowed = 0;
    QString notice;
    script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& form) {
        notice = form.findChild<QLabel*>(QStringLiteral("dh"))->text();
        return int(mrOk);
    });
    ops()->sbtnCheckOutClick();
    EXPECT_EQ(notice, QStringLiteral("007 - 张丽没有结账权限！"));
    EXPECT_EQ(bills.size(), 1);
}

// "反结账" opens the anti-checkout dialog under the table's lock; "取消" changes nothing, a reopened bill leaves
// the table occupied on the board with its consumption, and the lock released.
TEST_P(DeskOperationsTest, TheAntiCheckoutReopensTheSettledTable)
{
    // The dialog checks a login against this table. The password is stored as its digest, the form
    // in which the dialog compares it.
    ASSERT_TRUE(InsertRecord(QStringLiteral("czy"),
                             {QStringLiteral("LoginName"), QStringLiteral("UserName"), QStringLiteral("Pwd"),
                              QStringLiteral("Level")},
                             {QStringLiteral("admin"), QStringLiteral("王经理"),
                              AdminPasswordDigest(QStringLiteral("admin123")), 2}));
    setNetworkEdition(QStringLiteral("001"));
    CreateForm(zzfjzfom);
    // The cancelled round comes first because it leaves the table settled, so the second round
    // starts from the same state. The other way round there would be nothing left to reopen.
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen);
        select(QStringLiteral("0003"));
        int heldBy = 0;
        script.expectModal(QStringLiteral("zzfjzfom"), [&](TForm&) {
            heldBy = rowConflict(QStringLiteral("0003"));
            EXPECT_EQ(zzfjzfom->labdh->text(), QStringLiteral("00032"));
            EXPECT_TRUE(zzfjzfom->txtzz->text().startsWith(QStringLiteral("0003|大厅三号")));
            if (!reopen) {
                zzfjzfom->btqxClick();
            } else {
                zzfjzfom->edczybh->setText(QStringLiteral("admin"));
                zzfjzfom->edczymm->setText(QStringLiteral("admin123"));
                zzfjzfom->btfjzClick();
            }
            return zzfjzfom->ModalResult;
        });
        // The confirmation appears only when the bill is really reopened, and it is queued before
        // the click because it comes up while the dialog is still open.
        if (reopen)
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要对此桌帐进行反结账操作吗?"));
        panel()->SpeedButtonBackMoney->click();
        // The dialog ran under the lock of machine 1, and the lock must be gone after both
        // outcomes, not just after a successful one.
        EXPECT_EQ(heldBy, 1);
        EXPECT_EQ(rowConflict(QStringLiteral("0003")), 0);
        EXPECT_EQ(rowFlag(QStringLiteral("0003")), reopen ? DeskState::Occupied : DeskState::Settled);
        EXPECT_EQ(flagOf(QStringLiteral("0003")), reopen ? DeskState::Occupied : DeskState::Settled);
    }
    // The single line of bill 00032 costs 2 for one piece, so the reopened table shows a
    // consumption of 2, both in memory and in the row.
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0003"))->douConsumption, Currency::fromYuan(2));
    auto consumption = query(QStringLiteral("SELECT Consumption FROM zzgl WHERE SerialNumber = '0003'"));
    EXPECT_EQ(consumption->fieldMoney(QStringLiteral("Consumption")), Currency::fromYuan(2));
    // TearDown does not know this form, so the test that created it has to delete it and reset the
    // pointer.
    delete zzfjzfom;
    zzfjzfom = nullptr;
}

// The board's and the main window's controls whose dialogs are still to come tell the cashier so, each on a
// table it accepts.
TEST_P(DeskOperationsTest, ControlsWhoseDialogsAreNotBuiltSaySo)
{
    struct Case
    {
        const char* serial; // the selected table; "" for none
        const char* button;
    } cases[] = {
        {"0001", "btnTakeAway"},          // take-away counter (shown in fast-food mode)
        {"0001", "bwldd"},                // online orders (shown when they are on)
    };
    GintTakeAway = 1; // the online orders need one online function
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " " + c.button);
        select(QString::fromLatin1(c.serial));
        // The buttons are found by object name, so renaming one in the form gives null here and
        // ends the test before the pointer is used.
        auto* button = frmmain->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        // A disabled button would ignore the click, and the failure would then look like a missing
        // message.
        ASSERT_TRUE(button->isEnabled());
        script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
        button->click();
    }
    // The expected count follows the size of the array, so a row can be added or removed without
    // changing this line.
    EXPECT_EQ(script.shownTexts.count(FunctionNotOpenText), int(std::size(cases)));
    EXPECT_EQ(script.shownCaptions.count(QStringLiteral("系统信息")), script.shownCaptions.size());
    // Nothing was changed on the way: the settled table is still settled and unlocked.
    EXPECT_EQ(rowFlag(QStringLiteral("0003")), DeskState::Settled);
    EXPECT_EQ(rowConflict(QStringLiteral("0003")), 0);
    EXPECT_TRUE(bills.isEmpty());
}

// "预订[D]" reserves the selected free table under its lock, or, without a selection, a table chosen in the
// dialog's list; the reserved table is selected and drawn as reserved.
TEST_P(DeskOperationsTest, ReservationThroughTheDialogUnderTheSelectedTablesLock)
{
    setNetworkEdition(QStringLiteral("001"));
    int conflictInDialog = -1;
    script.expectModal(QStringLiteral("frmScheduleAccount"), [&](TForm& form) {
        conflictInDialog = rowConflict(QStringLiteral("0002"));
        // The table selected on the board must already be chosen in the dialog's list, so the
        // cashier only confirms.
        EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("combzh"))->currentText(),
                  QStringLiteral("0002|大厅二号"));
        form.findChild<QPushButton*>(QStringLiteral("btydqr"))->click();
        return form.ModalResult;
    });
    // The question is asked inside the dialog when its button is clicked, so its answer has to be
    // queued before the operation starts, like the dialog itself.
    script.expect(Dialogs::Kind::Question, QStringLiteral("确定要预订吗？"), true);
    select(QStringLiteral("0002"));
    panel()->SpeedButtonSA->click();
    EXPECT_EQ(conflictInDialog, 1);
    EXPECT_EQ(rowConflict(QStringLiteral("0002")), 0);
    EXPECT_EQ(rowFlag(QStringLiteral("0002")), DeskState::Reserved);
    EXPECT_EQ(flagOf(QStringLiteral("0002")), DeskState::Reserved);
    EXPECT_EQ(frmmain->DeskBoard()->items()[itemOf(QStringLiteral("0002"))].flag, DeskState::Reserved);

    // Without a selection: the table is chosen in the list, then selected on the board.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("UPDATE zzgl SET Flag = 0, Status = '空闲' WHERE SerialNumber = '0101'")));
    // The SQL above changes only the row. Until the record is read again the board would still
    // treat 0101 as reserved.
    frmmain->DeskBoard()->refreshDeskAccount(frmmain->GetLstvData(QStringLiteral("0101")));
    ASSERT_EQ(flagOf(QStringLiteral("0101")), DeskState::Free);
    script.expectModal(QStringLiteral("frmScheduleAccount"), [&](TForm& form) {
        auto* combo = form.findChild<QComboBox*>(QStringLiteral("combzh"));
        EXPECT_TRUE(combo->currentText().isEmpty());
        // A text that is not in the list gives index -1 and leaves nothing chosen, so this also
        // shows that the freed table is offered.
        combo->setCurrentIndex(combo->findText(QStringLiteral("0101|雅座")));
        form.findChild<QPushButton*>(QStringLiteral("btydqr"))->click();
        return form.ModalResult;
    });
    script.expect(Dialogs::Kind::Question, QStringLiteral("确定要预订吗？"), true);
    select(QString());
    panel()->SpeedButtonSA->click();
    EXPECT_EQ(rowFlag(QStringLiteral("0101")), DeskState::Reserved);
    // The reservation started without a selection, so the board has to move to the table chosen in
    // the dialog.
    EXPECT_EQ(panel()->lstvdesk->selectedItem(), itemOf(QStringLiteral("0101")));
    EXPECT_EQ(frmmain->DeskBoard()->items()[itemOf(QStringLiteral("0101"))].flag, DeskState::Reserved);
    // One record for each of the two reservations.
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM ydjl"))->recordCount(), 2);
}

// "对菜单[C]" and "预结单[Y]" hand the table's bill to the print service, which queues the tickets on the
// table's bill printers.
TEST_P(DeskOperationsTest, DishCheckListAndPreBillGoThroughThePrintService)
{
    // Each kind of ticket needs its own printer row for the table, as the bill type is part of the
    // row.
    for (const char* bill : {"划菜单", "预结单"})
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("zzdyj"),
            {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
             QStringLiteral("Width")},
            {QStringLiteral("0001"), QString::fromUtf8(bill), QStringLiteral("前台"), QStringLiteral("80")}));
    // Without the print service nothing can be printed, and the cashier is told.
    select(QStringLiteral("0001"));
    // cfdyfom is still null at this point, and the operation must report that instead of using it.
    script.expect(Dialogs::Kind::Error, BoardMessages::NoPrintService);
    panel()->SpeedButtonHCD->click();

    CreateForm(cfdyfom);
    GstrAccountWidth = QStringLiteral("80");
    // A different value is set first, so that the check after the click can see the operation
    // switch it to "dy".
    GstrPrintOrPreview = QStringLiteral("yl");
    select(QStringLiteral("0001"));
    panel()->SpeedButtonHCD->click();
    EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("dy"));
    panel()->SpeedButtonPreCheck->click();
    EXPECT_TRUE(panel()->SpeedButtonPreCheck->isEnabled());
    // The operation passes the bill by filling the fields of the print form, so these hold what
    // the last ticket was made from.
    EXPECT_EQ(cfdyfom->edzh->text(), QStringLiteral("0001"));
    EXPECT_EQ(cfdyfom->eddh->text(), QStringLiteral("00015"));
    EXPECT_EQ(cfdyfom->edkd->currentText(), QStringLiteral("80"));
    auto rows =
        query(QStringLiteral("SELECT PrintType, Printer, OddNumbers, Parameters FROM dyrw ORDER BY zj"));
    QStringList queued;
    // The rows are read by ascending key, so the list also proves that the tickets were queued in
    // the order of the clicks.
    for (; !rows->eof(); rows->next())
        queued << rows->fieldString(QStringLiteral("PrintType")) + u'|' +
                      rows->fieldString(QStringLiteral("Printer")) + u'|' +
                      rows->fieldString(QStringLiteral("OddNumbers")) + u'|' +
                      rows->fieldString(QStringLiteral("Parameters"));
    // The pre-bill carries the amount as its parameter, 38.00 from the one line of 38, while the
    // dish list has none.
    EXPECT_EQ(queued,
              QStringList({QStringLiteral("划菜单|前台|00015|"), QStringLiteral("预结单|前台|00015|38.00")}));
    EXPECT_EQ(script.shownTexts, QStringList{BoardMessages::NoPrintService});
}

// Change and merge from the board: the dialog's checks as the cashier meets them, then a change whose ticket
// names its own log row and the moved bill, though an earlier change of the same table has a higher key.
TEST_P(DeskOperationsTest, ChangeAndMergeGoThroughTheirDialog)
{
    CreateForm(cfdyfom);
    // The old printer name is copied into the guard and put back when the test ends, also when a
    // failed assertion leaves it early.
    const auto restorePrinter = qScopeGuard([printer = GstrAccountPrinter] { GstrAccountPrinter = printer; });
    GstrAccountPrinter = QStringLiteral("前台");
    GstrAccountWidth = QStringLiteral("80");
    // This older log row belongs to the same table but names another bill. A ticket that took the
    // table's highest key would print this one.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("INSERT INTO zzczjl (zj, Operation, OlddeskNo, NewOddNum) VALUES (?, ?, ?, ?)"),
        {1000, QStringLiteral("换台"), QStringLiteral("0001"), QStringLiteral("旧单号")}));
    // The lookups go by object name and their result is used without a check, so the names must
    // match those in the form.
    const auto button = [](TForm& f, const char* name) {
        return f.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    const auto edit = [](TForm& f, const char* name) {
        return f.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto label = [](TForm& f, const char* name) {
        return f.findChild<QLabel*>(QString::fromLatin1(name))->text();
    };

    select(QStringLiteral("0001"));
    script.expectModal(QStringLiteral("frmChangeorMergeAccount"), [&](TForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("桌账换台"));
        EXPECT_EQ(button(f, "btnChangeorMerge")->text(), QStringLiteral("换台"));
        EXPECT_EQ(edit(f, "edtSerialNumberold")->text(), QStringLiteral("0001"));
        EXPECT_EQ(label(f, "lblDeskvalueOld"), QStringLiteral("0001|大厅一号"));
        QLineEdit* target = edit(f, "edtSerialNumberNew");
        target->setFocus();
        // The letter is dropped while typing, so 1 remains. Enter then completes it to 0001, which
        // is the source itself, and the field is emptied.
        QTest::keyClicks(target, QStringLiteral("1x"));
        EXPECT_EQ(target->text(), QStringLiteral("1"));
        QTest::keyClick(target, Qt::Key_Return); // the source's own number: emptied
        EXPECT_EQ(target->text(), QString());
        // With the target empty this click brings the first of the queued messages.
        button(f, "btnChangeorMerge")->click();
        QTest::keyClicks(target, QStringLiteral("3"));
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(target->text(), QStringLiteral("0003"));
        EXPECT_EQ(label(f, "lblDeskvalueNew"), QStringLiteral("0003|大厅三号"));
        // Table 0003 is settled, and a change needs a free target, so this brings the second
        // message.
        button(f, "btnChangeorMerge")->click();
        // Sets the text without Enter, so the button must check the number by itself. There is no
        // table 0009, which gives the third message.
        target->setText(QStringLiteral("0009"));
        button(f, "btnChangeorMerge")->click();
        target->clear();
        // The on-screen keys write into the field that has the focus: b2 enters 2 and be acts as
        // Enter, which completes it to 0002.
        target->setFocus();
        button(f, "b2")->click();
        button(f, "be")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(target->text(), QStringLiteral("0002"));
        button(f, "btnChangeorMerge")->click(); // asks, then changes
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // These answers follow the order of the clicks in the callback above, so a step moved there
    // has to be moved here too.
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::EnterTarget);
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::TargetNotFree);
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::NoTarget);
    script.expect(Dialogs::Kind::Confirm, DeskMoveMessages::ConfirmChange);
    panel()->SpeedButtonCA->click();

    EXPECT_EQ(flagOf(QStringLiteral("0001")), DeskState::Free);
    EXPECT_EQ(flagOf(QStringLiteral("0002")), DeskState::Occupied);
    // The moved bill gets a new number from its target, 0002 and 1, and does not keep 00015.
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0002"))->strOddNumbers, QStringLiteral("00021"));
    // The key is looked up by the new bill number and not as the highest one, since the seeded row
    // would win that.
    const qint64 key = GetFieldInteger(QStringLiteral("SELECT zj FROM zzczjl WHERE NewOddNum = '00021'"), {},
                                       QStringLiteral("zj"))
                           .valueOr(-1);
    EXPECT_EQ(cfdyfom->edzj->text(), QString::number(key));
    EXPECT_EQ(cfdyfom->edzh->text(), QStringLiteral("0001"));
    EXPECT_EQ(cfdyfom->eddh->text(), QStringLiteral("00021"));
    auto tasks = query(QStringLiteral("SELECT PrintType, OddNumbers, Search1 FROM dyrw"));
    ASSERT_EQ(tasks->recordCount(), 1);
    EXPECT_EQ(tasks->fieldString(QStringLiteral("PrintType")), QStringLiteral("换台并台"));
    EXPECT_EQ(tasks->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("00021"));
    // The search text must name the log row of this change, so it contains the new bill number and
    // not the seeded one.
    EXPECT_TRUE(tasks->fieldString(QStringLiteral("Search1")).contains(QStringLiteral("00021")));
    EXPECT_FALSE(tasks->fieldString(QStringLiteral("Search1")).contains(QStringLiteral("旧单号")));

    // A merge into a table that is not open is refused; Esc leaves the dialog.
    select(QStringLiteral("0002"));
    script.expectModal(QStringLiteral("frmChangeorMergeAccount"), [&](TForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("桌账并台"));
        EXPECT_EQ(button(f, "btnChangeorMerge")->text(), QStringLiteral("并台"));
        QLineEdit* target = edit(f, "edtSerialNumberNew");
        target->setFocus();
        QTest::keyClicks(target, QStringLiteral("1"));
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(label(f, "lblDeskvalueNew"), QStringLiteral("0001|大厅一号"));
        button(f, "btnChangeorMerge")->click();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::TargetNotOpen);
    panel()->SpeedButtonMA->click();
    EXPECT_EQ(flagOf(QStringLiteral("0002")), DeskState::Occupied);
    // The two rows are the seeded one and the change. The refused merge adds none.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zzczjl"), {}, QStringLiteral("n"))
                  .valueOr(-1),
              2);
    EXPECT_EQ(script.shownCaptions.count(QStringLiteral("系统信息")), script.shownCaptions.size());
}

// Without a chosen table the cashier types both numbers: one to four digits, padded; a number without a
// table, and a source another till holds, are refused before anything is asked.
TEST_P(DeskOperationsTest, TheChangeDialogOnTypedTableNumbers)
{
    setNetworkEdition(QStringLiteral("001"));
    // This till has to stay alive until the dialog has closed, as the last refusal depends on its
    // hold.
    OtherTill other;
    ResultOf<bool> held = false;
    other.run([&] { held = TryLockDesk(QStringLiteral("0001"), 2); });
    ASSERT_TRUE(held.ok() && held.value());
    const auto button = [](TForm& f, const char* name) {
        return f.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    const auto edit = [](TForm& f, const char* name) {
        return f.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto label = [](TForm& f, const char* name) {
        return f.findChild<QLabel*>(QString::fromLatin1(name))->text();
    };

    select(QString());
    script.expectModal(QStringLiteral("frmChangeorMergeAccount"), [&](TForm& f) {
        QLineEdit* source = edit(f, "edtSerialNumberold");
        EXPECT_EQ(source->text(), QString());
        // Both fields are empty, and the source is asked for first.
        button(f, "btnChangeorMerge")->click();
        source->setFocus();
        QTest::keyClicks(source, QStringLiteral("12"));
        QTest::keyClick(source, Qt::Key_Return);
        EXPECT_EQ(source->text(), QStringLiteral("0012"));
        // The number is completed to four digits even though no such table exists, so the label
        // shows it with no name after the bar. The focus moves on all the same, and only the
        // button refuses.
        EXPECT_EQ(label(f, "lblDeskvalueOld"), QStringLiteral("0012|"));
        EXPECT_EQ(QApplication::focusWidget(), edit(f, "edtSerialNumberNew"));
        button(f, "btnChangeorMerge")->click();
        // Five digits can be set this way without typing. The result is the same message as for an
        // unknown table, so it is queued twice below.
        source->setText(QStringLiteral("12345"));
        button(f, "btnChangeorMerge")->click();
        source->clear();
        source->setFocus();
        // The letter is dropped and 1 becomes 0001, a table that exists but is held by till 2.
        QTest::keyClicks(source, QStringLiteral("a1"));
        QTest::keyClick(source, Qt::Key_Return);
        EXPECT_EQ(label(f, "lblDeskvalueOld"), QStringLiteral("0001|大厅一号"));
        // The target is free and valid, so the held source is the one reason left to refuse. No
        // confirmation is queued, since the refusal must come before the question.
        edit(f, "edtSerialNumberNew")->setText(QStringLiteral("0002"));
        button(f, "btnChangeorMerge")->click();
        button(f, "btqx")->click();
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::EnterSource);
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::NoSource);
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::NoSource);
    script.expect(Dialogs::Kind::Information, DeskMoveMessages::SourceHeld);
    ops()->SpeedButtonCAClick(); // without a table the handler opens the dialog empty
    // Neither table may have changed, and no log row may exist, after four refusals and a cancel.
    EXPECT_EQ(rowFlag(QStringLiteral("0001")), DeskState::Occupied);
    EXPECT_EQ(rowFlag(QStringLiteral("0002")), DeskState::Free);
    EXPECT_EQ(logRows(QStringLiteral("换台")), 0);
}

// The tests above are parameterized and run only through this line, once for each database engine;
// those that differ by engine ask engine().
PELLAGO_ON_BOTH_ENGINES(DeskOperationsTest);

} // namespace
