/*
 * Prepares and writes the extra entries a checkout can add: surcharge lines on the bill, and
 * credit or free-order payment rows. Each feature runs in two steps around the dialog's question:
 * a Prepare or Plan routine checks and computes the entry, then an Append or Apply routine writes
 * what the first one gave. The second step does not repeat the checks, so callers must not skip
 * the first or carry an old plan over to a changed bill. A site structure brings the bill, desk
 * and cashier, so one builder serves dine-in and counter lines. Refusals and database errors both
 * come back as failed results.
 */
#include "CheckOutExtras.h"

#include "Clock.h"
#include "CounterNumbers.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "untDataBase.h"
#include "wnCommonRoutines.h"

namespace {

// A rest of 0.009 gets no credit row, one of 0.01 does; see ApplySignedCredit.
const Currency Tolerance = Currency::fromUnits(90); // 0.009

// Entries look like "05|name", as SurchargeItems joins them, and the first two characters, 05, are
// taken as the code. The lookups therefore rely on two-character codes in jsxm.
QString itemCode(const QString& itemText)
{
    return itemText.left(2);
}

struct SurchargeItem
{
    QString code;
    QString name;
};

// The item the list's entry names; ChooseItem when the entry is empty or names no item.
ResultOf<SurchargeItem> chosenItem(const QString& itemText)
{
    if (itemText.trimmed().isEmpty())
        return Result::failure(ExtrasText::ChooseItem);
    // The item is read again instead of cutting the name out of the entry, so the line gets the
    // name jsxm holds now. When several rows share a code the lowest zj wins, which is also the
    // row SurchargeDefaultAmount reads.
    TQuery item(QStringLiteral("select SerialNumber, ProjectName from jsxm where SerialNumber = ? order by zj limit 1"),
                {itemCode(itemText)});
    if (Result opened = item.open(); !opened)
        return opened;
    if (item.isEmpty())
        return Result::failure(ExtrasText::ChooseItem);
    return SurchargeItem{item.fieldString(QStringLiteral("SerialNumber")),
                         item.fieldString(QStringLiteral("ProjectName"))};
}

// Makes a line of one unit at full price: price, discounted price, money and paid-in all equal the
// amount, so a surcharge of 20 adds 20 to the bill's sum of PaidIn.
TDeskAccountData surchargeLine(const TSurchargeSite& site, const SurchargeItem& item, Currency amount,
                               const QString& name)
{
    TDeskAccountData line;
    line.strOddNumbers = site.oddNumbers;
    line.intWaterNo = site.waterNo;
    line.strStartTime = site.startTime;
    line.strSerialNumber = site.serialNumber;
    line.strDeskName = site.deskName;
    // Item code 05 becomes product number 99905.
    line.strProductNo = QStringLiteral("999") + item.code;
    line.strProductName = name;
    line.douPrice = amount;
    line.douNumber = 1;
    line.douMoney = amount;
    line.douDiscountRate = 100;
    line.douAfterDiscountPrice = amount;
    line.douPaidIn = amount;
    line.strServiceMark = LineText::ServeNow;
    line.strPriceMode = LineText::ListPrice;
    // TakeMemberDiscountOff changes only lines marked 是, so 否 keeps a surcharge out of that
    // recalculation.
    line.strIsDiscount = QStringLiteral("否");
    line.strLargeClass = LineText::Surcharge;
    line.strInClass = LineText::Surcharge;
    line.strSmallClass = site.smallClass;
    line.strCashierNo = site.cashierNo;
    line.strCashierName = site.cashierName;
    line.strServicerNo = site.servicerNo;
    line.strServicerName = site.servicerName;
    line.strMachineNo = site.machineNo;
    line.strFlag = LineText::Surcharge;
    line.douGuestNumber = site.guestNumber;
    line.strGuestInfo = site.guestInfo;
    line.strIsCommission = QStringLiteral("否");
    line.douIntegralMulti = 1;
    line.strOrderMachine = site.machineNo + LineText::FrontDesk;
    line.strOrderName = site.cashierNo + u'|' + site.cashierName;
    line.intIsOrder = 1;
    line.strRemarks = site.remarks;
    line.intOrderTimes = 1;
    line.strOrderTime = Clock::nowText();
    line.doubf1 = 0;
    line.doubf2 = Currency();
    // restoreListPrices sets a line's price back from bf3, so the amount has to stand here too, or
    // cancelling a checkout would bring the surcharge's price to zero.
    line.doubf3 = amount;
    return line;
}

// The payments entered so far: the open rows of the bill.
ResultOf<Currency> openPayments(const QString& oddNumbers)
{
    TQuery sum(QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and Checkout = 0"),
               {oddNumbers});
    if (Result opened = sum.open(); !opened)
        return opened;
    return sum.fieldMoney(QStringLiteral("a"));
}

} // namespace

