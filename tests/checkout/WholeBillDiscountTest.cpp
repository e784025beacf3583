/*
 * Runs the whole-bill discount, reduction and forced discount against a test database and checks
 * the amounts they leave in three tables: bill lines in xsmx, the table row in zzgl and payments
 * in fkd. A test adds lines, hands dineIn() and the state from reopened() to one of the Give
 * functions, then compares the outcome with the stored rows. The accumulated factor and reduction
 * live in zzgl, so consecutive calls build on each other and their order matters. Where card
 * payments exceed the new due, the outcome just reports it, and LowerCardPayments is a separate
 * step. The second fixture repeats that step for a card already charged through the cloud service.
 */
#include "WholeBillDiscount.h"
#include "AdminCheck.h"
#include "CardChargeRecord.h"
#include "CheckOutFixture.h"
#include "CheckOutPayments.h"
#include "CloudShopDb.h"
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "MemberCharges.h"
#include "ScriptedResponder.h"
#include "VipMember.h"
#include "wnForDiscout.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Holds what the dialog calls need: the operator's rights, the scripted answer to the confirmation
// and the questions asked so far. Line amounts and table row values are read back from the
// database, so a test sees what was stored and not just what was returned.
class WholeBillDiscountTest : public CheckOutDbTest
{
protected:
    // A skip or fatal failure in the base SetUp just returns from that function, so it has to be
    // tested here before any SQL runs. The table row then starts neutral, with factor 1 and
    // reduction 0.
    void SetUp() override
    {
        CheckOutDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set CurDiscounted = 1, CurDiscountYHed = 0")));
        // In order: the right to discount, the right to reduce, the lowest factor the bill may
        // reach, and the highest total reduction. A lowest factor of 0 sets no lower limit.
        rights = {1, 1, 0, 1000};
    }

    // An ordered, discountable line, nothing of it returned.
    qint64 line(const char* price, const char* paidIn = nullptr)
    {
        // Without paidIn the line is to be paid at its full price; "0" gives a line that costs
        // something but has nothing to pay.
        const qint64 zj = addLine(QStringLiteral("P"), price, 1, paidIn);
        setLine(zj, QStringLiteral("bf1"), 0);
        setLine(zj, QStringLiteral("Flag"), LineText::Ordered);
        return zj;
    }

    // The confirm callback captures the fixture and reads answer when it is called, so a test can
    // switch the reply between two calls. It also records the question, which lets a test prove
    // that a refusal came before any question.
    TDiscountDialog dineIn()
    {
        TDiscountDialog d;
        d.bill = DineInBill(desk);
        d.tableRow = desk.strSerialNumber;
        d.confirm = [this](const QString& question) {
            questions.append(question);
            return answer;
        };
        return d;
    }

    // What the table row keeps, as a new opening of the dialog reads it: the holders start again.
    TDiscountState reopened()
    {
        // holderZk and holderYH keep their defaults, so a discount given in an earlier opening
        // counts through the two stored columns and not through the holders.
        TDiscountState s;
        auto row =
            query(QStringLiteral("select CurDiscounted, CurDiscountYHed from zzgl where SerialNumber = ?"),
                  {desk.strSerialNumber});
        s.curDiscounted = row->fieldDouble(QStringLiteral("CurDiscounted"));
        s.curDiscountYHed = row->fieldMoney(QStringLiteral("CurDiscountYHed"));
        return s;
    }

    // The column name is joined into the SQL because a placeholder can stand for a value but not
    // for an identifier. Pass literals here; the key goes in as a bound parameter.
    Currency column(qint64 zj, const char* name)
    {
        return money(QStringLiteral("select ") + QString::fromLatin1(name) +
                         QStringLiteral(" from xsmx where zj = ?"),
                     {zj});
    }
    // This is a percentage, while CurDiscounted in the table row is a factor: the same discount
    // reads 72 here and 0.72 there.
    double rateOf(qint64 zj)
    {
        return query(QStringLiteral("select DiscountRate from xsmx where zj = ?"), {zj})
            ->fieldDouble(QStringLiteral("DiscountRate"));
    }
    // The order by zj ties list positions to the order in which the lines were added, which the
    // expected lists rely on. toText() drops trailing zeros, so 4.00 compares as "4".
    QStringList paidIns()
    {
        auto q = query(QStringLiteral("select PaidIn from xsmx where OddNumbers = ? order by zj"),
                       {desk.strOddNumbers});
        QStringList out;
        for (q->first(); !q->eof(); q->next())
            out.append(q->fieldMoney(QStringLiteral("PaidIn")).toText());
        return out;
    }

