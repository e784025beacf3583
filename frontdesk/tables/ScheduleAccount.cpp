/*
 * Proposes and corrects the hold-until time of a reservation and then writes the reservation. The
 * guards only adjust what the dialog shows; the final routine checks the time's shape and the date
 * again before it touches the database. It prepares a copy of the desk record, locks the table
 * row, checks its state under that lock, writes both rows and hands the copy back after the
 * commit.
 */
#include "ScheduleAccount.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "OpenAccount.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <QRegularExpression>

QDate LastDayOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

QString ProposedHoldTime(const QDateTime& now)
{
    // Comparing as text works because both sides are zero-padded to the same length. Noon itself,
    // "12:00:00", is not greater and still proposes "12:00:00".
    return now.time().toString(QStringLiteral("hh:mm:ss")) > u"12:00:00" ? QStringLiteral("18:00:00")
                                                                         : QStringLiteral("12:00:00");
}

std::optional<QTime> HoldTimeOf(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    const QString trimmed = text.trimmed();
    // The pattern stops unfinished text such as "12:3"; the conversion after it stops well-shaped
    // text that is no time.
    if (!shape.match(trimmed).hasMatch())
        return std::nullopt;
    const QTime time = QTime::fromString(trimmed, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QDate GuardHoldDate(const QDate& date, const QDateTime& now)
{
    // An invalid date is replaced as well. The last day of the month is never before today, so the
    // result passes the date check of ScheduleDeskAccount: 10 February 2024 as today gives 29
    // February.
    if (!date.isValid() || date < now.date())
        return LastDayOfMonth(now.date());
    return date;
}

QString GuardHoldTime(const QDate& date, const QString& time, const QDateTime& now)
{
    const std::optional<QTime> typed = HoldTimeOf(time);
    if (!typed || date > now.date())
        return time;
    // Seconds are what the cashier sees; now's own milliseconds do not count.
    const QTime current = now.time();
    const QTime nowToTheSecond(current.hour(), current.minute(), current.second());
    // On a past date the time is replaced even when it is later than now's. On today's date a time
    // equal to the current second stays: at 14:30:15.400 a typed "14:30:15" is kept.
    if (date < now.date() || *typed < nowToTheSecond)
        return nowToTheSecond.toString(QStringLiteral("hh:mm:ss"));
    return time;
}

QString RetentionTimeOf(const QDate& date, const QString& time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.trimmed();
}

ResultOf<QStringList> FreeDeskItems()
{
    auto rows = OpenQuery(
        QStringLiteral("select SerialNumber, DeskName from zzgl where Flag = ? order by SerialNumber"),
        {DeskState::Free});
    if (!rows)
        return rows.result();
    QStringList items;
    TQuery& free = *rows.value();
    for (free.first(); !free.eof(); free.next())
        items.append(free.fieldString(QStringLiteral("SerialNumber")).trimmed() + u'|' +
                     free.fieldString(QStringLiteral("DeskName")).trimmed());
    return items;
}

ResultOf<bool> DeskRowExists(const QString& serialNumber)
{
    auto rows = GetFieldInteger(QStringLiteral("select count(*) as n from zzgl where SerialNumber = ?"),
                                {serialNumber}, QStringLiteral("n"));
    if (!rows)
        return rows.result();
    return rows.value() > 0;
}

namespace {

// The waiter's name by his number; nothing when he has no row or the look-up fails.
std::optional<QString> waiterName(const QString& servicerNo)
{
    auto waiter =
        OpenQuery(QStringLiteral("select \"user\" from fwy where JobNo = ? order by zj"), {servicerNo});
    // A failed look-up and a missing row give the same answer, so a reservation does not fail over
    // the name. Among several rows the lowest zj counts.
    if (!waiter || waiter.value()->isEmpty())
        return std::nullopt;
    return waiter.value()->fieldString(QStringLiteral("user"));
}

} // namespace

Result ScheduleDeskAccount(TLstvData& desk, const TScheduleInput& input)
{
    if (!GuestNumberIsDigits(input.guestNumber))
        return Result::failure(input.guestNumber + ScheduleMessages::NotDigits);
    if (GuestNumberOverLimit(input.guestNumber))
        return Result::failure(GuestNumberLimitMessage());
    if (!HoldTimeOf(input.holdTime))
        return Result::failure(ScheduleMessages::BadHoldTime);
    if (!input.holdDate.isValid() || input.holdDate < Clock::today())
        return Result::failure(ScheduleMessages::PastHoldDate);

    // All changes go to a copy, so each refusal or database error below leaves the caller's record
    // as it was.
    TLstvData reserved = desk;
    const QString serial = desk.strSerialNumber;
    const QString servicerText = input.servicerNo.trimmed();
    // No number clears both waiter fields. A number without a match is still stored, beside the
    // name the record already had.
    if (servicerText.isEmpty()) {
        reserved.strServicerNo.clear();
        reserved.strServicerName.clear();
    } else {
        // Padded before the look-up, so the number searched for in fwy is the same one that is
        // written to the rows.
        reserved.strServicerNo = ZeroPadCode(servicerText, 4);
        if (auto name = waiterName(reserved.strServicerNo))
            reserved.strServicerName = *name;
    }
    reserved.intFlag = DeskState::Reserved;
    reserved.strStatus = DeskState::statusText(DeskState::Reserved);
    bool guestsOk = false;
    const int guests = input.guestNumber.trimmed().toInt(&guestsOk);
    // A text that toInt cannot convert, such as an empty one, counts as one guest.
    reserved.intGuestNumber = guestsOk ? guests : 1;
    reserved.strGuestInfo = input.guestInfo.trimmed();
    reserved.strScheduledTime = input.scheduledTime.trimmed();
    reserved.strRetentionTime = RetentionTimeOf(input.holdDate, input.holdTime);

    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // Holds the row for the rest of the transaction, so no other till opens or reserves it meanwhile.
    TQuery held(QStringLiteral("UPDATE zzgl SET Flag = Flag WHERE SerialNumber = ? RETURNING Flag, Conflict, "
                               "OddNumbers"),
                {serial});
    if (Result opened = held.open(); !opened)
        return opened;
    if (held.isEmpty())
        return Result::failure(ScheduleMessages::DeskMissing);
    // Judged by the row just locked and not by the caller's record, which may be older than
    // another till's change.
    if (held.fieldInteger(QStringLiteral("Flag")) != DeskState::Free)
        return Result::failure(BoardMessages::SelectFreeToReserve);
    // A row can be free by its Flag and still be in use at another till, so Conflict is checked
    // separately, with the value read under the lock.
    auto heldByOther = DeskHeldByOtherTill(serial, held.fieldInteger(QStringLiteral("Conflict")));
    if (!heldByOther)
        return heldByOther.result();
    if (heldByOther.value())
        return Result::failure(BoardMessages::SelectFreeToReserve);
    // The bill number stays the row's own, whatever the record last read.
    reserved.strOddNumbers = held.fieldString(QStringLiteral("OddNumbers")).trimmed();

    // The condition on Flag repeats the check in the statement itself, and RETURNING gives one row
    // for each table row changed. Any count but one refuses: 0 when the row is not free, 2 when
    // the table number occurs twice.
    TQuery written(
        QStringLiteral(
            "UPDATE zzgl SET Flag = ?, Status = ?, GuestNumber = ?, OddNumbers = ?, ServicerNo = ?, "
            "GuestInfo = ?, ScheduledTime = ?, RetentionTime = ? WHERE SerialNumber = ? AND Flag = ? "
            "RETURNING zj"),
        {reserved.intFlag, reserved.strStatus, reserved.intGuestNumber, reserved.strOddNumbers,
         reserved.strServicerNo, reserved.strGuestInfo, reserved.strScheduledTime, reserved.strRetentionTime,
         serial, DeskState::Free});
    if (Result updated = written.open(); !updated)
        return updated;
    if (written.recordCount() != 1)
        return Result::failure(BoardMessages::SelectFreeToReserve);

    // Takes its values from the same copy as the table row, so both tell the same reservation. A
    // failure here returns before the commit, and the table row's change is not kept either.
    if (!InsertRecord(QStringLiteral("ydjl"),
                      {QStringLiteral("ScheduledTime"), QStringLiteral("DeskNo"), QStringLiteral("DeskName"),
                       QStringLiteral("Number"), QStringLiteral("GuestInfo"), QStringLiteral("RetentionTime"),
                       QStringLiteral("ServicerNo"), QStringLiteral("ServicerName"), QStringLiteral("Status"),
                       QStringLiteral("Remarks")},
                      {reserved.strScheduledTime, serial, reserved.strDeskName, reserved.intGuestNumber,
                       reserved.strGuestInfo, reserved.strRetentionTime, reserved.strServicerNo,
                       reserved.strServicerName, QStringLiteral("预订中"), QString()}))
        return Result::failure(QStringLiteral("写入预订记录失败"));
    if (Result committed = tx.value().commit(); !committed)
        return committed;

    // Only now does the caller's record show the table as reserved, in step with what the database
    // holds.
    desk = reserved;
    return Result::success();
}
