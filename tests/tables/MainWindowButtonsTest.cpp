/*
 * Drives the main window's buttons, timers and search box over a small test database and checks
 * the tables listed, the messages shown and the rows written. The first tests call the desk search
 * and the online-order counting directly; the rest create frmmain in SetUp and click its child
 * widgets, found by object name. Three pieces of state carry the results: a ScriptedResponder that
 * answers dialogs, a list of launched programs, and global variables that the window reads. A
 * dialog's expected text must be queued before the action that raises it. Globals and routes
 * outlive a test, so a test that changes them sets them back.
 */
#include "mainfrm.h"

#include "bpdyfrm.h"
#include "CashDrawer.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DeskBoard.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "DeskFixture.h"
#include "DeskSearch.h"
#include "DeskStatusPane.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "PrintConsumer.h"
#include "ScriptedResponder.h"
#include "WebOrderWatch.h"
#include "cfdyfrm.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The fixed clock of these tests. Expected times are written as offsets from it, so at(-60) stands
// for 18:59:00 on the same day and no result depends on when the tests run.
const QDateTime Now(QDate(2024, 3, 2), QTime(19, 0, 0));

QString at(int secondsFromNow) { return Clock::toText(Now.addSecs(secondsFromNow)); }

// The search alone: which board item a text ends on.
TEST(DeskSearchTest, ATextFindsTheFirstTableOfItsNumber)
{
    // The number is the part before the bar; what follows may hold a name and a second line with a
    // time. The last caption repeats 0001, so a search that returned the last match would give 4
    // instead of 0.
    const QStringList captions = {QStringLiteral("0001|大厅一号\r\n18:05:09"), QStringLiteral("0002|大厅二号"),
                                  QStringLiteral("0101|雅座"), QStringLiteral("A01|外间"),
                                  QStringLiteral("0001|重号")};
    // Digits are trimmed and brought to four places: " 2 " becomes 0002 and gives item 1, "101"
    // becomes 0101 and gives item 2. "01019" is cut to 0101. A text with a letter, a point or a
    // sign gives -1, even "A01", which a caption does start with.
    const std::pair<const char*, int> cases[] = {
        {"1", 0}, {"0001", 0}, {" 2 ", 1}, {"101", 2}, {"0101", 2}, {"01019", 2}, // the first four count
        {"9", -1}, {"a1", -1}, {"A01", -1}, {"1.5", -1}, {"", -1}, {"-", -1},
    };
    for (const auto& [text, item] : cases)
        EXPECT_EQ(FindDeskItem(captions, QString::fromUtf8(text)), item) << text;
}

// Works on the order tables and the stamp without creating a window. The fixed clock lets a test
// place an order a few seconds before or after a stamp.
class WebOrderWatchTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before the rest of the set-up goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setFixed(Now);
    }
    // Adds an order placed by a guest at a table. Table 0000 stands for the counter in the tests
    // below. A failed insert ends this helper and marks the test failed, but the calling test runs
    // on.
    void selfOrder(const QString& time, const char* status, const char* table)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("t_zz_order_records"),
                                 {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("tableNumber")},
                                 {time, QString::fromUtf8(status), QString::fromLatin1(table)}));
    }
    // Adds an order from outside the house; the type text, 外卖 or 预订, decides whether it is counted
    // as take-away or as a reservation.
    void outsideOrder(const QString& time, const char* status, const char* type)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("t_wm_order_records"),
                                 {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("orderType")},
                                 {time, QString::fromUtf8(status), QString::fromUtf8(type)}));
    }
};

// The stamp starts at the first possible day and is set a minute before now, on one row.
TEST_P(WebOrderWatchTest, TheStampIsAMinuteBeforeNowOnOneRow)
{
    // A machine number without a stamp row gets this early date, so its first count would take in
    // orders of almost any age.
    EXPECT_EQ(WebOrderStamp(QStringLiteral("001")).valueOr({}), QStringLiteral("2014-10-10 00:00:00"));
    ASSERT_TRUE(StampWebOrders(QStringLiteral("001")).ok());
    // The second stamp is taken at 19:10:00 and must read 19:09:00, which is 600 - 60 = 540
    // seconds after Now.
    Clock::setFixed(Now.addSecs(600));
    ASSERT_TRUE(StampWebOrders(QStringLiteral("001")).ok());
    EXPECT_EQ(WebOrderStamp(QStringLiteral("001")).valueOr({}), at(540));
    // Number 002 still has its starting date, so a stamp belongs to one machine number and does
    // not move the others.
    EXPECT_EQ(WebOrderStamp(QStringLiteral("002")).valueOr({}), QStringLiteral("2014-10-10 00:00:00"));
    // Two stamps for the same number leave one row: the second updates what the first inserted.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zw"), {}, QStringLiteral("n")).valueOr(-1), 1);
}

