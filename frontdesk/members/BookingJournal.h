#pragma once

// The booking journal of the member forms: the cloud's member service takes no request id, so the till makes
// each money booking of a card happen once. Before the call an entry is committed with what the booking will
// do and the card log rows it will write; the reply, or a later look-up of the card, closes it: booked (rows
// written in the same transaction) or not booked. While an entry of a card stays open, no till books that
// card. The table is the till's own and never uploaded.

#include "CardLog.h"
#include "Currency.h"
#include "Result.h"

#include <QList>
#include <QString>

// What the booking changes on the card, and so what a look-up compares.
enum class BookingKind
{
    Issue,        // the card exists afterwards
    TopUp,        // the balance grows by the top-up and the gift
    PointsReturn, // the points shrink
    Refund        // the balance shrinks
};

struct BookingEntry
{
    enum class State
    {
        Open = 0,
        Booked = 1,
        NotBooked = 2
    };

    qint64 key = 0;
    QString createTime; // yyyy-MM-dd hh:mm:ss, from the one clock
    QString machineNo;
    QString cashier;
    QString cardNo;
    QString vipNo;
    BookingKind kind = BookingKind::TopUp;
    Currency amount; // the top-up, the refund, the prestored amount
    Currency gift;   // the gift of a top-up
    Currency points; // the points returned or given at issue
    Currency before; // the balance or points before
    Currency after;  // the value expected after
    QList<CardLogRow> rows;
    bool waiting = true; // a wait for the cloud's reply runs (or ran and was cancelled)
    State state = State::Open;
    QString keys; // the card log keys written, joined by ","

    // The operation as the cashier's texts name it: "办卡", "充值", "积分返还", "退款".
    QString operationText() const;
    // The amount of the texts: money for the money bookings, the points for a points return.
    QString amountText() const;
};

namespace BookingJournal {

inline constexpr const char* Table = "hyczdj";

// "此卡有未确认的<操作>（<时间> <金额>），请到云端后台核对后再操作！"
QString undecidedText(const BookingEntry& entry);
// "上次<操作>已在云端完成，本机已补记。"
QString completedText(const BookingEntry& entry);
// "云端已<操作>成功，本机记录写入失败：<原因>"
QString localFailedText(const BookingEntry& entry, const QString& reason);

// Commits the pending entry and gives its key. Refused with undecidedText when the card (by card or member
// number) has an open entry on any till.
[[nodiscard]] ResultOf<qint64> open(const BookingEntry& entry);
[[nodiscard]] ResultOf<BookingEntry> find(qint64 key);
// The open entries of the card (by card or member number; an empty one matches nothing), oldest first.
[[nodiscard]] ResultOf<QList<BookingEntry>> openEntries(const QString& cardNo, const QString& vipNo);
// The open entries written on this machine, oldest first.
[[nodiscard]] ResultOf<QList<BookingEntry>> openEntriesOfMachine(const QString& machineNo);

// The cloud booked: the card log rows are appended and the entry closed in one transaction; the rows' keys.
// An entry closed meanwhile writes nothing and gives no keys.
[[nodiscard]] ResultOf<QList<qint64>> closeBooked(qint64 key);
// The cloud did not book.
[[nodiscard]] Result closeNotBooked(qint64 key);
// The wait ended without an answer; the entry stays open for a look-up to decide.
[[nodiscard]] Result endWait(qint64 key);

} // namespace BookingJournal
