// The configuration downloads, the connection check, the business model and the cashier password.

#include "CloudHandlers.h"

#include <QJsonArray>

using namespace CloudReplies;

namespace {

// Every download that answers the rows kept for the store under its own name.
const char* const DownloadMethods[] = {
    "zzflConfig",       "zzdyjConfig", "dyjConfig",         "zzglConfig",      "ywyConfig",
    "skyConfig",        "fwyConfig",   "tclyConfig",        "jsxmConfig",      "fkfsConfig",
    "tcConfig",         "tcnrConfig",  "kwConfig",          "spConfig",        "dlConfig",
    "czspConfig",       "unitConfig",  "queryAllVipType",   "systemInfo",      "workstationInfo",
    "ordermachineInfo", "webServ",     "appOperateService", "queryAllOperate", "queryAllUser",
};

// The system parameters carry the business model (TakeawayMode) the store last chose.
constexpr int TakeawayModeValue = 16;

// The name a method is registered under also picks its kept rows, so one function serves the
// entries of DownloadMethods. The application check comes before the store look-up, and each
// refusal goes back without any rows.
QJsonObject download(const QString& method, const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    QJsonArray data;
    // Only systemInfo rows are overlaid, and only once a model is set; otherwise the kept value at
    // that position goes out as it is.
    const bool withModel = method == u"systemInfo" && !found.store->businessModel.isEmpty();
    for (QJsonArray row : ctx.store.configRows(found.store->storeCode, method)) {
        // A row needs at least 17 values to have a position 16; a shorter one is sent unchanged.
        // The loop works on a copy, so the model is written into the reply and not into the kept
        // rows.
        if (withModel && row.size() > TakeawayModeValue)
            row[TakeawayModeValue] = found.store->businessModel.toInt();
        data.append(row);
    }
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"), data);
}

// The parts are spelled astrAppName and astrpwd here, unlike in the other handlers of this table.
// They have to match the request, since a part that is not found reads as empty text.
QJsonObject connectionCheck(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    return reply(QStringLiteral("0"), QStringLiteral("连接成功"));
}

QJsonObject alterSystemParameter(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["GstrStoreCode"]);
    if (!found.store)
        return found.refusal;
    // The trimmed text is what is kept, so " 1 " is stored as "1" and a later systemInfo download
    // sends the number 1.
    const QString model = a["astrWmms"].trimmed();
    if (model != u"0" && model != u"1")
        return reply(QStringLiteral("3"), QStringLiteral("经营模式错误"));
    if (!ctx.store.setBusinessModel(found.store->storeCode, model))
        return storeFailure();
    return reply(QStringLiteral("0"), QStringLiteral("设置成功"));
}

// The cashier's password in the cashier rows (skyConfig: number, name, password digest, rights ...).
QJsonObject resetPassWD(const CallArgs& a, HandlerContext& ctx)
{
    constexpr int Number = 0;
    constexpr int Password = 2;
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    const QString method = QStringLiteral("skyConfig");
    const QList<QJsonArray> cashiers = ctx.store.configRows(found.store->storeCode, method);
    // The index matters as well as the row: replaceConfigRow() gets i, the row's position in the
    // list configRows() returned. The first row with the cashier's number decides the answer.
    for (int i = 0; i < cashiers.size(); ++i) {
        QJsonArray row = cashiers[i];
        // A row without a password position is passed over before its values are read.
        if (row.size() <= Password || row.at(Number).toString().trimmed() != a["aastrCashierNo"].trimmed())
            continue;
        // Case is ignored, so the digest "AB12" matches "ab12". The request has to send the old
        // password in the form the row keeps, as nothing is hashed here.
        if (row.at(Password).toString().trimmed().compare(a["astrCashierPwdOld"].trimmed(),
                                                          Qt::CaseInsensitive) != 0)
            return reply(QStringLiteral("4"), QStringLiteral("原密码错误"));
        if (a["astrCashierPwdNew"].trimmed().isEmpty())
            return reply(QStringLiteral("5"), QStringLiteral("新密码不能为空"));
        row[Password] = a["astrCashierPwdNew"].trimmed();
        if (!ctx.store.replaceConfigRow(found.store->storeCode, method, i, row))
            return storeFailure();
        return reply(QStringLiteral("0"), QStringLiteral("密码修改成功"));
    }
    // Reached when no row carries the number, which includes a store without cashier rows.
    return reply(QStringLiteral("3"), QStringLiteral("收款员不存在"));
}

} // namespace

void AddConfigHandlers(QHash<QString, Handler>& table)
{
    for (const char* name : DownloadMethods) {
        // The lambda captures this text by value, because it is called long after the loop has
        // ended.
        const QString method = QString::fromLatin1(name);
        table.insert(method,
                     [method](const CallArgs& a, HandlerContext& ctx) { return download(method, a, ctx); });
    }
    table.insert(QStringLiteral("connect"), connectionCheck);
    table.insert(QStringLiteral("alterSystemParameter"), alterSystemParameter);
    table.insert(QStringLiteral("resetPassWD"), resetPassWD);
}