    // Makes every update of the table row fail, on either engine.
    void refuseTableRowUpdates()
    {
        // SQLite takes the raise inside the trigger body, while PostgreSQL needs a trigger
        // function first. In SQLite, abort undoes just the failing statement and leaves the
        // transaction open, so line updates made earlier in it stay until the caller rolls back.
        if (engine() == DbEngine::SQLite) {
            ASSERT_TRUE(ExecSql(QStringLiteral("create trigger refuse_zzgl before update on zzgl begin "
                                               "select raise(abort, 'table row refused'); end")));
        } else {
            ASSERT_TRUE(
                ExecSql(QStringLiteral("create function refuse_zzgl() returns trigger language plpgsql as "
                                       "$$ begin raise exception 'table row refused'; end $$")));
            ASSERT_TRUE(
                ExecSql(QStringLiteral("create trigger refuse_zzgl before update on zzgl for each row "
                                       "execute function refuse_zzgl()")));
        }
    }

    // Tests change these before a call. GoogleTest builds a new fixture object for each test, so a
    // changed limit does not reach the next one.
    TDiscountRights rights;
    QStringList questions;
    bool answer = true;
    // Messages are compared with these members and not with literals, so the wording can change
    // without touching the refusal checks.
    const TDiscountTexts texts;
};

// The lowest factor applies to the product of the bill's stored factor and the new rate, not to
// the new rate alone. The table of refusals comes first because it must leave the line at 100 for
// the accepted discounts that follow.
TEST_P(WholeBillDiscountTest, DiscountRefusalsAndTheLimitOverTwoOpenings)
{
    line("100");
    struct Case
    {
        const char* name;
        int right;
        double lowest;
        double accumulated;
        const char* rate;
        QString refusal;
    };
    // With an earlier factor of 0.9, a rate of 80 gives 0.9 x 0.8 = 0.72, which is under 0.75
    // although 80 % alone would pass. Rate 0 shows the precedence: with a lowest factor set, the
    // limit message wins, and without one the range message appears.
    const QList<Case> cases = {
        {"no right", 0, 0, 1, "90", texts.noDiscountRight},
        {"below the lowest factor", 1, 0.75, 1, "70", texts.discountLimit},
        {"below it with the bill's earlier discount", 1, 0.75, 0.9, "80", texts.discountLimit},
        {"0 with a lowest factor", 1, 0.5, 1, "0", texts.discountLimit},
        {"0 without one", 1, 0, 1, "0", texts.rateRange},
        {"above 100", 1, 0, 1, "101", texts.rateRange},
        {"no number", 1, 0, 1, "x", texts.rateRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDiscountState state;
        state.curDiscounted = c.accumulated;
        auto outcome =
            GiveWholeBillDiscount(dineIn(), {c.right, 1, c.lowest, 1000}, state, QString::fromLatin1(c.rate));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.message(), c.refusal);
    }
    // Refusals come before the confirmation, so the operator is not asked about a discount that
    // cannot be given.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(paidIns(), QStringList{QStringLiteral("100")});

    // Equal to the lowest factor passes; the bill keeps the factor for the next opening.
    rights.maxDiscount = 0.75;
    auto first = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("90"));
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    EXPECT_TRUE(first.value().applied);
    EXPECT_DOUBLE_EQ(first.value().state.curDiscounted, 0.9);
    EXPECT_DOUBLE_EQ(first.value().state.holderZk, 0.9);
    EXPECT_EQ(first.value().due, yuan("90"));
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 0.9);
    // 0.9 from the first opening times 0.8 is 0.72, below the limit of 0.75. Once the limit itself
    // is 0.72, the same rate passes, because the comparison admits equality.
    auto second = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("80"));
    EXPECT_EQ(second.message(), texts.discountLimit);
    rights.maxDiscount = 0.72;
    auto equal = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("80"));
    ASSERT_TRUE(equal.ok()) << equal.message().toStdString();
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 0.72);
    EXPECT_EQ(paidIns(), QStringList{QStringLiteral("72")});
    // Two questions for three calls: the refused one in the middle asked nothing.
    EXPECT_EQ(questions, QStringList({texts.discountQuestion, texts.discountQuestion}));
}

