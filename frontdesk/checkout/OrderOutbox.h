#pragma once

// The outbox of outside orders, t_wm_order_update: one row per decision the shop takes on an order, which the
// order receiver reports to the cloud. Every writer appends through this one routine.

#include <QString>

struct TOrderStatusRow
{
    QString oddNumbers; // the cloud's order number
    QString status;     // "2", "3", "4", "5" or "7"
    QString names;      // who decided, or empty
    QString flag = QStringLiteral("dd");
    QString updateType = QStringLiteral("0");
};

// Appends the row, unsent and stamped now, inside the caller's transaction when there is one; false when the
// statement failed.
[[nodiscard]] bool AppendOrderStatus(const TOrderStatusRow& row);
