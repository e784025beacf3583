/*
 * Holds the rules for one bill line: how it maps to a row of xsmx, what kind it is, how its
 * amounts follow from price, quantity, discount and reduction, and how it is stored. One column
 * table drives the column list, the values to insert and the reading of a row, so the three agree
 * in order and type. New lines start from the global state of the current table and cashier, and
 * the Gxsmx globals can carry a line between callers. AppendDeskAccountLine stores a line and
 * gives it the bill's daily number when it has none.
 */
#include "DeskAccountData.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "RunningNumbers.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <array>
#include <variant>

namespace {

using D = TDeskAccountData;
using Field = std::variant<QString D::*, int D::*, double D::*, Currency D::*>;

// Pairs a column name with a pointer to the record member that holds it; the member's type selects
// the conversion in XsmxValues and XsmxFromQuery.
struct Column
{
    const char* name;
    Field field;
};

// The order here is the order of the insert, so a new column needs an entry here and the array
// size raised with it. A size larger than the list would compile and leave entries with a null
// name.
const std::array<Column, 73> Columns = {{
    {"OddNumbers", &D::strOddNumbers},
    {"WaterNo", &D::intWaterNo},
    {"StartTime", &D::strStartTime},
    {"CheckoutTime", &D::strCheckoutTime},
    {"SerialNumber", &D::strSerialNumber},
    {"DeskName", &D::strDeskName},
    {"ProductNo", &D::strProductNo},
    {"BarCode", &D::strBarCode},
    {"ProductName", &D::strProductName},
    {"ename", &D::strename},
    {"Unit", &D::strUnit},
    {"Price", &D::douPrice},
    {"Number", &D::douNumber},
    {"Money", &D::douMoney},
    {"Flavor", &D::strFlavor},
    {"DiscountRate", &D::douDiscountRate},
    {"DiscountMoney", &D::douDiscountMoney},
    {"DiscountYHMoney", &D::douDiscountYHMoney},
    {"AfterDiscountPrice", &D::douAfterDiscountPrice},
    {"PaidIn", &D::douPaidIn},
    {"ServiceMark", &D::strServiceMark},
    {"PriceMode", &D::strPriceMode},
    {"IsDiscount", &D::strIsDiscount},
    {"LargeClass", &D::strLargeClass},
    {"InClass", &D::strInClass},
    {"SmallClass", &D::strSmallClass},
    {"MemberNo", &D::strMemberNo},
    {"MemberCardCode", &D::strMemberCardCode},
    {"CashierNo", &D::strCashierNo},
    {"CashierName", &D::strCashierName},
    {"ServicerNo", &D::strServicerNo},
    {"ServicerName", &D::strServicerName},
    {"CostPrice", &D::douCostPrice},
    {"MachineNo", &D::strMachineNo},
    {"Flag", &D::strFlag},
    {"RetreatReason", &D::strRetreatReason},
    {"GuestNumber", &D::douGuestNumber},
    {"GuestInfo", &D::strGuestInfo},
    {"MethodPayment", &D::strMethodPayment},
    {"IsCommission", &D::strIsCommission},
    {"CommissionMoney", &D::douCommissionMoney},
    {"IntegralMulti", &D::douIntegralMulti},
    {"Checkout", &D::intCheckout},
    {"KitchenPrinting", &D::strKitchenPrinting},
    {"KitchenPrintingTimes", &D::intKitchenPrintingTimes},
    {"OrderMachine", &D::strOrderMachine},
    {"OrderName", &D::strOrderName},
    {"IsOrder", &D::intIsOrder},
    {"Remarks", &D::strRemarks},
    {"OrderRemarks", &D::strOrderRemarks},
    {"OrderTimes", &D::intOrderTimes},
    {"OrderTime", &D::strOrderTime},
    {"bs1", &D::strbs1},
    {"bs2", &D::strbs2},
    {"bs3", &D::strbs3},
    {"bf1", &D::doubf1},
    {"bf2", &D::doubf2},
    {"bf3", &D::doubf3},
    {"WarehouseNo", &D::strWarehouseNo},
    {"BranchName", &D::strBranchName},
    {"BranchPwd", &D::strBranchPwd},
    {"ReturnPut", &D::strReturnPut},
    {"MaterialCalculation", &D::strMaterialCalculation},
    {"bz1", &D::strbz1},
    {"bz2", &D::strbz2},
    {"bz3", &D::strbz3},
    {"bz4", &D::strbz4},
    {"bz5", &D::strbz5},
    {"bz6", &D::strbz6},
    {"bz7", &D::strbz7},
    {"bz8", &D::strbz8},
    {"bz9", &D::strbz9},
    {"bz10", &D::strbz10},
}};

// Joins several lambdas into one visitor for std::visit. No deduction guide is given, so deducing
// its types from the braces needs C++20.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

// Empty text is stored as empty text, not NULL: the upload sends the values by position.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The name of the running-number lock under which daily numbers are given out; code that should
// wait for TakeBillDailyNumber must lock this same text.
const QString DailyNumberLock = QStringLiteral("每日单号");

// The end of the range is tested first, because one more than "99999" would not fit five digits. A
// day without numbers starts at "00001".
QString nextDailyNumber(const QString& dayHighest)
{
    if (dayHighest == u"99999")
        return QStringLiteral("00000");
    if (dayHighest.isEmpty())
        return QStringLiteral("00001");
    return ZeroPadSerial(dayHighest, 5, true);
}

} // namespace

