/*
 * Carries one money operation to the cloud and keeps the journal in step with what came of it.
 * runBooking opens an entry, lets the worker wait through waitOn, then closes the entry, looks the
 * card up, or parks the running operation in lateReplies(). A timer and every reconciliation drain
 * that list. reconcileEntries settles open entries by comparing the card as it is now with the
 * values kept in the entry. The list and s_running are shared by the whole process and have no
 * lock, so these functions belong on one thread.
 */
#include "MemberBooking.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "transferInfoService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <vector>

namespace {

constexpr int WaitStepMs = 150;
constexpr int LatePollMs = 200;

// Ties a cancelled wait's operation to the journal entry it will settle; the entry itself is not
// kept, since it may change before the reply comes.
struct LateReply
{
    qint64 key;
    CloudOperation operation;
};

std::vector<LateReply>& lateReplies()
{
    static std::vector<LateReply> replies;
    return replies;
}

// True just while runBooking is inside its worker, so a call made during that wait is turned away.
// A cancelled operation no longer counts here; lateReplies() tracks it.
bool s_running = false;

// The answered flag matters only without ok. With ok false and answered true the entry can close
// as not booked; with both false the cloud may have booked, so the result must stay Unknown.
CloudBooking::Outcome outcomeOf(const CloudThreadResult& result)
{
    if (result.ok)
        return CloudBooking::Outcome::Booked;
    return result.answered ? CloudBooking::Outcome::Refused : CloudBooking::Outcome::Unknown;
}

CloudBooking waitOn(std::unique_ptr<TCloudThread> thread, const CancelCheck& cancelled)
{
    // The resets have to come before start: it takes the thread over, and clearing the shared
    // texts afterwards could wipe what the running thread has already written.
    thread->resetDone();
    GstrThreadLog.clear();
    GstrThreadReply.clear();
    CloudOperation operation = CloudOperation::start(std::move(thread));
    CloudBooking booking;
    if (!WaitForCloudThread(operation, WaitStepMs, cancelled)) {
        booking.outcome = CloudBooking::Outcome::Cancelled;
        // The operation goes back to the caller, which can still ask it for done() and result()
        // once the wait is over.
        booking.late = operation;
        return booking;
    }
    const CloudThreadResult result = operation.result();
    booking.outcome = outcomeOf(result);
    booking.message = result.message;
    return booking;
}

void scheduleLatePoll()
{
    // Each shot fires once; settleLateReplies arms the next one while the list has entries.
    // Without an application object no timer is set, and the list waits for the next
    // reconciliation.
    if (!lateReplies().empty() && QCoreApplication::instance())
        QTimer::singleShot(LatePollMs, QCoreApplication::instance(), [] { settleLateReplies(); });
}

// The value of the card that the entry's booking changes; nothing for an issue.
Currency watchedValue(const BookingEntry& e, const TVipMemberData& m)
{
    return e.kind == BookingKind::PointsReturn ? m.douSurplusCredists : m.douSurplusMoney;
}

// Undecided is reported and blocks the card. Unreachable leaves the entry open without a word,
// because a failed look-up says nothing about the card.
enum class Verdict
{
    Booked,
    NotBooked,
    Undecided,
    Unreachable
};

Verdict judge(const BookingEntry& e, const CardLookup& looked)
{
    if (looked.kind == CardLookup::Kind::Failed)
        return Verdict::Unreachable;
    if (e.kind == BookingKind::Issue) {
        // An issue creates the card, so its absence shows that nothing was booked.
        if (looked.kind == CardLookup::Kind::NotFound)
            return Verdict::NotBooked;
        // Both numbers must agree. A card found with just one of them matching may belong to
        // another issue, so it proves neither outcome.
        const bool same = looked.member.strCardNo.trimmed() == e.cardNo.trimmed() &&
                          looked.member.strVipNo.trimmed() == e.vipNo.trimmed();
        return same ? Verdict::Booked : Verdict::Undecided;
    }
    // The other kinds change a card that should already exist; a missing one tells nothing about
    // the money or points.
    if (looked.kind == CardLookup::Kind::NotFound)
        return Verdict::Undecided;
    // For a top-up with before 100 and after 150, a card at 150 is booked and one at 100 is not.
    // At 130 something else has moved the value, so the entry stays undecided. The after value is
    // tested first and wins if the two are equal.
    const Currency now = watchedValue(e, looked.member);
    if (now == e.after)
        return Verdict::Booked;
    if (now == e.before)
        return Verdict::NotBooked;
    return Verdict::Undecided;
}

// A booking still in flight here, or one another till still waits for, may yet change the card.
bool mayStillChange(const BookingEntry& e)
{
    // For this machine's own entries lateReplies() decides, not the waiting mark, so a mark left
    // by an earlier run of the program does not hold an entry open.
    return lateReplyPending(e.key) || (e.waiting && e.machineNo != GstrMachineNo);
}

} // namespace

