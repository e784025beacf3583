/*
 * Tests how a till is bound to its shop in the cloud, from single rules up to the whole set-up
 * form. The rule tests call plain functions; CloudSetupTest drives the form or TCloudSetup against
 * a test cloud and a shop database, once per engine. A success must fill the shop tables, the
 * global identity values and sn.ini together, while a refusal or a failed download must leave the
 * tables and sn.ini as they were. The globals and the cloud's scripted behaviour outlast a single
 * step, so SetUp clears the first and the case tables reset the second. A click has done its work
 * when it returns, but the login at start runs from the event loop, which the test must keep
 * turning.
 */
#include "CloudSetup.h"
#include "CashierLogin.h"
#include "untIniFrm.h"

#include "CloudShopDb.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnCommonRoutines.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An address script as installations carry it: helper functions beside the two lists.
const QString AddressScript = QStringLiteral(
    "function PCAS(a, b) { var s = \"{\"; return s + '}'; }\n"
    "var PCAP = \"--请选择省份--,广东省,东省\";\n"
    "var PCAD = \"广东省$广州市,天河区,越秀区|深圳市,南山区,福田区#东省$东城,东一区\";\n");

// Each case spoils a valid input and expects the message and the field of the first check that
// fails. The first case also clears the mobile number, which proves the order: the store name is
// reported, not the later field.
TEST(CloudSetupRulesTest, RegistrationChecksStopAtTheFirstFailingField)
{
    // The confirmation has spaces around it and still matches the password, so the two are
    // compared trimmed.
    const RegistrationInput valid{QStringLiteral("新店"), QStringLiteral("pw1"), QStringLiteral(" pw1 "),
                                  QStringLiteral("广东省"), QStringLiteral("广州市"), QStringLiteral("天河区"),
                                  QStringLiteral("一路1号"), QString(), QString(), QStringLiteral("13700001111"),
                                  QStringLiteral("123456")};
    EXPECT_TRUE(CheckRegistrationInput(valid).ok());
    struct Case
    {
        std::function<void(RegistrationInput&)> change;
        const char* message;
        RegistrationField field;
    } cases[] = {
        {[](RegistrationInput& i) { i.enterpriseName = QStringLiteral("  "); i.mobile.clear(); }, "门店名称不能为空！",
         FieldStoreName},
        {[](RegistrationInput& i) { i.password.clear(); }, "密码不能为空！", FieldPassword},
        {[](RegistrationInput& i) { i.passwordOk.clear(); }, "确认密码不能为空！", FieldPasswordOk},
        {[](RegistrationInput& i) { i.passwordOk = QStringLiteral("pw2"); }, "确认密码与密码不一致！", FieldPasswordOk},
        {[](RegistrationInput& i) { i.province = AddressBook::NoProvince; }, "请选择省份！", FieldProvince},
        {[](RegistrationInput& i) { i.province.clear(); }, "请选择省份！", FieldProvince}, // no js.txt
        {[](RegistrationInput& i) { i.city = AddressBook::NoCity; }, "请选择城市！", FieldCity},
        {[](RegistrationInput& i) { i.area = AddressBook::NoArea; }, "请选择地区！", FieldArea},
        {[](RegistrationInput& i) { i.address.clear(); }, "请输入详细地址！", FieldAddress},
        {[](RegistrationInput& i) { i.mobile.clear(); }, "请输入手机号码！", FieldMobile},
        {[](RegistrationInput& i) { i.verifyCode.clear(); }, "请输入验证码！", FieldSmsCode},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so no fault carries over into the next one.
        RegistrationInput input = valid;
        c.change(input);
        const InputCheck checked = CheckRegistrationInput(input);
        EXPECT_EQ(checked.message, QString::fromUtf8(c.message));
        EXPECT_EQ(checked.field, c.field) << c.message;
    }
    // The registration sends no login name and no company name; the password is the confirmation.
    const QStringList values = RegistrationValues(valid);
    // Reading a list past its end also gives an empty string, so this check and the one at
    // position 8 prove little alone. The comparison from position 9 on shows that the list has
    // exactly twelve values.
    EXPECT_EQ(values.value(0), QString());
    EXPECT_EQ(values.value(1), QStringLiteral("pw1"));
    EXPECT_EQ(values.value(8), QString());
    EXPECT_EQ(values.mid(9), (QStringList{QStringLiteral("广东省"), QStringLiteral("广州市"), QStringLiteral("天河区")}));

    for (const QChar c : QStringView(u"%'*,/?[]{}"))
        EXPECT_TRUE(IsRefusedTextChar(c)) << QString(c).toStdString();
    for (const QChar c : QStringView(u"a门-_.@ 1"))
        EXPECT_FALSE(IsRefusedTextChar(c)) << QString(c).toStdString();
    // The digest is taken of the trimmed text and written in upper-case hexadecimal, so spaces
    // typed around a password do not change it.
    EXPECT_EQ(CloudPasswordMd5(QStringLiteral(" 123456 ")), QStringLiteral("E1DB6F0379E148A24BE84916D1457BD0"));
}

