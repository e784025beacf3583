/*
 * Runs the main window and the take-away counter together against a test database. Each test calls
 * start() with a business mode, which stores that mode, creates both forms and installs the route
 * from one to the other, then drives buttons and timers as a cashier would. Modal windows are
 * answered by handlers queued in the scripted responder, so an expectation has to be registered
 * before the action that opens its window. The forms, routes and mode flags are globals, which is
 * why the fixture resets them after every test.
 */
#include "WnTakeAway.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "ScriptedResponder.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window's "外  卖" in both business modes, with the counter behind the start-up block's route.
class TakeAwayMainWindowTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A skip or fatal failure in the base class returns only from the base SetUp, so it has to
        // be checked here before the settings are written.
        if (IsSkipped() || HasFatalFailure())
            return;
        GstrCashierNo = QStringLiteral("001");
        GstrCashierName = QStringLiteral("张丽");
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("clwldd"), QStringLiteral("1"));
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("AutoTarvik"), QStringLiteral("0"));
        SnIni().writeInteger(QStringLiteral("Install"), QStringLiteral("CloseUploadWaitMs"), 2000);
        folder.write(QStringLiteral("Kestrin"), "#!/bin/sh\n");
    }
    void TearDown() override
    {
        // The installed route reads frmmain when it is called, so it is removed before the forms
        // are deleted. The pointers are then nulled because they are globals that outlive this
        // fixture.
        SetMainWindowRoutes({});
        delete frmTakeAway;
        frmTakeAway = nullptr;
        delete frmmain;
        frmmain = nullptr;
        GintTakeawayMode = 0;
        GboolTakeAwayOpen = false;
        DeskDbTest::TearDown();
    }
    // Expects an empty desk from SetUp. The mode is stored before either form is created, so both
    // find it in the database. A failed assertion here leaves only this helper, not the calling
    // test.
    void start(int takeawayMode)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("xtcs"),
                                 {QStringLiteral("UserName"), QStringLiteral("TakeawayMode")},
                                 {QStringLiteral("测试小馆"), takeawayMode}));
        CreateForm(frmmain);
        // Replaces the program launcher, so nothing real is started; the returned optional holds a
        // value, unlike an empty one.
        frmmain->Companions.launcher = [](const QString&, const QStringList&) {
            return std::optional<qint64>(0);
        };
        CreateForm(frmTakeAway);
        TMainWindowRoutes routes;
        routes.ShowTakeAway = [] { return ShowTakeAwayScreen(frmmain); };
        SetMainWindowRoutes(std::move(routes));
    }
    // Looks the timer up by its object name among the children of the main window. An unknown name
    // gives nullptr and the callers use the result directly, so renaming a timer means changing
    // the strings here too.
    QTimer* mainTimer(const char* name) const
    {
        return frmmain->findChild<QTimer*>(QString::fromLatin1(name));
    }

    ScriptedResponder script;
};

// Full service: "外  卖" opens the counter over the paused board timers, and "返回正餐" returns to the board.
TEST_P(TakeAwayMainWindowTest, TheTakeAwayButtonOpensTheCounterAndTheCounterReturns)
{
    start(0);
    frmmain->show();
    ASSERT_FALSE(frmmain->btnTakeAway->isHidden());
    EXPECT_EQ(frmmain->btnTakeAway->text(), QStringLiteral("外  卖"));
    bool shown = false;
    // This handler runs inside the click further down, while the counter is modal. The shown flag
    // proves that it ran at all, since its checks would otherwise be passed over silently.
    script.expectModal(QStringLiteral("frmTakeAway"), [&](TForm&) {
        shown = true;
        EXPECT_EQ(frmTakeAway->FfrmmainForTakeAway, frmmain);
        EXPECT_TRUE(GboolTakeAwayOpen);
        EXPECT_FALSE(mainTimer("tmrPrinterRemind")->isActive());
        EXPECT_FALSE(mainTimer("Timddtx")->isActive());
        EXPECT_TRUE(frmTakeAway->Timddtx->isActive()); // the counter counts the new orders meanwhile
        EXPECT_EQ(frmTakeAway->suiButtonBackOrExit->text(), QStringLiteral("返回正餐"));
        frmTakeAway->suiButtonBackOrExit->click();
        EXPECT_FALSE(frmTakeAway->isVisible());
        return frmTakeAway->ModalResult;
    });
    frmmain->btnTakeAway->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(GboolTakeAwayOpen);
    EXPECT_TRUE(frmmain->isVisible());
    EXPECT_TRUE(mainTimer("Timddtx")->isActive());
    EXPECT_TRUE(mainTimer("tmrPrinterRemind")->isActive());

    // The board's one-shot for new counter orders reaches the counter too.
    script.expectModal(QStringLiteral("frmTakeAway"), [](TForm&) { return int(mrCancel); });
    // The timer is started first so that its being inactive afterwards shows the handler stopped
    // it. The handler is called directly instead of waiting for the interval.
    mainTimer("tmrFastFood")->start();
    frmmain->tmrFastFoodTimer();
    EXPECT_FALSE(mainTimer("tmrFastFood")->isActive());
}

