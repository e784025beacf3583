/*
 * Supplies the return dialog with its reasons and judges the typed quantity, both as keys arrive
 * and as a finished text. The quantity checks share one conversion that turns unusable text into
 * 0.
 */
#include "ReturnReasons.h"

#include "untDataBase.h"

#include <cmath>

namespace {

double number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

ResultOf<QStringList> ReturnReasons()
{
    auto q = OpenQuery(QStringLiteral("SELECT RetreatReason FROM tcly ORDER BY SerialNumber"));
    if (!q)
        return q.result();
    QStringList reasons;
    for (TQuery& r = *q.value(); !r.eof(); r.next())
        reasons.append(r.fieldString(QStringLiteral("RetreatReason")));
    if (reasons.isEmpty())
        reasons.append(ReturnDialogText::NoReason);
    return reasons;
}

ResultOf<double> CheckReturnQuantity(const QString& text, const QString& maximum)
{
    const double value = number(text);
    if (value < 0)
        return Result::failure(ReturnDialogText::Negative);
    if (value > number(maximum))
        return Result::failure(ReturnDialogText::MoreThanOrdered);
    // Rounded after the comparison: "1.239" gives 1.24.
    return QString::number(value, 'f', 2).toDouble();
}

bool ReturnQuantityKeyAccepted(const QString& text, QChar key)
{
    // isDigit alone would also accept digits of other scripts.
    if (key.isDigit() && key.unicode() < 128)
        return true;
    if (key == u'.')
        return !text.contains(u'.');
    return key == u'\b' || key == u'\r' || key == u'\n' || key == QChar(27);
}

bool ReturnQuantityTooLarge(const QString& text)
{
    const QString trimmed = text.trimmed();
    // "1000" is too large; "12.5" has four characters too but passes by its value.
    return trimmed.size() > 3 && number(trimmed) > 999;
}
