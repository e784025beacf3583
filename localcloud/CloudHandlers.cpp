/*
 * Looks up a call's values by name, gathers the handlers of five groups in one table, and builds
 * the replies they share. A handler receives the values and the context and answers a JSON object
 * with a result code, a message and, where needed, data.
 */
#include "CloudHandlers.h"

QString CallArgs::value(const QString& name) const
{
    // The first part with the name wins if it occurs twice. A missing part gives an empty string,
    // so handlers treat missing and empty alike.
    for (const auto& [partName, text] : m_parts)
        if (partName == name)
            return text;
    return QString();
}

const QHash<QString, Handler>& CloudHandlers()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        AddAccountHandlers(t);
        AddConfigHandlers(t);
        AddBusinessHandlers(t);
        AddMemberHandlers(t);
        AddMemberMoneyHandlers(t);
        return t;
    }();
    return table;
}

namespace CloudReplies {

QJsonObject reply(const QString& result, const QString& message)
{
    return QJsonObject{{QStringLiteral("result"), result}, {QStringLiteral("message"), message}};
}

QJsonObject reply(const QString& result, const QString& message, const QJsonValue& data)
{
    QJsonObject out = reply(result, message);
    out.insert(QStringLiteral("data"), data);
    return out;
}

QJsonObject appRefused(const QString& code)
{
    return reply(code, QStringLiteral("应用验证失败"));
}

QJsonObject storeFailure()
{
    return reply(QStringLiteral("9"), QStringLiteral("云端数据保存失败"));
}

bool appAccepted(const CallArgs& args, const char* nameParam, const char* pwdParam, const HandlerContext& ctx)
{
    return args[nameParam] == ctx.appName && args[pwdParam] == ctx.appName;
}

StoreLookup findStore(const HandlerContext& ctx, const QString& enterpriseNo, const QString& storeCode,
                      const QString& refusalCode)
{
    const auto enterprise = ctx.store.enterprise(enterpriseNo);
    if (!enterprise)
        return {std::nullopt, reply(refusalCode, QStringLiteral("企业不存在"))};
    auto store = ctx.store.store(storeCode);
    // A store of another enterprise gets the same answer as an unknown one.
    if (!store || store->enterpriseNo != enterprise->enterpriseNo)
        return {std::nullopt, reply(refusalCode, QStringLiteral("门店不存在"))};
    return {std::move(store), {}};
}

} // namespace CloudReplies
