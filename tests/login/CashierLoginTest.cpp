/*
 * Drives the login form against a shop database and a test cloud, on both database engines. A test
 * creates the form, shows it and then works through logIn and changePassword, which fill the
 * fields and call the form's click handlers. The outcome is read in three places: the form's
 * labels and flags, the global variables a login fills, and the tables sky, skyjb, SkyPwdChange
 * and zzgl. Globals such as GstrMachineNo and GstrRunMode outlive a form, so a test sets them
 * before the step that reads them. The claims on machine number and table belong to a database
 * session, so those parts run on PostgreSQL only.
 */
#include "untLogin.h"

#include "AdminCheck.h"
#include "CashierLogin.h"
#include "DbConnection.h"
#include "SessionLock.h"
#include "CloudShopDb.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "MachineNumber.h"
#include "OtherTill.h"
#include "ScriptedResponder.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Adds two cashiers to the database of the base fixture and holds the steps the tests repeat. The
// cashiers differ in each of their limits, so a value left over from the one cannot pass for a
// value of the other.
class CashierLoginTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        // The inserts below need the database the base class prepares. A fatal failure in there
        // only returns from that function, so the question that follows is what keeps this one
        // from going on.
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
        GboolDbConnected = true;
        // 001 still has the initial password; 002 is the demo shop's cashier with the password the cloud knows.
        addCashier(QStringLiteral("001"), QStringLiteral("张丽"), QStringLiteral("570938"), 1, 0.85, QStringLiteral("20"));
        addCashier(QStringLiteral("002"), QStringLiteral("王强"), QStringLiteral("888888"), 0, 0.9, QStringLiteral("0"));
    }

    // Stores the password as CashierPasswordDigest gives it, the same form a password change
    // leaves in Pwd. ASSERT_TRUE returns from this helper alone: after a failed insert the test is
    // marked as failed, but the caller carries on.
    void addCashier(const QString& no, const QString& name, const QString& password, int retreat, double maxDiscount,
                    const QString& maxReduction)
    {
        ASSERT_TRUE(InsertRecord(QStringLiteral("sky"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("Names"), QStringLiteral("Pwd"),
                                  QStringLiteral("Retreat"), QStringLiteral("Discount"), QStringLiteral("MaxDiscount"),
                                  QStringLiteral("MaxDiscountYH")},
                                 {no, name, CashierPasswordDigest(password), retreat, 1, maxDiscount, maxReduction}));
    }

    // The machine number a table is marked with, 0 for a free table. A read that fails gives -1,
    // which no test expects, so an error cannot pass for a free table.
    int conflict(const QString& serial)
    {
        return GetFieldInteger(QStringLiteral("select Conflict from zzgl where SerialNumber = ?"), {serial},
                               QStringLiteral("Conflict"))
            .valueOr(-1);
    }

    // The login button's place in the window, and the window's size.
    static std::string loginButtonPlace(TfrmLogin& form)
    {
        QApplication::processEvents(); // the layout settles on a posted request
        // mapTo counts from the form's own corner whatever widgets lie between, so a button that
        // moves along with its parent is noticed too.
        const QPoint at = form.btnLogin->mapTo(&form, QPoint(0, 0));
        // Position and both sizes go into one string, so a single comparison covers them all and a
        // failure prints the old and the new numbers.
        return QStringLiteral("%1,%2 %3x%4 in %5x%6")
            .arg(at.x())
            .arg(at.y())
            .arg(form.btnLogin->width())
            .arg(form.btnLogin->height())
            .arg(form.width())
            .arg(form.height())
            .toStdString();
    }

    // The table name is joined to the statement because a name cannot be a bound parameter; pass
    // fixed names only. A failed read gives -1, so it cannot satisfy a check for 0 rows.
    int count(const QString& table)
    {
        return GetFieldInteger(QStringLiteral("select count(*) as n from ") + table, {}, QStringLiteral("n")).valueOr(-1);
    }

    // Chooses the list entry (or types it), enters the password and presses the login button.
    void logIn(TfrmLogin& form, const QString& item, const QString& password)
    {
        // findText gives -1 for a text that is not in the list, such as the empty one or a name
        // typed without the "|". The text then goes into the edit field, as if typed by hand.
        const int index = form.cbbLoginUser->findText(item);
        if (index >= 0)
            form.cbbLoginUser->setCurrentIndex(index);
        else
            form.cbbLoginUser->setEditText(item);
        form.edtLoginPwd->setText(password);
        // Calls the handler directly, so no mouse press and no change of focus takes place. A test
        // that needs the loss of focus has to send that event itself.
        form.btnLoginClick();
    }

    // Opens the panel for the change, fills its three fields and confirms. Unlike logIn it has no
    // way for typed text: an item missing from the list gives index -1, which clears the
    // selection.
    void changePassword(TfrmLogin& form, const QString& item, const QString& oldPassword, const QString& newPassword,
                        const QString& repeat)
    {
        form.cbbLoginUser->setCurrentIndex(form.cbbLoginUser->findText(item));
        form.suiImageButton2Click();
        form.edtOrgPwd->setText(oldPassword);
        form.edtNewPwd->setText(newPassword);
        form.edtNewPwdOk->setText(repeat);
        form.siokClick();
    }

    // Answers the dialogs the form raises. A test announces kind and text with expect() before the
    // step that raises the dialog, and finds the texts afterwards in shownTexts.
    ScriptedResponder script;
};

