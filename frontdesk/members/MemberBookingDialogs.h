#pragma once

// What the member forms show of the booking journal, and the receipts of the card log rows just written.

#include "MemberBooking.h"

#include <QList>

class TTransferInfoService;

enum class MemberReceipt
{
    Issue, // bbk
    TopUp, // bcz
    Refund // btk
};

// Prints the receipt of the rows by their keys through the print service when it is wanted (a form's receipt
// choice, else GintMemberTicket 1). A receipt that cannot print fails with "小票打印失败：<原因>", which the
// form shows after its success text.
[[nodiscard]] Result PrintMemberReceipt(MemberReceipt receipt, const QList<qint64>& keys, bool wanted);

// Shows what a reconciliation did, in order: each booking completed ("上次…已在云端完成，本机已补记。") with
// its receipt, the writes that failed, the bookings left undecided ("此卡有未确认的…").
void ShowReconciliation(const Reconciliation& reconciliation);

// At a member form's show: settles this machine's open entries by a look-up of each card.
void SettleMachineBookings(TTransferInfoService& rio);
// Right after a successful look-up of the member: settles the card's open entries against it. False when the
// card stays blocked by an undecided booking (its text was shown); the form then does not take the member.
[[nodiscard]] bool SettleCardBookings(const TVipMemberData& member);

// For the member look-up form: after the administrator check, each undecided entry of the card is closed as
// booked ("是") or not booked ("否") as the administrator answers.
void CloseCardBookingsAsAdministrator(const QString& cardNo, const QString& vipNo);
