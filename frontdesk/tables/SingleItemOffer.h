#pragma once

// Single-item offers on one bill line: a discount rate, a reduction, a gift, a new unit price and the return
// to the price at entry, each under its own right of the logged-in cashier; and the line the bill screen's
// "单品优惠" works on.

#include "DeskAccountData.h"
#include "Result.h"

#include <QString>

#include <optional>

namespace SingleItemText {
inline const QString NoDiscountRight = QStringLiteral("当前收款员没有折扣权限！");
inline const QString NoDiscountAllowed = QStringLiteral("菜品不允许打折！");
inline const QString RateRange = QStringLiteral("请输入1%到100%的折扣率！");
inline const QString DiscountQuestion = QStringLiteral("确定单品折扣吗?");
inline const QString NoReductionRight = QStringLiteral("当前收款员没有优惠权限！");
inline const QString NoReductionAllowed = QStringLiteral("菜品不允许优惠！");
inline const QString ReductionTooLarge = QStringLiteral("优惠金额太大！");
inline const QString ReductionQuestion = QStringLiteral("确定单品优惠吗?");
inline const QString ReductionLimit = QStringLiteral("优惠最高为99999");
inline const QString NoGiftRight = QStringLiteral("当前收款员没有赠送权限！");
inline const QString GiftQuestion = QStringLiteral("确定赠送该单品吗?");
inline const QString NoPriceRight = QStringLiteral("当前收款员没有变价权限！");
inline const QString PriceOfReturn = QStringLiteral("此单品已经退菜,不能改变单价！");
inline const QString PriceOfGift = QStringLiteral("此菜品已经赠送，不能变价！");
inline const QString PriceZero = QStringLiteral("新单价不能为零！");
inline const QString PriceQuestion = QStringLiteral("确定改变单价吗?");
inline const QString PriceLimit = QStringLiteral("菜品单价最高为99999");
inline const QString RestoreQuestion = QStringLiteral("确定要对本菜品执行原价吗?");
inline const QString PickOneLine = QStringLiteral("请选择单个菜品!");
inline const QString CancelGiftQuestion = QStringLiteral("此菜品已经赠送，要取消赠送吗？");
inline const QString ReturnedLine = QStringLiteral("已退菜不能进行单品优惠！");
inline const QString LineGone = QStringLiteral("此菜品已不在帐单上！");
inline const QString Caption = QStringLiteral("单品折扣优惠");
} // namespace SingleItemText

enum class TSingleItemAction
{
    Discount,
    Reduction,
    Gift,
    NewPrice,
    Restore
};

// The cashier's rights the actions need; 0 is no right. The restore needs none.
struct TOfferRights
{
    int Discount = 0;
    int Reduction = 0;
    int Gift = 0;
    int ChangePrice = 0;
};
// The rights of the logged-in cashier.
TOfferRights LoggedInOfferRights();

// One action with the text of its edit (empty for the gift and the restore).
struct TSingleItemRequest
{
    TSingleItemAction Action = TSingleItemAction::Discount;
    QString Text;
};

// The line's label in the dialog: "[" + ProductNo + "] " + ProductName.
QString SingleItemLabel(const TDeskAccountData& line);

// The refusal of the request on the line, before the cashier is asked: the right, the dish's own ban (its
// text begins with the label), the value typed, and an offer that would be larger than what the new discount
// or price leaves charged. Success when the question may be asked.
Result CheckSingleItemOffer(const TDeskAccountData& line, const TSingleItemRequest& request,
                            const TOfferRights& rights);
// The same check on the open line zj as it stands; a line no longer open is refused (LineGone).
Result CheckSingleItemOfferAt(qint64 zj, const TSingleItemRequest& request, const TOfferRights& rights);
// The line after the request (after CheckSingleItemOffer succeeded): discount and reduction by the line's
// money rules, the gift, the new price at the line's rate, the price at entry.
Result ApplySingleItemOffer(TDeskAccountData& line, const TSingleItemRequest& request);

// Checks and applies the request to the open line zj and writes its money columns in one transaction; the
// line as it stands then is checked, so a change made meanwhile is not overwritten blindly.
Result WriteSingleItemOffer(qint64 zj, const TSingleItemRequest& request, const TOfferRights& rights);

// The bill's one ticked line for "单品优惠": ticked, positive, open, not a set meal's head. Empty unless
// exactly one line qualifies.
ResultOf<std::optional<qint64>> SingleOfferCandidate(const QString& oddNumbers);
// Cancels the gift on the open line zj (its name loses the gift mark; it is charged again).
Result CancelLineGift(qint64 zj);

// While typing a rate: a text of three or more characters above 100 or below 1 is refused.
bool RateOverLimit(const QString& text);
