#pragma once

// "退菜" on the bill screen without widgets: the selected unsent lines are deleted, the selected sent lines
// (a set meal as a whole) are returned as lines of their own with the negative quantity and the reason, and
// those return lines get their kitchen batch, are queued for the kitchen and marked sent, all in one
// transaction.

#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "PlaceOrder.h"
#include "Result.h"

#include <QList>
#include <QString>

namespace ReturnText {
inline const QString NothingToReturn = QStringLiteral("没有选择菜品 或者 没有可删除的菜品!");
inline const QString NoReturnRight = QStringLiteral("当前收款员不允许退菜！");
inline const QString ChangedMeanwhile = QStringLiteral("所选菜品已被其他前台下单，请重新退菜！");
} // namespace ReturnText

// Ticks (flag 1) or unticks (0) every line of the bill whose set-meal link contains link.
Result SelectSetMealLines(const QString& oddNumbers, int flag, const QString& link);
// Unticks every line of the bill.
Result ClearLineSelection(const QString& oddNumbers);
// The reason on the ticked sent lines of the bill that are not yet returned in full.
Result RefreshRetreat(const QString& oddNumbers, const QString& reason);
// The ticked lines of the bill, by zj.
ResultOf<QList<qint64>> TickedLines(const QString& oddNumbers);

// What the selection asks of the return dialog.
struct TReturnSelection
{
    QList<qint64> keys{}; // the selected open lines, a set meal with all its lines
    bool sent = false;    // sent lines are among them: the dialog asks a reason
    bool single = false;  // one line or one set meal: the dialog also asks the quantity
    double remaining = 0; // what can still be returned of it (the preset and the maximum)
};
// The selection of these lines of the bill at the table that can still be deleted or returned. Refused with
// NothingToReturn when none can, with NoReturnRight for sent lines when the cashier may not return.
ResultOf<TReturnSelection> SelectReturnLines(const QString& serialNumber, const QString& oddNumbers,
                                             const QList<qint64>& keys, bool mayReturn);

struct TReturnRequest
{
    QString deskNo{};     // table number
    QString oddNumbers{}; // bill number
    QList<qint64> keys{}; // the selection's lines
    bool single = false;
    double quantity = 0; // with single: what is returned of each line, at most its remainder
    QString reason{};
    QString accountWidth = GstrAccountWidth;
    bool printMenuCopy = GintPrintMemuCopy == 1;
    bool kitchenPrint = GintIsKitchenPrint == 1;
};

struct TBookedReturn
{
    QString batch{};             // of the return lines; empty when nothing was returned
    QList<qint64> returnLines{}; // the new lines, in order
    QString notice{};            // return lines that stay unsent, for the cashier
};

// The return line of quantity returned from source: the money prorated by the quantity, set-meal lines
// with the new link. orderName and dailyNumber come from the set's head line for a set meal.
TDeskAccountData ReturnLine(const TDeskAccountData& source, double returned, const QString& reason,
                            const QString& link, const QString& orderName, const QString& dailyNumber);

// Books the return; a failure anywhere, the print service's included, writes nothing. Refused with
// NothingToReturn when another till removed the lines meanwhile, with ChangedMeanwhile when it sent a line
// selected as unsent (no reason was asked). The return batch is unique within the bill like a placing's.
// Only the return lines get tickets and sent marks; other unsent lines wait for "下单".
ResultOf<TBookedReturn> BookReturn(const TReturnRequest& request,
                                   const PrintServiceClick& click = RunPrintServiceRoutine);
