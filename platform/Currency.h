#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

// Money with four decimals, exact: parsing, formatting, sums and products never pass through a double.
class Currency
{
public:
    static constexpr int Decimals = 4;
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
    static constexpr Currency fromYuan(std::int64_t yuan) { return Currency(yuan * Scale); }

    // Decimal text with an optional sign; digits past the fourth decimal round half away from zero.
    static std::optional<Currency> parse(QStringView text);
    // A database value: decimal text, integer or (SQLite) double read through its shortest decimal text.
    // NULL and empty text are zero.
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    // Fixed decimals (0-4), rounded half away from zero: toString(2) of 1.005 is "1.01".
    QString toString(int decimals = 2) const;
    // Shortest text without trailing zeros: "12.5", "12", "-0.0001".
    QString toText() const;
    // The value as it is bound into a statement: decimal text with four decimals.
    QVariant toDbValue() const;

    // Times a quantity or a rate, rounded half away from zero to four decimals. The factor is taken to six
    // decimals, so typed quantities (two decimals) and discount rates are exact.
    Currency times(double factor) const;
    // Divided by a whole count, rounded half away from zero.
    Currency dividedBy(std::int64_t divisor) const;

    constexpr Currency operator-() const { return Currency(-m_units); }
    constexpr Currency operator+(Currency other) const { return Currency(m_units + other.m_units); }
    constexpr Currency operator-(Currency other) const { return Currency(m_units - other.m_units); }
    constexpr Currency& operator+=(Currency other) { m_units += other.m_units; return *this; }
    constexpr Currency& operator-=(Currency other) { m_units -= other.m_units; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t units) : m_units(units) {}

    std::int64_t m_units = 0;
};
