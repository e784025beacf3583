#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The byte sequences the customer pole display understands.

// ESC "QA", the amount with two decimals, CR; none when the text is not a number.
std::optional<QByteArray> PoleAmountCommand(const QString& amountText);
// ESC "s" and the indicator code.
QByteArray PoleIndicatorCommand(const QString& code);
