// The card bookings of the member forms: a new card, top-up and gift, refund, points return.

#include "CloudHandlers.h"

#include "Currency.h"

using namespace CloudReplies;

namespace {

// Turns a booking result into the reply. The failure test must come first, since value() is
// meaningful only for a successful result. Unlike vipConsume, it passes on no card type for an
// upgrade.
QJsonObject answer(const ResultOf<ConsumptionOutcome>& outcome)
{
    if (!outcome)
        return storeFailure();
    if (!outcome.value().accepted)
        return reply(QStringLiteral("2"), outcome.value().message);
    return reply(QStringLiteral("0"), outcome.value().message);
}

// Needs only a known enterprise: no findStore here, and openStore goes to addMember as it was
// sent.
QJsonObject OneVipMemberCardAdd(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const auto enterprise = ctx.store.enterprise(a["astrEnterpriseNo"]);
    if (!enterprise)
        return reply(QStringLiteral("2"), QStringLiteral("企业不存在"));
    // The order is the contract with the store: the 34 texts are passed without their names.
    // cardNo at 1, valid at 17 and state at 18 are the positions the member handlers read and
    // write, so new names belong at the end.
    static const char* const Names[] = {
        "vipNo",        "cardNo",        "vipname",       "sex",         "surplusMoney", "surplusCredists",
        "limitTime",    "passwordLimit", "Password",      "typeName",    "valueCard",    "discountCard",
        "discountRate", "creditsCard",   "creditsRate",   "usetimeCard", "useTime",      "valid",
        "state",        "validUntil",    "identityNo",    "address",     "phone",        "mobile",
        "birthday",     "hobby",         "operatePerson", "vipPrice",    "salesmanNo",   "salesmanName",
        "birthDate",    "openTime",      "openStore",     "remark"};
    QStringList values;
    for (const char* name : Names)
        values.append(a[name]);
    // openStore and operatePerson travel twice, inside values and as arguments of their own.
    return answer(ctx.store.addMember(enterprise->enterpriseNo, a["openStore"], values, a["operatePerson"]));
}

// Books a top-up and its gift as one recharge. This call names its credentials, enterprise and
// store differently from the other handlers here, so the keys cannot be copied between them.
QJsonObject vipMemberRechargeAndDonate(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "GstrAppName", "Gstrpwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["GstrEnterpriseNo"], a["storeCode"]);
    if (!found.store)
        return found.refusal;
    // Both amounts are parsed before anything is booked, so a gift that is not a number refuses
    // the top-up too. A deposit of 100 with a gift of 20 becomes a single booking of 120, which no
    // longer shows the split.
    const auto deposit = Currency::parse(a["depositMoney"].trimmed());
    const auto gift = Currency::parse(a["consumMoney"].trimmed());
    if (!deposit || !gift)
        return reply(QStringLiteral("2"), QStringLiteral("金额不是数字"));
    // The gift arrives as consumMoney, beside the top-up.
    return answer(
        ctx.store.bookCard(CardBookingKind::Recharge,
                           {found.store->enterpriseNo, found.store->storeCode, a["astrvipNo"].trimmed(),
                            a["astrscardNo"].trimmed(), (*deposit + *gift).toText(), QString(),
                            a["operate"].trimmed(), a["operatePerson"].trimmed(), QString()}));
}

// Books money back. The operation text is fixed here instead of taken from the caller, and the
// points field stays empty.
QJsonObject Refund(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    // Without either number there is no card to book on, so the call ends before the store is
    // asked.
    if (a["astrVipNo"].trimmed().isEmpty() && a["astrCardNo"].trimmed().isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    return answer(ctx.store.bookCard(
        CardBookingKind::Refund, {found.store->enterpriseNo, found.store->storeCode, a["astrVipNo"].trimmed(),
                                  a["astrCardNo"].trimmed(), a["astrMoney"], QString(),
                                  QStringLiteral("退款"), a["astrOperatePerson"].trimmed(), QString()}));
}

// The counterpart of Refund for points: the money field stays empty and astrgetCredists fills the
// points field, while the operation text comes from the caller.
QJsonObject vipMemberRestore(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    if (a["astrVipNo"].trimmed().isEmpty() && a["astrCardNo"].trimmed().isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    return answer(
        ctx.store.bookCard(CardBookingKind::Restore,
                           {found.store->enterpriseNo, found.store->storeCode, a["astrVipNo"].trimmed(),
                            a["astrCardNo"].trimmed(), QString(), a["astrgetCredists"],
                            a["astroperate"].trimmed(), a["astroperatePerson"].trimmed(), QString()}));
}

} // namespace

// These names differ from those of AddMemberHandlers, so the two may fill the same table in either
// order.
void AddMemberMoneyHandlers(QHash<QString, Handler>& table)
{
    table.insert(QStringLiteral("OneVipMemberCardAdd"), OneVipMemberCardAdd);
    table.insert(QStringLiteral("vipMemberRechargeAndDonate"), vipMemberRechargeAndDonate);
    table.insert(QStringLiteral("Refund"), Refund);
    table.insert(QStringLiteral("vipMemberRestore"), vipMemberRestore);
}
