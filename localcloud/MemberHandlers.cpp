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
    // One element per member found: a mobile number may name several.
    const QList<Member> members =
        ctx.store.members(found.store->enterpriseNo, a["atrcardNo"], a["atrvipNo"], a["astrPhone"]);
    if (members.isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    QJsonArray data;
    for (const Member& m : members)
        data.append(QJsonArray::fromStringList(m.values));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"), data);
}

QJsonObject updateVipMemberState(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    if (a["astrState"].trimmed().isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("状态不能为空"));
    if (a["astrVipNo"].trimmed().isEmpty() && a["astrCardNo"].trimmed().isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    const auto changed = ctx.store.setMemberState(found.store->enterpriseNo, a["astrVipNo"], a["astrCardNo"],
                                                  a["astrState"]);
    if (!changed)
        return storeFailure();
    if (!changed.value())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    return reply(QStringLiteral("0"), QStringLiteral("修改成功"));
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
    table.insert(QStringLiteral("updateVipMemberState"), updateVipMemberState);
}
