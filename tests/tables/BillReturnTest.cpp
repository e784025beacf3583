/*
 * Checks the return of ordered dishes, from picking the lines to the booked rows and print tasks.
 * SelectReturnLines widens the touched keys to whole set meals and tells whether one quantity can
 * be asked for; BookReturn then writes negative rows for sent lines, raises bf1 on their sources,
 * deletes unsent lines and calls the print service through a callback. The tests write xsmx rows
 * with known amounts and read them back by key. The callback can be replaced, so booking is also
 * tested with printing that does nothing, counts its calls, fails or runs the usual routine. Plain
 * rules of the quantity dialog and the list of reasons come last.
 */
#include "BillReturn.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "PrintTask.h"
#include "QueuedPrintRows.h"
#include "ReturnReasons.h"

#include <QFileInfo>

namespace {

// A line of bill 01005 as the test writes it; money as text.
struct Line
{
    // The defaults describe a sent dish of quantity 1 at 10 with no discount, and a test names
    // only what differs. Designated initializers must follow the order of declaration, so moving a
    // field here breaks the callers that name it.
    const char* name = "宫保鸡丁";
    double number = 1;
    const char* price = "10";
    // The quantity already returned. What can still be returned is number − bf1.
    double bf1 = 0;
    int isOrder = 1;
    const char* money = nullptr;  // Number × Price when not given
    const char* paidIn = nullptr; // Money when not given
    const char* bf2 = "0";
    double rate = 100;
    const char* discountMoney = "0";
    const char* discountYH = "0";
    const char* flag = "点菜";
    const char* priceMode = "售价";
    const char* smallClass = "";
    const char* largeClass = "热菜";
    // The link shared by the lines of one set meal; it stays empty for a single dish.
    QString bs1{};
    // The batch with which a line was sent to the kitchen. A return takes a batch that no line
    // uses yet.
    QString bs2{};
    const char* printer = "厨房一";
};

class BillReturnTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Printing depends on these globals, so they are set for each test: the files go to the
        // test's own folder, and kitchen printing and the dish-check copy are switched on.
        GstrAppDir = folder.path();
        GstrMachineNo = QStringLiteral("02");
        GstrAccountWidth = QStringLiteral("80");
        GintIsKitchenPrint = 1;
        GintPrintMemuCopy = 1;
        GintKitchenMode = 0;
        // The printer name is the default of Line::printer, so the default dishes have a kitchen
        // printer with a known width.
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                                 {QStringLiteral("厨房一"), QStringLiteral("80")}));
        // Ties the dish-check copy of this desk to a printer, which the test with the usual print
        // routine needs for its second task.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("zzdyj"),
            {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
             QStringLiteral("Width")},
            {desk.strSerialNumber, QStringLiteral("划菜单"), QStringLiteral("前台"), QStringLiteral("80")}));
    }

    qint64 add(const Line& l)
    {
        // The price text is dereferenced without a check, so a test must give a valid amount.
        const Currency price = *Currency::parse(QString::fromLatin1(l.price));
        // The amounts fall back in a chain: PaidIn to Money, and Money to price × number. A line
        // with a discount must therefore give paidIn itself, or it would be stored as paid in
        // full.
        const QString money = l.money ? QString::fromLatin1(l.money) : price.times(l.number).toText();
        const QString paidIn = l.paidIn ? QString::fromLatin1(l.paidIn) : money;
        // The values are bound by position. The name serves as both ProductNo and ProductName, and
        // the price as both Price and AfterDiscountPrice. The fixed '00007' in bz9 is looked for
        // again on the return row.
        auto key = InsertReturningKey(
            QStringLiteral(
                "INSERT INTO xsmx (SerialNumber, OddNumbers, WaterNo, DeskName, ProductNo, ProductName, "
                "Unit, Price, Number, Money, PaidIn, bf1, bf2, DiscountRate, DiscountMoney, "
                "DiscountYHMoney, AfterDiscountPrice, Flag, PriceMode, SmallClass, LargeClass, bs1, bs2, "
                "KitchenPrinting, KitchenPrintingTimes, IsOrder, Checkout, IsSelected, ServiceMark, "
                "OrderName, bz9) VALUES (?, ?, 5, ?, ?, ?, '份', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, 0, ?, 0, 0, '正常', '小李', '00007') RETURNING zj"),
            {desk.strSerialNumber,
             desk.strOddNumbers,
             desk.strDeskName,
             QString::fromUtf8(l.name),
             QString::fromUtf8(l.name),
             price.toDbValue(),
             l.number,
             money,
             paidIn,
             l.bf1,
             QString::fromLatin1(l.bf2),
             l.rate,
             QString::fromLatin1(l.discountMoney),
             QString::fromLatin1(l.discountYH),
             price.toDbValue(),
             QString::fromUtf8(l.flag),
             QString::fromUtf8(l.priceMode),
             QString::fromUtf8(l.smallClass),
             QString::fromUtf8(l.largeClass),
             l.bs1,
             l.bs2,
             QString::fromUtf8(l.printer),
             l.isOrder});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(0);
    }

    // A set meal of `sets` sets: the head at 50 a set, its components at no money.
    QList<qint64> addSet(const QString& link, double sets, const QList<double>& perSet, int isOrder = 1)
    {
        QList<qint64> keys;
        const QString money = Currency::fromYuan(50).times(sets).toText();
        // Line holds plain pointers, so the converted amount is kept in a named byte array that
        // lives until add() has read it.
        const QByteArray m = money.toLatin1();
        keys.append(add({.name = "双人套餐",
                         .number = sets,
                         .price = "50",
                         .isOrder = isOrder,
                         .money = m.constData(),
                         .priceMode = "套餐",
                         .smallClass = "套餐",
                         .largeClass = "套餐",
                         .bs1 = link}));
        // Component quantities are given per set and stored for the whole order: {1, 2, 0} with
        // two sets gives 2, 4 and 0. The head's key comes first in the list, then the components
        // in order.
        for (double n : perSet)
            keys.append(add({.name = "宫保鸡丁(套)",
                             .number = n * sets,
                             .price = "0",
                             .isOrder = isOrder,
                             .priceMode = "套餐",
                             .smallClass = "热菜",
                             .bs1 = link}));
        return keys;
    }

    QString field(qint64 zj, const char* name)
    {
        // Reads the row afresh on each call, so values before and after a booking can be compared.
        // A failed read gives "?", which matches no expected value.
        return GetFieldString(QStringLiteral("SELECT * FROM xsmx WHERE zj = ?"), {zj},
                              QString::fromLatin1(name))
            .valueOr(QStringLiteral("?"));
    }
    // Text that isn't a number converts to 0, so an expected 0 is better checked along with a
    // field that has text.
    double number(qint64 zj, const char* name) { return field(zj, name).toDouble(); }
    Currency money(qint64 zj, const char* name)
    {
        // An amount that can't be parsed counts as zero.
        return Currency::parse(field(zj, name)).value_or(Currency());
    }

    // The selection of the keys and its booking with quantity q; the return lines.
    ResultOf<TBookedReturn> returnLines(const QList<qint64>& keys, double q, const PrintServiceClick& click)
    {
        // The last argument says that the cashier may return sent lines. A refused selection is
        // handed on as the result, so nothing is booked.
        auto selection = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, keys, true);
        if (!selection)
            return selection.result();
        TReturnRequest request;
        request.deskNo = desk.strSerialNumber;
        request.oddNumbers = desk.strOddNumbers;
        // The selection's keys are used instead of the caller's, because one line of a set meal
        // stands for the whole set.
        request.keys = selection.value().keys;
        request.single = selection.value().single;
        // The quantity matters for a single item. When several are selected, the tests leave it at
        // 0 and the lines are returned whole.
        request.quantity = q;
        request.reason = QStringLiteral("上菜太慢");
        return BookReturn(request, click);
    }
    // For tests that look only at the bill: the print step reports success without queueing
    // anything.
    ResultOf<TBookedReturn> returnLines(const QList<qint64>& keys, double q = 0)
    {
        return returnLines(keys, q,
                           [](const QString&, const PrintServiceInput&) { return Result::success(); });
    }

    // The bill as text: every line's key, quantities, marks and batch.
    QStringList bill()
    {
        // The rows come in key order, so two snapshots can be compared directly. An inserted
        // return row, a deleted line or a changed mark makes them differ.
        QStringList out;
        auto rows = OpenQuery(QStringLiteral("SELECT * FROM xsmx ORDER BY zj"));
        EXPECT_TRUE(rows.ok());
        for (TQuery& r = *rows.value(); !r.eof(); r.next()) {
            QStringList cells;
            for (const char* name : {"zj", "Number", "bf1", "IsOrder", "IsSelected", "RetreatReason", "bs2"})
                cells.append(r.fieldString(QString::fromLatin1(name)));
            out.append(cells.join(u'|'));
        }
        return out;
    }
};

