#include "TakeAwayWaiting.h"

#include "Clock.h"
#include "FunctionNotOpen.h"
#include "wnCommon.h"

namespace {
FastFoodCheckoutRoute& fastFoodCheckoutRoute()
{
    static FastFoodCheckoutRoute route;
    return route;
}
} // namespace

void SetFastFoodCheckoutRoute(FastFoodCheckoutRoute route) { fastFoodCheckoutRoute() = std::move(route); }

void ShowFastFoodCheckout(const TFastFoodCheckoutHandOff& handOff)
{
    if (!fastFoodCheckoutRoute()) {
        ShowFunctionNotOpen();
        return;
    }
    fastFoodCheckoutRoute()(handOff);
}

// The delivery list wmscfom arrives with the deliveries.
void ShowDeliveryList(TfrmTakeAway*)
{
    ShowFunctionNotOpen();
}

// The online-order window wlddfom arrives with the online orders.
void ShowOnlineOrderWindow(Tfrmmain*, TfrmTakeAway*)
{
    ShowFunctionNotOpen();
}

bool IsOnlineOrderWindowVisible()
{
    return false;
}

// The reminder ddtxfom arrives with the online orders; the screen's timer calls it every ten seconds, so only
// a trace line stands in for it.
void ShowNewOrderReminder(int webOrderTab)
{
    AppendDebugLog(QStringLiteral("weborder.txt"),
                   Clock::nowText() + QStringLiteral(" 快餐新网络订单提醒 ") + QString::number(webOrderTab));
}

bool IsNewOrderReminderVisible()
{
    return false;
}
