/*
 * Checks the bill screen's functions against a real database, on each engine the suites are
 * instantiated for. A test seeds rows through the fixture, calls the function with the desk record
 * or a context prepared from it, and reads xsmx or zzgl back to compare. Totals and added lines
 * also depend on program globals, so tests set these before the call. Where several writes must
 * stand or fall together, a trigger makes one of them fail and the test looks for leftovers.
 */
#include "BillScreen.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"

namespace {

class BillScreenTest : public BillScreenDbTest
{
protected:
    // A trigger that makes the statements it names fail.
    void refuse(const QString& event, const QString& condition)
    {
        // SQLite takes the trigger body inline. ABORT undoes only the failing statement and leaves
        // an open transaction open, so earlier writes vanish only if the tested function rolls
        // back.
        if (engine() == DbEngine::SQLite) {
            ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER stop ") + event +
                                (condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition) +
                                QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'stop'); END")));
            return;
        }
        // PostgreSQL needs a separate function for the trigger to call. Function and trigger have
        // fixed names, so a second call within one test would clash unless both were dropped
        // first.
        ASSERT_TRUE(
            ExecSql(QStringLiteral("CREATE FUNCTION stop() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                   "'stop'; END $$ LANGUAGE plpgsql")));
        // FOR EACH ROW is what makes NEW available to the condition, and PostgreSQL wants that
        // condition in parentheses.
        ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER stop ") + event +
                            QStringLiteral(" FOR EACH ROW ") +
                            (condition.isEmpty() ? QString() : QStringLiteral("WHEN (") + condition + u')') +
                            QStringLiteral(" EXECUTE FUNCTION stop()")));
    }
};

// Starts from the first row on each call, so several columns can be read from one query. It leaves
// the query past the end; reposition it before reading single fields.
QStringList column(TQuery& rows, const char* field)
{
    QStringList values;
    for (rows.first(); !rows.eof(); rows.next())
        values.append(rows.fieldString(QString::fromLatin1(field)));
    return values;
}

TEST_P(BillScreenTest, ASettledBillIsRekeyedInOneTransaction)
{
    // Settled lines use up the numbers 3 to 5, as bills 01003, 01004 and 01005. The last shares
    // its bill with the two open lines below, which is what calls for a new number.
    for (int w = 3; w <= 5; ++w)
        addLine(desk.strSerialNumber, QStringLiteral("0100%1").arg(w), QStringLiteral("旧菜"), "10", 1, 1, w);
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("新菜一"), "10", 1, 0, 5);
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("新菜二"), "10", 1, 0, 5);

    // The table row cannot take its new number: nothing of the re-keying stays.
    refuse(QStringLiteral("BEFORE UPDATE OF WaterNo ON zzgl"), QString());
    // Works on a copy, since the call changes the record it is given; desk keeps the original
    // number.
    TLstvData record = desk;
    EXPECT_FALSE(RekeySettledBill(record).ok());
    // The record must still match the database after a failure, so it may not carry the new number
    // already.
    EXPECT_EQ(record.strOddNumbers, QStringLiteral("01005"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) as n from xsmx where OddNumbers = '01005' and Checkout = 0"),
              {}),
        2);

    // PostgreSQL needs the table name to drop a trigger, while SQLite does not accept one. With
    // the trigger still there, the next call would fail too.
    ASSERT_TRUE(ExecSql(engine() == DbEngine::SQLite ? QStringLiteral("DROP TRIGGER stop")
                                                     : QStringLiteral("DROP TRIGGER stop ON zzgl")));
    ASSERT_TRUE(RekeySettledBill(record).ok());
    // The highest number used is 5, so the next is 6 and the bill becomes 01006.
    EXPECT_EQ(record.intWaterNo, 6);
    EXPECT_EQ(record.strOddNumbers, QStringLiteral("01006"));
    auto open = lines(QStringLiteral("Checkout = 0"));
    EXPECT_EQ(column(*open, "OddNumbers"), (QStringList{QStringLiteral("01006"), QStringLiteral("01006")}));
    EXPECT_EQ(column(*open, "WaterNo"), (QStringList{QStringLiteral("6"), QStringLiteral("6")}));
    // The settled line stays under its old number; only open lines move.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) as n from xsmx where OddNumbers = '01005' and Checkout = 1"),
              {}),
        1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) as n from zzgl where OddNumbers = '01006' and WaterNo = 6"),
              {}),
        1);

    // A bill without settled lines keeps its number.
    ASSERT_TRUE(RekeySettledBill(record).ok());
    EXPECT_EQ(record.strOddNumbers, QStringLiteral("01006"));
}

