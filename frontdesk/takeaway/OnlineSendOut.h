#pragma once

// An online take-away order becomes a delivery of the counter: its dishes, its fee line, its prepayment and
// its two sc rows under the counter's bill, its kitchen tickets, its status and its outbox row, all in one
// transaction; after the commit the counter moves to a new bill and the delivery tickets print.

#include "DeliveryCounter.h"
#include "Result.h"

#include <QString>

namespace OnlineText {
inline const QString Accept = QStringLiteral("2");
inline const QString SendOut = QStringLiteral("4");
inline const QString SentOutStatus = QStringLiteral("店内已送餐");
inline const QString Refused = QStringLiteral("店内拒单");
inline const QString Done = QStringLiteral("交易完成");
inline const QString AlreadyDecided = QStringLiteral("此网络订单已经处理，不能再送餐！");
inline const QString CounterBusy = QStringLiteral("请先结算完成本单以后再操作网络订单！");
inline const QString BadData = QStringLiteral("网络订单数据错误：");
inline const QString SentOutDone = QStringLiteral("网络订单送餐完成!");
inline const QString AcceptDone = QStringLiteral("网络订单接单完成!");
inline const QString OnlineLine = QStringLiteral("外卖订单");
inline const QString FeeLine = QStringLiteral("网络订单");
inline const QString Paid = QStringLiteral("已支付");
} // namespace OnlineText

// What the send-out dialog shows of the order.
struct TOnlineOrderShown
{
    QString status;      // FstrStatus: "2" accept, "4" send out
    QString orderNum;    // txtdh
    QString total;       // txtss
    QString customer;    // txtkh
    QString phone;       // txtdhhm
    QString orderTime;   // txtdcsj
    QString address;     // txtdz
    QString fee;         // txtscf
    QString remarks;     // strZDREmarks
    QString courierNo;   // labfwybh
    QString courierName; // edscr; empty: the cashier
};

struct TOnlineSendOutDone
{
    QString oddNumbers; // the order's counter bill
    TNextCounterSale counter;
    QString notice;
    QString message; // SentOutDone or AcceptDone
};

ResultOf<TOnlineSendOutDone> SendOutOnlineOrder(const TOnlineOrderShown& order);