// Seven lines, of which two may be discounted; the others each have one property that keeps them
// out. Two discounts in a row then show that rates multiply and that a fixed reduction is
// subtracted after the rate.
TEST_P(WholeBillDiscountTest, DiscountWritesTheDiscountableLinesOnly)
{
    const qint64 plain = line("100");
    const qint64 reduced = line("50");
    setLine(reduced, QStringLiteral("DiscountYHMoney"), 5);
    // The columns are set one by one, so PaidIn has to be brought in line by hand: 50 less the
    // reduction of 5.
    setLine(reduced, QStringLiteral("PaidIn"), 45);
    const qint64 notDiscountable = line("30");
    setLine(notDiscountable, QStringLiteral("IsDiscount"), QStringLiteral("否"));
    const qint64 gift = line("20");
    setLine(gift, QStringLiteral("Flag"), LineText::Gift);
    const qint64 returned = line("10");
    setLine(returned, QStringLiteral("Flag"), LineText::Return);
    const qint64 partlyReturned = line("40");
    setLine(partlyReturned, QStringLiteral("bf1"), 2);
    const qint64 nothingToPay = line("8", "0");

    // An empty rate is 100 %: asked, nothing moves.
    auto whole = GiveWholeBillDiscount(dineIn(), rights, reopened(), QString());
    ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
    EXPECT_TRUE(whole.value().applied);
    const QStringList before = {QStringLiteral("100"), QStringLiteral("45"), QStringLiteral("30"),
                                QStringLiteral("20"),  QStringLiteral("10"), QStringLiteral("40"),
                                QStringLiteral("0")};
    EXPECT_EQ(paidIns(), before);

    // Declining is not an error: the outcome is ok with applied false, and callers have to check
    // both.
    answer = false;
    auto declined = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("90"));
    ASSERT_TRUE(declined.ok());
    EXPECT_FALSE(declined.value().applied);
    EXPECT_EQ(paidIns(), before);

    answer = true;
    auto ninety = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("90"));
    ASSERT_TRUE(ninety.ok());
    auto eighty = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("80"));
    ASSERT_TRUE(eighty.ok());
    // 90 % and then 80 % make 72 % of the original price, so the discount on 100 is 28 and 72 is
    // left to pay.
    EXPECT_DOUBLE_EQ(rateOf(plain), 72);
    EXPECT_EQ(column(plain, "DiscountMoney"), yuan("28"));
    EXPECT_EQ(column(plain, "PaidIn"), yuan("72"));
    // The reduction stays in place under a discount given after it.
    EXPECT_EQ(column(reduced, "PaidIn"), yuan("31"));
    EXPECT_EQ(column(reduced, "DiscountYHMoney"), yuan("5"));
    for (qint64 kept : {notDiscountable, gift, returned, partlyReturned, nothingToPay})
        EXPECT_DOUBLE_EQ(rateOf(kept), 100) << kept;
    EXPECT_EQ(paidIns(), QStringList({QStringLiteral("72"), QStringLiteral("31"), QStringLiteral("30"),
                                      QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("40"),
                                      QStringLiteral("0")}));
    // The money total takes all seven lines at full price: 100 + 50 + 30 + 20 + 10 + 40 + 8 = 258.
    // The due adds up what is payable: 72 + 31 + 30 + 20 + 10 + 40 + 0 = 203.
    EXPECT_EQ(eighty.value().money, yuan("258"));
    EXPECT_EQ(eighty.value().due, yuan("203"));
    // Stored as the number it is, not as "0.00" text.
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 0.72);
    // 0.72 x 0.95 = 0.684 needs a third decimal. Rounded to two it would be kept as 0.68, and
    // later discounts would multiply from the wrong factor.
    auto odd = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("95"));
    ASSERT_TRUE(odd.ok());
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 0.684);
}

