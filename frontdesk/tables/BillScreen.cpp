/*
 * Supplies the database work behind a bill screen: the queries for its lists, the totals and the
 * changes to an open bill. PrepareBillContext gathers the bill's identity, which AddDishToBill and
 * AddSetMealToBill then stamp on each new line. Both additions run in a transaction that starts
 * with beginAddition, let the caller's Shape hook adjust a line before it is stored, and commit at
 * the end. Lines live in xsmx, the table's state in zzgl and payments in fkd.
 */
#include "BillScreen.h"

#include "Clock.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "OpenAccount.h"
#include "untDataBase.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"

namespace {

const QString AllClasses = QStringLiteral("全部");
const QString DishFlag = QStringLiteral("菜品");
const QString SetMealUnit = QStringLiteral("套");
const QString NoCommission = QStringLiteral("否");

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// Reads the sums by the aliases a, b and c, so a statement passed in has to name money, paid-in
// and quantity that way.
ResultOf<TBillTotals> totals(const QString& sql, const SqlParams& params, TTotalsRule rule)
{
    TQuery sums(sql, params);
    Result opened = sums.open();
    if (!opened)
        return opened;
    // The setting is one higher than the number of digits passed on: 3 means two decimals.
    const int digits = GintAccurate - 1;
    const Currency money = sums.fieldMoney(QStringLiteral("a"));
    const Currency paidIn = sums.fieldMoney(QStringLiteral("b"));
    TBillTotals t;
    t.Money = RoundMoney(digits, GintCalculationMethod, money);
    t.PaidIn = rule.PaidInByLogin ? RoundMoney(GSystenInfo.int_g_jqd - 1, GSystenInfo.int_g_jsff, paidIn)
                                  : RoundMoney(digits, GintCalculationMethod, paidIn);
    // The two ways can differ by a rounding step. Rounded half up to whole units, money 10.50 and
    // paid-in 9.40 show as 11 and 9: the difference of the shown figures is 2, while the rounded
    // difference of 1.10 is 1. The first way makes the displayed figures add up.
    t.YHMoney = rule.ReductionOfShown ? t.Money - t.PaidIn
                                      : RoundMoney(digits, GintCalculationMethod, money - paidIn);
    t.DishesNum = sums.fieldMoney(QStringLiteral("c"));
    return t;
}

void traceDish(const QString& text)
{
    WriteCheckOutLog(QStringLiteral("Dish:----") +
                     Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz")) + text);
}

// The lines of the bill that are already settled: a bill settled meanwhile takes no new line.
ResultOf<bool> hasSettledLines(const QString& oddNumbers)
{
    auto settled = GetFieldInteger(
        QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and Checkout = 1"), {oddNumbers},
        QStringLiteral("n"));
    if (!settled)
        return settled.result();
    return settled.value() > 0;
}

// The start of every addition: the bill's daily number first (it takes the numbering lock before anything is
// read), then the refusal of a bill settled meanwhile.
ResultOf<TAddedLines> beginAddition(const QString& oddNumbers)
{
    auto number = TakeBillDailyNumber(oddNumbers);
    if (!number)
        return number.result();
    auto own = BillDailyNumber(oddNumbers);
    if (!own)
        return own.result();
    auto settled = hasSettledLines(oddNumbers);
    if (!settled)
        return settled.result();
    if (settled.value())
        return ResultOf<TAddedLines>::failure(BillScreenText::DeskHeldForOrdering);
    TAddedLines added;
    added.DailyNumber = number.value();
    // BillDailyNumber looks at the stored lines, so an empty result means that none of them
    // carries a number yet and the coming line is the first to do so.
    added.NewDailyNumber = own.value().isEmpty();
    return added;
}

// The columns every new line of the bill shares.
// The bill's own identity on a line made for the current order.
TDeskAccountData onBill(TDeskAccountData line, const TBillContext& bill, const QString& dailyNumber)
{
    line.strOddNumbers = bill.OddNumbers;
    line.intWaterNo = bill.WaterNo;
    line.strStartTime = bill.StartTime;
    line.strSerialNumber = bill.SerialNumber;
    line.strDeskName = bill.DeskName;
    line.strbz9 = dailyNumber;
    return line;
}

// Starting point for lines built field by field, such as set meals; a dish line goes through
// onBill directly because NewDishLine has already filled it.
TDeskAccountData billLine(const TBillContext& bill, const QString& serviceMark, const QString& dailyNumber)
{
    return onBill(NewOrderLine(serviceMark), bill, dailyNumber);
}

// The plain line of the bill the new dish line goes into: same dish, name and price, no flavour, rate 100,
// "点菜" like the new line. Its quantity, money and paid-in grow by the new line's; gives its key, 0 when the
// bill has no such line.
ResultOf<qint64> mergeRepeat(const TDeskAccountData& line)
{
    // A line with another flag stays separate, so that its quantity is not mixed into an ordinary
    // one.
    if (line.strFlag != LineText::Ordered)
        return qint64(0);
    TQuery same(QStringLiteral("select * from xsmx where OddNumbers = ? and Checkout = 0 and ProductNo = ? "
                               "order by zj"),
                {line.strOddNumbers, line.strProductNo});
    Result opened = same.open();
    if (!opened)
        return opened;
    for (same.first(); !same.eof(); same.next()) {
        const TDeskAccountData old = XsmxFromQuery(same);
        // The old line must match the new one after the Shape hook has run, so a changed price
        // prevents the merge. A rate other than 100 excludes the old line because its paid-in
        // would no longer grow by price times quantity.
        if (old.strProductName != line.strProductName || old.douPrice != line.douPrice ||
            !old.strFlavor.trimmed().isEmpty() || old.douDiscountRate != 100 ||
            old.strFlag != LineText::Ordered)
            continue;
        const qint64 zj = same.value(QStringLiteral("zj")).toLongLong();
        // Adding 1 to a line of 2 at 12.00 gives more = 12.00, so Number becomes 3 and Money goes
        // from 24.00 to 36.00. Paid-in grows by the same 12.00 and keeps any difference it already
        // had.
        const Currency more = line.douPrice.times(line.douNumber);
        if (!ExecSql(QStringLiteral("update xsmx set Number = ?, Money = ?, PaidIn = ? where zj = ?"),
                     {old.douNumber + line.douNumber, (old.douMoney + more).toDbValue(),
                      (old.douPaidIn + more).toDbValue(), zj}))
            return updateFailure();
        return zj;
    }
    return qint64(0);
}

} // namespace

// The literal part is escaped with a backslash, so a statement using the pattern needs escape '\'.
// Blank text gives '%%', which matches every value that is not NULL.
QString ContainsPattern(const QString& text)
{
    return u'%' + LikeLiteral(text.trimmed()) + u'%';
}

// Opens no transaction of its own. AddDishToBill and AddSetMealToBill run the same start inside
// theirs, and a caller adding lines itself needs one too if number, check and lines are to stand
// or fall together.
ResultOf<TAddedLines> BeginBillAddition(const QString& oddNumbers)
{
    return beginAddition(oddNumbers);
}

// Below a list height of 472 the minimum applies: 400 gives 544, while 500 gives 572.
int BillScreenHeight(int deskListHeight)
{
    return std::max(deskListHeight + 72, 544);
}

// When part of a bill has been settled, moves the lines still open to a new bill number, so the
// settled lines keep the old one to themselves. Without settled lines it succeeds and leaves desk
// as it was.
Result RekeySettledBill(TLstvData& desk)
{
    const QString serial = desk.strSerialNumber;
    const QString bill = desk.strOddNumbers;
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // Holds the table's row first, so the numbers read below stay as they are until the commit.
    auto row = HoldDeskRow(serial);
    if (!row)
        return row.result();
    auto settled = GetFieldInteger(
        QStringLiteral(
            "select count(*) as n from xsmx where SerialNumber = ? and OddNumbers = ? and Checkout = 1"),
        {serial, bill}, QStringLiteral("n"));
    if (!settled)
        return settled.result();
    // Nothing has to move, so the function ends without a commit.
    if (settled.value() == 0)
        return Result::success();
    auto next = SettledWaterNo(serial);
    if (!next)
        return next.result();
    // Without a value from SettledWaterNo, numbering starts at 1.
    const int water = next.value().value_or(1);
    // The bill number is derived from the table's serial number and the water number, so the two
    // columns must change together, in the lines as well as in the table's row.
    const QString newBill = BillNumberOf(serial, water);
    // Checkout = 0 is what leaves the settled lines on the old number. The second update runs only
    // if the first succeeded, and neither takes effect without the commit.
    if (!ExecSql(QStringLiteral(
                     "update xsmx set WaterNo = ?, OddNumbers = ? where OddNumbers = ? and Checkout = 0"),
                 {water, newBill, bill}) ||
        !ExecSql(QStringLiteral("update zzgl set WaterNo = ?, OddNumbers = ? where SerialNumber = ?"),
                 {water, newBill, serial}))
        return updateFailure();
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    // The caller's copy changes only after the commit, so after a failure it still names the bill
    // that the database holds.
    desk.intWaterNo = water;
    desk.strOddNumbers = newBill;
    return Result::success();
}

// PriceMode alone would match the head too. The mark that AddSetMealToBill appends to component
// names narrows the update to the components, so the price of the set stays on its head line.
Result ZeroSetMealComponents(const QString& oddNumbers)
{
    const bool done = ExecSql(
        QStringLiteral(
            "update xsmx set Price = 0, Money = 0, AfterDiscountPrice = 0, DiscountRate = 100, "
            "DiscountYHMoney = 0, DiscountMoney = 0, PaidIn = 0 where OddNumbers = ? and PriceMode = ? "
            "and ProductName like ? escape '\\'"),
        {oddNumbers, LineText::SetMeal, QString(u'%' + LikeLiteral(LineText::SetMealMark))});
    return done ? Result::success() : updateFailure();
}

// One above the highest round on the bill: after rounds 1 and 2 the next is 3.
ResultOf<int> NextOrderTimes(const QString& oddNumbers)
{
    auto highest =
        GetFieldInteger(QStringLiteral("select max(OrderTimes) as a from xsmx where OddNumbers = ?"),
                        {oddNumbers}, QStringLiteral("a"));
    if (!highest)
        return highest;
    return highest.value() + 1;
}

// Some lines may lack the number. max skips NULL and ranks an empty string below any other text,
// so one numbered line is enough to find it; an empty result means the bill has none.
ResultOf<QString> BillDailyNumber(const QString& oddNumbers)
{
    auto number = GetFieldString(QStringLiteral("select max(bz9) as a from xsmx where OddNumbers = ?"),
                                 {oddNumbers}, QStringLiteral("a"));
    if (!number)
        return number;
    return number.value().trimmed();
}

ResultOf<bool> BillHasTickedLines(const QString& oddNumbers)
{
    auto ticked = GetFieldInteger(
        QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and IsSelected = 1"),
        {oddNumbers}, QStringLiteral("n"));
    if (!ticked)
        return ticked.result();
    return ticked.value() > 0;
}

// Like the other Set functions here, it hands over the statement and its parameters and makes no
// call to open. Filtering by table as well as bill leaves out lines of the same bill that carry
// another serial number, which SetOpenLines would include.
void SetOpenLinesAtDesk(TQuery& query, const QString& serialNumber, const QString& oddNumbers)
{
    query.setSql(
        QStringLiteral(
            "select * from xsmx where SerialNumber = ? and OddNumbers = ? and Checkout = 0 order by zj"),
        {serialNumber, oddNumbers});
}

void SetOpenLines(TQuery& query, const QString& oddNumbers)
{
    query.setSql(QStringLiteral("select * from xsmx where Checkout = 0 and OddNumbers = ? order by zj"),
                 {oddNumbers});
}

// Has no Checkout filter, so settled and unsettled payments are both listed.
void SetBillPayments(TQuery& query, const QString& oddNumbers)
{
    query.setSql(QStringLiteral("select * from fkd where OddNumbers = ? order by zj"), {oddNumbers});
}

// Special classes are left out by name. A class with an empty serial number is hidden, and so is
// one with NULL, because comparing NULL with <> is never true.
void SetDishClasses(TQuery& query)
{
    query.setSql(QStringLiteral("select * from dl where LargeClass not in (?, ?, ?) and SerialNumber <> '' "
                                "order by SerialNumber"),
                 {LineText::SetMeal, LineText::Surcharge, QStringLiteral("临时菜")});
}

void SetSetMeals(TQuery& query)
{
    query.setSql(QStringLiteral("select * from tc order by PackageNo"));
}

// The entry for all classes is a choice in the list rather than a stored class, so it needs a
// statement without the class condition.
void SetDishesOfClass(TQuery& query, const QString& largeClass)
{
    if (largeClass == AllClasses)
        query.setSql(QStringLiteral("select * from sp where flag = ? order by ProductNo"), {DishFlag});
    else
        query.setSql(QStringLiteral("select * from sp where LargeClass = ? and flag = ? order by ProductNo"),
                     {largeClass, DishFlag});
}

void SetDishSearch(TQuery& query, const QString& text, const QString& machineNo)
{
    const QString pattern = ContainsPattern(text);
    QString sql =
        QStringLiteral("select * from sp where flag = ? and (lower(ProductNo) like lower(?) escape '\\' "
                       "or lower(ProductName) like lower(?) escape '\\' "
                       "or lower(Mnemonic) like lower(?) escape '\\' "
                       "or lower(BarCode) like lower(?) escape '\\')");
    // One pattern for each of the four searched columns, after the flag. The parentheses around
    // the OR group make the flag, and the machine condition added below, apply to all four
    // matches.
    SqlParams params{DishFlag, pattern, pattern, pattern, pattern};
    // An empty bs1 leaves the dish open to all machines; otherwise it must contain the machine
    // number followed by a semicolon, as 01 is found in "01;02;". An empty machineNo drops the
    // condition, and the dish is found whatever bs1 holds.
    if (!machineNo.isEmpty()) {
        sql += QStringLiteral(" and (COALESCE(bs1, '') = '' or bs1 like ? escape '\\')");
        params.append(QString(u'%' + LikeLiteral(machineNo + u';') + u'%'));
    }
    query.setSql(sql + QStringLiteral(" order by ProductNo"), params);
}

void SetSetMealSearch(TQuery& query, const QString& text, bool mnemonic)
{
    const QString pattern = ContainsPattern(text);
    QString sql = QStringLiteral("select * from tc where lower(PackageNo) like lower(?) escape '\\' "
                                 "or lower(PackageName) like lower(?) escape '\\' "
                                 "or lower(EnglishName) like lower(?) escape '\\'");
    SqlParams params{pattern, pattern, pattern};
    // Condition and parameter are added together to keep the placeholder count right. The whole
    // WHERE is one chain of ORs, so it needs no parentheses.
    if (mnemonic) {
        sql += QStringLiteral(" or lower(Mnemonic) like lower(?) escape '\\'");
        params.append(pattern);
    }
    query.setSql(sql + QStringLiteral(" order by PackageNo"), params);
}

// Counts only the lines booked under this table, and takes the reduction from the two rounded
// figures so that it agrees with what is displayed.
ResultOf<TBillTotals> BillTotalsAtDesk(const QString& oddNumbers, const QString& serialNumber)
{
    return totals(QStringLiteral("select sum(Money) as a, sum(PaidIn) as b, sum(Number) as c from xsmx "
                                 "where Checkout = 0 and OddNumbers = ? and SerialNumber = ?"),
                  {oddNumbers, serialNumber}, TTotalsRule{.ReductionOfShown = true});
}

ResultOf<TBillTotals> BillTotals(const QString& oddNumbers, TTotalsRule rule)
{
    return totals(QStringLiteral("select sum(Money) as a, sum(PaidIn) as b, sum(Number) as c from xsmx "
                                 "where Checkout = 0 and OddNumbers = ?"),
                  {oddNumbers}, rule);
}

// Combines the stored row of the table with the caller's copy: water number, start time and name
// come from the row, the bill number from the copy. The copy also fills in for an empty start time
// or a zero water number.
ResultOf<TBillContext> PrepareBillContext(const TLstvData& desk)
{
    TQuery row(QStringLiteral("select * from zzgl where SerialNumber = ? order by zj"),
               {desk.strSerialNumber});
    Result opened = row.open();
    if (!opened)
        return opened;
    TBillContext bill;
    bill.WaterNo = row.fieldInteger(QStringLiteral("WaterNo"));
    bill.StartTime = row.fieldString(QStringLiteral("StartTime")).trimmed();
    bill.DeskName = row.fieldString(QStringLiteral("DeskName"));
    const int conflict = row.fieldInteger(QStringLiteral("Conflict"));
    // The first trace shows the numbers in the stored row and the second those of the caller's
    // copy, so a difference between them can be seen in the log.
    traceDish(QStringLiteral(",Onum:") + row.fieldString(QStringLiteral("OddNumbers")) +
              QStringLiteral(",water:") + QString::number(bill.WaterNo) + QStringLiteral("----01"));
    traceDish(QStringLiteral(",FOnum:") + desk.strOddNumbers + QStringLiteral(",Fwater:") +
              QString::number(desk.intWaterNo) + QStringLiteral("----02"));

    bill.OddNumbers = desk.strOddNumbers.trimmed();
    bill.SerialNumber = desk.strSerialNumber;
    if (bill.StartTime.isEmpty())
        bill.StartTime = desk.strStartTime;
    if (bill.WaterNo == 0)
        bill.WaterNo = desk.intWaterNo;
    // The globals are written before the conflict check, so they already name this bill even when
    // the call is refused.
    GstrOddNumbers = bill.OddNumbers;
    GintWaterNo = bill.WaterNo;
    GstrStartTime = bill.StartTime;
    GstrSerialNumber = bill.SerialNumber;
    GstrDeskName = bill.DeskName;

    // Zero means nobody holds the table, and a machine's own mark does not block it: with Conflict
    // 3, machine 3 may go on and machine 5 is refused. A machine number without a conflict value
    // counts as 0 and is therefore refused at any held table.
    if (conflict > 0 && conflict != MachineNoAsConflict(GstrMachineNo).value_or(0))
        return ResultOf<TBillContext>::failure(BillScreenText::DeskHeldForOrdering);
    return bill;
}

TSetMealRow SetMealFromQuery(const TQuery& tcRow)
{
    TSetMealRow set;
    set.PackageNo = tcRow.fieldString(QStringLiteral("PackageNo"));
    set.PackageName = tcRow.fieldString(QStringLiteral("PackageName"));
    set.EnglishName = tcRow.fieldString(QStringLiteral("EnglishName"));
    set.PackagePrice = tcRow.fieldMoney(QStringLiteral("PackagePrice"));
    set.IsDiscount = tcRow.fieldString(QStringLiteral("IsDiscount"));
    set.IntegralMulti = tcRow.fieldDouble(QStringLiteral("IntegralMulti"));
    return set;
}

std::optional<double> OrderQuantity(const QString& text)
{
    bool ok = false;
    const double quantity = text.trimmed().toDouble(&ok);
    // Written as a negated comparison so that NaN fails as well, which quantity <= 0 would let
    // through. " 1.5 " gives 1.5; an empty text, "0" and "-2" give no quantity.
    if (!ok || !(quantity > 0))
        return std::nullopt;
    return quantity;
}

// Adds one dish, either as a line of its own or by raising a matching line. A refusal or error
// returns before the commit, so the addition is not kept in part.
ResultOf<TAddedLines> AddDishToBill(const TBillContext& bill, const TDishRow& dish, double quantity,
                                    const QString& serviceMark, const TLineAdditions& additions)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    auto added = beginAddition(bill.OddNumbers);
    if (!added)
        return added;
    if (additions.CheckSoldOut) {
        // Only entries dated today or later count, so a dish marked as sold out on an earlier day
        // can be ordered again.
        auto soldOut = GetFieldInteger(
            QStringLiteral("select count(*) as n from gqsp where ProductNo = ? and StartTime >= ?"),
            {dish.ProductNo, Clock::today().toString(QStringLiteral("yyyy-MM-dd"))}, QStringLiteral("n"));
        if (!soldOut)
            return soldOut.result();
        if (soldOut.value() > 0)
            return ResultOf<TAddedLines>::failure(BillScreenText::SoldOut);
    }

