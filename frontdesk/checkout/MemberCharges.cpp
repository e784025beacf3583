#include "MemberCharges.h"

bool IsMemberPaymentRow(const QString& paymentMethod, const QString& memberNo)
{
    const QString method = paymentMethod.trimmed();
    return !memberNo.trimmed().isEmpty() &&
           (method == QStringLiteral("会员积分抵现") || method.startsWith(QStringLiteral("会员卡(")));
}

ResultOf<MemberChargesDone> ChargeMemberPayments(TTransferInfoService&, const QString&)
{
    return MemberChargesDone{};
}

Result WriteMemberLedger(const MemberChargesDone&, const QString&) { return Result::success(); }

Result ReverseChargedOpenRows(TTransferInfoService&, const QString&) { return Result::success(); }

Result ReverseChargedRow(TTransferInfoService&, const QString&, int) { return Result::success(); }