TEST_P(WebOrderWatchTest, NewOrdersAreCountedPerSwitchAfterTheStamp)
{
    // The stamp is 18:59:00. Orders at -120 seconds lie before it; those at -10 and -5 lie after
    // it, so their status alone decides whether they count.
    const QString stamp = at(-60);
    // Before the stamp, or finished, refused or seated: never new.
    selfOrder(at(-120), "待处理", "0003");
    selfOrder(at(-10), "交易完成", "0003");
    selfOrder(at(-10), "店内拒单", "0000");
    outsideOrder(at(-10), "店内已送餐", "外卖");
    outsideOrder(at(-10), "店内就餐中", "预订");
    outsideOrder(at(-120), "待处理", "外卖");
    // The second switch is the take-away one, as the count with {false, true, false} further down
    // shows.
    const WebOrderSwitches all{true, true, true};
    // The last argument is the page currently chosen. With nothing new it comes back as it was,
    // here 1.
    auto none = CountNewWebOrders(all, stamp, 1);
    ASSERT_TRUE(none.ok()) << none.message().toStdString();
    EXPECT_EQ(none.value().total(), 0);
    EXPECT_EQ(none.value().webOrderTab, 1); // unchanged
    EXPECT_FALSE(none.value().openWebOrders);

    // Three counter orders and nothing else: the take-away screen's, no reminder from the board.
    for (int i = 0; i < 3; ++i)
        selfOrder(at(-5), "待处理", "0000");
    // Orders for table 0000 alone leave selfHelp and the total at 0, yet they still turn the page
    // to 2 and ask for the online orders to be opened.
    auto counter = CountNewWebOrders(all, stamp, 1).valueOr({});
    EXPECT_EQ(counter.selfHelp, 0);
    EXPECT_EQ(counter.total(), 0);
    EXPECT_EQ(counter.webOrderTab, 2);
    EXPECT_TRUE(counter.openWebOrders);

    // One table order besides: all four are counted.
    selfOrder(at(-5), "待处理", "0003");
    // One order for a real table changes how the counter orders are treated: 3 for table 0000 plus
    // 1 for 0003 gives 4.
    auto mixed = CountNewWebOrders(all, stamp, 1).valueOr({});
    EXPECT_EQ(mixed.selfHelp, 4);
    EXPECT_TRUE(mixed.openWebOrders);

    // A take-away order and a reservation in the same tick end on the reservations' page.
    outsideOrder(at(-5), "待处理", "外卖");
    outsideOrder(at(-5), "待处理", "预订");
    // The guests' orders are still new here, but the later pages win: the call starts from page 2
    // and ends on 0, and openWebOrders is false again.
    auto outside = CountNewWebOrders(all, stamp, 2).valueOr({});
    EXPECT_EQ(outside.takeAway, 1);
    EXPECT_EQ(outside.schedule, 1);
    EXPECT_EQ(outside.webOrderTab, 0);
    EXPECT_FALSE(outside.openWebOrders);

    // Switched off, a function counts nothing.
    auto takeAwayOnly = CountNewWebOrders({false, true, false}, stamp, 2).valueOr({});
    // The database is unchanged since the previous count. The reservation and the four guest
    // orders drop out through their switches, which leaves the one take-away order and its page 1.
    EXPECT_EQ(takeAwayOnly.total(), 1);
    EXPECT_EQ(takeAwayOnly.webOrderTab, 1);
    // A later clock and its stamp: nothing is new any more.
    Clock::setFixed(Now.addSecs(120));
    // The clock is at 19:02:00, so the new stamp is 19:01:00. The latest order was placed at
    // 18:59:55 and falls before it.
    ASSERT_TRUE(StampWebOrders(QStringLiteral("001")).ok());
    EXPECT_EQ(CountNewWebOrders(all, WebOrderStamp(QStringLiteral("001")).valueOr({}), 0).valueOr({}).total(), 0);
}

