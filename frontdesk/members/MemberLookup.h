#pragma once

// The one member look-up behind every member form: by card, member number or mobile (person id), through
// queryOnevipMember or queryOnevipMemberNew, read into GVipMember.

#include "VipMember.h"

#include <QString>

class TTransferInfoService;

enum class TMemberCall
{
    QueryOneVipMember,    // card, member number, mobile
    QueryOneVipMemberNew, // card, member number, person id (mobile or identity number)
};

// Exactly one of the three is normally filled.
struct TMemberQuery
{
    TMemberCall call = TMemberCall::QueryOneVipMember;
    QString cardNo;
    QString vipNo;
    QString personId; // the mobile number of the first call, the person id of the second
};

enum class TMemberLookupOutcome
{
    Found,      // the member is in the record
    NotReached, // the call failed or the reply was empty: nothing is said
    Unreadable, // not a reply, a short row, a balance or points that are not numbers
    Refused,    // result not "0": the reply's message
    NoMember,   // result "0" without rows
};

struct TMemberLookup
{
    TMemberLookupOutcome outcome = TMemberLookupOutcome::NotReached;
    QString result;  // the reply's result as text ("1": the cloud knows no such card)
    QString message; // what the cashier is shown; empty when found or not reached
    TVipMemberData member;

    bool found() const { return outcome == TMemberLookupOutcome::Found; }
    // The cloud answered, readably, that it knows no such card (the replacement's new-card check).
    bool unknownCard() const { return outcome == TMemberLookupOutcome::Refused && result == u"1"; }
};

// The prefix of an unreadable reply's message: most forms "查询失败:", some the full-width "查询失败：".
QString LookupUnreadablePrefix(bool fullWidthColon = false);
// "无此会员！": the cloud found no row.
QString NoMemberText();

// Calls and reads; with several rows the last is the member. Changes no process-wide value.
[[nodiscard]] TMemberLookup LookUpMember(TTransferInfoService& rio, const TMemberQuery& query,
                                         const QString& unreadablePrefix = LookupUnreadablePrefix());

// QueryVipMember of the member forms: the earlier member is cleared first, so that a failed look-up never
// leaves it to act on; GVipMember holds the member only when found.
[[nodiscard]] TMemberLookup QueryVipMember(TTransferInfoService& rio, const TMemberQuery& query,
                                           const QString& unreadablePrefix = LookupUnreadablePrefix());
