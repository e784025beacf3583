/*
 * Checks how one line of a bill is discounted, reduced, given away, repriced or put back to its
 * entry price. The fixture inserts lines into xsmx, the tests pass their keys to the functions
 * that check and write an offer, and the row is read back and compared. The later tests run the
 * same actions through the dialog and the bill screen, answered by a ScriptedResponder. An answer
 * has to be registered before the click or key that opens its window, because that call does not
 * return until the window is answered. Forms and cashier rights are globals, so each test leaves
 * them reset.
 */
#include "kczkyhfrm.h"

#include "AdminCheck.h"
#include "BillScreenFixture.h"
#include "CashierLogin.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "SingleItemOffer.h"
#include "dhkxzfrm.h"
#include "wnAccountDetails.h"
#include "wnok.h"

#include <QTest>

namespace {

// Dereferences the parse result unchecked, so the text must be a valid amount; the callers pass
// literals from the test tables.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

class SingleItemOfferTest : public BillScreenDbTest
{
protected:
    // Forms and rights are globals that outlive the fixture object. Deleting a null pointer does
    // nothing, so tests that create no form, or just some of them, can share this clean-up.
    void TearDown() override
    {
        for (TForm* form : std::initializer_list<TForm*>{frmAccountDetails, kczkyhfom, dhkxzfom, dhkqdfom})
            delete form;
        frmAccountDetails = nullptr;
        kczkyhfom = nullptr;
        dhkxzfom = nullptr;
        dhkqdfom = nullptr;
        // The bill screen test sets GintDiscount and GintGive by hand. Left at 1, they would give
        // the next test in the same process rights it did not ask for.
        GintDiscount = GintDiscountYH = GintGive = GintChangePrice = 0;
        GboolUploading = false;
        BillScreenDbTest::TearDown();
    }