// A reduction is split over the lines by what they cost, in whole cents, and the shares must add
// up to the amount exactly. It must also stay under 90 % of the due: of 100, 90 is refused and
// 89.99 passes.
TEST_P(WholeBillDiscountTest, ReductionSharesAndRefusals)
{
    struct Case
    {
        const char* name;
        QList<const char*> lines;
        const char* amount;
        QString refusal;
        QList<const char*> paidIn;
    };
    // Three lines of 10 sharing 10 get 3.33 each, and the missing cent goes to the first: 3.34 off
    // leaves 6.66. In the last case the three large lines get 29.99 each, 89.97 together. Of the
    // 0.02 left, the first line can bear just its 0.01, so the next line takes the other cent and
    // ends at 3.33 instead of 3.34.
    const QList<Case> cases = {
        {"in proportion, the first takes the rest", {"30", "20", "50"}, "10", {}, {"27", "18", "45"}},
        {"three equal lines", {"10", "10", "10"}, "10", {}, {"6.66", "6.67", "6.67"}},
        {"exactly 90 % of the due", {"60", "40"}, "90", texts.reductionTooLarge, {"60", "40"}},
        {"one cent less", {"60", "40"}, "89.99", {}, {"6.01", "4"}},
        {"zero", {"60", "40"}, "0", texts.reductionZero, {"60", "40"}},
        {"a point", {"60", "40"}, ".", texts.reductionZero, {"60", "40"}},
        {"empty", {"60", "40"}, "", texts.reductionZero, {"60", "40"}},
        // A tiny first line cannot take a rest above what it costs.
        {"no line below 0", {"0.01", "33.33", "33.33", "33.33"}, "89.99", {}, {"0", "3.33", "3.34", "3.34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shares depend on all lines of the bill, so those of the previous case have to go first.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        for (const char* price : c.lines)
            line(price);
        // A new state is passed instead of reopened(), so reductions granted in earlier cases do
        // not add up towards the limit.
        auto outcome =
            GiveWholeBillReduction(dineIn(), rights, TDiscountState{}, QString::fromLatin1(c.amount));
        // An empty refusal marks a case that must succeed. The PaidIn list is compared either way,
        // which also proves that a refused amount left the lines alone.
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(outcome.ok()) << outcome.message().toStdString();
            EXPECT_TRUE(outcome.value().applied);
            EXPECT_EQ(outcome.value().state.holderYH, yuan(c.amount));
        } else {
            EXPECT_EQ(outcome.message(), c.refusal);
        }
        QStringList expected;
        for (const char* p : c.paidIn)
            expected.append(QString::fromLatin1(p));
        EXPECT_EQ(paidIns(), expected);
    }
    // Just the lines of the last case are left at this point, so the sum checks that its shares,
    // cents included, make up the full 89.99.
    EXPECT_EQ(money(QStringLiteral("select sum(DiscountYHMoney) from xsmx")), yuan("89.99"));
}

// Which lines share differs from the discount: IsDiscount plays no part here, but a line with
// something returned is left out in both. The due still counts the lines that take no share.
TEST_P(WholeBillDiscountTest, ReductionLimitsAndTheLinesThatTakeAShare)
{
    const qint64 first = line("100");
    const qint64 notDiscountable = line("100");
    setLine(notDiscountable, QStringLiteral("IsDiscount"), QStringLiteral("否"));
    const qint64 partlyReturned = line("100");
    setLine(partlyReturned, QStringLiteral("bf1"), 1);

    {
        SCOPED_TRACE("no right");
        auto outcome = GiveWholeBillReduction(dineIn(), {1, 0, 0, 1000}, reopened(), QStringLiteral("10"));
        EXPECT_EQ(outcome.message(), texts.noReductionRight);
    }
    // The limit covers every reduction of the bill, over the openings of the dialog.
    rights.maxDiscountYH = 100;
    // With 80 already granted and a limit of 100, another 30 would make 110 and is refused, while
    // 20 reaches exactly 100 and passes.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set CurDiscountYHed = 80")));
    auto tooMuch = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("30"));
    EXPECT_EQ(tooMuch.message(), texts.reductionLimit);
    auto twenty = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("20"));
    ASSERT_TRUE(twenty.ok()) << twenty.message().toStdString();
    EXPECT_EQ(twenty.value().state.curDiscountYHed, yuan("100"));
    EXPECT_EQ(reopened().curDiscountYHed, yuan("100"));
    // Not discountable still takes a share; partly returned takes none.
    EXPECT_EQ(column(first, "PaidIn"), yuan("90"));
    // The 20 is split over the two sharing lines, 10 each. The due is then 90 + 90 + 100 = 280.
    EXPECT_EQ(column(notDiscountable, "PaidIn"), yuan("90"));
    EXPECT_EQ(column(partlyReturned, "PaidIn"), yuan("100"));
    EXPECT_EQ(twenty.value().due, yuan("280"));

    // Below 90 % of the due, yet not below what the sharing lines cost: refused, nothing written.
    rights.maxDiscountYH = 1000;
    // Now just the first line can share, and it has 90 left to pay. 95 is well under 90 % of the
    // due of 280, which is 252, but more than that line can bear. The raised limit keeps the limit
    // message from coming first.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bf1 = 1 where zj = ?"), {notDiscountable}));
    auto above = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("95"));
    EXPECT_EQ(above.message(), texts.reductionTooLarge);
    // With no line left to take a share, even 5 is too large.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bf1 = 1")));
    auto none = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("5"));
    EXPECT_EQ(none.message(), texts.reductionTooLarge);
    EXPECT_EQ(paidIns(), QStringList({QStringLiteral("90"), QStringLiteral("90"), QStringLiteral("100")}));
    EXPECT_EQ(reopened().curDiscountYHed, yuan("100"));
}

