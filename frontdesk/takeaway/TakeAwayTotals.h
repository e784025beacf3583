#pragma once

// The counter sale's totals over its open lines (0 without lines), on the currency type, and the amount the
// pole display shows.

#include "BillScreen.h"
#include "Currency.h"
#include "Result.h"

#include <QString>

// RefreshTakeAwayTotals: money and paid-in by the shop's rounding, the offer as the difference of the two
// shown numbers.
ResultOf<TBillTotals> TakeAwayTotals(const QString& oddNumbers);
// RefreshMoneyAndpaidInNewTakeAway: the paid-in by the rounding of the login, the offer as the shop's
// rounding of the unrounded difference.
ResultOf<TBillTotals> TakeAwayTotalsByLogin(const QString& oddNumbers);

// The pole display's amount: the paid-in total with two decimals.
QString PoleAmountText(Currency paidIn);
// Its indicator code after an amount.
inline const QString PoleIndicatorAfterAmount = QStringLiteral("2");