// Built once on first use and then shared; its order matches XsmxValues because both walk Columns.
const QStringList& XsmxColumns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Column& column : Columns)
            list.append(QString::fromLatin1(column.name));
        return list;
    }();
    return names;
}

// The visitor must accept all four member types of Field, otherwise std::visit does not compile.
// Amounts go through toDbValue(), the other numbers are stored as they are.
QVariantList XsmxValues(const TDeskAccountData& line)
{
    QVariantList values;
    values.reserve(int(Columns.size()));
    for (const Column& column : Columns) {
        std::visit(Overloaded{
                       [&](QString D::*f) { values.append(textValue(line.*f)); },
                       [&](int D::*f) { values.append(line.*f); },
                       [&](double D::*f) { values.append(line.*f); },
                       [&](Currency D::*f) { values.append((line.*f).toDbValue()); },
                   },
                   column.field);
    }
    return values;
}

// Reads by name, so the column order of the query is free, but it should select every name in
// Columns.
TDeskAccountData XsmxFromQuery(const TQuery& row)
{
    TDeskAccountData line;
    for (const Column& column : Columns) {
        const QString name = QString::fromLatin1(column.name);
        std::visit(Overloaded{
                       [&](QString D::*f) { line.*f = row.fieldString(name); },
                       [&](int D::*f) { line.*f = row.fieldInteger(name); },
                       [&](double D::*f) { line.*f = row.fieldDouble(name); },
                       [&](Currency D::*f) { line.*f = row.fieldMoney(name); },
                   },
                   column.field);
    }
    return line;
}

// Recognises a component by the mark at the end of its product name, whereas LineKind tells head
// from component by the small class. A change to how set meals are written has to suit both.
bool IsSetMealComponent(const TDeskAccountData& line)
{
    return line.strPriceMode.trimmed() == LineText::SetMeal &&
           line.strProductName.trimmed().endsWith(LineText::SetMealMark);
}

// The flag is tested before the price mode, so a returned or gifted part of a set meal counts as
// Return or Gift, not as a set meal line.
TLineKind LineKind(const TDeskAccountData& line)
{
    const QString flag = line.strFlag.trimmed();
    if (flag == LineText::Return)
        return TLineKind::Return;
    if (flag == LineText::Gift)
        return TLineKind::Gift;
    if (line.strPriceMode.trimmed() == LineText::SetMeal)
        return line.strSmallClass.trimmed() == LineText::SetMeal ? TLineKind::SetMealHead
                                                                 : TLineKind::SetMealComponent;
    // An ordinary dish has to meet every condition: ordered, at list price, bs1 empty and a
    // positive quantity. bs1 is not trimmed, so even a blank in it makes the line Other.
    if (flag == LineText::Ordered && line.strPriceMode.trimmed() == LineText::ListPrice &&
        line.strbs1.isEmpty() && line.douNumber > 0)
        return TLineKind::Dish;
    return TLineKind::Other;
}

// bf2 is an amount per unit on top of the price: price 20, bf2 3 and quantity 2 give 46.
Currency LineMoney(const TDeskAccountData& line)
{
    return (line.douPrice + line.doubf2).times(line.douNumber);
}

// A rate is the percentage still charged: 80 on an amount of 50 takes off 10, and a price of 25
// becomes 20. A reduction already on the line stays and is subtracted as well.
Result ApplyDiscountRate(TDeskAccountData& line, double rate)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(rate >= 1 && rate <= 100))
        return Result::failure(QStringLiteral("折扣率必须在1到100之间"));
    line.douDiscountRate = rate;
    line.douDiscountMoney = line.douMoney.times((100 - rate) / 100);
    line.douAfterDiscountPrice = line.douPrice.times(rate / 100);
    RecomputePaidIn(line);
    return Result::success();
}

