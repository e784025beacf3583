#pragma once

// Swapping a component of a set meal on the bill for one of its group's alternatives: the group a line names,
// how many sets its head ordered, the alternatives, and the write of the chosen dish.

#include "Currency.h"
#include "Result.h"

#include <QString>

#include <optional>

class TQuery;

namespace SetMealSwapText {
inline const QString LineGone = QStringLiteral("此菜品已经下单或已删除，不能更换！");
} // namespace SetMealSwapText

// The set and component group of a content line's TcnrTh ("T01|2|"); nothing without a "|". The group is
// empty when no second "|" follows it.
struct TSwapGroup
{
    QString PackageNo;
    QString FoodGroupNo;
};
std::optional<TSwapGroup> SplitSwapGroup(const QString& tcnrTh);

// How many sets were ordered: the Number of the set's head line (the line with the link whose SmallClass is
// "套餐"); 0 when there is none.
ResultOf<double> SetMealCount(const QString& link);

// The alternatives of the group (SelectedFlag '0').
void SetSwapAlternatives(TQuery& query, const QString& packageNo, const QString& foodGroupNo);

// The dish columns an alternative gives the line.
struct TSwapChoice
{
    QString ProductNo;
    QString ProductName; // followed by "(套)"
    QString Unit;
    double Number = 0; // per set
    QString BarCode;
    Currency CostPrice;
    QString KitchenPrinting;
    QString Ename;
};
// The current tcnr row of the alternatives and its dish of sp (empty or 0 when the dish is missing).
ResultOf<TSwapChoice> SwapChoiceFromQuery(const TQuery& tcnrRow);

// Writes the chosen dish on the unsent open line zj, its quantity the choice's times the sets; price, money,
// flags, link and group stay. Refused with LineGone when the line was sent or removed meanwhile.
Result SwapSetMealComponent(qint64 zj, const TSwapChoice& choice, double setCount);
