/*
 * Checks the sale totals computed by TakeAwayTotals and TakeAwayTotalsByLogin against rows stored
 * for the current bill. Each test adds its rows, sets the global rounding modes where they matter,
 * and compares the results as text, so trailing digits count as well as value. One test also sends
 * the paid-in amount through the form jichengfom and reads the bytes back from a pty pair. The
 * rounding modes and the form pointer are globals shared between tests, so they have to be put
 * back afterwards.
 */
#include "TakeAwayTotals.h"

#include "GlobalVal.h"
#include "IniFile.h"
#include "PoleDisplayPort.h"
#include "ScriptedResponder.h"
#include "SocatPtyPair.h"
#include "TakeAwayFixture.h"
#include "jichengfrm.h"
#include "untPublicConst.h"

namespace {

class TakeAwayTotalsTest : public TakeAwayDbTest
{
protected:
    void TearDown() override
    {
        // Runs after every test, including those that never create the form; deleting a null
        // pointer is harmless. Clearing the pointer keeps the next test from seeing a freed form.
        com_rest();
        delete jichengfom;
        jichengfom = nullptr;
        GintGuXinExport = 0;
        TakeAwayDbTest::TearDown();
    }
    void addSaleLine(const char* money, const char* paidIn, double number = 1)
    {
        // Checkout 0 keeps the row in the open sale. A failed assertion here leaves only this
        // helper, so the calling test goes on.
        ASSERT_TRUE(InsertRecord(QStringLiteral("xsmx"),
                                 {QStringLiteral("OddNumbers"), QStringLiteral("ProductName"),
                                  QStringLiteral("Number"), QStringLiteral("Money"), QStringLiteral("PaidIn"),
                                  QStringLiteral("Checkout")},
                                 {bill(), QStringLiteral("宫保鸡丁"), number, Money(money).toDbValue(),
                                  Money(paidIn).toDbValue(), 0}));
    }
};

TEST_P(TakeAwayTotalsTest, AnEmptySaleTotalsZero)
{
    addCounterLine(QStringLiteral("001"), 1, 1, {}); // settled: not part of the open sale
    for (auto totals : {TakeAwayTotals(bill()), TakeAwayTotalsByLogin(bill())}) {
        ASSERT_TRUE(totals.ok()) << totals.message().toStdString();
        const TBillTotals& t = totals.value();
        EXPECT_TRUE(t.Money.isZero() && t.PaidIn.isZero() && t.YHMoney.isZero() && t.DishesNum.isZero());
        EXPECT_EQ(t.YHMoney.toText(), QStringLiteral("0"));
    }
}

// The totals are exact: 12.13 - 12.1 is 0.03, not a binary fraction's neighbour.
TEST_P(TakeAwayTotalsTest, TheOfferIsTheExactDifferenceOfTheShownTotals)
{
    // Money is the amount of the whole line, not a unit price: 10 + 2.13 gives 12.13, while the
    // quantities 2 + 1.5 give 3.5.
    addSaleLine("10", "10", 2);
    addSaleLine("2.13", "2.1", 1.5);
    auto totals = TakeAwayTotals(bill());
    ASSERT_TRUE(totals.ok());
    EXPECT_EQ(totals.value().Money.toText(), QStringLiteral("12.13"));
    EXPECT_EQ(totals.value().PaidIn.toText(), QStringLiteral("12.1"));
    EXPECT_EQ(totals.value().YHMoney.toText(), QStringLiteral("0.03"));
    EXPECT_EQ(totals.value().DishesNum.toText(), QStringLiteral("3.5"));
    EXPECT_EQ(PoleAmountText(totals.value().PaidIn), QStringLiteral("12.10"));
}

// With two decimals a paid-in of 12.125 shows 12.13 when rounding half or any fraction away from zero and
// 12.12 when truncating; the pole display receives that amount with two decimals, then indicator 2.
TEST_P(TakeAwayTotalsTest, RoundingFollowsTheModeOnScreenAndPoleDisplay)
{
    SocatPtyPair pty;
    ASSERT_TRUE(pty.ready()) << "socat pty pair";
    folder.init();
    // The device setting is stored before the form is created and opcom clicked, so the port
    // opened is the pty.
    ASSERT_TRUE(
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("PoleDisplayDevice"), pty.pattern()));
    ScriptedResponder responder;
    CreateForm(jichengfom);
    GintGuXinExport = 1;
    jichengfom->opcom->click();

    addSaleLine("12.125", "12.125");
    struct Case
    {
        int mode;
        const char* shown;
    } cases[] = {{0, "12.13"}, {1, "12.13"}, {2, "12.12"}};
    // The stored row stays the same; only the mode changes, so the totals must be computed anew on
    // each pass.
    for (const Case& c : cases) {
        GintAccurate = 0;
        GintCalculationMethod = c.mode;
        auto totals = TakeAwayTotals(bill());
        ASSERT_TRUE(totals.ok());
        EXPECT_EQ(totals.value().PaidIn.toText(), QString::fromLatin1(c.shown)) << c.mode;
        EXPECT_EQ(totals.value().Money.toText(), QString::fromLatin1(c.shown)) << c.mode;
        EXPECT_TRUE(totals.value().YHMoney.isZero()) << c.mode;

        jichengfom->Edit1->setText(PoleAmountText(totals.value().PaidIn));
        jichengfom->Button1->click();
        jichengfom->Edit2->setText(PoleIndicatorAfterAmount);
        jichengfom->Button2->click();
        // Bytes left unread by one pass would show up as a mismatch in the next.
        const QByteArray expected = QByteArray("\x1bQA") + c.shown + "\r\x1bs2";
        EXPECT_EQ(pty.read(expected.size()), expected) << c.mode;
    }
}

// After the quantity dialog the paid-in follows the rounding of the login, the offer the shop's rounding of
// the unrounded difference.
TEST_P(TakeAwayTotalsTest, TheQuantityDialogsTotalsRoundThePaidInByTheLogin)
{
    addSaleLine("12.125", "10.004");
    GintAccurate = 0; // two decimals, half away from zero
    GintCalculationMethod = 0;
    GSystenInfo.int_g_jqd = 2; // whole yuan
    GSystenInfo.int_g_jsff = 2;
    auto totals = TakeAwayTotalsByLogin(bill());
    ASSERT_TRUE(totals.ok());
    EXPECT_EQ(totals.value().Money.toText(), QStringLiteral("12.13"));
    EXPECT_EQ(totals.value().PaidIn.toText(), QStringLiteral("10"));
    // 12.125 - 10.004 = 2.121, shown as 2.12; subtracting the rounded totals would give 2.13.
    EXPECT_EQ(totals.value().YHMoney.toText(), QStringLiteral("2.12"));
    // TearDown in this class leaves these two fields alone.
    GSystenInfo.int_g_jqd = GSystenInfo.int_g_jsff = 0;
}

PELLAGO_ON_BOTH_ENGINES(TakeAwayTotalsTest);

} // namespace