// Now is 2024-03-02 18:05:09: the return batch is the bill with the time 86.4 s later.
const QString ReturnBatch = QStringLiteral("0100520240302180635");

TEST_P(BillReturnTest, ReturnRowsProrateTheSourceMoney)
{
    // After q come the expected values: number and the amounts belong to the new return row, bf1
    // to the source line after the booking.
    struct Case
    {
        const char* what;
        Line source;
        double q; // 0: returned whole with another line selected
        double number, bf1;
        const char *money, *discountMoney, *discountYH, *paidIn, *bf2;
    };
    // Each amount is the source's share for the quantity returned. One of three from Money 30,
    // discount 6, reduction 3 and PaidIn 21 gives −10, −2, −1 and −7. The add-on case returns both
    // of two, so the full 24 is taken back, while bf2 only changes its sign from 2 to −2. In the
    // last case 5 are asked for but 2 − 1 = 1 is left, so the row is −1 and bf1 stops at 2.
    const Case cases[] = {
        {"partial", {.number = 3, .bf1 = 1}, 1, -1, 2, "-10", "0", "0", "-10", "0"},
        {"flavour add-on, whole",
         {.number = 2, .money = "24", .bf2 = "2"},
         2,
         -2,
         2,
         "-24",
         "0",
         "0",
         "-24",
         "-2"},
        {"discount with reduction",
         {.number = 3, .money = "30", .paidIn = "21", .rate = 80, .discountMoney = "6", .discountYH = "3"},
         1,
         -1,
         1,
         "-10",
         "-2",
         "-1",
         "-7",
         "0"},
        {"gift 3 x 10, one returned",
         {.number = 3, .money = "30", .paidIn = "0", .discountYH = "30", .flag = "赠送"},
         1,
         -1,
         1,
         "-10",
         "0",
         "-10",
         "0",
         "0"},
        {"over-return clamped", {.number = 2, .bf1 = 1}, 5, -1, 2, "-10", "0", "0", "-10", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines of earlier cases stay on the bill; only the new key is selected, so they don't
        // affect the result.
        const qint64 s = add(c.source);
        auto booked = returnLines({s}, c.q);
        ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
        ASSERT_EQ(booked.value().returnLines.size(), 1);
        const qint64 r = booked.value().returnLines.first();
        EXPECT_DOUBLE_EQ(number(r, "Number"), c.number);
        EXPECT_DOUBLE_EQ(number(s, "bf1"), c.bf1);
        EXPECT_EQ(money(r, "Money"), *Currency::parse(QString::fromLatin1(c.money)));
        EXPECT_EQ(money(r, "DiscountMoney"), *Currency::parse(QString::fromLatin1(c.discountMoney)));
        EXPECT_EQ(money(r, "DiscountYHMoney"), *Currency::parse(QString::fromLatin1(c.discountYH)));
        EXPECT_EQ(money(r, "PaidIn"), *Currency::parse(QString::fromLatin1(c.paidIn)));
        EXPECT_EQ(money(r, "bf2"), *Currency::parse(QString::fromLatin1(c.bf2)));
        // Rule 4 holds on every return row.
        EXPECT_EQ(money(r, "PaidIn"),
                  money(r, "Money") - money(r, "DiscountMoney") - money(r, "DiscountYHMoney"));
        // The return row has its own flag even when the source was a gift. The reason, by
        // contrast, is written on both rows.
        EXPECT_EQ(field(r, "Flag"), QStringLiteral("退菜"));
        EXPECT_EQ(field(r, "RetreatReason"), QStringLiteral("上菜太慢"));
        EXPECT_EQ(field(s, "RetreatReason"), QStringLiteral("上菜太慢"));
        EXPECT_EQ(field(r, "bz9"), QStringLiteral("00007"));
        EXPECT_EQ(field(r, "OrderMachine"), QStringLiteral("02前台"));
        // bf3 of the return row keeps the source's unit price.
        EXPECT_EQ(field(r, "bf3"), field(s, "Price"));
        // The return row counts as sent and is left unticked, so a later selection doesn't pick it
        // up by its mark.
        EXPECT_EQ(field(r, "IsOrder"), QStringLiteral("1"));
        EXPECT_EQ(field(r, "IsSelected"), QStringLiteral("0"));
    }
}

TEST_P(BillReturnTest, ASetMealIsReturnedWholeSetBySet)
{
    // Two sets: components 1, 2 and 0 a set; a line of the set selects all of it.
    const QList<qint64> set = addSet(QStringLiteral("套20240302170000111"), 2, {1, 2, 0});
    // Only the second component is touched, yet the head and the first component must come along.
    auto selection = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {set[2]}, true);
    ASSERT_TRUE(selection.ok());
    EXPECT_EQ(selection.value().keys,
              (QList<qint64>{set[0], set[1], set[2]})); // the component of 0 has nothing
    // The set counts as one item although three lines are selected, and the quantity that can be
    // returned is that of the head: two sets.
    EXPECT_TRUE(selection.value().single);
    EXPECT_DOUBLE_EQ(selection.value().remaining, 2);

    auto first = returnLines({set[0]}, 1);
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    const QList<qint64>& rows = first.value().returnLines;
    ASSERT_EQ(rows.size(), 4);
    // One of two sets goes back, so each line gives half of its quantity: 2, 2, 4 and 0 become −1,
    // −1, −2 and 0. The component of 0 wasn't among the selected keys but still gets its row,
    // which keeps the returned set complete.
    const double numbers[] = {-1, -1, -2, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(number(rows[i], "Number"), numbers[i]);
        // The return rows form a set of their own: they share one new link, different from that of
        // the order, and one batch.
        EXPECT_EQ(field(rows[i], "bs1"), field(rows[0], "bs1"));
        EXPECT_EQ(field(rows[i], "bs2"), ReturnBatch);
    }
    EXPECT_NE(field(rows[0], "bs1"), field(set[0], "bs1"));
    EXPECT_TRUE(field(rows[0], "bs1").startsWith(u'套'));
    EXPECT_EQ(money(rows[0], "Money"), Currency::fromYuan(-50));
    EXPECT_EQ(money(rows[0], "PaidIn"), Currency::fromYuan(-50));
    EXPECT_EQ(money(rows[3], "PaidIn"), Currency()); // the component of quantity 0
    EXPECT_DOUBLE_EQ(number(set[0], "bf1"), 1);
    EXPECT_DOUBLE_EQ(number(set[1], "bf1"), 1);
    EXPECT_DOUBLE_EQ(number(set[2], "bf1"), 2);

    // Moves the fixed clock on by a minute, so the second return has a time of its own.
    Clock::setFixed(Clock::now().addSecs(60));
    // This time the return starts from a component instead of the head; the result has to be the
    // same whole set.
    auto second = returnLines({set[1]}, 1);
    ASSERT_TRUE(second.ok()) << second.message().toStdString();
    EXPECT_EQ(second.value().returnLines.size(), 4);
    EXPECT_NE(field(second.value().returnLines[0], "bs1"), field(rows[0], "bs1"));
    EXPECT_DOUBLE_EQ(number(set[0], "bf1"), 2);
    EXPECT_DOUBLE_EQ(number(set[1], "bf1"), 2);
    // The second component holds 2 a set, so after two returns its bf1 is 4, equal to its
    // quantity.
    EXPECT_DOUBLE_EQ(number(set[2], "bf1"), 4);
    // Returned in full, nothing of it can be selected.
    auto again = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {set[0]}, true);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), ReturnText::NothingToReturn);
}

