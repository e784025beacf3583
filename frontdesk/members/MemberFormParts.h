#pragma once

// What the member forms share: the boxes captioned "系统信息", the receipt choice on its disabled panel, the
// member's display fields, the number/swipe entry switch, the cancel of an entry, and the settling of a
// booking's outcome.

#include "MemberBooking.h"
#include "MemberBookingDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

// "系统信息"
QString MemberCaption();
void MemberInfo(const QString& text);
[[nodiscard]] bool MemberConfirm(const QString& text);

// Combdyxp ("不打印小票" / "打印小票") on a disabled panel; the panel is the combo's parent.
QComboBox* CreateReceiptChoice(QWidget* form);
// At every show: the receipt choice from GintMemberTicket.
void SetReceiptChoice(QComboBox* combdyxp);

// A read-only edit named name, for a display field.
QLineEdit* CreateDisplayField(QWidget* parent, const char* name);
// An edit named name.
QLineEdit* CreateEntry(QWidget* parent, const char* name);

// The member's fields in GroupBox1 ("会员信息") of the top-up and points-return forms.
struct MemberGroupFields
{
    QLineEdit* edxm;
    QLineEdit* edbhxx;
    QComboBox* combxb;
    QLineEdit* edzt;
    QLineEdit* edyxq;
    QLineEdit* edkl;
    QLineEdit* edsfzxx;
};

// Fills combxb and lays the captioned fields out two a row in the group, which the cashier cannot edit.
void LayOutMemberGroup(QGroupBox* group, const MemberGroupFields& fields);
// The looked-up member in the fields.
void ShowMemberGroup(const MemberGroupFields& fields, const TVipMemberData& member);
// Nothing shown.
void ClearMemberGroup(const MemberGroupFields& fields);

// The entry by number (Label1, edbh) or by swipe (Label2, edkh): the shown pair appears with its edit
// cleared, the other pair hides.
void ShowEntryMode(QLabel* shownLabel, QLineEdit* shownEdit, QLabel* hiddenLabel, QLineEdit* hiddenEdit);

// The trimmed text of a look-up entry; empty while a booking runs, so the member being booked stays the one
// shown.
QString EntryToLookUp(const QLineEdit* entry);

// "取消" of a money form: once the cashier confirms the question, back to waiting for a member with the
// entry cleared and focused; a booking still running is told to stop.
void CancelMemberEntry(bool& terminate, const QString& question, const std::function<void()>& waitForMember,
                       QLineEdit* entry);

// What the form does after a booking.
enum class BookingShown
{
    Ignored, // another booking still waits: nothing happened
    Refused, // the entry could not be opened (its text was shown): the card is blocked
    Failed,  // the cloud did not book (the failure text was shown; a follow-up may have booked it after all)
    Done     // the cloud booked; the rows are written unless the local failure text was shown
};

// Shows what the booking came to, in order: the form's failure text, the follow-up's texts, the local
// failure. On success nothing is shown: the form shows its success text, then the receipt's failure.
BookingShown ShowBookingRun(const BookingRun& run, const QString& failureText);
