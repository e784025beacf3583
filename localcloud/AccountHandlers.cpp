// Registration, account and store log-in, the store lists and the web-shop company.

#include "CloudHandlers.h"

#include "AccountPassword.h"
#include "Clock.h"
#include "NewShopConfig.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace CloudReplies;

namespace {

// codeAccepted turns this into seconds: a code stored as sent at 12:00:00 is taken up to and
// including 12:30:00.
constexpr int SmsCodeMinutes = 30;

// The anchors make the whole text count: eleven digits beginning with 1. The callers trim first,
// because a space at either end would fail the match.
bool validMobile(const QString& mobile)
{
    static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
    return pattern.match(mobile).hasMatch();
}

// Each digit is drawn on its own from 0 to 9, so the result may start with zeros. It has to stay
// text: "004217" turned into a number would lose two digits.
QString randomDigits(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out.append(QChar(char16_t(u'0' + QRandomGenerator::global()->bounded(10))));
    return out;
}

// The enterprise a mobile number (or enterprise number) names, and the accounts it may log in with: all of
// the enterprise's for its own number, else those registered with that mobile number.
struct Login
{
    std::optional<Enterprise> enterprise;
    QList<Account> accounts;
};

// The text is tried as an enterprise first and only then as the mobile number of single accounts.
// On the second path the enterprise is that of the first account found. When neither matches, both
// members stay empty, so callers must test before they dereference.
Login loginFor(const HandlerContext& ctx, const QString& numberOrMobile)
{
    Login login;
    login.enterprise = ctx.store.enterprise(numberOrMobile);
    if (login.enterprise) {
        login.accounts = ctx.store.accounts(login.enterprise->enterpriseNo);
        return login;
    }
    login.accounts = ctx.store.accountsWithMobile(numberOrMobile);
    if (!login.accounts.isEmpty())
        login.enterprise = ctx.store.enterprise(login.accounts.front().enterpriseNo);
    return login;
}

// The account login's checks, with the codes the front desk focuses its fields by: 1 and 2 the mobile number,
// 3 and 4 the user.
struct CheckedLogin
{
    std::optional<Enterprise> enterprise;
    std::optional<Account> account;
    QJsonObject refusal;
};

// Gives either an enterprise with an account and an empty refusal, or a refusal with both others
// unset. Callers therefore test account alone; a set account means that enterprise is set too.
CheckedLogin checkLogin(const HandlerContext& ctx, const QString& numberOrMobile, const QString& loginName,
                        const QString& digest)
{
    Login login = loginFor(ctx, numberOrMobile);
    if (!login.enterprise)
        return {std::nullopt, std::nullopt,
                reply(QStringLiteral("2"), QStringLiteral("该手机号没有注册企业"))};
    for (const Account& account : login.accounts) {
        // Only the name from the request is trimmed, and the comparison is case-sensitive: "Admin"
        // does not find "admin".
        if (account.loginName != loginName.trimmed())
            continue;
        // The first account with the right name decides. A wrong password ends the search here
        // instead of falling through to the answer for an unknown user.
        if (!AccountPassword::matches(account.passwordHash, digest))
            return {std::nullopt, std::nullopt, reply(QStringLiteral("4"), QStringLiteral("密码错误"))};
        return {login.enterprise, account, {}};
    }
    return {std::nullopt, std::nullopt, reply(QStringLiteral("3"), QStringLiteral("用户名不存在"))};
}

// Each row is a two-element array, code first and name second, so a reader depends on the order
// and not on keys. No stores give an empty array.
QJsonArray storeRows(const QList<Store>& stores)
{
    QJsonArray rows;
    for (const Store& s : stores)
        rows.append(QJsonArray{s.storeCode, s.storeName});
    return rows;
}

// A till that sends its machine number keeps it; any other identification gets the store's next number.
QString machineNumber(HandlerContext& ctx, const QString& storeCode, const QString& machineId)
{
    // One to three digits count as a machine number and are padded to three: "7" becomes "007".
    // "1234" or "PC-7" does not match and is looked up as an identification.
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}$"));
    const QString id = machineId.trimmed();
    if (number.match(id).hasMatch())
        return QStringLiteral("%1").arg(id.toInt(), 3, 10, QLatin1Char('0'));
    // When the store gives no number back, the till gets 001, so that a failure here does not stop
    // a log-in that has already passed its checks.
    return ctx.store.machineNo(storeCode, id).valueOr(QStringLiteral("001"));
}

