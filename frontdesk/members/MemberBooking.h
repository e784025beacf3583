#pragma once

// The money operations of the member forms in the cloud, each on its worker thread while the form waits, and
// their booking through the journal: no entry, no call; the reply, or a look-up of the card, settles the
// entry.

#include "BookingJournal.h"
#include "GetCodeThread.h"
#include "VipMember.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TTransferInfoService;

// How a worker's call ended.
struct CloudBooking
{
    enum class Outcome
    {
        Booked,   // the reply says the cloud booked
        Refused,  // the reply says it did not
        Unknown,  // no reply, an empty or unreadable one
        Cancelled // the wait was given up; the reply may still come
    };
    Outcome outcome = Outcome::Unknown;
    QString message;                    // the worker's message text
    std::optional<CloudOperation> late; // a cancelled wait's operation, still running
    bool ok() const { return outcome == Outcome::Booked; }
};

using CancelCheck = std::function<bool()>;

// The waits on the four workers, their values in the order of the workers' calls (all texts).
// vipNo .. remark: the 34 values of the new card.
CloudBooking CreateCardOnCloud(const QStringList& values, const CancelCheck& cancelled);
// vipNo, cardNo, typeName, vipName, consumMoney, depositMoney, beforeMoney, afterMoney, operate,
// operatePerson, storeCode
CloudBooking RechargeOnCloud(const QStringList& values, const CancelCheck& cancelled);
// vipNo, cardNo, money, operatePerson
CloudBooking RefundOnCloud(const QStringList& values, const CancelCheck& cancelled);
// vipNo, cardNo, typeName, vipName, points, operate, operatePerson
CloudBooking RestorePointsOnCloud(const QStringList& values, const CancelCheck& cancelled);

// What a look-up of the card says, for the reconciliation.
struct CardLookup
{
    enum class Kind
    {
        Found,
        NotFound, // the cloud knows no such card or member
        Failed    // no answer that can be read
    };
    Kind kind = Kind::Failed;
    TVipMemberData member;
};
using CardLookupFn = std::function<CardLookup(const QString& cardNo, const QString& vipNo)>;
// The look-up through the client (by card, else by member number).
CardLookupFn cloudCardLookup(TTransferInfoService& rio);
// A look-up that gives the member just looked up, for the settlement at a form's own look-up.
CardLookupFn knownMemberLookup(const TVipMemberData& member);

// What a reconciliation did, for the form to show in order.
struct Reconciliation
{
    struct Completed
    {
        BookingEntry entry;
        QList<qint64> keys;
    };
    QList<Completed> completed;    // booked in the cloud, rows written now: completedText, then the receipt
    QList<BookingEntry> undecided; // the card stays blocked: undecidedText
    QStringList failures;          // a journal or log write that failed
    bool blocked() const { return !undecided.isEmpty(); }
};

// Settles the entries by a look-up each: at the expected value the rows are written with the operation's own
// time; at the value before the entry closes as not booked; else it stays open. An entry whose call still
// runs in this program, or that another till is still waiting for, is only ever settled as booked.
Reconciliation reconcileEntries(const QList<BookingEntry>& entries, const CardLookupFn& lookup);
// The open entries of the card.
Reconciliation reconcileCard(const QString& cardNo, const QString& vipNo, const CardLookupFn& lookup);
// The open entries of this machine, at a form's show.
Reconciliation reconcileMachine(const CardLookupFn& lookup);

// One booking: the entry, the worker, the settlement of its outcome.
struct BookingRun
{
    CloudBooking cloud;
    QString
        refusedText; // not empty: the entry could not be opened (the card is blocked, or the journal failed)
    QString localFailure; // not empty: the cloud booked but the rows could not be written (localFailedText)
    QList<qint64> keys;   // the card log keys written
    Reconciliation followUp; // the look-up right after an unknown outcome
    bool ignored = false;    // another booking was still waiting
    bool booked() const { return cloud.ok() && localFailure.isEmpty(); }
};

// The worker of a booking: one of the waits above with the booking's values.
using BookingWorker = std::function<CloudBooking(const CancelCheck&)>;
// Opens the entry, runs the worker, and settles: booked (rows and close in one transaction), refused (closed
// as not booked), unknown (kept open, then one look-up when the wait was not cancelled). A cancelled wait
// leaves the entry to the late reply, which settles it the same way without showing it. The entry's time,
// machine and cashier are filled in here. A booking asked for while another one of this program waits does
// nothing (ignored).
BookingRun runBooking(const BookingEntry& entry, const BookingWorker& worker, const CancelCheck& cancelled,
                      const CardLookupFn& lookup);

// Whether a booking of this program still waits for its reply (a second one is ignored meanwhile).
bool bookingRunning();
// Settles the entries whose cancelled wait has had its late reply; runs by itself while such waits are left.
void settleLateReplies();
// Whether a cancelled wait of the entry still runs in this program.
bool lateReplyPending(qint64 key);