// In PCAD the # separates provinces, the $ ends a province's name and the | separates its cities.
// In each comma list the first name is the city and the rest are its areas. The script also holds
// a second province whose name is part of the first one's: 东省 is found inside 广东省, so the cities
// of 广东省 come back and 东城 does not.
TEST(CloudSetupRulesTest, AddressListsComeFromTheScriptWithoutRunningIt)
{
    const AddressBook book(AddressScript);
    EXPECT_EQ(book.provinces(),
              (QStringList{AddressBook::NoProvince, QStringLiteral("广东省"), QStringLiteral("东省")}));
    EXPECT_EQ(book.cities(QStringLiteral("广东省")), (QStringList{QStringLiteral("广州市"), QStringLiteral("深圳市")}));
    EXPECT_EQ(book.areas(QStringLiteral("广东省"), QStringLiteral("深圳市")),
              (QStringList{QStringLiteral("南山区"), QStringLiteral("福田区")}));
    // A name contained in an earlier entry selects that entry.
    EXPECT_EQ(book.cities(QStringLiteral("东省")), (QStringList{QStringLiteral("广州市"), QStringLiteral("深圳市")}));
    // The entries that mean no choice yet give empty lists, so they never match a real province or
    // city.
    EXPECT_TRUE(book.cities(AddressBook::NoProvince).isEmpty());
    EXPECT_TRUE(book.areas(QStringLiteral("广东省"), AddressBook::NoCity).isEmpty());
    // A script without the two lists is handed back unchanged.
    EXPECT_EQ(ExtractAddressData(QStringLiteral("var x = 1;")), QStringLiteral("var x = 1;"));
    // A function body with braces in its strings does not stop the lists behind it.
    EXPECT_EQ(EvalJavaScript(QStringLiteral("function f() { if (a) { return \"}\"; } }\nvar v = 'ok';"),
                             QStringLiteral("v")),
              QStringLiteral("ok"));
}

// The form is skipped only when the identity is complete, no refresh is asked for and the server
// can be reached. Each of the other rows breaks one of these conditions, and the last one has no
// identity at all.
TEST(CloudSetupRulesTest, TheFormIsShownUnlessAConfiguredShopSkipsTheRefresh)
{
    StoredCloudIdentity configured;
    configured.appName = QStringLiteral("pel");
    configured.enterpriseNo = QStringLiteral("13800138000");
    configured.storeCode = QStringLiteral("8800001");
    struct Case
    {
        QString appName, enterpriseNo, storeCode, dbUpdate;
        bool reachable;
        bool shown;
        const char* serverInfo;
    } cases[] = {
        {configured.appName, configured.enterpriseNo, configured.storeCode, QStringLiteral("0"), true, false, ""},
        {configured.appName, configured.enterpriseNo, configured.storeCode, QStringLiteral("1"), true, true, ""},
        {configured.appName, configured.enterpriseNo, configured.storeCode, QStringLiteral("0"), false, true,
         "连接服务器失败！"},
        {QString(), configured.enterpriseNo, configured.storeCode, QStringLiteral("0"), true, true, ""},
        {QString(), QString(), QString(), QStringLiteral("0"), false, true, ""}, // nothing to check
    };
    for (const Case& c : cases) {
        StoredCloudIdentity id;
        id.appName = c.appName;
        id.enterpriseNo = c.enterpriseNo;
        id.storeCode = c.storeCode;
        id.dbUpdate = c.dbUpdate;
        // Whether the server answers is passed in as a function, so the rule is tested without a
        // network. In the last row it would say no, yet no server message appears, because without
        // an identity the answer does not matter.
        const ShowDecision decision = DecideShowModal(id, [&c] { return c.reachable; });
        EXPECT_EQ(decision.show, c.shown) << c.dbUpdate.toStdString() << c.reachable;
        EXPECT_EQ(decision.serverInfo, QString::fromUtf8(c.serverInfo));
    }
    // The question needs all three: the value s, the flag and an empty store code. Each of the
    // next three lines takes one of them away.
    EXPECT_TRUE(MustAskDatabaseInitialisation(QStringLiteral("s"), true, QString()));
    EXPECT_FALSE(MustAskDatabaseInitialisation(QStringLiteral("s"), true, QStringLiteral("8800001")));
    EXPECT_FALSE(MustAskDatabaseInitialisation(QStringLiteral("s"), false, QString()));
    EXPECT_FALSE(MustAskDatabaseInitialisation(QStringLiteral("n"), true, QString()));
}