// This only answers whether the name is free at the moment and reserves nothing, which is why
// enterPriseregister asks the same question again before it saves.
QJsonObject validateEnterPriseName(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    const QString name = a["astrEnterPriseName"].trimmed();
    if (name.isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("门店名称不能为空"));
    if (ctx.store.enterpriseNameTaken(name))
        return reply(QStringLiteral("1"), QStringLiteral("门店名称已存在"));
    return reply(QStringLiteral("0"), QStringLiteral("门店名称可以使用"));
}

QJsonObject validateMobile(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    const QString mobile = a["astrMobile"].trimmed();
    if (!validMobile(mobile))
        return reply(QStringLiteral("2"), QStringLiteral("手机号码格式不正确"));
    // A number that is already an enterprise gets no code. The test comes before the code is
    // drawn, so an earlier code of that number is not replaced by this request.
    if (ctx.store.enterprise(mobile))
        return reply(QStringLiteral("3"), QStringLiteral("该手机号已注册，请直接登录"));
    // Six digits without a leading zero: the registration sends the code back as a whole number.
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    // The code is kept before it is logged: a code that appears in the log is one that
    // enterPriseregister can look up.
    if (!ctx.store.putSmsCode(mobile, code))
        return storeFailure();
    ctx.log(QStringLiteral("SMS code for %1: %2").arg(mobile, code));
    return reply(QStringLiteral("0"), QStringLiteral("验证码已发送"));
}