TEST_P(BillReturnTest, TwoSetMealsSelectedTogetherAreReturnedWholeEachWithItsLink)
{
    // The first order is two sets with one component each, the second one set with two of its
    // component. The selection takes the head of one and the component of the other, and both must
    // widen to whole sets.
    const QList<qint64> a = addSet(QStringLiteral("套20240302170000333"), 2, {1});
    const QList<qint64> b = addSet(QStringLiteral("套20240302170000444"), 1, {2});
    auto selection = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {a[0], b[1]}, true);
    ASSERT_TRUE(selection.ok());
    // Two sets are two items, so no common quantity can be asked for and both go back in full.
    EXPECT_FALSE(selection.value().single);
    auto booked = returnLines({a[0], b[1]});
    ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
    const QList<qint64>& rows = booked.value().returnLines;
    ASSERT_EQ(rows.size(), 4);
    // The links of the two returned sets must not mix, or a later look at one set would draw in
    // lines of the other.
    EXPECT_EQ(field(rows[0], "bs1"), field(rows[1], "bs1"));
    EXPECT_EQ(field(rows[2], "bs1"), field(rows[3], "bs1"));
    EXPECT_NE(field(rows[0], "bs1"), field(rows[2], "bs1"));
    const double numbers[] = {-2, -2, -1, -2};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(number(rows[i], "Number"), numbers[i]) << i;
    // On the order side bf1 has reached the quantity on every line, heads and components alike.
    for (qint64 zj : a + b)
        EXPECT_DOUBLE_EQ(number(zj, "bf1"), number(zj, "Number")) << zj;
}