// Gives each test a shop without an identity, an address script and ways to look at the result
// from outside: the tables, the unscrambled settings and the code the cloud sent.
class CloudSetupTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        // A failed assertion in the base class only leaves the base's own SetUp, so its success
        // must be asked for before going on.
        if (!setUpFinished())
            return;
        // These are globals of the whole program and would carry one test's shop into the next.
        for (QString* value : {&GstrAppName, &GstrAppPwd, &GstrEnterpriseNo, &GstrStoreCode, &GstrCloudLoginName,
                               &GstrCloudBranchName, &GstrCloudBranchPwd, &GstrWebshopSerialNumber, &GstrAgent})
            value->clear();
        GstrMachineNo = QStringLiteral("001");
        // The registration page offers its provinces, cities and areas from this script, so it is
        // written before a test makes its form.
        folder.write(QStringLiteral("report/js.txt"), AddressScript.toUtf8());
    }

    // Shows the form without running the event loop. A login that the form starts by itself is
    // therefore not finished when this returns; waitHidden turns the loop until it is.
    std::unique_ptr<TIniFrm> makeForm()
    {
        auto form = std::make_unique<TIniFrm>();
        form->create();
        form->show();
        return form;
    }

    int count(const QString& table)
    {
        // A failed query gives -1, which no expected count equals, so an error cannot pass for an
        // empty table. The table name goes into the statement as it is.
        return GetFieldInteger(QStringLiteral("select count(*) as n from ") + table, {}, QStringLiteral("n"))
            .valueOr(-1);
    }
    QString field(const QString& sql, const QString& name)
    {
        // The marker keeps a failed query apart from a field that is really empty, which some
        // tests expect.
        return GetFieldString(sql, {}, name).valueOr(QStringLiteral("<error>"));
    }
    QString stored(const char* key)
    {
        // The identity values are kept scrambled in sn.ini, so they are compared only after
        // unscrambling.
        return UnscrambleCredential(SnIni().readString(QStringLiteral("Setings"), QString::fromLatin1(key)));
    }
    // The code the stand-in sent to the mobile number.
    QString smsCode(const QString& mobile)
    {
        // Each call gets its own connection name, because adding a connection under a name in use
        // would replace the earlier one.
        const QString name = QUuid::createUuid().toString();
        QString code;
        {
            // The connection and the query live in this inner block so that both are gone before
            // removeDatabase, which Qt requires of a connection it is to drop.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(cloud.storeDir()).filePath(QStringLiteral("localcloud.db")));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("select code from sms_codes where mobile = ?"));
                q.addBindValue(mobile);
                if (q.exec() && q.next())
                    code = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        // Empty when the database could not be opened or no code was stored for the number.
        return code;
    }
    static bool waitHidden(TIniFrm& form)
    {
        // Waits at most 20 seconds and turns the event loop in short rounds, since timers and
        // network replies arrive only there.
        QDeadlineTimer deadline(20000);
        while (form.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Returns the state of the form and not whether time ran out, so a form that closes in the
        // last round still counts.
        return !form.isVisible();
    }
    // Fills the page except for the SMS code, which exists only after the caller has asked the
    // cloud for it.
    void fillRegistration(TIniFrm& form, const QString& mobile)
    {
        form.suiImageButton2->click();
        form.edtEnterPriseName->setText(QStringLiteral("新开小馆"));
        form.edtpassword->setText(QStringLiteral("xk2024"));
        form.edtpasswordok->setText(QStringLiteral("xk2024"));
        // The order matters: the province decides which cities are offered, and the city decides
        // the areas.
        form.cbbProvince->setCurrentText(QStringLiteral("广东省"));
        form.cbbCity->setCurrentText(QStringLiteral("深圳市"));
        // Choosing the city already selects its first area, so the test never sets one. If this
        // fails, only this helper is left and the fields below stay empty.
        ASSERT_EQ(form.cbbArea->currentText(), QStringLiteral("南山区"));
        form.edtaddress->setText(QStringLiteral("科技园一路1号"));
        form.edtMobile->setText(mobile);
    }

    int cloudTimeoutMs() const override { return 3000; }
};

// On each page of the set-up form every field, button and link is large enough to touch and lies inside the
// form.
TEST_P(CloudSetupTest, EveryControlIsLargeEnoughToTouch)
{
    auto form = makeForm();
    // The steps run in order on the same form, each from the page the one before left. That is why
    // the third returns to the welcome page before opening the login.
    const std::function<void()> pages[] = {
        [] {},                                   // the welcome page
        [&] { form->suiImageButton2->click(); }, // registration
        [&] {
            form->suiImageButton1->click(); // back to the welcome page
            form->Label5Click();            // the cloud login
        },
    };
    int checked = 0;
    for (const auto& open : pages) {
        open();
        QCoreApplication::processEvents();
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // The labels that act as links are no buttons; they are recognised by their pointing
            // hand.
            const bool touched = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QPushButton*>(w) ||
                                 w->cursor().shape() == Qt::PointingHandCursor;
            // Controls of the other pages exist all the time, so hidden ones are passed over here
            // and measured when their page is open.
            if (!touched || !w->isVisible())
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_GE(w->height(), 40);
            // A control's own position is relative to its panel, so it is mapped to the form
            // before the two rectangles are compared.
            const QRect inForm(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(form->rect().contains(inForm))
                << inForm.x() << "," << inForm.y() << " " << inForm.width() << "x" << inForm.height();
            ++checked;
        }
    }
    // Guards against a test that passes because it found nothing. A control visible on several
    // pages is counted once for each.
    EXPECT_GE(checked, 20);
}

// Follows a new shop through the whole road: the code request, the registration, the download of
// its configuration and what is left in the tables, sn.ini and the logs.
TEST_P(CloudSetupTest, ANewShopRegistersWithItsSmsCodeAndIsConfigured)
{
    // With the debug directory in place the program writes its logs, which the end of the test
    // searches for the password.
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    ScriptedResponder script;
    // No store code yet: the initialisation question comes, and Cancel keeps the data.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("系统初始化操作"), false);
    // This row stands for the shop's existing data. It must still be there after the question is
    // answered with Cancel.
    ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"), {QStringLiteral("ProductNo")}, {QStringLiteral("keep")}));
    auto form = makeForm();
    EXPECT_TRUE(form->FboolIsNeedShowModal);
    EXPECT_EQ(form->visiblePanel(), IniPanel::Welcome);
    EXPECT_EQ(count(QStringLiteral("xsmx")), 1);

    const QString mobile = QStringLiteral("13700001111");
    fillRegistration(*form, mobile);
    form->lblgetCodeClick();
    EXPECT_EQ(form->lblMessage->text(), QStringLiteral("验证码已发送，请查收！"));
    EXPECT_TRUE(form->tmrTime->isActive());
    // One tick is called by hand instead of waiting a second. The label then counts down from 59
    // and stays disabled, so no second code can be asked for meanwhile.
    form->tmrTimeTimer();
    EXPECT_EQ(form->lblgetCode->text(), QStringLiteral("59秒获取"));
    EXPECT_FALSE(form->lblgetCode->isEnabled());

    // No message reaches a phone here, so the code is read from the cloud's own store. The next
    // line stops the test if none was found.
    form->edtSMSCode->setText(smsCode(mobile));
    ASSERT_FALSE(form->edtSMSCode->text().isEmpty());
    form->FintRegOkWaitMs = 0; // nobody presses the button: the form goes on by itself
    // The click registers, logs in and downloads before it returns, which is why the form can be
    // checked at once without turning the event loop.
    form->btnreg->click();

    ASSERT_FALSE(form->isVisible()) << form->lblServerInfo->text().toStdString()
                                    << form->lblMessage->text().toStdString();
    EXPECT_FALSE(form->FboolInifrmTerminate);
    EXPECT_EQ(GstrEnterpriseNo, mobile);
    // The shop's own configuration: its name, one cashier with the initial password, one table class with
    // its tables, no dishes, nothing of the demo shop.
    EXPECT_EQ(field(QStringLiteral("select UserName from xtcs"), QStringLiteral("UserName")), QStringLiteral("新开小馆"));
    EXPECT_EQ(field(QStringLiteral("select UserName from sjtw"), QStringLiteral("UserName")), QStringLiteral("新开小馆"));
    auto cashiers = ReadCashierList();
    ASSERT_TRUE(cashiers.ok()) << cashiers.message().toStdString();
    // Exactly one cashier is needed before the entry is read by its index.
    ASSERT_EQ(cashiers.value().size(), 1);
    EXPECT_EQ(cashiers.value()[0].item, QStringLiteral("001|收款员"));
    EXPECT_TRUE(CashierPasswordMatches(QStringLiteral("570938"), cashiers.value()[0].digest));
    EXPECT_TRUE(IsInitialPasswordDigest(cashiers.value()[0].digest));
    EXPECT_EQ(count(QStringLiteral("zzfl")), 1);
    EXPECT_EQ(field(QStringLiteral("select DeskClass from zzfl"), QStringLiteral("DeskClass")), QStringLiteral("大厅"));
    EXPECT_EQ(count(QStringLiteral("zzgl")), 4);
    // The underscore matches exactly one character, as in 1号桌. Since this count equals that of the
    // whole table, no desk lies outside the class or is named otherwise.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("select count(*) as n from zzgl where Class = ? and DeskName like ?"),
                              {QStringLiteral("大厅"), QStringLiteral("_号桌")}, QStringLiteral("n"))
                  .valueOr(-1),
              4);
    for (const char* table : {"sp", "tc", "fkfs", "fwy", "ywy", "gzz", "czy"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    EXPECT_TRUE(cloud.waitForOutput(
        QStringLiteral("New shop 新开小馆 (store %1): cashier 001 收款员 logs in with the initial password 570938")
            .arg(GstrStoreCode)))
        << cloud.output().toStdString();
    EXPECT_EQ(count(QStringLiteral("fd")), 1);
    // The row with zj 1 describes this shop's own branch, and its number must agree with the
    // global store code.
    EXPECT_EQ(field(QStringLiteral("select BranchNo from fd where zj = 1"), QStringLiteral("BranchNo")), GstrStoreCode);
    EXPECT_EQ(stored("StoreCode"), GstrStoreCode);
    EXPECT_EQ(stored("EnterpriseNo"), mobile);
    // What is stored is the digest of the password and not the password, and it is scrambled on
    // top of that.
    EXPECT_EQ(stored("loginPwd"), CloudPasswordMd5(QStringLiteral("xk2024")));
    EXPECT_EQ(stored("Ver"), QStringLiteral("1.23"));
    const QByteArray ini = folder.read(QStringLiteral("sn.ini"));
    // The raw bytes of the file are searched, so a value that slipped in unscrambled under another
    // key would be found too.
    EXPECT_FALSE(ini.contains(mobile.toUtf8()));
    EXPECT_FALSE(ini.contains(GstrStoreCode.toUtf8()));
    EXPECT_TRUE(IsOwnerOnly(folder.file(QStringLiteral("sn.ini"))));
    // The logs may contain neither the password nor its digest, because the digest is what the
    // login sends.
    for (const QString& name : QDir(folder.file(QStringLiteral("debug"))).entryList(QDir::Files)) {
        const QByteArray log = folder.read(QStringLiteral("debug/") + name);
        EXPECT_FALSE(log.contains("xk2024")) << name.toStdString();
        EXPECT_FALSE(log.contains(CloudPasswordMd5(QStringLiteral("xk2024")).toLatin1())) << name.toStdString();
    }
}

// The first three cases fail when the code is asked for, and the last one when the form is sent.
// In each, the cloud's or the program's text is shown and nothing is stored.
TEST_P(CloudSetupTest, RegistrationRefusalsLeaveTheShopAsItWas)
{
    struct Case
    {
        const char* mobile;
        const char* control;
        bool wrongCode; // the code request succeeds, the submit carries a wrong code
        const char* message;
    } cases[] = {
        {"13800138000", R"({"reset":true})", false, "该手机号已注册，请直接登录"},
        {"13700002222", R"({"reset":true,"fail":["validateMobile"]})", false, "服务器连接失败！"},
        {"13700003333", R"({"reset":true,"reply":{"validateMobile":"<html>"}})", false, "服务器返回数据错误！"},
        {"13700004444", R"({"reset":true})", true, "验证码错误或已过期"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cloud.control(c.control));
        auto form = makeForm();
        // Read after the form has been made, so the comparison covers just what the registration
        // attempt does.
        const QByteArray before = folder.read(QStringLiteral("sn.ini"));
        fillRegistration(*form, QString::fromLatin1(c.mobile));
        form->lblgetCodeClick();
        if (c.wrongCode) {
            // In this case the code request itself must succeed, otherwise the refusal below would
            // have another cause.
            ASSERT_TRUE(form->tmrTime->isActive()) << form->lblMessage->text().toStdString();
            const QString code = smsCode(QString::fromLatin1(c.mobile));
            // The wrong code must differ from the one sent, so 222222 is used in the rare case
            // that the cloud chose 111111.
            form->edtSMSCode->setText(code == u"111111" ? QStringLiteral("222222") : QStringLiteral("111111"));
            form->btnreg->click();
            EXPECT_EQ(form->visiblePanel(), IniPanel::Registration);
            EXPECT_TRUE(form->btnreg->isEnabled());
        } else {
            // After a failed request the link must be enabled again at once, unlike after a sent
            // code, when the countdown blocks it.
            EXPECT_TRUE(form->lblgetCode->isEnabled()) << c.mobile; // usable again
        }
        EXPECT_EQ(form->lblMessage->text(), QString::fromUtf8(c.message)) << c.mobile;
        EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), before) << c.mobile;
        EXPECT_EQ(count(QStringLiteral("fd")), 0);
    }
}