    TDeskAccountData line =
        onBill(NewDishLine(dish, quantity, serviceMark), bill, added.value().DailyNumber);
    // Runs before the merge, so that the price, name or flavour it sets decides whether the line
    // matches an old one. The null pointer tells the hook that there is no set meal component
    // behind the line.
    if (additions.Shape)
        additions.Shape(line, nullptr);
    if (additions.MergeRepeats) {
        auto merged = mergeRepeat(line);
        if (!merged)
            return merged.result();
        // Zero is the answer for no matching line. Otherwise the old line has already grown, so
        // the new one must not be appended, and LastKey names the old line.
        if (merged.value() != 0) {
            Result committed = guard.value().commit();
            if (!committed)
                return committed;
            added.value().LastKey = merged.value();
            added.value().Merged = true;
            return added;
        }
    }
    auto key = AppendDeskAccountLine(line);
    if (!key)
        return key.result();
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    added.value().LastKey = key.value();
    return added;
}

// Writes the head line first and then one line for each selected component, all sharing one link
// and one transaction, so a failure at any component drops the whole set.
ResultOf<TAddedLines> AddSetMealToBill(const TBillContext& bill, const TSetMealRow& set, double quantity,
                                       const QString& serviceMark, const TLineAdditions& additions)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    auto added = beginAddition(bill.OddNumbers);
    if (!added)
        return added;
    // The time to the millisecond makes the link. Head and components carry the same text in bs1,
    // by which a return later finds the whole set from any of its lines.
    const QString link = SetMealUnit + Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));

    TDeskAccountData head = billLine(bill, serviceMark, added.value().DailyNumber);
    head.strProductNo = set.PackageNo;
    head.strProductName = set.PackageName;
    head.strename = set.EnglishName;
    head.strUnit = SetMealUnit;
    head.douPrice = set.PackagePrice;
    head.douNumber = quantity;
    // The head carries the money of the whole set; the component lines below are given no price or
    // amount here.
    head.douMoney = set.PackagePrice.times(quantity);
    head.douAfterDiscountPrice = set.PackagePrice;
    head.douPaidIn = head.douMoney;
    // The head has the set meal name in PriceMode and in all three classes, while a component gets
    // it in PriceMode only. BookReturn tells them apart by this, so both sides must stay in step.
    head.strPriceMode = LineText::SetMeal;
    head.strIsDiscount = set.IsDiscount;
    head.strLargeClass = LineText::SetMeal;
    head.strInClass = LineText::SetMeal;
    head.strSmallClass = LineText::SetMeal;
    head.strIsCommission = NoCommission;
    head.douIntegralMulti = set.IntegralMulti;
    head.strbs1 = link;
    head.doubf3 = set.PackagePrice;
    if (additions.Shape)
        additions.Shape(head, nullptr);
    auto key = AppendDeskAccountLine(head);
    if (!key)
        return key.result();
    // Ends up as the key of the last component, or stays the head's when the set has no selected
    // components.
    qint64 last = key.value();

    TQuery components(
        QStringLiteral("select * from tcnr where PackageNo = ? and SelectedFlag = ? order by zj"),
        {set.PackageNo, QStringLiteral("1")});
    Result opened = components.open();
    if (!opened)
        return opened;
    for (components.first(); !components.eof(); components.next()) {
        const QString productNo = components.fieldString(QStringLiteral("ProductNo"));
        TQuery dishRow(QStringLiteral("select * from sp where ProductNo = ? order by zj"), {productNo});
        Result found = dishRow.open();
        if (!found)
            return found;
        // A component missing from the dishes still gets its line, with the dish's columns empty.
        const TDishRow dish = DishFromQuery(dishRow);
        TDeskAccountData line = billLine(bill, serviceMark, added.value().DailyNumber);
        line.strProductNo = productNo;
        line.strBarCode = dish.BarCode;
        // ZeroSetMealComponents finds components by this mark in the name, so it has to stay on
        // the line.
        line.strProductName = dish.ProductName + LineText::SetMealMark;
        line.strename = dish.Ename + QStringLiteral("(T)");
        line.strUnit = dish.Unit;
        // The total for all sets, not for one: 2 sets with 3 pieces each give 6. BookReturn relies
        // on this when it divides by the head's quantity.
        line.douNumber = quantity * components.fieldDouble(QStringLiteral("Number"));
        line.strPriceMode = LineText::SetMeal;
        // Discountability follows the set rather than the single dish, so head and components are
        // treated alike.
        line.strIsDiscount = set.IsDiscount;
        line.strLargeClass = dish.LargeClass;
        line.strInClass = dish.InClass;
        line.strSmallClass = dish.SmallClass;
        line.douCostPrice = dish.CostPrice;
        line.strIsCommission = NoCommission;
        line.strKitchenPrinting = dish.KitchenPrinting;
        line.strbs1 = link;
        // Here the hook receives the dish, which lets it tell a component from the head.
        if (additions.Shape)
            additions.Shape(line, &dish);
        auto component = AppendDeskAccountLine(line);
        if (!component)
            return component.result();
        // Package P01 and group 2 give "P01|2|". It is written by a second statement because the
        // row is addressed by its key, which exists only after the append.
        const QString group =
            set.PackageNo + u'|' + components.fieldString(QStringLiteral("FoodGroupNo")) + u'|';
        if (!ExecSql(QStringLiteral("update xsmx set TcnrTh = ? where zj = ?"), {group, component.value()}))
            return updateFailure();
        last = component.value();
    }
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    added.value().LastKey = last;
    return added;
}

