#pragma once

// One member as the cloud's member look-up returns it (35 values by position), the process-wide record of the
// last look-up, and the look-up itself.

#include "Currency.h"
#include "Result.h"

#include <QJsonValue>
#include <QString>

class TTransferInfoService;

struct TVipMemberData
{
    QString strVipNo;            // 0
    QString strCardNo;           // 1
    QString strVipName;          // 2
    QString strSex;              // 3
    Currency douSurplusMoney;    // 4 balance
    Currency douSurplusCredists; // 5 points, exact so that a charge can be checked against them
    int intLimitTime = 10;       // 6
    int intPasswordLimit = 10;   // 7 1: the card password must be entered
    QString strPassword;         // 8
    QString strTypeName;         // 9
    QString strValueCard;        // 10
    QString strDiscountCard;     // 11 "不能折扣", "固定折扣" or "浮动折扣"
    double douDiscountRate = 0;  // 12
    QString strCreditsCard;      // 13
    double douCreditsRate = 0;   // 14
    QString strUsetimeCard;      // 15
    int intUseTime = 0;          // 16
    int intValid = 1;            // 17 0: disabled
    QString strState;            // 18 "正常" when usable
    QString strValidUntil;       // 19
    QString strIdentityNo;       // 20
    QString strAddress;          // 21
    QString strPhone;            // 22
    QString strMobile;           // 23
    QString strBirthday;         // 24
    QString strHobby;            // 25
    QString strOperatePerson;    // 26
    QString strVipPrice;         // 27
    QString strSalesmanNo;       // 28
    QString strSalesmanName;     // 29
    QString strBirthDate;        // 30
    QString strOpenTime;         // 31
    QString strOpenStore;        // 32
    QString strRemark;           // 33
    QString strSpare;            // 34
};

// The member of the last look-up, read by the settlements and the member forms.
extern TVipMemberData GVipMember;
// "ok" once the card of the member step was charged or looked up with success.
extern QString GstrVipOk;

// Every text empty, every number 0, except the use limit and the password flag (10) and the enabled flag (1).
void ClearVipMember(TVipMemberData& member);
inline void ClearVipMember()
{
    ClearVipMember(GVipMember);
}

// Fills the record from one element of a look-up reply's data: 35 values, texts trimmed. Fewer values, or a
// number that is not one, is "服务器返回数据错误！" and leaves the record as it was.
[[nodiscard]] Result ParseVipMember(const QJsonValue& element, TVipMemberData& member);

// Looks a member up by card number, member number or mobile number. The record, or the text for the cashier:
// "服务器连接失败！" when no reply came, "服务器返回数据错误！" for a reply that cannot be read or holds no
// complete member, the reply's message when the cloud refuses.
[[nodiscard]] ResultOf<TVipMemberData> LookUpVipMember(TTransferInfoService& rio, const QString& cardNo,
                                                       const QString& vipNo,
                                                       const QString& mobile = QString());