    // A line of the bill 01005; PaidIn follows from Money - DiscountMoney - DiscountYHMoney.
    struct NewLine
    {
        // The defaults make a line of (20 + 1) x 2 = 42 with nothing taken off; the expected
        // amounts in the tests are worked out from these numbers.
        QString name = QStringLiteral("鱼香肉丝");
        const char* price = "20";
        double number = 2;
        // Add-on per portion. It counts in Money but not in AfterDiscountPrice.
        const char* bf2 = "1";
        // Price at entry, which the restore goes back to. It differs from price so that a restore
        // shows: (18 + 1) x 2 = 38 instead of 42.
        const char* bf3 = "18";
        double rate = 100;
        // Not derived from rate: a line set up at 80 % has to bring its own 8.4, or the row would
        // contradict itself.
        const char* discountMoney = "0";
        const char* discountYHMoney = "0";
        QString flag = QStringLiteral("点菜");
        QString isDiscount = QStringLiteral("是");
        QString retreatReason;
        int selected = 0;
        // Set to 1 for the partly returned line, which the bill screen turns away with a notice.
        double bf1 = 0;
    };
    // Inserts one line into the fixture's bill and returns its key, or 0 after a recorded failure.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    qint64 addBillLine(const NewLine& l)
    {
        // With the default price and number, a discount of 8.4 and an offer of 30, the amount is
        // 42 and PaidIn is 42 - 8.4 - 30 = 3.6.
        const Currency amount = (money(l.price) + money(l.bf2)).times(l.number);
        const Currency paidIn = amount - money(l.discountMoney) - money(l.discountYHMoney);
        // The values are bound by position, so a column added here needs its value at the same
        // place in the list. ProductNo is fixed at 01001, which is why the refusals naming a dish
        // start with [01001]. Checkout and IsOrder are 0: the line is open and not yet ordered.
        // AfterDiscountPrice takes the rate on the price alone, 20 at 80 % giving 16.
        auto key = InsertReturningKey(
            QStringLiteral("insert into xsmx (SerialNumber, OddNumbers, WaterNo, ProductNo, ProductName, Price, "
                           "Number, Money, bf2, bf3, Flag, PriceMode, SmallClass, IsDiscount, RetreatReason, "
                           "DiscountRate, DiscountMoney, DiscountYHMoney, AfterDiscountPrice, PaidIn, Checkout, "
                           "IsOrder, IsSelected, bf1) values (?, ?, 5, '01001', ?, ?, ?, ?, ?, ?, ?, '售价', "
                           "'川菜', ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?) returning zj"),
            {desk.strSerialNumber, desk.strOddNumbers, l.name, money(l.price).toDbValue(), l.number,
             amount.toDbValue(), money(l.bf2).toDbValue(), money(l.bf3).toDbValue(), l.flag, l.isDiscount,
             l.retreatReason, l.rate, money(l.discountMoney).toDbValue(), money(l.discountYHMoney).toDbValue(),
             money(l.price).times(l.rate / 100).toDbValue(), paidIn.toDbValue(), l.selected, l.bf1});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key ? key.value() : 0;
    }
    // Reads the row afresh on each call, so a comparison sees what was written and not a cached
    // copy. The row must exist.
    TDeskAccountData line(qint64 zj) { return XsmxFromQuery(*lines(QStringLiteral("zj = ?"), {zj})); }
    // Ticks the line in the table, past the screen, so the screen has to read the ticks when its
    // button is clicked. A failure here ends this helper, not the calling test.
    void tick(qint64 zj)
    {
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsSelected = 1 where zj = ?"), {zj}));
    }
    // Looks the control up by object name at any depth. A missing one is reported by name but does
    // not stop the test, and callers use the pointer at once, so the name must match the form.
    template <typename T> static T* control(TForm& form, const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The next question of the dialog, answered.
    static void expectQuestion(ScriptedResponder& script, const QString& text, bool ok = true)
    {
        // Text and answer are captured by value because the lambda runs later, when this function
        // has returned. The clicked button sets ModalResult, which is handed back as the result of
        // the window.
        script.expectModal(QStringLiteral("dhkxzfom"), [text, ok](TForm& f) {
            auto& question = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(question.dh->text(), text);
            (ok ? question.bqd : question.bqx)->click();
            return f.ModalResult;
        });
    }
    static void expectNotice(ScriptedResponder& script, const QString& text)
    {
        // Clicks nothing: the returned mrOk itself ends the notice.
        script.expectModal(QStringLiteral("dhkqdfom"), [text](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), text);
            return int(mrOk);
        });
    }
};

// Takes the rights out of play, so that a refusal in the tests using it comes from the money or
// dish rules.
const TOfferRights AllRights{1, 1, 1, 1};

// One row of the action table, filled by position. A row with a refusal ends there and its
// remaining columns keep defaults that are not read; a row that succeeds passes an empty refusal
// and spells out every column after it.
struct OfferCase
{
    const char* title;
    // The line before: price 20 x 2, add-on 1, price at entry 18 unless given.
    const char* price;
    // The rate and the discount amount before the action belong together: 80 goes with 8.4 on 42,
    // and with 12 on the line priced 30.
    double rate;
    const char* discountMoney;
    const char* discountYHMoney;
    QString flag;
    QString isDiscount;
    QString retreatReason;
    TSingleItemAction action;
    // What the cashier typed, unparsed, so empty text and a lone point can be cases too. Gift and
    // restore rows leave it empty.
    QString text;
    // A refusal, or the columns after.
    QString refusal;
    const char* newPrice = "0";
    const char* newMoney = "0";
    double newRate = 100;
    const char* newDiscountMoney = "0";
    const char* newDiscountYHMoney = "0";
    const char* afterDiscountPrice = "0";
    const char* paidIn = "0";
    QString newFlag = {};
    QString name = {};
};