TEST_P(BillReturnTest, SeveralItemsAreReturnedWholeAndAMixedSelectionIsClamped)
{
    const qint64 two = add({.number = 2});
    // One of the four is already returned, so "whole" means the 3 that are left, and bf1 ends at
    // 4.
    const qint64 four = add({.name = "可乐", .number = 4, .price = "5", .bf1 = 1});
    auto selection = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {two, four}, true);
    ASSERT_TRUE(selection.ok());
    EXPECT_FALSE(selection.value().single);
    auto whole = returnLines({two, four});
    ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
    ASSERT_EQ(whole.value().returnLines.size(), 2);
    EXPECT_DOUBLE_EQ(number(whole.value().returnLines[0], "Number"), -2);
    EXPECT_DOUBLE_EQ(number(whole.value().returnLines[1], "Number"), -3);
    EXPECT_DOUBLE_EQ(number(two, "bf1"), 2);
    EXPECT_DOUBLE_EQ(number(four, "bf1"), 4);

    // One set meal of two sets with a single dish: one item, the quantity asked is the set's, and the dish
    // gives no more than it has.
    const QList<qint64> set = addSet(QStringLiteral("套20240302170000222"), 2, {1});
    const qint64 one = add({.name = "米饭", .number = 1, .price = "2"});
    auto mixed = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {set[0], one}, true);
    ASSERT_TRUE(mixed.ok());
    EXPECT_TRUE(mixed.value().single);
    // The quantity offered is the set's 2, not the single dish's 1.
    EXPECT_DOUBLE_EQ(mixed.value().remaining, 2);
    auto booked = returnLines({set[0], one}, 2);
    ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
    // Two were asked for, but the dish had only one, so its bf1 stops at 1 while the set's lines
    // reach 2.
    EXPECT_DOUBLE_EQ(number(one, "bf1"), 1);
    EXPECT_DOUBLE_EQ(number(set[0], "bf1"), 2);
    EXPECT_DOUBLE_EQ(number(set[1], "bf1"), 2);
    // A clamped line may not leave a return row of zero or of a positive quantity.
    for (qint64 r : booked.value().returnLines)
        EXPECT_LT(number(r, "Number"), 0) << r;
}

