/*
 * Checks how the main window starts, shows itself and closes, along with the settings, shop
 * parameters and print-task purge it depends on. The settings tests use a temporary program folder
 * with a written sn.ini; the others use a test database and run on both engines. Loaded values end
 * up in global variables, and CopySettingsRecord carries part of them on into GSystenInfo, so it
 * has to follow the load. The window tests create frmmain, replace its launcher before the show
 * and then look at captions, labels, timers and launches. The last fixture fills the same board
 * from a local cloud service instead of hand-made rows.
 */
#include "mainfrm.h"

#include "Clock.h"
#include "ConfigDownload.h"
#include "DeskBoard.h"
#include "DeskCaption.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "LocalCloud.h"
#include "MainWindowRoutines.h"
#include "PrintConsumer.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "SystemParameters.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The section name has to match the one in the sn.ini texts below letter for letter, or the reads
// would return defaults.
const QString Setings = QStringLiteral("Setings");

// sn.ini [Setings] as the machine has it, and what the main window reads and writes back.
TEST(MainWindowSettingsTest, KeysAreReadWithTheirDefaultsAndWrittenBack)
{
    // A case pairs the lines of the section with the globals expected after reading and the values
    // expected in the file afterwards. The two can differ: a default that is used is not
    // necessarily written back.
    struct Case
    {
        const char* setings; // the [Setings] lines
        const char* autoTarvik;
        const char* machineNo;
        int jzdgs, jzddy, clwldd, numZeroPring;
        // True where NumZeroPring is 0. The clause then drops dishes whose quantities add up to
        // nothing, for example 1 ordered and 1 returned; otherwise the text is empty.
        bool havingClause;
        const char* writtenAutoTarvik; // in the file afterwards; "" for absent
        const char* writtenHtcode;
        const char* writtenClwldd;
    } cases[] = {
        {"", "1", "001", 0, 0, 1, 1, false, "1", "001", "1"},
        {"AutoTarvik=\r\nhtcode=\r\nfirst=1\r\n", "1", "001", 0, 0, 1, 1, false, "1", "001", "1"},
        {"AutoTarvik=0\r\nhtcode= 003 \r\nfirst=0\r\njzdgs=1\r\njzddy=1\r\nclwldd=0\r\nNumZeroPring=0\r\n",
         "0", "003", 1, 1, 0, 0, true, "0", "003", "0"},
        // A value that is no number counts as the default.
        {"first=0\r\njzdgs=x\r\nNumZeroPring=yes\r\n", "1", "001", 0, 0, 1, 1, false, "1", "001", ""},
        // On the first start clwldd becomes "1" in the file; this run keeps what it read.
        {"first=1\r\nclwldd=0\r\n", "1", "001", 0, 0, 0, 1, false, "1", "001", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setings);
        // A new folder for each case, so no key written back by one case is read by the next.
        ProgramFolder folder;
        folder.write(QStringLiteral("sn.ini"),
                     QByteArray("[Network]\r\nSingleVersion=s\r\n[Setings]\r\n") + c.setings);
        folder.init();
        IniFile ini(folder.file(QStringLiteral("sn.ini")));
        // The identity comes first and sets the machine number, which GSystenInfo must carry as
        // well.
        ReadMachineIdentity(ini);
        ReadMachineSwitches(ini);
        EXPECT_EQ(GstrAutoTarvik, QString::fromUtf8(c.autoTarvik));
        EXPECT_EQ(GstrMachineNo, QString::fromUtf8(c.machineNo));
        EXPECT_EQ(GSystenInfo.strgcode, GstrMachineNo);
        EXPECT_EQ(Gintjzdgs, c.jzdgs);
        EXPECT_EQ(Gintjzddy, c.jzddy);
        EXPECT_EQ(Gintclwldd, c.clwldd);
        EXPECT_EQ(GintNumZeroPring, c.numZeroPring);
        EXPECT_EQ(GstrNumZeroHaving,
                  c.havingClause ? QStringLiteral(" having sum(xsmx.Number)<>0 ") : QString());
        // A second IniFile on the same path shows what has reached the file, not what the first
        // object holds in memory.
        const IniFile written(folder.file(QStringLiteral("sn.ini")));
        EXPECT_EQ(written.readString(Setings, QStringLiteral("AutoTarvik")),
                  QString::fromUtf8(c.writtenAutoTarvik));
        EXPECT_EQ(written.readString(Setings, QStringLiteral("htcode")), QString::fromUtf8(c.writtenHtcode));
        EXPECT_EQ(written.readString(Setings, QStringLiteral("clwldd")), QString::fromUtf8(c.writtenClwldd));
        // Writing keys back must leave the other sections alone.
        EXPECT_EQ(written.readString(QStringLiteral("Network"), QStringLiteral("SingleVersion")), u"s");
    }
}