// Fast food: the counter stands in for the board from the start, and its exit ends the program without a
// second question.
TEST_P(TakeAwayMainWindowTest, InFastFoodModeTheCounterIsTheWorkingScreen)
{
    start(1);
    bool shown = false;
    // Queued before show(), because here the counter opens by itself, without a click, once the
    // main window is up.
    script.expectModal(QStringLiteral("frmTakeAway"), [&](TForm&) {
        shown = true;
        EXPECT_EQ(frmTakeAway->suiButtonBackOrExit->text(), QStringLiteral("退出"));
        EXPECT_EQ(frmTakeAway->txtkcdh->text(), QStringLiteral("00000011"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), true);
        frmTakeAway->suiButtonBackOrExit->click();
        return frmTakeAway->ModalResult;
    });
    frmmain->show();
    // The opening goes through the event loop, so the test waits up to five seconds for it rather
    // than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmmain->isVisible(); }, 5000));
    EXPECT_TRUE(frmTakeAway->FboolProgramEnded);
    // A count of 1 proves the single question: a second one while the main window closes would
    // make it 2.
    EXPECT_EQ(script.shownTexts.count(QStringLiteral("确定要退出系统吗?")), 1);
}

// While the counter is up its own ten-second check runs: it counts the counter's new orders, keeps the order
// receiver running where this till should, and ends the network edition when the database is gone.
TEST_P(TakeAwayMainWindowTest, TheCountersOrderCheckKeepsTheReceiverAndEndsOnALostDatabase)
{
    start(0);
    QStringList launched;
    // Replaces the launcher from start() with one that records the bare file name of each program.
    frmmain->Companions.launcher = [&](const QString& program, const QStringList&) {
        launched << QFileInfo(program).fileName();
        return std::optional<qint64>(0);
    };
    frmmain->show();
    GintSelfhelp = 1;
    GintWebOrderTab = 0;
    // Drops whatever was launched while the main window was shown, so the list holds only what the
    // counter's check starts.
    launched.clear();
    // The counter is shown directly here, not through the route, so the test sets its link to the
    // main window itself.
    frmTakeAway->FfrmmainForTakeAway = frmmain;
    frmTakeAway->show();
    EXPECT_TRUE(frmTakeAway->Timddtx->isActive());
    EXPECT_FALSE(mainTimer("Timddtx")->isActive());

    // With the clock fixed at 19:00:00, the pending order of 18:59:00 is one minute old when the
    // check runs. The tab value was set to 0 above, so the 2 comes from this check.
    Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(19, 0, 0)));
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("t_zz_order_records"),
        {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("tableNumber")},
        {QStringLiteral("2024-03-02 18:59:00"), QStringLiteral("待处理"), QStringLiteral("0000")}));
    frmTakeAway->TimddtxTimer();
    EXPECT_EQ(GintWebOrderTab, 2);
    EXPECT_EQ(launched, QStringList{QStringLiteral("Kestrin")});
    EXPECT_TRUE(script.shownTexts.isEmpty());

    // Another till of the network edition leaves the receiver to the workstation.
    launched.clear();
    // This till becomes 002 while the workstation is 001, so the same check must launch nothing.
    setNetworkEdition(QStringLiteral("002"));
    GstrWorkstationNo = QStringLiteral("001");
    frmTakeAway->TimddtxTimer();
    EXPECT_TRUE(launched.isEmpty());

    // Started so that the loop below can tell a stopped timer from one that never ran.
    frmTakeAway->tmrFastFood->start();
    DbConnection::closeMain();
    script.expect(Dialogs::Kind::Information, QStringLiteral("连接数据库失败，请重新登录系统！"));
    frmTakeAway->TimddtxTimer();
    EXPECT_EQ(script.opened, QStringList{GstrProgramDir + QStringLiteral("datacon.udl")});
    for (QTimer* timer : {frmTakeAway->Timddtx, frmTakeAway->tmrFastFood, frmTakeAway->tmrPrinterRemind})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    EXPECT_TRUE(frmTakeAway->FboolProgramEnded);
    EXPECT_FALSE(frmTakeAway->isVisible());
    EXPECT_FALSE(frmmain->isVisible());
    // The test closed the connection itself, so it is opened again before the fixture's TearDown
    // runs.
    GstrRunMode = QStringLiteral("s");
    ASSERT_TRUE(DbConnection::openMain(target).ok());
}

PELLAGO_ON_BOTH_ENGINES(TakeAwayMainWindowTest);

} // namespace