// A forced discount takes no rights argument; the authorise callback decides instead. It is
// refused after a discount or reduction of the same opening, which the holders show, but not
// because of a factor stored by an earlier one.
TEST_P(WholeBillDiscountTest, ForcedDiscountRefusalsAndTheAuthorisation)
{
    const qint64 dish = line("100");
    int prompts = 0;
    bool accept = false;
    // Stands in for the sign-in form: it leaves its result in the global flag as well as returning
    // it, and counts how often it was asked.
    const auto authorise = [&] {
        ++prompts;
        GintForcedDiscountAuthorised = accept ? 1 : 0;
        return accept;
    };
    struct Case
    {
        const char* name;
        double holderZk;
        const char* holderYH;
        const char* rate;
        QString refusal;
    };
    const QList<Case> cases = {
        {"after a discount of this opening", 0.9, "0", "80", texts.alreadyDiscounted},
        {"after a reduction of this opening", 1, "5", "80", texts.alreadyReduced},
        {"rate 0", 1, "0", "0", texts.rateRange},
        {"rate above 100", 1, "0", "120", texts.rateRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDiscountState state;
        state.holderZk = c.holderZk;
        state.holderYH = yuan(c.holderYH);
        auto outcome = GiveForcedDiscount(dineIn(), state, QString::fromLatin1(c.rate), authorise);
        EXPECT_EQ(outcome.message(), c.refusal);
    }
    // The holders and the rate are checked before anyone is asked to sign.
    EXPECT_EQ(prompts, 0);

    auto cancelled = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("80"), authorise);
    ASSERT_TRUE(cancelled.ok());
    EXPECT_FALSE(cancelled.value().applied);
    EXPECT_EQ(column(dish, "PaidIn"), yuan("100"));

    // The bill's factor goes on.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set CurDiscounted = 0.9")));
    accept = true;
    auto forced = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("85"), authorise);
    ASSERT_TRUE(forced.ok()) << forced.message().toStdString();
    EXPECT_TRUE(forced.value().applied);
    // The flag is cleared once used, so one authorisation does not carry over to the next
    // discount.
    EXPECT_EQ(GintForcedDiscountAuthorised, 0);
    EXPECT_DOUBLE_EQ(forced.value().state.holderZk, 0.85);
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 0.765);
    EXPECT_EQ(column(dish, "PaidIn"), yuan("85"));
    EXPECT_EQ(forced.value().due, yuan("85"));
    // The authorisation takes the place of the confirmation, so confirm is not called. The two
    // prompts are the cancelled call and the accepted one.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(prompts, 2);
}

