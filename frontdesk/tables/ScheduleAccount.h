#pragma once

// Reserving a free table: the hold-until proposal and its guards, and the reservation itself, which writes
// the table row and its ydjl row in one transaction.

#include "LstvData.h"
#include "Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace ScheduleMessages {
inline const QString DeskMissing = QStringLiteral("当前桌账不存在！");
inline const QString Confirm = QStringLiteral("确定要预订吗？");
inline const QString NotDigits = QStringLiteral("不是数字");
inline const QString BadHoldTime = QStringLiteral("保留到的时间不正确，请输入时:分:秒！");
inline const QString PastHoldDate = QStringLiteral("保留到的日期已过，请重新选择！");
} // namespace ScheduleMessages

QDate LastDayOfMonth(const QDate& day);
// The time of day the dialog proposes: "18:00:00" after noon, else "12:00:00".
QString ProposedHoldTime(const QDateTime& now);
// A time of day typed as hh:mm:ss, blanks around it ignored; nothing for an unfinished text or for no such
// time ("29:75:00").
std::optional<QTime> HoldTimeOf(const QString& text);

// The date guard: a date before today goes back to the last day of the current month; today stays.
QDate GuardHoldDate(const QDate& date, const QDateTime& now);
// The time guard, on the date and time together: a complete time that on the chosen date lies before now
// becomes now's time of day. A later date keeps any time; an unfinished text is left for the cashier.
QString GuardHoldTime(const QDate& date, const QString& time, const QDateTime& now);
// "yyyy-mm-dd hh:mm:ss" of the hold: the date, one blank, the trimmed time text.
QString RetentionTimeOf(const QDate& date, const QString& time);

// The free tables as the dialog's chooser lists them: table number "|" name, by table number.
ResultOf<QStringList> FreeDeskItems();
// Whether the table has a zzgl row.
ResultOf<bool> DeskRowExists(const QString& serialNumber);

struct TScheduleInput
{
    QString guestNumber; // as typed
    QString servicerNo;  // as typed
    QString guestInfo;
    QString scheduledTime; // when the reservation was taken, as shown
    QDate holdDate;
    QString holdTime; // as typed
};

// Reserves the table: refused when the guest count is not all digits (the text followed by "不是数字") or
// over the limit, when the hold-until time is no time or its date has passed, and when the table's row is no
// longer free or another till holds it ("请选择一个空闲的桌帐再预订！"). The table row and the ydjl row are
// written in one transaction, where the row is still free; the record follows only after the commit. The
// waiter's name is looked up by his number; a failing look-up keeps the record's name.
Result ScheduleDeskAccount(TLstvData& desk, const TScheduleInput& input);
