#pragma once

// The database side of the table operations on the board: the texts they refuse with, the hot keys of the
// operation buttons, the line tests the operations ask, the last settled bill that an anti-checkout reopens,
// and clearing a table. No widgets.

#include "LstvData.h"
#include "Result.h"

#include <QString>

#include <optional>

namespace BoardMessages {
inline const QString SelectDesk = QStringLiteral("请先选择一个桌账！");
inline const QString SelectFreeOrReserved = QStringLiteral("请选择一个空闲或预定的桌帐！");
inline const QString SelectOrFindDesk = QStringLiteral("请先选择或查找一个桌账！");
inline const QString AddToSettled = QStringLiteral("此桌已经结账，要继续加菜吗?");
inline const QString ConfirmClear = QStringLiteral("确定清台吗?");
inline const QString ClearReserved = QStringLiteral("此桌帐已经预订，清台将取消预订，确定吗?");
inline const QString SettleFirst = QStringLiteral("请先选择已经结账的桌账！");
inline const QString SelectSettledToClear = QStringLiteral("请选择已经结账的桌账清台！");
inline const QString SelectFreeToReserve = QStringLiteral("请选择一个空闲的桌帐再预订！");
inline const QString SelectOpenedDesk = QStringLiteral("请先选择一个已经开台的桌账！");
inline const QString OrderFirst = QStringLiteral("此桌有未下单菜品，请先下单！");
inline const QString NoSettledLines = QStringLiteral("此桌帐没有消费记录！");
inline const QString OnlineOrderNoAntiCheckout = QStringLiteral("网络订单不能反结账！");
inline const QString SelectFreeDesk = QStringLiteral("请先选择一个空闲桌账！");
// The dish-check list and the pre-bill without the print service form.
inline const QString NoPrintService = QStringLiteral("打印服务没有启动，不能打印！");
// cashier number " - " cashier name "没有结账权限！"
QString NoCheckoutRight(const QString& cashierNo, const QString& cashierName);
} // namespace BoardMessages

// The operation buttons that a hot key clicks.
enum class TBoardKey
{
    None,
    SpeedButtonOA,
    SpeedButtonCA,
    SpeedButtonMA,
    SpeedButtonClearA,
    SpeedButtonSA,
    SpeedButtonPreCheck,
    SpeedButtonHCD,
    SpeedButtonBackMoney,
    sbtnCheckOut,
    SpeedButtonClose,
};
// The button of a Qt key code (letters by their upper-case code, Escape); None for every other key.
TBoardKey BoardKeyFor(int qtKey);

// The held test: another front desk holds the table, its lock value conflict. Never in the single-machine
// edition, nor when the holder's session has ended (the lock is then free).
ResultOf<bool> DeskHeldByOtherTill(const QString& serialNumber, int conflict);

// Lines of the bill with Checkout=0, and lines of the bill not yet sent to the kitchen (IsOrder=0). A bill
// without a number has no lines.
ResultOf<bool> BillHasOpenLines(const QString& oddNumbers);
ResultOf<bool> BillHasUnsentLines(const QString& oddNumbers);

// The bill of the table's highest settled water number, as an anti-checkout reopens it.
struct TSettledBill
{
    QString OddNumbers;
    QString PriceMode;
    QString ReturnPut;
};
// Nothing when the table has no settled line.
ResultOf<std::optional<TSettledBill>> LastSettledBill(const QString& serialNumber);
// Online reservations, take-away and self-service orders are settled by the cloud and never reopened here.
bool IsOnlineOrderPriceMode(const QString& priceMode);

// Clears a table: the "清台" row of zzczjl and the free table row (lock released) in one transaction, then
// the record and water.ini. The record's water number goes back by one; where this till keeps water.ini, the
// file gets the larger of its value minus one and that number. Refused, with nothing written, when the file
// holds no whole number, when the table has no row, and when another till changed the table since the
// record was read (another bill number, or new open lines on an occupied table).
Result ClearDesk(TLstvData& desk);
