#pragma once

// The number display of the member forms, in the texts shown and in the texts sent to the cloud: the shortest
// decimal form with up to 15 significant digits, no trailing zeros, no thousands separator (100, 0.85, -50).

#include "Currency.h"

#include <QString>

QString MemberNumberText(double value);
QString MemberNumberText(const Currency& value);
