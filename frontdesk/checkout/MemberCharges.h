#pragma once

// The card side of a settlement: member payment rows of a bill charged to their cards in the cloud, each charge
// recorded on its payment row before and after the call, the member cache and card log rows the settlement
// writes, and the reversal of charged rows when the checkout is left unsettled.

#include "Currency.h"
#include "Result.h"
#include "VipMember.h"

#include <QList>
#include <QString>
#include <QStringList>

class TTransferInfoService;

// A member payment row: "会员积分抵现" or "会员卡(…)" with a member number. Any other row is never charged.
[[nodiscard]] bool IsMemberPaymentRow(const QString& paymentMethod, const QString& memberNo);

// One member payment row of the bill after its charge, with what the settlement's cache and log rows need.
struct MemberPaymentCharge {
    int zj = 0;
    QString memberNo;
    QString cardNo;
    QString memberName;
    QString cardType;
    QString paymentMethod;
    Currency paymentMoney;
    Currency memberIntegral;
    Currency balanceBefore;
    Currency balanceAfter;
    Currency pointsAfter;
    TVipMemberData member; // after the charge (or the earlier look-up moved by it)
};

struct MemberChargesDone {
    QList<MemberPaymentCharge> charges;  // every member payment row of the bill, in zj order
    QStringList notices;                  // card-type upgrade notices for the cashier
};

// The notice of a card that may move up to another type: before + member number + between + the new type.
struct UpgradeNoticeText {
    QString before = QStringLiteral("编号为");
    QString between = QStringLiteral("的卡类型可以升级为");
};
// The counter's wording of it.
UpgradeNoticeText CounterUpgradeNotice();

// Charges every member payment row of the bill not recorded charged (with machineNo: of that workstation only).
// Fails with the text for the cashier at the first refusal or failure; rows charged before it stay recorded
// charged and are skipped by the next call.
[[nodiscard]] ResultOf<MemberChargesDone> ChargeMemberPayments(TTransferInfoService& rio, const QString& oddNumbers,
                                                               const UpgradeNoticeText& upgrade = {},
                                                               const QString& machineNo = {});

// Inside the settlement's transaction: the member cache row of each charged member and one card log row per
// member payment row.
[[nodiscard]] Result WriteMemberLedger(const MemberChargesDone& done, const QString& oddNumbers);

// Leaving the checkout unsettled: every open row recorded charged is reversed in the cloud and deleted; a row
// whose reversal fails stays, and the failure names it. With machineNo only that workstation's rows.
[[nodiscard]] Result ReverseChargedOpenRows(TTransferInfoService& rio, const QString& oddNumbers,
                                            const QString& machineNo = {});

// One open row recorded charged is given back in the cloud and loses its record; the row stays, a plain row that
// the settlement charges anew. Nothing to do for a row not recorded charged.
[[nodiscard]] Result ReverseChargedRow(TTransferInfoService& rio, const QString& oddNumbers, int zj);
