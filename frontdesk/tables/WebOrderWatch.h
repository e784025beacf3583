#pragma once

// The main window's watch over the database: the online orders placed since the order-reminder stamp and the
// reservations whose hold has run out. The take-away screen counts new orders through the same routine.

#include "Result.h"

#include <QDateTime>
#include <QString>

// Which online functions this shop has switched on.
struct WebOrderSwitches
{
    bool selfHelp = false;
    bool takeAway = false;
    bool schedule = false;
};

struct WebOrderCounts
{
    int selfHelp = 0;
    int takeAway = 0;
    int schedule = 0;
    // The reminder's page: 2 self-service, 1 take-away, 0 reservations; the one given in when nothing is new.
    int webOrderTab = 0;
    // New self-service orders from the counter (table "0000") on the self-service page: the take-away screen
    // takes them.
    bool openWebOrders = false;

    int total() const { return selfHelp + takeAway + schedule; }
};

// The stamp from which orders count as new: zw.Remarks of the row "qt" + machine number; a missing or empty
// value is the first day the shop could take online orders.
ResultOf<QString> WebOrderStamp(const QString& machineNo);
// Sets the stamp to a minute before now (the one clock), appending its row when there is none.
Result StampWebOrders(const QString& machineNo);
// Who counts: the board counts every self-service order (and tells the counter of its own); the take-away
// counter counts only the self-service orders for its table "0000".
enum class WebOrderScope
{
    Board,
    Counter
};
// Counts the orders placed after the stamp that are still waiting, for the switched-on functions; tab is the
// reminder's page before this count.
ResultOf<WebOrderCounts> CountNewWebOrders(const WebOrderSwitches& switches, const QString& stamp, int tab,
                                           WebOrderScope scope = WebOrderScope::Board);

// The first reserved table (by number) whose hold ended before now; empty when none.
ResultOf<QString> FirstExpiredReservation();