TEST(MainWindowSettingsTest, TheFirstShowEndsTheFirstStartAndNotesTheFreeOrder)
{
    for (const bool freeOrder : {false, true}) {
        ProgramFolder folder;
        folder.write(QStringLiteral("sn.ini"), "[Setings]\r\nfirst=1\r\n");
        folder.init();
        IniFile ini(folder.file(QStringLiteral("sn.ini")));
        GboolFreeOrderMethod = freeOrder;
        WriteShowSwitches(ini);
        EXPECT_EQ(ini.readString(Setings, QStringLiteral("first")), u"0");
        // The order key is written only with the free order method. Without it the key stays
        // absent, which is not the same as being there with 0.
        EXPECT_EQ(ini.valueExists(Setings, QStringLiteral("order")), freeOrder);
    }
}

TEST(MainWindowSettingsTest, TheCloseWaitEndsOnTheUploadOrAtItsLimit)
{
    GboolUploadDone = false;
    // The flag is set by a timer, which needs a running event loop. The wait can therefore succeed
    // only if it handles events while waiting, and it ends long before its 10 seconds.
    QTimer::singleShot(20, [] { GboolUploadDone = true; });
    EXPECT_TRUE(WaitForUploadDone(10000));
    // With no upload to end it, the wait gives up after 50 ms and reports false, so closing cannot
    // hang on a lost connection.
    GboolUploadDone = false;
    EXPECT_FALSE(WaitForUploadDone(50));
}

// Adds nothing to the database fixture; its own name lets these tests be instantiated separately
// from the window tests.
class SystemParametersTest : public DeskDbTest
{
};