// Checks the road by the keyboard: when the number is complete the focus moves on without a
// further key, and the accounts of that number are then already in the list.
TEST_P(CloudSetupTest, TypingTheMobileNumberLoadsItsAccounts)
{
    auto form = makeForm();
    form->show();
    // A widget has the keyboard focus only inside the active window, so the form is made active
    // before the focus is set and checked.
    QApplication::setActiveWindow(form.get());
    form->Label5Click();
    form->edtEnterpriseNo->setFocus();
    QTest::keyClicks(form->edtEnterpriseNo, QStringLiteral("13800138000"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->edtLoginPwd->hasFocus());
    ASSERT_EQ(form->cbbLoginUsers->count(), 2) << form->lblmessagelogin->text().toStdString();
}

TEST_P(CloudSetupTest, AnExistingShopLogsInWithItsAccount)
{
    auto form = makeForm();
    form->Label5Click();
    EXPECT_EQ(form->visiblePanel(), IniPanel::Login);
    form->edtEnterpriseNo->setText(QStringLiteral("13800138000"));
    // Setting the text moves no focus, so the step that loads the accounts on leaving the field is
    // called directly.
    form->edtEnterpriseNoExit();
    ASSERT_EQ(form->cbbLoginUsers->count(), 2) << form->lblmessagelogin->text().toStdString();
    EXPECT_EQ(form->cbbLoginUsers->currentText(), QStringLiteral("laojiefang"));
    form->edtLoginPwd->setText(QStringLiteral("ljf123456"));
    form->btnOk->click();

    // As with the registration, the login and the download are finished when the click returns.
    // The labels are printed on failure because they hold the reason.
    ASSERT_FALSE(form->isVisible()) << form->lblServerInfo->text().toStdString()
                                    << form->lblmessagelogin->text().toStdString();
    EXPECT_FALSE(form->FboolInifrmTerminate);
    EXPECT_EQ(GstrStoreCode, QStringLiteral("8800001"));
    // The tables come from this shop's configuration in the cloud; the database had none before.
    EXPECT_EQ(count(QStringLiteral("zzgl")), 30);
    EXPECT_EQ(field(QStringLiteral("select BranchName from fd where zj = 1"), QStringLiteral("BranchName")),
              QStringLiteral("人民路店"));
    // The web shop's row comes with its name; the cloud hands out no password for a serial number alone.
    EXPECT_EQ(field(QStringLiteral("select WebshopName from webserv order by zj"), QStringLiteral("WebshopName")),
              QStringLiteral("老街坊人民路网店"));
    EXPECT_EQ(field(QStringLiteral("select Pwd from webserv order by zj"), QStringLiteral("Pwd")), QString());
    EXPECT_EQ(stored("loginName"), QStringLiteral("laojiefang"));
    EXPECT_EQ(stored("loginPwd"), CloudPasswordMd5(QStringLiteral("ljf123456")));
    EXPECT_EQ(SnIni().readString(QStringLiteral("Setings"), QStringLiteral("htcode")), QStringLiteral("001"));
    EXPECT_FALSE(folder.read(QStringLiteral("sn.ini")).contains("laojiefang"));

    // The next start logs in again by itself with what was stored.
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("first"), QStringLiteral("0"));
    // A second form on the same settings plays the next start of the program. It shows the cover
    // page while it logs in and closes without a click.
    auto again = makeForm();
    EXPECT_TRUE(again->FboolIsNeedShowModal); // DbUpdate is 1
    EXPECT_EQ(again->visiblePanel(), IniPanel::Cover);
    ASSERT_TRUE(waitHidden(*again)) << again->lblServerInfo->text().toStdString();
    EXPECT_FALSE(again->FboolInifrmTerminate);
}

