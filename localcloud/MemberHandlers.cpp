// The member cards: the look-up of one member and the consumption of a settlement.

#include "CloudHandlers.h"

#include <QJsonArray>

using namespace CloudReplies;

namespace {

QJsonObject queryOnevipMember(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    const auto member =
        ctx.store.member(found.store->enterpriseNo, a["atrcardNo"], a["atrvipNo"], a["astrPhone"]);
    if (!member)
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"),
                 QJsonArray{QJsonArray::fromStringList(member->values)});
}

QJsonObject vipConsume(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    if (a["astrVipNo"].trimmed().isEmpty() && a["astrCardNo"].trimmed().isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    const auto outcome = ctx.store.consume({found.store->enterpriseNo, found.store->storeCode,
                                            a["astrVipNo"].trimmed(), a["astrCardNo"].trimmed(),
                                            a["astrMoney"], a["astrGetCredists"], a["astrOperate"].trimmed(),
                                            a["astrOperatePerson"].trimmed(), a["strOddNumbers"].trimmed()});
    if (!outcome)
        return storeFailure();
    if (!outcome.value().accepted)
        return reply(QStringLiteral("2"), outcome.value().message);
    // data names the card type the card may be upgraded to, empty when none.
    return reply(QStringLiteral("0"), outcome.value().message, outcome.value().upgradeTo);
}

} // namespace

void AddMemberHandlers(QHash<QString, Handler>& table)
{
    table.insert(QStringLiteral("queryOnevipMember"), queryOnevipMember);
    table.insert(QStringLiteral("vipConsume"), vipConsume);
}
