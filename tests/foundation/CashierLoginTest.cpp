/*
 * Drives the login form without a user: each test fills the widgets, calls the click handlers
 * directly and then reads labels, globals and table rows. The fixture puts two cashiers into the
 * shop database, and password changes also pass through the cloud that the base fixture provides.
 * A form is created and then shown before use, and a test that needs the tables read afresh builds
 * a new form. A login leaves its results in process-wide globals, so a step can depend on what the
 * steps before it set.
 */
#include "untLogin.h"

#include "AdminCheck.h"
#include "CashierLogin.h"
#include "GlobalVal.h"
#include "CloudShopDb.h"
#include "ScriptedResponder.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <gtest/gtest.h>

namespace {

class CashierLoginTest : public CloudShopDbTest
{
protected:
    // Both cashiers must be in the table before a test shows a form, because the tests expect to
    // find them in the list.
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rows would be inserted into a database that was not set up.
        if (!setUpFinished())
            return;
        // A process-wide flag, so it is set for each test and not left to whatever ran before.
        GboolDbConnected = true;
        // 001 still has the initial password; 002 is the demo shop's cashier with the password the cloud knows.
        addCashier(QStringLiteral("001"), QStringLiteral("张丽"), QStringLiteral("570938"), 1, 0.85, QStringLiteral("20"));
        // The two rows differ in Retreat (1 and 0), MaxDiscount (0.85 and 0.9) and MaxDiscountYH
        // (20 and 0), so a check on these values also tells whose row was read.
        addCashier(QStringLiteral("002"), QStringLiteral("王强"), QStringLiteral("888888"), 0, 0.9, QStringLiteral("0"));
    }

    void addCashier(const QString& no, const QString& name, const QString& password, int retreat, double maxDiscount,
                    const QString& maxReduction)
    {
        // Columns and values pair up by position. The table gets the digest, not the password
        // itself, and Discount is 1 for each cashier. A failed assertion ends this helper only;
        // the test goes on.
        ASSERT_TRUE(InsertRecord(QStringLiteral("sky"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("Names"), QStringLiteral("Pwd"),
                                  QStringLiteral("Retreat"), QStringLiteral("Discount"), QStringLiteral("MaxDiscount"),
                                  QStringLiteral("MaxDiscountYH")},
                                 {no, name, CashierPasswordDigest(password), retreat, 1, maxDiscount, maxReduction}));
    }

    // The table name is joined into the statement, so pass only fixed names. A failed query gives
    // -1, which cannot be mistaken for an empty table.
    int count(const QString& table)
    {
        return GetFieldInteger(QStringLiteral("select count(*) as n from ") + table, {}, QStringLiteral("n")).valueOr(-1);
    }

    // Chooses the list entry (or types it), enters the password and presses the login button.
    void logIn(TfrmLogin& form, const QString& item, const QString& password)
    {
        // findText gives -1 for a text that is not in the list, such as the empty one or "002 王强";
        // those go in as typed text.
        const int index = form.cbbLoginUser->findText(item);
        if (index >= 0)
            form.cbbLoginUser->setCurrentIndex(index);
        else
            form.cbbLoginUser->setEditText(item);
        form.edtLoginPwd->setText(password);
        // The handler runs within this call, so the caller can check the outcome as soon as logIn
        // returns.
        form.btnLoginClick();
    }

    // Fills in the password panel for one list entry. Unlike logIn it has no path for typed text:
    // an item missing from the list gives index -1 and leaves no entry selected.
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

    // Built with the fixture, so it exists before SetUp runs and outlives the forms that a test
    // declares locally.
    ScriptedResponder script;
};

