/*
 * Tests adding a temporary dish, one typed in by hand instead of picked from the catalogue, to a
 * bill. The plain tests cover the checks on the typed text, and the database tests follow a
 * checked dish into a bill line in xsmx and a remembered dish in lsc. The dialog tests drive the
 * same path through the forms, with scripted answers to each modal window. Entries go through
 * CheckTemporaryDish before they are added, so the lines hold trimmed text and rounded quantities.
 * The fixtures build on each other, and the globals set in SetUp supply the printer, number width
 * and servicer of the lines.
 */
#include "TemporaryDish.h"

#include "BillScreenFixture.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "TakeAwayCaller.h"
#include "lscfrm.h"
#include "wnAccountDetails.h"

#include <QTest>
#include <QThread>

#include <latch>

namespace {

// Walks the whole result from its first row, wherever the cursor stood, and leaves it at the end.
// The values keep the query's order, and an empty result gives an empty list.
QStringList column(TQuery& rows, const char* field)
{
    QStringList values;
    for (rows.first(); !rows.eof(); rows.next())
        values.append(rows.fieldString(QString::fromLatin1(field)));
    return values;
}

// The remark is padded with blanks on purpose, so that each accepted entry also shows that remarks
// are trimmed.
TTemporaryDishEntry entry(const char* name, const char* unit, const char* price, const char* quantity)
{
    return {QString::fromUtf8(name), QString::fromUtf8(unit), QString::fromUtf8(price),
            QString::fromUtf8(quantity), QStringLiteral(" 少盐 ")};
}

// Several rows have more than one fault, which fixes the order of the checks: in the second row
// unit, price and quantity are all blank, yet the unit is what gets refused.
TEST(TemporaryDishCheckTest, ChecksInTheDialogsOrder)
{
    struct Case
    {
        TTemporaryDishEntry entry;
        const char* refusal;
        // Compared for refused rows; the accepted rows carry Name here just to fill the place.
        TTemporaryDishField field;
        double number; // when let through
    } cases[] = {
        {entry("  ", "份", "15", "2"), "请输入或选择菜名！", TTemporaryDishField::Name, 0},
        {entry("炒饭", " ", "", ""), "请输入或选择单位！", TTemporaryDishField::Unit, 0},
        {entry("炒饭", "份", " ", "2"), "请输入售价！", TTemporaryDishField::Price, 0},
        {entry("炒饭", "份", ".", "2"), "请输入售价！", TTemporaryDishField::Price, 0},
        {entry("炒饭", "份", "15", ""), "请输入数量!", TTemporaryDishField::Quantity, 0},
        {entry("炒饭", "份", "15", "."), "请输入数量!", TTemporaryDishField::Quantity, 0},
        {entry("炒饭", "份", "15", "0"), "数量不能为零！", TTemporaryDishField::Quantity, 0},
        // Stored with two decimals, it would be a line of no quantity.
        {entry("炒饭", "份", "15", "0.004"), "数量不能为零！", TTemporaryDishField::Quantity, 0},
        {entry("炒饭", "份", "15", "0.005"), "", TTemporaryDishField::Name, 0.01},
        {entry("炒饭", "份", "15", "2.346"), "", TTemporaryDishField::Name, 2.35},
        {entry(" 炒饭 ", " 份", "0", "2"), "", TTemporaryDishField::Name, 2}, // a price of 0 is accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.Quantity.toStdString() + " / " + c.entry.Price.toStdString());
        const TTemporaryDishCheck check = CheckTemporaryDish(c.entry);
        EXPECT_EQ(check.Refusal, QString::fromUtf8(c.refusal));
        // An entry yields either a refusal text or a dish, not both and not neither.
        EXPECT_EQ(check.Dish.has_value(), check.Refusal.isEmpty());
        if (check.Dish) {
            // The quantity is rounded to two decimals before it is tested for zero: 2.346 becomes
            // 2.35 and 0.005 becomes 0.01, while 0.004 becomes 0.00 and is refused above.
            EXPECT_DOUBLE_EQ(check.Dish->Number, c.number);
            // One expected name and unit serve all accepted rows, because " 炒饭 " and " 份" must
            // lose their blanks.
            EXPECT_EQ(check.Dish->Name, QStringLiteral("炒饭"));
            EXPECT_EQ(check.Dish->Unit, QStringLiteral("份"));
            EXPECT_EQ(check.Dish->Remark, QStringLiteral("少盐"));
        } else {
            EXPECT_EQ(check.Field, c.field);
        }
    }
}

TEST(TemporaryDishCheckTest, KeyFiltersAndLimits)
{
    // A QStringView over the literal leaves out the closing null character, which would otherwise
    // be tested as a key.
    for (QChar c : QStringView(u"%',[]{}"))
        EXPECT_TRUE(IsRefusedDishTextChar(c)) << int(c.unicode());
    for (QChar c : QStringView(u"炒a1 -\""))
        EXPECT_FALSE(IsRefusedDishTextChar(c)) << int(c.unicode());
    // The first argument is the text already in the field, the second the key pressed. A point is
    // taken after "12" but not after "1.2", which has one; a minus sign or an exponent is refused
    // even in an empty field.
    EXPECT_TRUE(AcceptsNumberChar(QStringLiteral("12"), u'.'));
    EXPECT_FALSE(AcceptsNumberChar(QStringLiteral("1.2"), u'.'));
    EXPECT_FALSE(AcceptsNumberChar(QString(), u'-'));
    EXPECT_FALSE(AcceptsNumberChar(QString(), u'e'));

    // The highest accepted values are 99999 for a price and 999 for a quantity, and a fraction
    // above them counts: 999.5 is over. The comparison goes by value and not by length, so
    // "0999.0" passes as 999, and a lone point is not over either limit.
    struct Limit
    {
        const char* text;
        bool price;
        bool quantity;
    } limits[] = {{"99999", false, true},   {"100000", true, true}, {"99999.5", true, true},
                  {"999", false, false},    {"1000", false, true},  {"999.5", false, true},
                  {"0999.0", false, false}, {".", false, false}};
    for (const Limit& l : limits) {
        EXPECT_EQ(PriceOverLimit(QString::fromLatin1(l.text)), l.price) << l.text;
        EXPECT_EQ(QuantityOverLimit(QString::fromLatin1(l.text)), l.quantity) << l.text;
    }
}

// Adds dishes to the bill of the base fixture's desk. The globals set here reappear in the stored
// lines, so changing one means changing the expectations below.
class TemporaryDishTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        GstrAccountPrinter = QStringLiteral("前台打印机");
        // The width of the dish number: 4 gives "0000", and 0 gives an empty number.
        GintCommodityCode = 4;
        GstrServicerNo = QStringLiteral("0007");
        GstrServicerName = QStringLiteral("小李");
    }
    // Sends the text through the same check as the dialog. If it is refused, the test is marked
    // failed and an empty dish is returned, so the missing value is not read.
    TTemporaryDish dish(const char* name, const char* price, const char* quantity)
    {
        const TTemporaryDishCheck check = CheckTemporaryDish(entry(name, "份", price, quantity));
        EXPECT_TRUE(check.Dish.has_value()) << check.Refusal.toStdString();
        return check.Dish.value_or(TTemporaryDish());
    }
    // Prepares the bill context anew on each call, so a second dish meets the bill as the first
    // one left it. A refusal while preparing comes back in the same result type as one while
    // adding.
    ResultOf<TAddedTemporaryDish> add(const TTemporaryDish& d)
    {
        auto bill = PrepareBillContext(desk);
        if (!bill)
            return bill.result();
        return AddTemporaryDishToBill(bill.value(), d, QStringLiteral("等叫"));
    }
};

