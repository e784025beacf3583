#pragma once

// The bill line: one xsmx row per dish, set meal, set-meal component, surcharge, return or gift of an order,
// its record, the money rules every writer keeps, the values of a freshly ordered dish and the daily number.

#include "Currency.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TQuery;

// One field per xsmx column, in column order (zj, IsSelected and TcnrTh are not part of it). That order is
// also the order in which the sales upload sends a line.
struct TDeskAccountData
{
    QString strOddNumbers;
    int intWaterNo = 0;
    QString strStartTime;
    QString strCheckoutTime;
    QString strSerialNumber;
    QString strDeskName;
    QString strProductNo;
    QString strBarCode;
    QString strProductName;
    QString strename;
    QString strUnit;
    Currency douPrice;
    double douNumber = 0; // a quantity
    Currency douMoney;
    QString strFlavor;
    double douDiscountRate = 100; // percent charged
    Currency douDiscountMoney;
    Currency douDiscountYHMoney;
    Currency douAfterDiscountPrice;
    Currency douPaidIn;
    QString strServiceMark;
    QString strPriceMode;
    QString strIsDiscount;
    QString strLargeClass;
    QString strInClass;
    QString strSmallClass;
    QString strMemberNo;
    QString strMemberCardCode;
    QString strCashierNo;
    QString strCashierName;
    QString strServicerNo;
    QString strServicerName;
    Currency douCostPrice;
    QString strMachineNo;
    QString strFlag;
    QString strRetreatReason;
    double douGuestNumber = 0;
    QString strGuestInfo;
    QString strMethodPayment;
    QString strIsCommission;
    Currency douCommissionMoney;
    double douIntegralMulti = 0;
    int intCheckout = 0;
    QString strKitchenPrinting;
    int intKitchenPrintingTimes = 0;
    QString strOrderMachine;
    QString strOrderName;
    int intIsOrder = 0;
    QString strRemarks;
    QString strOrderRemarks;
    int intOrderTimes = 0;
    QString strOrderTime;
    QString strbs1;
    QString strbs2;
    QString strbs3;
    double doubf1 = 0; // quantity already returned
    Currency doubf2;   // flavour surcharge per unit
    Currency doubf3;   // unit price when ordered
    QString strWarehouseNo;
    QString strBranchName;
    QString strBranchPwd;
    QString strReturnPut;
    QString strMaterialCalculation;
    QString strbz1;
    QString strbz2;
    QString strbz3;
    QString strbz4;
    QString strbz5;
    QString strbz6;
    QString strbz7;
    QString strbz8;
    QString strbz9;
    QString strbz10;

    bool operator==(const TDeskAccountData&) const = default;
};

// The words the line columns hold.
namespace LineText {
inline const QString Ordered = QStringLiteral("点菜");
inline const QString Gift = QStringLiteral("赠送");
inline const QString Return = QStringLiteral("退菜");
inline const QString Surcharge = QStringLiteral("加收");
inline const QString ListPrice = QStringLiteral("售价");
inline const QString SetMeal = QStringLiteral("套餐");
inline const QString GiftMark = QStringLiteral("(赠)");
inline const QString SetMealMark = QStringLiteral("(套)");
inline const QString ReductionTooLarge = QStringLiteral("优惠金额太大！");
inline const QString ServeNow = QStringLiteral("正常");
inline const QString FrontDesk = QStringLiteral("前台");
} // namespace LineText

// The 73 columns in record order.
const QStringList& XsmxColumns();
// The record's values in that order, as they are bound.
QVariantList XsmxValues(const TDeskAccountData& line);
// The record of the query's current row.
TDeskAccountData XsmxFromQuery(const TQuery& row);

enum class TLineKind
{
    Dish,
    SetMealHead,
    SetMealComponent,
    Return,
    Gift,
    Other
};
TLineKind LineKind(const TDeskAccountData& line);
// A component of a set meal: priced as the set, its name ends in "(套)".
bool IsSetMealComponent(const TDeskAccountData& line);
inline bool IsUnsent(const TDeskAccountData& line)
{
    return line.intIsOrder == 0;
}
inline bool IsOpenLine(const TDeskAccountData& line)
{
    return line.intCheckout == 0;
}

// Money rules. No rounding is stored on a line; only totals are rounded.
// 1. Number x (Price + bf2).
Currency LineMoney(const TDeskAccountData& line);
// 2. A rate r from 1 to 100 percent charged: the discount amount and the price after it.
Result ApplyDiscountRate(TDeskAccountData& line, double rate);
// 3. A reduction replaces the line's reduction; it must stay below what is charged without it.
Result ApplyReduction(TDeskAccountData& line, Currency reduction);
// 4. PaidIn = Money - DiscountMoney - DiscountYHMoney.
void RecomputePaidIn(TDeskAccountData& line);
// 5. A new quantity: Money and PaidIn follow, the discount amount follows the line's rate, the reduction
// amount stays. Refused with ReductionTooLarge, the line untouched, when the reduction would no longer be
// below what is charged. A gift stays a gift: nothing is charged and the reduction is its whole amount.
[[nodiscard]] Result ChangeQuantity(TDeskAccountData& line, double number);
// 6. A gift and its cancellation.
void MakeGift(TDeskAccountData& line);
void CancelGift(TDeskAccountData& line);
// 7. A set-meal component carries no money; other lines are left alone.
void ZeroSetMealComponent(TDeskAccountData& line);

// The dish columns of an sp row that a new line copies.
struct TDishRow
{
    QString ProductNo;
    QString BarCode;
    QString ProductName;
    QString Ename;
    QString Unit;
    Currency Price;
    QString IsDiscount;
    QString LargeClass;
    QString InClass;
    QString SmallClass;
    Currency CostPrice;
    QString IsCommission;
    Currency CommissionMoney;
    double IntegralMulti = 0;
    QString KitchenPrinting;
};
TDishRow DishFromQuery(const TQuery& spRow);

// A freshly ordered line of the current order (GstrOddNumbers ... GstrOrderTime), entered by the logged-in
// cashier on this machine, without its dish. Its daily number is left empty: AppendDeskAccountLine gives it the
// bill's.
TDeskAccountData NewOrderLine(const QString& serviceMark);
// The same line of a dish, at its list price.
TDeskAccountData NewDishLine(const TDishRow& dish, double quantity, const QString& serviceMark);

// The current-line values: from a record, and the record they make (the columns after OrderRemarks empty or
// 0 except bs1, the set-meal link).
void SetGxsmx(const TDeskAccountData& line);
TDeskAccountData GxsmxLine();

// The next daily number of today as it stands now: "00001" on a day without lines, the day's highest plus
// one, "00000" after "99999". Reading it takes nothing; a bill takes its number through
// TakeBillDailyNumber.
ResultOf<QString> GetBz9FromAuto();
// The bill's daily number: the one its lines carry, else the next one of today ("00001" after "99999").
// Runs in a transaction of its own or joins the caller's, serialised against every other till, so two bills
// never draw the same number; the caller writes the bill's first line in that same transaction.
ResultOf<QString> TakeBillDailyNumber(const QString& oddNumbers);

// Appends the line with all its columns named (IsSelected 0) and gives its key. A line without a daily
// number gets the bill's, in the same transaction.
ResultOf<qint64> AppendDeskAccountLine(TDeskAccountData& line);