// The refused logins come first, because the shift table must still be empty when it is counted
// after them.
TEST_P(CashierLoginTest, TheListAndTheLoginRules)
{
    TfrmLogin form;
    form.create();
    form.show();
    QStringList items;
    for (int i = 0; i < form.cbbLoginUser->count(); ++i)
        items << form.cbbLoginUser->itemText(i);
    // An entry is the number and the name joined by "|". Here the order of insertion and the order
    // of the numbers agree, so the check does not tell which of them sorts the list.
    EXPECT_EQ(items, QStringList({QStringLiteral("001|张丽"), QStringLiteral("002|王强")}));
    // isHidden asks for the label's own flag, so the answer does not depend on whether its parent
    // is on screen.
    EXPECT_FALSE(form.lblRemindPwd->isHidden()) << "the first cashier still has the initial password";
    EXPECT_EQ(form.lblRemindPwd->text(), QStringLiteral("初始密码为570938 请尽快修改"));

    // Three blanks count as an empty password. 88888, one digit short of the right one, gets the
    // same message as a quite different password, and so does an entry that cannot be split at
    // "|".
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
    for (const Case& c : refused) {
        logIn(form, QString::fromUtf8(c.item), QString::fromUtf8(c.password));
        EXPECT_FALSE(form.FboolLoginSuccess) << c.item << " / " << c.password;
        EXPECT_EQ(form.lblRemindPwd->text(), QString::fromUtf8(c.message)) << c.item << " / " << c.password;
    }
    // This looks at the last row of the table: logIn typed 88888 into the field, and the form has
    // emptied it since.
    EXPECT_TRUE(form.edtLoginPwd->text().isEmpty()) << "a wrong password is cleared";
    EXPECT_EQ(count(QStringLiteral("skyjb")), 0);

    // Set after the form was shown and still expected in the shift row below, so the machine
    // number is taken when the button is pressed.
    GstrMachineNo = QStringLiteral("02");
    // The blanks around the password are dropped before the comparison, and GstrExpectedPwd below
    // holds it without them.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral(" 888888 "));
    ASSERT_TRUE(form.FboolLoginSuccess);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(GstrCashierNo, QStringLiteral("002"));
    EXPECT_EQ(GSystenInfo.strCashierName, QStringLiteral("王强"));
    EXPECT_EQ(GstrLoginUser, QStringLiteral("王强"));
    EXPECT_EQ(GstrExpectedPwd, QStringLiteral("888888"));
    // addCashier writes Discount as 1 for both cashiers, so this check alone could not reveal a
    // value taken from the wrong row.
    EXPECT_EQ(GintDiscount, 1);
    EXPECT_EQ(GintBackstageFunction, 1);
    EXPECT_DOUBLE_EQ(GdouMaxDiscount, 0.9);
    EXPECT_DOUBLE_EQ(GdouMaxDiscountYH, 0.1) << "no reduction limit becomes 0.1";
    auto shift = OpenQuery(QStringLiteral("select CashierNo, CashierName, OverTime, ShiftTime, MachineNo from skyjb"));
    // The first half guards the second: value() may be used only when the query succeeded.
    ASSERT_TRUE(shift && shift.value()->recordCount() == 1);
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("CashierName")), QStringLiteral("王强"));
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("MachineNo")), QStringLiteral("02"));
    // Right after the login ShiftTime is still empty while OverTime is already filled. Only its
    // length is checked, since the moment of the login is not known beforehand.
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("ShiftTime")), QString());
    EXPECT_EQ(shift.value()->fieldString(QStringLiteral("OverTime")).size(), 19);

    // The next cashier after a hand-over opens a shift of his own; other reduction limits stay as read.
    TfrmLogin again;
    again.create();
    again.show();
    logIn(again, QStringLiteral("001|张丽"), QStringLiteral("570938"));
    // The initial password only brings up the reminder; it does not bar the login.
    ASSERT_TRUE(again.FboolLoginSuccess);
    EXPECT_EQ(GintRetreat, 1);
    EXPECT_EQ(GSystenInfo.intRetreat, 1);
    // The limit of 20 stays 20, whereas the 0 of the first cashier became 0.1.
    EXPECT_DOUBLE_EQ(GdouMaxDiscountYH, 20);
    EXPECT_EQ(count(QStringLiteral("skyjb")), 2);
}

