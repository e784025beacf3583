#pragma once

// A new quantity for one unsent bill line: the typed text, the line, its checks and the write of the line
// with, for a set meal, its components scaled.

#include "DeskAccountData.h"
#include "Result.h"

#include <QChar>
#include <QString>

#include <optional>

namespace DishesNumChangeText {
inline const QString TitleSuffix = QStringLiteral(" - 数量修改");
inline const QString Hint = QStringLiteral("回车确认，<ESC>取消");
inline const QString TooLarge = QStringLiteral("最大数量为999");
inline const QString Zero = QStringLiteral("数量不能为零！");
inline const QString Negative = QStringLiteral("数量不能为负值！");
inline const QString ReturnLine = QStringLiteral("退菜明细不能改变数量!");
inline const QString Sent = QStringLiteral("此菜品已经下单，不能改变数量！");
inline const QString Component = QStringLiteral("套餐内菜品不能单独改变数量！");
inline const QString LineGone = QStringLiteral("此菜品已经下单或已删除，不能改变数量！");
inline const QString SetMealWithoutQuantity = QStringLiteral("套餐数量为零，不能改变数量！");
} // namespace DishesNumChangeText

// The key filter of the edit: digits, and a point while the text has none.
bool DishQuantityKeyAccepted(const QString& text, QChar key);
// The limit while typing: more than three characters worth more than 999 (no number counts as 0).
bool DishQuantityTooLarge(const QString& text);
// The typed quantity rounded to two decimals; a lone "." or no number gives 0 (refused as zero).
double TypedDishQuantity(const QString& text);
// Zero or a negative quantity, refused with the dialog open.
Result CheckTypedDishQuantity(double quantity);

// The quantity as the edit shows it: a return line of the take-away screen is typed positive.
double ShownDishQuantity(const TDeskAccountData& line, bool takeAway);
QString DishQuantityText(double quantity);

// The line zj of the bill; nothing when there is none.
ResultOf<std::optional<TDeskAccountData>> LoadQuantityLine(const QString& oddNumbers, qint64 zj);

// Writes the typed quantity on the open unsent line zj of the bill in one transaction: a return line only on
// the take-away screen (stored negative, it stays a return), never a sent line or a set-meal component, a set
// meal only with a quantity to scale its components from. Refused with the cashier's text, nothing written,
// also when the line was removed or sent meanwhile.
Result ChangeLineQuantity(const QString& oddNumbers, qint64 zj, double typed, bool takeAway);
