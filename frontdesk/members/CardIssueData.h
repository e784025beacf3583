#pragma once

// What the card issue form reads of the shop database: the card types (ka) and the salesmen (ywy).

#include "Result.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CardTypeSettings
{
    QString recharge; // "是"/"否"; empty counts as allowed
    QString integral;
    QString discount;
    double discountRate = 0; // fraction
    double integralNumber = 0;
    QString limitTime;
    int time = 0;
    QString memberPrice;
};

[[nodiscard]] ResultOf<QStringList> CardTypeNames();
// Nothing when the type has no row.
[[nodiscard]] ResultOf<std::optional<CardTypeSettings>> CardTypeSettingsOf(const QString& cardType);
// The salesman's name; nothing when the number has no row.
[[nodiscard]] ResultOf<std::optional<QString>> SalesmanName(const QString& businessNo);
