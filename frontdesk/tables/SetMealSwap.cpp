/*
 * Replaces one component of a set meal on a bill with another dish of its group. The split of a
 * line's TcnrTh yields the two keys that select the alternatives in tcnr. The chosen tcnr row,
 * completed from sp, becomes a TSwapChoice, which is then written over the bill line in xsmx. The
 * number of sets comes from the head line and scales the quantity only at that write.
 */
#include "SetMealSwap.h"

#include "DeskAccountData.h"
#include "untDataBase.h"

std::optional<TSwapGroup> SplitSwapGroup(const QString& tcnrTh)
{
    // For "T01|2|" the first bar is at 3, the rest is "2|" and its bar at 1 gives group "2".
    const qsizetype bar = tcnrTh.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    TSwapGroup group;
    group.PackageNo = tcnrTh.left(bar);
    const QString rest = tcnrTh.mid(bar + 1);
    const qsizetype next = rest.indexOf(u'|');
    if (next >= 0)
        group.FoodGroupNo = rest.left(next);
    return group;
}

ResultOf<double> SetMealCount(const QString& link)
{
    TQuery head(QStringLiteral("select Number from xsmx where bs1 = ? and SmallClass = ? order by zj"),
                {link, LineText::SetMeal});
    Result opened = head.open();
    if (!opened)
        return opened;
    return head.isEmpty() ? 0.0 : head.fieldDouble(QStringLiteral("Number"));
}

void SetSwapAlternatives(TQuery& query, const QString& packageNo, const QString& foodGroupNo)
{
    query.setSql(
        QStringLiteral("select * from tcnr where PackageNo = ? and FoodGroupNo = ? and SelectedFlag = ? "
                       "order by zj"),
        {packageNo, foodGroupNo, QStringLiteral("0")});
}

ResultOf<TSwapChoice> SwapChoiceFromQuery(const TQuery& tcnrRow)
{
    TSwapChoice choice;
    choice.ProductNo = tcnrRow.fieldString(QStringLiteral("ProductNo"));
    choice.ProductName = tcnrRow.fieldString(QStringLiteral("ProductName")) + LineText::SetMealMark;
    choice.Unit = tcnrRow.fieldString(QStringLiteral("Unit"));
    choice.Number = tcnrRow.fieldDouble(QStringLiteral("Number"));
    // Name, unit and quantity stay those of the tcnr row; sp supplies only the columns read below.
    TQuery dish(QStringLiteral("select * from sp where ProductNo = ? order by zj"), {choice.ProductNo});
    Result opened = dish.open();
    if (!opened)
        return opened;
    choice.BarCode = dish.fieldString(QStringLiteral("BarCode"));
    choice.CostPrice = dish.fieldMoney(QStringLiteral("CostPrice"));
    choice.KitchenPrinting = dish.fieldString(QStringLiteral("KitchenPrinting"));
    choice.Ename = dish.fieldString(QStringLiteral("Ename"));
    return choice;
}

Result SwapSetMealComponent(qint64 zj, const TSwapChoice& choice, double setCount)
{
    TQuery changed(QStringLiteral("update xsmx set ProductNo = ?, ProductName = ?, Unit = ?, BarCode = ?, "
                                  "CostPrice = ?, Number = ?, KitchenPrinting = ?, ename = ? "
                                  "where zj = ? and IsOrder = 0 and Checkout = 0 returning zj"),
                   {choice.ProductNo, choice.ProductName, choice.Unit, choice.BarCode,
                    choice.CostPrice.toDbValue(), choice.Number * setCount, choice.KitchenPrinting,
                    choice.Ename, zj});
    // The update is opened like a query because "returning zj" yields a row only if the where
    // clause matched. Testing for the open line and changing it are thus one statement. A choice
    // of 2 per set with 3 sets writes 6.
    Result updated = changed.open();
    if (!updated)
        return updated;
    return changed.isEmpty() ? Result::failure(SetMealSwapText::LineGone) : Result::success();
}