ResultOf<QStringList> SurchargeItems()
{
    TQuery items(QStringLiteral("select SerialNumber, ProjectName from jsxm order by SerialNumber, zj"), {});
    if (Result opened = items.open(); !opened)
        return opened;
    QStringList entries;
    for (items.first(); !items.eof(); items.next())
        entries.append(items.fieldString(QStringLiteral("SerialNumber")) + u'|' +
                       items.fieldString(QStringLiteral("ProjectName")));
    return entries;
}

ResultOf<Currency> SurchargeDefaultAmount(const QString& itemText)
{
    TQuery item(QStringLiteral("select DefautMoney from jsxm where SerialNumber = ? order by zj limit 1"),
                {itemCode(itemText)});
    if (Result opened = item.open(); !opened)
        return opened;
    return item.fieldMoney(QStringLiteral("DefautMoney"));
}

// Cashier and machine are those of the login record at the time of the call. The remarks stay
// empty and smallClass keeps its default.
TSurchargeSite DineInSurchargeSite(const TLstvData& desk)
{
    TSurchargeSite site;
    site.oddNumbers = desk.strOddNumbers;
    site.waterNo = desk.intWaterNo;
    site.startTime = desk.strStartTime;
    site.serialNumber = desk.strSerialNumber;
    site.deskName = desk.strDeskName;
    site.cashierNo = GSystenInfo.strCashierNo;
    site.cashierName = GSystenInfo.strCashierName;
    site.servicerNo = desk.strServicerNo;
    site.servicerName = desk.strServicerName;
    site.machineNo = GSystenInfo.strgcode;
    site.guestNumber = desk.intGuestNumber;
    site.guestInfo = desk.strGuestInfo;
    return site;
}

ResultOf<TDeskAccountData> PrepareSurchargeByAmount(const TSurchargeSite& site, const QString& itemText,
                                                    const QString& amountText)
{
    // Tested ahead of the amount, so a form left wholly blank asks for the item first and no query
    // is run.
    if (itemText.trimmed().isEmpty())
        return Result::failure(ExtrasText::ChooseItem);
    // Text that does not parse counts as zero and is refused together with zero and negative
    // amounts.
    const Currency amount = Currency::parse(amountText.trimmed()).value_or(Currency());
    if (amount <= Currency())
        return Result::failure(ExtrasText::EnterAmount);
    auto item = chosenItem(itemText);
    if (!item)
        return item.result();
    return surchargeLine(site, item.value(), amount, item.value().name);
}

ResultOf<TDeskAccountData> PrepareSurchargeByPercentage(const TSurchargeSite& site, const QString& itemText,
                                                        const QString& percentText, Currency due)
{
    if (itemText.trimmed().isEmpty())
        return Result::failure(ExtrasText::ChooseItem);
    bool number = false;
    const double percent = percentText.trimmed().toDouble(&number);
    // 10 percent of 88.88 due gives 8.888, kept unrounded. Text that is no number, a rate of zero
    // or a bill with nothing due ends in EnterRate below.
    const Currency amount = number ? due.times(percent / 100) : Currency();
    if (amount <= Currency())
        return Result::failure(ExtrasText::EnterRate);
    auto item = chosenItem(itemText);
    if (!item)
        return item.result();
    // The percentage appears as typed, so 10 gives the item name, two spaces and (10%).
    return surchargeLine(site, item.value(), amount,
                         item.value().name + QStringLiteral("  (") + percentText.trimmed() + QStringLiteral("%)"));
}

ResultOf<qint64> AppendSurchargeLine(TDeskAccountData& line)
{
    return AppendDeskAccountLine(line);
}