// The first cases fail at the login and write to the login page's label. The later ones pass the
// login and fail during the download, which reports on the server label and names the step.
TEST_P(CloudSetupTest, AFailedLoginOrDownloadChangesNeitherDatabaseNorSnIni)
{
    struct Case
    {
        const char* password;
        const char* control;
        int timeoutMs;
        const char* label; // which label carries the text
        const char* text;
    } cases[] = {
        {"wrong", R"({"reset":true})", 3000, "lblmessagelogin", "登录服务器失败：密码错误"},
        {"ljf123456", R"({"reset":true,"fail":["userLoginNew"]})", 3000, "lblmessagelogin",
         "登录服务器失败：服务器连接失败！"},
        {"ljf123456", R"({"reset":true,"slow":{"userLoginNew":3000}})", 500, "lblmessagelogin",
         "登录服务器失败：服务器连接失败！"},
        {"ljf123456", R"({"reset":true,"reply":{"userLoginNew":"{\"result\":\"5\",\"data\":[\"x\"]}"}})", 3000,
         "lblmessagelogin", "登录服务器失败：服务器返回数据错误！"},
        {"ljf123456", R"({"reset":true,"reply":{"userLoginNew":"garbage"}})", 3000, "lblmessagelogin",
         "登录服务器失败：服务器返回数据错误！"},
        {"ljf123456", R"({"reset":true,"reply":{"spConfig":"garbage"}})", 3000, "lblServerInfo",
         "下载服务器配置信息失败:菜品设置更新失败"},
        {"ljf123456", R"({"reset":true,"fail":["kwConfig"]})", 3000, "lblServerInfo",
         "下载服务器配置信息失败:口味更新失败"},
        // A tolerated failure stays reported when a later step fails too.
        {"ljf123456", R"({"reset":true,"fail":["dyjConfig","ordermachineInfo"]})", 3000, "lblServerInfo",
         "下载服务器配置信息失败:打印机更新失败"},
    };
    // A row of the shop's own. If a failed download had cleared or filled the table, the count of
    // 1 below would change.
    ASSERT_TRUE(InsertRecord(QStringLiteral("sp"), {QStringLiteral("ProductNo")}, {QStringLiteral("mine")}));
    for (const Case& c : cases) {
        // The time limit belongs to the case: with 500 ms the answer delayed by 3000 ms counts as
        // a lost connection.
        cloud.useAsCloud(c.timeoutMs);
        // An earlier case may have set these while it logged in, and each case must start as a
        // shop without an identity.
        for (QString* value : {&GstrEnterpriseNo, &GstrStoreCode})
            value->clear();
        ASSERT_TRUE(cloud.control(c.control));
        auto form = makeForm();
        form->Label5Click();
        const QByteArray before = folder.read(QStringLiteral("sn.ini"));
        form->edtEnterpriseNo->setText(QStringLiteral("13800138000"));
        // The account is added by hand instead of being loaded by the number, so the scripted
        // failure meets the login or the download and not the account list.
        form->cbbLoginUsers->addItem(QStringLiteral("laojiefang"));
        form->edtLoginPwd->setText(QString::fromLatin1(c.password));
        form->btnOk->click();

        EXPECT_TRUE(form->isVisible()) << c.control;
        EXPECT_EQ(form->visiblePanel(), IniPanel::Login) << c.control;
        EXPECT_TRUE(form->btnOk->isEnabled());
        // The label is found by its object name, since the cases differ in where the text appears.
        EXPECT_EQ(form->findChild<QLabel*>(QString::fromLatin1(c.label))->text(), QString::fromUtf8(c.text))
            << c.control;
        EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), before) << c.control;
        // A complete download brings 60 dishes, so a count of 1 shows that none was kept.
        EXPECT_EQ(count(QStringLiteral("sp")), 1) << c.control;
        EXPECT_EQ(count(QStringLiteral("fd")), 0) << c.control;
        EXPECT_EQ(count(QStringLiteral("zzgl")), 0) << c.control;
    }
}