TEST_P(BillReturnTest, SelectionChecksAndUnsentLinesAreDeletedWithoutDialog)
{
    // Already returned in full: 3 − 3 leaves nothing. An empty selection gets the same message.
    const qint64 done = add({.number = 3, .bf1 = 3});
    auto nothing = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {done}, true);
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.message(), ReturnText::NothingToReturn);
    auto none = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {}, true);
    EXPECT_EQ(none.message(), ReturnText::NothingToReturn);

    // A cashier without the return right (the demo's 002) is refused sent lines, not unsent ones.
    const qint64 sent = add({});
    const qint64 unsent = add({.name = "可乐", .isOrder = 0});
    // One sent line is enough to refuse the selection when the right is missing, even with an
    // unsent line beside it.
    auto refused = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {sent, unsent}, false);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), QStringLiteral("当前收款员不允许退菜！"));
    auto unsentOnly = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {unsent}, false);
    ASSERT_TRUE(unsentOnly.ok());
    // Tells the caller that no sent line is among the keys, which is the case that needs no return
    // dialog.
    EXPECT_FALSE(unsentOnly.value().sent);

    // Counts the calls to the print service. An unsent line never reached the kitchen, so its
    // removal must print nothing.
    int clicks = 0;
    auto booked = returnLines({unsent}, 0, [&](const QString&, const PrintServiceInput&) {
        ++clicks;
        return Result::success();
    });
    ASSERT_TRUE(booked.ok());
    EXPECT_TRUE(booked.value().returnLines.isEmpty());
    EXPECT_EQ(clicks, 0);
    // The unsent line is removed from the table instead of being balanced by a negative row, so no
    // return line is reported.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE zj = ?"), {unsent}), 0);
    EXPECT_EQ(field(sent, "bf1").toDouble(), 0);
}