// Replaces an earlier reduction instead of adding to it. With 50 in money and 10 in discount, 39
// is accepted and 40 refused, so something always remains to pay. Where nothing is charged, or the
// amount is negative as on a return, every reduction is refused, even zero.
Result ApplyReduction(TDeskAccountData& line, Currency reduction)
{
    const Currency charged = line.douMoney - line.douDiscountMoney;
    if (reduction < Currency() || reduction >= charged)
        return Result::failure(QStringLiteral("优惠金额必须小于实收金额"));
    line.douDiscountYHMoney = reduction;
    RecomputePaidIn(line);
    return Result::success();
}

// Has to run after each change of the amount, the discount or the reduction, since the paid-in
// amount is stored rather than worked out when read.
void RecomputePaidIn(TDeskAccountData& line)
{
    line.douPaidIn = line.douMoney - line.douDiscountMoney - line.douDiscountYHMoney;
}

// Recalculates on a copy, so a refusal leaves the line as it was. The reduction is a fixed sum and
// does not shrink with the quantity. Price 10, rate 90 and reduction 5: going from 3 to 1 charges
// 9 and leaves 4 to pay, while a reduction of 9 would be refused.
Result ChangeQuantity(TDeskAccountData& line, double number)
{
    TDeskAccountData changed = line;
    changed.douNumber = number;
    changed.douMoney = LineMoney(changed);
    // A gift stays free at any quantity: the reduction grows to cover all that the discount
    // leaves, which brings the paid-in amount to zero.
    if (changed.strFlag.trimmed() == LineText::Gift) {
        changed.douDiscountYHMoney = changed.douMoney - changed.douDiscountMoney;
    } else {
        changed.douDiscountMoney = changed.douMoney.times((100 - changed.douDiscountRate) / 100);
        // The reduction must stay below what is charged; on a return line (negative amounts) below in size.
        const Currency charged = changed.douMoney - changed.douDiscountMoney;
        const Currency reduction = changed.douDiscountYHMoney;
        // The sign tests let a line without a reduction through even when nothing is charged, as
        // at quantity 0. For a return charged at -18, a reduction of -5 passes and -18 is refused.
        const bool tooLarge = number >= 0 ? reduction > Currency() && reduction >= charged
                                          : reduction < Currency() && reduction <= charged;
        if (tooLarge)
            return Result::failure(LineText::ReductionTooLarge);
    }
    RecomputePaidIn(changed);
    line = changed;
    return Result::success();
}

// The amount stays visible on the line and the reduction cancels it: a dish of 38 gets a reduction
// of 38 and pays 0. The discount is cleared first, since otherwise discount and reduction together
// would exceed the amount.
void MakeGift(TDeskAccountData& line)
{
    line.doubf2 = Currency();
    line.douDiscountMoney = Currency();
    line.douDiscountYHMoney = line.douMoney;
    line.douPaidIn = Currency();
    line.strFlag = LineText::Gift;
    // Calling this twice must not add the mark twice, because CancelGift removes just one.
    if (!line.strProductName.endsWith(LineText::GiftMark))
        line.strProductName += LineText::GiftMark;
}

// Dropping the reduction makes the line payable again. MakeGift set the discount money to zero, so
// a gifted dish of 38 is charged 38 again.
void CancelGift(TDeskAccountData& line)
{
    if (line.strProductName.endsWith(LineText::GiftMark))
        line.strProductName.chop(LineText::GiftMark.size());
    line.strFlag = LineText::Ordered;
    line.douDiscountYHMoney = Currency();
    RecomputePaidIn(line);
}

// Lines that are not components pass through unchanged, so it can be called on any line. The
// quantity stays, and the rate returns to 100, meaning no discount.
void ZeroSetMealComponent(TDeskAccountData& line)
{
    if (!IsSetMealComponent(line))
        return;
    line.douPrice = Currency();
    line.douMoney = Currency();
    line.douAfterDiscountPrice = Currency();
    line.douDiscountYHMoney = Currency();
    line.douDiscountMoney = Currency();
    line.douPaidIn = Currency();
    line.douDiscountRate = 100;
}