CloudBooking CreateCardOnCloud(const QStringList& values, const CancelCheck& cancelled)
{
    return waitOn(std::make_unique<TMemberCreateNewCardThread>(values), cancelled);
}

CloudBooking RechargeOnCloud(const QStringList& values, const CancelCheck& cancelled)
{
    return waitOn(std::make_unique<TMemberOperatorThread>(values), cancelled);
}

CloudBooking RefundOnCloud(const QStringList& values, const CancelCheck& cancelled)
{
    return waitOn(std::make_unique<TMemberRefundThread>(values), cancelled);
}

CloudBooking RestorePointsOnCloud(const QStringList& values, const CancelCheck& cancelled)
{
    return waitOn(std::make_unique<TMemberCredistsRestoreThread>(values), cancelled);
}

// The returned function keeps a reference to rio, which must outlive it.
CardLookupFn cloudCardLookup(TTransferInfoService& rio)
{
    return [&rio](const QString& cardNo, const QString& vipNo) {
        // The kind starts as Failed, so every early return below without a new kind reports an
        // unreadable answer, never a missing card.
        CardLookup looked;
        QString reply;
        // The member number is used only when the trimmed card number is empty; the two are never
        // sent together.
        const bool byCard = !cardNo.trimmed().isEmpty();
        if (!QueryOneVipMember(rio, byCard ? cardNo.trimmed() : QString(),
                               byCard ? QString() : vipNo.trimmed(), QString(), reply))
            return looked;
        const auto parsed = ReadCloudReply(reply);
        if (!parsed)
            return looked;
        const QJsonArray rows = parsed->data.toArray();
        // Result "1" and a success without rows both mean NotFound. Any other unsuccessful result
        // stays Failed, so an error in the cloud cannot close an issue as not booked.
        if (parsed->result == u"1" || (parsed->succeeded() && rows.isEmpty())) {
            looked.kind = CardLookup::Kind::NotFound;
            return looked;
        }
        if (!parsed->succeeded())
            return looked;
        TVipMemberData member;
        ClearVipMember(member);
        // With several rows the last one counts.
        if (!ParseVipMember(rows.last(), member))
            return looked;
        looked.kind = CardLookup::Kind::Found;
        looked.member = member;
        return looked;
    };
}

CardLookupFn knownMemberLookup(const TVipMemberData& member)
{
    // The member is captured by copy and the numbers asked for are ignored, so this fits only
    // entries of that one card.
    return [member](const QString&, const QString&) { return CardLookup{CardLookup::Kind::Found, member}; };
}

Reconciliation reconcileEntries(const QList<BookingEntry>& entries, const CardLookupFn& lookup)
{
    // Replies that have already arrived go first: they are the cloud's own answer and spare their
    // entries the comparison of values.
    settleLateReplies();
    Reconciliation done;
    for (const BookingEntry& listed : entries) {
        // The entry as it stands now: a late reply may have settled it.
        ResultOf<BookingEntry> current = BookingJournal::find(listed.key);
        if (!current) {
            done.failures.append(current.message());
            continue;
        }
        const BookingEntry& e = current.value();
        if (e.state != BookingEntry::State::Open)
            continue;
        Verdict verdict = judge(e, lookup(e.cardNo, e.vipNo));
        // While the call may still be under way, an unchanged card proves nothing. The value after
        // the booking does prove it, so Booked is left as it is.
        if (verdict == Verdict::NotBooked && mayStillChange(e))
            verdict = Verdict::Undecided;
        switch (verdict) {
        case Verdict::Booked: {
            // The keys of the rows written travel with the entry so that the form can print their
            // receipt. If the write fails, the text goes to failures and the loop carries on with
            // the next entry.
            ResultOf<QList<qint64>> keys = BookingJournal::closeBooked(e.key);
            if (!keys)
                done.failures.append(BookingJournal::localFailedText(e, keys.message()));
            else
                done.completed.append({e, keys.value()});
            break;
        }
        case Verdict::NotBooked:
            if (Result closed = BookingJournal::closeNotBooked(e.key); !closed)
                done.failures.append(closed.message());
            break;
        case Verdict::Undecided:
            done.undecided.append(e);
            break;
        case Verdict::Unreachable:
            break;
        }
    }
    return done;
}

