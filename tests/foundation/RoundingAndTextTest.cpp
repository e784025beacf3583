/*
 * Pins money rounding and the padding of text and numbers to fixed widths, mostly through tables
 * of input and expected result. Rounding is checked for each precision and mode and then over all
 * amounts below a thousand. The padding tests separate two measures: PadToByteWidth counts GBK
 * bytes, where a Chinese character takes two, while PadLeftToWidth counts characters.
 */
#include "wnCommon.h"

#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

// Takes the parsed value without a check, so it is meant for well-formed literals.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

TEST(RoundMoneyTest, EveryPrecisionAndMode)
{
    // Digits -1 keeps two decimals, 0 one, 1 none, 2 rounds to tens and 3 keeps four decimals.
    // Mode 0 rounds half away from zero (-2.345 gives -2.35), 1 rounds away from zero (2.301 gives
    // 2.31), 2 cuts (-2.349 gives -2.34), and the unknown mode 7 changes nothing.
    struct Case
    {
        int digits;
        int mode;
        const char* value;
        const char* expected;
    } cases[] = {
        {-1, 0, "2.675", "2.68"},  {-1, 0, "1.005", "1.01"},   {-1, 0, "-2.345", "-2.35"}, {-1, 0, "2.674", "2.67"},
        {-1, 2, "-2.349", "-2.34"}, {-1, 1, "2.301", "2.31"},  {-1, 1, "2.30", "2.3"},     {-1, 1, "1.10", "1.1"},
        {-1, 1, "-2.301", "-2.31"}, {0, 0, "2.45", "2.5"},     {0, 2, "2.49", "2.4"},      {1, 0, "2.5", "3"},
        {1, 0, "-2.5", "-3"},      {1, 1, "2.01", "3"},        {2, 0, "25", "30"},         {2, 2, "29", "20"},
        {2, 1, "21", "30"},        {2, 0, "-25", "-30"},       {3, 0, "1.23456", "1.2346"}, {-1, 7, "2.675", "2.675"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundMoney(c.digits, c.mode, money(c.value)), money(c.expected))
            << c.digits << "/" << c.mode << "/" << c.value;
}

TEST(RoundMoneyTest, NoAmountUpToAThousandIsRaisedWhenAlreadyExact)
{
    // Mode 1 must leave amounts that already have two decimals alone.
    for (std::int64_t fen = 0; fen < 100000; ++fen) {
        // A unit is a ten-thousandth, so one fen is 100 units; the loop covers 0.00 to 999.99.
        const Currency amount = Currency::fromUnits(fen * 100);
        ASSERT_EQ(RoundMoney(-1, 1, amount), amount) << fen;
    }
}

TEST(PadToByteWidthTest, AlwaysTheAskedNumberOfGbkBytes)
{
    // "宫保鸡丁" takes eight bytes. At width 7 three characters fill six and a blank makes up the
    // seventh, since half a character cannot be printed; for the same reason "宫" at width 1 gives
    // one blank.
    struct Case
    {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {QStringLiteral("宫保鸡丁"), 6, QStringLiteral("宫保鸡")},
        {QStringLiteral("宫保鸡丁"), 7, QStringLiteral("宫保鸡 ")},
        {QStringLiteral("宫保鸡丁"), 8, QStringLiteral("宫保鸡丁")},
        {QStringLiteral("宫保鸡丁"), 10, QStringLiteral("宫保鸡丁  ")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral(" abcdef "), 6, QStringLiteral(" ab   ")}, // blanks to cut: only w div 2 characters stay
        {QStringLiteral(" ab"), 5, QStringLiteral("ab   ")},         // trimmed, then filled to the full width
        {QStringLiteral("a宫b"), 3, QStringLiteral("a  ")},
        {QStringLiteral("宫"), 1, QStringLiteral(" ")},
        {QStringLiteral("可乐"), 0, QString()},
    };
    for (const Case& c : cases) {
        const QString padded = PadToByteWidth(c.text, c.width);
        EXPECT_EQ(padded, c.expected) << c.text.toStdString() << "/" << c.width;
        EXPECT_EQ(TextCodec::gbkWidth(padded), c.width) << c.text.toStdString() << "/" << c.width;
    }
}

TEST(PadLeftToWidthTest, RightAlignsInCharacters)
{
    EXPECT_EQ(PadLeftToWidth(QStringLiteral("12.5"), 6), QStringLiteral("  12.5"));
    EXPECT_EQ(PadLeftToWidth(QStringLiteral(" 12.5 "), 6), QStringLiteral("  12.5"));
    // Two characters need two blanks to reach four, although they already fill four GBK bytes.
    EXPECT_EQ(PadLeftToWidth(QStringLiteral("合计"), 4), QStringLiteral("  合计"));
    // A text that is too long keeps its left end.
    EXPECT_EQ(PadLeftToWidth(QStringLiteral("123456"), 4), QStringLiteral("1234"));
    EXPECT_EQ(PadLeftToWidth(QStringLiteral(" ab "), 2), QStringLiteral(" ab ")); // same trimmed length: untouched
}

TEST(ZeroPadTest, SerialsAndCodes)
{
    // The result keeps the last digits that fit: 99999 plus 1 wraps to 00000, and 123456 at width
    // 4 gives 3456. A value that is no number counts as 0, so "x" raised by one gives 001.
    struct Case
    {
        const char* value;
        int width;
        bool increment;
        const char* expected;
    } serials[] = {
        {"00041", 5, true, "00042"}, {"99999", 5, true, "00000"}, {"", 2, true, "01"}, {"x", 3, true, "001"},
        {"41", 5, false, "00041"},   {"123456", 4, false, "3456"}, {"7", 0, true, ""}, {"7", -1, false, ""},
        {"7", -2, true, "7"},
    };
    for (const Case& c : serials)
        EXPECT_EQ(ZeroPadSerial(QString::fromLatin1(c.value), c.width, c.increment), QString::fromLatin1(c.expected))
            << c.value << "/" << c.width;
    EXPECT_EQ(ZeroPadCode(QStringLiteral(" 7 "), 4), QStringLiteral("0007"));
    EXPECT_EQ(ZeroPadCode(QStringLiteral(" 7 "), 0), QString());
    // A negative width returns the trimmed code without padding.
    EXPECT_EQ(ZeroPadCode(QStringLiteral(" 7 "), -3), QStringLiteral("7"));
}

} // namespace
