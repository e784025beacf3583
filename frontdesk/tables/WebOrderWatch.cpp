/*
 * Counts online orders newer than a stored time and finds a reservation that has run out, keeping
 * no state in memory between calls. WebOrderStamp reads the time kept per machine in zw,
 * CountNewWebOrders takes such a time as a parameter, and StampWebOrders moves it forward, after
 * which older orders no longer count. A failed query ends the function at once with its error, so
 * counts are returned only when the queries they needed succeeded.
 */
#include "WebOrderWatch.h"

#include "Clock.h"
#include "untDataBase.h"

namespace {

const QString NoStamp = QStringLiteral("2014-10-10 00:00:00");
const QString Done = QStringLiteral("交易完成");
const QString Seated = QStringLiteral("店内就餐中");
const QString Refused = QStringLiteral("店内拒单");
const QString Delivered = QStringLiteral("店内已送餐");

QString stampKey(const QString& machineNo) { return QStringLiteral("qt") + machineNo; }

// The queries passed in must name their count n, since the value is read by that column.
ResultOf<int> count(const QString& sql, const SqlParams& params)
{
    return GetFieldInteger(sql, params, QStringLiteral("n"));
}

} // namespace

ResultOf<QString> WebOrderStamp(const QString& machineNo)
{
    auto stamp = GetFieldString(QStringLiteral("SELECT Remarks FROM zw WHERE SerialNumber = ? ORDER BY zj LIMIT 1"),
                                {stampKey(machineNo)}, QStringLiteral("Remarks"));
    if (!stamp)
        return stamp.result();
    // Blank text counts as missing, so a success never carries an empty stamp.
    const QString text = stamp.value().trimmed();
    return text.isEmpty() ? NoStamp : text;
}

Result StampWebOrders(const QString& machineNo)
{
    // Set back by 60 seconds: stamped at 12:00:30, orders placed after 11:59:30 still count as
    // new.
    const QString stamp = Clock::toText(Clock::now().addSecs(-60));
    // The row count decides between update and insert. The update covers every row with this
    // machine's key, so WebOrderStamp reads the new time even if there are several.
    auto rows = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM zw WHERE SerialNumber = ?"),
                                {stampKey(machineNo)}, QStringLiteral("n"));
    if (!rows)
        return rows.result();
    const bool written =
        rows.value() > 0
            ? ExecSql(QStringLiteral("UPDATE zw SET Remarks = ? WHERE SerialNumber = ?"), {stamp, stampKey(machineNo)})
            : InsertRecord(QStringLiteral("zw"),
                           {QStringLiteral("SerialNumber"), QStringLiteral("Finger"), QStringLiteral("Remarks")},
                           {stampKey(machineNo), QString(), stamp});
    return written ? Result::success() : Result::failure(QStringLiteral("网络订单提醒时间写入失败"));
}

ResultOf<WebOrderCounts> CountNewWebOrders(const WebOrderSwitches& switches, const QString& stamp, int tab,
                                           WebOrderScope scope)
{
    WebOrderCounts counts;
    // Later blocks overwrite the page, so reservations win over take-away and take-away over
    // self-service. With nothing new the given page stays.
    counts.webOrderTab = tab;
    if (switches.selfHelp && scope == WebOrderScope::Counter) {
        auto counter = count(QStringLiteral("SELECT count(*) AS n FROM t_zz_order_records "
                                            "WHERE orderTime > ? AND status NOT IN (?, ?, ?) AND tableNumber = ?"),
                             {stamp, Done, Seated, Refused, QStringLiteral("0000")});
        if (!counter)
            return counter.result();
        counts.selfHelp = counter.value();
        if (counts.selfHelp > 0)
            counts.webOrderTab = 2;
    } else if (switches.selfHelp) {
        const QString sql = QStringLiteral("SELECT count(*) AS n FROM t_zz_order_records WHERE orderTime > ? "
                                           "AND status NOT IN (?, ?, ?)");
        auto all = count(sql, {stamp, Done, Seated, Refused});
        if (!all)
            return all.result();
        counts.selfHelp = all.value();
        if (counts.selfHelp > 0) {
            counts.webOrderTab = 2;
            // The appended condition brings the last placeholder, so "0000" must stay last in the
            // list.
            auto counter = count(sql + QStringLiteral(" AND tableNumber = ?"),
                                 {stamp, Done, Seated, Refused, QStringLiteral("0000")});
            if (!counter)
                return counter.result();
            // With 3 new orders, 1 of them from the counter, selfHelp stays 3. With all 3 from the
            // counter it drops to 0 while openWebOrders is set, so total() alone does not show
            // them.
            if (counter.value() > 0) {
                counts.openWebOrders = true;
                // Counter orders alone are the take-away screen's; the board does not remind of them.
                if (counter.value() == counts.selfHelp)
                    counts.selfHelp = 0;
            }
        }
    }
    const QString outside = QStringLiteral("SELECT count(*) AS n FROM t_wm_order_records WHERE orderTime > ? "
                                           "AND status NOT IN (?, ?, ?, ?) AND orderType = ?");
    if (switches.takeAway) {
        auto n = count(outside, {stamp, Done, Seated, Refused, Delivered, QStringLiteral("外卖")});
        if (!n)
            return n.result();
        counts.takeAway = n.value();
        if (counts.takeAway > 0)
            counts.webOrderTab = 1;
    }
    if (switches.schedule) {
        auto n = count(outside, {stamp, Done, Seated, Refused, Delivered, QStringLiteral("预订")});
        if (!n)
            return n.result();
        counts.schedule = n.value();
        if (counts.schedule > 0)
            counts.webOrderTab = 0;
    }
    // The flag belongs to page 2. If a take-away order or a reservation moved the page, it is
    // taken back.
    if (counts.webOrderTab != 2)
        counts.openWebOrders = false;
    return counts;
}

ResultOf<QString> FirstExpiredReservation()
{
    // The comparison is strict: a hold that ends exactly now has not yet expired.
    return GetFieldString(QStringLiteral("SELECT SerialNumber FROM zzgl WHERE Flag = 2 AND RetentionTime < ? "
                                         "ORDER BY SerialNumber LIMIT 1"),
                          {Clock::nowText()}, QStringLiteral("SerialNumber"));
}
