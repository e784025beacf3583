/*
 * Checks what can be done to the lines of a counter sale: ticking, deleting, the checks before the
 * line dialogs, and offers on a single line. Each test fills the same sale through the adding
 * routines and then addresses its lines by position in the list of keys. Results are read back
 * from xsmx rather than taken from the call, so a routine that reports success without writing is
 * noticed. Steps within a test build on one another, and moving one changes the values expected
 * after it.
 */
#include "TakeAwayLines.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "SingleItemOffer.h"
#include "TakeAwayFixture.h"

namespace {

class TakeAwayLinesTest : public TakeAwayDbTest
{
protected:
    // The set meal has two food groups with one content each, both chosen by default. Adding it
    // therefore gives three lines: the head and two contents.
    void SetUp() override
    {
        TakeAwayDbTest::SetUp();
        addSetMeal(QStringLiteral("01"), QStringLiteral("午市套餐"), "30");
        addContent(QStringLiteral("01"), QStringLiteral("01001"), 1, true, QStringLiteral("1"));
        addContent(QStringLiteral("01"), QStringLiteral("01003"), 1, true, QStringLiteral("2"));
    }
    // The sale: a dish, a set meal (head and two contents), another dish; their keys in that order.
    QList<qint64> fillSale()
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that has one to return.
        EXPECT_TRUE(addDishToSale(QStringLiteral("01002")).ok());
        // The fixed clock does not move by itself; without this step the set meal would be added
        // at the very same instant as the dish before it.
        Clock::setFixed(Clock::now().addMSecs(5));
        EXPECT_TRUE(addSetMealToSale(QStringLiteral("01")).ok());
        EXPECT_TRUE(addDishToSale(QStringLiteral("01003")).ok());
        // Positions used throughout: 0 is dish 01002, 1 the set meal head, 2 and 3 its contents
        // 01001 and 01003, 4 the single dish 01003.
        return saleKeys();
    }
    // One number per open line in order of entry, so a whole pattern of ticks can be compared at
    // once.
    QList<int> ticks()
    {
        QList<int> list;
        for (qint64 zj : saleKeys())
            list.append(column(zj, QStringLiteral("IsSelected")).toInt());
        return list;
    }
    // Both a failed read and a missing line are recorded as failures, and an empty line is
    // returned, so the test can go on without dereferencing nothing.
    TDeskAccountData lineOf(qint64 zj)
    {
        auto line = TakeAwayLine(zj);
        EXPECT_TRUE(line.ok() && line.value().has_value());
        return line.ok() && line.value() ? *line.value() : TDeskAccountData{};
    }
};

