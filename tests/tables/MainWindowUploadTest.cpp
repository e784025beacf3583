#include "mainfrm.h"

#include "DeskFixture.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "LocalCloud.h"
#include "SalesUpload.h"
#include "ScriptedResponder.h"
#include "SettledSales.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window over a shop with settled bills and the cloud stand-in; its programs are recorded, not run.
class MainWindowUploadTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud();
        GstrCloudBranchName = QStringLiteral("人民路店");
        GstrCloudBranchPwd = QStringLiteral("rm8888");
        GstrBackendStatus.clear();
        GboolUploading = false;
        GboolClosing = false;
        GboolUploadDone = false;
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("clwldd"), QStringLiteral("0"));
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("AutoTarvik"), QStringLiteral("0"));
        CreateForm(frmmain);
        frmmain->Companions.launcher = [](const QString&, const QStringList&) { return std::optional<qint64>(0); };
        frmmain->show();
    }

    void TearDown() override
    {
        delete frmmain;
        frmmain = nullptr;
        DeskDbTest::TearDown();
    }

    void addBills(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AddSettledBill({.bill = QStringLiteral("3%1").arg(i, 4, 10, QLatin1Char('0'))}));
    }
    int waiting() { return int(WaitingSalesBills(1000).valueOr({QStringLiteral("?")}).size()); }
    QString vendorPane() { return frmmain->findChild<QLabel*>(QStringLiteral("lblVendor"))->text(); }
    QTimer* uploadTimer() { return frmmain->findChild<QTimer*>(QStringLiteral("tmrUpdateXsmx")); }

    // Leaves the program as the cashier does; the time the close took.
    qint64 leave()
    {
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), true);
        QElapsedTimer took;
        took.start();
        frmmain->close();
        return took.elapsed();
    }
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    LocalCloud cloud;
    ScriptedResponder script;
};

// Leaving with 45 waiting bills sends 30, then 15, and closes as soon as nothing waits, well within the bound.
TEST_P(MainWindowUploadTest, TheExitSendsEveryWaitingBillWithinItsBound)
{
    addBills(45);
    SnIni().writeInteger(QStringLiteral("Install"), QStringLiteral("CloseUploadWaitMs"), 60000);
    const qint64 took = leave();
    EXPECT_FALSE(frmmain->isVisible());
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_LT(took, 60000);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 2);
    EXPECT_EQ(vendorPane(), QStringLiteral("Pellago餐饮科技有限公司   后台访问正常"));
    EXPECT_FALSE(uploadTimer()->isActive());
}

// A tick while a pass waits for the cloud starts none; leaving then waits for that pass, which goes on in exit
// batches until nothing waits.
TEST_P(MainWindowUploadTest, TheExitWaitsForTheRunningPassAndItSendsTheRest)
{
    addBills(25);
    ASSERT_TRUE(cloud.control(R"({"slow":{"storeDetailData":400}})"));
    frmmain->tmrUpdateXsmxTimer();
    EXPECT_TRUE(frmmain->SalesUpload().running());
    EXPECT_TRUE(uploadTimer()->isActive());
    GboolUploadDone = false;
    frmmain->tmrUpdateXsmxTimer();
    EXPECT_FALSE(GboolUploadDone); // the running pass sets it
    // The tick's batch has reached the stand-in (its reply is held back) before the program begins to close.
    ASSERT_TRUE(waitUntil([this] { return StandInUploads(cloud, QStringLiteral("storeDetailData")) == 1; }));
    leave();
    EXPECT_FALSE(frmmain->isVisible());
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_EQ(waiting(), 0);
    // 10 by the tick's pass, the other 15 in one exit batch.
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 2);
}

