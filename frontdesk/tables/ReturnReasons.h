#pragma once

// The return dialog's work without widgets: the reasons it offers and the checks of the typed quantity.

#include "Result.h"

#include <QString>
#include <QStringList>

namespace ReturnDialogText {
inline const QString NoReason = QStringLiteral("没有理由");
inline const QString Negative = QStringLiteral("退菜数量不能为负！");
inline const QString MoreThanOrdered = QStringLiteral("退菜数量不能大于点菜数量！");
inline const QString TooLarge = QStringLiteral("菜品最大数量为999");
} // namespace ReturnDialogText

// The return reasons of tcly by SerialNumber; "没有理由" alone when there are none.
ResultOf<QStringList> ReturnReasons();

// The typed quantity against the maximum (text that is no number counts as 0), rounded to two decimals.
ResultOf<double> CheckReturnQuantity(const QString& text, const QString& maximum);

// The quantity edit takes digits, one decimal point, Backspace, Enter and Esc.
bool ReturnQuantityKeyAccepted(const QString& text, QChar key);
// A quantity typed past three characters whose value exceeds 999.
bool ReturnQuantityTooLarge(const QString& text);