TEST_P(SystemParametersTest, ShopParametersComeFromTheStoreRowXtcsAndWebserv)
{
    // Values that do not come from the tables: the cloud identity used as a fallback, two discount
    // switches and the warehouse that the settings record takes over.
    GstrStoreCode = QStringLiteral("S0188");
    GstrCloudBranchName = QStringLiteral("云端分店");
    GintRetreat = 1;
    GintDiscountYH = 1;
    GstrOutboundWarehouse = QStringLiteral("主仓");
    // Without rows the branch falls back to the cloud identity and every switch is off.
    ASSERT_TRUE(LoadSystemParameters().ok());
    EXPECT_EQ(GstrBranchNo, u"S0188");
    EXPECT_EQ(GstrBranchName, u"云端分店");
    EXPECT_EQ(GintTakeawayMode, 0);

    // The branch number is blank and the name is not. The fallback works field by field: S0188
    // stays from the cloud identity, while 东门店 replaces the cloud's name.
    ASSERT_TRUE(InsertRecord(QStringLiteral("fd"),
                             {QStringLiteral("zj"), QStringLiteral("BranchNo"), QStringLiteral("BranchName"),
                              QStringLiteral("BranchPwd"), QStringLiteral("ChainMembers")},
                             {1, QStringLiteral("  "), QStringLiteral("东门店"), QStringLiteral("pw"), 1}));
    // Accurate is -1, CalculationMethod 2, the port 6001 and MemberIntegralMethod 3, so a mix-up
    // among these columns shows in the checks below.
    ASSERT_TRUE(InsertRecord(QStringLiteral("xtcs"),
                             {QStringLiteral("UserName"), QStringLiteral("TakeawayMode"),
                              QStringLiteral("Accurate"), QStringLiteral("CalculationMethod"),
                              QStringLiteral("IsClearDesk"), QStringLiteral("IsWirelessOrder"),
                              QStringLiteral("IsTableComputer"), QStringLiteral("PortTableComputer"),
                              QStringLiteral("IsAntiSettlement"), QStringLiteral("CheckInputAmount"),
                              QStringLiteral("IsWarehouses"), QStringLiteral("MemberIntegralMethod")},
                             {QStringLiteral("测试小馆"), 1, -1, 2, 1, 1, 1, 6001, 1, 1, 1, 3}));
    ASSERT_TRUE(InsertRecord(
        QStringLiteral("webserv"),
        {QStringLiteral("Schedule"), QStringLiteral("TakeAway"), QStringLiteral("Selfhelp")}, {0, 1, 1}));
    // The second load must overwrite what the first one left, including the switches that were off
    // for want of rows.
    ASSERT_TRUE(LoadSystemParameters().ok());
    // Copies globals into the record and reads no table, so it must come after the load.
    CopySettingsRecord();
    EXPECT_EQ(GstrBranchNo, u"S0188");
    EXPECT_EQ(GstrBranchName, u"东门店");
    EXPECT_EQ(GstrBranchPwd, u"pw");
    EXPECT_EQ(GintChainMembers, 1);
    EXPECT_EQ(GstrUserName, u"测试小馆");
    EXPECT_EQ(GintTakeawayMode, 1);
    EXPECT_EQ(GintAccurate, -1);
    EXPECT_EQ(GintIsWirelessOrder, 1);
    EXPECT_EQ(GintPortTableComputer, 6001);
    EXPECT_EQ(GintMemberIntegralMethod, 3);
    EXPECT_EQ(GintSchedule, 0);
    EXPECT_EQ(GintTakeAway, 1);
    EXPECT_EQ(GintSelfhelp, 1);
    EXPECT_EQ(GSystenInfo.int_g_jqd, -1);
    EXPECT_EQ(GSystenInfo.int_g_jsff, 2);
    EXPECT_EQ(GSystenInfo.int_g_jzsrje, 1);
    EXPECT_EQ(GSystenInfo.int_g_dkf, 1);
    EXPECT_EQ(GSystenInfo.int_g_sfzjqt, 1);
    EXPECT_EQ(GSystenInfo.str_g_chkf, u"主仓");
    EXPECT_EQ(GSystenInfo.intRetreat, 1);
    EXPECT_EQ(GSystenInfo.int_sky_tc, 1);
    EXPECT_EQ(GSystenInfo.int_sky_yh, 1);
    EXPECT_EQ(GstrSqlTrue, u"true");
    // The text for a true value in SQL depends on the edition: true in the single edition, 1 in
    // the network edition. It is worked out again by the copy, not at the moment the edition
    // changes.
    setNetworkEdition(QStringLiteral("002"));
    CopySettingsRecord();
    EXPECT_EQ(GstrSqlTrue, u"1");
}

