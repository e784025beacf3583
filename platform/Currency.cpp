/*
 * Converts and scales amounts held as a 64-bit count of ten-thousandths. Text goes through
 * parse(), which rounds by itself from the fifth decimal; fromVariant() brings doubles and text
 * there too. Output and arithmetic share divideRounded(), so a change to its rounding reaches
 * toString(), times() and dividedBy() alike.
 */
#include "Currency.h"

#include <QLocale>

#include <cmath>

namespace {

// Divides with rounding half away from zero.
std::int64_t divideRounded(__int128 numerator, __int128 denominator)
{
    // Moves the sign to the numerator, which alone decides the rounding direction below.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    // Division truncates toward zero: -15000 / 10000 gives -1, remainder 5000, and the tie moves
    // it to -2. The quotient may be 0 and carry no sign, so the numerator is asked.
    if (remainder * 2 >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return std::int64_t(quotient);
}

} // namespace

std::optional<Currency> Currency::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool roundUp = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            // Stops before the next digit could make whole * Scale, plus the fraction and its
            // carry, exceed 64 bits.
            if (whole > (INT64_MAX / Scale - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (fractionDigits < Decimals) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits == Decimals) {
            // Only the fifth decimal decides; later digits are still checked to be digits but
            // change nothing.
            roundUp = digit >= 5;
            ++fractionDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // Pads to four places: "1.5" has fraction 5, which becomes 5000.
    for (int i = std::min(fractionDigits, int(Decimals)); i < Decimals; ++i)
        fraction *= 10;
    // The carry may reach the whole part: 0.99995 gives 9999 + 1 = 10000 units, which is 1. The
    // sign comes last, so negative amounts round away from zero too.
    std::int64_t units = whole * Scale + fraction + (roundUp ? 1 : 0);
    return Currency(negative ? -units : units);
}

Currency Currency::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return Currency();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return Currency();
        // Fixed notation, because parse() rejects an exponent.
        return parse(QString::number(d, 'f', 6)).value_or(Currency());
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromYuan(value.toLongLong());
    default:
        return parse(value.toString()).value_or(Currency());
    }
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, int(Decimals));
    // Units per last digit shown: for two decimals 100, so 10050 units become 101 and print as
    // "1.01".
    std::int64_t step = 1;
    for (int i = decimals; i < Decimals; ++i)
        step *= 10;
    const std::int64_t rounded = divideRounded(m_units, step);
    const std::int64_t magnitude = rounded < 0 ? -rounded : rounded;
    std::int64_t divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    QString text = QString::number(magnitude / divisor);
    if (decimals > 0)
        text += u'.' + QString::number(magnitude % divisor).rightJustified(decimals, u'0');
    // The sign follows the rounded value, so -0.001 with two decimals reads "0.00".
    return rounded < 0 ? u'-' + text : text;
}

QString Currency::toText() const
{
    // Four decimals guarantee a point, so stripping zeros from "100.0000" stops at "100." and
    // never eats the zeros of 100.
    QString text = toString(Decimals);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QVariant Currency::toDbValue() const { return toString(Decimals); }

Currency Currency::times(double factor) const
{
    // The factor becomes whole millionths: 12.5 times 0.85 is 125000 * 850000 / 1000000 = 106250
    // units, or 10.625. The product is taken in 128 bits, as 64 could overflow.
    const auto scaled = static_cast<std::int64_t>(std::llround(factor * 1e6));
    return Currency(divideRounded(__int128(m_units) * scaled, 1000000));
}

Currency Currency::dividedBy(std::int64_t divisor) const
{
    // A zero divisor yields a zero amount.
    if (divisor == 0)
        return Currency();
    return Currency(divideRounded(m_units, divisor));
}