// Another program on the shop database (the order receiver, a second till): a short write whenever the event
// loop runs, on its own connection that does not wait for locks. It fails while a write transaction is open.
class SecondWriter
{
public:
    explicit SecondWriter(const DbTarget& target)
    {
        auto opened = DbConnection::open(target, m_name);
        // A constructor cannot use the asserting form, which returns a value. If opening failed
        // the timer is never started, writes stays 0 and the test's minimum of writes fails as
        // well.
        EXPECT_TRUE(opened.ok()) << opened.message().toStdString();
        if (!opened)
            return;
        m_db = opened.value();
        QSqlQuery noWaiting(m_db);
        // SQLite gives up at once with 0. In PostgreSQL a lock_timeout of 0 would mean waiting
        // without end, so a short limit is set instead.
        EXPECT_TRUE(noWaiting.exec(target.engine == DbEngine::SQLite
                                       ? QStringLiteral("PRAGMA busy_timeout = 0")
                                       : QStringLiteral("SET lock_timeout = '100ms'")));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { write(); });
        // A tick comes at most every 40 ms and only while an event loop runs. A cloud call delayed
        // by 300 ms leaves room for about seven.
        m_timer.start(40);
    }
    ~SecondWriter()
    {
        // The order matters: no tick may use the connection any more, and the member must let go
        // of it before the name is removed.
        m_timer.stop();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Counts attempts and not successes, so it tells the number of kept writes only together with
    // an empty failures list.
    int writes = 0;
    QStringList failures;

private:
    void write()
    {
        QSqlQuery update(m_db);
        // An update that finds no row is no error, so a write still counts as good after the row
        // called mine has gone.
        update.prepare(QStringLiteral("update sp set ProductName = ? where ProductNo = ?"));
        // The running number goes into the name, so the text left in the row tells which write was
        // the last one kept.
        update.addBindValue(QStringLiteral("写入%1").arg(++writes));
        update.addBindValue(QStringLiteral("mine"));
        if (!update.exec())
            failures.append(update.lastError().text());
    }

    const QString m_name = QUuid::createUuid().toString();
    QSqlDatabase m_db;
    QTimer m_timer;
};