TEST_P(SingleItemOfferTest, TheFiveActionsWriteTheLineByItsMoneyRules)
{
    using A = TSingleItemAction;
    const QString ordered = QStringLiteral("点菜"), gift = QStringLiteral("赠送"), yes = QStringLiteral("是");
    const QString no = QStringLiteral("否"), plain = QStringLiteral("鱼香肉丝");
    const QString giftName = QStringLiteral("鱼香肉丝(赠)");
    const QString tooLarge = SingleItemText::ReductionTooLarge;
    // A discount is taken on Money with the add-on: 42 at 80 % gives 8.4 off, and an offer of 3
    // stays beside a discount of 50 %, 42 - 21 - 3 = 18. A new price takes the kept rate without
    // the add-on: 30 x 2 x 20 % = 12, so 62 - 12 - 2 = 48. A new offer must stay below Money less
    // the discount: 41.99 passes on 42, and 42 does not. A restore goes back to 18, sets the rate
    // to 100 and drops both reductions, leaving 38.
    const OfferCase cases[] = {
        // Money 42 = 2 x (20 + 1).
        {"discount 80", "20", 100, "0", "0", ordered, yes, {}, A::Discount, QStringLiteral("80"), {}, "20", "42",
         80, "8.4", "0", "16", "33.6", ordered, plain},
        {"discount 100 records the rate", "20", 80, "8.4", "0", ordered, yes, {}, A::Discount,
         QStringLiteral("100"), {}, "20", "42", 100, "0", "0", "20", "42", ordered, plain},
        {"discount 1", "20", 100, "0", "0", ordered, yes, {}, A::Discount, QStringLiteral("1"), {}, "20", "42", 1,
         "41.58", "0", "0.2", "0.42", ordered, plain},
        {"discount keeps the offer", "20", 100, "0", "3", ordered, yes, {}, A::Discount, QStringLiteral("50"), {},
         "20", "42", 50, "21", "3", "10", "18", ordered, plain},
        {"discount 0", "20", 100, "0", "0", ordered, yes, {}, A::Discount, QStringLiteral("0"),
         SingleItemText::RateRange},
        {"discount empty", "20", 100, "0", "0", ordered, yes, {}, A::Discount, {}, SingleItemText::RateRange},
        {"discount 101", "20", 100, "0", "0", ordered, yes, {}, A::Discount, QStringLiteral("101"),
         SingleItemText::RateRange},
        {"no discount on this dish", "20", 100, "0", "0", ordered, no, {}, A::Discount, QStringLiteral("80"),
         QStringLiteral("[01001] 鱼香肉丝菜品不允许打折！")},
        {"offer 5", "20", 100, "0", "0", ordered, yes, {}, A::Reduction, QStringLiteral("5"), {}, "20", "42", 100,
         "0", "5", "20", "37", ordered, plain},
        {"offer one cent below the charge", "20", 100, "0", "0", ordered, yes, {}, A::Reduction,
         QStringLiteral("41.99"), {}, "20", "42", 100, "0", "41.99", "20", "0.01", ordered, plain},
        {"offer equal to the charge", "20", 100, "0", "0", ordered, yes, {}, A::Reduction, QStringLiteral("42"),
         tooLarge},
        // PaidIn is 42 - 8.4 - 30 = 3.6: the new offer replaces the old one and is held against 33.6.
        {"offer above PaidIn, below what the discount leaves", "20", 80, "8.4", "30", ordered, yes, {},
         A::Reduction, QStringLiteral("10"), {}, "20", "42", 80, "8.4", "10", "16", "23.6", ordered, plain},
        {"offer 0 takes the offer off", "20", 100, "0", "5", ordered, yes, {}, A::Reduction, {}, {}, "20", "42",
         100, "0", "0", "20", "42", ordered, plain},
        {"no offer on this dish", "20", 100, "0", "0", ordered, no, {}, A::Reduction, QStringLiteral("1"),
         QStringLiteral("[01001] 鱼香肉丝菜品不允许优惠！")},
        {"gift", "20", 80, "8.4", "2", ordered, no, {}, A::Gift, {}, {}, "19", "40", 80, "0", "40", "15.2", "0", gift,
         giftName},
        {"new price keeps the rate", "20", 80, "8.4", "2", ordered, yes, {}, A::NewPrice, QStringLiteral("30"), {},
         "30", "62", 80, "12", "2", "24", "48", ordered, plain},
        {"new price not a number keeps the price", "20", 100, "0", "0", ordered, yes, {}, A::NewPrice,
         QStringLiteral("."), {}, "20", "42", 100, "0", "0", "20", "42", ordered, plain},
        {"new price 0", "20", 100, "0", "0", ordered, yes, {}, A::NewPrice, QStringLiteral("0"),
         SingleItemText::PriceZero},
        {"new price empty", "20", 100, "0", "0", ordered, yes, {}, A::NewPrice, {}, SingleItemText::PriceZero},
        {"new price of a gift", "20", 100, "0", "42", gift, yes, {}, A::NewPrice, QStringLiteral("30"),
         SingleItemText::PriceOfGift},
        {"new price of a return", "20", 100, "0", "0", ordered, yes, QStringLiteral("上错菜"), A::NewPrice,
         QStringLiteral("30"), SingleItemText::PriceOfReturn},
        {"price at entry", "30", 80, "12", "2", ordered, yes, {}, A::Restore, {}, {}, "18", "38", 100, "0", "0",
         "18", "38", ordered, plain},
        {"price at entry of a gift charges again", "20", 100, "0", "42", gift, yes, {}, A::Restore, {}, {}, "18",
         "38", 100, "0", "0", "18", "38", gift, plain},
    };
    for (const OfferCase& c : cases) {
        // Puts the row's title into each failure message; the expectations below are shared by all
        // rows and would not tell which one failed.
        SCOPED_TRACE(c.title);
        // Name, number, add-on and entry price keep their defaults in every row, so a change to
        // those defaults shifts the expected amounts of the whole table.
        NewLine l;
        l.price = c.price;
        l.rate = c.rate;
        l.discountMoney = c.discountMoney;
        l.discountYHMoney = c.discountYHMoney;
        l.flag = c.flag;
        l.isDiscount = c.isDiscount;
        l.retreatReason = c.retreatReason;
        // Replaces the row's price of 20 for gifts: (19 + 1) x 2 = 40. Before the gift 40 - 8.4 -
        // 2 = 29.6 was charged, so the expected offer of 40 shows that a gift takes the whole
        // Money and not the rest still charged.
        if (c.action == A::Gift)
            l.price = "19"; // money 40 with the add-on
        const qint64 zj = addBillLine(l);
        const TDeskAccountData before = line(zj);
        const Result written = WriteSingleItemOffer(zj, {c.action, c.text}, AllRights);
        // Comparing the whole row with the copy taken before the call also catches a refusal that
        // comes after part of the line was written.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(written.message(), c.refusal);
            EXPECT_EQ(line(zj), before) << "a refusal writes nothing";
            continue;
        }
        // Stops the test here, since the columns of a line that was not written would add a run of
        // misleading failures.
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
        const TDeskAccountData after = line(zj);
        EXPECT_EQ(after.douPrice, money(c.newPrice));
        EXPECT_EQ(after.douMoney, money(c.newMoney));
        // The rate is a double and is compared within rounding; the money columns are Currency and
        // must match exactly.
        EXPECT_DOUBLE_EQ(after.douDiscountRate, c.newRate);
        EXPECT_EQ(after.douDiscountMoney, money(c.newDiscountMoney));
        EXPECT_EQ(after.douDiscountYHMoney, money(c.newDiscountYHMoney));
        EXPECT_EQ(after.douAfterDiscountPrice, money(c.afterDiscountPrice));
        EXPECT_EQ(after.douPaidIn, money(c.paidIn));
        EXPECT_EQ(after.strFlag, c.newFlag);
        EXPECT_EQ(after.strProductName, c.name);
        // Worked out from the stored columns and not from the table of cases, so it also catches a
        // row of expectations that does not add up. For the offer above PaidIn: 42 - 8.4 - 10 =
        // 23.6.
        EXPECT_EQ(after.douPaidIn, after.douMoney - after.douDiscountMoney - after.douDiscountYHMoney);
        // The add-on column is cleared while Money stays at 40, so after a gift Money can no
        // longer be recomputed from price, add-on and number.
        if (c.action == A::Gift) {
            EXPECT_EQ(after.doubf2, Currency());
        }
    }
}

