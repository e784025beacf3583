/*
 * Turns the results of reconciliations into message boxes and receipts, and lets an administrator
 * decide open entries by hand. The two settle functions pair a reconciliation with its look-up and
 * pass the result to ShowReconciliation, which prints through PrintMemberReceipt. Printing goes
 * through the shared form cfdyfom, whose fields carry the keys and the paper width.
 */
#include "MemberBookingDialogs.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "cfdyfrm.h"
#include "wnfree.h"

namespace {

const QString Caption = QStringLiteral("系统信息");

std::optional<MemberReceipt> receiptOf(BookingKind kind)
{
    switch (kind) {
    case BookingKind::Issue:
        return MemberReceipt::Issue;
    case BookingKind::TopUp:
        return MemberReceipt::TopUp;
    case BookingKind::Refund:
        return MemberReceipt::Refund;
    // A points return has no receipt, so the caller gets no value and skips printing.
    case BookingKind::PointsReturn:
        break;
    }
    return std::nullopt;
}

} // namespace

Result PrintMemberReceipt(MemberReceipt receipt, const QList<qint64>& keys, bool wanted)
{
    // Nothing wanted or nothing written counts as success, so callers need not test for it and no
    // failure text appears.
    if (!wanted || keys.isEmpty())
        return Result::success();
    if (!cfdyfom)
        return Result::failure(QStringLiteral("小票打印失败：打印服务没有启动"));
    // The print calls below take no arguments, so the keys and the width must be in the form's
    // fields before any of them runs.
    cfdyfom->edzj->setText(joinCardLogKeys(keys));
    cfdyfom->edkd->setCurrentText(GstrAccountWidth);
    Result printed = Result::success();
    switch (receipt) {
    case MemberReceipt::Issue:
        printed = cfdyfom->bbkClick();
        break;
    case MemberReceipt::TopUp:
        printed = cfdyfom->bczClick();
        break;
    case MemberReceipt::Refund:
        printed = cfdyfom->btkClick();
        break;
    }
    if (!printed)
        return Result::failure(QStringLiteral("小票打印失败：") + printed.message());
    return Result::success();
}

void ShowReconciliation(const Reconciliation& r)
{
    for (const Reconciliation::Completed& done : r.completed) {
        Dialogs::information(BookingJournal::completedText(done.entry), Caption);
        // A receipt that fails is reported at once and does not stop the remaining entries.
        // Whether one is printed follows the shop setting, as no form's choice is at hand here.
        if (const auto receipt = receiptOf(done.entry.kind))
            if (Result printed = PrintMemberReceipt(*receipt, done.keys, GintMemberTicket == 1); !printed)
                Dialogs::information(printed.message(), Caption);
    }
    for (const QString& failure : r.failures)
        Dialogs::information(failure, Caption);
    for (const BookingEntry& e : r.undecided)
        Dialogs::information(BookingJournal::undecidedText(e), Caption);
}

void SettleMachineBookings(TTransferInfoService& rio)
{
    ShowReconciliation(reconcileMachine(cloudCardLookup(rio)));
}

bool SettleCardBookings(const TVipMemberData& member)
{
    // The member just looked up serves as the answer, which saves a second query to the cloud.
    const Reconciliation r = reconcileCard(member.strCardNo, member.strVipNo, knownMemberLookup(member));
    ShowReconciliation(r);
    // Only undecided entries block the card; a failed write has been shown by now but does not
    // change this answer.
    return !r.blocked();
}

void CloseCardBookingsAsAdministrator(const QString& cardNo, const QString& vipNo)
{
    ResultOf<QList<BookingEntry>> entries = BookingJournal::openEntries(cardNo, vipNo);
    if (!entries) {
        Dialogs::information(entries.message(), Caption);
        return;
    }
    if (entries.value().isEmpty())
        return;
    // Cleared before the dialog opens, so that an authorisation given earlier cannot count for
    // this one. Only a flag set during ShowModal lets the code go on.
    GboolAdminAuthorised = false;
    if (!frmfree)
        return;
    frmfree->ShowModal();
    if (!GboolAdminAuthorised)
        return;
    for (const BookingEntry& e : entries.value()) {
        // Each entry gets its own question with its operation, time and amount. There is no third
        // choice: an answer other than yes closes the entry as not booked.
        const bool booked = Dialogs::question(QStringLiteral("%1（%2 %3）是否已在云端完成？")
                                                  .arg(e.operationText(), e.createTime, e.amountText()),
                                              Caption);
        if (booked) {
            ResultOf<QList<qint64>> keys = BookingJournal::closeBooked(e.key);
            // The failure is shown and the loop goes on, so one entry that cannot be written does
            // not hold up the others.
            if (!keys)
                Dialogs::information(BookingJournal::localFailedText(e, keys.message()), Caption);
        } else if (Result closed = BookingJournal::closeNotBooked(e.key); !closed) {
            Dialogs::information(closed.message(), Caption);
        }
    }
}
