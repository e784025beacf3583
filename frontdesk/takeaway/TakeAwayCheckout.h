#pragma once

// The checks of "结账" before the sale goes to the fast-food checkout: the settle right, the clock guard and
// the table number; and what the checkout and the delivery are handed.

#include "Result.h"

#include <QString>

namespace CheckoutText {
inline const QString NoSettleRight = QStringLiteral("没有结账权限！");
inline const QString ClockSetBack = QStringLiteral("系统时间被恶意修改,请校准系统时间后重新进入!");
inline const QString NoTable = QStringLiteral("请输入桌号！");
inline const QString SelfServiceNoDelivery = QStringLiteral("当前网络订单是快餐自助，不能送餐");
} // namespace CheckoutText

// True when any line of the shop's bills started a day or more after now (the one clock): the till's clock
// was set back. Reads at most one row, over the index on xsmx.StartTime.
ResultOf<bool> ClockSetBack();

struct TTakeAwayCheckoutInput
{
    bool HasLines = false;
    int IsAllowed = 0; // GintIsAllowed
    QString CashierNo;
    QString CashierName;
    QString DeskNo;            // labzh
    int TableNumberNeeded = 0; // GintTADeskNo
};

enum class TCheckoutStop
{
    None,         // go on to the checkout
    Empty,        // nothing to settle: nothing happens
    NoRight,      // the one-button dialog with Text
    ClockSetBack, // the message box, then the program ends
    NoTable       // the message box
};
struct TCheckoutCheck
{
    TCheckoutStop Stop = TCheckoutStop::None;
    QString Text;
};
// The checks in their order; a database failure of the clock guard is the failure.
ResultOf<TCheckoutCheck> CheckTakeAwayCheckout(const TTakeAwayCheckoutInput& input);

// txtjzdqzz of the checkout: table number + "|" + table name, empty without a table number.
QString CheckoutDeskText(const QString& deskNo, const QString& deskName);