TEST_P(SystemParametersTest, PrintTasksTenDaysOlderThanTheNewestArePurged)
{
    // The clock is set five days before the newest task on purpose. Measured from the clock, the
    // limit would be 10 March and the tasks of the 15th would all stay; measured from the newest
    // task it is 15 March 08:00:00.
    Clock::setFixed(
        QDateTime::fromString(QStringLiteral("2024-03-20 12:00:00"), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    ASSERT_TRUE(PurgeOldPrintTasks().ok()); // no task: nothing to do
    // The limit itself is removed: 08:00:00 goes and 08:00:01 stays.
    struct Task
    {
        const char* startTime;
        bool kept;
    } tasks[] = {
        {"2024-03-25 08:00:00", true},  // the newest, after the clock: the reference
        {"2024-03-15 08:00:00", false}, // exactly 10 days before it
        {"2024-03-15 08:00:01", true},
        {"2024-03-15 07:59:59", false}, // 10 days and 1 second before the newest
        {"2024-03-15 09:00:00", true},  // 9 days 23 hours before it
        {"2024-02-01 00:00:00", false},
    };
    // The start time is also stored in Remarks as plain text, so a row can be looked up later
    // whatever form the engine gives to its time column.
    for (const Task& t : tasks)
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyrw"),
                                 {QStringLiteral("StartTime"), QStringLiteral("Remarks")},
                                 {QString::fromLatin1(t.startTime), QString::fromLatin1(t.startTime)}));
    ASSERT_TRUE(PurgeOldPrintTasks().ok());
    // The fixed clock is global and is released before the checks, so a failing check cannot leave
    // it set for later tests.
    Clock::clearFixed();
    for (const Task& t : tasks) {
        auto left = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM dyrw WHERE Remarks = ?"),
                                    {QString::fromLatin1(t.startTime)}, QStringLiteral("n"));
        ASSERT_TRUE(left.ok());
        EXPECT_EQ(left.value() == 1, t.kept) << t.startTime;
    }
}

PELLAGO_ON_BOTH_ENGINES(SystemParametersTest);

// The main window of a small shop, created and shown as the start-up block does, its programs recorded.
class MainWindowTest : public DeskDbTest
{
protected:
    // Keeps the arguments as well as the path, because the gateway is given a process number and
    // the order receiver nothing.
    struct Launch
    {
        QString program;
        QStringList arguments;
    };

    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GstrCashierNo = QStringLiteral("007");
        GstrCashierName = QStringLiteral("张丽");
        // UserName becomes the title label. IsWirelessOrder is 1, and Accurate is 0 for the
        // amounts on the board.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xtcs"),
            {QStringLiteral("UserName"), QStringLiteral("IsWirelessOrder"), QStringLiteral("Accurate")},
            {QStringLiteral("测试小馆"), 1, 0}));
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), 1, QStringLiteral("00015"),
                QStringLiteral("2024-03-01 18:05:09"), QStringLiteral("大厅"));
        // Two portions at 38.45 make 76.90, which the caption shows as 76.9 without the closing
        // zero.
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38.45", 2, 0);
        addDesk(QStringLiteral("0002"), QStringLiteral("大厅二号"), 0, {}, {}, QStringLiteral("大厅"));
        addDesk(QStringLiteral("0101"), QStringLiteral("雅座"), 2, {}, {}, QStringLiteral("包间"));
        for (const char* deskClass : {"大厅", "包间"})
            ASSERT_TRUE(InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")},
                                     {QString::fromUtf8(deskClass)}));
        // Two print tasks for the purge at start-up. The newest is from 1 March, so the limit is
        // 20 February and the January task falls before it.
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyrw"), {QStringLiteral("StartTime")},
                                 {QStringLiteral("2024-01-01 00:00:00")}));
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyrw"), {QStringLiteral("StartTime")},
                                 {QStringLiteral("2024-03-01 00:00:00")}));
        // Stand-ins for our programs beside the front desk: they are found, never run.
        folder.write(QStringLiteral("Tarvik"), "#!/bin/sh\n");
        folder.write(QStringLiteral("Kestrin"), "#!/bin/sh\n");
        CreateForm(frmmain);
        // Has to be in place before the show, which starts the programs. The filled optional
        // reports a start while no process is created.
        frmmain->Companions.launcher = [this](const QString& program, const QStringList& arguments) {
            launches.append({program, arguments});
            return std::optional<qint64>(0);
        };
    }

    void TearDown() override
    {
        // The form goes before the database, and the null pointer keeps later code from using a
        // deleted window.
        delete frmmain;
        frmmain = nullptr;
        DeskDbTest::TearDown();
    }

    // Reports a missing widget by name but still returns null, so a caller that uses the result at
    // once stops there with the name already in the log.
    template <typename T> T* child(const char* name)
    {
        T* found = frmmain->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Whole captions, with the time and amount line of an occupied table; the listing order counts
    // in the comparisons.
    QStringList captions() const
    {
        QStringList result;
        for (const TDeskItem& item : frmmain->DeskBoard()->items())
            result.append(item.caption);
        return result;
    }

    ScriptedResponder script;
    QList<Launch> launches;
};

