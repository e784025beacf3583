#pragma once

// The member tab of the checkout dialogs without widgets: the look-up of a swiped card or a mobile number
// with the card checks, the card password, the confirm that applies the card's benefits to the open bill and
// books the member payment rows, and the lowering of the card payments after a discount. What differs between
// the dine-in, fast-food and delivery dialogs comes in as plain values.

#include "Currency.h"
#include "Result.h"
#include "VipMember.h"

#include <QChar>
#include <QString>
#include <QStringList>

class TTransferInfoService;
struct TLstvData;

namespace MemberText {
inline const QString NoSwipeRight = QStringLiteral("当前收款员没有刷卡权限！");
inline const QString NoMobileLookUp = QStringLiteral("不允许会员无卡消费，请到后台参数设置中配置！");
inline const QString LookUpFailed = QStringLiteral("查询失败：");
inline const QString StateUpdateFailed = QStringLiteral("状态修改失败");
inline const QString UsedUp = QStringLiteral("此卡已经用尽！");
inline const QString Expired = QStringLiteral("此卡已经过期！");
inline const QString Disabled = QStringLiteral("此卡已经禁用！");
inline const QString EmptyPassword = QStringLiteral("密码不能为空！");
inline const QString WrongPassword = QStringLiteral("密码错误！");
inline const QString SwipeFirst = QStringLiteral("请先刷卡！");
inline const QString EnterPassword = QStringLiteral("请输入密码！");
inline const QString PasswordThenEnter = QStringLiteral("请输入密码后回车！");
inline const QString UsesSpent = QStringLiteral("当前会员卡使用次数已用完！");
inline const QString PointsAboveCard = QStringLiteral("积分抵现金额不能大于卡内积分！");
inline const QString PointsAboveDue = QStringLiteral("积分抵现金额不能大于实收金额！");
inline const QString ConfirmQuestion = QStringLiteral("确定会员刷卡结账吗?");
inline const QString CancelQuestion = QStringLiteral("确定取消刷卡吗?");
inline const QString NoFingerprint = QStringLiteral("指纹功能未启用！");
inline const QString UsedUpState = QStringLiteral("用尽");
inline const QString ExpiredState = QStringLiteral("过期");
inline const QString UsableState = QStringLiteral("正常");
inline const QString Yes = QStringLiteral("是");
inline const QString FixedDiscount = QStringLiteral("固定折扣");
inline const QString PointsAsCashMethod = QStringLiteral("会员积分抵现");
inline const QString MemberPriceMode = QStringLiteral("会员价");
// "此卡已经" + state + " 不能再使用！"
QString NotUsable(const QString& state);
// "即将扣除" + points + "积分进行抵现！"
QString PointsCut(Currency points);
// "会员卡(" + card type + ")"
QString CardMethod(const QString& cardType);
} // namespace MemberText

// The keys the card and mobile entries take: Backspace, Enter, Esc, the digits and the codes 65 to 122.
[[nodiscard]] bool SwipeKeyAccepted(QChar key);
// The keys of the points entry: Backspace, Enter, Esc and the digits.
[[nodiscard]] bool PointsKeyAccepted(QChar key);

// The swipe right of the signed-in cashier (GintBrushCard).
[[nodiscard]] Result CheckSwipeRight();
// The fingerprint button: NoFingerprint while the reader is not in use, else the swipe right.
[[nodiscard]] Result CheckFingerprint();

// What the cashier entered on the tab.
struct TMemberSwipe
{
    bool byMobile = false;
    QString cardEntry;   // Edsk
    QString mobileEntry; // edtMobile
};

// How a look-up ended.
enum class TSwipeStep
{
    Stopped,  // nothing looked up (an empty entry, or the mobile look-up not allowed); the entries stay
    Refused,  // the look-up or a card check refused: the entries and the member number shown are emptied
    Password, // the card passed its checks and asks for its password
    Accepted  // the member is accepted
};

struct TSwipeOutcome
{
    TSwipeStep step = TSwipeStep::Stopped;
    QStringList messages; // shown in this order
};

// The look-up of the tab (Enter in the card or mobile entry): GstrSwipedCardNo from the trimmed card entry
// (empty by mobile), the member asked of the cloud, the last member of the reply kept in GVipMember, then the
// card checks in their order (used up and expired also set the card's state in the cloud). A reply with
// result "0" that holds no member, or a member of fewer than 35 values, is refused with
// "服务器返回数据错误！" and changes no state. A member passing the checks becomes GstrSwipedVipNo.
TSwipeOutcome SwipeMember(TTransferInfoService& rio, const TMemberSwipe& swipe);

// The card checks of a member found (used up, expired, disabled, not usable), today as 'yyyy-MM-dd'.
TSwipeOutcome CheckSwipedCard(TTransferInfoService& rio, const TVipMemberData& member, const QString& today);

// The card password against GVipMember (Enter in the password entry); the fast-food and delivery dialogs trim
// the entry first. Never kept, logged or shown.
[[nodiscard]] Result CheckCardPassword(const QString& typed, bool trimmed);

// The tab as the confirm finds it.
struct TMemberTabState
{
    QString shownVipNo;               // Edhybh
    bool passwordOutstanding = false; // pask and pamm both visible
    QString typedPassword;            // edmm
    QString pointsEntry;              // edjfdx
};

// What differs between the dialogs at the confirm.
struct TMemberConfirmSite
{
    QString oddNumbers;
    QString rowDeskNo; // DeskNo of the member rows (the table; empty for a delivery)
    bool fixedDiscountOnAllLines =
        false;                 // fast-food and delivery: every open line with money, gifts included
    bool coveredRule = true;   // dine-in: points covering the bill book no card and no points-only row
    TLstvData* desk = nullptr; // dine-in: the nothing-to-pay case adds to the table's CurDiscountYHed
    bool stepLog = false;      // dine-in: the "Card---:--" lines of the checkout log
    // A delivery: only the lines and payment rows of this workstation, and paid is every row of it, settled
    // ones included (an online order's prepayment). Empty: every workstation.
    QString machineNo;
};

// The checks before the confirm's question: SwipeFirst, EnterPassword or PasswordThenEnter, UsesSpent, and,
// with points as cash allowed and points entered, PointsAboveCard and PointsAboveDue. Gives the points
// entered.
[[nodiscard]] ResultOf<Currency> CheckMemberConfirm(const TMemberConfirmSite& site,
                                                    const TMemberTabState& tab, const TVipMemberData& member);

struct TMemberConfirmed
{
    double factor = 1;  // the fixed discount applied now (1: none)
    Currency points;    // the points booked as cash
    Currency cardMoney; // the card payment
    bool covered = false;
    Currency money; // the open lines' Money and PaidIn after the fixed discount (general rounding)
    Currency paidIn;
    Currency paid;       // the open payment rows, rounded
    QStringList notices; // the points cut to what was still open
};

// The confirm after the question, in one transaction: member prices (Number × (member price + add-on), the
// line's own discount rate kept), the fixed discount when the bill holds none yet, the nothing-to-pay case
// (each line's rest booked as its reduction and added to the table's CurDiscountYHed), the points as cash
// capped at what is still open after the other payments, the card payment up to the balance, the points-only
// row. The payment rows carry GstrSwipedVipNo and GstrSwipedCardNo.
[[nodiscard]] ResultOf<TMemberConfirmed> ConfirmMemberPayment(const TMemberConfirmSite& site,
                                                              const TVipMemberData& member, Currency points);
