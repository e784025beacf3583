#pragma once

// The counter's ten-second count of new online orders and the checks of its "网络订单" button, over the main
// window's count (WebOrderWatch.h): only self-service orders for the counter (table "0000") count here.

#include "Result.h"
#include "WebOrderWatch.h"

#include <QString>

namespace TakeAwayWebText {
inline const QString SaleOpen = QStringLiteral("当前销售未结束！");
inline const QString NothingSwitchedOn = QStringLiteral("没有开启网络预订、外卖或自助功能！");
inline const QString ConnectionLost = QStringLiteral("连接数据库失败，请重新登录系统！");
} // namespace TakeAwayWebText

// The switches of the shop (GintSelfhelp, GintTakeAway, GintSchedule).
WebOrderSwitches CurrentWebOrderSwitches();

// The stamp of this machine, then the counts of the counter; tab is GintWebOrderTab before the count.
ResultOf<WebOrderCounts> CountCounterWebOrders(const QString& machineNo, const WebOrderSwitches& switches,
                                               int tab);

// The order receiver is kept running here unless this is the network edition ("n") on a machine other than
// the workstation's.
bool KeepsOrderReceiver(const QString& runMode, const QString& machineNo, const QString& workstationNo);

// Before the online-order window: SaleOpen with an open sale, NothingSwitchedOn with no function on; then
// the stamp moves to a minute before now.
Result OpenCounterWebOrders(bool saleHasLines, const WebOrderSwitches& switches, const QString& machineNo);
