/*
 * Turns the cloud's answer to a member look-up into a typed record. LookUpVipMember sends the
 * query, reads the reply's envelope and hands the first row to ParseVipMember, which picks the
 * fields by position. The record is returned to the caller; GVipMember is not written by the
 * look-up, so whoever wants it filled has to assign it.
 */
#include "VipMember.h"

#include "transferInfoService.h"

#include <QJsonArray>

TVipMemberData GVipMember;
QString GstrVipOk;

namespace {

constexpr int MemberValues = 35;

bool isNothing(const QString& text)
{
    // CloudValueText writes a JSON null as the word null, so a missing value can arrive in either
    // form.
    return text.isEmpty() || text == u"null";
}

// The numbers of a member: nothing reads as 0, anything else has to be a number.
bool readMoney(const QString& text, Currency& out)
{
    if (isNothing(text)) {
        out = Currency();
        return true;
    }
    const auto value = Currency::parse(text);
    if (!value)
        return false;
    out = *value;
    return true;
}

bool readRate(const QString& text, double& out)
{
    // ok starts as true because the branch for nothing never sets it.
    bool ok = true;
    out = isNothing(text) ? 0.0 : text.toDouble(&ok);
    return ok;
}

bool readCount(const QString& text, int& out)
{
    bool ok = true;
    out = isNothing(text) ? 0 : text.toInt(&ok);
    return ok;
}

} // namespace

void ClearVipMember(TVipMemberData& member)
{
    member = TVipMemberData{};
    member.intLimitTime = 10;
    member.intPasswordLimit = 10;
    member.intUseTime = 0;
    member.intValid = 1;
}

Result ParseVipMember(const QJsonValue& element, TVipMemberData& member)
{
    const QStringList v = CloudTrimmedValues(element);
    if (!element.isArray() || v.size() < MemberValues)
        return Result::failure(CloudBadDataText());
    // Filled aside and copied over only once all numbers were read, so a bad row leaves the
    // caller's record whole. A value of nothing overwrites the defaults of m with 0: an empty
    // position 17 gives intValid 0, not 1.
    TVipMemberData m;
    const bool numbers = readMoney(v[4], m.douSurplusMoney) && readMoney(v[5], m.douSurplusCredists) &&
                         readCount(v[6], m.intLimitTime) && readCount(v[7], m.intPasswordLimit) &&
                         readRate(v[12], m.douDiscountRate) && readRate(v[14], m.douCreditsRate) &&
                         readCount(v[16], m.intUseTime) && readCount(v[17], m.intValid);
    if (!numbers)
        return Result::failure(CloudBadDataText());
    m.strVipNo = v[0];
    m.strCardNo = v[1];
    m.strVipName = v[2];
    m.strSex = v[3];
    m.strPassword = v[8];
    m.strTypeName = v[9];
    m.strValueCard = v[10];
    m.strDiscountCard = v[11];
    m.strCreditsCard = v[13];
    m.strUsetimeCard = v[15];
    m.strState = v[18];
    m.strValidUntil = v[19];
    m.strIdentityNo = v[20];
    m.strAddress = v[21];
    m.strPhone = v[22];
    m.strMobile = v[23];
    m.strBirthday = v[24];
    m.strHobby = v[25];
    m.strOperatePerson = v[26];
    m.strVipPrice = v[27];
    m.strSalesmanNo = v[28];
    m.strSalesmanName = v[29];
    m.strBirthDate = v[30];
    m.strOpenTime = v[31];
    m.strOpenStore = v[32];
    m.strRemark = v[33];
    m.strSpare = v[34];
    member = m;
    return Result::success();
}

ResultOf<TVipMemberData> LookUpVipMember(TTransferInfoService& rio, const QString& cardNo,
                                         const QString& vipNo, const QString& mobile)
{
    using Looked = ResultOf<TVipMemberData>;
    QString reply;
    if (!QueryOneVipMember(rio, cardNo, vipNo, mobile, reply))
        return Looked::failure(CloudConnectFailedText());
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return Looked::failure(CloudBadDataText());
    if (!parsed->succeeded())
        return Looked::failure(parsed->message);
    // toArray gives an empty array when data is missing or of another type, so one test covers
    // these and an empty list. Rows after the first are ignored.
    const QJsonArray rows = parsed->data.toArray();
    if (rows.isEmpty())
        return Looked::failure(CloudBadDataText());
    TVipMemberData member;
    ClearVipMember(member);
    if (Result read = ParseVipMember(rows.first(), member); !read)
        return read;
    return member;
}
