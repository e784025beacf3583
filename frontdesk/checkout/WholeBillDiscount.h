#pragma once

// The whole-bill discount, reduction and forced discount of a checkout dialog, and the lowering of the bill's
// member-card payments that a discount leaves above the new amount due. Each writes the bill's open lines
// (and, for a table, its row's accumulated values) in one transaction. What differs between the dialogs (the
// table row, the rounding of the due, the texts, how a question is asked) comes in as parameters.

#include "CheckOutTotals.h"
#include "Currency.h"
#include "Result.h"

#include <QString>

#include <functional>

class TTransferInfoService;

// The texts of the discount tab; the dine-in dialog's unless a dialog brings its own.
struct TDiscountTexts
{
    QString noDiscountRight = QStringLiteral("当前收款员没有折扣权限！");
    QString discountLimit = QStringLiteral("     折扣率不能超过当前收款员允许的最大折扣，") +
                            QStringLiteral("\n\r") +
                            QStringLiteral("     请到系统后台人员设置--收款员设置中修改！");
    QString rateRange = QStringLiteral("请输入1%到100%的折扣率！");
    QString discountQuestion = QStringLiteral("确定要整单折扣吗?");
    QString discountDone = QStringLiteral("折扣完成！");
    QString noReductionRight = QStringLiteral("当前收款员没有优惠权限！");
    QString reductionLimit = QStringLiteral("优惠金额大于当前收款员允许的最大优惠金额！");
    QString reductionZero = QStringLiteral("优惠金额不能为零！");
    QString reductionTooLarge = QStringLiteral("优惠金额太大，无法完成！");
    QString reductionQuestion = QStringLiteral("确定要整单优惠吗?");
    QString reductionDone = QStringLiteral("整单优惠完成！");
    QString alreadyDiscounted = QStringLiteral("整单已经打折，不能再次打折!");
    QString alreadyReduced = QStringLiteral("已经整单优惠不能再整单折扣，必须先折扣后优惠！");
    QString forcedDone = QStringLiteral("强制折扣完成！");
};

// The fast-food and delivery dialogs' wording of them.
TDiscountTexts CounterDiscountTexts();

// The signed-in cashier's rights: sky.Discount, sky.DiscountYH, sky.MaxDiscount, sky.MaxDiscountYH.
struct TDiscountRights
{
    int discount = 0;
    int discountYH = 0;
    double maxDiscount = 0; // the lowest price factor the cashier may reach
    double maxDiscountYH = 0;
};
TDiscountRights CashierDiscountRights();

// Which rounding gives the amount due a dialog shows.
enum class DueRounding
{
    Record,
    General
};

// Which lines a dialog's discount and reduction change.
enum class DiscountLines
{
    // Discount: discountable lines not returned in part, no gift or return. Reduction: the same lines with a
    // PaidIn above 0, the first of them taking the rest.
    Checkout,
    // Discount: discountable lines with a PaidIn, no gift. Reduction: every open line, the first line with the
    // largest PaidIn taking the rest.
    Delivery
};

// How one dialog gives its discounts.
struct TDiscountDialog
{
    TCheckOutBill bill;
    // The table whose row keeps the bill's accumulated factor and reduction (the dine-in dialog): the
    // cashier's limits cover the bill as a whole and the row is written with the lines. Empty: each discount
    // is limited alone and no table row is written.
    QString tableRow;
    // Without a table row: the limits cover this opening's discounts together (the product of holderZk) and
    // its reductions together (holderYH).
    bool limitsPerOpening = false;
    DiscountLines lines = DiscountLines::Checkout;
    bool writeAfterDiscountPrice = false; // the discount (not the forced one) also sets AfterDiscountPrice
    DueRounding discountDue = DueRounding::Record;
    DueRounding reductionDue = DueRounding::Record;
    TDiscountTexts texts;
    // Asks the cashier a question; false stops.
    std::function<bool(const QString&)> confirm;
};

// The bill's accumulated values (the table record's douCurDiscounted and douCurDiscountYHed) and this
// opening's holders (lblZk, lblYH).
struct TDiscountState
{
    double curDiscounted = 1;
    Currency curDiscountYHed;
    double holderZk = 1;
    Currency holderYH;
};

struct TDiscountDone
{
    bool applied = false; // false: the cashier declined the question or the authorisation
    TDiscountState state;
    Currency money; // the open lines' Money, general rounding
    Currency due;   // the amount due after it
    // The bill's open member-card payments exceed the new due: lower them by cardExcess (bskcl).
    bool lowerCardPayments = false;
    Currency cardExcess;
};

// The whole-bill discount (btnZdzkClick): the rate in percent (empty: 100), limited by the cashier's right
// and lowest factor, multiplies every discountable open line. Refusals carry the dialog's text.
ResultOf<TDiscountDone> GiveWholeBillDiscount(const TDiscountDialog& dialog, const TDiscountRights& rights,
                                              const TDiscountState& state, const QString& rateText);

// The whole-bill reduction (btnZdyhClick): the amount is shared over the open lines that take a share (not
// returned in part, no gift or return), in zj order, in proportion to their own PaidIn; the first of them
// takes the rest, and no line goes below 0. Refused when the amount is not below what those lines cost.
ResultOf<TDiscountDone> GiveWholeBillReduction(const TDiscountDialog& dialog, const TDiscountRights& rights,
                                               const TDiscountState& state, const QString& amountText);

// Takes back every discount of this opening (holderZk below 1) from the discountable lines with a PaidIn,
// AfterDiscountPrice included; the reductions stay. Nothing is written when no discount was given.
ResultOf<TDiscountDone> UndoOpeningDiscounts(const TDiscountDialog& dialog, const TDiscountState& state);

// The forced discount (bqzzkClick): no right, no limit, no question, but an administrator: authorise shows
// the authorisation and says whether it accepted one (GintForcedDiscountAuthorised is cleared after it).
// Refused after a discount or a reduction of this opening.
ResultOf<TDiscountDone> GiveForcedDiscount(const TDiscountDialog& dialog, const TDiscountState& state,
                                           const QString& rateText, const std::function<bool()>& authorise);

// The open member-card payments ("会员卡…") of the bill, in zj order, lowered by excess in all (bskclClick);
// a row the settlement has already charged to its card is given back in the cloud first, and a giving back
// that fails stops before anything is lowered. With a machine number only that workstation's rows (a delivery).
Result LowerCardPayments(TTransferInfoService& rio, const QString& oddNumbers, Currency excess,
                         const QString& machineNo = {});
