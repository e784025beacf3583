/*
 * Sends requests to the local cloud's handlers by method name with positional string values, and
 * checks the JSON replies. A reply holds a result code as text, usually with a message and data,
 * and the helpers below pull these out. The codes belong to their method: "0" is success for most
 * calls here, while the account login answers "5". Several tests run as a sequence in which a
 * later call depends on what an earlier one stored, such as the SMS code read from the log and
 * then used to register.
 */
#include "LocalCloudFixture.h"

#include "AccountPassword.h"
#include "NewShopConfig.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

using namespace DemoShopValues;

using HandlersTest = LocalCloudTest;

// Upper-case hexadecimal MD5 of the UTF-8 password, the form in which the login and cashier calls
// expect a password. Tests below show that lower case is accepted as well.
QString digest(const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// A missing key gives an empty string, which differs from each code expected in these tests and so
// fails the comparison.
QString result(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("result")).toString();
}
QString message(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("message")).toString();
}
// A missing or wrongly typed value also comes out as an empty array. Tests that care about the
// difference look at the reply itself.
QJsonArray data(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("data")).toArray();
}

// Builds a row of strings to compare with a reply. Numbers would not compare equal to their text
// in JSON, so this also fixes the type.
QJsonArray texts(std::initializer_list<QString> values)
{
    QJsonArray out;
    for (const QString& v : values)
        out.append(v);
    return out;
}

TEST_F(HandlersTest, EveryDownloadAnswersTheStoresRows)
{
    const DemoShop& demo = ShippedDemoShop();
    // With an empty demo configuration the loop below would run zero times and the test would pass
    // without checking anything.
    ASSERT_FALSE(demo.config.isEmpty());
    for (auto it = demo.config.constBegin(); it != demo.config.constEnd(); ++it) {
        // Both demo stores are expected to receive the same rows.
        for (const QString& storeCode : {StoreCode, OtherStoreCode}) {
            const QJsonObject reply = answer(it.key(), standard(storeCode));
            EXPECT_EQ(result(reply), QStringLiteral("0")) << it.key().toStdString();
            EXPECT_EQ(message(reply), QStringLiteral("查询成功"));
            EXPECT_EQ(data(reply), it.value()) << it.key().toStdString();
        }
    }
    // A download the shop has no rows for answers an empty list.
    const QJsonObject units = answer(QStringLiteral("unitConfig"), standard());
    EXPECT_EQ(result(units), QStringLiteral("0"));
    // Checked on the reply itself, because data() would turn a missing list into an empty one as
    // well.
    EXPECT_TRUE(units.value(QStringLiteral("data")).isArray());
    EXPECT_TRUE(data(units).isEmpty());
}

TEST_F(HandlersTest, AForeignCredentialOrStoreIsRefusedWithItsReason)
{
    // A second enterprise whose store the demo enterprise must not reach.
    NewEnterprise other;
    other.enterprise = {QStringLiteral("13600000000"), QStringLiteral("别家"), QStringLiteral("13600000000"),
                        QString()};
    // What gets hashed for storage is the digest and not the plain password, since the digest is
    // what a login sends.
    other.account = {other.enterprise.enterpriseNo, QStringLiteral("admin"),
                     AccountPassword::hash(digest(QStringLiteral("x"))).value(), other.enterprise.mobile};
    other.store = {QStringLiteral("7700001"),
                   other.enterprise.enterpriseNo,
                   QStringLiteral("别家"),
                   QString(),
                   QString(),
                   QStringLiteral("p"),
                   QString(),
                   QString(),
                   QString(),
                   QStringLiteral("0")};
    // The store has to be registered for real. Otherwise the case "another enterprise's store"
    // would merely repeat the one for an unknown store.
    ASSERT_TRUE(store().registerEnterprise(other));

    // Each row spoils one value of an otherwise good request. Application errors give 1,
    // enterprise and store errors give 2. A store of another enterprise gets the same answer as
    // one that does not exist.
    struct Case
    {
        const char* what;
        QStringList values;
        const char* result;
        const char* message;
    } cases[] = {
        {"wrong application name",
         {QStringLiteral("xyz"), App, EnterpriseNo, StoreCode},
         "1",
         "应用验证失败"},
        {"wrong application password",
         {App, QStringLiteral("xyz"), EnterpriseNo, StoreCode},
         "1",
         "应用验证失败"},
        {"unknown store", {App, App, EnterpriseNo, QStringLiteral("9999999")}, "2", "门店不存在"},
        {"unknown enterprise", {App, App, QStringLiteral("13000000000"), StoreCode}, "2", "企业不存在"},
        {"another enterprise's store",
         {App, App, EnterpriseNo, QStringLiteral("7700001")},
         "2",
         "门店不存在"},
        {"no store", {App, App, EnterpriseNo, QString()}, "2", "门店不存在"},
    };
    // Four methods with six cases each make 24 refusals, which shows that these methods share the
    // same check.
    for (const char* method : {"zzflConfig", "spConfig", "systemInfo", "connect"}) {
        for (const Case& c : cases) {
            const QJsonObject reply = answer(QString::fromLatin1(method), c.values);
            EXPECT_EQ(result(reply), QString::fromUtf8(c.result)) << method << ", " << c.what;
            EXPECT_EQ(message(reply), QString::fromUtf8(c.message)) << method << ", " << c.what;
            // The key itself must be absent, so that a refusal carries not even an empty list.
            EXPECT_FALSE(reply.contains(QStringLiteral("data"))) << method << ", " << c.what;
        }
    }
    // The counterpart: with good values connect succeeds, so the refusals above are due to the
    // spoiled values.
    EXPECT_EQ(result(answer(QStringLiteral("connect"), standard())), QStringLiteral("0"));
}