// A discount or a new price that would leave less charged than the line's offer is refused, nothing written:
// the line would be charged less than nothing.
TEST_P(SingleItemOfferTest, ADiscountOrNewPriceBelowTheOfferIsRefused)
{
    NewLine l;
    l.price = "9";
    l.number = 1;
    l.discountYHMoney = "9"; // Money 10, PaidIn 1
    const qint64 zj = addBillLine(l);
    const TDeskAccountData before = line(zj);
    // The offer of 9 has to fit in what is left. At 80 % that is 10 - 2 = 8, and at the new price
    // (5 + 1) x 1 = 6, so both would end below zero.
    const struct
    {
        TSingleItemAction action;
        const char* text;
    } refused[] = {{TSingleItemAction::Discount, "80"}, {TSingleItemAction::NewPrice, "5"}};
    for (const auto& r : refused) {
        const TSingleItemRequest request{r.action, QString::fromLatin1(r.text)};
        // The check works on a line already read and the write on a key; both must give the same
        // answer, so the two calls stand side by side.
        EXPECT_EQ(CheckSingleItemOffer(before, request, AllRights).message(), SingleItemText::ReductionTooLarge);
        EXPECT_EQ(WriteSingleItemOffer(zj, request, AllRights).message(), SingleItemText::ReductionTooLarge);
        EXPECT_EQ(line(zj), before);
    }
    // What leaves the offer covered still goes: 90 % of 10 is 9.
    ASSERT_TRUE(WriteSingleItemOffer(zj, {TSingleItemAction::Discount, QStringLiteral("90")}, AllRights).ok());
    // 10 - 1 - 9 = 0. A discount may bring the charge down to exactly nothing, whereas a new offer
    // equal to the charge is refused in the table above.
    EXPECT_EQ(line(zj).douPaidIn, Currency());
}

