/*
 * Checks a typed quantity and writes it to one bill line. The first functions serve the edit, from
 * key filter to rounded number, and need no database. ChangeLineQuantity repeats the zero and
 * negative check, loads the line inside a transaction, applies the refusals and commits only after
 * the line and any set-meal components are written.
 */
#include "DishesNumChange.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <QLocale>

#include <cmath>

bool DishQuantityKeyAccepted(const QString& text, QChar key)
{
    if (key.isDigit())
        return true;
    return key == u'.' && !text.contains(u'.');
}

bool DishQuantityTooLarge(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Short texts pass unparsed. With a limit of three characters, "0999" is parsed but allowed,
    // while "1000" is too large.
    if (trimmed.size() <= GintQtyDigitsLimit)
        return false;
    bool number = false;
    const double value = trimmed.toDouble(&number);
    return number && value > 999;
}

double TypedDishQuantity(const QString& text)
{
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    if (!number || !std::isfinite(value))
        return 0;
    // Rounds by way of text: "1.239" becomes 1.24, and "0.004" becomes 0 and is then refused as
    // zero.
    return QString::number(value, 'f', 2).toDouble();
}

Result CheckTypedDishQuantity(double quantity)
{
    if (quantity == 0)
        return Result::failure(DishesNumChangeText::Zero);
    if (quantity < 0)
        return Result::failure(DishesNumChangeText::Negative);
    return Result::success();
}

namespace {

bool IsReturnLine(const TDeskAccountData& line)
{
    return line.strFlag.trimmed() == LineText::Return;
}

bool IsSetMealHead(const TDeskAccountData& line)
{
    return line.strSmallClass.trimmed() == LineText::SetMeal;
}

} // namespace

double ShownDishQuantity(const TDeskAccountData& line, bool takeAway)
{
    // A return line stored as -2 is shown as 2 on the take-away screen and as -2 elsewhere.
    return takeAway && IsReturnLine(line) ? std::abs(line.douNumber) : line.douNumber;
}

QString DishQuantityText(double quantity)
{
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

ResultOf<std::optional<TDeskAccountData>> LoadQuantityLine(const QString& oddNumbers, qint64 zj)
{
    TQuery row(QStringLiteral("select * from xsmx where zj = ? and OddNumbers = ?"), {zj, oddNumbers});
    Result opened = row.open();
    if (!opened)
        return opened;
    // A missing line is a success without a value, which callers must tell apart from a failed
    // query.
    if (row.isEmpty())
        return std::optional<TDeskAccountData>{};
    return std::optional<TDeskAccountData>{XsmxFromQuery(row)};
}

Result ChangeLineQuantity(const QString& oddNumbers, qint64 zj, double typed, bool takeAway)
{
    Result checked = CheckTypedDishQuantity(typed);
    if (!checked)
        return checked;
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto loaded = LoadQuantityLine(oddNumbers, zj);
    if (!loaded)
        return loaded.result();
    if (!loaded.value() || loaded.value()->intCheckout != 0)
        return Result::failure(DishesNumChangeText::LineGone);
    TDeskAccountData line = *loaded.value();
    if (IsReturnLine(line) && !takeAway)
        return Result::failure(DishesNumChangeText::ReturnLine);
    if (line.intIsOrder == 1)
        return Result::failure(DishesNumChangeText::Sent);
    // The head is exempted first, so that a head priced as a set meal is not taken for a
    // component.
    if (!IsSetMealHead(line) && line.strPriceMode.trimmed() == LineText::SetMeal)
        return Result::failure(DishesNumChangeText::Component);
    // Kept before ChangeQuantity alters the line, because the components are scaled from it.
    const double old = line.douNumber;
    const double number = IsReturnLine(line) ? -typed : typed;
    if (number == old)
        return Result::success();
    // An empty bs1 would turn the component pattern below into a bare "%", matching lines that do
    // not belong to the set meal.
    const bool scaled = IsSetMealHead(line) && !line.strbs1.isEmpty();
    if (scaled && old == 0)
        return Result::failure(DishesNumChangeText::SetMealWithoutQuantity);
    Result changed = ChangeQuantity(line, number);
    if (!changed)
        return changed;
    // The where clause tests the sent and checkout state again at the moment of writing; no
    // returned zj means that no row qualified.
    TQuery written(
        QStringLiteral("update xsmx set Number = ?, Money = ?, DiscountMoney = ?, DiscountYHMoney = ?, "
                       "PaidIn = ? where zj = ? and OddNumbers = ? and IsOrder = 0 and Checkout = 0 "
                       "returning zj"),
        {line.douNumber, line.douMoney.toDbValue(), line.douDiscountMoney.toDbValue(),
         line.douDiscountYHMoney.toDbValue(), line.douPaidIn.toDbValue(), zj, oddNumbers});
    Result updated = written.open();
    if (!updated)
        return updated;
    if (written.isEmpty())
        return Result::failure(DishesNumChangeText::LineGone);
    if (scaled) {
        // From 2 to 3 set meals, a component of 4 becomes 4 / 2 * 3 = 6. For a return both
        // quantities are negative, so the components keep their sign. The SmallClass test leaves
        // out the head, already written above, and COALESCE keeps components without a class.
        TQuery components(
            QStringLiteral("update xsmx set Number = Number / ? * ? where OddNumbers = ? and "
                           "Checkout = 0 and COALESCE(SmallClass, '') <> ? and bs1 like ? "
                           "escape '\\'"),
            {old, number, oddNumbers, LineText::SetMeal, QString(u'%' + LikeLiteral(line.strbs1))});
        Result scaledComponents = components.execute();
        if (!scaledComponents)
            return scaledComponents;
    }
    return tx.value().commit();
}