// Between the selection and the booking another till sent the unsent line, or removed it: told, nothing
// written.
TEST_P(BillReturnTest, LinesChangedMeanwhileAreToldAndNothingIsWritten)
{
    const qint64 unsent = add({.isOrder = 0});
    auto selection = SelectReturnLines(desk.strSerialNumber, desk.strOddNumbers, {unsent}, true);
    ASSERT_TRUE(selection.ok());
    ASSERT_FALSE(selection.value().sent);
    TReturnRequest request;
    // The request is built by hand because returnLines() selects and books in one go, which leaves
    // no room for a change in between.
    request.deskNo = desk.strSerialNumber;
    request.oddNumbers = desk.strOddNumbers;
    request.keys = selection.value().keys;
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET IsOrder = 1 WHERE zj = ?"), {unsent}));
    // Taken after the other till's change, since that is the state the refused booking has to
    // leave.
    const QStringList before = bill();
    auto sent = BookReturn(request);
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.message(), ReturnText::ChangedMeanwhile);
    EXPECT_EQ(bill(), before);

    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM xsmx WHERE zj = ?"), {unsent}));
    // With the row gone the message is a different one: there is nothing left to return, rather
    // than a line that has changed.
    auto removed = BookReturn(request);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.message(), ReturnText::NothingToReturn);
}

TEST_P(BillReturnTest, AFailureWhileQueueingLeavesTheBillAsItWas)
{
    const qint64 sent = add({.number = 2});
    const qint64 unsent = add({.name = "可乐", .isOrder = 0});
    // The tick makes the snapshot say more: a booking that cleared the marks before failing would
    // show up in it.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET IsSelected = 1 WHERE zj = ?"), {unsent}));
    const QStringList before = bill();
    // The callback gets the name of the print button. Failing once at each of the two names stops
    // the booking at different points, and after both the return row, the raised bf1 and the
    // deletion of the unsent line must be undone.
    for (const char* failing : {"bdcfb", "bcf"}) {
        SCOPED_TRACE(failing);
        auto booked =
            returnLines({sent, unsent}, 1, [failing](const QString& button, const PrintServiceInput&) {
                return button == QString::fromLatin1(failing)
                           ? Result::failure(QStringLiteral("打印机不可用"))
                           : Result::success();
            });
        ASSERT_FALSE(booked.ok());
        EXPECT_EQ(booked.message(), QStringLiteral("打印机不可用"));
        // The same snapshot serves both rounds, so the second one also proves that the first left
        // nothing behind.
        EXPECT_EQ(bill(), before);
    }
}

TEST_P(BillReturnTest, TheReturnBatchIsUniqueAndOnlyTheReturnIsSent)
{
    // An earlier placing used the batch a return of this second would take; a dish nobody placed waits.
    const qint64 sent = add({.bs2 = ReturnBatch});
    const qint64 unplaced = add({.name = "鱼香肉丝", .isOrder = 0});
    // Uses the usual print routine, so the tasks in dyrw and the print counts come from it and not
    // from a stub.
    auto booked = returnLines({sent}, 1, RunPrintServiceRoutine);
    ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
    EXPECT_EQ(booked.value().batch, QStringLiteral("0100520240302180636"));
    const qint64 r = booked.value().returnLines.first();
    EXPECT_EQ(field(r, "bs2"), booked.value().batch);
    EXPECT_EQ(field(r, "IsOrder"), QStringLiteral("1"));
    EXPECT_EQ(field(r, "KitchenPrintingTimes"), QStringLiteral("1"));
    // The routine also serves the placing of orders, so the waiting dish must come out unsent and
    // without a batch.
    EXPECT_EQ(field(unplaced, "IsOrder"), QStringLiteral("0"));
    EXPECT_EQ(field(unplaced, "bs2"), QString());
    // The dish-check copy and the one kitchen ticket list the return alone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM dyrw"), {}), 2);
    for (int task : {0, 1})
        EXPECT_EQ(printedNames(task), QStringList{QStringLiteral("宫保鸡丁")}) << task;
    // No line is left ticked after the routine has run.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE IsSelected = 1"), {}), 0);
}