// The one ticked line of the bill that is positive, open and no set meal's head; none when there are two.
TEST_P(SingleItemOfferTest, OnlyOneTickedPositiveOpenLineIsACandidate)
{
    NewLine ticked;
    // Every line copied from this one is ticked, so whatever keeps the others out is not a missing
    // tick.
    ticked.selected = 1;
    const qint64 dish = addBillLine(ticked);
    // Each entry breaks one condition on an otherwise valid ticked line. If a condition were
    // dropped from the search, that line would be a second candidate and the result would become
    // empty.
    const char* others[] = {
        "PriceMode = '套餐', SmallClass = ''",   // a set meal's head
        "PriceMode = '套餐', SmallClass = NULL", // the same without a class
        "Number = -1",                          // a return
        "Checkout = 1",                         // settled
        "OddNumbers = '01009'",                 // another bill
    };
    for (const char* change : others) {
        const qint64 zj = addBillLine(ticked);
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set ") + QString::fromUtf8(change) +
                                QStringLiteral(" where zj = ?"),
                            {zj}));
    }
    // Has the price mode of a set meal but keeps its class 川菜, which is what sets it apart from a
    // head. It starts unticked so that the first search still finds one line.
    const qint64 component = addBillLine(NewLine{});
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PriceMode = '套餐' where zj = ?"), {component}));
    // The result has two levels: ok says the search worked, and the optional inside says whether
    // there was exactly one line. No candidate is not an error.
    auto one = SingleOfferCandidate(desk.strOddNumbers);
    ASSERT_TRUE(one.ok()) << one.message().toStdString();
    EXPECT_EQ(one.value(), std::optional<qint64>(dish));

    // A ticked set-meal component (its class is the dish's) is a second candidate.
    tick(component);
    auto two = SingleOfferCandidate(desk.strOddNumbers);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.value(), std::nullopt);
}

