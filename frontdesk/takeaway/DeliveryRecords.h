#pragma once

// The records of a delivery: the sc rows, the customers of kh, the delivery columns of the bill lines, the
// daily number a sent-out sale takes and the list of this machine's unpaid deliveries.

#include "Currency.h"
#include "CustomerList.h"
#include "Result.h"

#include <QString>

class TQuery;

namespace DeliveryText {
inline const QString SentOut = QStringLiteral("送餐");         // xsmx.bs3 of a delivery
inline const QString CounterSale = QStringLiteral("快餐外卖"); // xsmx.Remarks of a counter line
inline const QString Unpaid = QStringLiteral("未收");          // sc.PaymentStatus until collected
inline const QString TooLarge = QStringLiteral("消费金额过大无法结账！");
inline const QString NoCustomer = QStringLiteral("请先选择或录入订餐客户！");
inline const QString NoCourierQuestion = QStringLiteral("未选择送餐人,确定送餐信息正确吗?");
inline const QString CourierQuestion = QStringLiteral("确定送餐信息正确吗?");
inline const QString ModeSendOut = QStringLiteral("送餐");
inline const QString ModeEdit = QStringLiteral("修改");
} // namespace DeliveryText

// The largest amount a delivery may carry.
inline const Currency MaxDeliveryAmount = Currency::fromYuan(2000000);

// One sc row as a send-out writes it; DateTime is the time of writing.
struct TDeliveryRecord
{
    QString oddNumbers;
    QString machineNo;
    Currency money;
    Currency paidIn;
    QString paymentStatus;
    QString cashierNo;
    QString cashierName;
    QString serviceNo;
    QString serviceName;
    QString customer;
    QString tel;
    QString phone;
    QString address;
    QString remarks;
};
// Appends the row, inside the caller's transaction when there is one; the texts are trimmed.
Result WriteDeliveryRecord(const TDeliveryRecord& record);

// The customer named customer.khNames (trimmed): nothing is written when kh has that name; otherwise it is
// appended with the next five-digit SerialNumber, taken under the customers' number lock in one transaction
// (or the caller's). True when it was added.
ResultOf<bool> AddDeliveryCustomer(const TCustomer& customer);
// The SerialNumber after the largest one: "00001" for the first customer, "00042" after "00041".
ResultOf<QString> NextCustomerSerialNumber();

// The daily number of a sale after a send-out. Both kinds come from the one numbering of the bills: the
// number the bill's lines carry, else the next of today, "00001" after "99999". The counter kind only reads
// it (the new sale's first line takes it); the online kind takes it inside the caller's transaction,
// serialised against the other tills.
enum class DailyNumberKind
{
    Counter,
    Online
};
ResultOf<QString> NextDailyNumber(DailyNumberKind kind, const QString& oddNumbers);

// The unpaid deliveries of the machine, one row per bill, oldest first, with the columns 送出时间, 单号,
// 点餐数量, 金额合计, 实收合计, 客人信息, 送餐人, 日流水.
void OpenDeliveryList(TQuery& query, const QString& machineNo);

// The bill's open lines the delivery information lists, in zj order: not an online order's fee line.
void OpenDeliveryLines(TQuery& query, const QString& oddNumbers);

// The largest OrderRemarks of the bill's open lines: the whole-order remark being composed.
ResultOf<QString> BillOrderRemarks(const QString& oddNumbers);

// What the delivery information shows and edits.
struct TDeliveryInfo
{
    QString oddNumbers;
    QString customer;
    QString tel;
    QString mobile;
    QString address;
    QString courierNo;
    QString courierName;
};
// The customer and courier of the bill's first sc row (empty when it has none).
ResultOf<TDeliveryInfo> LoadDeliveryInfo(const QString& oddNumbers);

// The totals of the bill's open lines as the dialogs show them (general rounding).
struct TDeliveryTotals
{
    Currency money;
    Currency paidIn;
};
ResultOf<TDeliveryTotals> DeliveryTotals(const QString& oddNumbers);

// The checks of "确定" before its question: the amount (TooLarge, read from the shown text) and the customer
// (NoCustomer); then the question to ask.
ResultOf<QString> CheckDeliveryInfo(const QString& shownPaidIn, const QString& customer,
                                    const QString& courierNo);

// "修改": the bill's lines and sc rows on the machine take the customer and courier, and the customer is
// added to kh or given the telephone, mobile and address; one transaction.
Result EditDeliveryInfo(const TDeliveryInfo& info, const QString& machineNo);