// The lines and the table row have to change together. If the lines kept a discount that the table
// row does not know, the next opening would compute its limits from the wrong factor.
TEST_P(WholeBillDiscountTest, AFailedTableRowLeavesTheLinesAsBefore)
{
    const qint64 a = line("60");
    const qint64 b = line("40");
    // This has to come after SetUp, which updates the table row itself. Updates of xsmx still
    // succeed, so unchanged lines below mean that their changes were undone.
    refuseTableRowUpdates();
    auto discount = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("90"));
    EXPECT_FALSE(discount.ok());
    auto reduction = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("10"));
    EXPECT_FALSE(reduction.ok());
    auto forced = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("80"), [] {
        GintForcedDiscountAuthorised = 1;
        return true;
    });
    EXPECT_FALSE(forced.ok());
    for (qint64 zj : {a, b}) {
        EXPECT_DOUBLE_EQ(rateOf(zj), 100);
        EXPECT_TRUE(column(zj, "DiscountMoney").isZero());
        EXPECT_TRUE(column(zj, "DiscountYHMoney").isZero());
    }
    EXPECT_EQ(paidIns(), QStringList({QStringLiteral("60"), QStringLiteral("40")}));
    EXPECT_DOUBLE_EQ(reopened().curDiscounted, 1);
    EXPECT_TRUE(reopened().curDiscountYHed.isZero());
}

// The Give functions compare the card payments with the new due and report through
// lowerCardPayments and cardExcess; the payment rows stay as they are until LowerCardPayments is
// called.
TEST_P(WholeBillDiscountTest, CardPaymentsAboveTheNewDueAreLowered)
{
    line("100");
    const qint64 card = addPayment(QStringLiteral("会员卡(金卡)"), "90", QStringLiteral("V1"));
    const qint64 cash = addPayment(QStringLiteral("现金"), "5");
    // The callback's return value is enough to let the discount through; it does not touch the
    // global flag.
    auto forced = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("80"), [] { return true; });
    ASSERT_TRUE(forced.ok());
    EXPECT_EQ(forced.value().due, yuan("80"));
    ASSERT_TRUE(forced.value().lowerCardPayments);
    // The 20 matches the fall of the due from 100 to 80. Taken off the card row it leaves 90 - 20
    // = 70, and the cash row keeps its 5.
    EXPECT_EQ(forced.value().cardExcess, yuan("20"));
    ASSERT_TRUE(LowerCardPayments(rio, desk.strOddNumbers, forced.value().cardExcess).ok());
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {card}), yuan("70"));
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {cash}), yuan("5"));

    // The dine-in discount and reduction run the same test.
    auto reduction = GiveWholeBillReduction(dineIn(), rights, reopened(), QStringLiteral("20"));
    ASSERT_TRUE(reduction.ok());
    EXPECT_EQ(reduction.value().due, yuan("60"));
    EXPECT_TRUE(reduction.value().lowerCardPayments);
    EXPECT_EQ(reduction.value().cardExcess, yuan("20"));
    // Rate 100 leaves the due at 60, but the card row still holds 70 because the previous excess
    // was not taken off. The flag therefore depends on the payments as they stand, not on whether
    // this call changed the due.
    auto below = GiveWholeBillDiscount(dineIn(), rights, reopened(), QStringLiteral("100"));
    ASSERT_TRUE(below.ok());
    EXPECT_TRUE(below.value().lowerCardPayments);

    // Rows in zj order; an excess above them all leaves them at 0.
    const qint64 second = addPayment(QStringLiteral("会员卡(银卡)"), "10", QStringLiteral("V2"));
    // The first card row gives its whole 70 and the second the remaining 5 of its 10. The further
    // 100 finds just 5 on the cards; the call still succeeds and the cash is not used to make up
    // the difference.
    ASSERT_TRUE(LowerCardPayments(rio, desk.strOddNumbers, yuan("75")).ok());
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {card}), yuan("0"));
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {second}), yuan("5"));
    ASSERT_TRUE(LowerCardPayments(rio, desk.strOddNumbers, yuan("100")).ok());
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {second}), yuan("0"));
    EXPECT_EQ(money(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {cash}), yuan("5"));
}

