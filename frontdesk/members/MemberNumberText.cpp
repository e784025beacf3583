/*
 * Turns a number into plain decimal text; a double that is infinite or not a number becomes "0",
 * and Currency uses its own toText.
 */
#include "MemberNumberText.h"

#include <algorithm>
#include <cmath>

QString MemberNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        // Large or tiny values are written out in full, still 15 significant digits at most.
        const int whole = value == 0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        // For 0.00001234 whole is -4, so 19 decimals are written and the trailing zeros cut,
        // giving "0.00001234".
        text = QString::number(value, 'f', std::clamp(15 - whole, 0, 30));
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString MemberNumberText(const Currency& value)
{
    return value.toText();
}
