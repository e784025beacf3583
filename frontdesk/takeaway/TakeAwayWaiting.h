#pragma once

// The take-away screen's call sites of forms that come with later parts of the front desk. Each waiting
// routine is named after the form it will show; until the form comes, a control's call tells the cashier that
// the function is not open yet and writes nothing, and a timer's call leaves a trace line only.

#include <QString>

#include <functional>

class TfrmTakeAway;
class Tfrmmain;

// What the screen hands the fast-food checkout Tkcjzfom before it is shown modally.
struct TFastFoodCheckoutHandOff
{
    QString txtjzdh;   // the bill number
    QString txtrls;    // the daily number
    QString txtjzdqzz; // table number + "|" + table name, or empty
    TfrmTakeAway* FfrmTakeAway = nullptr;
    bool FboolIsTakeAway = true;
};
// The checkout stands above the take-away screen: the start-up block points the screen's "结账" at it.
// Without a route the cashier is told the function is not open yet.
void ShowFastFoodCheckout(const TFastFoodCheckoutHandOff& handOff);
using FastFoodCheckoutRoute = std::function<void(const TFastFoodCheckoutHandOff&)>;
void SetFastFoodCheckoutRoute(FastFoodCheckoutRoute route);

// The delivery list Twmscfom, with FfrmTakeAwayForwmsc the screen, modally.
void ShowDeliveryList(TfrmTakeAway* FfrmTakeAwayForwmsc);

// The online-order window Twlddfom on its first page, modally.
void ShowOnlineOrderWindow(Tfrmmain* FfrmmainForWldd, TfrmTakeAway* FfrmTakeAwayForWldd);
bool IsOnlineOrderWindowVisible();

// The new-order reminder Tddtxfom, shown without waiting and without a main-window link.
void ShowNewOrderReminder(int webOrderTab);
bool IsNewOrderReminderVisible();