// Both codes are compared as whole numbers, so spaces around the typed code do not matter. A
// mobile number without a kept code, or a typed text that is not a number, is refused before any
// time is looked at.
bool codeAccepted(const std::optional<SmsCode>& sent, const QString& verifyCode)
{
    bool ok = false;
    const int code = verifyCode.trimmed().toInt(&ok);
    if (!sent || !ok || sent->code.toInt() != code)
        return false;
    // The format has to match the text that the store keeps. A time that cannot be read gives an
    // invalid QDateTime, and the isValid test then refuses the code.
    const QDateTime sentAt = QDateTime::fromString(sent->sentAt, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return sentAt.isValid() && sentAt.addSecs(SmsCodeMinutes * 60) >= Clock::now();
}

// Registers an enterprise with its first account, store and configuration. The checks run in order
// and the first that fails answers: 2 for an unusable value, 3 for the SMS code, 4 for a number or
// name already taken. The new records are handed over only at the end, in one registerEnterprise
// call.
QJsonObject enterPriseregister(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    const QString mobile = a["mobile"].trimmed();
    const QString name = a["enterpriseName"].trimmed();
    if (!validMobile(mobile))
        return reply(QStringLiteral("2"), QStringLiteral("手机号码格式不正确"));
    if (name.isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("门店名称不能为空"));
    if (a["password"].trimmed().isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("密码不能为空"));
    if (!codeAccepted(ctx.store.smsCode(mobile), a["verifyCode"]))
        return reply(QStringLiteral("3"), QStringLiteral("验证码错误或已过期"));
    // Time passes between the request for a code and the registration, so the number and the name
    // are checked again here and not taken over from the earlier calls.
    if (ctx.store.enterprise(mobile))
        return reply(QStringLiteral("4"), QStringLiteral("该手机号已注册"));
    if (ctx.store.enterpriseNameTaken(name))
        return reply(QStringLiteral("4"), QStringLiteral("门店名称已存在"));

    NewEnterprise r;
    // The values are given by position and must follow the order of the members of Enterprise. The
    // mobile number goes in twice, as the first and the third value.
    r.enterprise = {mobile, name, mobile, a["astrAgent"].trimmed()};
    const QString loginName =
        a["loginName"].trimmed().isEmpty() ? QStringLiteral("admin") : a["loginName"].trimmed();
    // The registration brings the password itself, while the log-in brings its digest. Digesting
    // it here first gives hash the same form that matches later receives from checkLogin; without
    // this step no log-in would succeed.
    auto passwordHash = AccountPassword::hash(CloudPasswordDigest(a["password"]));
    if (!passwordHash)
        return storeFailure();
    r.account = {mobile, loginName, passwordHash.value(), mobile};
    // Fetched into a variable because the same code is needed twice in the store record and again
    // in the log line and the reply.
    const QString storeCode = ctx.store.nextStoreCode();
    // Filled by position, like the enterprise above, so a member inserted into Store would shift
    // the values after it. The name is repeated where no separate one was asked for, and the web
    // shop's name is derived from it: 小馆 becomes 小馆网店.
    r.store = {storeCode,
               mobile,
               name,
               name,
               name,
               randomDigits(6),
               storeCode,
               name + QStringLiteral("网店"),
               randomDigits(8),
               QStringLiteral("0")};
    r.address = a["address"].trimmed();
    r.email = a["email"].trimmed();
    r.companyName = a["astrCompanyName"].trimmed();
    r.province = a["astrProvince"].trimmed();
    r.city = a["astrCity"].trimmed();
    r.area = a["astrArea"].trimmed();
    r.config = NewShop::config(name, ctx.initialCashierPassword);
    // Everything collected in r goes over in this one call. If it fails, neither the log line nor
    // the success reply with its store code is produced.
    if (!ctx.store.registerEnterprise(r))
        return storeFailure();
    // The person who registered finds the first cashier's log-in in the stand-in's log.
    ctx.log(QStringLiteral("New shop %1 (store %2): cashier %3 %4 logs in with the initial password %5")
                .arg(name, storeCode, NewShop::CashierNo, NewShop::CashierName, ctx.initialCashierPassword));
    QJsonObject out = reply(QStringLiteral("0"), QStringLiteral("注册成功"));
    out.insert(QStringLiteral("loginName"), loginName);
    out.insert(QStringLiteral("mobile"), mobile);
    out.insert(QStringLiteral("storeCode"), storeCode);
    // This is the branch password that storeLogin compares with, not the account password that the
    // person chose.
    out.insert(QStringLiteral("password"), r.store.branchPwd);
    return out;
}

// The number is judged by its form alone, one to five digits: "12345" passes, while "123456" and
// an empty value are refused. No agent is looked up.
QJsonObject checkAgentInfo(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused();
    static const QRegularExpression agent(QStringLiteral("^\\d{1,5}$"));
    if (!agent.match(a["astrAgent"].trimmed()).hasMatch())
        return reply(QStringLiteral("1"), QStringLiteral("代理人编号不存在，"));
    return reply(QStringLiteral("0"), QStringLiteral("代理人编号有效"));
}

// The argument may be an enterprise number or an account's mobile number, since loginFor resolves
// both. The names come back in the order of the account list.
QJsonObject queryUserList(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    const Login login = loginFor(ctx, a["astrMobile"]);
    if (login.accounts.isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("该手机号没有注册账号"));
    QJsonArray names;
    for (const Account& account : login.accounts)
        names.append(account.loginName);
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"), names);
}

// Logs an account in and settles which store and machine number the till works with. Success is
// "5" here, not the "0" of the other calls; "2" can mean an unknown number as well as an
// enterprise without stores.
QJsonObject userLoginNew(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    const CheckedLogin login = checkLogin(ctx, a["enterpriseNo"], a["loginName"], a["password"]);
    if (!login.account)
        return login.refusal;
    // Reached only with an account set, and checkLogin then sets the enterprise too, so it needs
    // no test of its own.
    const QList<Store> stores = ctx.store.stores(login.enterprise->enterpriseNo);
    if (stores.isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("企业没有门店"));
    // The store the till names when it is one of the enterprise's, else the first.
    Store store = stores.front();
    for (const Store& s : stores)
        if (s.storeCode == a["storeCode"].trimmed())
            store = s;
    // The till reads these values by position. machineNumber is called only now, after the
    // password and the store are settled, so a refused log-in does not ask for a number.
    QJsonArray data{login.enterprise->enterpriseNo, store.storeCode, store.branchName,
                    login.account->loginName, machineNumber(ctx, store.storeCode, a["machineId"])};
    // The agent is a sixth value that is present only when there is one; the array has five values
    // otherwise.
    if (!login.enterprise->agent.isEmpty())
        data.append(login.enterprise->agent);
    return reply(QStringLiteral("5"), QStringLiteral("登录成功"), data);
}

// The branch password may come as the code or, from a till that sends the values in their order, as the
// alias.
QJsonObject storeLogin(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused(QStringLiteral("2")); // "1" would tell the till to log in as a non-administrator
    const auto store = ctx.store.store(a["storeCode"]);
    if (!store)
        return reply(QStringLiteral("2"), QStringLiteral("门店不存在"));
    const QString given = a["aastrcode"].trimmed();
    const QString alias = a["storeAlias"].trimmed();
    // The test for an empty branch password must stay in front: without it, a request with no
    // password would equal the empty one and be let in. After that, one match is enough, in either
    // of the two arguments.
    if (store->branchPwd.isEmpty() || (given != store->branchPwd && alias != store->branchPwd))
        return reply(QStringLiteral("4"), QStringLiteral("门店密码错误"));
    QJsonArray data{store->storeName,    store->storeAlias,          store->storeCode,
                    store->enterpriseNo, store->webshopSerialNumber, store->branchName};
    const QList<Account> accounts = ctx.store.accounts(store->enterpriseNo);
    // A seventh value, left out when the enterprise has no account; the six before it keep their
    // positions either way.
    if (!accounts.isEmpty())
        data.append(accounts.front().loginName);
    return reply(QStringLiteral("0"), QStringLiteral("登录成功"), data);
}

// Needs only a known enterprise, no account. An enterprise without stores still gets "0", with an
// empty list.
QJsonObject queryStore(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused();
    const auto enterprise = ctx.store.enterprise(a["astrEnterpriseNo"]);
    if (!enterprise)
        return reply(QStringLiteral("1"), QStringLiteral("企业不存在"));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"),
                 storeRows(ctx.store.stores(enterprise->enterpriseNo)));
}

