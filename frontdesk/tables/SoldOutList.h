#pragma once

// The sold-out list's work without widgets: today's rows of gqsp, the purge of earlier days, marking a dish
// and removing a mark. A dish counts as sold out while a row with its number starts today or later.

#include "Result.h"

#include <QString>

class TQuery;

namespace SoldOutText {
inline const QString AlreadyListed = QStringLiteral("此菜品已经在估清菜品库中存在！");
inline const QString DeleteQuestion = QStringLiteral("确定要删除此估清菜品吗?");
inline const QString CountMethod = QStringLiteral("即时估清");
} // namespace SoldOutText

// The dish a row of gqsp is made from: its catalogue number, name, search letters and unit.
struct TSoldOutDish
{
    QString ProductNo;
    QString ProductName;
    QString Abbreviation;
    QString Unit;
};
// The dish of the current row of a query over sp.
TSoldOutDish SoldOutDishFromQuery(const TQuery& spRow);

// Removes the rows of days before today.
Result PurgeEarlierSoldOut();
// The list's query: today's rows by dish number.
void SetTodaySoldOut(TQuery& query);
// Marks the dish sold out today; refused with AlreadyListed when gqsp holds a row of it of any day. The test
// and the insert are one transaction.
Result MarkSoldOut(const TSoldOutDish& dish);
// Removes one row of the list by its key.
Result UnmarkSoldOut(qint64 key);