// Follows one dish from typed text to stored row, then checks what a second price, a catalogue
// dish and a take-away do differently.
TEST_P(TemporaryDishTest, TheLineAndTheRememberedDish)
{
    auto added = add(dish(" 炒饭 ", "15", "2.346"));
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    // The bill had no daily number yet, so this first line draws one.
    EXPECT_TRUE(added.value().Added.NewDailyNumber);
    auto rows = lines();
    ASSERT_EQ(rows->recordCount(), 1);
    const TDeskAccountData line = XsmxFromQuery(*rows);
    // The returned line must equal the one read back from the table, so callers can use it without
    // another query.
    EXPECT_EQ(line, added.value().Line);
    EXPECT_EQ(rows->fieldInteger(QStringLiteral("zj")), added.value().Added.LastKey);
    EXPECT_EQ(line.strOddNumbers, QStringLiteral("01005"));
    EXPECT_EQ(line.strSerialNumber, QStringLiteral("0100"));
    EXPECT_EQ(line.strDeskName, QStringLiteral("大厅一"));
    EXPECT_EQ(line.intWaterNo, 5);
    EXPECT_EQ(line.strProductNo, QStringLiteral("0000"));
    EXPECT_EQ(line.strProductName, QStringLiteral("炒饭"));
    EXPECT_EQ(line.douNumber, 2.35);
    // The money comes from the rounded quantity: 15 × 2.35 = 35.25, where the typed 2.346 would
    // have given 35.19.
    EXPECT_EQ(line.douMoney.toText(), QStringLiteral("35.25"));
    EXPECT_EQ(line.douPaidIn.toText(), QStringLiteral("35.25"));
    EXPECT_EQ(line.doubf3.toText(), QStringLiteral("15"));
    EXPECT_EQ(line.douAfterDiscountPrice.toText(), QStringLiteral("15"));
    EXPECT_EQ(line.douDiscountRate, 100);
    // Joined to check three fields at once: each of the three classes holds 临时菜.
    EXPECT_EQ(line.strLargeClass + line.strInClass + line.strSmallClass,
              QStringLiteral("临时菜临时菜临时菜"));
    EXPECT_EQ(line.strPriceMode, QStringLiteral("售价"));
    EXPECT_EQ(line.strIsDiscount, QStringLiteral("否"));
    EXPECT_EQ(line.strIsCommission, QStringLiteral("否"));
    EXPECT_EQ(line.douIntegralMulti, 1);
    // A temporary dish has no catalogue entry to name a kitchen printer; the line gets
    // GstrAccountPrinter from SetUp.
    EXPECT_EQ(line.strKitchenPrinting, QStringLiteral("前台打印机"));
    EXPECT_EQ(line.strServiceMark, QStringLiteral("等叫"));
    EXPECT_EQ(line.strRemarks, QStringLiteral("少盐"));
    EXPECT_EQ(line.strOrderRemarks, QStringLiteral("少盐"));
    EXPECT_EQ(line.strServicerName, QStringLiteral("小李"));
    EXPECT_EQ(line.strOrderName, QStringLiteral("0001|张三"));
    EXPECT_EQ(line.strFlag, QStringLiteral("点菜"));
    EXPECT_EQ(line.intIsOrder, 0);
    EXPECT_EQ(line.strbz9, QStringLiteral("00001"));
    EXPECT_EQ(rows->fieldInteger(QStringLiteral("IsSelected")), 0);

    // The same name, trimmed, at another price: still one remembered dish, at its first price.
    ASSERT_TRUE(add(dish("炒饭", "18", "1")).ok());
    auto remembered = query(QStringLiteral("select * from lsc order by zj"));
    ASSERT_EQ(remembered->recordCount(), 1);
    EXPECT_EQ(remembered->fieldString(QStringLiteral("ProductName")), QStringLiteral("炒饭"));
    EXPECT_EQ(remembered->fieldString(QStringLiteral("ProductNo")), QStringLiteral("0000"));
    EXPECT_EQ(remembered->fieldString(QStringLiteral("Remarks")), QStringLiteral("少盐"));
    // The lookup ignores the trailing blank, and the price found is the 15 of the first add, not
    // the later 18.
    auto found = FindRememberedDish(QStringLiteral("炒饭 "));
    ASSERT_TRUE(found.ok() && found.value().has_value());
    EXPECT_EQ(found.value()->Unit, QStringLiteral("份"));
    EXPECT_EQ(found.value()->Price.toText(), QStringLiteral("15"));
    // An unknown name is a successful lookup without a value, not an error.
    EXPECT_FALSE(FindRememberedDish(QStringLiteral("炒面")).value().has_value());
    EXPECT_EQ(RememberedDishNames().valueOr({}), QStringList{QStringLiteral("炒饭")});
    // A dish of the catalogue joins the bill under the number its first line drew.
    TQuery spRow(QStringLiteral("select * from sp where ProductNo = '05001'"), {});
    ASSERT_TRUE(spRow.open().ok());
    auto bill = PrepareBillContext(desk);
    ASSERT_TRUE(bill.ok());
    ASSERT_TRUE(AddDishToBill(bill.value(), DishFromQuery(spRow), 1, LineText::ServeNow).ok());
    // Three lines by now, two temporary and one from the catalogue, all under the one daily
    // number.
    EXPECT_EQ(column(*lines(), "bz9"), QStringList(3, QStringLiteral("00001")));

    // Width 0 gives no dish number; a take-away's line has no table and the counter's remark.
    GintCommodityCode = 0;
    const TDeskAccountData takeAway = TemporaryDishLine(dish("炒饭", "15", "1"), LineText::ServeNow, false);
    EXPECT_TRUE(takeAway.strProductNo.isEmpty());
    EXPECT_TRUE(takeAway.strSerialNumber.isEmpty() && takeAway.strDeskName.isEmpty());
    // The dish itself carries 少盐; on a take-away line the fixed text replaces it and the order
    // remark stays empty.
    EXPECT_EQ(takeAway.strRemarks, QStringLiteral("快餐外卖"));
    EXPECT_TRUE(takeAway.strOrderRemarks.isEmpty());
}