// The refused attempts come first and must leave skyjb empty; the two accepted logins then add one
// shift each. The globals checked in between must match what SetUp stored for the cashier in sky.
TEST_P(CashierLoginTest, TheListAndTheLoginRules)
{
    TfrmLogin form;
    form.create();
    form.show();
    QStringList items;
    for (int i = 0; i < form.cbbLoginUser->count(); ++i)
        items << form.cbbLoginUser->itemText(i);
    EXPECT_EQ(items, QStringList({QStringLiteral("001|张丽"), QStringLiteral("002|王强")}));
    EXPECT_FALSE(form.lblRemindPwd->isHidden()) << "the first cashier still has the initial password";
    EXPECT_EQ(form.lblRemindPwd->text(), QStringLiteral("初始密码为570938 请尽快修改"));

    struct Case
    {
        const char* item;
        const char* password;
        const char* message;
    } refused[] = {
        {"", "888888", "请选择收款员！"},
        {"002|王强", "   ", "登录密码不能为空！"},
        {"002|王强", "123456", "登录密码错误！"},
        {"002 王强", "888888", "登录密码错误！"}, // typed without "|"
        {"002|王强", "88888", "登录密码错误！"},
    };
    // All attempts use the same form, so a refusal has to leave it ready for the next one. The
    // message is compared as well, because FboolLoginSuccess alone does not tell which rule
    // refused.
    for (const Case& c : refused) {
        logIn(form, QString::fromUtf8(c.item), QString::fromUtf8(c.password));
        EXPECT_FALSE(form.FboolLoginSuccess) << c.item << " / " << c.password;
        EXPECT_EQ(form.lblRemindPwd->text(), QString::fromUtf8(c.message)) << c.item << " / " << c.password;
    }
    EXPECT_TRUE(form.edtLoginPwd->text().isEmpty()) << "a wrong password is cleared";
    EXPECT_EQ(count(QStringLiteral("skyjb")), 0);

    GstrMachineNo = QStringLiteral("02");
    // The blanks around the password are dropped: the login succeeds, and GstrExpectedPwd holds
    // the text without them.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral(" 888888 "));
    ASSERT_TRUE(form.FboolLoginSuccess);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(GstrCashierNo, QStringLiteral("002"));
    EXPECT_EQ(GSystenInfo.strCashierName, QStringLiteral("王强"));
    EXPECT_EQ(GstrLoginUser, QStringLiteral("王强"));
    EXPECT_EQ(GstrExpectedPwd, QStringLiteral("888888"));
    EXPECT_EQ(GintDiscount, 1);
    EXPECT_EQ(GintBackstageFunction, 1);
    EXPECT_DOUBLE_EQ(GdouMaxDiscount, 0.9);
    EXPECT_DOUBLE_EQ(GdouMaxDiscountYH, 0.1) << "no reduction limit becomes 0.1";
    auto shift = OpenQuery(QStringLiteral("select CashierNo, CashierName, OverTime, ShiftTime, MachineNo from skyjb"));
    // The reads below need exactly one row. The && matters too: value() is not touched when the
    // query failed.
    ASSERT_TRUE(shift && shift.value()->recordCount() == 1);
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("CashierName")), QStringLiteral("王强"));
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("MachineNo")), QStringLiteral("02"));
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("ShiftTime")), QString());
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("OverTime")).size(), 19);

    // The next cashier after a hand-over opens a shift of his own; other reduction limits stay as read.
    TfrmLogin again;
    again.create();
    again.show();
    logIn(again, QStringLiteral("001|张丽"), QStringLiteral("570938"));
    ASSERT_TRUE(again.FboolLoginSuccess);
    // Cashier 001 was stored with Retreat 1 and 002 with 0, so neither global can be a leftover of
    // the first login.
    EXPECT_EQ(GintRetreat, 1);
    EXPECT_EQ(GSystenInfo.intRetreat, 1);
    EXPECT_DOUBLE_EQ(GdouMaxDiscountYH, 20);
    EXPECT_EQ(count(QStringLiteral("skyjb")), 2);
}