// Copies the dish's values out of the row, so the result no longer depends on the query's
// position.
TDishRow DishFromQuery(const TQuery& spRow)
{
    TDishRow dish;
    dish.ProductNo = spRow.fieldString(QStringLiteral("ProductNo"));
    dish.BarCode = spRow.fieldString(QStringLiteral("BarCode"));
    dish.ProductName = spRow.fieldString(QStringLiteral("ProductName"));
    dish.Ename = spRow.fieldString(QStringLiteral("Ename"));
    dish.Unit = spRow.fieldString(QStringLiteral("Unit"));
    dish.Price = spRow.fieldMoney(QStringLiteral("Price"));
    dish.IsDiscount = spRow.fieldString(QStringLiteral("IsDiscount"));
    dish.LargeClass = spRow.fieldString(QStringLiteral("LargeClass"));
    dish.InClass = spRow.fieldString(QStringLiteral("InClass"));
    dish.SmallClass = spRow.fieldString(QStringLiteral("SmallClass"));
    dish.CostPrice = spRow.fieldMoney(QStringLiteral("CostPrice"));
    dish.IsCommission = spRow.fieldString(QStringLiteral("IsCommission"));
    dish.CommissionMoney = spRow.fieldMoney(QStringLiteral("CommissionMoney"));
    dish.IntegralMulti = spRow.fieldDouble(QStringLiteral("IntegralMulti"));
    dish.KitchenPrinting = spRow.fieldString(QStringLiteral("KitchenPrinting"));
    return dish;
}

// Takes table, bill, waiter, cashier and order round from globals, so these must describe the
// right table before the call. Product, quantity and amounts are left for the caller, as
// NewDishLine does.
TDeskAccountData NewOrderLine(const QString& serviceMark)
{
    TDeskAccountData line;
    line.strOddNumbers = GstrOddNumbers;
    line.intWaterNo = GintWaterNo;
    line.strStartTime = GstrStartTime;
    line.strSerialNumber = GstrSerialNumber;
    line.strDeskName = GstrDeskName;
    // 100 means full price; ChangeQuantity would turn a rate of 0 into a discount of the whole
    // amount.
    line.douDiscountRate = 100;
    line.strServiceMark = serviceMark;
    line.strCashierNo = GstrCashierNo;
    line.strCashierName = GstrCashierName;
    line.strServicerNo = GstrServicerNo;
    line.strServicerName = GstrServicerName;
    line.strMachineNo = GstrMachineNo;
    line.strFlag = LineText::Ordered;
    line.douGuestNumber = GintGuestNumber;
    line.strGuestInfo = GstrGuestInfo;
    line.strOrderMachine = GstrMachineNo + LineText::FrontDesk;
    line.strOrderName = GstrCashierNo + u'|' + GstrCashierName;
    line.intOrderTimes = GintOrderTimes;
    line.strOrderTime = GstrOrderTime;
    return line;
}

// A new line has neither discount nor reduction, so its paid-in amount equals its money: a dish at
// 18 with quantity 2 has 36 in both.
TDeskAccountData NewDishLine(const TDishRow& dish, double quantity, const QString& serviceMark)
{
    TDeskAccountData line = NewOrderLine(serviceMark);
    line.strProductNo = dish.ProductNo;
    line.strBarCode = dish.BarCode;
    line.strProductName = dish.ProductName;
    line.strename = dish.Ename;
    line.strUnit = dish.Unit;
    line.douPrice = dish.Price;
    line.douNumber = quantity;
    // LineMoney reads price and quantity from the line, so both must be set before this.
    line.douMoney = LineMoney(line);
    line.douAfterDiscountPrice = dish.Price;
    line.douPaidIn = line.douMoney;
    line.strPriceMode = LineText::ListPrice;
    line.strIsDiscount = dish.IsDiscount;
    line.strLargeClass = dish.LargeClass;
    line.strInClass = dish.InClass;
    line.strSmallClass = dish.SmallClass;
    line.douCostPrice = dish.CostPrice;
    line.strIsCommission = dish.IsCommission;
    line.douCommissionMoney = dish.CommissionMoney;
    line.douIntegralMulti = dish.IntegralMulti;
    line.strKitchenPrinting = dish.KitchenPrinting;
    // Keeps the dish's price at ordering time apart from douPrice.
    line.doubf3 = dish.Price;
    return line;
}