// The cases build on each other and must stay in this order: the first is refused, the second
// clears the conflict and stores a line, and the third marks that line as settled.
TEST_P(TemporaryDishTest, RefusedAsACatalogueDishIs)
{
    struct Case
    {
        const char* setup;
        const char* refusal;
    } cases[] = {
        {"update zzgl set Conflict = 2", "此桌帐正在被其他前台操作,现在不能点菜!"},
        {"update zzgl set Conflict = 0", ""},
        // Another till settled the bill meanwhile: no line joins it, nothing is remembered.
        {"update xsmx set Checkout = 1", "此桌帐正在被其他前台操作,现在不能点菜!"},
    };
    // Lines expected in xsmx so far. They pile up over the cases as 0, 1, 1, since the refused
    // third case must leave the stored line alone.
    int written = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecSql(QString::fromLatin1(c.setup)));
        // Emptied before each case, so the count of remembered dishes below speaks for this case
        // alone.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from lsc")));
        Result result = add(dish("炒饭", "15", "1")).result();
        EXPECT_EQ(result.message(), QString::fromUtf8(c.refusal)) << c.setup;
        written += result.ok() ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), written) << c.setup;
        EXPECT_EQ(count(QStringLiteral("select count(*) as n from lsc"), {}), result.ok() ? 1 : 0) << c.setup;
    }
}

