#pragma once

// The line operations of the counter's open sale: ticks (a set meal's head carries its contents), ticking
// all, deleting the ticked lines, the entry mode, the refusals of the shared line dialogs, the set-meal
// swap's group, and clearing the sale when the screen is left. The single-item offers are those of
// SingleItemOffer.h.

#include "DeskAccountData.h"
#include "Result.h"
#include "SetMealSwap.h"
#include "TakeAwayAdd.h"

#include <QString>

#include <optional>

namespace TakeAwayText {
inline const QString ContentAlone = QStringLiteral("套餐内容不能单独选择！");
inline const QString SelectAll = QStringLiteral("全选");
inline const QString Invert = QStringLiteral("反选");
inline const QString PickDishes = QStringLiteral("请选择菜品！");
inline const QString HeldNotCleared = QStringLiteral("挂账单不能全清！");
inline const QString DeleteQuestion = QStringLiteral("确定清除全部已选菜品吗?");
inline const QString NoReturnRight = QStringLiteral("当前收款员不允许退菜!");
inline const QString ContentQuantity = QStringLiteral("套餐内菜品不能单独改变数量！");
inline const QString ReturnFlavor = QStringLiteral("退菜不能改变口味！");
inline const QString SelfServiceOpen = QStringLiteral("当前快餐自助销售未结束，请结账?");
inline const QString LeaveQuestion = QStringLiteral("当前销售未结束，确定退出并清除已点菜品吗?");
inline const QString ExitQuestion = QStringLiteral("确定要退出系统吗?");
} // namespace TakeAwayText

class TQuery;

// The screen's lines (qkcmx) at its start: the open lines of the sale but those of an online order
// ("网络订单"), in order of entry. After a change the screen lists every open line (SetOpenLines), and a
// sale left open earlier has its set meal's content lines cleared of money first (ZeroSetMealComponents).
void SetTakeAwayStartLines(TQuery& query, const QString& oddNumbers);

// The open line zj of the sale; empty when it is gone.
ResultOf<std::optional<TDeskAccountData>> TakeAwayLine(qint64 zj);
// True when the sale has open lines.
ResultOf<bool> TakeAwaySaleHasLines(const QString& oddNumbers);

// A tick on the line: a set meal's head flips itself and its contents in one statement; a content line alone
// is refused with ContentAlone; any other line flips.
Result ToggleTakeAwayTick(qint64 zj);
// The title click of "全选": ticks every line of the sale under "全选", clears them under "反选"; gives the
// title that follows.
ResultOf<QString> ToggleAllTakeAwayTicks(const QString& oddNumbers, const QString& title);
// ClearTakeAwaySelection: unticks every line of the sale.
Result ClearTakeAwaySelection(const QString& oddNumbers);

// Before "确定清除全部已选菜品吗?": PickDishes when no open line is ticked, HeldNotCleared when the current
// line is held.
Result CheckDeleteTakeAwayLines(const QString& oddNumbers, const TDeskAccountData& current);
// Deletes the ticked open lines of the sale.
Result DeleteTickedTakeAwayLines(const QString& oddNumbers);

// "退菜"/"点菜": the mode that follows; refused with NoReturnRight when the cashier may not return.
ResultOf<TEntryMode> ToggleEntryMode(TEntryMode current, int returnRight);

// The quantity dialog is refused on a set meal's content line; the flavour dialog on a return line.
Result CheckTakeAwayQuantityChange(const TDeskAccountData& line);
Result CheckTakeAwayFlavorChange(const TDeskAccountData& line);

// "套餐更换" shows only on a set meal's content line.
bool ShowsSetMealSwap(const TDeskAccountData& line);
// The swap dialog's values of the content line zj: its set meal and food group from TcnrTh, and the quantity
// of the set meal (its head's). Empty when the line is gone or its TcnrTh holds no "|".
struct TTakeAwaySwap
{
    TSwapGroup Group;
    double PackageCount = 0;
};
ResultOf<std::optional<TTakeAwaySwap>> TakeAwaySwapGroup(qint64 zj);

// A self-service order seated at the counter (table "0000", "自助订单"): it can be neither left nor sent out.
bool IsCounterSelfServiceLine(const TDeskAccountData& line);
// Leaving the screen: deletes the sale's open lines.
Result ClearTakeAwaySale(const QString& oddNumbers);
