// The member cards: the look-up of one member and the consumption of a settlement.

#include "CloudHandlers.h"

#include <QJsonArray>

using namespace CloudReplies;

namespace {

// Position in Member::values, counted from 0. It agrees with the Names list of
// OneVipMemberCardAdd, where valid stands at 17 and state at 18, so a field put in earlier there
// shifts both constants.
constexpr int MemberValid = 17;
constexpr int MemberState = 18;

// Finds members by card number, member number or mobile, handing all three to the store as they
// arrived, and answers their rows. As in the other handlers here, code "0" is success, "1" no such
// card, "2" a refusal with its reason.
QJsonObject queryOnevipMember(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    // Either the store is set or the refusal is ready to send, so the test must come before
    // found.store is dereferenced.
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    // One element per member found: a mobile number may name several.
    const QList<Member> members =
        ctx.store.members(found.store->enterpriseNo, a["atrcardNo"], a["atrvipNo"], a["astrPhone"]);
    if (members.isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    QJsonArray data;
    // A member goes out as a bare array of its values with no field names, so the caller depends
    // on their order.
    for (const Member& m : members)
        data.append(QJsonArray::fromStringList(m.values));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"), data);
}

QJsonObject queryOnevipMemberNew(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrstoreCode"]);
    if (!found.store)
        return found.refusal;
    // Card and member number go before the person id, which is used only when both are blank. With
    // atrcardNo " " and atrvipNo "" the trimmed tests fail and membersByPerson is asked; with
    // either filled in, astrPersonID is ignored.
    const QString enterpriseNo = found.store->enterpriseNo;
    // The person id is the mobile or the identity number.
    const QList<Member> members =
        !a["atrcardNo"].trimmed().isEmpty() || !a["atrvipNo"].trimmed().isEmpty()
            ? ctx.store.members(enterpriseNo, a["atrcardNo"], a["atrvipNo"], QString())
            : ctx.store.membersByPerson(enterpriseNo, a["astrPersonID"]);
    if (members.isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    QJsonArray data;
    for (const Member& m : members)
        data.append(QJsonArray::fromStringList(m.values));
    return reply(QStringLiteral("0"), QStringLiteral("查询成功"), data);
}

// The card of a state change or replacement: by card number, else member number, else mobile number; a card
// number and a member number that name different members are refused.
struct CardLookup
{
    // Empty when the look-up was refused; only then does refusal hold a reply to send.
    std::optional<Member> member;
    QJsonObject refusal;
};

// Finds the one member an operation is to change and refuses disabled cards. With byCard false
// astrCardNo is left out of the look-up, as changeCardNo needs.
CardLookup cardOf(const CallArgs& a, const HandlerContext& ctx, const QString& enterpriseNo, bool byCard)
{
    const QString card = byCard ? a["astrCardNo"].trimmed() : QString();
    const QString vipNo = a["astrVipNo"].trimmed();
    // The mobile counts only when neither number was given. A mistyped card number with a correct
    // mobile therefore ends in "not found" instead of changing a card the caller did not name.
    std::optional<Member> m = ctx.store.member(enterpriseNo, card, vipNo, card.isEmpty() && vipNo.isEmpty()
                                                                           ? a["astrMobile"]
                                                                           : QString());
    if (!m)
        return {std::nullopt, reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"))};
    // With both numbers given, the member found must also bear the member number: a card of member
    // 0007 sent with astrVipNo 0008 is refused.
    if (!card.isEmpty() && !vipNo.isEmpty() && m->vipNo() != vipNo)
        return {std::nullopt, reply(QStringLiteral("2"), QStringLiteral("会员卡号与会员编号不符"))};
    // value() gives an empty text for a position past the end, so a row that is too short counts
    // as disabled instead of reading out of range.
    if (m->values.value(MemberValid) != u"1")
        return {std::nullopt, reply(QStringLiteral("2"), QStringLiteral("此卡已经禁用"))};
    return {m, {}};
}

// Reports a card lost, lifts the report or cancels the card. The operation word selects the
// required and the new state, and the member is saved only after both the card and its present
// state have passed.
QJsonObject lossCardNo(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    const QString operate = a["astroperate"].trimmed();
    // The state a card must have for the operation, and the state it gets.
    struct Change
    {
        QString from; // empty: any
        QString to;
    };
    // Loss needs a normal card and lifting needs a lost one, while cancelling takes any state. No
    // entry starts from 注销, so this method cannot bring a cancelled card back. Lifting a card in
    // state 正常 finds from = 挂失 and is refused.
    static const QHash<QString, Change> changes = {
        {QStringLiteral("挂失"), {QStringLiteral("正常"), QStringLiteral("挂失")}},
        {QStringLiteral("解挂"), {QStringLiteral("挂失"), QStringLiteral("正常")}},
        {QStringLiteral("注销"), {QString(), QStringLiteral("注销")}},
    };
    const auto change = changes.constFind(operate);
    if (change == changes.constEnd())
        return reply(QStringLiteral("2"), QStringLiteral("未知的操作：") + operate);
    CardLookup card = cardOf(a, ctx, found.store->enterpriseNo, true);
    if (!card.member)
        return card.refusal;
    Member m = *card.member;
    const QString state = m.values.value(MemberState);
    if (!change->from.isEmpty() && state != change->from)
        return reply(QStringLiteral("2"), QStringLiteral("此卡状态为") + state + QStringLiteral("，不能") + operate);
    m.values[MemberState] = change->to;
    if (!ctx.store.saveMember(m))
        return storeFailure();
    return reply(QStringLiteral("0"), operate + QStringLiteral("成功"));
}

// Gives a member a new card number in place of a lost card. The card must already be in state 挂失,
// for instance through lossCardNo, and returns to 正常 together with the new number.
QJsonObject changeCardNo(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    const QString newCard = a["astrCardNo"].trimmed();
    if (newCard.isEmpty())
        return reply(QStringLiteral("2"), QStringLiteral("新卡号不能为空"));
    // The number must be free within the enterprise before it is assigned, otherwise one card
    // number would name two members. The member's own present number is refused as well.
    if (ctx.store.member(found.store->enterpriseNo, newCard, QString(), QString()))
        return reply(QStringLiteral("2"), QStringLiteral("新卡号已经存在"));
    // The astrCardNo of this call is the new card: the member is named by number or mobile.
    CardLookup card = cardOf(a, ctx, found.store->enterpriseNo, false);
    if (!card.member)
        return card.refusal;
    Member m = *card.member;
    // Passing this test also proves that the row reaches position 18, so the two indexed writes
    // below stay in range.
    if (m.values.value(MemberState) != u"挂失")
        return reply(QStringLiteral("2"), QStringLiteral("此卡未挂失，不能换卡"));
    // Position 1 is the card number. Number and state go to the store in one saveMember call; the
    // member number at position 0 stays as it is.
    m.values[1] = newCard;
    m.values[MemberState] = QStringLiteral("正常");
    if (!ctx.store.saveMember(m))
        return storeFailure();
    return reply(QStringLiteral("0"), QStringLiteral("换卡成功"));
}

// Writes the state text the caller sends. Unlike lossCardNo it compares neither the present state
// nor a list of known words; the text only has to be non-blank.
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
    // Two levels of result: a failed result is a store failure, while a successful one holding
    // false means that no card matched.
    if (!changed)
        return storeFailure();
    if (!changed.value())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    return reply(QStringLiteral("0"), QStringLiteral("修改成功"));
}

// Passes a settlement to the store, which decides whether it is accepted and words the message.
// The card must be named by member or card number; a mobile is not considered.
QJsonObject vipConsume(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const StoreLookup found = findStore(ctx, a["astrEnterpriseNo"], a["astrStoreCode"]);
    if (!found.store)
        return found.refusal;
    if (a["astrVipNo"].trimmed().isEmpty() && a["astrCardNo"].trimmed().isEmpty())
        return reply(QStringLiteral("1"), QStringLiteral("会员卡不存在"));
    // The fields are matched by position. Member number and card number are both text, so swapping
    // them would still compile.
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

// Enters the handlers under the method names they answer to. QHash::insert replaces an equal key,
// so a later registration of the same name would take over.
void AddMemberHandlers(QHash<QString, Handler>& table)
{
    table.insert(QStringLiteral("queryOnevipMember"), queryOnevipMember);
    table.insert(QStringLiteral("queryOnevipMemberNew"), queryOnevipMemberNew);
    table.insert(QStringLiteral("lossCardNo"), lossCardNo);
    table.insert(QStringLiteral("changeCardNo"), changeCardNo);
    table.insert(QStringLiteral("vipConsume"), vipConsume);
    table.insert(QStringLiteral("updateVipMemberState"), updateVipMemberState);
}