// The line and the remembered dish are written together or not at all.
TEST_P(TemporaryDishTest, AFailedRememberingTakesTheLineWithIt)
{
    // A trigger makes the insert into lsc fail, which breaks the add halfway through.
    if (engine() == DbEngine::SQLite) {
        ASSERT_TRUE(ExecSql(QStringLiteral(
            "CREATE TRIGGER stop BEFORE INSERT ON lsc BEGIN SELECT RAISE(ABORT, 'stop'); END")));
    } else {
        // PostgreSQL triggers call a function, so it has to exist before the trigger is created.
        ASSERT_TRUE(
            ExecSql(QStringLiteral("CREATE FUNCTION stop() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                   "'stop'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(ExecSql(
            QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON lsc FOR EACH ROW EXECUTE FUNCTION stop()")));
    }
    EXPECT_FALSE(add(dish("炒饭", "15", "1")).ok());
    // Had the line been committed on its own, one row would be left here.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), 0);
}

// Two threads add the first line of two different bills at the same moment; the daily numbers must
// differ, and the dish must be remembered once.
TEST_P(TemporaryDishTest, TwoTillsStartingTwoBillsDrawTwoDailyNumbers)
{
    if (engine() != DbEngine::PostgreSQL)
        GTEST_SKIP() << "two sessions at once are a server's case";
    // Holds both threads until the second has arrived, so that the two adds overlap instead of
    // running one after the other.
    std::latch start(2);
    // Both start as failures, so a thread that stored no result is caught by the check on ok()
    // below.
    ResultOf<TAddedTemporaryDish> results[2] = {Result::failure({}), Result::failure({})};
    const TTemporaryDish fried = dish("炒饭", "15", "1");
    QThread* tills[2];
    for (int till = 0; till < 2; ++till) {
        TBillContext bill;
        bill.OddNumbers = QStringLiteral("0%1001").arg(till + 2);
        bill.SerialNumber = QStringLiteral("0%100").arg(till + 2);
        bill.WaterNo = 1;
        bill.StartTime = QStringLiteral("2024-03-02 18:00:00");
        // Each worker thread has its own connection.
        tills[till] = QThread::create([&, bill, till] {
            // The bill and the till index are captured by value, since both change with the loop.
            // The latch, the results and the dish are shared by reference, and each thread writes
            // its own slot.
            start.arrive_and_wait();
            results[till] = AddTemporaryDishToBill(bill, fried, LineText::ServeNow);
        });
        tills[till]->start();
    }
    for (QThread* till : tills) {
        // The wait ends after 30 seconds, so two adds blocking each other fail the test instead of
        // hanging it. The results may be read only once both threads have finished.
        ASSERT_TRUE(till->wait(30000));
        delete till;
    }
    QStringList drawn;
    for (const auto& result : results) {
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        drawn.append(result.value().Line.strbz9);
    }
    // Either till may draw first, so the order of the two numbers says nothing.
    drawn.sort();
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("00001"), QStringLiteral("00002")}));
    EXPECT_EQ(column(*query(QStringLiteral("select bz9 from xsmx order by bz9")), "bz9"), drawn);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from lsc"), {}), 1);
}

// The cashier's way through the dialog from the bill screen.
class TemporaryDishDialogTest : public TemporaryDishTest
{
protected:
    void SetUp() override
    {
        TemporaryDishTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The forms are created after the base SetUp has the database and globals ready.
        CreateForm(frmAccountDetails);
        CreateForm(lscfom);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation, before the base fixture. The global
        // pointers are cleared so that no later test meets a deleted form.
        delete lscfom;
        lscfom = nullptr;
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        GboolUploading = false;
        TemporaryDishTest::TearDown();
    }
};

// Goes through the bill screen into the dialog, makes the mistakes a cashier might make, and ends
// with one stored line. Each expected window is scripted before the action that opens it, because
// the action does not return until the window is answered.
TEST_P(TemporaryDishDialogTest, PickedTypedCheckedAndAdded)
{
    // A dish remembered earlier, with the unit 碗, so that picking its name has something to fill
    // in.
    ASSERT_TRUE(InsertRecord(QStringLiteral("lsc"),
                             {QStringLiteral("ProductNo"), QStringLiteral("ProductName"),
                              QStringLiteral("Unit"), QStringLiteral("Price"), QStringLiteral("Remarks")},
                             {QStringLiteral("0000"), QStringLiteral("炒饭"), QStringLiteral("碗"),
                              QStringLiteral("15"), QString()}));
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& screen) {
        // The choice on the bill screen reaches the new line as its service mark, checked below as
        // 等叫.
        screen.findChild<QComboBox*>(QStringLiteral("combsc"))->setCurrentIndex(1);
        script.expectModal(QStringLiteral("lscfom"), [&](TForm& f) {
            auto& d = static_cast<Tlscfom&>(f);
            EXPECT_EQ(d.combmc->count(), 1);
            EXPECT_TRUE(d.edbz->isVisible());
            EXPECT_EQ(d.labzh->text(), QStringLiteral("0100"));
            EXPECT_EQ(d.lblOddNumbers->text(), QStringLiteral("01005"));
            // Shows the number the bill would draw, though no line is stored yet.
            EXPECT_EQ(d.lblBz9->text(), QStringLiteral("00001"));
            // A remembered name typed with a trailing blank and Enter: its unit and price.
            d.combmc->setEditText(QStringLiteral("炒饭"));
            // The comma and the brace are dropped by the key filter and the blank is let in, which
            // leaves "炒饭 ".
            QTest::keyClicks(d.combmc->lineEdit(), QStringLiteral(",{ "));
            EXPECT_EQ(d.combmc->currentText(), QStringLiteral("炒饭 "));
            QTest::keyClick(d.combmc->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(d.Combdw->currentText(), QStringLiteral("碗"));
            EXPECT_EQ(d.Edsj->text(), QStringLiteral("15"));
            // Fint moves along with Enter: 2 after the name, 5 after the quantity.
            EXPECT_EQ(d.Fint, 2);
            // The quantity takes one decimal point; over 999 it is told and cleared.
            script.expect(Dialogs::Kind::Information, QStringLiteral("菜品最大数量为999"));
            // The limit is checked while typing: "100" stands, and the fourth key makes it 1000,
            // which brings the message and empties the field.
            QTest::keyClicks(d.edsl, QStringLiteral("1000"));
            EXPECT_TRUE(d.edsl->text().isEmpty());
            // The second point is swallowed and the digits after it stay, so "0.0.04" ends as
            // 0.004.
            QTest::keyClicks(d.edsl, QStringLiteral("0.0.04"));
            EXPECT_EQ(d.edsl->text(), QStringLiteral("0.004"));
            script.expect(Dialogs::Kind::Information, QStringLiteral("数量不能为零！"));
            // 0.004 rounds to zero and is refused. Just the quantity needs typing again; the unit
            // and price filled in earlier are still used for the line.
            d.bqr->click();
            EXPECT_TRUE(d.edsl->text().isEmpty());
            QTest::keyClicks(d.edsl, QStringLiteral("2"));
            QTest::keyClick(d.edsl, Qt::Key_Return);
            EXPECT_EQ(d.Fint, 5);
            d.edbz->setText(QStringLiteral("少盐"));
            // Cancelled once, the dialog stays; then added.
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要添加临时菜吗?"), false);
            QTest::keyClick(d.edbz, Qt::Key_Return);
            // Answering no must leave the table untouched.
            EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), 0);
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要添加临时菜吗?"), true);
            d.bqr->click();
            return d.ModalResult;
        });
        screen.findChild<QPushButton*>(QStringLiteral("suiImageButton1"))->click();
        // Back on the bill screen the total is already up to date: 15 × 2 = 30.
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("lblMoney"))->text(), QStringLiteral("30"));
        auto* grid = screen.findChild<QTableView*>(QStringLiteral("dbgrdhDishes"));
        EXPECT_EQ(grid->model()->rowCount(), 1);
        // The new line has not been ordered yet, so leaving the screen asks about it; the answer
        // no still lets it close.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
        screen.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click();
        return screen.ModalResult;
    });
    // Runs the scripted handlers above; the checks below look at what they left in the database.
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    auto rows = lines();
    ASSERT_EQ(rows->recordCount(), 1);
    const TDeskAccountData line = XsmxFromQuery(*rows);
    EXPECT_EQ(line.strProductName, QStringLiteral("炒饭"));
    EXPECT_EQ(line.strUnit, QStringLiteral("碗"));
    EXPECT_EQ(line.douNumber, 2);
    EXPECT_EQ(line.strServiceMark, QStringLiteral("等叫"));
    EXPECT_EQ(line.strRemarks, QStringLiteral("少盐"));
    // Adding also leaves the dish in the Gxsmx globals, not just in the table.
    EXPECT_EQ(GxsmxProductName, QStringLiteral("炒饭"));
    EXPECT_EQ(GxsmxSaleMode, QStringLiteral("经销"));
    // Still the row inserted at the start: a name already remembered is not added again.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from lsc"), {}), 1);
}