// Holding a write transaction across a cloud call would lock out other programs on the shop
// database for as long as the network takes. The second writer makes this visible: each of its
// writes during the set-up must succeed.
TEST_P(CloudSetupTest, NoTransactionIsOpenWhileTheCloudIsAsked)
{
    struct Case
    {
        const char* road;
        const char* control; // slow calls before and after the dishes arrive, and the web shop's
        SetupOutcome::Kind outcome;
        const char* message;
    } cases[] = {
        {"account",
         R"({"reset":true,"slow":{"workstationInfo":300,"userLoginNew":300,"tcConfig":300,"getCompany":300}})",
         SetupOutcome::Kind::Done, ""},
        {"store", R"({"reset":true,"slow":{"storeLogin":300,"tcConfig":300,"getCompany":300}})",
         SetupOutcome::Kind::Done, ""},
        // A later step fails: nothing of the step is kept, and the other program's writes are.
        {"account", R"({"reset":true,"slow":{"userLoginNew":300,"tcConfig":300},"fail":["kwConfig"]})",
         SetupOutcome::Kind::DownloadFailed, "下载服务器配置信息失败:口味更新失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The cases share one database, so the tables are emptied of what the case before
        // downloaded.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from sp")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from zzgl")));
        // In the first case there is no row to mark. Later the mark lets the failing case prove
        // that the branch row was not replaced.
        ASSERT_TRUE(ExecSql(QStringLiteral("update fd set BranchNo = ?"), {QStringLiteral("before")}));
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("sp"), {QStringLiteral("ProductNo")}, {QStringLiteral("mine")}));
        ASSERT_TRUE(cloud.control(c.control));
        // The limit of 3000 ms lies well above the delays of 300 ms, so the slowed calls still
        // succeed.
        cloud.useAsCloud(3000);
        const QByteArray before = folder.read(QStringLiteral("sn.ini"));
        TTransferInfoService rio;
        TCloudSetup setup(rio, {});
        const QString app = InstallSettings::cloudAppValue();
        SetupOutcome outcome;
        int writes = 0;
        {
            // The writer lives only in this block. When the tables are checked below it has
            // stopped, and its last number is final.
            SecondWriter other(target);
            outcome = qstrcmp(c.road, "store") == 0
                          ? setup.ApplyStoreLogin(app, app, QStringLiteral("8800002"), QString(),
                                                  QStringLiteral("bj8888"), QStringLiteral("001"))
                          : setup.ApplyCloudLogin(
                                app, app, QStringLiteral("13800138000"), QStringLiteral("laojiefang"),
                                CloudPasswordMd5(QStringLiteral("ljf123456")), QStringLiteral("8800001"));
            EXPECT_TRUE(other.failures.isEmpty()) << other.failures.join(u'\n').toStdString();
            // Without this minimum the empty failure list would also be reached by a writer that
            // never had its turn.
            EXPECT_GE(other.writes, 5); // it really wrote while the calls ran
            writes = other.writes;
        }
        EXPECT_EQ(outcome.kind, c.outcome) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        if (c.outcome == SetupOutcome::Kind::Done) {
            EXPECT_EQ(count(QStringLiteral("fd")), 1);
            EXPECT_EQ(count(QStringLiteral("sp")), 60);
            continue;
        }
        // From here on the failed case is checked: the settings, the branch row, the desks and the
        // dishes are as before the attempt.
        EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), before);
        EXPECT_EQ(field(QStringLiteral("select BranchNo from fd where zj = 1"), QStringLiteral("BranchNo")),
                  QStringLiteral("before"));
        EXPECT_EQ(count(QStringLiteral("zzgl")), 0);
        // The name must carry the number of the last write. Had the failed step put back an older
        // copy of the dishes, a lower number or none would stand here.
        EXPECT_EQ(field(QStringLiteral("select ProductName from sp where ProductNo = 'mine'"),
                        QStringLiteral("ProductName")),
                  QStringLiteral("写入%1").arg(writes));
    }
}