TEST_P(BillScreenTest, TotalsAreRoundedByTheShopsRule)
{
    // The first two lines give 20.55 + 2.5 × 2 = 25.55. The settled 100 must stay out of every
    // total, and the line of table 0200 has the same bill number, so it counts only for the whole
    // bill.
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("甲"), "20.55", 1, 0);
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("乙"), "2.5", 2, 0);
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("已结"), "100", 1, 1);
    addLine(QStringLiteral("0200"), desk.strOddNumbers, QStringLiteral("别桌"), "1", 1, 0);
    // Paying 15.45 for a 20.55 line creates the reduction of 5.1 that the cases below round.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PaidIn = 15.45 where ProductName = ?"),
                        {QStringLiteral("甲")}));
    // A set-meal component with money left on it is cleared when the bill is opened.
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("米饭(套)"), "2", 1, 0);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PriceMode = ? where ProductName = ?"),
                        {QStringLiteral("套餐"), QStringLiteral("米饭(套)")}));
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("套中(套)菜"), "3", 1, 0);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set PriceMode = ? where ProductName = ?"),
                        {QStringLiteral("套餐"), QStringLiteral("套中(套)菜")}));
    // Has to run before the totals are taken. It clears the money of the component whose name ends
    // in (套), but the line itself stays and still counts as a dish: 1 + 2 + 1 + 1 = 5 at the
    // table.
    ASSERT_TRUE(ZeroSetMealComponents(desk.strOddNumbers).ok());

    struct Case
    {
        int accurate, method;
        bool atDesk;
        const char *money, *paidIn, *yh, *number;
    } cases[] = {
        // money 20.55 + 5 + 3 (the component mid-name keeps its money), paid-in 15.45 + 5 + 3
        {0, 0, true, "28.55", "23.45", "5.1", "5"},
        {2, 0, true, "29", "23", "6", "5"},  // whole yuan: the reduction is the shown difference
        {2, 0, false, "30", "24", "5", "6"}, // the whole bill: the reduction is rounded on its own
        {2, 2, true, "28", "23", "5", "5"},  // toward zero
    };
    // For the whole bill the sums are 29.55 and 24.45, shown as 30 and 24. Their difference would
    // be 6, yet the expected reduction is 5, from rounding 5.1 itself. At the table, 28.55 and
    // 23.45 show as 29 and 23, and there the reduction is 6.
    for (const Case& c : cases) {
        // Both settings are globals, so they must be in place before the totals are computed.
        GintAccurate = c.accurate;
        GintCalculationMethod = c.method;
        auto totals = c.atDesk ? BillTotalsAtDesk(desk.strOddNumbers, desk.strSerialNumber)
                               : BillTotals(desk.strOddNumbers);
        ASSERT_TRUE(totals.ok()) << totals.message().toStdString();
        EXPECT_EQ(totals.value().Money.toText(), QString::fromLatin1(c.money)) << c.accurate << c.atDesk;
        EXPECT_EQ(totals.value().PaidIn.toText(), QString::fromLatin1(c.paidIn)) << c.accurate << c.atDesk;
        EXPECT_EQ(totals.value().YHMoney.toText(), QString::fromLatin1(c.yh)) << c.accurate << c.atDesk;
        EXPECT_EQ(totals.value().DishesNum.toText(), QString::fromLatin1(c.number)) << c.accurate << c.atDesk;
    }
    EXPECT_EQ(BillScreenHeight(500), 572);
    EXPECT_EQ(BillScreenHeight(400), 544);
}

