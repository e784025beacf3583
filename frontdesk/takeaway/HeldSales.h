#pragma once

// Held counter sales: the take-away screen's current sale put aside (its open lines marked "挂账") while the
// counter moves on to its next bill, and taken up again later. A held sale lives only in its lines.

#include "Currency.h"
#include "Result.h"

#include <QList>
#include <QString>

namespace HeldSaleText {
inline const QString HoldQuestion = QStringLiteral("确定将此销售单临时挂账吗?");
inline const QString TakeUpQuestion = QStringLiteral("确定提取挂账吗?");
inline const QString SaleNotEnded = QStringLiteral("当前销售未结束，请将当前销售结束或挂账以后再提取挂账！");
inline const QString AlreadyTakenUp = QStringLiteral("此挂账单已经被提取！");
} // namespace HeldSaleText

// One row of the list: a held sale of any till.
struct THeldSale
{
    QString OddNumbers;   // 单号
    double Number = 0;    // 点餐数量
    Currency Money;       // 金额合计
    Currency PaidIn;      // 实收合计
    QString SerialNumber; // 桌帐编号
    QString DeskName;     // 桌帐名称
    QString DailyNumber;  // 日流水
};
// Every held sale, by bill number.
ResultOf<QList<THeldSale>> HeldSales();

// What the take-away screen shows afterwards: the sale's bill and daily number, its table captions and totals
// (general rounding).
struct TCounterSaleShown
{
    QString OddNumbers;
    QString DailyNumber;
    QString TableNumber;
    QString TableName;
    Currency Money;
    Currency PaidIn;
    double DishesNum = 0;
};

// Holds the open lines of the bill and moves this machine's counter on (GintFastFoodWaterNo,
// GstrFastFoodOddNumbers); gives the next sale. An empty sale only moves the counter on.
ResultOf<TCounterSaleShown> HoldCounterSale(const QString& oddNumbers);

// Takes up the held sale: only its lines still held become the current sale again; when another till took
// it up first nothing changes and the failure is AlreadyTakenUp. The counter's next bill is not changed.
ResultOf<TCounterSaleShown> TakeUpHeldSale(const QString& oddNumbers);