// A TEST_P body runs only through an instantiation with parameters; this line gives the suite
// above its database engines. A new parameterized fixture needs its own.
PELLAGO_ON_BOTH_ENGINES(WebOrderWatchTest);

// The main window over a small dining room with two classes, shown as the program shows it.
class MainWindowButtonsTest : public DeskDbTest
{
protected:
    // Builds the shop before the window exists, because the form reads its settings and tables as
    // it is created and shown. The launcher is replaced between creation and show, since the show
    // already starts programs.
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setFixed(Now);
        GstrCashierNo = QStringLiteral("001");
        GstrCashierName = QStringLiteral("张丽");
        ASSERT_TRUE(InsertRecord(QStringLiteral("xtcs"), {QStringLiteral("UserName"), QStringLiteral("Accurate")},
                                 {QStringLiteral("测试小馆"), 0}));
        // One table in each state: 0001 occupied with a bill and one dish, 0002 free, 0101
        // reserved. The two classes split them into 0001 and 0002 against 0101, so each listing
        // has a different result.
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), DeskState::Occupied, QStringLiteral("00015"),
                QStringLiteral("2024-03-02 18:05:09"), QStringLiteral("大厅"));
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38", 1, 0, 5);
        addDesk(QStringLiteral("0002"), QStringLiteral("大厅二号"), DeskState::Free, {}, {}, QStringLiteral("大厅"));
        addDesk(QStringLiteral("0101"), QStringLiteral("雅座"), DeskState::Reserved, {}, {}, QStringLiteral("包间"));
        for (const char* deskClass : {"大厅", "包间"})
            ASSERT_TRUE(InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")},
                                     {QString::fromUtf8(deskClass)}));
        // These settings have to be in the file before CreateForm. With clwldd on, the order
        // receiver is started; with AutoTarvik off, the gateway is left out of the launches.
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("clwldd"), QStringLiteral("1"));
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("AutoTarvik"), QStringLiteral("0"));
        // The %1 in the device pattern takes the port's name, so a pulse for LPT1 is written to
        // the file drawer-LPT1 in the test folder and no real port is opened.
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("CashDrawerDevice"),
                            folder.file(QStringLiteral("drawer-%1")));
        GstrOpenMoneyBoxExport = QStringLiteral("LPT1");
        // A program has to exist beside the front desk to be started; the file is found, and the
        // launcher below records its path in place of running it.
        folder.write(QStringLiteral("Kestrin"), "#!/bin/sh\n");
        SetMainWindowRoutes({});
        CreateForm(frmmain);
        frmmain->Companions.launcher = [this](const QString& program, const QStringList&) {
            launched << program;
            return std::optional<qint64>(0);
        };
        // Back-office rights are granted and take-away is the one online function switched on. The
        // refusal test takes both away again.
        GintBackstageFunction = 1;
        GintSchedule = 0;
        GintTakeAway = 1;
        GintSelfhelp = 0;
        GintWebOrderTab = 0;
        frmmain->show();
        // Key presses and focus need an active window, which a test run does not give the form by
        // itself.
        QApplication::setActiveWindow(frmmain);
    }
    // Routes are dropped first, because the tests fill them with lambdas that refer to their own
    // local variables, gone by now. The form is deleted before the base class takes down the
    // database it works on.
    void TearDown() override
    {
        SetMainWindowRoutes({});
        delete frmmain;
        frmmain = nullptr;
        GstrOpenMoneyBoxExport.clear();
        DeskDbTest::TearDown();
    }

    // Gives null for an unknown name or a wrong type. Most callers use the result at once, so a
    // renamed widget in the form shows up as a crash here.
    template <typename T> T* child(const char* name) const
    {
        return frmmain->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QLineEdit* search() const { return frmmain->DeskBoardPanel->statusPane->edtSearch; }
    // The numbers on the board in listing order, taken from the first four characters of the
    // captions; the tests compare order as well as content.
    QStringList numbers() const
    {
        QStringList result;
        for (const TDeskItem& item : frmmain->DeskBoard()->items())
            result << item.caption.left(4);
        return result;
    }
    // Turns the selected position into a table number. A negative position means no selection and
    // becomes an empty text, so it cannot index the list.
    QString selected() const
    {
        const int index = frmmain->DeskBoardPanel->lstvdesk->selectedItem();
        return index < 0 ? QString() : frmmain->DeskBoard()->items()[index].caption.left(4);
    }
    // Rows of the tables a waiting call site could touch.
    QList<int> rowCounts()
    {
        QList<int> counts;
        for (const char* table : {"zzgl", "xsmx", "zzczjl", "zw", "czjl", "dyrw"})
            counts << GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM ") + QString::fromLatin1(table), {},
                                      QStringLiteral("n"))
                          .valueOr(-1);
        return counts;
    }
    // Runs an action that must end in the one-button notice form, and returns the text of that
    // form. The handler is queued before the action and reads the label while the form is open; it
    // may write to the local variable because the action finishes before this method returns.
    QString oneButtonNotice(const std::function<void()>& action)
    {
        QString notice;
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& form) {
            notice = form.findChild<QLabel*>(QStringLiteral("dh"))->text();
            return int(mrOk);
        });
        action();
        return notice;
    }

    // Answers the dialogs and modal forms and records shown texts, captions and opened pages. It
    // is a member, so it is still alive when TearDown deletes the form.
    ScriptedResponder script;
    QStringList launched;
};