// Goes from five refused inputs over a cancel to an accepted change. That change leaves three
// traces: the message on the login form, a row in SkyPwdChange and the new digest in sky. After it
// the old password must fail both on this form and on a newly shown one.
TEST_P(CashierLoginTest, APasswordChangeGoesThroughTheCloudAndHoldsAtOnce)
{
    TfrmLogin form;
    form.create();
    form.show();
    struct Case
    {
        const char* oldPassword;
        const char* newPassword;
        const char* repeat;
        const char* message;
    } refused[] = {
        {"", "1", "1", "原密码不能为空！"},
        {"123456", "1", "1", "旧密码错误！"},
        {"888888", " ", "1", "新密码不能为空！"},
        {"888888", "654321", "", "新密码再输一次不能为空！"},
        {"888888", "654321", "654320", "新密码两次输入不一致！"},
    };
    // The third and fourth entries also fix the order of the checks. Their two new passwords
    // differ, yet the message is about the blank field; the mismatch is reported only when both
    // are filled in.
    for (const Case& c : refused) {
        changePassword(form, QStringLiteral("002|王强"), QString::fromUtf8(c.oldPassword),
                       QString::fromUtf8(c.newPassword), QString::fromUtf8(c.repeat));
        EXPECT_EQ(form.lblmessagelogins->text(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_FALSE(form.pnlChangePWD->isHidden());
    }
    form.siCancelClick();
    EXPECT_TRUE(form.pnlChangePWD->isHidden());

    // The new password mixes Chinese characters with a digit, so the change, the digest and the
    // later login are tried with more than ASCII text.
    changePassword(form, QStringLiteral("002|王强"), QStringLiteral("888888"), QStringLiteral("新密码9"),
                   QStringLiteral("新密码9"));
    EXPECT_EQ(form.lblRemindPwd->text(), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(form.pnlChangePWD->isHidden());
    EXPECT_FALSE(form.FboolLoginSuccess) << "a password change is no login";
    EXPECT_EQ(count(QStringLiteral("SkyPwdChange")), 1);
    EXPECT_EQ(GetFieldString(QStringLiteral("select Pwd from sky where SerialNumber = ?"), {QStringLiteral("002")},
                             QStringLiteral("Pwd"))
                  .valueOr(QString()),
              CashierPasswordDigest(QStringLiteral("新密码9")));

    // The form is not shown again in between, so the change has to hold without the cashier list
    // being loaded anew.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(form.FboolLoginSuccess) << "the old password stops working at once";

    // Shown anew, the form reads the new digest, so the new password holds and the old does not.
    TfrmLogin next;
    next.create();
    next.show();
    logIn(next, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(next.FboolLoginSuccess);
    logIn(next, QStringLiteral("002|王强"), QStringLiteral("新密码9"));
    EXPECT_TRUE(next.FboolLoginSuccess);
}

// Tries two failures, a cashier the cloud does not know and a cloud call that fails. In both the
// form's own checks pass first, so the message comes from the step that asks the cloud.
TEST_P(CashierLoginTest, ACloudThatRefusesOrIsDownChangesNothing)
{
    // This cashier is added to the till's database alone. The cloud's reason is therefore expected
    // word for word after the fixed opening of the message.
    addCashier(QStringLiteral("009"), QStringLiteral("临时工"), QStringLiteral("111111"), 0, 1, QStringLiteral("0"));
    TfrmLogin form;
    form.create();
    form.show();
    changePassword(form, QStringLiteral("009|临时工"), QStringLiteral("111111"), QStringLiteral("222222"),
                   QStringLiteral("222222"));
    EXPECT_EQ(form.lblmessagelogins->text(), QStringLiteral("密码修改失败：收款员不存在"));

    // Makes the cloud fail this one method. Only the fixed opening of the message is compared this
    // time.
    ASSERT_TRUE(cloud.control(R"({"fail": ["resetPassWD"]})"));
    changePassword(form, QStringLiteral("002|王强"), QStringLiteral("888888"), QStringLiteral("222222"),
                   QStringLiteral("222222"));
    EXPECT_TRUE(form.lblmessagelogins->text().startsWith(QStringLiteral("密码修改失败：")));
    EXPECT_FALSE(form.pnlChangePWD->isHidden());
    EXPECT_EQ(count(QStringLiteral("SkyPwdChange")), 0);
    // The old password still works, so neither attempt has changed the digest this cashier logs in
    // with.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_TRUE(form.FboolLoginSuccess);
}

// Fills desks, sales lines, workstations and a printer, shows the form for three machine numbers
// and then reads what showing it left behind: the chosen workstation, the receipt width, the water
// numbers and the two flags.
TEST_P(CashierLoginTest, ShowingPreparesTheRun)
{
    const SqlParams desks[] = {{QStringLiteral("A01")}, {QStringLiteral("A02")}};
    for (const SqlParams& desk : desks)
        ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber")}, desk));
    // Desk A01 has water numbers 7 and 12 with Checkout 1 and 30 with Checkout 0. The number
    // expected below is 12, the highest with Checkout 1, so 30 does not count. A02 has no lines
    // and gets 0.
    const SqlParams lines[] = {{QStringLiteral("A01"), 7, 1}, {QStringLiteral("A01"), 12, 1}, {QStringLiteral("A01"), 30, 0}};
    for (const SqlParams& line : lines)
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("WaterNo"), QStringLiteral("Checkout")},
                                 line));
    // The values follow the column list of the insert below. Only row 02 has 是 under
    // WebRecepEnable, which makes it the row to fall back on.
    const SqlParams stations[] = {
        {QStringLiteral("01"), QStringLiteral("前台"), QStringLiteral("80"), 1, QStringLiteral("否")},
        {QStringLiteral("02"), QStringLiteral("吧台"), QStringLiteral("58"), 2, QStringLiteral("是")},
        {QStringLiteral("03"), QStringLiteral("包间"), QStringLiteral("58"), 3, QStringLiteral("否")},
    };
    for (const SqlParams& station : stations)
        ASSERT_TRUE(InsertRecord(QStringLiteral("gzz"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("AccountPrinter"),
                                  QStringLiteral("AccountWidth"), QStringLiteral("GuXinExport"),
                                  QStringLiteral("WebRecepEnable")},
                                 station));
    // Workstation 02 prints to 吧台 with a width of 58 in its own row, while the printer's row says
    // 76. The two numbers differ so that the check below can tell which one was used.
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {QStringLiteral("吧台"), QStringLiteral("76")}));
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("first"), QStringLiteral("0"));

    struct Case
    {
        const char* machine;
        const char* station;
        int port;
    } cases[] = {
        {"03", "03", 3}, // this machine's own row
        {"", "02", 2},   // the row that receives web orders
        {"07", "02", 2},
    };
    // Each round sets GstrMachineNo first and then builds a new form, because the workstation is
    // picked while the form comes up. Machine 07 has no row in gzz and the empty number matches
    // none either, so both end at 02.
    for (const Case& c : cases) {
        GstrMachineNo = QString::fromUtf8(c.machine);
        TfrmLogin form;
        form.create();
        form.show();
        EXPECT_EQ(GstrWorkstationNo, QString::fromUtf8(c.station));
        EXPECT_EQ(GintGuXinExport, c.port);
        form.close();
    }
    // Looks at the state after the last round, in which workstation 02 was chosen.
    EXPECT_EQ(GstrAccountWidth, QStringLiteral("76")) << "the receipt printer's own width wins";
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("A01"), {}), QStringLiteral("12"));
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("A02"), {}), QStringLiteral("0"));
    EXPECT_FALSE(GboolFirstRun);
    EXPECT_TRUE(GboolHasSales);

    // The network edition with a machine number leaves the water numbers alone.
    WriteWaterIni(QStringLiteral("WaterNo"), QStringLiteral("A01"), QStringLiteral("99"));
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = QStringLiteral("03");
    TfrmLogin network;
    network.create();
    network.show();
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("A01"), {}), QStringLiteral("99"));
}