TEST_F(HandlersTest, ANewShopRegistersLogsInAndGetsAConfigurationOfItsOwn)
{
    const QString mobile = QStringLiteral("13700001111");
    const QString name = QStringLiteral("新开小馆");
    const QString password = QStringLiteral("xinkai888");

    // A name already in use gives 1 and a free one gives 0.
    EXPECT_EQ(result(answer(QStringLiteral("validateEnterPriseName"),
                            {App, App, QStringLiteral("老街坊家常菜馆")})),
              QStringLiteral("1"));
    EXPECT_EQ(result(answer(QStringLiteral("validateEnterPriseName"), {App, App, name})),
              QStringLiteral("0"));
    // The enterprise number doubles as its mobile number, so it counts as taken and gives 3. A
    // malformed number gives 2.
    EXPECT_EQ(result(answer(QStringLiteral("validateMobile"), {App, App, EnterpriseNo})),
              QStringLiteral("3"));
    EXPECT_EQ(result(answer(QStringLiteral("validateMobile"), {App, App, QStringLiteral("12345")})),
              QStringLiteral("2"));
    // None of the refused numbers may have caused an SMS, so the log is still empty.
    EXPECT_TRUE(logLines().isEmpty());

    EXPECT_EQ(result(answer(QStringLiteral("validateMobile"), {App, App, mobile})), QStringLiteral("0"));
    ASSERT_EQ(logLines().size(), 1);
    // The code has six digits and does not begin with 0, so it lies between 100000 and 999999. The
    // code is taken from the log because the reply to the client is not where the test finds it.
    static const QRegularExpression sms(QStringLiteral("^SMS code for 13700001111: ([1-9]\\d{5})$"));
    const auto sent = sms.match(logLines().front());
    ASSERT_TRUE(sent.hasMatch()) << logLines().front().toStdString();
    const QString code = sent.captured(1);

    // The 14 values are positional, with the SMS code in ninth place. Everything else stays the
    // same between attempts, so a changed result is due to the code alone.
    auto registration = [&](const QString& verifyCode) {
        return QStringList{App,
                           App,
                           QString(),
                           password,
                           name,
                           QStringLiteral("人民路1号"),
                           QStringLiteral("a@b.cn"),
                           mobile,
                           verifyCode,
                           QString(),
                           QString(),
                           QStringLiteral("浙江省"),
                           QStringLiteral("杭州市"),
                           QStringLiteral("西湖区")};
    };
    EXPECT_EQ(result(answer(QStringLiteral("enterPriseregister"), registration(QStringLiteral("100000")))),
              QStringLiteral("3"));
    // The wrong code just tried must not have used up the right one, so this second attempt
    // succeeds.
    const QJsonObject registered = answer(QStringLiteral("enterPriseregister"), registration(code));
    ASSERT_EQ(result(registered), QStringLiteral("0")) << message(registered).toStdString();
    const QString storeCode = registered.value(QStringLiteral("storeCode")).toString();
    const QString branchPwd = registered.value(QStringLiteral("password")).toString();
    EXPECT_EQ(registered.value(QStringLiteral("mobile")).toString(), mobile);
    EXPECT_EQ(registered.value(QStringLiteral("loginName")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(storeCode, QStringLiteral("8800003"));
    EXPECT_FALSE(branchPwd.isEmpty());
    EXPECT_NE(branchPwd, password); // the account's password is never handed back
    // The code is used up, and the mobile number now belongs to an enterprise.
    EXPECT_EQ(result(answer(QStringLiteral("enterPriseregister"), registration(code))), QStringLiteral("3"));
    EXPECT_EQ(result(answer(QStringLiteral("validateMobile"), {App, App, mobile})), QStringLiteral("3"));

    // The enterprise's number is the mobile number it registered with, and its first account is
    // admin.
    EXPECT_EQ(data(answer(QStringLiteral("queryUserList"), {App, App, mobile})),
              texts({QStringLiteral("admin")}));
    // The login takes the digest of the password, although the registration was given the password
    // in plain text.
    const QJsonObject login =
        answer(QStringLiteral("userLoginNew"), {App, App, mobile, QStringLiteral("admin"), digest(password),
                                                QStringLiteral("001"), storeCode});
    EXPECT_EQ(result(login), QStringLiteral("5"));
    EXPECT_EQ(data(login), texts({mobile, storeCode, name, QStringLiteral("admin"), QStringLiteral("001")}));

    // The new store has a configuration of its own: its name, one cashier with the initial password, one
    // table class with its tables, no dishes, and nothing of the demo shop.
    const QStringList own{App, App, mobile, storeCode};
    const QJsonArray system = data(answer(QStringLiteral("systemInfo"), own));
    // An assertion that stops the test, because the lines after it index into the row.
    ASSERT_EQ(system.size(), 1);
    const QJsonArray parameters = system[0].toArray();
    // Values are found by their position in the row, so a new shop's row must be as long as the
    // demo shop's.
    EXPECT_EQ(parameters.size(), ShippedDemoShop().config.value(QStringLiteral("systemInfo"))[0].toArray().size());
    EXPECT_EQ(parameters[0].toString(), name);
    EXPECT_EQ(parameters[40].toString(), name); // the receipt's header
    const QJsonArray cashiers = data(answer(QStringLiteral("skyConfig"), own));
    ASSERT_EQ(cashiers.size(), 1);
    EXPECT_EQ(cashiers[0].toArray()[0].toString(), QStringLiteral("001"));
    // The cashier's password is delivered as a digest, here of the initial password that applies
    // when the setting is left at its default.
    EXPECT_EQ(cashiers[0].toArray()[2].toString(), digest(QStringLiteral("570938")));
    EXPECT_EQ(cashiers[0].toArray().size(),
              ShippedDemoShop().config.value(QStringLiteral("skyConfig"))[0].toArray().size());
    EXPECT_EQ(data(answer(QStringLiteral("zzflConfig"), own)),
              QJsonArray{texts({QStringLiteral("01"), QStringLiteral("大厅"), QString()})});
    const QJsonArray tables = data(answer(QStringLiteral("zzglConfig"), own));
    EXPECT_EQ(tables.size(), NewShop::Tables);
    // The fourth value of a table row names its class, which must be the one class that the new
    // shop has.
    for (const QJsonValue& table : tables)
        EXPECT_EQ(table.toArray()[3].toString(), QStringLiteral("大厅"));
    const DemoShop& demo = ShippedDemoShop();
    // Goes through the demo shop's list of downloads and asks for each as the new shop. Searching
    // the reply as text finds demo names wherever in a row they might have leaked.
    for (auto it = demo.config.constBegin(); it != demo.config.constEnd(); ++it) {
        const QJsonArray rows = data(answer(it.key(), own));
        const QString text = QString::fromUtf8(QJsonDocument(rows).toJson());
        for (const QString& demoText : {QStringLiteral("张丽"), QStringLiteral("王强"), QStringLiteral("宫保鸡丁"),
                                        QStringLiteral("人民路"), QStringLiteral("老街坊")})
            EXPECT_FALSE(text.contains(demoText)) << it.key().toStdString() << ": " << demoText.toStdString();
        // These four are the ones checked above and have rows of their own. The rest must be empty
        // for a new shop.
        if (!QStringList{QStringLiteral("systemInfo"), QStringLiteral("skyConfig"), QStringLiteral("zzflConfig"),
                         QStringLiteral("zzglConfig")}
                 .contains(it.key())) {
            EXPECT_TRUE(rows.isEmpty()) << it.key().toStdString();
        }
    }

    // The store logs in with the branch password that the registration returned, not with the
    // account's password.
    const QJsonObject storeLogin = answer(QStringLiteral("storeLogin"), {App, App, storeCode, name, QString(),
                                                                         branchPwd, QStringLiteral("001")});
    EXPECT_EQ(result(storeLogin), QStringLiteral("0"));
    // Seven positional values: the third is the store, the fourth the enterprise and the last the
    // account's login name.
    ASSERT_EQ(data(storeLogin).size(), 7);
    EXPECT_EQ(data(storeLogin)[2].toString(), storeCode);
    EXPECT_EQ(data(storeLogin)[3].toString(), mobile);
    EXPECT_EQ(data(storeLogin)[6].toString(), QStringLiteral("admin"));
    EXPECT_EQ(data(answer(QStringLiteral("queryUserInfo"), {App, App, mobile, storeCode})),
              texts({mobile, QStringLiteral("admin"), QString()}));

    // The registration form is kept with its address details, but no kept value may contain the
    // password.
    const QList<QVariantMap> kept = store().registrations();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value(QStringLiteral("province")).toString(), QStringLiteral("浙江省"));
    for (const QVariant& value : kept[0])
        EXPECT_FALSE(value.toString().contains(password));
    // The log holds the SMS code and the new shop's cashier log-in, nothing of the account's password.
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_EQ(logLines()[1], QStringLiteral("New shop 新开小馆 (store 8800003): cashier 001 收款员 logs in with the "
                                            "initial password 570938"));
    // The digest is searched for as well, since it is enough to log in with.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(password) || line.contains(digest(password))) << line.toStdString();
}

TEST_F(HandlersTest, ARegisteredShopsCashierGetsTheInitialPasswordOfTheSetting)
{
    LocalCloudOptions options = defaultOptions();
    options.initialCashierPassword = QStringLiteral("246810");
    // Starts the server with the changed option before the first request, so that the SMS code and
    // the registration belong to the same server.
    start(options);
    const QString mobile = QStringLiteral("13700002222");
    ASSERT_EQ(result(answer(QStringLiteral("validateMobile"), {App, App, mobile})), QStringLiteral("0"));
    ASSERT_EQ(logLines().size(), 1);
    // The code is the last word of the log line.
    const QString code = logLines().front().section(u' ', -1);
    const QJsonObject registered = answer(
        QStringLiteral("enterPriseregister"),
        {App, App, QString(), QStringLiteral("pw"), QStringLiteral("二号店"), QString(), QString(), mobile, code,
         QString(), QString(), QString(), QString(), QString()});
    ASSERT_EQ(result(registered), QStringLiteral("0")) << message(registered).toStdString();
    const QJsonArray cashiers = data(answer(
        QStringLiteral("skyConfig"), {App, App, mobile, registered.value(QStringLiteral("storeCode")).toString()}));
    ASSERT_EQ(cashiers.size(), 1);
    // The setting must reach both places: the cashier row as a digest and the log line as readable
    // text.
    EXPECT_EQ(cashiers[0].toArray()[2].toString(), digest(QStringLiteral("246810")));
    EXPECT_TRUE(logLines().back().endsWith(QStringLiteral("initial password 246810")));
}

TEST_F(HandlersTest, TheAccountLoginTellsWhichFieldIsWrong)
{
    const QString good = digest(Password);
    // The codes follow the fields from left to right: 1 for the application, 2 for the mobile
    // number, 3 for the login name and 4 for the password. A password in plain text is refused
    // because a digest is expected. In the last case the number exists but belongs to another
    // account, so the login name is what fails.
    struct Case
    {
        const char* what;
        QStringList values; // application name, password, mobile, login name, digest
        const char* result;
    } cases[] = {
        {"wrong application", {QStringLiteral("x"), App, EnterpriseNo, LoginName, good}, "1"},
        {"unknown mobile", {App, App, QStringLiteral("13000000000"), LoginName, good}, "2"},
        {"unknown user", {App, App, EnterpriseNo, QStringLiteral("nobody"), good}, "3"},
        {"wrong password", {App, App, EnterpriseNo, LoginName, digest(QStringLiteral("wrong"))}, "4"},
        {"plain password", {App, App, EnterpriseNo, LoginName, Password}, "4"},
        {"another account's mobile", {App, App, QStringLiteral("13912345678"), LoginName, good}, "3"},
    };
    for (const Case& c : cases) {
        const QStringList& v = c.values;
        // The login takes the same five values as queryStoreList, followed by the till and the
        // store.
        const QJsonObject login = answer(QStringLiteral("userLoginNew"),
                                         {v[0], v[1], v[2], v[3], v[4], QStringLiteral("001"), StoreCode});
        EXPECT_EQ(result(login), QString::fromLatin1(c.result)) << c.what;
        EXPECT_FALSE(message(login).isEmpty()) << c.what;
        // The store list must refuse with the same codes as the login, so both have to judge the
        // account alike.
        EXPECT_EQ(result(answer(QStringLiteral("queryStoreList"), v)), QString::fromLatin1(c.result))
            << c.what;
    }

    // Three tolerances at once: the digest is in lower case, the till number "2" is padded to
    // "002", and the empty store code leads to the demo shop's StoreCode.
    const QJsonObject login =
        answer(QStringLiteral("userLoginNew"),
               {App, App, EnterpriseNo, LoginName, good.toLower(), QStringLiteral("2"), QString()});
    EXPECT_EQ(result(login), QStringLiteral("5"));
    // No agent: five values, so the till keeps its own agent code.
    EXPECT_EQ(data(login),
              texts({EnterpriseNo, StoreCode, QStringLiteral("人民路店"), LoginName, QStringLiteral("002")}));
    const QJsonObject other = answer(QStringLiteral("userLoginNew"), {App, App, EnterpriseNo, LoginName, good,
                                                                      QStringLiteral("001"), OtherStoreCode});
    // A store named in the request is the one that the login returns.
    EXPECT_EQ(data(other)[1].toString(), OtherStoreCode);
    EXPECT_EQ(data(other)[2].toString(), QStringLiteral("滨江店"));
    // An account with a mobile number of its own logs in with it, into its enterprise.
    const QJsonObject own = answer(QStringLiteral("userLoginNew"),
                                   {App, App, QStringLiteral("13912345678"), QStringLiteral("caiwu"),
                                    digest(QStringLiteral("cw654321")), QStringLiteral("001"), QString()});
    EXPECT_EQ(result(own), QStringLiteral("5"));
    // The first value is the enterprise's number, not the mobile number that was used to log in.
    EXPECT_EQ(data(own)[0].toString(), EnterpriseNo);
}

TEST_F(HandlersTest, TillsWithoutANumberGetTheStoresNextOne)
{
    // Logs in with the given till identifier and returns the fifth value of the reply, the till's
    // number.
    auto machine = [&](const QString& id) {
        return data(answer(QStringLiteral("userLoginNew"),
                           {App, App, EnterpriseNo, LoginName, digest(Password), id, StoreCode}))
            .at(4)
            .toString();
    };
    // An identifier that is not a number is assigned the next one: till-A gets 001 and till-B gets
    // 002. Asking again as till-A must return 001 and not 003, so the assignment is remembered. A
    // number such as 7 is kept and padded to 007.
    EXPECT_EQ(machine(QStringLiteral("till-A")), QStringLiteral("001"));
    EXPECT_EQ(machine(QStringLiteral("till-B")), QStringLiteral("002"));
    EXPECT_EQ(machine(QStringLiteral("till-A")), QStringLiteral("001"));
    EXPECT_EQ(machine(QStringLiteral("7")), QStringLiteral("007"));
}

TEST_F(HandlersTest, UserAndStoreListsAndTheWebShop)
{
    // The enterprise's number lists both of its accounts, while an account's own mobile number
    // lists just that account.
    EXPECT_EQ(data(answer(QStringLiteral("queryUserList"), {App, App, EnterpriseNo})),
              texts({LoginName, QStringLiteral("caiwu")}));
    EXPECT_EQ(data(answer(QStringLiteral("queryUserList"), {App, App, QStringLiteral("13912345678")})),
              texts({QStringLiteral("caiwu")}));
    EXPECT_EQ(result(answer(QStringLiteral("queryUserList"), {App, App, QStringLiteral("13000000000")})),
              QStringLiteral("1"));

    // The store name is shown with the enterprise's name in front and its own in brackets. Both
    // list methods must return these same rows.
    const QJsonArray stores{texts({StoreCode, QStringLiteral("老街坊家常菜馆(人民路店)")}),
                            texts({OtherStoreCode, QStringLiteral("老街坊家常菜馆(滨江店)")})};
    EXPECT_EQ(data(answer(QStringLiteral("queryStore"), {App, App, EnterpriseNo})), stores);
    EXPECT_EQ(result(answer(QStringLiteral("queryStore"), {App, App, QStringLiteral("13000000000")})),
              QStringLiteral("1"));
    EXPECT_EQ(result(answer(QStringLiteral("queryStore"), {App, QStringLiteral("x"), EnterpriseNo})),
              QStringLiteral("1"));
    // Unlike queryStore, this method also takes the login name and the digest.
    EXPECT_EQ(
        data(answer(QStringLiteral("queryStoreList"), {App, App, EnterpriseNo, LoginName, digest(Password)})),
        stores);

    // Identifiers alone get no password: neither the account's nor the web shop's.
    EXPECT_EQ(data(answer(QStringLiteral("queryUserInfo"), {App, App, EnterpriseNo, StoreCode})),
              texts({EnterpriseNo, LoginName, QString()}));
    EXPECT_EQ(result(answer(QStringLiteral("queryUserInfo"), {App, App, EnterpriseNo, QStringLiteral("1")})),
              QStringLiteral("2"));

    // This call takes a store code alone, without the application's name and password. The empty
    // third value is the place of the web shop's password.
    EXPECT_EQ(data(answer(QStringLiteral("getCompany"), {StoreCode})),
              texts({StoreCode, QStringLiteral("老街坊人民路网店"), QString()}));
    EXPECT_EQ(result(answer(QStringLiteral("getCompany"), {QStringLiteral("nope")})), QStringLiteral("1"));
}

TEST_F(HandlersTest, TheStoreLoginChecksTheBranchPassword)
{
    // The branch password is accepted in the sixth place or, when the values have moved up by one,
    // in the fifth. A wrong application gives 2 here, whereas the downloads answer 1.
    struct Case
    {
        const char* what;
        QStringList values;
        const char* result;
    } cases[] = {
        {"password as code",
         {App, App, StoreCode, QStringLiteral("人民路店"), QString(), BranchPwd, QStringLiteral("001")},
         "0"},
        {"password in the alias place",
         {App, App, StoreCode, QStringLiteral("人民路店"), BranchPwd, QStringLiteral("001"), QString()},
         "0"},
        {"wrong password",
         {App, App, StoreCode, QString(), QString(), QStringLiteral("x"), QStringLiteral("001")},
         "4"},
        {"unknown store",
         {App, App, QStringLiteral("1"), QString(), QString(), BranchPwd, QStringLiteral("001")},
         "2"},
        {"wrong application",
         {App, QStringLiteral("x"), StoreCode, QString(), QString(), BranchPwd, QStringLiteral("001")},
         "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(result(answer(QStringLiteral("storeLogin"), c.values)), QString::fromLatin1(c.result))
            << c.what;
    // Repeats the first case, which is known to succeed, to look at the values it returns.
    const QJsonArray values = data(answer(QStringLiteral("storeLogin"), cases[0].values));
    ASSERT_EQ(values.size(), 7);
    EXPECT_EQ(values[2].toString(), StoreCode);
    EXPECT_EQ(values[3].toString(), EnterpriseNo);
    EXPECT_EQ(values[4].toString(), StoreCode); // the web shop's serial number
    EXPECT_EQ(values[5].toString(), QStringLiteral("人民路店"));
    EXPECT_EQ(values[6].toString(), LoginName);
}

TEST_F(HandlersTest, AgentCodesAreFiveDigitsAtMost)
{
    // Five digits are accepted. The refused codes below are one with letters, one with six digits
    // and an empty one, and the refusal has to explain itself with a message.
    EXPECT_EQ(result(answer(QStringLiteral("checkAgentInfo"), {App, App, QStringLiteral("12345")})),
              QStringLiteral("0"));
    for (const QString& code : {QStringLiteral("no-such-agent"), QStringLiteral("123456"), QString()}) {
        const QJsonObject refused = answer(QStringLiteral("checkAgentInfo"), {App, App, code});
        EXPECT_EQ(result(refused), QStringLiteral("1")) << code.toStdString();
        EXPECT_FALSE(message(refused).isEmpty());
    }
}

TEST_F(HandlersTest, TheBusinessModelIsKeptAndComesBackWithTheSystemParameters)
{
    // The position of this setting in the systemInfo row. The test changes it through one method
    // and reads it back through another.
    constexpr int TakeawayMode = 16;
    auto model = [&](const QString& storeCode) {
        return data(answer(QStringLiteral("systemInfo"), standard(storeCode)))[0]
            .toArray()[TakeawayMode]
            .toInt();
    };
    // The demo shop starts at 0, so the 1 read further down can come just from the change.
    EXPECT_EQ(model(StoreCode), 0);
    EXPECT_EQ(result(answer(QStringLiteral("alterSystemParameter"),
                            {App, App, EnterpriseNo, StoreCode, QStringLiteral("1")})),
              QStringLiteral("0"));
    EXPECT_EQ(store().store(StoreCode)->businessModel, QStringLiteral("1"));
    EXPECT_EQ(model(StoreCode), 1);
    // The change belongs to one store and must not show in the enterprise's other store.
    EXPECT_EQ(model(OtherStoreCode), 0);
    // The value 2 is refused with 3, and an unknown store with 2.
    EXPECT_EQ(result(answer(QStringLiteral("alterSystemParameter"),
                            {App, App, EnterpriseNo, StoreCode, QStringLiteral("2")})),
              QStringLiteral("3"));
    EXPECT_EQ(result(answer(QStringLiteral("alterSystemParameter"),
                            {App, App, EnterpriseNo, QStringLiteral("1"), QStringLiteral("0")})),
              QStringLiteral("2"));
    // Neither refused call may have changed what was stored before.
    EXPECT_EQ(store().store(StoreCode)->businessModel, QStringLiteral("1"));
}

TEST_F(HandlersTest, ACashierPasswordChangesOnlyWithTheOldOne)
{
    // Keeps the complete list, so that later comparisons also notice a change to some other
    // cashier or field.
    const QJsonArray before = data(answer(QStringLiteral("skyConfig"), standard()));
    ASSERT_FALSE(before.isEmpty());
    const QString number = before[0].toArray()[0].toString();
    const QString old = before[0].toArray()[2].toString();
    const QString fresh = digest(QStringLiteral("654321"));
    // Asks for a cashier's password to be changed from one digest to another, and returns the
    // result code.
    auto reset = [&](const QString& cashier, const QString& from, const QString& to) {
        return result(
            answer(QStringLiteral("resetPassWD"), {App, App, cashier, from, to, EnterpriseNo, StoreCode}));
    };
    // Three refusals with different codes: a wrong old password gives 4, an unknown cashier 3 and
    // an empty new password 5. The list must be the same afterwards.
    EXPECT_EQ(reset(number, fresh, fresh), QStringLiteral("4"));
    EXPECT_EQ(reset(QStringLiteral("nobody"), old, fresh), QStringLiteral("3"));
    EXPECT_EQ(reset(number, old, QString()), QStringLiteral("5"));
    EXPECT_EQ(data(answer(QStringLiteral("skyConfig"), standard())), before);

    // The old digest is sent in lower case and still has to match.
    EXPECT_EQ(reset(number, old.toLower(), fresh), QStringLiteral("0"));
    const QJsonArray after = data(answer(QStringLiteral("skyConfig"), standard()));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].toArray()[2].toString(), fresh);
    // The remaining cashiers keep their rows unchanged.
    for (int i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]);
    // The stores start with equal cashier lists but keep separate ones, so the other store still
    // has the old password.
    EXPECT_EQ(data(answer(QStringLiteral("skyConfig"), standard(OtherStoreCode))), before);
}

} // namespace