// Answers the same rows as queryStore, but only after the account's name and password have passed
// checkLogin, whose refusal is handed on unchanged.
QJsonObject queryStoreList(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused();
    const CheckedLogin login = checkLogin(ctx, a["astrEnterpriseNo"], a["loginName"], a["password"]);
    if (!login.account)
        return login.refusal;
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"),
                 storeRows(ctx.store.stores(login.enterprise->enterpriseNo)));
}

// The store's administrator account. The request carries no credential of the account, so its password is
// not handed out: the third value stays empty (the store keeps no digest to give either).
QJsonObject queryUserInfo(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrappName", "astrappPwd", ctx))
        return appRefused();
    // findStore also makes sure that the store belongs to the given enterprise, so the accounts
    // read below are those of the enterprise that was asked for.
    const StoreLookup found = findStore(ctx, a["enterpriseNo"], a["storeCode"]);
    if (!found.store)
        return found.refusal;
    const QList<Account> accounts = ctx.store.accounts(found.store->enterpriseNo);
    if (accounts.isEmpty())
        return reply(QStringLiteral("3"), QStringLiteral("门店没有登录账号"));
    // The empty third value keeps the array at three elements, so a reader that goes by position
    // still finds the first two.
    return reply(
        QStringLiteral("0"), QStringLiteral("查询成功"),
        QJsonArray{found.store->enterpriseNo, accounts.front().loginName, QString()});
}

// The web shop of a serial number. The request carries nothing but the number, so the web shop's password is
// not handed out: the third value stays empty.
QJsonObject getCompany(const CallArgs& a, HandlerContext& ctx)
{
    const auto store = ctx.store.storeByWebshop(a["GWebshopSerialNumber"]);
    if (!store)
        return reply(QStringLiteral("1"), QStringLiteral("网店不存在"));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"),
                 QJsonArray{store->webshopSerialNumber, store->webshopName, QString()});
}

} // namespace

// The keys are the method names of the calls and are matched exactly, upper and lower case
// included, so their uneven spelling has to stay. The handlers themselves are local to this source
// and are reached through the table.
void AddAccountHandlers(QHash<QString, Handler>& table)
{
    table.insert(QStringLiteral("validateEnterPriseName"), validateEnterPriseName);
    table.insert(QStringLiteral("validateMobile"), validateMobile);
    table.insert(QStringLiteral("enterPriseregister"), enterPriseregister);
    table.insert(QStringLiteral("checkAgentInfo"), checkAgentInfo);
    table.insert(QStringLiteral("queryUserList"), queryUserList);
    table.insert(QStringLiteral("userLoginNew"), userLoginNew);
    table.insert(QStringLiteral("storeLogin"), storeLogin);
    table.insert(QStringLiteral("queryStore"), queryStore);
    table.insert(QStringLiteral("queryStoreList"), queryStoreList);
    table.insert(QStringLiteral("queryUserInfo"), queryUserInfo);
    table.insert(QStringLiteral("getCompany"), getCompany);
}
