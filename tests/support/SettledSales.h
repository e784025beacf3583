#pragma once

// Settled bills for the sales-upload tests and benchmark: lines and payments with Checkout 1 and the upload
// mark given, and what the cloud stand-in kept of them.

#include "LocalCloud.h"

#include <QString>
#include <QVariant>

struct SettledBill
{
    QString bill;
    int lines = 1;
    int payments = 1;
    QVariant linesMark = QStringLiteral("0");    // ReturnPut of the lines; a null QVariant writes NULL
    QVariant paymentsMark = QStringLiteral("0"); // ReturnPut of the payments
    QString checkoutTime = QStringLiteral("2024-03-01 12:00:00");
    int checkout = 1; // of lines and payments
};
// Writes the bill's rows; false when a row could not be written.
[[nodiscard]] bool AddSettledBill(const SettledBill& bill);
// Rows of xsmx or fkd of the bill with ReturnPut '1'.
int MarkedRows(const QString& table, const QString& bill);
// The uploads of the method the stand-in recorded, and the sales lines it keeps for the demo store.
int StandInUploads(const LocalCloud& cloud, const QString& method);
int StandInRows(const LocalCloud& cloud, const QString& table);