TEST_P(MainWindowTest, TheFirstShowLoadsTheBoardAndStartsTheServices)
{
    frmmain->show();
    EXPECT_EQ(captions(), QStringList({QStringLiteral("0001|大厅一号\r\n18:05:09    ￥76.9"),
                                       QStringLiteral("0002|大厅二号"), QStringLiteral("0101|雅座")}));
    // The lookup trims the number it is given, so " 0001 " finds the same record as "0001".
    ASSERT_NE(frmmain->GetLstvData(QStringLiteral(" 0001 ")), nullptr);
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0001"))->strOddNumbers, u"00015");
    EXPECT_EQ(frmmain->DeskBoard()->deskClasses(),
              QStringList({QStringLiteral("大厅"), QStringLiteral("包间")}));
    // The show also brings up the database manager.
    EXPECT_NE(DBManager, nullptr);

    EXPECT_EQ(frmmain->windowTitle(), GMessageTexts[3] + QStringLiteral("(版本:V1.23)"));
    EXPECT_EQ(child<QLabel>("lblCashier")->text(), QStringLiteral("007 - 张丽"));
    EXPECT_EQ(child<QLabel>("lblMachine")->text(), QStringLiteral("本机编号: 001"));
    EXPECT_EQ(child<QLabel>("lblVersion")->text(), QStringLiteral("V1.23  20150721"));
    EXPECT_EQ(child<QLabel>("lblTitle1")->text(), QStringLiteral("测试小馆"));
    EXPECT_EQ(child<QPushButton>("btnBpdy")->text(), QStringLiteral("补票\n打印"));
    EXPECT_FALSE(child<QPushButton>("bwldd")->isHidden());
    // No cash drawer port is set in this shop, so its button is hidden.
    EXPECT_TRUE(child<QPushButton>("bkqx")->isHidden());
    // The counter is open from the board in full-service mode too.
    EXPECT_FALSE(child<QPushButton>("btnTakeAway")->isHidden());
    for (const char* name : {"tmrUpdateXsmx", "tmrPrinterRemind", "Timddtx", "TimerOnetime"})
        EXPECT_TRUE(child<QTimer>(name)->isActive()) << name;
    // The sales upload runs every five minutes: 5 × 60 × 1000 ms.
    EXPECT_EQ(child<QTimer>("tmrUpdateXsmx")->interval(), 300000);
    EXPECT_TRUE(GboolPrinterRemind);

    // The old print task is gone, the newest stays.
    auto tasks =
        GetFieldString(QStringLiteral("SELECT min(StartTime) AS t FROM dyrw"), {}, QStringLiteral("t"));
    EXPECT_EQ(tasks.valueOr({}), u"2024-03-01 00:00:00");
    // The show ends the first start, so a second run of the program no longer counts as one.
    EXPECT_EQ(SnIni().readString(Setings, QStringLiteral("first")), u"0");
    EXPECT_EQ(SnIni().readString(Setings, QStringLiteral("htcode")), u"001");

    // The gateway gets the number to answer to; the order receiver starts directly, beside the front desk.
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(launches[0].program, folder.file(QStringLiteral("Tarvik")));
    EXPECT_EQ(launches[0].arguments, QStringList({QString::number(QCoreApplication::applicationPid())}));
    EXPECT_EQ(launches[1].program, folder.file(QStringLiteral("Kestrin")));
    EXPECT_TRUE(launches[1].arguments.isEmpty());
}