TEST_P(BillScreenTest, SearchMatchesLiterallyWithoutCase)
{
    // Each name holds one character with a meaning in SQL or LIKE. Taken as a wildcard, % or _
    // would match every dish instead of one; an unescaped backslash could act as the LIKE escape,
    // and a bare quote would end the string.
    addDish(QStringLiteral("09001"), QStringLiteral("五折%特价"), QStringLiteral("9"),
            QStringLiteral("热菜"));
    addDish(QStringLiteral("09002"), QStringLiteral("A_B拼盘"), QStringLiteral("9"), QStringLiteral("热菜"));
    addDish(QStringLiteral("09003"), QStringLiteral("O'Neil汤"), QStringLiteral("9"), QStringLiteral("热菜"));
    addDish(QStringLiteral("09004"), QStringLiteral("反斜\\杠"), QStringLiteral("9"), QStringLiteral("热菜"));
    // Only the first set has a percent sign in its name, so a search for it shows that set meals
    // are matched literally as well.
    addSetMeal(QStringLiteral("T01"), QStringLiteral("双人%套餐"), "58");
    addSetMeal(QStringLiteral("T02"), QStringLiteral("商务套餐"), "88");
    struct Case
    {
        const char* text;
        bool setMeals;
        const char* found; // numbers, joined by blanks
    } cases[] = {
        {"%", false, "09001"},
        {"_", false, "09002"},
        {"'", false, "09003"},
        {"\\", false, "09004"},
        {"gbjd", false, "01001"}, // mnemonic, without case
        {"6900", false, "01001"}, // bar code
        {" 0100 ", false, "01001 01002"},
        {"o'n", false, "09003"},
        {"%' or '1'='1", false, ""},
        {"%", true, "T01"},
        {"SET t0", true, "T01 T02"}, // English name
        {"商务", true, "T02"},
    };
    // Expected numbers are joined in ascending order, so the order of the results is checked too.
    // The blanks around 0100 must be trimmed, or neither 01001 nor 01002 would match.
    for (const Case& c : cases) {
        TQuery query;
        if (c.setMeals)
            SetSetMealSearch(query, QString::fromUtf8(c.text));
        else
            SetDishSearch(query, QString::fromUtf8(c.text));
        Result opened = query.open();
        ASSERT_TRUE(opened.ok()) << c.text << opened.message().toStdString();
        EXPECT_EQ(column(query, c.setMeals ? "PackageNo" : "ProductNo").join(u' '),
                  QString::fromUtf8(c.found))
            << c.text;
    }
}

// Adds shortcuts for what every add needs: a bill context and a dish row.
class AddingTest : public BillScreenTest
{
protected:
    // Prepared anew on each call rather than kept between adds. A failure is recorded, but the
    // test goes on with an empty context, so later failures may only be its consequence.
    TBillContext context()
    {
        auto bill = PrepareBillContext(desk);
        EXPECT_TRUE(bill.ok()) << bill.message().toStdString();
        return bill.valueOr(TBillContext());
    }
    // The number must exist in sp: only the opening of the query is checked, not whether it found
    // a row.
    TDishRow dish(const QString& no)
    {
        TQuery row(QStringLiteral("select * from sp where ProductNo = ?"), {no});
        EXPECT_TRUE(row.open().ok());
        return DishFromQuery(row);
    }
};

TEST_P(AddingTest, ADishLineHasTheBillsValues)
{
    GstrServicerNo = QStringLiteral("0007");
    GstrServicerName = QStringLiteral("小李");
    GintGuestNumber = 4;
    // Three portions at 12.5 make 37.5 for both Money and PaidIn, while f3 keeps the single price.
    // The bill has no lines yet, so this add also draws the day's first number.
    auto added = AddDishToBill(context(), dish(QStringLiteral("01001")), 3, QStringLiteral("正常"));
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    EXPECT_TRUE(added.value().NewDailyNumber);
    EXPECT_EQ(added.value().DailyNumber, QStringLiteral("00001"));
    auto row = lines(QStringLiteral("zj = ?"), {added.value().LastKey});
    const TDeskAccountData line = XsmxFromQuery(*row);
    EXPECT_EQ(line.strOddNumbers, QStringLiteral("01005"));
    EXPECT_EQ(line.intWaterNo, 5);
    // The line takes the time the table was opened, not the fixed clock's 18:05:09.
    EXPECT_EQ(line.strStartTime, QStringLiteral("2024-03-02 17:30:00"));
    EXPECT_EQ(line.strDeskName, QStringLiteral("大厅一"));
    EXPECT_EQ(line.douNumber, 3);
    EXPECT_EQ(line.douMoney.toText(), QStringLiteral("37.5"));
    EXPECT_EQ(line.douPaidIn.toText(), QStringLiteral("37.5"));
    EXPECT_EQ(line.doubf3.toText(), QStringLiteral("12.5"));
    EXPECT_EQ(line.strPriceMode, QStringLiteral("售价"));
    EXPECT_EQ(line.strFlag, QStringLiteral("点菜"));
    EXPECT_EQ(line.strServicerName, QStringLiteral("小李"));
    EXPECT_EQ(line.strOrderMachine, QStringLiteral("001前台"));
    // Joined from the cashier number and name that the fixture puts into the globals.
    EXPECT_EQ(line.strOrderName, QStringLiteral("0001|张三"));
    EXPECT_EQ(line.strKitchenPrinting, QStringLiteral("厨房一"));
    EXPECT_EQ(line.intIsOrder, 0);
    EXPECT_EQ(GstrOddNumbers, QStringLiteral("01005"));

    // Later lines keep the bill's number; a dish without a price is a line of no money.
    addDish(QStringLiteral("01009"), QStringLiteral("时价鱼"), QVariant(), QStringLiteral("热菜"));
    auto second = AddDishToBill(context(), dish(QStringLiteral("01009")), 1, QStringLiteral("等叫"));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second.value().NewDailyNumber);
    auto all = lines();
    // Both lines carry the same daily number in bz9, as the second add found one on the bill and
    // drew none.
    EXPECT_EQ(column(*all, "bz9"), (QStringList{QStringLiteral("00001"), QStringLiteral("00001")}));
    EXPECT_EQ(column(*all, "PaidIn").last().toDouble(), 0);
    EXPECT_EQ(column(*all, "ServiceMark").last(), QStringLiteral("等叫"));
}

