/*
 * Drives the shared dialogs through scripted responders, which act on a form while ShowModal is
 * running, and checks the globals and results they leave behind. The administrator tests need a
 * database with operator rows and run on both engines; the question and message forms need none.
 * Forms are shown several times on purpose, because state left over from one showing must not
 * affect the next.
 */
#include "AdminCheck.h"
#include "dhkxzfrm.h"
#include "wnfree.h"
#include "wnok.h"

#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

class AdminCheckTest : public ShopDbTest
{
protected:
    void addOperator(const QString& login, const QString& password, int level)
    {
        // The row holds the digest, not the password, made by the function whose exact output is
        // checked further down.
        ASSERT_TRUE(InsertRecord(QStringLiteral("czy"),
                                 {QStringLiteral("LoginName"), QStringLiteral("Pwd"), QStringLiteral("Level")},
                                 {login, AdminPasswordDigest(password), level}));
    }
};

TEST_P(AdminCheckTest, ExactlyOneAdministratorRow)
{
    addOperator(QStringLiteral("admin"), QStringLiteral("admin123"), 2);
    addOperator(QStringLiteral("clerk"), QStringLiteral("1111"), 1);
    // The same login is inserted twice with the same password and level, so the refusal can only
    // come from finding two rows.
    addOperator(QStringLiteral("twin"), QStringLiteral("2222"), 2);
    addOperator(QStringLiteral("twin"), QStringLiteral("2222"), 2);
    addOperator(QStringLiteral("店长"), QStringLiteral("口令8"), 2);
    // One login attempt and the message expected for it. Blank fields get their own messages,
    // while the failed lookups share one text that does not tell which part was wrong. The quotes
    // in the last login are matched as plain text.
    struct Case
    {
        const char* login;
        const char* password;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"admin", "admin123", ""},
        {" admin ", " admin123 ", ""}, // compared without surrounding blanks
        {"店长", "口令8", ""},         // the digest is of the GBK bytes
        {"", "admin123", "请输入管理员登录名!"},
        {"admin", "  ", "请输入密码或口令!"},
        {"admin", "wrong", "管理员登录名或口令错误！"},
        {"clerk", "1111", "管理员登录名或口令错误！"}, // not an administrator
        {"twin", "2222", "管理员登录名或口令错误！"},  // two rows are no proof
        {"admin' or '1'='1", "x", "管理员登录名或口令错误！"},
    };
    for (const Case& c : cases) {
        Result checked = CheckAdministrator(QString::fromUtf8(c.login), QString::fromUtf8(c.password));
        EXPECT_EQ(checked.message(), QString::fromUtf8(c.refusal)) << c.login;
    }
    // Both are hex digests compared with regard to case: the administrator's is in lower case, the
    // cashier's in upper case, so the two forms are not interchangeable.
    EXPECT_EQ(AdminPasswordDigest(QStringLiteral("admin123")), QStringLiteral("01aaacfa5159477ac1c6c3a1a7b2de18"));
    EXPECT_EQ(CashierPasswordDigest(QStringLiteral("123456")), QStringLiteral("E1DB6F0379E148A24BE84916D1457BD0"));
}

TEST_P(AdminCheckTest, TheAuthorisationFormAsACashierUsesIt)
{
    addOperator(QStringLiteral("admin"), QStringLiteral("13579"), 2);
    Tfrmfree* form = nullptr;
    CreateForm(form);
    ScriptedResponder script;
    // Both handlers are queued before the first ShowModal and are used in the order they were
    // added, one for each showing.
    script.expectModal(QStringLiteral("frmfree"), [](TForm& f) {
        auto* name = f.findChild<QLineEdit*>(QStringLiteral("edczybh"));
        auto* password = f.findChild<QLineEdit*>(QStringLiteral("edczymm"));
        name->setText(QStringLiteral("admin"));
        password->setText(QStringLiteral("1357"));
        // The pad button types into the field that has the focus, so this must come before the
        // click: 1357 and the key 9 make 13579.
        password->setFocus();
        f.findChild<QPushButton*>(QStringLiteral("suiButton9"))->click(); // the pad types into the password
        // Lets pending events be handled before the text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(password->text(), QStringLiteral("13579"));
        f.findChild<QPushButton*>(QStringLiteral("btfjz"))->click();
        return f.ModalResult;
    });
    script.expectModal(QStringLiteral("frmfree"), [](TForm& f) {
        EXPECT_TRUE(f.findChild<QLineEdit*>(QStringLiteral("edczybh"))->text().isEmpty()); // cleared when shown
        f.findChild<QLineEdit*>(QStringLiteral("edczybh"))->setText(QStringLiteral("admin"));
        f.findChild<QLineEdit*>(QStringLiteral("edczymm"))->setText(QStringLiteral("bad"));
        f.findChild<QPushButton*>(QStringLiteral("btfjz"))->click();
        EXPECT_TRUE(f.isVisible()); // stays open
        f.findChild<QPushButton*>(QStringLiteral("btqx"))->click();
        return f.ModalResult;
    });
    // Answers the message raised by the wrong password in the second showing; the first showing
    // raises none.
    script.expect(Dialogs::Kind::Information, QStringLiteral("管理员登录名或口令错误！"));

    // Cleared before each showing, so the value read afterwards comes from that showing alone.
    GboolAdminAuthorised = false;
    form->ShowModal();
    EXPECT_TRUE(GboolAdminAuthorised);
    EXPECT_TRUE(form->FboolResult);

    GboolAdminAuthorised = false;
    form->ShowModal();
    EXPECT_FALSE(GboolAdminAuthorised);
    // The same form held true after the first showing, so this also shows that its result is
    // reset.
    EXPECT_FALSE(form->FboolResult);
    delete form;
}

