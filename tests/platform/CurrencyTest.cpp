/*
 * Pins the arithmetic of Currency, which counts in whole units of one ten-thousandth, so 12.34 is
 * 123400 units. The tests cover parsing, formatting, sums and products, and conversion from
 * database variants. Most expectations compare units or text, so an error in the last place shows
 * up.
 */
#include "Currency.h"

#include <gtest/gtest.h>

namespace {

// The fifth decimal rounds half away from zero: 1.00005 gives 10001 units, 1.00004 gives 10000 and
// -1.00005 gives -10001. Blanks around the number and a missing digit on one side of the point are
// accepted, while exponents and amounts too large for 64 bits give nullopt.
TEST(CurrencyTest, ParsesDecimalTextExactly)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> units;
    } cases[] = {
        {"12.34", 123400},  {"-0.5", -5000},  {" 7 ", 70000},      {"+1.00005", 10001}, {"1.00004", 10000},
        {"-1.00005", -10001}, {".5", 5000},   {"3.", 30000},       {"0.1", 1000},       {"", std::nullopt},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = Currency::parse(QString::fromLatin1(c.text));
        // Stops here on a mismatch, since c.units is dereferenced below whenever parsing
        // succeeded.
        ASSERT_EQ(parsed.has_value(), c.units.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.units) << c.text;
        }
    }
}

TEST(CurrencyTest, FormatsWithHalfAwayFromZero)
{
    const Currency a = *Currency::parse(u"1.005");
    EXPECT_EQ(a.toString(2), QStringLiteral("1.01"));
    EXPECT_EQ((-a).toString(2), QStringLiteral("-1.01"));
    EXPECT_EQ(a.toString(0), QStringLiteral("1"));
    // -0.0004 rounds to zero at two places and must lose its minus sign.
    EXPECT_EQ(Currency::fromUnits(-4).toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(Currency::fromUnits(125000).toText(), QStringLiteral("12.5"));
    EXPECT_EQ(Currency::fromYuan(12).toText(), QStringLiteral("12"));
    EXPECT_EQ(Currency::fromUnits(-1).toText(), QStringLiteral("-0.0001"));
    EXPECT_EQ(Currency::fromUnits(123456).toDbValue().toString(), QStringLiteral("12.3456"));
}

TEST(CurrencyTest, SumsAndProductsStayExact)
{
    Currency sum;
    // Ten additions of 0.1 in double give 0.9999999999999999, whereas 10 times 1000 units is
    // exactly 10000.
    for (int i = 0; i < 10; ++i)
        sum += *Currency::parse(u"0.1");
    EXPECT_EQ(sum, Currency::fromYuan(1));
    EXPECT_EQ(Currency::parse(u"12.34")->times(1.5).toText(), QStringLiteral("18.51"));
    EXPECT_EQ(Currency::parse(u"0.01")->times(0.5).toText(), QStringLiteral("0.005"));
    EXPECT_EQ(Currency::parse(u"10.00")->times(0.88).toText(), QStringLiteral("8.8"));
    // 100000 / 3 is 33333.33 units, and the remainder is dropped.
    EXPECT_EQ(Currency::parse(u"10")->dividedBy(3).units(), 33333);
    EXPECT_EQ(Currency::parse(u"-10")->dividedBy(3).units(), -33333);
    EXPECT_LT(Currency::fromUnits(-1), Currency());
}

TEST(CurrencyTest, ReadsDatabaseValuesOfEitherEngine)
{
    EXPECT_EQ(Currency::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Currency::fromVariant(QStringLiteral("12.3400")).units(), 123400);
    // The double is 0.30000000000000004, so the conversion has to round to the nearest unit to
    // give 3000.
    EXPECT_EQ(Currency::fromVariant(QVariant(0.1 + 0.2)).units(), 3000); // a SQLite sum of REAL values
    EXPECT_EQ(Currency::fromVariant(QVariant(qlonglong(12))).units(), 120000);
    // Unreadable text becomes zero here, unlike parse, which reports it with nullopt.
    EXPECT_EQ(Currency::fromVariant(QStringLiteral("junk")).units(), 0);
}

} // namespace
