/*
 * Checks the text helpers and the button rules of the table board as plain functions, without
 * opening a window or a database. Each test walks an array of cases that pair inputs with the
 * expected result, so a new rule is a new row. Captions are built in one test and taken apart in
 * another, so both must agree on the bar between number and name. The amount test is the one that
 * writes global settings, and it clears them again.
 */
#include "DeskCaption.h"

#include "DeskBoard.h"
#include "GlobalVal.h"

#include <gtest/gtest.h>

namespace {

TEST(DeskCaptionTest, CaptionByState)
{
    // The caption takes the clock part after the date, so this value gives 18:05:09. A
    // ten-character date has no such part and leaves that place empty, while the four spaces
    // before the amount stay.
    const QString time = QStringLiteral("2024-03-01 18:05:09");
    struct Case
    {
        int flag;
        QString serial, name, start, amount, caption;
    } cases[] = {
        {1, QStringLiteral("0001"), QStringLiteral("大厅一号"), time, QStringLiteral("123.45"),
         QStringLiteral("0001|大厅一号\r\n18:05:09    ￥123.45")},
        {3, QStringLiteral("0002"), QStringLiteral("包间"), time, QStringLiteral("0"),
         QStringLiteral("0002|包间\r\n18:05:09    ￥0")},
        {0, QStringLiteral(" 0001 "), QStringLiteral(" 大厅一号 "), time, QStringLiteral("9"),
         QStringLiteral("0001|大厅一号")},
        {2, QStringLiteral("0001"), QStringLiteral("大厅一号"), time, QStringLiteral("9"),
         QStringLiteral("0001|大厅一号")},
        {4, QStringLiteral("0001"), QStringLiteral("大厅一号"), time, QStringLiteral("9"),
         QStringLiteral("0001|大厅一号")},
        // An occupied table without an opening time, or with a short one, shows no clock time.
        {1, QStringLiteral("0005"), QStringLiteral("五号"), QString(), QStringLiteral("0"),
         QStringLiteral("0005|五号\r\n    ￥0")},
        {1, QStringLiteral("0005"), QStringLiteral("五号"), QStringLiteral("2024-03-01"), QStringLiteral("0"),
         QStringLiteral("0005|五号\r\n    ￥0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeskCaption(c.flag, c.serial, c.name, c.start, c.amount), c.caption) << c.flag;
}

TEST(DeskCaptionTest, TableNumberFromCaption)
{
    // The number is the trimmed text before the bar, filled with zeros on the left to four
    // characters: "  7" gives 0007 and "A1" gives 00A1. Longer numbers are not cut, and an empty
    // one stays empty instead of becoming 0000.
    struct Case
    {
        QString caption, number;
    } cases[] = {
        {QStringLiteral("0001|大厅一号\r\n18:05:09    ￥1"), QStringLiteral("0001")},
        {QStringLiteral("12|十二号"), QStringLiteral("0012")},
        {QStringLiteral("  7|七号"), QStringLiteral("0007")},
        {QStringLiteral("00012|长号"), QStringLiteral("00012")},
        {QStringLiteral("A1|外区"), QStringLiteral("00A1")},
        {QStringLiteral("|无号"), QString()},
        {QStringLiteral("0003"), QStringLiteral("0003")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSerialNumberFromLstv(c.caption), c.number) << c.caption.toStdString();
}

TEST(DeskCaptionTest, AmountsFollowThePrecisionSetting)
{
    struct Case
    {
        int accurate, mode;
        const char* amount;
        QString text;
    } cases[] = {
        {0, 0, "123.45", QStringLiteral("123.45")}, {0, 0, "123.455", QStringLiteral("123.46")},
        {0, 0, "120.50", QStringLiteral("120.5")},  {1, 0, "123.45", QStringLiteral("123.5")},
        {2, 0, "123.45", QStringLiteral("123")},    {2, 2, "123.95", QStringLiteral("123")},
        {0, 0, "0", QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        // Both settings are globals that the formatter reads, so they must be set before the call.
        // With accurate 2, mode 0 rounds 123.45 to 123, and mode 2 cuts 123.95 down to 123 where
        // rounding would give 124.
        GintAccurate = c.accurate;
        GintCalculationMethod = c.mode;
        EXPECT_EQ(DeskMoneyText(*Currency::parse(QString::fromLatin1(c.amount))), c.text) << c.amount;
    }
    ClearGlobalValues();
    EXPECT_EQ(DeskQuantityText(2.5), QStringLiteral("2.5"));
    // The sum is slightly more than 0.3 in binary floating point, and that tail must not reach the
    // cashier.
    EXPECT_EQ(DeskQuantityText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(DeskQuantityText(-1), QStringLiteral("-1"));
}

TEST(DeskCaptionTest, OperationButtonsByState)
{
    using K = TFunctionKeys;
    // The arguments follow the field order of TFunctionKeys, so a field added or moved there
    // shifts every expected row.
    auto keys = [](bool oa, bool ca, bool ma, bool clear, bool sa, bool pre, bool hcd, bool back,
                   bool checkout) { return K{oa, ca, ma, clear, sa, pre, hcd, back, checkout}; };
    struct Case
    {
        int flag;
        bool anti, settledLines, noOpenLines;
        TFunctionKeys expected;
    } cases[] = {
        {0, false, true, true, keys(true, false, false, false, true, false, false, false, false)},
        {0, true, false, true, keys(true, false, false, false, true, false, false, false, false)},
        {0, true, true, true, keys(true, false, false, false, true, false, false, true, false)},
        {1, true, true, false, keys(false, true, true, false, false, true, true, false, true)},
        {1, false, false, true, keys(false, true, true, true, false, true, true, false, true)},
        {2, true, true, true, keys(true, false, false, true, false, false, false, false, false)},
        {3, true, true, true, keys(false, false, false, false, false, false, false, false, false)},
        {4, false, false, true, keys(false, false, false, true, false, false, false, false, false)},
        {4, true, false, true, keys(false, false, false, true, false, false, false, true, false)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FunctionKeysForState(c.flag, c.anti, c.settledLines, c.noOpenLines) == c.expected)
            << "flag " << c.flag << " anti " << c.anti << " settled " << c.settledLines << " noOpen "
            << c.noOpenLines;
}

} // namespace
