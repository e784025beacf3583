/*
 * Checks that scrambling a text to hex and back with the same key restores it, and pins the exact
 * format with a worked value and malformed input. The output is a leading 00 pair followed by
 * upper-case hex pairs, each depending on the pair before it and on the key.
 */
#include "wnCommon.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ScramblerTest, RoundTripsAndStartsWithTheSeed)
{
    ProgramFolder folder;
    folder.init();
    const QString texts[] = {QStringLiteral("admin"), QStringLiteral("好味道餐厅（南山店）"), QStringLiteral("a b;c=d"),
                             QStringLiteral("0123456789abcdef")};
    for (const QString& text : texts) {
        const QString hex = ScrambleToHex(text, QStringLiteral("pelg"));
        EXPECT_TRUE(hex.startsWith(QStringLiteral("00"))) << hex.toStdString();
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(UnscrambleFromHex(hex, QStringLiteral("pelg")), text);
        // A wrong key is not reported as an error; it just yields a different text.
        EXPECT_NE(UnscrambleFromHex(hex, QStringLiteral("wxyz")), text);
        EXPECT_EQ(UnscrambleFromHex(ScrambleToHex(text, QString()), QString()), text); // the fallback key
    }
}

TEST(ScramblerTest, KnownValuesAndOddInput)
{
    ProgramFolder folder;
    folder.init();
    // 'a' = 0x61: (0 + 0x61) mod 255 xor 'p' (0x70) = 0x11; then (0x11 + 0x62) xor 'e' (0x65) = 0x16.
    EXPECT_EQ(ScrambleToHex(QStringLiteral("ab"), QStringLiteral("pelg")), QStringLiteral("001116"));
    EXPECT_EQ(UnscrambleFromHex(QStringLiteral("001116"), QStringLiteral("pelg")), QStringLiteral("ab"));
    // Blank input gives an empty result in both directions, without even the leading pair.
    EXPECT_EQ(ScrambleToHex(QStringLiteral("   "), QStringLiteral("pelg")), QString());
    EXPECT_EQ(UnscrambleFromHex(QStringLiteral("  "), QStringLiteral("pelg")), QString());
    EXPECT_EQ(UnscrambleFromHex(QStringLiteral("00"), QStringLiteral("pelg")), QString());
    EXPECT_EQ(UnscrambleFromHex(QStringLiteral("0011161"), QStringLiteral("pelg")), QStringLiteral("ab")); // odd tail
    // The leading pair need not be valid hex: ZZ in its place gives the same text as 00.
    EXPECT_EQ(UnscrambleFromHex(QStringLiteral("ZZ1116"), QStringLiteral("pelg")), QStringLiteral("ab"));
}

} // namespace
