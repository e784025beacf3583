#pragma once

// The price changes of the send-out confirmation, over the open lines of the bill it sends out: the
// whole-order discount and reduction (the checkout's, with the delivery's lines and limits for the showing as
// a whole), the undo of the showing's discounts, and the surcharges.

#include "Currency.h"
#include "Result.h"
#include "WholeBillDiscount.h"

#include <QString>

namespace AdjustText {
inline const QString UndoQuestion = QStringLiteral("确定暂不送出吗?");
} // namespace AdjustText

// This showing's applied discount (labzk, a product of fractions) and reduction (labyh).
struct TShowingAdjustments
{
    double discount = 1;
    Currency reduction;
};

// The bill's totals after a change, as edys and edss show them.
struct TAdjustedTotals
{
    bool applied = false; // false: the cashier declined
    TShowingAdjustments showing;
    Currency money;
    Currency paidIn;
};

// The discount rules of the delivery: the texts of the send-out dialog, its question route.
TDiscountDialog SendOutDiscountDialog(const QString& oddNumbers, std::function<bool(const QString&)> confirm);

// bzdzkClick: the rate in percent (empty: 100); the cashier's lowest rate limits the product of the showing's
// discounts.
ResultOf<TAdjustedTotals> GiveSendOutDiscount(const QString& oddNumbers, const TShowingAdjustments& showing,
                                              const QString& rateText,
                                              std::function<bool(const QString&)> confirm);
// bzdyhClick: the showing's reductions together stay within the cashier's largest reduction; refused at 90 %
// of the shown amount to collect.
ResultOf<TAdjustedTotals> GiveSendOutReduction(const QString& oddNumbers, const TShowingAdjustments& showing,
                                               const QString& amountText,
                                               std::function<bool(const QString&)> confirm);
// bqxClick after its question: every discount of the showing is taken back; the reductions stay.
ResultOf<TAdjustedTotals> UndoSendOutDiscounts(const QString& oddNumbers, const TShowingAdjustments& showing);

// Where a surcharge line of the bill goes: its own water number, the counter's table captions.
struct TSendOutSurcharge
{
    QString oddNumbers;
    QString tableNumber; // labzh
    QString tableName;   // labzm
    QString itemText;    // the chosen entry of combjs
    QString amountText;  // edjsje, or edjsbl for a surcharge by rate
    QString shownPaidIn; // edss, the base of a rate
    bool byRate = false;
};
// bjsxmClick and bjsblClick: the checks before the question, the question, then one line appended.
ResultOf<TAdjustedTotals> AddSendOutSurcharge(const TSendOutSurcharge& surcharge,
                                              const TShowingAdjustments& showing,
                                              std::function<bool(const QString&)> confirm);