// The rest is the rounded PaidIn sum of the open lines less the open payments: 100 due with 60
// paid leaves 40 to sign for. Nothing is written here, so the cashier can still decline the
// question.
ResultOf<TCreditPlan> PlanSignedCredit(const TCheckOutBill& bill, const QString& customer)
{
    if (GintSigning == 0)
        return Result::failure(ExtrasText::NoSigningRight);
    if (customer.trimmed().isEmpty())
        return Result::failure(ExtrasText::NoCustomer);
    TQuery sums(QStringLiteral("select sum(PaidIn) as b from xsmx where OddNumbers = ? and Checkout = 0"),
                {bill.oddNumbers});
    if (Result opened = sums.open(); !opened)
        return opened;
    TCreditPlan plan;
    plan.due = GeneralRounding(sums.fieldMoney(QStringLiteral("b")));
    auto paid = openPayments(bill.oddNumbers);
    if (!paid)
        return paid.result();
    plan.paid = paid.value();
    if (plan.due <= plan.paid)
        return Result::failure(ExtrasText::PaidEnough);
    plan.rest = plan.due - plan.paid;
    return plan;
}

ResultOf<Currency> ApplySignedCredit(const TCheckOutBill& bill, const TPaymentDefaults& defaults,
                                     const QString& customer, const TCreditPlan& plan)
{
    // The rest is taken from the plan and not worked out again, so the bill must not change
    // between the two calls.
    if (plan.rest > Tolerance) {
        TfkdData row = NewPaymentRow(bill, defaults, FkdText::Credit, plan.rest);
        row.strCustomer = customer;
        auto key = AppendFkdRow(row);
        if (!key)
            return key.result();
    }
    // Read after the append so that the new row is included: 60 paid and 40 signed sum to 100.
    auto paid = openPayments(bill.oddNumbers);
    if (!paid)
        return paid.result();
    WriteCheckOutLog(QStringLiteral("Fkd-Qiandan:----") +
                     Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz")) + QStringLiteral(",Onum:") +
                     bill.oddNumbers + QStringLiteral("----01"));
    return GeneralRounding(paid.value());
}

ResultOf<Currency> PlanFreeOrder(const TCheckOutBill& bill)
{
    auto totals = RecomputeCheckOutTotals(bill);
    if (!totals)
        return totals.result();
    // Tested on the whole due and not on the rest, so part payments do not bring an oversized bill
    // back within the limit.
    if (totals.value().Due > MaxCheckOutDue)
        return Result::failure(ExtrasText::FreeTooLarge);
    // 88 due with 50 paid leaves 38 to give away; once the payments cover the due there is nothing
    // to free.
    const Currency rest = totals.value().Due - totals.value().Paid;
    if (rest <= Currency())
        return Result::failure(ExtrasText::NothingToFree);
    return rest;
}

// Writes the rest as handed over, testing neither the amount nor the administrator's sign-in; both
// are up to the caller.
ResultOf<qint64> AppendFreeOrderRow(const TCheckOutBill& bill, const TPaymentDefaults& defaults, Currency rest)
{
    TfkdData row = NewPaymentRow(bill, defaults, FkdText::FreeOrder, rest);
    row.strCustomer = defaults.customer;
    row.strMemberNo = defaults.memberNo;
    row.strStartTime = defaults.startTime;
    return AppendFkdRow(row);
}

ResultOf<TSurchargeSite> CounterSurchargeSite(const QString& oddNumbers, const QString& deskNo,
                                              const QString& deskName)
{
    // The lines of a sale already begun carry a water number, and the surcharge has to join them
    // under it. The till's own number serves only when none above zero is found.
    auto water = GetFieldInteger(QStringLiteral("select WaterNo from xsmx where OddNumbers = ? order by zj limit 1"),
                                 {oddNumbers}, QStringLiteral("WaterNo"));
    if (!water)
        return water.result();
    TSurchargeSite site;
    site.oddNumbers = oddNumbers;
    site.waterNo = water.value() > 0 ? water.value() : GintFastFoodWaterNo;
    site.serialNumber = deskNo;
    site.deskName = deskName;
    site.cashierNo = GstrCashierNo;
    site.cashierName = GstrCashierName;
    site.machineNo = GstrMachineNo;
    site.guestNumber = 1;
    site.remarks = CounterText::Remarks;
    return site;
}