Reconciliation reconcileCard(const QString& cardNo, const QString& vipNo, const CardLookupFn& lookup)
{
    ResultOf<QList<BookingEntry>> entries = BookingJournal::openEntries(cardNo, vipNo);
    if (!entries) {
        // A journal that cannot be read gives a result holding only the failure text; no look-up
        // is made.
        Reconciliation failed;
        failed.failures.append(entries.message());
        return failed;
    }
    return reconcileEntries(entries.value(), lookup);
}

Reconciliation reconcileMachine(const CardLookupFn& lookup)
{
    ResultOf<QList<BookingEntry>> entries = BookingJournal::openEntriesOfMachine(GstrMachineNo);
    if (!entries) {
        Reconciliation failed;
        failed.failures.append(entries.message());
        return failed;
    }
    return reconcileEntries(entries.value(), lookup);
}

BookingRun runBooking(const BookingEntry& entry, const BookingWorker& worker, const CancelCheck& cancelled,
                      const CardLookupFn& lookup)
{
    BookingRun run;
    // Tested before the journal is touched, so an ignored call leaves no entry behind.
    if (s_running) {
        run.ignored = true;
        return run;
    }
    // Works on a copy, and the fields set below replace whatever the caller had put in them.
    BookingEntry e = entry;
    e.createTime = Clock::nowText();
    e.machineNo = GstrMachineNo;
    e.cashier = GstrLoginUser;
    e.waiting = true;
    e.state = BookingEntry::State::Open;
    // The entry must exist before the worker starts. Otherwise a crash during the call could leave
    // a cloud booking that no journal entry points to.
    ResultOf<qint64> key = BookingJournal::open(e);
    if (!key) {
        run.refusedText = key.message();
        return run;
    }
    // All later closing goes by this key, which is known only once the entry has been opened.
    e.key = key.value();
    s_running = true;
    run.cloud = worker(cancelled);
    s_running = false;
    switch (run.cloud.outcome) {
    case CloudBooking::Outcome::Booked: {
        ResultOf<QList<qint64>> keys = BookingJournal::closeBooked(e.key);
        if (keys) {
            run.keys = keys.value();
        } else {
            run.localFailure = BookingJournal::localFailedText(e, keys.message());
            (void)BookingJournal::endWait(e.key);
        }
        break;
    }
    case CloudBooking::Outcome::Refused:
        if (Result closed = BookingJournal::closeNotBooked(e.key); !closed)
            run.followUp.failures.append(closed.message());
        break;
    case CloudBooking::Outcome::Unknown:
        if (Result ended = BookingJournal::endWait(e.key); !ended)
            run.followUp.failures.append(ended.message());
        run.followUp = reconcileEntries({e}, lookup);
        break;
    case CloudBooking::Outcome::Cancelled:
        // The entry stays open and its key is remembered. Until the reply arrives lateReplyPending
        // answers true for it, so a look-up showing the old value cannot close it as not booked.
        if (run.cloud.late) {
            lateReplies().push_back({e.key, *run.cloud.late});
            scheduleLatePoll();
        }
        break;
    }
    return run;
}

bool bookingRunning()
{
    return s_running;
}

void settleLateReplies()
{
    auto& replies = lateReplies();
    for (auto it = replies.begin(); it != replies.end();) {
        // Unfinished operations stay in the list for a later pass; nothing here waits for them.
        if (!it->operation.done()) {
            ++it;
            continue;
        }
        switch (outcomeOf(it->operation.result())) {
        case CloudBooking::Outcome::Booked:
            // No form is waiting for this result any more, so a failed write is not shown. The
            // wait is then ended in the journal and the entry is left to a later reconciliation.
            if (!BookingJournal::closeBooked(it->key))
                (void)BookingJournal::endWait(it->key);
            break;
        case CloudBooking::Outcome::Refused:
            (void)BookingJournal::closeNotBooked(it->key);
            break;
        case CloudBooking::Outcome::Unknown:
        case CloudBooking::Outcome::Cancelled:
            (void)BookingJournal::endWait(it->key);
            break;
        }
        // Erased whether or not the journal write worked, so each late reply is handled once.
        // erase returns the next element, which is why the loop header does not advance.
        it = replies.erase(it);
    }
    scheduleLatePoll();
}

bool lateReplyPending(qint64 key)
{
    // A finished operation that is still in the list does not count: its answer is there and only
    // has to be settled.
    for (const LateReply& late : lateReplies())
        if (late.key == key && !late.operation.done())
            return true;
    return false;
}