TEST_P(TakeAwayLinesTest, ASetMealIsTickedWholeAndItsContentsNeverAlone)
{
    const QList<qint64> keys = fillSale();
    ASSERT_EQ(keys.size(), 5);
    // A second set meal of the same kind keeps its own ticks.
    Clock::setFixed(Clock::now().addMSecs(5));
    ASSERT_TRUE(addSetMealToSale(QStringLiteral("01")).ok());

    ASSERT_TRUE(ToggleTakeAwayTick(keys[1]).ok());
    // Ticking the head at 1 takes its contents at 2 and 3 along; the second set meal at 5 to 7
    // stays clear although its package is the same. The outer parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(ToggleTakeAwayTick(keys[2]).message(), TakeAwayText::ContentAlone);
    ASSERT_TRUE(ToggleTakeAwayTick(keys[0]).ok());
    EXPECT_EQ(ticks(), (QList<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    ASSERT_TRUE(ToggleTakeAwayTick(keys[1]).ok());
    // Clearing the head clears its contents too and leaves the dish at 0 ticked.
    EXPECT_EQ(ticks(), (QList<int>{1, 0, 0, 0, 0, 0, 0, 0}));

    // The title alternates and ticks or clears everything.
    auto title = ToggleAllTakeAwayTicks(bill(), TakeAwayText::SelectAll);
    ASSERT_TRUE(title.ok());
    // The returned title names what the next click will do, and the caller hands it back on that
    // click.
    EXPECT_EQ(title.value(), TakeAwayText::Invert);
    // The dish at 0 was ticked before and stays so: everything is set, not flipped. Round brackets
    // make a list of eight ones; braces would make a list of the two numbers 8 and 1.
    EXPECT_EQ(ticks(), QList<int>(8, 1));
    title = ToggleAllTakeAwayTicks(bill(), title.value());
    EXPECT_EQ(title.valueOr({}), TakeAwayText::SelectAll);
    EXPECT_EQ(ticks(), QList<int>(8, 0));
    ASSERT_TRUE(ToggleTakeAwayTick(keys[4]).ok());
    ASSERT_TRUE(ClearTakeAwaySelection(bill()).ok());
    EXPECT_EQ(ticks(), QList<int>(8, 0));
}

TEST_P(TakeAwayLinesTest, DeletingTakesTheTickedLinesAfterItsChecks)
{
    const QList<qint64> keys = fillSale();
    const TDeskAccountData last = lineOf(keys.last());
    // Nothing is ticked yet, so the refusal comes from the ticks in the database, not from the
    // line passed in.
    EXPECT_EQ(CheckDeleteTakeAwayLines(bill(), last).message(), TakeAwayText::PickDishes);
    ASSERT_TRUE(ToggleTakeAwayTick(keys[1]).ok());
    TDeskAccountData held = last;
    // The mark is set on the copy only, which shows that the check takes it from the line it is
    // given.
    held.strbs3 = QStringLiteral("挂账");
    EXPECT_EQ(CheckDeleteTakeAwayLines(bill(), held).message(), TakeAwayText::HeldNotCleared);
    ASSERT_TRUE(CheckDeleteTakeAwayLines(bill(), last).ok());
    ASSERT_TRUE(DeleteTickedTakeAwayLines(bill()).ok());
    // One tick on the head removed three lines, 1 to 3, and the two single dishes remain.
    EXPECT_EQ(saleKeys(), (QList<qint64>{keys[0], keys[4]}));

    // At the start the lines of an online order seated on the sale are left out; every later list shows them.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PriceMode = '网络订单' where zj = ?"), {keys[4]}));
    TQuery start, open;
    // The blank before the number must not matter: the line of dish 01002 is still found.
    SetTakeAwayStartLines(start, QStringLiteral(" ") + bill());
    SetOpenLines(open, bill());
    ASSERT_TRUE(start.open().ok() && open.open().ok());
    EXPECT_EQ(start.recordCount(), 1);
    EXPECT_EQ(open.recordCount(), 2);

    // Leaving clears the sale's open lines only.
    addCounterLine(QStringLiteral("001"), 1, 1, {}); // settled earlier under the same number
    // Both open lines go, the online one included; the settled line is told apart by its Checkout
    // value alone, since the bill number is the same.
    ASSERT_TRUE(ClearTakeAwaySale(bill()).ok());
    EXPECT_TRUE(saleKeys().isEmpty());
    auto settled = query(
        QStringLiteral("select count(*) as n from xsmx where OddNumbers = ? and Checkout = 1"), {bill()});
    EXPECT_EQ(settled->fieldInteger(QStringLiteral("n")), 1);

    // A database failure reaches the caller with a text to show.
    ASSERT_TRUE(ExecSql(QStringLiteral("drop table xsmx")));
    // Both calls run while the list is being built, with xsmx already dropped. Nothing that needs
    // the table can follow this step.
    for (const Result& failed : {DeleteTickedTakeAwayLines(bill()), ClearTakeAwaySale(bill())})
        EXPECT_FALSE(failed.message().isEmpty());
}

TEST_P(TakeAwayLinesTest, TheLineDialogsRefuseWhatTheCounterDoesNotAllow)
{
    const QList<qint64> keys = fillSale();
    ASSERT_TRUE(addDishToSale(QStringLiteral("01002"), TEntryMode::Return).ok());
    const QList<qint64> all = saleKeys();
    const TDeskAccountData dish = lineOf(keys[0]), head = lineOf(keys[1]), content = lineOf(keys[2]),
                           returned = lineOf(all.last());
    EXPECT_TRUE(CheckTakeAwayQuantityChange(dish).ok());
    EXPECT_TRUE(CheckTakeAwayQuantityChange(head).ok());
    // The quantity of a content line cannot be changed alone, but its head accepts a change.
    // Flavour is the other way open: a content line may have its own, a returned line may not.
    EXPECT_EQ(CheckTakeAwayQuantityChange(content).message(), TakeAwayText::ContentQuantity);
    EXPECT_TRUE(CheckTakeAwayFlavorChange(content).ok());
    EXPECT_EQ(CheckTakeAwayFlavorChange(returned).message(), TakeAwayText::ReturnFlavor);
    EXPECT_EQ((std::vector<bool>{ShowsSetMealSwap(dish), ShowsSetMealSwap(head), ShowsSetMealSwap(content)}),
              (std::vector<bool>{false, false, true}));

    // The swap dialog gets the group of the content line and the quantity of its set meal.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Number = 2 where zj = ?"), {keys[1]}));
    // Asked with the second content line, the answer combines two rows: food group "2" belongs to
    // the content, while the count of 2 was written to the head just above.
    auto swap = TakeAwaySwapGroup(keys[3]);
    ASSERT_TRUE(swap.ok() && swap.value().has_value());
    EXPECT_EQ(swap.value()->Group.PackageNo, QStringLiteral("01"));
    EXPECT_EQ(swap.value()->Group.FoodGroupNo, QStringLiteral("2"));
    EXPECT_EQ(swap.value()->PackageCount, 2);
    EXPECT_FALSE(TakeAwaySwapGroup(keys[0]).valueOr(std::nullopt).has_value()); // no "|" in TcnrTh

    // Return entry needs the cashier's right.
    struct Case
    {
        TEntryMode from;
        int right;
        // Empty where the switch must be refused.
        std::optional<TEntryMode> to;
    } modes[] = {
        {TEntryMode::Order, 1, TEntryMode::Return},
        {TEntryMode::Return, 1, TEntryMode::Order},
        {TEntryMode::Order, 0, std::nullopt},
    };
    for (const Case& c : modes) {
        // The right is passed as a number, and 0 refuses the step from ordering to returning.
        auto next = ToggleEntryMode(c.from, c.right);
        EXPECT_EQ(next.ok(), c.to.has_value());
        if (c.to) {
            EXPECT_EQ(next.value(), *c.to);
        } else {
            EXPECT_EQ(next.message(), TakeAwayText::NoReturnRight);
        }
    }
    // Blanks around the word are ignored.
    EXPECT_EQ(EntryModeOf(QStringLiteral(" 退菜 ")), TEntryMode::Return);
    EXPECT_EQ(EntryModeOf(QStringLiteral("点菜")), TEntryMode::Order);

    // A self-service order seated at the counter.
    TDeskAccountData self = dish;
    // Table number and price mode are both compared without surrounding blanks, and both must fit:
    // with "A01" the same line no longer counts as the counter's.
    self.strSerialNumber = QStringLiteral(" 0000 ");
    self.strPriceMode = QStringLiteral("自助订单 ");
    EXPECT_TRUE(IsCounterSelfServiceLine(self));
    self.strSerialNumber = QStringLiteral("A01");
    EXPECT_FALSE(IsCounterSelfServiceLine(self));
    EXPECT_FALSE(IsCounterSelfServiceLine(dish));
}

// The single-item offers of the counter go through the bill line's one set of rules.
TEST_P(TakeAwayLinesTest, SingleItemOffersOnACounterLineKeepItsMoneyRules)
{
    using A = TSingleItemAction;
    // Every right is granted, so the refusals below come from the money rules alone.
    const TOfferRights rights{1, 1, 1, 1};
    const QList<qint64> keys = fillSale();
    const qint64 zj = keys[0];                                // 鱼香肉丝 15
    ASSERT_TRUE(addDishToSale(QStringLiteral("01002")).ok()); // merged: 2 x 15 = 30
    // The steps run on one line, each starting from what the last accepted one left. 30 at 80
    // percent pays 24, and an offer of 23.99 leaves 0.01. A rate of 50 would leave 15 and a price
    // of 10 would leave 16, both below that offer. With the offer gone, a price of 20 gives 40 at
    // 80 percent, so 32; the gift turns the whole 40 into the offer.
    struct Step
    {
        const char* title;
        A action;
        const char* text;
        QString refusal;
        const char* paidIn; // after, when not refused
        const char* offer;
    } steps[] = {
        {"discount 80", A::Discount, "80", {}, "24", "0"},
        {"offer equal to the paid-in", A::Reduction, "24", SingleItemText::ReductionTooLarge, "24", "0"},
        {"offer one cent less", A::Reduction, "23.99", {}, "0.01", "23.99"},
        // What the discount or the new price leaves would be below the offer: a negative paid-in is refused.
        {"a lower rate under the offer", A::Discount, "50", SingleItemText::ReductionTooLarge, "0.01",
         "23.99"},
        {"a lower price under the offer", A::NewPrice, "10", SingleItemText::ReductionTooLarge, "0.01",
         "23.99"},
        {"a rate outside 1 to 100", A::Discount, "101", SingleItemText::RateRange, "0.01", "23.99"},
        {"offer taken off", A::Reduction, "", {}, "24", "0"},
        {"new price keeps the rate", A::NewPrice, "20", {}, "32", "0"},
        {"gift", A::Gift, "", {}, "0", "40"},
        {"price at entry", A::Restore, "", {}, "30", "0"},
    };
    for (const Step& s : steps) {
        // Kept to show that a refused step changes no field of the line, not just the two amounts
        // checked below.
        const TDeskAccountData before = lineOf(zj);
        const Result written = WriteSingleItemOffer(zj, {s.action, QString::fromUtf8(s.text)}, rights);
        if (!s.refusal.isEmpty()) {
            EXPECT_EQ(written.message(), s.refusal) << s.title;
            EXPECT_EQ(lineOf(zj), before) << s.title;
        } else {
            EXPECT_TRUE(written.ok()) << s.title << written.message().toStdString();
        }
        const TDeskAccountData after = lineOf(zj);
        EXPECT_EQ(after.douPaidIn, Money(s.paidIn)) << s.title;
        EXPECT_EQ(after.douDiscountYHMoney, Money(s.offer)) << s.title;
        // Holds after each step, refused or not. After the new price it reads 32 = 40 - 8 - 0.
        EXPECT_EQ(after.douPaidIn, after.douMoney - after.douDiscountMoney - after.douDiscountYHMoney)
            << s.title;
    }
    EXPECT_EQ(lineOf(zj).strFlag, QStringLiteral("赠送")); // the price at entry leaves the gift mark

    // Only one ticked positive line is a candidate: a set meal ticked whole is several, a return none.
    EXPECT_FALSE(SingleOfferCandidate(bill()).valueOr(qint64(1)).has_value());
    ASSERT_TRUE(ToggleTakeAwayTick(keys[1]).ok());
    EXPECT_FALSE(SingleOfferCandidate(bill()).valueOr(qint64(1)).has_value());
    ASSERT_TRUE(ClearTakeAwaySelection(bill()).ok());
    ASSERT_TRUE(addDishToSale(QStringLiteral("01003"), TEntryMode::Return).ok());
    // The last key is the return just entered, which got a line of its own instead of being merged
    // into the 01003 line at 4.
    ASSERT_TRUE(ToggleTakeAwayTick(saleKeys().last()).ok());
    EXPECT_FALSE(SingleOfferCandidate(bill()).valueOr(qint64(1)).has_value());
    ASSERT_TRUE(ToggleTakeAwayTick(keys[4]).ok());
    // Two lines are ticked now, but the return is not counted, which leaves the line at 4 as the
    // only positive one.
    EXPECT_EQ(SingleOfferCandidate(bill()).valueOr(std::nullopt), std::optional<qint64>(keys[4]));
}

// Supplies the engines as parameters, so each test above also has to hold where the two databases
// differ in types or ordering.
PELLAGO_ON_BOTH_ENGINES(TakeAwayLinesTest);

} // namespace