// The cases build on each other: each statement changes what the previous ones left, so their
// order matters. Three of the seven adds succeed, and the last refusal must leave those three
// lines alone.
TEST_P(AddingTest, RefusalsWriteNothing)
{
    struct Case
    {
        const char* setup;
        const char* refusal;
    } cases[] = {
        {"update zzgl set Conflict = 2", "此桌帐正在被其他前台操作,现在不能点菜!"},
        {"update zzgl set Conflict = 1", ""},
        {"update zzgl set Conflict = 0", ""},
        {"insert into gqsp (ProductNo, StartTime) values ('01001', '2024-03-02')",
         "此菜品已经估清，不能再销售！"},
        {"update gqsp set StartTime = '2024-03-05'", "此菜品已经估清，不能再销售！"},
        {"update gqsp set StartTime = '2024-03-01'", ""},
        // Another till settled the bill meanwhile: no line joins it.
        {"update xsmx set Checkout = 1", "此桌帐正在被其他前台操作,现在不能点菜!"},
    };
    int written = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecSql(QString::fromLatin1(c.setup)));
        auto bill = PrepareBillContext(desk);
        // A refusal can come from preparing the context or from the add itself, so both paths end
        // in one Result. Success is expected to have an empty message.
        Result result =
            bill ? AddDishToBill(bill.value(), dish(QStringLiteral("01001")), 1, QStringLiteral("正常"))
                       .result()
                 : bill.result();
        EXPECT_EQ(result.message(), QString::fromUtf8(c.refusal)) << c.setup;
        written += result.ok() ? 1 : 0;
        // Counting after every case catches a refusal that still wrote a line, and a success that
        // wrote more than one.
        EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), written) << c.setup;
    }
}

