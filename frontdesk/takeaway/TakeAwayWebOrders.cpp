/*
 * Reads the shop's online-order switches, counts new orders for the counter and guards the opening
 * of the order window.
 */
#include "TakeAwayWebOrders.h"

#include "GlobalVal.h"

WebOrderSwitches CurrentWebOrderSwitches()
{
    return {GintSelfhelp == 1, GintTakeAway == 1, GintSchedule == 1};
}

ResultOf<WebOrderCounts> CountCounterWebOrders(const QString& machineNo, const WebOrderSwitches& switches,
                                               int tab)
{
    // The stamp limits the count, so a failure to get it is returned and nothing is counted.
    auto stamp = WebOrderStamp(machineNo);
    if (!stamp)
        return stamp.result();
    return CountNewWebOrders(switches, stamp.value(), tab, WebOrderScope::Counter);
}

bool KeepsOrderReceiver(const QString& runMode, const QString& machineNo, const QString& workstationNo)
{
    // In mode "n", machine 02 with workstation 01 gives false; in another mode the numbers do not
    // matter.
    return !(runMode == u"n" && machineNo != workstationNo);
}

Result OpenCounterWebOrders(bool saleHasLines, const WebOrderSwitches& switches, const QString& machineNo)
{
    if (saleHasLines)
        return Result::failure(TakeAwayWebText::SaleOpen);
    if (!switches.selfHelp && !switches.takeAway && !switches.schedule)
        return Result::failure(TakeAwayWebText::NothingSwitchedOn);
    // Reached after both refusals, so a refused click leaves the stamp unmoved.
    return StampWebOrders(machineNo);
}
