#pragma once

// The smaller features of the checkout dialogs: surcharges (a line from the shop's surcharge items), signed
// credit (the rest of the bill on a customer's account) and the free order (the rest given away). Each routine
// takes what differs between the dine-in, fast-food and delivery dialogs as plain values.

#include "CheckOutPayments.h"
#include "CheckOutTotals.h"
#include "Currency.h"
#include "DeskAccountData.h"
#include "FkdData.h"
#include "Result.h"

#include <QString>
#include <QStringList>

struct TLstvData;

namespace ExtrasText {
inline const QString ChooseItem = QStringLiteral("请先选择项目！");
inline const QString EnterAmount = QStringLiteral("请输入金额！");
inline const QString SurchargeQuestion = QStringLiteral("确定要添加加收项目吗?");
inline const QString EnterRate = QStringLiteral("请输入正确比例！");
inline const QString NoSigningRight = QStringLiteral("当前收款员没有签单权限！");
inline const QString NoCustomer = QStringLiteral("请选择签单客户！");
inline const QString PaidEnough = QStringLiteral("付款金额已经足够，不需再签单结账！");
inline const QString CreditQuestion = QStringLiteral("确定签单结账吗?");
inline const QString FreeTooLarge = QStringLiteral("本单消费金额太大，无法结账！");
inline const QString NothingToFree = QStringLiteral("本单无需免单！");
} // namespace ExtrasText

// The surcharge items: "{SerialNumber}|{ProjectName}" by SerialNumber.
ResultOf<QStringList> SurchargeItems();
// The default amount of the item an entry names (its first two characters); 0 when there is no such item.
ResultOf<Currency> SurchargeDefaultAmount(const QString& itemText);

// Where a surcharge line goes and who adds it.
struct TSurchargeSite
{
    QString oddNumbers;
    int waterNo = 0;
    QString startTime;
    QString serialNumber;
    QString deskName;
    QString cashierNo;
    QString cashierName;
    QString servicerNo;
    QString servicerName;
    QString machineNo;
    double guestNumber = 0;
    QString guestInfo;
    QString remarks;
    QString smallClass = QStringLiteral("加收");
};
// The dine-in dialog's: the table record and the login record (GSystenInfo).
TSurchargeSite DineInSurchargeSite(const TLstvData& desk);

// The counter sale's: the sale's bill number with its water number (a held sale taken up keeps its own), the
// table number and name the screen shows, the cashier and machine of this till, guest number 1, the remark of a
// counter line.
ResultOf<TSurchargeSite> CounterSurchargeSite(const QString& oddNumbers, const QString& deskNo,
                                              const QString& deskName);

// The line of a surcharge by amount (ChooseItem, EnterAmount refuse), before the question.
ResultOf<TDeskAccountData> PrepareSurchargeByAmount(const TSurchargeSite& site, const QString& itemText,
                                                    const QString& amountText);
// By percentage of the amount due (ChooseItem, EnterRate refuse): the amount unrounded, the name followed by
// "  (" + the trimmed percentage + "%)".
ResultOf<TDeskAccountData> PrepareSurchargeByPercentage(const TSurchargeSite& site, const QString& itemText,
                                                        const QString& percentText, Currency due);
// Appends the prepared line (after the question) through AppendDeskAccountLine and gives its key.
ResultOf<qint64> AppendSurchargeLine(TDeskAccountData& line);

// The signed credit before its question: NoSigningRight (GintSigning 0), NoCustomer, PaidEnough when the open
// payments cover the due (both by general rounding). The rest may be 0.009 or less: then no row is written.
struct TCreditPlan
{
    Currency due;
    Currency paid;
    Currency rest;
};
ResultOf<TCreditPlan> PlanSignedCredit(const TCheckOutBill& bill, const QString& customer);
// After the question: the "欠款" row of the rest for the customer when the rest is above 0.009, and the log line
// "Fkd-Qiandan:----". Gives the amount paid shown afterwards (the open payments). The caller then settles.
ResultOf<Currency> ApplySignedCredit(const TCheckOutBill& bill, const TPaymentDefaults& defaults,
                                     const QString& customer, const TCreditPlan& plan);

// The free order before the administrator: FreeTooLarge above 999999, NothingToFree when nothing is owed.
// Gives the rest (due less the paid shown).
ResultOf<Currency> PlanFreeOrder(const TCheckOutBill& bill);
// After the administrator signed in: the "免单" row of the rest. The caller then settles with freeOrder set.
ResultOf<qint64> AppendFreeOrderRow(const TCheckOutBill& bill, const TPaymentDefaults& defaults, Currency rest);
