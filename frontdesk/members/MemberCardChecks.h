#pragma once

// The card checks of the member forms, one table: which card an operation accepts, in the form's order.

#include "Result.h"
#include "VipMember.h"

enum class TCardOperation
{
    TopUp,        // stored-value, enabled, "正常"
    PointsReturn, // enabled, points card, "正常"
    Refund,       // stored-value, enabled, "正常"
    Cancel,       // enabled
    ReportLoss,   // enabled, "正常"
    UndoLoss,     // enabled, "挂失"
    Replace,      // enabled, "挂失"
};

// Success when the operation may go out for the card; else the form's refusal text.
[[nodiscard]] Result CheckMemberCard(const TVipMemberData& member, TCardOperation operation);
