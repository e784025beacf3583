/*
 * Gets both kinds of totals from BillTotals, told apart by one rule flag each, and formats the
 * pole amount.
 */
#include "TakeAwayTotals.h"

ResultOf<TBillTotals> TakeAwayTotals(const QString& oddNumbers)
{
    return BillTotals(oddNumbers.trimmed(), TTotalsRule{.ReductionOfShown = true});
}

ResultOf<TBillTotals> TakeAwayTotalsByLogin(const QString& oddNumbers)
{
    return BillTotals(oddNumbers.trimmed(), TTotalsRule{.PaidInByLogin = true});
}

QString PoleAmountText(Currency paidIn)
{
    return paidIn.toString(2);
}
