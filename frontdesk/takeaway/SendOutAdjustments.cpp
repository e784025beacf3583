/*
 * Links the send-out confirmation to the shared discount and surcharge routines. The caller keeps
 * the showing's discount and reduction and passes them in with every call; nothing is remembered
 * here between calls. Discount, reduction and undo build the same dialog rules, hand over that
 * state and return through fromDone, which takes the new state from the routine's answer. A
 * surcharge instead prepares a line, asks, and appends it. Every successful path ends in
 * DeliveryTotals, so the totals are fetched afresh even when nothing was applied.
 */
#include "SendOutAdjustments.h"

#include "CheckOutExtras.h"
#include "CheckOutTotals.h"
#include "DeliveryRecords.h"
#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

TDiscountState stateOf(const TShowingAdjustments& showing)
{
    // Only these two figures are carried over; whatever else TDiscountState holds keeps its
    // default.
    TDiscountState state;
    state.holderZk = showing.discount;
    state.holderYH = showing.reduction;
    return state;
}

ResultOf<TAdjustedTotals> totalsAfter(const QString& oddNumbers, bool applied,
                                      const TShowingAdjustments& showing)
{
    auto totals = DeliveryTotals(oddNumbers);
    if (!totals)
        return totals.result();
    return TAdjustedTotals{applied, showing, totals.value().money, totals.value().paidIn};
}

ResultOf<TAdjustedTotals> fromDone(const QString& oddNumbers, const ResultOf<TDiscountDone>& done,
                                   const TShowingAdjustments& before)
{
    // A failure is passed on before the state or the totals are touched, so the caller still holds
    // its old showing.
    if (!done)
        return done.result();
    TShowingAdjustments after = before;
    after.discount = done.value().state.holderZk;
    after.reduction = done.value().state.holderYH;
    return totalsAfter(oddNumbers, done.value().applied, after);
}

// Takes the highest number over all lines of the bill, settled ones included, because the query
// has no Checkout condition.
ResultOf<int> billWaterNo(const QString& oddNumbers)
{
    return GetFieldInteger(QStringLiteral("select max(WaterNo) as w from xsmx where OddNumbers = ?"),
                           {oddNumbers}, QStringLiteral("w"));
}

} // namespace

TDiscountDialog SendOutDiscountDialog(const QString& oddNumbers, std::function<bool(const QString&)> confirm)
{
    TDiscountDialog dialog;
    dialog.bill.oddNumbers = oddNumbers;
    // The limits count over the showing as a whole, which is why the callers must pass in what it
    // has already given.
    dialog.limitsPerOpening = true;
    dialog.lines = DiscountLines::Delivery;
    dialog.writeAfterDiscountPrice = true;
    dialog.discountDue = DueRounding::General;
    dialog.reductionDue = DueRounding::General;
    dialog.texts.reductionZero = QStringLiteral("优惠金额必须大于零！");
    dialog.confirm = std::move(confirm);
    return dialog;
}

ResultOf<TAdjustedTotals> GiveSendOutDiscount(const QString& oddNumbers, const TShowingAdjustments& showing,
                                              const QString& rateText,
                                              std::function<bool(const QString&)> confirm)
{
    const TDiscountDialog dialog = SendOutDiscountDialog(oddNumbers, std::move(confirm));
    return fromDone(oddNumbers,
                    GiveWholeBillDiscount(dialog, CashierDiscountRights(), stateOf(showing), rateText),
                    showing);
}

ResultOf<TAdjustedTotals> GiveSendOutReduction(const QString& oddNumbers, const TShowingAdjustments& showing,
                                               const QString& amountText,
                                               std::function<bool(const QString&)> confirm)
{
    const TDiscountDialog dialog = SendOutDiscountDialog(oddNumbers, std::move(confirm));
    return fromDone(oddNumbers,
                    GiveWholeBillReduction(dialog, CashierDiscountRights(), stateOf(showing), amountText),
                    showing);
}

ResultOf<TAdjustedTotals> UndoSendOutDiscounts(const QString& oddNumbers, const TShowingAdjustments& showing)
{
    // No question is handed over, so a caller that wants one must ask it before calling.
    const TDiscountDialog dialog = SendOutDiscountDialog(oddNumbers, {});
    return fromDone(oddNumbers, UndoOpeningDiscounts(dialog, stateOf(showing)), showing);
}

ResultOf<TAdjustedTotals> AddSendOutSurcharge(const TSendOutSurcharge& surcharge,
                                              const TShowingAdjustments& showing,
                                              std::function<bool(const QString&)> confirm)
{
    // Trimmed once, so that the water number, the new line and the totals all use the same bill
    // number.
    const QString odd = surcharge.oddNumbers.trimmed();
    auto waterNo = billWaterNo(odd);
    if (!waterNo)
        return waterNo.result();
    TSurchargeSite site;
    site.oddNumbers = odd;
    site.waterNo = waterNo.value();
    site.serialNumber = surcharge.tableNumber;
    site.deskName = surcharge.tableName;
    site.cashierNo = GstrCashierNo;
    site.cashierName = GstrCashierName;
    site.machineNo = GstrMachineNo;
    site.guestNumber = 1;
    site.remarks = DeliveryText::CounterSale;
    site.smallClass = DeliveryText::CounterSale;
    // Text that does not parse becomes a default Currency instead of a failure. Only a surcharge
    // by rate uses this base; one by amount ignores it.
    const Currency base = Currency::parse(surcharge.shownPaidIn.trimmed()).value_or(Currency());
    auto line = surcharge.byRate
                    ? PrepareSurchargeByPercentage(site, surcharge.itemText, surcharge.amountText, base)
                    : PrepareSurchargeByAmount(site, surcharge.itemText, surcharge.amountText);
    if (!line)
        return line.result();
    // The line is prepared before the question, so unusable input is refused without asking, and
    // declining returns before AppendSurchargeLine. An empty confirm counts as a yes.
    if (confirm && !confirm(ExtrasText::SurchargeQuestion))
        return totalsAfter(odd, false, showing);
    TDeskAccountData row = line.value();
    if (auto key = AppendSurchargeLine(row); !key)
        return key.result();
    // The showing goes back unchanged, since a surcharge alters neither its discount nor its
    // reduction; only the totals are new.
    return totalsAfter(odd, true, showing);
}
