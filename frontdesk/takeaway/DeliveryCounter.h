#pragma once

// What the delivery forms need of the take-away screen whose sale they send out: its current bill and daily
// number, its lines, its table captions, and the refresh of its bill and totals. The take-away screen
// implements it; the delivery list opened from the main window has none.

#include <QString>

// The counter's next sale after a send-out: its bill and the daily number it shows.
struct TNextCounterSale
{
    int waterNo = 0;
    QString oddNumbers;
    QString dailyNumber;
};

class TDeliveryCounter
{
public:
    virtual ~TDeliveryCounter() = default;
    // txtkcdh and txtrls.
    virtual QString CounterBillNumber() const = 0;
    virtual QString CounterDailyNumber() const = 0;
    // Its open-lines query qkcmx is open and holds a line.
    virtual bool HasOpenLines() const = 0;
    // OrderRemarks of its current line.
    virtual QString CurrentOrderRemarks() const = 0;
    // The captions labzh and labzm.
    virtual QString TableNumber() const = 0;
    virtual QString TableName() const = 0;
    // Writes txtys and txtss and reopens qkcmx.
    virtual void ShowDeliveryTotals(const QString& money, const QString& paidIn) = 0;
    // The new bill in txtkcdh and txtrls, qkcmx on its open lines, totals 0 and lblDishesNum "0".
    virtual void ShowCounterBill(const TNextCounterSale& bill, const QString& zeroTotal) = 0;
    // After a delivery was collected: labfk := the last-sale text, and a click on the cash drawer's bkqx.
    virtual void ShowLastSale(const QString& text) = 0;
    virtual void ClickCashDrawer() = 0;
};