// Drives the real sign-in form twice, first cancelled and then signed, with the result passed back
// through the global flag.
TEST_P(WholeBillDiscountTest, TheAdministratorSignsTheForcedDiscount)
{
    // Both accounts have the same password, so the clerk's failed sign-in can come from nothing
    // but the level.
    for (const auto& [login, level] : {std::pair{"admin", 2}, std::pair{"clerk", 1}})
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("czy"),
                         {QStringLiteral("LoginName"), QStringLiteral("Pwd"), QStringLiteral("Level")},
                         {QString::fromLatin1(login), AdminPasswordDigest(QStringLiteral("13579")), level}));
    const qint64 dish = line("100");
    CreateForm(frmForDiscout);
    const auto signIn = [](TForm& f, const char* login, const char* password) {
        f.findChild<QLineEdit*>(QStringLiteral("edczybh"))->setText(QString::fromLatin1(login));
        f.findChild<QLineEdit*>(QStringLiteral("edczymm"))->setText(QString::fromLatin1(password));
        f.findChild<QPushButton*>(QStringLiteral("btfjz"))->click();
    };
    // Both forms and both messages are scripted before the first call, because ShowModal() blocks
    // until the form closes. The two messages appear while the first form is still open: the blank
    // login brings the first, the clerk the second.
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmForDiscout"), [&](TForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("整单强制折扣"));
        signIn(f, " ", "13579");
        EXPECT_TRUE(f.isVisible());
        signIn(f, "clerk", "13579"); // not an administrator
        EXPECT_TRUE(f.isVisible());
        f.findChild<QPushButton*>(QStringLiteral("btqx"))->click();
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Information, QStringLiteral("请输入管理员编号!"));
    script.expect(Dialogs::Kind::Information, QStringLiteral("管理员登录名或口令错误！"));
    script.expectModal(QStringLiteral("frmForDiscout"), [&](TForm& f) {
        EXPECT_TRUE(f.findChild<QLineEdit*>(QStringLiteral("edczybh"))->text().isEmpty()); // emptied on show
        auto* password = f.findChild<QLineEdit*>(QStringLiteral("edczymm"));
        f.findChild<QLineEdit*>(QStringLiteral("edczybh"))->setText(QStringLiteral("admin"));
        password->setText(QStringLiteral("1357"));
        // The pad types into the field that has the focus, so the focus must be on the password
        // before the key is clicked: "1357" and the 9 make "13579".
        password->setFocus();
        f.findChild<QPushButton*>(QStringLiteral("suiButton9"))->click(); // the pad types into the password
        QCoreApplication::processEvents();
        EXPECT_EQ(password->text(), QStringLiteral("13579"));
        f.findChild<QPushButton*>(QStringLiteral("suiButton16"))->click(); // Enter signs in
        QCoreApplication::processEvents();
        return f.ModalResult;
    });
    const auto authorise = [] {
        frmForDiscout->ShowModal();
        return GintForcedDiscountAuthorised == 1;
    };
    auto cancelled = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("80"), authorise);
    ASSERT_TRUE(cancelled.ok());
    EXPECT_FALSE(cancelled.value().applied);
    EXPECT_EQ(column(dish, "PaidIn"), yuan("100"));
    auto signed80 = GiveForcedDiscount(dineIn(), reopened(), QStringLiteral("80"), authorise);
    ASSERT_TRUE(signed80.ok());
    EXPECT_TRUE(signed80.value().applied);
    EXPECT_EQ(GintForcedDiscountAuthorised, 0);
    EXPECT_EQ(column(dish, "PaidIn"), yuan("80"));
    // The form is held in a global pointer; resetting it keeps later code from reaching the
    // deleted form.
    delete frmForDiscout;
    frmForDiscout = nullptr;
}

// TEST_P bodies do not run until their suite is instantiated, so a new fixture needs its own line
// like this one.
PELLAGO_ON_BOTH_ENGINES(WholeBillDiscountTest);