TEST_P(AddingTest, ASetMealIsAHeadAndItsFixedComponents)
{
    addSetMeal(QStringLiteral("T01"), QStringLiteral("双人套餐"), "58");
    // Flag 1 marks the components that go onto the bill by themselves; the cola has 0 and must not
    // appear. The unknown dish is still written, with nothing before the suffix in its name.
    addComponent(QStringLiteral("T01"), QStringLiteral("01001"), 1, "1", QStringLiteral("1"));
    addComponent(QStringLiteral("T01"), QStringLiteral("01002"), 2, "1", QStringLiteral("2"));
    addComponent(QStringLiteral("T01"), QStringLiteral("05001"), 1, "0", QStringLiteral("2"));
    addComponent(QStringLiteral("T01"), QStringLiteral("99999"), 1, "1", QStringLiteral("3")); // not a dish
    // Needs no condition because tc holds one set. The query stays on that row and is used again
    // for the failing add below.
    TQuery set(QStringLiteral("select * from tc"), {});
    ASSERT_TRUE(set.open().ok());
    auto added = AddSetMealToBill(context(), SetMealFromQuery(set), 2, QStringLiteral("正常"));
    ASSERT_TRUE(added.ok()) << added.message().toStdString();

    auto rows = lines();
    EXPECT_EQ(column(*rows, "ProductName"),
              (QStringList{QStringLiteral("双人套餐"), QStringLiteral("宫保鸡丁(套)"),
                           QStringLiteral("鱼香肉丝(套)"), QStringLiteral("(套)")}));
    // Component amounts are multiplied by the sets ordered: two sets with 2 portions of 01002 each
    // give 4.
    EXPECT_EQ(column(*rows, "Number"), (QStringList{QStringLiteral("2"), QStringLiteral("2"),
                                                    QStringLiteral("4"), QStringLiteral("2")}));
    // One mark ties head and components together. It is 套 followed by the fixed clock down to
    // milliseconds, so the value can be predicted.
    EXPECT_EQ(column(*rows, "bs1"), QStringList(4, QStringLiteral("套20240302180509000")));
    // Components record set number and group, as in T01|2|, and the head has nothing here.
    EXPECT_EQ(column(*rows, "TcnrTh"), (QStringList{QString(), QStringLiteral("T01|1|"),
                                                    QStringLiteral("T01|2|"), QStringLiteral("T01|3|")}));
    EXPECT_EQ(column(*rows, "Unit").first(), QStringLiteral("套"));
    EXPECT_EQ(column(*rows, "ename").at(1), QStringLiteral("dish 01001(T)"));
    rows->first();
    // The head bears the whole price, 58 × 2 = 116. Components are at zero, so the set is not
    // charged twice.
    EXPECT_EQ(rows->fieldMoney(QStringLiteral("Money")).toText(), QStringLiteral("116"));
    EXPECT_EQ(rows->fieldString(QStringLiteral("SmallClass")), QStringLiteral("套餐"));
    EXPECT_EQ(rows->fieldString(QStringLiteral("IsCommission")), QStringLiteral("否"));
    rows->next();
    EXPECT_TRUE(rows->fieldMoney(QStringLiteral("Money")).isZero());
    EXPECT_TRUE(rows->fieldMoney(QStringLiteral("PaidIn")).isZero());
    EXPECT_EQ(rows->fieldString(QStringLiteral("PriceMode")), QStringLiteral("套餐"));
    EXPECT_EQ(rows->fieldString(QStringLiteral("IsDiscount")), QStringLiteral("否"));
    rows->moveTo(3);
    // After a set, LastKey belongs to the last component, not to the head.
    EXPECT_EQ(added.value().LastKey, rows->fieldInteger(QStringLiteral("zj")));

    // The set is whole or absent: a component that cannot be written takes the head line with it.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    // The condition fits only the component without a dish, which is written last. By then the
    // head and two components are in, so finding no rows proves that they were rolled back.
    refuse(QStringLiteral("BEFORE INSERT ON xsmx"), QStringLiteral("NEW.ProductName = '(套)'"));
    EXPECT_FALSE(AddSetMealToBill(context(), SetMealFromQuery(set), 1, QStringLiteral("正常")).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), 0);
}

TEST_P(AddingTest, TheDailyNumberOfANewBill)
{
    struct Case
    {
        const char* dayHighest; // of another bill started today; nullptr for none
        const char* expected;
    } cases[] = {{nullptr, "00001"}, {"00041", "00042"}, {"99999", "00001"}};
    for (const Case& c : cases) {
        // An empty table makes bill 01005 new again; with a line left from the previous case it
        // would keep that line's number.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        if (c.dayHighest) {
            // The number is counted across the day, so a settled bill of another table still
            // raises it.
            addLine(QStringLiteral("0200"), QStringLiteral("02001"), QStringLiteral("菜"), "1", 1, 1);
            // Midnight is the earliest moment of the fixed day and must already count as today.
            // Having no condition, the update relies on the line just added being the only one.
            ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bz9 = ?, StartTime = '2024-03-02 00:00:00'"),
                                {QString::fromLatin1(c.dayHighest)}));
        }
        auto added = AddDishToBill(context(), dish(QStringLiteral("05001")), 1, QStringLiteral("正常"));
        ASSERT_TRUE(added.ok());
        // The number has five digits, so 99999 is followed by 00001 rather than by a sixth digit.
        EXPECT_EQ(added.value().DailyNumber, QString::fromLatin1(c.expected));
    }
}

// A TEST_P body runs only for an instantiated suite. AddingTest is a suite of its own despite its
// base class, so it needs its own line.
PELLAGO_ON_BOTH_ENGINES(BillScreenTest);
PELLAGO_ON_BOTH_ENGINES(AddingTest);

} // namespace
