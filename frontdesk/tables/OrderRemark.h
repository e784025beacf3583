#pragma once

// The whole-order remark: one text in OrderRemarks on the open lines of a bill.

#include "Result.h"

#include <QString>

namespace OrderRemarkText {
inline const QString AllSent = QStringLiteral("已下单不能进行整单备注！");
} // namespace OrderRemarkText

// True when the bill has open lines at the table that were not sent to the kitchen.
ResultOf<bool> BillHasUnsentOpenLinesAtDesk(const QString& serialNumber, const QString& oddNumbers);

// The remark on every open line of the bill; with unsentOnly (the bill screen) only on lines not sent yet.
Result WriteOrderRemarks(const QString& oddNumbers, const QString& remark, bool unsentOnly);