// Overwrites the one shared line, so a second call replaces the first. The globals cover the
// columns up to OrderRemarks, and bs1; order round, order time, bf1 to bf3 and bz1 to bz10 are
// among those not carried.
void SetGxsmx(const TDeskAccountData& l)
{
    GxsmxOddNumbers = l.strOddNumbers;
    GxsmxWaterNo = l.intWaterNo;
    GxsmxStartTime = l.strStartTime;
    GxsmxCheckoutTime = l.strCheckoutTime;
    GxsmxSerialNumber = l.strSerialNumber;
    GxsmxDeskName = l.strDeskName;
    GxsmxProductNo = l.strProductNo;
    GxsmxBarCode = l.strBarCode;
    GxsmxProductName = l.strProductName;
    Gxsmxename = l.strename;
    GxsmxUnit = l.strUnit;
    GxsmxPrice = l.douPrice;
    GxsmxNumber = l.douNumber;
    GxsmxMoney = l.douMoney;
    GxsmxFlavor = l.strFlavor;
    GxsmxDiscountRate = l.douDiscountRate;
    GxsmxDiscountMoney = l.douDiscountMoney;
    GxsmxDiscountYHMoney = l.douDiscountYHMoney;
    GxsmxAfterDiscountPrice = l.douAfterDiscountPrice;
    GxsmxPaidIn = l.douPaidIn;
    GxsmxServiceMark = l.strServiceMark;
    GxsmxPriceMode = l.strPriceMode;
    GxsmxIsDiscount = l.strIsDiscount;
    GxsmxLargeClass = l.strLargeClass;
    GxsmxInClass = l.strInClass;
    GxsmxSmallClass = l.strSmallClass;
    GxsmxMemberNo = l.strMemberNo;
    GxsmxMemberCardCode = l.strMemberCardCode;
    GxsmxCashierNo = l.strCashierNo;
    GxsmxCashierName = l.strCashierName;
    GxsmxServicerNo = l.strServicerNo;
    GxsmxServicerName = l.strServicerName;
    GxsmxCostPrice = l.douCostPrice;
    GxsmxMachineNo = l.strMachineNo;
    GxsmxFlag = l.strFlag;
    GxsmxRetreatReason = l.strRetreatReason;
    GxsmxGuestNumber = l.douGuestNumber;
    GxsmxGuestInfo = l.strGuestInfo;
    GxsmxMethodPayment = l.strMethodPayment;
    GxsmxIsCommission = l.strIsCommission;
    GxsmxCommissionMoney = l.douCommissionMoney;
    GxsmxIntegralMulti = l.douIntegralMulti;
    GxsmxCheckout = l.intCheckout;
    GxsmxKitchenPrinting = l.strKitchenPrinting;
    GxsmxKitchenPrintingTimes = l.intKitchenPrintingTimes;
    GxsmxOrderMachine = l.strOrderMachine;
    GxsmxOrderName = l.strOrderName;
    GxsmxIsOrder = l.intIsOrder;
    GxsmxRemarks = l.strRemarks;
    GxsmxOrderRemarks = l.strOrderRemarks;
    Gxsmxbs1 = l.strbs1;
}

// The counterpart of SetGxsmx: a field added to one must be added to the other. Fields without a
// global keep the values of a new record, whatever the line passed to SetGxsmx had.
TDeskAccountData GxsmxLine()
{
    TDeskAccountData l;
    l.strOddNumbers = GxsmxOddNumbers;
    l.intWaterNo = GxsmxWaterNo;
    l.strStartTime = GxsmxStartTime;
    l.strCheckoutTime = GxsmxCheckoutTime;
    l.strSerialNumber = GxsmxSerialNumber;
    l.strDeskName = GxsmxDeskName;
    l.strProductNo = GxsmxProductNo;
    l.strBarCode = GxsmxBarCode;
    l.strProductName = GxsmxProductName;
    l.strename = Gxsmxename;
    l.strUnit = GxsmxUnit;
    l.douPrice = GxsmxPrice;
    l.douNumber = GxsmxNumber;
    l.douMoney = GxsmxMoney;
    l.strFlavor = GxsmxFlavor;
    l.douDiscountRate = GxsmxDiscountRate;
    l.douDiscountMoney = GxsmxDiscountMoney;
    l.douDiscountYHMoney = GxsmxDiscountYHMoney;
    l.douAfterDiscountPrice = GxsmxAfterDiscountPrice;
    l.douPaidIn = GxsmxPaidIn;
    l.strServiceMark = GxsmxServiceMark;
    l.strPriceMode = GxsmxPriceMode;
    l.strIsDiscount = GxsmxIsDiscount;
    l.strLargeClass = GxsmxLargeClass;
    l.strInClass = GxsmxInClass;
    l.strSmallClass = GxsmxSmallClass;
    l.strMemberNo = GxsmxMemberNo;
    l.strMemberCardCode = GxsmxMemberCardCode;
    l.strCashierNo = GxsmxCashierNo;
    l.strCashierName = GxsmxCashierName;
    l.strServicerNo = GxsmxServicerNo;
    l.strServicerName = GxsmxServicerName;
    l.douCostPrice = GxsmxCostPrice;
    l.strMachineNo = GxsmxMachineNo;
    l.strFlag = GxsmxFlag;
    l.strRetreatReason = GxsmxRetreatReason;
    l.douGuestNumber = GxsmxGuestNumber;
    l.strGuestInfo = GxsmxGuestInfo;
    l.strMethodPayment = GxsmxMethodPayment;
    l.strIsCommission = GxsmxIsCommission;
    l.douCommissionMoney = GxsmxCommissionMoney;
    l.douIntegralMulti = GxsmxIntegralMulti;
    l.intCheckout = GxsmxCheckout;
    l.strKitchenPrinting = GxsmxKitchenPrinting;
    l.intKitchenPrintingTimes = GxsmxKitchenPrintingTimes;
    l.strOrderMachine = GxsmxOrderMachine;
    l.strOrderName = GxsmxOrderName;
    l.intIsOrder = GxsmxIsOrder;
    l.strRemarks = GxsmxRemarks;
    l.strOrderRemarks = GxsmxOrderRemarks;
    l.strbs1 = Gxsmxbs1;
    return l;
}

