#pragma once

// The numbers of the counter's current sale: the machine's fast-food water number, the bill number made of
// it, and the daily number the sale shows before its first line takes one.

#include "Result.h"

#include <QString>

// The words the counter's lines carry.
namespace CounterText {
inline const QString Remarks = QStringLiteral("快餐外卖");
inline const QString Held = QStringLiteral("挂账");
inline const QString SentOut = QStringLiteral("送餐");
inline const QString CounterDesk = QStringLiteral("0000");
inline const QString SelfService = QStringLiteral("自助订单");
} // namespace CounterText

struct TCounterBill
{
    int WaterNo = 1;
    QString OddNumbers;
};

// "0000", the machine number as it is, then the water number without leading zeros.
QString CounterBillNumber(const QString& machineNo, int waterNo);

// The machine's next sale: one more than the highest water number of its counter lines that are settled,
// held or sent out (lines still open do not count), 1 when there are none.
ResultOf<TCounterBill> NextCounterBill(const QString& machineNo);

// NextCounterBill of this machine (GstrMachineNo), stored in GintFastFoodWaterNo and GstrFastFoodOddNumbers.
// The screen's start, the hold and the send-out all move the counter on through it.
ResultOf<TCounterBill> AdvanceCounterBill();

// The daily number the sale shows: the one its lines carry, else the next one of today as it stands
// ("00001" on a day without lines and after "99999"). Nothing is taken: the sale's first line takes its
// number through TakeBillDailyNumber, in the transaction that writes it.
ResultOf<QString> CounterDailyNumber(const QString& oddNumbers);