TEST_P(MainWindowTest, MissingProgramsAndSwitchesThatAreOffStartNothing)
{
    // Leaves Tarvik in place and switches it off, but removes Kestrin altogether, so both reasons
    // for not starting a program are covered.
    QFile::remove(folder.file(QStringLiteral("Kestrin")));
    SnIni().writeString(Setings, QStringLiteral("clwldd"), QStringLiteral("0"));
    SnIni().writeString(Setings, QStringLiteral("AutoTarvik"), QStringLiteral("0"));
    // The form from SetUp has already read the old switches. A new one is needed to see the
    // changed file, and its launcher has to be replaced again.
    delete frmmain;
    CreateForm(frmmain);
    frmmain->Companions.launcher = [this](const QString& program, const QStringList& arguments) {
        launches.append({program, arguments});
        return std::optional<qint64>(0);
    };
    // A port that is not blank is enough to bring up the drawer button; the test does not press
    // it.
    GstrOpenMoneyBoxExport = QStringLiteral("/dev/null");
    frmmain->show();
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(child<QPushButton>("bwldd")->isHidden());
    EXPECT_FALSE(child<QTimer>("Timddtx")->isActive());
    EXPECT_FALSE(child<QPushButton>("bkqx")->isHidden());
    // Asked directly, start returns false for a program that is not in the folder, and it does so
    // without calling the launcher.
    EXPECT_FALSE(frmmain->Companions.start(TCompanionPrograms::programPath(QStringLiteral("Kestrin.exe"))));
    EXPECT_TRUE(launches.isEmpty());
}

TEST_P(MainWindowTest, AResizeRelistsTheBoardOnlyOnceTheShowHasSettled)
{
    frmmain->show();
    addDesk(QStringLiteral("0003"), QStringLiteral("大厅三号"), 0, {}, {}, QStringLiteral("大厅"));
    // The first resize belongs to the show and must not query the tables again, so the new table
    // is still absent.
    frmmain->FormResize();
    EXPECT_FALSE(captions().contains(QStringLiteral("0003|大厅三号")));
    // This one-shot marks the show as settled. From here on a resize to a new height lists the
    // board again.
    frmmain->TimerOnetimeTimer();
    frmmain->FormResize();
    EXPECT_TRUE(captions().contains(QStringLiteral("0003|大厅三号")));
    // The same height again changes nothing.
    addDesk(QStringLiteral("0004"), QStringLiteral("大厅四号"), 0, {}, {}, QStringLiteral("大厅"));
    // The height is compared with that of the last relisting. It has not changed, so 0004 is left
    // out even though it is in the table.
    frmmain->FormResize();
    EXPECT_FALSE(captions().contains(QStringLiteral("0004|大厅四号")));
    // A new table is listed, but has no record until the next start.
    EXPECT_EQ(frmmain->GetLstvData(QStringLiteral("0003")), nullptr);
}

// The printers that cannot print are named on the status line by the reminder timer; a timer shows no box.
TEST_P(MainWindowTest, PrintersThatCannotPrintAreNamedOnTheStatusLine)
{
    frmmain->show();
    QLabel* line = child<QLabel>("lblPrinterRemind");
    frmmain->tmrPrinterRemindTimer();
    EXPECT_TRUE(line->text().isEmpty());
    // The first name contains a single space. Names are joined with two, so they can still be told
    // apart on the line.
    GOfflinePrinterList = {QStringLiteral("厨房 打印机"), QStringLiteral("凉菜间")};
    frmmain->tmrPrinterRemindTimer();
    EXPECT_EQ(line->text(), QStringLiteral("您有打印任务无法打印，您后台打印机名称为：厨房 打印机  凉菜间"));
    // Switching the reminder off clears the line at the next tick although the printers are still
    // in the list. Further down, an empty list clears it with the reminder on.
    GboolPrinterRemind = false;
    frmmain->tmrPrinterRemindTimer();
    EXPECT_TRUE(line->text().isEmpty());
    GboolPrinterRemind = true;
    GOfflinePrinterList.clear();
    frmmain->tmrPrinterRemindTimer();
    EXPECT_TRUE(line->text().isEmpty());
}

