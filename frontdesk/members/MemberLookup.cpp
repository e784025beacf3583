/*
 * Looks a member up in the cloud and sorts the answer into one outcome with the text for the
 * cashier. LookUpMember calls, reads the reply and fills a local result; QueryVipMember wraps it
 * and is the one that writes the shared GVipMember.
 */
#include "MemberLookup.h"

#include "transferInfoService.h"

#include <QJsonArray>

namespace {

constexpr int ShownReplyChars = 200;

// Masks the full reply before cutting it to ShownReplyChars; cutting first would hand the masking
// a broken text.
TMemberLookup unreadable(const QString& prefix, const QString& reply)
{
    TMemberLookup out;
    out.outcome = TMemberLookupOutcome::Unreadable;
    // The reply may hold a member row: its password never reaches the screen.
    out.message = prefix + MaskedMemberRows(reply).left(ShownReplyChars);
    return out;
}

} // namespace

QString LookupUnreadablePrefix(bool fullWidthColon)
{
    return fullWidthColon ? QStringLiteral("查询失败：") : QStringLiteral("查询失败:");
}

QString NoMemberText()
{
    return QStringLiteral("无此会员！");
}

TMemberLookup LookUpMember(TTransferInfoService& rio, const TMemberQuery& query,
                           const QString& unreadablePrefix)
{
    QString reply;
    const bool called = query.call == TMemberCall::QueryOneVipMember
                            ? QueryOneVipMember(rio, query.cardNo, query.vipNo, query.personId, reply)
                            : QueryOneVipMemberNew(rio, query.cardNo, query.vipNo, query.personId, reply);
    // The default result already says NotReached and carries no message.
    if (!called || reply.trimmed().isEmpty())
        return {};
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return unreadable(unreadablePrefix, reply);
    TMemberLookup out;
    out.result = parsed->result;
    if (!parsed->succeeded()) {
        out.outcome = TMemberLookupOutcome::Refused;
        out.message = parsed->message;
        return out;
    }
    // Missing or null data counts as no rows and ends as NoMember, while an object or a text in
    // its place is unreadable.
    if (!parsed->data.isArray() && !parsed->data.isUndefined() && !parsed->data.isNull())
        return unreadable(unreadablePrefix, reply);
    const QJsonArray rows = parsed->data.toArray();
    if (rows.isEmpty()) {
        out.outcome = TMemberLookupOutcome::NoMember;
        out.message = NoMemberText();
        return out;
    }
    // Each row starts from a cleared record, so no field of an earlier row stays behind; one bad
    // row makes the whole reply unreadable.
    for (const QJsonValue& row : rows) {
        ClearVipMember(out.member);
        if (Result read = ParseVipMember(row, out.member); !read)
            return unreadable(unreadablePrefix, reply);
    }
    out.outcome = TMemberLookupOutcome::Found;
    return out;
}

TMemberLookup QueryVipMember(TTransferInfoService& rio, const TMemberQuery& query,
                             const QString& unreadablePrefix)
{
    ClearVipMember();
    TMemberLookup out = LookUpMember(rio, query, unreadablePrefix);
    if (out.found())
        GVipMember = out.member;
    return out;
}