// Two situations in which a till has little to go on: no sales lines, so that the cloud is asked
// for business data, and an empty sky, where the form sets FboolTerminate and a typed login fails.
// The inner braces end the first form before the cashiers are deleted.
TEST_P(CashierLoginTest, WithoutSalesTheCloudIsAskedAndWithoutCashiersNobodyLogsIn)
{
    {
        // Both flags start as the opposite of what is expected, so neither check can pass on an
        // old value.
        GboolThreadDone = false;
        GboolHasSales = true;
        TfrmLogin form;
        form.create();
        form.show();
        // qWaitFor keeps processing events while it waits, for ten seconds at most, and returns as
        // soon as the flag is set.
        EXPECT_TRUE(QTest::qWaitFor([] { return GboolThreadDone; }, 10000)) << "the cloud was never asked";
        EXPECT_FALSE(GboolHasSales) << "the demo store has no business data in the cloud";
        EXPECT_TRUE(GboolFirstRun);
    }
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from sky")));
    TfrmLogin empty;
    empty.create();
    empty.show();
    EXPECT_TRUE(empty.FboolTerminate);
    EXPECT_EQ(empty.cbbLoginUser->count(), 0);
    logIn(empty, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(empty.FboolLoginSuccess);
}

// The row is deleted after the form was shown, so the list still offers a cashier the database no
// longer has. Password change and login must each notice this, and neither may write a row.
TEST_P(CashierLoginTest, ACashierDeletedSinceTheListWasReadIsRefused)
{
    // A marker: it is still there at the end, which shows that the refused login left the global
    // alone.
    GstrCashierNo = QStringLiteral("before");
    TfrmLogin form;
    form.create();
    form.show();
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from sky where SerialNumber = ?"), {QStringLiteral("002")}));

    // The cloud still knows the cashier and accepts the change; here nothing is written.
    changePassword(form, QStringLiteral("002|王强"), QStringLiteral("888888"), QStringLiteral("654321"),
                   QStringLiteral("654321"));
    EXPECT_EQ(form.lblRemindPwd->text(), QStringLiteral("收款员002（王强）已不存在，新密码未能保存！"));
    EXPECT_EQ(count(QStringLiteral("SkyPwdChange")), 0);

    script.expect(Dialogs::Kind::Error, QStringLiteral("收款员002（王强）已不存在，不能登录！"));
    // Uses the new password on purpose. The refusal names the missing cashier and not a wrong
    // password, so the form already goes by the change the cloud accepted.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("654321"));
    EXPECT_FALSE(form.FboolLoginSuccess);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(count(QStringLiteral("skyjb")), 0);
    EXPECT_EQ(GstrCashierNo, QStringLiteral("before"));
}

// Conflict holds the machine number as an integer, so number 002 marks a table with 2. The login
// must set A01 from 2 to 0 and leave A02, marked 3, as it is. On PostgreSQL a second till first
// holds the number, and as long as it does A01 must stay marked.
TEST_P(CashierLoginTest, ALoginClaimsTheMachineNumberAndFreesTheTablesLeftUnderIt)
{
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = QStringLiteral("002");
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber"), QStringLiteral("Conflict")},
                             {QStringLiteral("A01"), 2}));
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber"), QStringLiteral("Conflict")},
                             {QStringLiteral("A02"), 3}));
    TfrmLogin form;
    form.create();
    form.show();

    if (engine() == DbEngine::PostgreSQL) {
        // Another till runs with the same number: this one is refused and told where the number is set.
        OtherTill twin;
        // Starts as a failure, so the check below cannot pass if the function never ran. For the
        // later claim, where a refusal is expected, the start value is a success for the same
        // reason.
        Result claimed = Result::failure(QString());
        // claimed is captured by reference and read straight afterwards, which counts on run()
        // returning only when the function is done.
        twin.run([&claimed] { claimed = ClaimMachineNumber(); });
        ASSERT_TRUE(claimed.ok()) << claimed.message().toStdString();
        script.expect(Dialogs::Kind::Error, QStringLiteral("本机编号002已被其他前台使用"));
        logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
        EXPECT_FALSE(form.FboolLoginSuccess);
        // last() needs a list that is not empty. The text must name both the settings file and the
        // entry in it that holds the number.
        ASSERT_FALSE(script.shownTexts.isEmpty());
        EXPECT_TRUE(script.shownTexts.last().contains(folder.file(QStringLiteral("sn.ini"))));
        EXPECT_TRUE(script.shownTexts.last().contains(QStringLiteral("htcode")));
        EXPECT_EQ(count(QStringLiteral("skyjb")), 0);
        EXPECT_EQ(conflict(QStringLiteral("A01")), 2) << "the tables of that till stay its own";
        // The claim ends with the other till's session.
        twin.die();
    }

    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    ASSERT_TRUE(form.FboolLoginSuccess);
    EXPECT_EQ(conflict(QStringLiteral("A01")), 0) << "left by an earlier run of this till";
    EXPECT_EQ(conflict(QStringLiteral("A02")), 3);
    if (engine() == DbEngine::PostgreSQL) {
        OtherTill next;
        Result claimed = Result::success();
        // The roles are now reversed: this till holds the number through its login, and the claim
        // of another one must come back with the message for a taken number.
        next.run([&claimed] { claimed = ClaimMachineNumber(); });
        EXPECT_EQ(claimed.message(), MachineNumberTakenMessage(QStringLiteral("002"))) << "now this till's";
    }
}