TEST_P(MainWindowButtonsTest, TheListingButtonsAndTheClassStripListTheirTables)
{
    button("btnWait")->click();
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("0002")});
    button("btnUsed")->click();
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("0001")});
    // The chosen listing is not marked by a style sheet on its button.
    for (const char* name : {"btnAll", "btnWait", "btnUsed"})
        EXPECT_EQ(button(name)->styleSheet(), QString()) << name;
    button("btnRefresh")->click();
    EXPECT_EQ(numbers(), QStringList({QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0101")}));

    // Six classes: four on back and forth; the strip relists only when its current class changed.
    for (const char* deskClass : {"c3", "c4", "c5", "c6"})
        ASSERT_TRUE(InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")}, {QString::fromUtf8(deskClass)}));
    addDesk(QStringLiteral("0501"), QStringLiteral("五区"), DeskState::Free, {}, {}, QStringLiteral("c5"));
    // New class rows reach the strip only after the board has read the classes again and the strip
    // has been set back to its first position.
    frmmain->DeskBoard()->loadDeskType();
    frmmain->DeskBoardPanel->showDeskClasses(0);
    // The strip moves by four: from position 0, 大厅, to position 4, c5. Going back returns to
    // position 0, whose list leaves out 0101 because that table is in 包间.
    button("bfl2")->click();
    EXPECT_EQ(frmmain->DeskBoardPanel->currentDeskClass(), QStringLiteral("c5"));
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("0501")});
    button("bfl1")->click();
    EXPECT_EQ(frmmain->DeskBoardPanel->currentDeskClass(), QStringLiteral("大厅"));
    EXPECT_EQ(numbers(), QStringList({QStringLiteral("0001"), QStringLiteral("0002")}));
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

TEST_P(MainWindowButtonsTest, TheSearchSelectsTheTableOrSaysItIsNotThere)
{
    // Letters and the full stop never reach the box.
    search()->setFocus();
    QTest::keyClicks(search(), QStringLiteral("x1."));
    EXPECT_EQ(search()->text(), QStringLiteral("1"));
    // Only 0002 is listed at this point. The search for 1 therefore has to bring back the whole
    // board before it can select 0001.
    button("btnWait")->click();
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(selected(), QStringLiteral("0001"));
    EXPECT_EQ(numbers().size(), 3); // all tables listed first
    EXPECT_EQ(frmmain->DeskBoardPanel->statusPane->lblDesk->text().left(4), QStringLiteral("0001"));

    // A case has either a table to be selected or a message. The message repeats the text as
    // typed, so "9" is not shown padded to four digits, and a blank search has a message of its
    // own.
    struct Case
    {
        const char* text;
        const char* found; // "" when a message is shown
        const char* message;
    } cases[] = {
        {"0101", "0101", ""},
        {"9", "", "没有找到9号桌，请重新输入桌号！"},
        {"a1", "", "没有找到a1号桌，请重新输入桌号！"},
        {"  ", "", "请输入桌号！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // setText does not pass through the key filter, which is how "a1" gets into the box at
        // all.
        search()->setText(QString::fromUtf8(c.text));
        if (*c.message)
            script.expect(Dialogs::Kind::Information, QString::fromUtf8(c.message));
        frmmain->btnSearchClick();
        if (*c.found) {
            EXPECT_EQ(selected(), QString::fromUtf8(c.found));
        }
    }
    // Three of the four cases show a message; finding 0101 stays silent.
    EXPECT_EQ(script.shownTexts.size(), 3);
}

// The drawer gets its pulse through the port's device; without a port the button is not there.
TEST_P(MainWindowButtonsTest, TheDrawerButtonPulsesTheDrawerPort)
{
    ASSERT_FALSE(button("bkqx")->isHidden());
    button("bkqx")->click();
    // The file must hold one pulse and nothing more, so a second write for the same click would
    // fail here.
    EXPECT_EQ(folder.read(QStringLiteral("drawer-LPT1")), CashDrawerPulse);
    EXPECT_TRUE(script.shownTexts.isEmpty());
    // A blank port counts as no port. The button's visibility is settled when the window is shown,
    // hence the hide and show.
    GstrOpenMoneyBoxExport = QStringLiteral(" ");
    frmmain->hide();
    frmmain->show();
    EXPECT_TRUE(button("bkqx")->isHidden());
}

// Each control whose form comes later tells the cashier so and writes nothing; the timers' call sites show
// nothing.
TEST_P(MainWindowButtonsTest, WaitingCallSitesShowTheNoticeAndWriteNothing)
{
    // The bwldd click also writes the stamp. With the row already there the click updates it and
    // the number of rows in zw stays the same.
    ASSERT_TRUE(StampWebOrders(GstrMachineNo).ok()); // the online orders' stamp row exists already
    const QList<int> before = rowCounts();
    for (const char* name : {"btnTakeAway", "btnAll", "suiImageButton3", "btnReport", "bwldd",
                             "suiImageButton4", "bjb", "btnLock"}) {
        SCOPED_TRACE(name);
        // One notice is queued per click, so a button that shows two, or none, is reported under
        // its own name.
        script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
        button(name)->click();
        EXPECT_FALSE(GboolTakeAwayOpen);
    }
    EXPECT_EQ(script.shownTexts.count(FunctionNotOpenText), 8);
    EXPECT_EQ(script.shownCaptions.count(QStringLiteral("系统信息")), 8);
    // The take-away screen's return restarts the timers it paused.
    EXPECT_TRUE(child<QTimer>("Timddtx")->isActive());
    EXPECT_TRUE(child<QTimer>("tmrPrinterRemind")->isActive());

    // The reminder of new orders and the terminal requests only leave a trace.
    ASSERT_TRUE(InsertRecord(QStringLiteral("t_wm_order_records"),
                             {QStringLiteral("orderTime"), QStringLiteral("status"), QStringLiteral("orderType")},
                             {at(30), QStringLiteral("待处理"), QStringLiteral("外卖")}));
    // The timer's handler is called directly, so the test does not have to wait out its interval.
    frmmain->TimddtxTimer();
    EXPECT_EQ(GintWebOrderTab, 1);
    // The order receiver is started again when it does not run: at the show and at this tick.
    EXPECT_EQ(launched.count(folder.file(QStringLiteral("Kestrin"))), 2);
    frmmain->timefhTimer();
    EXPECT_EQ(script.shownTexts.size(), 8);
    EXPECT_EQ(rowCounts(), before);
}

// "补票打印" shows the long-lived reprint form on the board's settled counter sales.
TEST_P(MainWindowButtonsTest, TheReprintButtonShowsTheReprintForm)
{
    // The button uses the existing global form and does not make a new one. The handler keeps the
    // address of the form that opened, to be compared with the global pointer.
    CreateForm(bpdyfom);
    const Tbpdyfom* shown = nullptr;
    script.expectModal(QStringLiteral("bpdyfom"), [&shown](TForm& form) {
        shown = static_cast<Tbpdyfom*>(&form);
        return int(mrCancel);
    });
    button("btnBpdy")->click();
    EXPECT_EQ(shown, bpdyfom);
    EXPECT_TRUE(script.shownTexts.isEmpty());
    // The pointer is cleared along with the form, so that no later test finds a deleted one.
    delete bpdyfom;
    bpdyfom = nullptr;
}

TEST_P(MainWindowButtonsTest, RightsAndSwitchesRefuseBeforeTheForm)
{
    // The two buttons share one right but have different texts. Their notice appears in place of
    // FunctionNotOpenText, which shows that the right is checked before the form is reached.
    GintBackstageFunction = 0;
    EXPECT_EQ(oneButtonNotice([this] { button("suiImageButton3")->click(); }),
              QStringLiteral("当前收款员没有操作会员权限!"));
    EXPECT_EQ(oneButtonNotice([this] { button("suiImageButton4")->click(); }),
              QStringLiteral("当前收款员没有操作设置权限!"));
    // With take-away off, none of the three online functions is on. The refused click must not
    // write a stamp either, so zw is still empty.
    GintTakeAway = 0;
    EXPECT_EQ(oneButtonNotice([this] { button("bwldd")->click(); }),
              QStringLiteral("没有开启网络预订、外卖或自助功能！"));
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zw"), {}, QStringLiteral("n")).valueOr(-1), 0);
    // One function is enough to let the click through. It then writes the stamp, 18:59:00,
    // although the form itself only shows its notice.
    GintSchedule = 1;
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    button("bwldd")->click();
    EXPECT_EQ(WebOrderStamp(GstrMachineNo).valueOr({}), at(-60));
}

// The settings hub, the screen lock and the hand-over run through their routes; a confirmed hand-over hides the
// window for the next login and shows it again.
TEST_P(MainWindowButtonsTest, TheRoutedFormsAndTheLoginAfterAHandOver)
{
    // The first three clicks run with confirm false, so the hand-over is shown but no login
    // follows. The lambda reads confirm when it is called, which lets the second bjb click behave
    // differently.
    QStringList shown;
    // Starts as true, so the later check can pass only if the login route has run and found the
    // window hidden.
    bool visibleAtLogin = true;
    bool confirm = false;
    TMainWindowRoutes routes;
    routes.ShowSettingsHub = [&] { shown << QStringLiteral("settings"); };
    routes.ShowScreenLock = [&] { shown << QStringLiteral("lock"); };
    routes.ShowShiftHandOver = [&] {
        shown << QStringLiteral("handover");
        GboolShiftHandedOver = confirm;
    };
    routes.ShowLogin = [&] {
        shown << QStringLiteral("login");
        visibleAtLogin = frmmain->isVisible();
    };
    SetMainWindowRoutes(routes);
    button("suiImageButton4")->click();
    button("btnLock")->click();
    button("bjb")->click();
    EXPECT_EQ(shown, QStringList({QStringLiteral("settings"), QStringLiteral("lock"), QStringLiteral("handover")}));
    confirm = true;
    button("bjb")->click();
    EXPECT_EQ(shown.mid(3), QStringList({QStringLiteral("handover"), QStringLiteral("login")}));
    EXPECT_FALSE(visibleAtLogin);
    EXPECT_TRUE(frmmain->isVisible());
    EXPECT_EQ(numbers().size(), 3); // the board it had
    // The flag is global and the route above sets it; left on, it would reach the next test as a
    // completed hand-over.
    GboolShiftHandedOver = false;
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

TEST_P(MainWindowButtonsTest, AnExpiredReservationIsToldEveryRoundUntilTheTableChanges)
{
    QTimer* remind = child<QTimer>("tmrScheduleRemind");
    EXPECT_EQ(remind->interval(), 30000);
    // Table 0101 is reserved but has no retention time yet, so this round has nothing to report.
    frmmain->tmrScheduleRemindTimer();
    EXPECT_TRUE(script.shownTexts.isEmpty());
    // The retention time becomes 18:59:00, one minute before the fixed clock.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET RetentionTime = ? WHERE SerialNumber = '0101'"), {at(-60)}));
    // The reminder leaves the table as it is and keeps its timer running, so the second round
    // shows the same text again.
    for (int round = 0; round < 2; ++round) {
        script.expect(Dialogs::Kind::Information, QStringLiteral("0101号桌预订已过期！"));
        frmmain->tmrScheduleRemindTimer();
        EXPECT_TRUE(remind->isActive());
    }
    EXPECT_EQ(script.shownTexts.size(), 2);
}

// The timers' intervals, and the network edition's exit when a timer's query finds the connection gone: all
// nine timers stop, the cashier is told, datacon.udl is opened, the window closes without the exit question.
// In the single edition the tick goes on.
TEST_P(MainWindowButtonsTest, AConnectionClosedUnderTheTimersEndsTheNetworkEdition)
{
    const std::pair<const char*, int> intervals[] = {
        {"Timddtx", 10000}, {"tmrScheduleRemind", 30000}, {"tmrPrinterRemind", 5000}, {"TimerOnetime", 1000},
        {"tmrFastFood", 200}, {"tmrkey", 150}, {"tmrClose", 1}, {"TimerRece", 2000}, {"timefh", 500},
        {"TimerBackUp", 60000},
    };
    for (const auto& [name, ms] : intervals)
        EXPECT_EQ(child<QTimer>(name)->interval(), ms) << name;
    EXPECT_FALSE(child<QTimer>("TimerBackUp")->isActive());

    using Tick = void (Tfrmmain::*)();
    // Both handlers run a query and must meet the closed connection in the same way. The window is
    // shown again at the start because the previous pass has closed it.
    for (Tick tick : {&Tfrmmain::TimddtxTimer, &Tfrmmain::tmrScheduleRemindTimer}) {
        frmmain->show();
        // These two are started by hand so that the check on stopped timers further down covers
        // timers that were really running.
        child<QTimer>("timefh")->start();
        child<QTimer>("tmrFastFood")->start();
        // The single edition goes first on the same closed connection: the window stays open and
        // nothing is shown. Only the change to "n" then leads to the exit.
        GstrRunMode = QStringLiteral("s");
        DbConnection::closeMain();
        (frmmain->*tick)();
        EXPECT_TRUE(frmmain->isVisible());
        EXPECT_TRUE(script.shownTexts.isEmpty());

        GstrRunMode = QStringLiteral("n");
        script.expect(Dialogs::Kind::Information, QStringLiteral("连接数据库失败，请重新登录系统！"));
        (frmmain->*tick)();
        EXPECT_EQ(script.opened, QStringList{GstrProgramDir + QStringLiteral("datacon.udl")});
        // No confirm dialog is queued, so the window has to close without asking.
        EXPECT_FALSE(frmmain->isVisible());
        for (const char* name : {"tmrUpdateXsmx", "Timddtx", "TimerBackUp", "tmrScheduleRemind", "timefh",
                                 "TimerOnetime", "tmrPrinterRemind", "TimerRece", "tmrFastFood"})
            EXPECT_FALSE(child<QTimer>(name)->isActive()) << name;
        GstrRunMode = QStringLiteral("s");
        // The connection is opened again for the next pass and for TearDown. The recorded texts
        // and pages are emptied so that the second handler is checked from nothing.
        ASSERT_TRUE(DbConnection::openMain(target).ok());
        script.shownTexts.clear();
        script.shownCaptions.clear();
        script.opened.clear();
    }
}

// The one-shot timers and the watches: the take-away click, the printer reminder through its route, the order
// receiver started again only by the till that handles online orders.
TEST_P(MainWindowButtonsTest, TheOneShotsAndTheWatches)
{
    QTimer* fastFood = child<QTimer>("tmrFastFood");
    fastFood->start();
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    // The handler stops its own timer, which makes a repeating QTimer fire once per start.
    frmmain->tmrFastFoodTimer();
    EXPECT_FALSE(fastFood->isActive());
    EXPECT_EQ(script.shownTexts, QStringList{FunctionNotOpenText});

    int reminders = 0;
    TMainWindowRoutes routes;
    routes.ShowPrinterRemind = [&] { ++reminders; };
    SetMainWindowRoutes(routes);
    // Of these three ticks only the middle one may remind: the first has no offline printer, the
    // third has one but the reminder is switched off. Hence the count of 1.
    frmmain->tmrPrinterRemindTimer();
    EXPECT_EQ(reminders, 0);
    GOfflinePrinterList = {QStringLiteral("厨房")};
    frmmain->tmrPrinterRemindTimer();
    GboolPrinterRemind = false;
    frmmain->tmrPrinterRemindTimer();
    GboolPrinterRemind = true;
    GOfflinePrinterList.clear();
    EXPECT_EQ(reminders, 1);

    const QString receiver = folder.file(QStringLiteral("Kestrin"));
    // The show in SetUp has already started the receiver, so that launch is removed before the
    // ticks are counted.
    launched.clear();
    GstrRunMode = QStringLiteral("n");
    // In the network edition the receiver belongs to the till whose workstation number equals
    // GstrMachineNo. Till 002 starts nothing; with equal numbers the same tick starts it once.
    GstrWorkstationNo = QStringLiteral("002");
    frmmain->TimddtxTimer();
    EXPECT_TRUE(launched.isEmpty());
    GstrWorkstationNo = GstrMachineNo;
    frmmain->TimddtxTimer();
    EXPECT_EQ(launched, QStringList{receiver});
    GstrRunMode = QStringLiteral("s");
    GstrWorkstationNo.clear();
    EXPECT_EQ(script.shownTexts.size(), 1);
}

// The help beside the program, the two vendor pages and the back office open from their settings.
TEST_P(MainWindowButtonsTest, TheLinksOpenTheirPages)
{
    // The help link is a label and has no click method, so it gets a real mouse event. The pages
    // are compared in the order of the clicks.
    QTest::mouseClick(child<QLabel>("lblHelp"), Qt::LeftButton);
    button("btnVendorLink1")->click();
    button("btnVendorLink2")->click();
    button("btnBackOffice")->click();
    EXPECT_EQ(script.opened, QStringList({GstrProgramDir + QStringLiteral("help.html"), InstallSettings::webShopUrl(),
                                          InstallSettings::productUrl(), InstallSettings::backOfficeUrl()}));
}

// A press on the search box opens one numeric keypad and starts the key timer; the board's operations close it.
TEST_P(MainWindowButtonsTest, APressOnTheSearchBoxOpensOneKeypad)
{
    int opened = 0;
    bool timerOn = false;
    // The handler runs while the keypad is open. It accepts either sign of the key timer, the
    // running timer or its counter at 1, and then presses again to show that the keypad does not
    // open twice.
    script.expectModal(QStringLiteral("frmKeyBoardForNum"), [&](TForm&) {
        ++opened;
        timerOn = child<QTimer>("tmrkey")->isActive() || frmmain->Finttmrkey == 1;
        // A second press while it is open opens none.
        frmmain->edtSearchMouseDown(QPoint(10, 10));
        return int(mrCancel);
    });
    QTest::mousePress(search(), Qt::LeftButton);
    // The keypad need not be open when the press returns; the wait lets pending events run until
    // the handler has been called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened > 0; }));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(timerOn);
    // With the keypad closed again, the next tick of the key timer ends it.
    frmmain->tmrkeyTimer();
    EXPECT_FALSE(child<QTimer>("tmrkey")->isActive());
}

// The pre-bill's failure reaches the cashier and the button comes back.
TEST_P(MainWindowButtonsTest, APreBillThatFailsIsShown)
{
    // Gives table 0001 a printer for its pre-bill, so the attempt gets as far as writing a print
    // task.
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzdyj"),
                             {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
                              QStringLiteral("Width")},
                             {QStringLiteral("0001"), QStringLiteral("预结单"), QStringLiteral("前台"), QStringLiteral("80")}));
    CreateForm(cfdyfom);
    // Print tasks go into dyrw. Without that table the task cannot be stored, which brings about
    // the failure this test needs.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE dyrw")));
    frmmain->DeskBoardPanel->lstvdesk->selectItem(0);
    // The right-hand side has to show the selected table before the pre-bill button is pressed.
    // Item 0 is table 0001, the one with a bill.
    ASSERT_TRUE(frmmain->DeskBoardPanel->RefreshLstvtoRightStatus2().ok());
    script.expect(Dialogs::Kind::Error, QString());
    frmmain->DeskBoardPanel->SpeedButtonPreCheck->click();
    EXPECT_EQ(script.shownTexts.size(), 1);
    EXPECT_TRUE(frmmain->DeskBoardPanel->SpeedButtonPreCheck->isEnabled());
    delete cfdyfom;
    cfdyfom = nullptr;
}

// Runs the window tests on the engines too; SetUp builds the whole shop anew for each test.
PELLAGO_ON_BOTH_ENGINES(MainWindowButtonsTest);

} // namespace
