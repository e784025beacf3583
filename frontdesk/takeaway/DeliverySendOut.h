#pragma once

// The send-out of a counter sale: the bill is stamped as a delivery, recorded in sc, its kitchen tickets are
// queued and its stock is taken, all in one transaction; after the commit the counter moves to a new bill and
// the delivery tickets print.

#include "Currency.h"
#include "DeliveryCounter.h"
#include "Result.h"

#include <QString>

#include <optional>

namespace SendOutText {
inline const QString Question = QStringLiteral("确定送出吗?");
inline const QString BadWarehouse = QStringLiteral("出库仓库编号无效！");
} // namespace SendOutText

// The counter after a send-out (or an online order) has used its bill: the water number and bill number of
// the counter's one rule into GintFastFoodWaterNo and GstrFastFoodOddNumbers, and the daily number of the new
// bill (that of its first open line, else the next of today).
ResultOf<TNextCounterSale> AdvanceCounterAfterSendOut();

// The sp stock column of the outbound warehouse when stock is kept per warehouse (GintIsWarehouses 1),
// empty otherwise. An empty GstrOutboundWarehouse becomes "01"; a code that is not digits, or names no
// column, is refused with BadWarehouse.
ResultOf<QString> OutboundWarehouseColumn();

// Prints the bill's delivery ticket GintReceiptNumber times, directly; the texts of the failures, joined.
QString PrintDeliveryTickets(const QString& oddNumbers);

// What the confirmation dialog holds when the cashier sends out.
struct TCounterSendOut
{
    QString oddNumbers; // txtjzdh: the bill sent out, whichever bill the counter shows
    QString customer;
    QString tel;
    QString mobile;
    QString address;
    QString courierNo;
    QString courierName;
    QString shownMoney;  // edys
    QString shownPaidIn; // edss
    // The whole-order remark written on the open lines first ("确认" on the remark tab).
    std::optional<QString> orderRemarks{};
};

struct TSendOutDone
{
    TNextCounterSale counter;
    // What the cashier must be told although the send-out went through (a printer, a ticket).
    QString notice;
    // The change the pole display shows.
    Currency change;
};

ResultOf<TSendOutDone> SendOutCounterSale(const TCounterSendOut& sale);