Result DropUnsettledPayments(const QString& oddNumbers)
{
    // A row with a card-charge record stays: its card was or may have been charged.
    return ExecSql(QStringLiteral("delete from fkd where Checkout = 0 and OddNumbers = ? and "
                                  "COALESCE(CardCharge, '') = ''"),
                   {oddNumbers})
               ? Result::success()
               : updateFailure();
}

// Marks a settled table as occupied again when its bill still has open lines, and keeps the
// caller's copy in step with the row.
Result ReoccupySettledDesk(TLstvData& desk)
{
    auto open = GetFieldInteger(
        QStringLiteral(
            "select count(*) as n from xsmx where Checkout = 0 and OddNumbers = ? and SerialNumber = ?"),
        {desk.strOddNumbers, desk.strSerialNumber}, QStringLiteral("n"));
    if (!open)
        return open.result();
    // Without open lines the table may stay settled, which is a success and no error.
    if (open.value() == 0)
        return Result::success();
    // The condition on the old flag prevents overwriting a state the table has taken on meanwhile.
    // The update is opened like a query because the returned rows show whether it changed
    // anything.
    TQuery changed(QStringLiteral("update zzgl set Flag = ?, Status = ? where SerialNumber = ? and Flag = ? "
                                  "returning zj"),
                   {DeskState::Occupied, DeskState::statusText(DeskState::Occupied), desk.strSerialNumber,
                    DeskState::Settled});
    Result updated = changed.open();
    if (!updated)
        return updated;
    // No returned row means the table was not in the settled state, so the caller's copy is left
    // alone.
    if (!changed.isEmpty()) {
        desk.intFlag = DeskState::Occupied;
        desk.strStatus = DeskState::statusText(DeskState::Occupied);
    }
    return Result::success();
}