// The demo shop's cashier 002 may discount and reduce but neither give nor change a price; the restore needs
// no right. Each right is checked before anything else.
TEST_P(SingleItemOfferTest, TheDialogKeepsToTheCashiersRights)
{
    // The columns for giving and for changing prices are left out, and the expectations below need
    // those rights to read as 0. The password is stored as its digest, while the login takes the
    // plain text.
    ASSERT_TRUE(InsertRecord(QStringLiteral("sky"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("Names"), QStringLiteral("Pwd"),
                              QStringLiteral("Discount"), QStringLiteral("DiscountYH")},
                             {QStringLiteral("002"), QStringLiteral("王强"), CashierPasswordDigest(QStringLiteral("888888")), 1,
                              1}));
    // Must come before the rights are read, as they belong to the cashier who is logged in.
    ASSERT_TRUE(OpenCashierShift({QStringLiteral("002"), QStringLiteral("王强")}, QStringLiteral("888888")).ok());
    const TOfferRights rights = LoggedInOfferRights();
    EXPECT_EQ(rights.Discount, 1);
    EXPECT_EQ(rights.Reduction, 1);
    EXPECT_EQ(rights.Gift, 0);
    EXPECT_EQ(rights.ChangePrice, 0);

    NewLine l;
    // A dish that allows no discount. The refusals below must still name the missing right and not
    // the dish, which shows that the right is checked first.
    l.isDiscount = QStringLiteral("否");
    const TDeskAccountData dish = line(addBillLine(l));
    using A = TSingleItemAction;
    // An empty refusal stands for success, whose message is empty. The rows with literal rights
    // take away one right at a time.
    const struct
    {
        TOfferRights rights;
        A action;
        QString refusal;
    } cases[] = {
        {rights, A::Gift, SingleItemText::NoGiftRight},
        {rights, A::NewPrice, SingleItemText::NoPriceRight},
        {rights, A::Restore, {}},
        {{0, 1, 1, 1}, A::Discount, SingleItemText::NoDiscountRight},
        {{1, 0, 1, 1}, A::Reduction, SingleItemText::NoReductionRight},
        {{1, 1, 1, 1}, A::Gift, {}}, // a gift whatever the dish allows
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSingleItemOffer(dish, {c.action, QStringLiteral("5")}, c.rights).message(), c.refusal)
            << int(c.action);

    // In the dialog: the refusal shows, the dialog stays open and nothing is asked.
    NewLine other;
    const qint64 zj = addBillLine(other);
    CreateForm(kczkyhfom);
    CreateForm(dhkxzfom);
    // The dialog learns its line from this field, so it is set before the dialog is shown.
    kczkyhfom->FintZjforzk = zj;
    ScriptedResponder script;
    // Runs while the dialog is open, inside ShowModal below. It captures by reference, which holds
    // because ShowModal returns before the locals go.
    script.expectModal(QStringLiteral("kczkyhfom"), [&](TForm& f) {
        auto* pages = control<QTabWidget>(f, "RzPageControl1");
        EXPECT_EQ(pages->currentIndex(), 0);
        // Pins the order of the pages, because the steps below select them by index: 2 gives away,
        // 3 changes the price, 4 restores.
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("折扣"), QStringLiteral("优惠"), QStringLiteral("赠送"),
                                     QStringLiteral("变价"), QStringLiteral("执行原价")}));
        script.expect(Dialogs::Kind::Information, SingleItemText::NoGiftRight);
        pages->setCurrentIndex(2);
        control<QPushButton>(f, "bzs")->click();
        script.expect(Dialogs::Kind::Information, SingleItemText::NoPriceRight);
        pages->setCurrentIndex(3);
        // The letter is dropped while typing and the digits on both sides of it are kept.
        QTest::keyClicks(control<QLineEdit>(f, "edbj"), QStringLiteral("3a0"));
        EXPECT_EQ(control<QLineEdit>(f, "edbj")->text(), QStringLiteral("30"));
        QTest::keyClick(control<QLineEdit>(f, "edbj"), Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        // While typing: a rate outside 1..100 and a price over 99999 are refused and cleared.
        script.expect(Dialogs::Kind::Information, SingleItemText::PriceLimit);
        // The field still holds 30 from the refused attempt. The zeros make 300, 3000, 30000 and
        // then 300000, so the last key is the one that passes 99999 and clears the field.
        QTest::keyClicks(control<QLineEdit>(f, "edbj"), QStringLiteral("0000"));
        EXPECT_TRUE(control<QLineEdit>(f, "edbj")->text().isEmpty());
        pages->setCurrentIndex(0);
        auto* rate = control<QLineEdit>(f, "edzk");
        script.expect(Dialogs::Kind::Information, SingleItemText::RateRange);
        // 1 and 10 are valid on the way; the third key makes 101 and is refused. The 100 typed
        // next shows that the upper bound itself is allowed.
        QTest::keyClicks(rate, QStringLiteral("101"));
        EXPECT_TRUE(rate->text().isEmpty());
        QTest::keyClicks(rate, QStringLiteral("100"));
        EXPECT_EQ(rate->text(), QStringLiteral("100"));
        // A cancelled question leaves the line; Esc closes.
        expectQuestion(script, SingleItemText::RestoreQuestion, false);
        // The restore gets as far as its question although this cashier may not change prices.
        pages->setCurrentIndex(4);
        control<QPushButton>(f, "suiButton13")->click();
        pages->setCurrentIndex(0);
        QTest::keyClick(control<QLineEdit>(f, "edzk"), Qt::Key_Escape);
        return f.ModalResult;
    });
    const TDeskAccountData before = line(zj);
    kczkyhfom->ShowModal();
    // One comparison covers the whole session: two refused actions, two cleared entries and a
    // cancelled question.
    EXPECT_EQ(line(zj), before);
}