// The server ends this till's session (a restart, a dropped link): the connection comes back at the next
// statement and takes the number and the table it holds again, so no other till with the number gets in.
TEST_P(CashierLoginTest, AReconnectedTillClaimsItsNumberAndTablesAgain)
{
    if (engine() != DbEngine::PostgreSQL)
        GTEST_SKIP() << "a SQLite file has no session";
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = QStringLiteral("002");
    TfrmLogin form;
    form.create();
    form.show();
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    ASSERT_TRUE(form.FboolLoginSuccess);
    // Inserted after the login on purpose: a login frees the tables marked with its own number and
    // would have reset this one to 0.
    auto zj = InsertReturningKey(
        QStringLiteral("INSERT INTO zzgl (SerialNumber, Conflict) VALUES (?, ?) RETURNING zj"), {QStringLiteral("A05"), 2});
    ASSERT_TRUE(zj.ok()) << zj.message().toStdString();
    // The lock goes by the row's key as an int. The question put by the other till below converts
    // the key the same way, so both mean the same lock.
    ASSERT_TRUE(SessionLock::take(SessionLock::Space::Desk, int(zj.value())).ok());
    // The number of the server process tells one session from another; 0 stands for a failed read.
    const int pid = GetFieldInteger(QStringLiteral("SELECT pg_backend_pid() AS pid"), {}, QStringLiteral("pid")).valueOr(0);
    ASSERT_GT(pid, 0);

    OtherTill twin;
    // The other till ends the session, so this one learns of it only at its next statement. The
    // second argument lets the call wait up to 5000 milliseconds for the process to be gone, so
    // that this statement does not meet a session still about to end.
    twin.run([pid] {
        (void)GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM pg_stat_activity WHERE pg_terminate_backend(?, 5000)"),
                              {pid}, QStringLiteral("n"));
    });
    // The next statement of this till finds its session gone and opens a new one.
    const int newPid =
        GetFieldInteger(QStringLiteral("SELECT pg_backend_pid() AS pid"), {}, QStringLiteral("pid")).valueOr(0);
    ASSERT_GT(newPid, 0);
    // A different process means a new session. The locks of the old one ended with it, so what the
    // other till finds taken below must have been claimed again.
    EXPECT_NE(newPid, pid);

    // Both start with the outcome that would fail the checks, a claim that succeeds and a table
    // held by nobody else, so they show that the function has run.
    Result claimed = Result::success();
    ResultOf<bool> tableElsewhere = false;
    twin.run([&claimed, &tableElsewhere, key = int(zj.value())] {
        claimed = ClaimMachineNumber();
        tableElsewhere = SessionLock::heldElsewhere(SessionLock::Space::Desk, key);
    });
    EXPECT_EQ(claimed.message(), MachineNumberTakenMessage(QStringLiteral("002")));
    ASSERT_TRUE(tableElsewhere.ok()) << tableElsewhere.message().toStdString();
    EXPECT_TRUE(tableElsewhere.value()) << "the table is still this till's";
    // The restore step is set on DbConnection and not on the form, so it would outlast this test.
    // Cleared here, it cannot claim this number and table when a later test reconnects.
    DbConnection::setSessionRestore({});
}

