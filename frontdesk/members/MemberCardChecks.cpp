/*
 * Decides whether a card may undergo an operation by walking a short list of rules. rules() builds
 * the list, passes() tests one rule against the member, and CheckMemberCard turns the first
 * failure into the refusal text. Since later rules are not looked at, the order of a list decides
 * which text the cashier sees.
 */
#include "MemberCardChecks.h"

#include <QList>

namespace {

enum class TCheck
{
    StoredValue, // valueCard not "否"
    Enabled,     // valid not 0
    PointsCard,  // creditsCard not "否"
    State,       // state is the given word
};

struct TCardRule
{
    TCheck check;
    QString refusal; // %1: the card's state
    // Read only by the State check; the operations on a lost card replace it with "挂失".
    QString state = QStringLiteral("正常");
};

QList<TCardRule> rules(TCardOperation operation)
{
    // Shared by all the lists, though its place differs: a disabled card without stored value is
    // refused a top-up for the missing stored value, not for being disabled.
    const TCardRule enabled{TCheck::Enabled, QStringLiteral("此卡已经禁用！")};
    switch (operation) {
    case TCardOperation::TopUp:
        return {{TCheck::StoredValue, QStringLiteral("此卡不是储值卡,不能充值!")},
                enabled,
                {TCheck::State, QStringLiteral("此卡已经 %1 不能充值!")}};
    case TCardOperation::PointsReturn:
        return {enabled,
                {TCheck::PointsCard, QStringLiteral("此卡不是积分卡,不能返还!")},
                {TCheck::State, QStringLiteral("此卡已经%1 不能返还!")}};
    case TCardOperation::Refund:
        return {{TCheck::StoredValue, QStringLiteral("此卡不是储值卡,不能退款!")},
                enabled,
                {TCheck::State, QStringLiteral("此卡已经 %1 不能退款!")}};
    case TCardOperation::Cancel:
        return {enabled};
    case TCardOperation::ReportLoss:
        return {enabled, {TCheck::State, QStringLiteral("此卡已经 %1 不能再挂失!")}};
    case TCardOperation::UndoLoss:
        return {enabled, {TCheck::State, QStringLiteral("此卡未挂失,不能解挂!"), QStringLiteral("挂失")}};
    case TCardOperation::Replace:
        return {enabled, {TCheck::State, QStringLiteral("此卡未挂失,不能换卡!"), QStringLiteral("挂失")}};
    }
    return {};
}

bool passes(const TVipMemberData& m, const TCardRule& rule)
{
    switch (rule.check) {
    case TCheck::StoredValue:
        // Only the exact word "否" refuses; an empty or different text passes.
        return m.strValueCard != u"否";
    case TCheck::Enabled:
        return m.intValid != 0;
    case TCheck::PointsCard:
        return m.strCreditsCard != u"否";
    case TCheck::State:
        // Here the match must be exact the other way round, so an empty state fails.
        return m.strState == rule.state;
    }
    return false;
}

} // namespace

Result CheckMemberCard(const TVipMemberData& member, TCardOperation operation)
{
    // A top-up for an enabled stored-value card in state "挂失" passes two rules, fails the third
    // and returns "此卡已经 挂失 不能充值!". Texts without %1 skip arg(), which would log a warning for the
    // missing placeholder.
    for (const TCardRule& rule : rules(operation))
        if (!passes(member, rule))
            return Result::failure(rule.refusal.contains(u"%1") ? rule.refusal.arg(member.strState)
                                                                : rule.refusal);
    return Result::success();
}