// From the bill screen: one ticked line is discounted by 80 %, given away, and the gift is cancelled again;
// every use ends with the bill's ticks cleared.
TEST_P(SingleItemOfferTest, TheBillScreenDiscountsGivesAndCancelsTheGift)
{
    // Sets the rights directly instead of logging a cashier in; TearDown puts them back to 0.
    GintDiscount = GintGive = 1;
    NewLine dish;
    // Without the add-on the line is 40 and 80 % of it is 32. The other two lines keep theirs and
    // stand at 42 each.
    dish.bf2 = "0"; // money 40
    const qint64 zj = addBillLine(dish);
    NewLine other;
    other.name = QStringLiteral("可乐");
    const qint64 cola = addBillLine(other);
    NewLine partlyReturned;
    partlyReturned.name = QStringLiteral("退过");
    partlyReturned.bf1 = 1;
    const qint64 returned = addBillLine(partlyReturned);
    CreateForm(frmAccountDetails);
    CreateForm(kczkyhfom);
    CreateForm(dhkxzfom);
    CreateForm(dhkqdfom);

    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        auto* offer = control<QPushButton>(f, "suiButton26");
        // The button is not enabled at once when the screen opens. The wait lets events run for up
        // to two seconds, since a click on a disabled button does nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return offer->isEnabled(); }, 2000));
        // Nothing ticked, then two lines.
        expectNotice(script, SingleItemText::PickOneLine);
        offer->click();
        tick(zj);
        tick(cola);
        expectNotice(script, SingleItemText::PickOneLine);
        offer->click();
        // The notice left the ticks standing: with the second line unticked here, the next click
        // finds the first one and opens the dialog.
        EXPECT_TRUE(ExecSql(QStringLiteral("update xsmx set IsSelected = 0 where zj = ?"), {cola}));

        script.expectModal(QStringLiteral("kczkyhfom"), [&](TForm& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("单品折扣优惠"));
            EXPECT_EQ(control<QLabel>(d, "txtsp")->text(), QStringLiteral("[01001] 鱼香肉丝"));
            auto* rate = control<QLineEdit>(d, "edzk");
            EXPECT_TRUE(rate->text().isEmpty());
            // The point is dropped, so 8.0 becomes 80 and is read as a rate of 80 %.
            QTest::keyClicks(rate, QStringLiteral("8.0"));
            EXPECT_EQ(rate->text(), QStringLiteral("80"));
            expectQuestion(script, SingleItemText::DiscountQuestion);
            QTest::keyClick(rate, Qt::Key_Return);
            return d.ModalResult;
        });
        offer->click();
        EXPECT_EQ(line(zj).douDiscountRate, 80);
        EXPECT_EQ(line(zj).douPaidIn, money("32"));
        // Counts over the whole table, so a tick left on any line would show.
        EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where IsSelected = 1"), {}), 0);

        // The previous use cleared the tick, so the line has to be ticked again before each
        // further use of the button.
        tick(zj);
        script.expectModal(QStringLiteral("kczkyhfom"), [&](TForm& d) {
            EXPECT_EQ(control<QTabWidget>(d, "RzPageControl1")->currentIndex(), 0);
            control<QTabWidget>(d, "RzPageControl1")->setCurrentIndex(2);
            expectQuestion(script, SingleItemText::GiftQuestion);
            control<QPushButton>(d, "bzs")->click();
            return d.ModalResult;
        });
        offer->click();
        EXPECT_EQ(line(zj).strProductName, QStringLiteral("鱼香肉丝(赠)"));
        EXPECT_EQ(line(zj).douPaidIn, Currency());

        // The gift is offered its cancellation, not the dialog; declined, it stays.
        tick(zj);
        // This question comes through Dialogs and not through the question form, so it is
        // registered with expect instead of expectQuestion.
        script.expect(Dialogs::Kind::Confirm, SingleItemText::CancelGiftQuestion, false);
        offer->click();
        EXPECT_EQ(line(zj).strFlag, QStringLiteral("赠送"));
        tick(zj);
        script.expect(Dialogs::Kind::Confirm, SingleItemText::CancelGiftQuestion, true);
        offer->click();
        // Charged again in full: 40, beside 42 and 42.
        EXPECT_EQ(control<QLabel>(f, "lblPaidIn")->text(), QStringLiteral("124"));

        tick(returned);
        expectNotice(script, SingleItemText::ReturnedLine);
        offer->click();

        // The lines were inserted with IsOrder 0, which is why this question about dishes not yet
        // ordered comes up.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    // The first discount does not come back: the gift had already set DiscountMoney to 0, so
    // cancelling it charges 40 and not 32.
    const TDeskAccountData cancelled = line(zj);
    EXPECT_EQ(cancelled.strProductName, QStringLiteral("鱼香肉丝"));
    EXPECT_EQ(cancelled.strFlag, QStringLiteral("点菜"));
    EXPECT_EQ(cancelled.douDiscountYHMoney, Currency());
    EXPECT_EQ(cancelled.douPaidIn, cancelled.douMoney - cancelled.douDiscountMoney);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where IsSelected = 1 and zj <> ?"), {returned}),
              0);
}

// TEST_P bodies run for the parameters their suite is instantiated with, so a new fixture needs
// such a line of its own.
PELLAGO_ON_BOTH_ENGINES(SingleItemOfferTest);

} // namespace