PELLAGO_ON_BOTH_ENGINES(AdminCheckTest);

TEST(SharedDialogsTest, AQuestionClosedAnotherWayAnswersCancel)
{
    Tdhkxzfom* form = nullptr;
    CreateForm(form);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("dhkxzfom"), [](TForm& f) {
        f.findChild<QPushButton*>(QStringLiteral("bqd"))->click();
        return f.ModalResult;
    });
    // The first showing leaves the answer at 1, so the 0 expected after this one proves that an
    // old answer is not carried over.
    script.expectModal(QStringLiteral("dhkxzfom"), [](TForm& f) {
        f.Close(); // the window manager's close
        return f.ModalResult;
    });
    form->dh->setText(QStringLiteral("确定要清台吗?"));
    form->ShowModal();
    EXPECT_EQ(GintConfirmResult, 1);
    form->ShowModal();
    EXPECT_EQ(GintConfirmResult, 0);
    delete form;
}

TEST(SharedDialogsTest, AMessageAfterATwoLineOneHasOneLine)
{
    Tdhkqdfom* form = nullptr;
    CreateForm(form);
    ScriptedResponder script;
    // Visibility is read before the click, because closing the form hides its labels as well. The
    // handler's return value is what ShowModal returns, so the test receives the number of lines
    // shown.
    const auto pressOk = [](TForm& f) {
        const bool secondLine = f.findChild<QLabel*>(QStringLiteral("strmessage2"))->isVisible();
        f.findChild<QPushButton*>(QStringLiteral("bqd"))->click();
        return secondLine ? 2 : 1;
    };
    script.expectModal(QStringLiteral("dhkqdfom"), pressOk).expectModal(QStringLiteral("dhkqdfom"), pressOk);
    form->dh->setText(QStringLiteral("下单成功"));
    form->strmessage2->setText(QStringLiteral("厨房打印机未连接"));
    EXPECT_EQ(form->ShowModal(), 2);
    // Only the first line is set this time; the result of 1 depends on the form having dropped the
    // second line itself.
    form->dh->setText(QStringLiteral("已保存"));
    EXPECT_EQ(form->ShowModal(), 1);
    delete form;
}

// Closed by Esc or by the window manager instead of OK, a two-line message leaves no second line behind.
TEST(SharedDialogsTest, AMessageClosedAnotherWayLeavesNoSecondLine)
{
    Tdhkqdfom* form = nullptr;
    CreateForm(form);
    ScriptedResponder script;
    const std::function<void(TForm&)> closings[] = {
        [](TForm& f) { QTest::keyClick(&f, Qt::Key_Escape); },
        [](TForm& f) { f.Close(); },
    };
    // Both ways of closing are tried on the same form, each followed by a one-line message closed
    // with OK.
    for (const auto& close : closings) {
        // This flag and secondLine start with the failing value, so a handler that never ran
        // cannot pass the checks. The handlers hold references to them, which is valid because
        // both showings end within this pass of the loop.
        bool closed = false;
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& f) {
            close(f);
            // Read inside the handler, so it shows that the key or the close call itself hid the
            // form.
            closed = !f.isVisible();
            return f.ModalResult;
        });
        bool secondLine = true;
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& f) {
            secondLine = f.findChild<QLabel*>(QStringLiteral("strmessage2"))->isVisible();
            f.findChild<QPushButton*>(QStringLiteral("bqd"))->click();
            return f.ModalResult;
        });
        form->dh->setText(QStringLiteral("下单成功"));
        form->strmessage2->setText(QStringLiteral("厨房打印机未连接"));
        form->ShowModal();
        EXPECT_TRUE(closed);
        form->dh->setText(QStringLiteral("已保存"));
        form->ShowModal();
        EXPECT_FALSE(secondLine);
        EXPECT_TRUE(form->strmessage2->text().isEmpty());
    }
    delete form;
}

} // namespace