// Only proposes a number and reserves nothing: two callers without the lock can get the same one.
// After "99999" it returns "00000", which TakeBillDailyNumber replaces.
ResultOf<QString> GetBz9FromAuto()
{
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // The day is that of StartTime, with both ends included, from 00:00:00 to 23:59:59. Since bz9
    // is compared as text, the highest number is found only because all have five digits.
    auto highest = GetFieldString(
        QStringLiteral("select max(bz9) as a from xsmx where StartTime >= ? and StartTime <= ?"),
        {QString(today + QStringLiteral(" 00:00:00")), QString(today + QStringLiteral(" 23:59:59"))},
        QStringLiteral("a"));
    if (!highest)
        return highest;
    return nextDailyNumber(highest.value().trimmed());
}

// Every line of a bill shares one number: a bill that already has one gets it back, and only a
// bill without one takes the next of the day.
ResultOf<QString> TakeBillDailyNumber(const QString& oddNumbers)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // The lock comes before both reads; otherwise two tills could see the same highest number and
    // give it to two bills.
    Result locked = LockRunningNumber(DailyNumberLock);
    if (!locked)
        return locked;
    auto own = GetFieldString(QStringLiteral("select max(bz9) as a from xsmx where OddNumbers = ?"),
                              {oddNumbers}, QStringLiteral("a"));
    if (!own)
        return own;
    QString number = own.value().trimmed();
    if (number.isEmpty()) {
        auto next = GetBz9FromAuto();
        if (!next)
            return next;
        // A new bill never takes "00000": the count starts again at "00001".
        number = next.value() == u"00000" ? QStringLiteral("00001") : next.value();
    }
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    return number;
}

// Returns the key of the new row. The number is taken inside the same guard as the insert, because
// it counts as used only once a row in xsmx holds it.
ResultOf<qint64> AppendDeskAccountLine(TDeskAccountData& line)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // The number goes into a copy first, so the caller's line does not show a number whose row was
    // never stored.
    TDeskAccountData row = line;
    if (row.strbz9.isEmpty()) {
        auto number = TakeBillDailyNumber(row.strOddNumbers);
        if (!number)
            return number.result();
        row.strbz9 = number.value();
    }
    QVariantList values = XsmxValues(row);
    // The value for IsSelected, which is not in Columns. It must come last, as the statement below
    // adds that column at the end: 73 columns and this one make 74 values.
    values.append(0);
    // The text depends only on the fixed column list, so it is built once and reused for every
    // line.
    static const QString sql = []() -> QString {
        QStringList columns = XsmxColumns();
        columns.append(QStringLiteral("IsSelected"));
        return QStringLiteral("INSERT INTO xsmx (") + columns.join(u',') + QStringLiteral(") VALUES (") +
               SqlPlaceholders(columns.size()) + QStringLiteral(") RETURNING zj");
    }();
    auto key = InsertReturningKey(sql, values);
    if (!key)
        return key;
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    // Hands the daily number back to the caller, now that the row is committed.
    line = row;
    return key;
}