// A card row the settlement has charged (its commit then failed) is given back before it is lowered, and the
// next settlement charges the lowered amount.
class ChargedCardPaymentTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
        GstrLoginUser = QStringLiteral("001");
        GstrMachineNo = QStringLiteral("01");
    }

    // Asks the member service, so it shows what was really taken from the card and not what the
    // payment row claims. A failed lookup is recorded as a failure and returns an empty amount
    // instead of reading a missing value.
    Currency balance()
    {
        auto member = LookUpVipMember(rio, QString(), Gold);
        EXPECT_TRUE(member.ok()) << member.message().toStdString();
        return member ? member.value().douSurplusMoney : Currency();
    }
    CardChargeRecord::State state(qint64 zj)
    {
        return CardChargeRecord::parse(
                   GetFieldString(QStringLiteral("select CardCharge from fkd where zj = ?"), {zj},
                                  QStringLiteral("CardCharge"))
                       .valueOr(QString()))
            .state;
    }
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one.
    Currency payment(qint64 zj)
    {
        auto q = OpenQuery(QStringLiteral("select PaymentMoney from fkd where zj = ?"), {zj});
        EXPECT_TRUE(q.ok());
        return q ? q.value()->fieldMoney(QStringLiteral("PaymentMoney")) : Currency();
    }

    const QString Bill = QStringLiteral("00021");
    const QString Gold = QStringLiteral("V0001"); // balance 1000
    TTransferInfoService rio;
};

// Follows one payment of 40 through charge, failed giving back, successful giving back and new
// charge, checking the amount and charge state in the row against the balance held by the service.
TEST_P(ChargedCardPaymentTest, AChargedRowIsGivenBackBeforeItIsLowered)
{
    auto key = InsertReturningKey(
        QStringLiteral(
            "insert into fkd (DeskNo, OddNumbers, PaymentMethod, PaymentMoney, Flag, Checkout, MemberNo, "
            "MemberCardNo, MemberDiscount, MemberIntegral) values (?,?,?,?,?,?,?,?,?,?) returning zj"),
        {QStringLiteral("A01"), Bill, QStringLiteral("会员卡(金卡)"), QStringLiteral("40"),
         QStringLiteral("付款"), 0, Gold, QStringLiteral("88000001"), 1, 0});
    ASSERT_TRUE(key.ok()) << key.message().toStdString();
    const qint64 row = key.value();
    ASSERT_TRUE(ChargeMemberPayments(rio, Bill).ok());
    ASSERT_EQ(state(row), CardChargeRecord::State::Charged);
    EXPECT_EQ(balance(), Currency::fromYuan(960));

    // A giving back without an answer lowers nothing; the next attempt asks the card first.
    ASSERT_TRUE(cloud.control(R"({"fail":["vipConsume"]})"));
    // The amount must stay at 40 while the outcome of the giving back is unknown. The Reversing
    // state is kept in the row, which is how the next attempt knows that there is something to
    // settle first.
    Result unanswered = LowerCardPayments(rio, Bill, Currency::fromYuan(15));
    ASSERT_FALSE(unanswered.ok());
    EXPECT_TRUE(unanswered.message().startsWith(QStringLiteral("会员卡已扣款，撤销失败：")))
        << unanswered.message().toStdString();
    EXPECT_EQ(payment(row), Currency::fromYuan(40));
    EXPECT_EQ(state(row), CardChargeRecord::State::Reversing);
    ASSERT_TRUE(cloud.control(R"({"reset":true})"));

    // The whole 40 goes back, not just the 15 by which the row is lowered, so the balance is 1000
    // again and the row counts as uncharged.
    ASSERT_TRUE(LowerCardPayments(rio, Bill, Currency::fromYuan(15)).ok());
    EXPECT_EQ(payment(row), Currency::fromYuan(25));
    EXPECT_EQ(state(row), CardChargeRecord::State::None);
    EXPECT_EQ(balance(), Currency::fromYuan(1000));

    // The new charge takes the lowered 25, leaving 975. Had the first 40 not been given back, the
    // balance would now be 935.
    ASSERT_TRUE(ChargeMemberPayments(rio, Bill).ok());
    EXPECT_EQ(balance(), Currency::fromYuan(975));
}

PELLAGO_ON_BOTH_ENGINES(ChargedCardPaymentTest);

} // namespace