// The settings are written as a configured shop has them, with just a store code and a branch
// password. The form must log in from these by itself once it is shown.
TEST_P(CloudSetupTest, AStoreLogsInByItsBranchPasswordAtStart)
{
    IniFile& ini = SnIni();
    ini.writeString(QStringLiteral("Setings"), QStringLiteral("first"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("Setings"), QStringLiteral("Ver"), ScrambleCredential(QStringLiteral("1.23")));
    ini.writeString(QStringLiteral("Setings"), QStringLiteral("StoreCode"), ScrambleCredential(QStringLiteral("8800002")));
    ini.writeString(QStringLiteral("Setings"), QStringLiteral("BranchPwd"), ScrambleCredential(QStringLiteral("bj8888")));
    // With a store code the initialisation question never comes, debug folder or not.
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    // The script expects nothing, so a question that came up would find no answer prepared.
    ScriptedResponder script;
    auto form = makeForm();
    ASSERT_TRUE(waitHidden(*form)) << form->lblServerInfo->text().toStdString();
    EXPECT_FALSE(form->FboolInifrmTerminate);
    EXPECT_EQ(field(QStringLiteral("select BranchNo from fd where zj = 1"), QStringLiteral("BranchNo")),
              QStringLiteral("8800002"));
    // The database may not hold the branch password as it was typed; sn.ini holds it scrambled, as
    // read below.
    EXPECT_NE(field(QStringLiteral("select BranchPwd from fd where zj = 1"), QStringLiteral("BranchPwd")),
              QStringLiteral("bj8888"));
    // This number was not among the settings written above, so it must have come with the cloud's
    // answer.
    EXPECT_EQ(stored("EnterpriseNo"), QStringLiteral("13800138000"));
    EXPECT_EQ(stored("BranchPwd"), QStringLiteral("bj8888"));
    EXPECT_GT(count(QStringLiteral("sp")), 0);

    // A wrong branch password: the text, and the shop stays as configured.
    ini.writeString(QStringLiteral("Setings"), QStringLiteral("BranchPwd"), ScrambleCredential(QStringLiteral("nope")));
    // Read after the wrong password has been put in, so the comparison shows that the refused
    // login itself wrote nothing.
    const QByteArray before = folder.read(QStringLiteral("sn.ini"));
    auto refused = makeForm();
    QDeadlineTimer deadline(20000);
    // The form does not close after a refusal, so the end of the attempt is seen by its leaving
    // the cover page.
    while (refused->visiblePanel() == IniPanel::Cover && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(refused->lblServerInfo->text(), QStringLiteral("登录服务器失败：门店密码错误"));
    EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), before);
}

TEST_P(CloudSetupTest, TheCloseButtonEndsTheProgram)
{
    auto form = makeForm();
    form->btnClose->click();
    EXPECT_FALSE(form->isVisible());
    // The flag tells the program's start to end instead of going on. After a finished set-up the
    // form is hidden too, but the flag is false.
    EXPECT_TRUE(form->FboolInifrmTerminate);
}

// Runs each test of the fixture once per database engine. The plain tests above need no database
// and run once.
PELLAGO_ON_BOTH_ENGINES(CloudSetupTest);

} // namespace