TEST(ReturnDialogRulesTest, QuantityChecksAndKeys)
{
    struct Case
    {
        const char* typed;
        const char* maximum;
        // Empty when the input must be refused; then message holds the expected text.
        std::optional<double> value;
        QString message;
    };
    // Input is trimmed and rounded to two decimals, so 2.346 becomes 2.35, and a quantity equal to
    // the maximum is accepted. Text that is no number counts as 0 and isn't refused. A maximum
    // that is no number leaves no room, so even 1 is too many.
    const Case cases[] = {
        {"2.346", "5", 2.35, {}},
        {" 2 ", "2", 2, {}},
        {"-1", "5", {}, ReturnDialogText::Negative},
        {"6", "5", {}, ReturnDialogText::MoreThanOrdered},
        {"abc", "5", 0, {}},
        {".", "5", 0, {}},
        {"1", "x", {}, ReturnDialogText::MoreThanOrdered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto v = CheckReturnQuantity(QString::fromLatin1(c.typed), QString::fromLatin1(c.maximum));
        if (c.value) {
            ASSERT_TRUE(v.ok());
            EXPECT_DOUBLE_EQ(v.value(), *c.value);
        } else {
            ASSERT_FALSE(v.ok());
            EXPECT_EQ(v.message(), c.message);
        }
    }
    // A decimal point is accepted once; letters and the minus sign are refused as they are typed.
    // Backspace has to pass, or a typed quantity couldn't be corrected.
    EXPECT_TRUE(ReturnQuantityKeyAccepted(QStringLiteral("1"), u'.'));
    EXPECT_FALSE(ReturnQuantityKeyAccepted(QStringLiteral("1.5"), u'.'));
    EXPECT_FALSE(ReturnQuantityKeyAccepted(QStringLiteral("1"), u'a'));
    EXPECT_FALSE(ReturnQuantityKeyAccepted(QStringLiteral("1"), u'-'));
    EXPECT_TRUE(ReturnQuantityKeyAccepted(QStringLiteral("1"), u'\b'));
    // The limit lies between 999 and 1000. "9.99" has as many characters as "1000" and is still
    // accepted, so the length of the text alone doesn't decide.
    EXPECT_TRUE(ReturnQuantityTooLarge(QStringLiteral("1000")));
    EXPECT_FALSE(ReturnQuantityTooLarge(QStringLiteral("999")));
    EXPECT_FALSE(ReturnQuantityTooLarge(QStringLiteral("9.99")));
}

TEST_P(BillReturnTest, ReasonsComeBySerialNumberOrNoReason)
{
    // With no reasons stored, the list still holds one entry, so the dialog has something to
    // choose.
    auto none = ReturnReasons();
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value(), QStringList{QStringLiteral("没有理由")});
    // Inserted with 02 before 01, so the expected order can come only from sorting by
    // SerialNumber.
    for (const auto& [no, reason] : {std::pair{"02", "客人不要了"}, std::pair{"01", "上菜太慢"}})
        ASSERT_TRUE(InsertRecord(QStringLiteral("tcly"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("RetreatReason")},
                                 {QString::fromLatin1(no), QString::fromUtf8(reason)}));
    EXPECT_EQ(ReturnReasons().valueOr({}),
              (QStringList{QStringLiteral("上菜太慢"), QStringLiteral("客人不要了")}));
}

} // namespace

// Supplies the parameters for the TEST_P cases; without an instantiation they wouldn't run, while
// the plain dialog rules would.
PELLAGO_ON_BOTH_ENGINES(BillReturnTest);
