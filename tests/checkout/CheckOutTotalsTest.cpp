/*
 * Tests the totals of a checkout: what is due, what has been paid, and whether the difference is
 * still owed or is change. RecomputeCheckOutTotals reads the bill's lines and payments from the
 * database and can also write to a line, because it books the rounding remainder there. The cases
 * therefore check the stored rows as well as the returned value, and one runs the function twice.
 * The last test covers only the formatting of amounts and needs no database.
 */
#include "CheckOutFixture.h"
#include "CheckOutTotals.h"
#include "GlobalVal.h"

namespace {

class CheckOutTotalsTest : public CheckOutDbTest
{
protected:
    // The totals need just the two numbers that identify the bill, so nothing else is passed.
    TCheckOutBill bill() const { return {desk.strSerialNumber, desk.strOddNumbers}; }
};

TEST_P(CheckOutTotalsTest, TheRoundingRemainderIsBookedOnceOnTheLargestLine)
{
    GSystenInfo.int_g_jsff = 2; // truncation
    addLine(QStringLiteral("P1"), "10.113", 1);
    // The largest line stands in the middle, so code that simply took the first or last line would
    // fail.
    const qint64 largest = addLine(QStringLiteral("P2"), "12.113", 1);
    addLine(QStringLiteral("P3"), "11.113", 1);

    auto first = RecomputeCheckOutTotals(bill());
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    // The lines add up to 33.339, which truncates to 33.33 and leaves a remainder of 0.009.
    EXPECT_EQ(first.value().Due, yuan("33.33"));
    EXPECT_EQ(first.value().Remainder, yuan("0.009"));
    EXPECT_EQ(first.value().RemainderLine, largest);
    // The remainder comes off the largest line, 12.113 - 0.009 = 12.104, and is recorded as a
    // discount on it. The stored lines then sum to exactly the amount due.
    EXPECT_EQ(money(QStringLiteral("select PaidIn from xsmx where zj = ?"), {largest}), yuan("12.104"));
    EXPECT_EQ(money(QStringLiteral("select DiscountYHMoney from xsmx where zj = ?"), {largest}), yuan("0.009"));
    EXPECT_EQ(money(QStringLiteral("select sum(PaidIn) from xsmx")), yuan("33.33"));

    // The lines already sum to 33.33, so a second run finds no remainder. The discount must stay
    // at 0.009 and not grow to 0.018, since the totals are recomputed repeatedly.
    auto second = RecomputeCheckOutTotals(bill());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().Due, yuan("33.33"));
    EXPECT_TRUE(second.value().Remainder.isZero());
    EXPECT_EQ(money(QStringLiteral("select PaidIn from xsmx where zj = ?"), {largest}), yuan("12.104"));
    EXPECT_EQ(money(QStringLiteral("select DiscountYHMoney from xsmx where zj = ?"), {largest}), yuan("0.009"));
}

TEST_P(CheckOutTotalsTest, ChangeOwedAndTheVoucherRule)
{
    struct Case
    {
        const char* name;
        QList<std::pair<const char*, const char*>> entered;
        bool voucherRule;
        bool owed;
        // The amount is expected without a sign; the caption alone tells money owed from change.
        const char* shown;
    };
    // The last two cases differ only in the rule. With it, vouchers of 100 count for no more than
    // the 80 due, so only the 20 in cash is change; without it, 120 - 80 = 40 is handed back.
    const QList<Case> cases = {
        {"nothing paid", {}, true, true, "80"},
        {"cash short", {{"现金", "30"}}, true, true, "50"},
        {"cash over", {{"现金", "100"}}, true, false, "20"},
        {"vouchers above the due plus cash", {{"代金券", "100"}, {"现金", "20"}}, true, false, "20"},
        {"the same without the voucher rule", {{"代金券", "100"}, {"现金", "20"}}, false, false, "40"},
    };
    addLine(QStringLiteral("P1"), "80", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bill, so the payments of the previous case have to go first.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from fkd")));
        for (const auto& [method, amount] : c.entered)
            addPayment(QString::fromUtf8(method), amount);
        auto totals = RecomputeCheckOutTotals(bill(), c.voucherRule);
        ASSERT_TRUE(totals.ok());
        EXPECT_EQ(totals.value().Money, yuan("80"));
        EXPECT_EQ(totals.value().Due, yuan("80"));
        EXPECT_EQ(totals.value().Owed, c.owed);
        EXPECT_EQ(totals.value().showPayCaption(), c.owed ? QStringLiteral("欠款") : QStringLiteral("找零"));
        EXPECT_EQ(totals.value().showPayText(), QString::fromLatin1(c.shown));
    }
}

TEST_P(CheckOutTotalsTest, SettledRowsOfOtherKindsAreNotPaid)
{
    addLine(QStringLiteral("P1"), "80", 1);
    addPayment(QStringLiteral("现金"), "30");
    // Of the two settled rows only the 部分付款 one counts: 30 + 7 = 37. The 5 flagged 单品结账 is left
    // out.
    ASSERT_TRUE(ExecSql(QStringLiteral("insert into fkd (OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout) "
                                       "values (?, '现金', 5, '单品结账', 1), (?, '微信', 7, '部分付款', 1)"),
                        {desk.strOddNumbers, desk.strOddNumbers}));
    auto totals = RecomputeCheckOutTotals(bill());
    ASSERT_TRUE(totals.ok());
    EXPECT_EQ(totals.value().Paid, yuan("37"));
}

TEST(ShownMoneyTest, NeverShowsMinusZero)
{
    // The rounding depends on these two globals, so they are set here instead of relying on what
    // an earlier test left.
    GintAccurate = 0;
    GintCalculationMethod = 0;
    // -0.004 rounds to zero and must lose its sign, while -0.005 rounds away from zero to -0.01.
    // Trailing zeros are dropped, so 12.50 shows as 12.5.
    EXPECT_EQ(ShownMoney(GeneralRounding(*Currency::parse(u"-0.004"))), QStringLiteral("0"));
    EXPECT_EQ(ShownMoney(GeneralRounding(*Currency::parse(u"-0.005"))), QStringLiteral("-0.01"));
    EXPECT_EQ(ShownMoney(*Currency::parse(u"12.50")), QStringLiteral("12.5"));
}

PELLAGO_ON_BOTH_ENGINES(CheckOutTotalsTest);

} // namespace