TEST_P(MainWindowTest, ClosingAsksFirstAndEndsAfterTheLastUpload)
{
    frmmain->show();
    // The answer is no. The window must stay as it was: still visible, not marked as closing and
    // with the upload timer running.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), false);
    frmmain->close();
    EXPECT_TRUE(frmmain->isVisible());
    EXPECT_FALSE(GboolClosing);
    EXPECT_TRUE(child<QTimer>("tmrUpdateXsmx")->isActive());

    GboolUploadDone = true; // left from an earlier upload
    // The answer is yes. Closing stops the repeating upload timer, and by the time close returns
    // the upload counts as done, so the program may end.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), true);
    frmmain->close();
    EXPECT_FALSE(frmmain->isVisible());
    EXPECT_TRUE(GboolClosing);
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_FALSE(child<QTimer>("tmrUpdateXsmx")->isActive());
    EXPECT_EQ(script.shownCaptions, QStringList({QStringLiteral("系统信息"), QStringLiteral("系统信息")}));
}

PELLAGO_ON_BOTH_ENGINES(MainWindowTest);

// The demo shop as the cloud stand-in serves it: its tables on the board, and an occupied table after a
// refresh.
class DemoShopBoardTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // Calls the database fixture directly and passes over MainWindowTest::SetUp, whose
        // hand-made tables would otherwise mix with the downloaded ones and change the counts.
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The service's own output is added to the failure, since a service that did not start has
        // no other trace here.
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud();
        TTransferInfoService rio;
        // The tables must be in the database before the form is created and shown. An empty last
        // message is the sign that the download went through.
        DownloadStoreConfiguration(rio);
        ASSERT_EQ(GstrLastMessage, QString());
        CreateForm(frmmain);
        // The empty optional reports that no program was started; this fixture keeps no record of
        // launches.
        frmmain->Companions.launcher = [](const QString&, const QStringList&) {
            return std::optional<qint64>();
        };
    }

    LocalCloud cloud;
};

TEST_P(DemoShopBoardTest, ItsTablesAreShownByClassAndAnOpenedOneAfterARefresh)
{
    frmmain->show();
    const QStringList shown = captions();
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(frmmain->DeskBoard()->deskClasses().size(), 3);
    // A second line appears in the caption of an occupied table, so its absence shows that the
    // shop arrives with none open.
    for (const QString& caption : shown)
        EXPECT_FALSE(caption.contains(u'\n')) << caption.toStdString();
    const QString serial = GetSerialNumberFromLstv(shown.first());
    // The table is opened by writing to the database, not through the window, so the board cannot
    // know of it before the refresh.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("UPDATE zzgl SET Flag = 1, Status = ?, OddNumbers = ?, StartTime = ? "
                       "WHERE SerialNumber = ?"),
        {QStringLiteral("占用"), QStringLiteral("A0001"), QStringLiteral("2024-03-01 12:30:00"), serial}));
    addLine(serial, QStringLiteral("A0001"), QStringLiteral("宫保鸡丁"), "38", 1, 0);
    child<QPushButton>("btnRefresh")->click();
    // The ending is compared because the name comes from the downloaded shop. One dish at 38 gives
    // the amount, and the time is the clock part of StartTime.
    EXPECT_TRUE(captions().first().endsWith(QStringLiteral("\r\n12:30:00    ￥38")))
        << captions().first().toStdString();
    EXPECT_EQ(frmmain->DeskBoard()->items().first().flag, 1);
}

PELLAGO_ON_BOTH_ENGINES(DemoShopBoardTest);

} // namespace