// Refusals, a cancel and a success run on one form, and a second form then shows what was stored.
TEST_P(CashierLoginTest, APasswordChangeGoesThroughTheCloudAndHoldsAtOnce)
{
    TfrmLogin form;
    form.create();
    form.show();
    // The rows follow the order of the checks. In the third the repeat "1" also differs from the
    // blank new password, and in the fourth the empty repeat differs from 654321, yet both get the
    // message about an empty field, so the comparison of the two comes last.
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
    for (const Case& c : refused) {
        changePassword(form, QStringLiteral("002|王强"), QString::fromUtf8(c.oldPassword),
                       QString::fromUtf8(c.newPassword), QString::fromUtf8(c.repeat));
        EXPECT_EQ(form.lblmessagelogins->text(), QString::fromUtf8(c.message)) << c.message;
        // A refusal leaves the panel open. The next round presses suiImageButton2 again while it
        // is open, so that button must not act as a toggle.
        EXPECT_FALSE(form.pnlChangePWD->isHidden());
    }
    form.siCancelClick();
    EXPECT_TRUE(form.pnlChangePWD->isHidden());

    // The new password holds characters outside ASCII, so the form, the cloud and the digest must
    // all treat them alike.
    changePassword(form, QStringLiteral("002|王强"), QStringLiteral("888888"), QStringLiteral("新密码9"),
                   QStringLiteral("新密码9"));
    EXPECT_EQ(form.lblRemindPwd->text(), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(form.pnlChangePWD->isHidden());
    EXPECT_FALSE(form.FboolLoginSuccess) << "a password change is no login";
    EXPECT_EQ(count(QStringLiteral("SkyPwdChange")), 1);
    // The shop's own table must hold the new digest as well, since the next form reads its
    // cashiers there.
    EXPECT_EQ(GetFieldString(QStringLiteral("select Pwd from sky where SerialNumber = ?"), {QStringLiteral("002")},
                             QStringLiteral("Pwd"))
                  .valueOr(QString()),
              CashierPasswordDigest(QStringLiteral("新密码9")));

    // The form is not shown again first, so a digest kept from the first showing would let the old
    // password through.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(form.FboolLoginSuccess) << "the old password stops working at once";

    // Shown anew, the form reads the new digest, so the new password holds and the old does not.
    TfrmLogin next;
    next.create();
    next.show();
    logIn(next, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(next.FboolLoginSuccess);
    // The refused attempt just before does not lock the form; the same form accepts the right
    // password next.
    logIn(next, QStringLiteral("002|王强"), QStringLiteral("新密码9"));
    EXPECT_TRUE(next.FboolLoginSuccess);
}

TEST_P(CashierLoginTest, ACloudThatRefusesOrIsDownChangesNothing)
{
    // Added before the form is shown, so that it is in the list. The row exists only in the shop's
    // table, and the cloud therefore answers that there is no such cashier.
    addCashier(QStringLiteral("009"), QStringLiteral("临时工"), QStringLiteral("111111"), 0, 1, QStringLiteral("0"));
    TfrmLogin form;
    form.create();
    form.show();
    changePassword(form, QStringLiteral("009|临时工"), QStringLiteral("111111"), QStringLiteral("222222"),
                   QStringLiteral("222222"));
    EXPECT_EQ(form.lblmessagelogins->text(), QStringLiteral("密码修改失败：收款员不存在"));

    // Must succeed, or the cloud would accept the change below and the test would check the wrong
    // case.
    ASSERT_TRUE(cloud.control(R"({"fail": ["resetPassWD"]})"));
    changePassword(form, QStringLiteral("002|王强"), QStringLiteral("888888"), QStringLiteral("222222"),
                   QStringLiteral("222222"));
    // Only the fixed beginning is compared; the reason after it is left open.
    EXPECT_TRUE(form.lblmessagelogins->text().startsWith(QStringLiteral("密码修改失败：")));
    EXPECT_FALSE(form.pnlChangePWD->isHidden());
    EXPECT_EQ(count(QStringLiteral("SkyPwdChange")), 0);
    // The old password still works, so the failed change did not touch the digest used for logins.
    logIn(form, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_TRUE(form.FboolLoginSuccess);
}

TEST_P(CashierLoginTest, ShowingPreparesTheRun)
{
    const SqlParams desks[] = {{QStringLiteral("A01")}, {QStringLiteral("A02")}};
    for (const SqlParams& desk : desks)
        ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber")}, desk));
    // The expected water number for A01 is 12: 30 is higher but has Checkout 0, and a comparison
    // as text would pick 7. A02 has no lines and gets 0.
    const SqlParams lines[] = {{QStringLiteral("A01"), 7, 1}, {QStringLiteral("A01"), 12, 1}, {QStringLiteral("A01"), 30, 0}};
    for (const SqlParams& line : lines)
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("WaterNo"), QStringLiteral("Checkout")},
                                 line));
    // GuXinExport equals the row's number, so the port tells which station was chosen. Only 02 has
    // WebRecepEnable set to 是.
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
    // The same printer as station 02 but with another width, 76 against 58, to show which of the
    // two tables wins.
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {QStringLiteral("吧台"), QStringLiteral("76")}));
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("first"), QStringLiteral("0"));

    // Station 03 is chosen for machine 03 although 02 receives web orders, so the own row goes
    // first. An empty number and 07, which has no row, both fall back to 02.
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
    for (const Case& c : cases) {
        // Must be set before show(), which picks the station.
        GstrMachineNo = QString::fromUtf8(c.machine);
        TfrmLogin form;
        form.create();
        form.show();
        EXPECT_EQ(GstrWorkstationNo, QString::fromUtf8(c.station));
        EXPECT_EQ(GintGuXinExport, c.port);
        form.close();
    }
    // The last round chose station 02, so the width belongs to its printer 吧台.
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
    // Counting again from the sales lines would have put 12 back in place of 99.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("A01"), {}), QStringLiteral("99"));
}

TEST_P(CashierLoginTest, WithoutSalesTheCloudIsAskedAndWithoutCashiersNobodyLogsIn)
{
    {
        // The block destroys this form before the cashiers are deleted, so the second form starts
        // on its own.
        TfrmLogin form;
        form.create();
        form.show();
        EXPECT_FALSE(GboolHasSales) << "the demo store has no business data in the cloud";
        EXPECT_TRUE(GboolFirstRun);
    }
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from sky")));
    TfrmLogin empty;
    empty.create();
    empty.show();
    EXPECT_TRUE(empty.FboolTerminate);
    EXPECT_EQ(empty.cbbLoginUser->count(), 0);
    // The list is empty, so logIn types the entry. Its form and password were right until the rows
    // were deleted.
    logIn(empty, QStringLiteral("002|王强"), QStringLiteral("888888"));
    EXPECT_FALSE(empty.FboolLoginSuccess);
}

// The tests above are parameterised and would not run without this instantiation.
PELLAGO_ON_BOTH_ENGINES(CashierLoginTest);

} // namespace
