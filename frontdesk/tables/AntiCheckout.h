#pragma once

// Reopening a table's settled bill: what the dialog shows and checks, and the local writes that undo the
// settlement (stock back, table occupied, payments and card-log rows gone, lines unsettled, one log row). The
// cloud withdrawal of an uploaded bill runs before the writes and never inside them.

#include "Currency.h"
#include "LstvData.h"
#include "Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The sums over the bill's settled lines, as the dialog shows them.
struct TAntiCheckoutTotals
{
    Currency number;
    Currency paidIn;
};
ResultOf<TAntiCheckoutTotals> SettledBillTotals(const QString& serialNumber, const QString& oddNumbers);

// What the decision rests on: the largest values over the bill's settled lines, and its card-log rows.
struct TAntiCheckoutBill
{
    QString memberNo;
    QString startTime;
    QString servicerNo;
    QString servicerName;
    int guestNumber = 0;
    QString returnPut;
    bool memberLog = false; // points used as cash or card consumption
    bool memberBill() const { return !memberNo.isEmpty(); }
    bool uploaded() const { return !returnPut.isEmpty() && returnPut != u"0"; }
};
ResultOf<TAntiCheckoutBill> ReadAntiCheckoutBill(const QString& serialNumber, const QString& oddNumbers);

// The administrator who authorises it: exactly one administrator row with the name and the password's digest.
struct TAdministrator
{
    QString loginName;
    QString userName;
};
ResultOf<TAdministrator> SignInAdministrator(const QString& loginName, const QString& password);

// The warehouse column that the stock also goes back to ("kc" + the outbound warehouse), empty when the shop
// keeps one stock; refused when the stock table has no such column.
ResultOf<QString> AntiCheckoutStockColumn();

struct TAntiCheckoutRequest
{
    QString deskName;
    QString oddNumbers;
    TAntiCheckoutBill bill;
    TAntiCheckoutTotals shown; // as the dialog shows them, for the log row
    TAdministrator admin;
};

// The local writes in one transaction; the record follows after the commit. When they fail, nothing of them
// stays and the bill's settled lines are marked not uploaded, so that the sales upload sends the bill again
// after a withdrawal.
Result ReopenSettledBill(TLstvData& desk, const TAntiCheckoutRequest& request);

// After the dialog: the record's consumption from all lines of its bill, written to the table's row too.
Result RefreshDeskConsumption(TLstvData& desk);

// The table's settled bills started within the 24 hours before now, one row per bill.
struct TSettledBillRow
{
    QString oddNumbers;
    QString serialNumber;
    Currency numbers;
    Currency paidIns;
    QString priceMode;
    QString returnPut;
};
ResultOf<QList<TSettledBillRow>> SettledBillsOfLastDay(const QString& serialNumber, const QDateTime& now);
