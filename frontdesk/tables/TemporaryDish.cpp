/*
 * Turns what was typed for an off-menu dish into a bill line and stores it. CheckTemporaryDish
 * yields a TTemporaryDish or a refusal, TemporaryDishLine makes the line from that dish, and the
 * two Add functions fill in the order's own fields and run appendAndRemember inside one
 * transaction. The dish is also kept in lsc under its name, where FindRememberedDish and
 * RememberedDishNames read it back. The character and limit tests work on text alone and touch no
 * database.
 */
#include "TemporaryDish.h"

#include "GlobalVal.h"
#include "untDataBase.h"
#include "wnCommon.h"

namespace {

// Digits with at most one decimal point and at least one digit: what the key filter lets through.
bool isPlainNumber(const QString& text)
{
    // "12.5", ".5" and "5." pass, while "." and the empty text fail for want of a digit. A sign,
    // an exponent or a digit of another script fails too, so no accepted text is negative.
    bool digit = false;
    bool point = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The value of a typed number; 0 when it is none.
double typedValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    return isPlainNumber(trimmed) ? trimmed.toDouble() : 0;
}

// Leaves Dish empty, which is how a caller tells a refusal from a dish let through.
TTemporaryDishCheck refused(const QString& text, TTemporaryDishField field)
{
    TTemporaryDishCheck check;
    check.Refusal = text;
    check.Field = field;
    return check;
}

// Looks the dish up by exact name and inserts it only when there is none. A known dish keeps its
// stored unit and price: one remembered at 20 and now sold at 25 stays at 20.
Result rememberDish(const TDeskAccountData& line)
{
    auto known = GetFieldInteger(QStringLiteral("select count(*) as n from lsc where ProductName = ?"),
                                 {line.strProductName}, QStringLiteral("n"));
    if (!known)
        return known.result();
    if (known.value() > 0)
        return Result::success();
    if (!InsertRecord(QStringLiteral("lsc"),
                      {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Unit"),
                       QStringLiteral("Price"), QStringLiteral("Remarks")},
                      {line.strProductNo, line.strProductName, line.strUnit, line.douPrice.toDbValue(),
                       line.strRemarks}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return Result::success();
}

// The line and its remembered dish, inside the caller's transaction.
Result appendAndRemember(TAddedTemporaryDish& added)
{
    // The line goes in first, for its key. A failure in either step is returned to the caller,
    // which then leaves without committing.
    auto key = AppendDeskAccountLine(added.Line);
    if (!key)
        return key.result();
    added.Added.LastKey = key.value();
    return rememberDish(added.Line);
}

} // namespace

const QStringList& TemporaryDishUnits()
{
    static const QStringList units = {QStringLiteral("盘"), QStringLiteral("个"), QStringLiteral("份"),
                                      QStringLiteral("斤"), QStringLiteral("碗"), QStringLiteral("瓶"),
                                      QStringLiteral("听"), QStringLiteral("串"), QStringLiteral("打"),
                                      QStringLiteral("杯")};
    return units;
}

bool IsRefusedDishTextChar(QChar c)
{
    return QStringView(u"%',[]{}").contains(c);
}

// Judges one key against the text already there: after "12." a second point is refused, a digit is
// not. Control characters such as backspace get false as well.
bool AcceptsNumberChar(const QString& current, QChar c)
{
    if (c == u'.')
        return !current.contains(u'.');
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool PriceOverLimit(const QString& text)
{
    // The length test never changes the result: a plain number above 99999 needs at least six
    // characters, as in "100000". Text that is no plain number counts as 0 and so is not over.
    return text.trimmed().size() > 5 && typedValue(text) > 99999;
}

bool QuantityOverLimit(const QString& text)
{
    return text.trimmed().size() > 3 && typedValue(text) > 999;
}

TTemporaryDishCheck CheckTemporaryDish(const TTemporaryDishEntry& entry)
{
    TTemporaryDish dish;
    dish.Name = entry.Name.trimmed();
    dish.Unit = entry.Unit.trimmed();
    dish.Remark = entry.Remark.trimmed();
    if (dish.Name.isEmpty())
        return refused(TemporaryDishText::NoName, TTemporaryDishField::Name);
    if (dish.Unit.isEmpty())
        return refused(TemporaryDishText::NoUnit, TTemporaryDishField::Unit);
    const QString price = entry.Price.trimmed();
    // The plain form is tested first, so that Currency::parse is given only digits and at most one
    // point.
    const std::optional<Currency> parsed = isPlainNumber(price) ? Currency::parse(price) : std::nullopt;
    if (!parsed)
        return refused(TemporaryDishText::NoPrice, TTemporaryDishField::Price);
    dish.Price = *parsed;
    const QString quantity = entry.Quantity.trimmed();
    if (!isPlainNumber(quantity))
        return refused(TemporaryDishText::NoQuantity, TTemporaryDishField::Quantity);
    // Stored with two decimals: the test of zero is on what is stored.
    dish.Number = QString::number(quantity.toDouble(), 'f', 2).toDouble();
    // "0.004" becomes "0.00" and then exactly 0, so comparing a double with == holds here; "1.239"
    // is kept as 1.24.
    if (dish.Number == 0)
        return refused(TemporaryDishText::ZeroQuantity, TTemporaryDishField::Quantity);
    TTemporaryDishCheck check;
    check.Dish = dish;
    return check;
}

TDeskAccountData TemporaryDishLine(const TTemporaryDish& dish, const QString& serviceMark, bool tableBill)
{
    TDeskAccountData line = NewOrderLine(serviceMark);
    if (!tableBill) {
        line.strSerialNumber.clear();
        line.strDeskName.clear();
    }
    // Made from "0" and GintCommodityCode, not from the dish, so the number does not tell one
    // temporary dish from another; lsc goes by name.
    line.strProductNo = ZeroPadSerial(QStringLiteral("0"), GintCommodityCode, false);
    line.strProductName = dish.Name;
    line.strUnit = dish.Unit;
    line.douPrice = dish.Price;
    line.douNumber = dish.Number;
    // No discount applies, so the discounted price equals the price and the paid amount equals the
    // full one: 12.50 times 2 gives 25.00 in both amounts.
    line.douMoney = dish.Price.times(dish.Number);
    line.douAfterDiscountPrice = dish.Price;
    line.douPaidIn = line.douMoney;
    line.strPriceMode = LineText::ListPrice;
    line.strIsDiscount = QStringLiteral("否");
    line.strLargeClass = TemporaryDishText::ClassName;
    line.strInClass = TemporaryDishText::ClassName;
    line.strSmallClass = TemporaryDishText::ClassName;
    line.strIsCommission = QStringLiteral("否");
    line.douIntegralMulti = 1;
    // Temporary dishes print at the front desk, not in a kitchen.
    line.strKitchenPrinting = GstrAccountPrinter;
    // rememberDish copies this field into lsc, so a dish first sold as take-away is remembered
    // with the counter's remark and not the typed one.
    line.strRemarks = tableBill ? dish.Remark : TemporaryDishText::TakeAwayRemark;
    line.strOrderRemarks = tableBill ? dish.Remark : QString();
    line.doubf3 = dish.Price;
    return line;
}

ResultOf<std::optional<TRememberedDish>> FindRememberedDish(const QString& name)
{
    TQuery row(QStringLiteral("select * from lsc where ProductName = ? order by zj"), {name.trimmed()});
    Result opened = row.open();
    if (!opened)
        return opened;
    // An unknown name is a success with an empty optional, kept apart from a failed query.
    if (row.isEmpty())
        return std::optional<TRememberedDish>();
    return std::optional<TRememberedDish>(
        TRememberedDish{row.fieldString(QStringLiteral("Unit")), row.fieldMoney(QStringLiteral("Price"))});
}

ResultOf<QStringList> RememberedDishNames()
{
    TQuery rows(QStringLiteral("select ProductName from lsc order by zj"), {});
    Result opened = rows.open();
    if (!opened)
        return opened;
    QStringList names;
    for (rows.first(); !rows.eof(); rows.next())
        names.append(rows.fieldString(QStringLiteral("ProductName")));
    return names;
}

ResultOf<TAddedTemporaryDish> AddTemporaryDishToBill(const TBillContext& bill, const TTemporaryDish& dish,
                                                     const QString& serviceMark)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // Runs inside the transaction and before the line is built, because the line needs the daily
    // number it returns.
    auto added = BeginBillAddition(bill.OddNumbers);
    if (!added)
        return added.result();
    TAddedTemporaryDish result;
    result.Added = added.value();
    result.Line = TemporaryDishLine(dish, serviceMark, true);
    // These replace the current order's values from NewOrderLine, so the line belongs to the bill
    // passed in.
    result.Line.strOddNumbers = bill.OddNumbers;
    result.Line.intWaterNo = bill.WaterNo;
    result.Line.strStartTime = bill.StartTime;
    result.Line.strSerialNumber = bill.SerialNumber;
    result.Line.strDeskName = bill.DeskName;
    result.Line.strbz9 = result.Added.DailyNumber;
    Result appended = appendAndRemember(result);
    if (!appended)
        return appended;
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    return result;
}

ResultOf<TAddedTemporaryDish> AddTemporaryDishToTakeAway(const TTakeAwayOrder& order,
                                                         const TTemporaryDish& dish,
                                                         const QString& serviceMark)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    TAddedTemporaryDish result;
    result.Line = TemporaryDishLine(dish, serviceMark, false);
    result.Line.strOddNumbers = order.OddNumbers.trimmed();
    result.Line.intWaterNo = order.WaterNo;
    result.Line.strStartTime = order.StartTime.trimmed();
    // No BeginBillAddition on this path: the daily number comes with the order.
    result.Line.strbz9 = order.DailyNumber.trimmed();
    Result appended = appendAndRemember(result);
    if (!appended)
        return appended;
    Result committed = guard.value().commit();
    if (!committed)
        return committed;
    result.Added.DailyNumber = result.Line.strbz9;
    return result;
}