// With the stand-in stopped the status pane says so, no box is shown, and leaving ends after one failed call.
TEST_P(MainWindowUploadTest, WithoutTheCloudThePaneSaysSoAndTheExitStillEnds)
{
    addBills(3);
    frmmain->tmrUpdateXsmxTimer();
    ASSERT_TRUE(waitUntil([] { return !frmmain->SalesUpload().running(); }));
    EXPECT_EQ(vendorPane(), QStringLiteral("Pellago餐饮科技有限公司   后台访问正常"));
    EXPECT_EQ(waiting(), 0);

    addBills(3); // the same numbers again, new rows
    cloud.stop();
    GboolUploadDone = false;
    frmmain->tmrUpdateXsmxTimer();
    ASSERT_TRUE(waitUntil([] { return GboolUploadDone; }));
    EXPECT_EQ(vendorPane(), QStringLiteral("Pellago餐饮科技有限公司   无法访问后台"));
    EXPECT_TRUE(script.shownTexts.isEmpty());

    SnIni().writeInteger(QStringLiteral("Install"), QStringLiteral("CloseUploadWaitMs"), 60000);
    const qint64 took = leave();
    EXPECT_FALSE(frmmain->isVisible());
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_LT(took, 60000);
    EXPECT_EQ(waiting(), 3);
    EXPECT_EQ(vendorPane(), QStringLiteral("Pellago餐饮科技有限公司   无法访问后台"));
}

// No pass on a till that is not the designated one, nor while a bill is being edited; the tick says so to the
// exit at once.
TEST_P(MainWindowUploadTest, OnlyTheDesignatedTillUploadsAndNeverDuringBillEditing)
{
    addBills(2);
    struct Case
    {
        const char* runMode;
        const char* machineNo;
        const char* workstationNo;
        bool editing;
        bool uploads;
    } cases[] = {
        {"n", "002", "001", false, false},
        {"n", "001", "001", true, false},
        {"s", "002", "001", true, false},
        {"s", "002", "001", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode + std::string(" ") + c.machineNo + (c.editing ? " editing" : ""));
        GstrRunMode = QString::fromLatin1(c.runMode);
        GstrMachineNo = QString::fromLatin1(c.machineNo);
        GstrWorkstationNo = QString::fromLatin1(c.workstationNo);
        GboolUploading = c.editing;
        GboolUploadDone = false;
        frmmain->tmrUpdateXsmxTimer();
        EXPECT_EQ(frmmain->SalesUpload().running(), c.uploads);
        EXPECT_EQ(GboolUploadDone, !c.uploads);
        EXPECT_TRUE(uploadTimer()->isActive());
        ASSERT_TRUE(waitUntil([] { return !frmmain->SalesUpload().running(); }));
        EXPECT_EQ(waiting(), c.uploads ? 0 : 2);
    }
    GboolUploading = false;
}

// The network edition's database out of reach: the timers stop, the cashier is told, datacon.udl is opened and
// the program ends without the exit question. In the single edition the tick goes on and its pass fails quietly.
TEST_P(MainWindowUploadTest, ANetworkDatabaseThatFailsTheProbeEndsTheProgram)
{
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE xsmx")));
    frmmain->tmrUpdateXsmxTimer();
    ASSERT_TRUE(waitUntil([] { return GboolUploadDone; }));
    EXPECT_TRUE(frmmain->isVisible());
    EXPECT_TRUE(script.shownTexts.isEmpty());
    EXPECT_TRUE(uploadTimer()->isActive());

    GstrRunMode = QStringLiteral("n");
    GboolUploadDone = false;
    script.expect(Dialogs::Kind::Information, QStringLiteral("连接数据库失败，请重新登录系统！"));
    frmmain->tmrUpdateXsmxTimer();
    EXPECT_EQ(script.shownCaptions, QStringList{QStringLiteral("系统信息")});
    EXPECT_EQ(script.opened, QStringList{GstrProgramDir + QStringLiteral("datacon.udl")});
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_FALSE(frmmain->SalesUpload().running());
    EXPECT_FALSE(frmmain->isVisible());
    for (const char* name : {"tmrUpdateXsmx", "tmrPrinterRemind", "Timddtx", "TimerOnetime"})
        EXPECT_FALSE(frmmain->findChild<QTimer*>(QString::fromLatin1(name))->isActive()) << name;
}

PELLAGO_ON_BOTH_ENGINES(MainWindowUploadTest);

} // namespace