// The take-away counter as the dialog sees it.
struct FakeCounter : TTakeAwayCaller
{
    // A fixed key is enough here; what the test looks at is how often the dialog asks for a
    // reload.
    qint64 CurrentLineKey() const override { return 0; }
    void ReloadLines() override { ++reloads; }
    int reloads = 0;
};

// Opens the dialog for the take-away counter, without a table or bill screen.
TEST_P(TemporaryDishDialogTest, ATakeAwayOrderGetsTheCountersValues)
{
    FakeCounter counter;
    // These two pointers tell the dialog who called it: with the counter set, the line is built
    // from the labels below and the counter is told to reload.
    lscfom->FfrmAccountDetailsForLsc = nullptr;
    lscfom->FfrmTakeAwayForLsc = &counter;
    lscfom->labzh->clear();
    lscfom->lblWater->setText(QStringLiteral("12"));
    // The labels are the dialog's input here. The blanks around the daily number and the bill
    // number must be gone in the stored line.
    lscfom->lblBz9->setText(QStringLiteral(" 00007 "));
    lscfom->lblOddNumbers->setText(QStringLiteral(" K0012 "));
    lscfom->lblStartime->setText(QStringLiteral("2024-03-02 18:01:00"));
    lscfom->lblDeskName->clear();
    GxsmxServiceMark = LineText::ServeNow;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("lscfom"), [&](TForm& f) {
        auto& d = static_cast<Tlscfom&>(f);
        // A counter sale has no remark field, which makes the quantity the last one to fill in.
        EXPECT_FALSE(d.edbz->isVisible());
        d.combmc->setEditText(QStringLiteral("炒饭"));
        d.Combdw->setEditText(QStringLiteral("份"));
        QTest::keyClicks(d.Edsj, QStringLiteral("15"));
        QTest::keyClicks(d.edsl, QStringLiteral("2"));
        // Without the remark, Enter on the quantity confirms.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要添加临时菜吗?"), true);
        QTest::keyClick(d.edsl, Qt::Key_Return);
        return d.ModalResult;
    });
    EXPECT_EQ(Dialogs::showModal(*lscfom), mrOk);
    // One added dish means one reload, after which the counter can show the line.
    EXPECT_EQ(counter.reloads, 1);
    auto rows = lines();
    ASSERT_EQ(rows->recordCount(), 1);
    const TDeskAccountData line = XsmxFromQuery(*rows);
    EXPECT_EQ(line.strOddNumbers, QStringLiteral("K0012"));
    EXPECT_EQ(line.intWaterNo, 12);
    // Taken from the label as it stands; a newly drawn number would be 00001 on an empty day.
    EXPECT_EQ(line.strbz9, QStringLiteral("00007"));
    EXPECT_EQ(line.strStartTime, QStringLiteral("2024-03-02 18:01:00"));
    EXPECT_TRUE(line.strSerialNumber.isEmpty() && line.strDeskName.isEmpty());
    EXPECT_EQ(line.strRemarks, QStringLiteral("快餐外卖"));
    EXPECT_TRUE(line.strOrderRemarks.isEmpty());
    EXPECT_EQ(line.douMoney.toText(), QStringLiteral("30"));
    // The remembered dish gets the same fixed remark as the line.
    EXPECT_EQ(query(QStringLiteral("select Remarks from lsc"))->fieldString(QStringLiteral("Remarks")),
              QStringLiteral("快餐外卖"));
}

// TEST_P bodies run only for suites that are instantiated. The derived fixture is a suite of its
// own, so it needs its own line.
PELLAGO_ON_BOTH_ENGINES(TemporaryDishTest);
PELLAGO_ON_BOTH_ENGINES(TemporaryDishDialogTest);

} // namespace