// Compares the button's place at three moments: with the line hidden, after it appears and with an
// error in it. A button that moved between press and release would lose the click, because the
// release would no longer fall on it.
TEST_P(CashierLoginTest, TheMessageLineNeverMovesTheLoginButton)
{
    // The first cashier has a password of his own, so the line starts hidden.
    ASSERT_TRUE(ExecSql(QStringLiteral("update sky set Pwd = ? where SerialNumber = ?"),
                        {CashierPasswordDigest(QStringLiteral("111111")), QStringLiteral("001")}));
    TfrmLogin form;
    form.create();
    form.show();
    ASSERT_TRUE(form.lblRemindPwd->isHidden());
    const auto before = loginButtonPlace(form);

    // The password field loses focus, as it does to a press on the button: the line appears.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(form.edtLoginPwd, &focusOut);
    ASSERT_FALSE(form.lblRemindPwd->isHidden());
    EXPECT_EQ(loginButtonPlace(form), before);

    logIn(form, QStringLiteral("002|王强"), QStringLiteral("123456"));
    ASSERT_EQ(form.lblRemindPwd->text(), QStringLiteral("登录密码错误！"));
    EXPECT_EQ(loginButtonPlace(form), before);
}

// The cloud is told to be slow with the one question the form asks while it is shown, so the wait
// inside show() lasts long enough to look at the window and close it. Closing must end that wait
// at once, without an answer.
TEST_P(CashierLoginTest, TheFormIsOnScreenWhileTheCloudIsAskedAndClosingEndsTheWait)
{
    cloud.useAsCloud(1000);
    ASSERT_TRUE(cloud.control(R"({"reset":true,"slow":{"havBusinessData":30000}})"));
    // Starts as true because the probe takes the change to false as the sign that the check is
    // waiting.
    GboolThreadDone = true;
    GboolHasSales = true;
    TfrmLogin form;
    form.create();
    // While the check waits (its done flag cleared), look at the window and press "退出".
    bool pressed = false;
    bool onScreen = false;
    QTimer probe;
    probe.setInterval(10);
    // Fires from within form.show(), whose wait processes events; this is why the timer is started
    // before that call. The flag pressed lets it act only once. The captured variables are
    // declared before the timer and so outlive it.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (pressed || GboolThreadDone)
            return;
        pressed = true;
        // windowHandle() is null until the native window exists, so it is tested before it is
        // used.
        onScreen = form.windowHandle() && form.windowHandle()->isVisible();
        form.btnClose->click();
    });
    probe.start();
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, 10000));
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(form.FboolTerminate);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(GboolThreadDone) << "the wait ended before the cloud answered";
    EXPECT_FALSE(GboolHasSales) << "an unanswered check counts as no data";

    // A second call, started later with the same time-out, ends after the abandoned one.
    EXPECT_FALSE(RunCloudThread(std::make_unique<TcheckDataFromServerThread>(GstrStoreCode), 10));
}

// Without an instantiation GoogleTest has no parameters for the TEST_P tests above and would run
// none of them.
PELLAGO_ON_BOTH_ENGINES(CashierLoginTest);

} // namespace
