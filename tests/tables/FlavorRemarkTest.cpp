/*
 * Tests how flavours and order remarks reach the xsmx bill lines, both by calling WriteLineFlavor
 * and WriteOrderRemarks directly and by working the dialogs as a cashier would. The fixture fills
 * the kw phrase table, adds bill lines with consistent amounts and later reads them back by their
 * zj key. In the dialog tests the lines are added first, then the forms are created, then a
 * ScriptedResponder gets its expectations and the screen is shown. Expectations nest: a handler
 * registers the next dialog just before the click that opens it. The forms and several settings
 * are globals, so TearDown clears them between tests.
 */
#include "wnAccountDetails.h"

#include "BillScreenFixture.h"
#include "GlobalVal.h"
#include "LineFlavor.h"
#include "TakeAwayCaller.h"
#include "OrderRemark.h"
#include "PhraseChoice.h"
#include "ScriptedResponder.h"
#include "tjkwfrm.h"
#include "wnok.h"
#include "zdbzfrm.h"

#include <QTest>

namespace {

// Supplies the phrases, bill lines and widget helpers for the tests below. The phrases in serial
// order are 加蛋 (2), 加辣 (1), 不要辣 (0) and 不放'葱' (0), and the tests rely on that order when they
// touch grid columns 0 to 3.
class FlavorRemarkTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside the base SetUp leaves only that function, so it has to be
        // checked here before the kw table is touched.
        BillScreenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Listed by SerialNumber, not by insertion.
        addPhrase(QStringLiteral("04"), QStringLiteral("不放'葱'"), "0");
        addPhrase(QStringLiteral("01"), QStringLiteral("加蛋"), "2");
        addPhrase(QStringLiteral("02"), QStringLiteral("加辣"), "1");
        addPhrase(QStringLiteral("03"), QStringLiteral("不要辣"), "0");
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so tests that created one form or none pass
        // through here too. The pointers are then nulled so that the next test doesn't meet a
        // deleted form, and all of this happens before the base fixture is taken down.
        for (TForm* form : std::initializer_list<TForm*>{frmAccountDetails, tjkwfom, zdbzfom})
            delete form;
        frmAccountDetails = nullptr;
        tjkwfom = nullptr;
        zdbzfom = nullptr;
        GboolUploading = false;
        GstrFlavorMode.clear();
        BillScreenDbTest::TearDown();
    }

    void addPhrase(const QString& serial, const QString& name, const char* addPrice)
    {
        // A failed ASSERT returns from this helper alone; SetUp would carry on with the next
        // phrase, though the test is already marked as failed.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("kw"),
            {QStringLiteral("SerialNumber"), QStringLiteral("Names"), QStringLiteral("AddPrice")},
            {serial, name, QString::fromLatin1(addPrice)}));
    }
    // Values for one xsmx row, with money as text to be parsed by Currency. The add-on bf2 counts
    // per unit, like price. An empty flag becomes 点菜 and empty oddNumbers means the fixture's desk
    // bill.
    struct NewLine
    {
        QString name;
        const char* price;
        double number;
        QString flavor;
        const char* bf2;
        QString flag;
        const char* discountMoney;
        const char* discountYHMoney;
        int isOrder;
        QString oddNumbers;
        QString orderRemarks;
    };
    // Inserts the line and returns its zj key, or 0 after recording a failure. The money texts
    // must parse, because the results are dereferenced unchecked.
    qint64 addBillLine(const NewLine& l)
    {
        const auto money = [](const char* text) {
            return Currency::parse(QString::fromLatin1(text))->toDbValue();
        };
        // The add-on is multiplied along with the price: 20 with an add-on of 2, times 2, gives
        // 44.
        const Currency amount =
            (*Currency::parse(QString::fromLatin1(l.price)) + *Currency::parse(QString::fromLatin1(l.bf2)))
                .times(l.number);
        // Both discounts come off the amount, so 40 with a discount of 8 is paid in as 32, and a
        // gift with 40 in DiscountYHMoney as 0.
        const Currency paidIn = amount - *Currency::parse(QString::fromLatin1(l.discountMoney)) -
                                *Currency::parse(QString::fromLatin1(l.discountYHMoney));
        // The values must stay in the order of the question marks. WaterNo 5, PriceMode and
        // Checkout 0 are fixed in the text and so have no value in the list.
        auto key = InsertReturningKey(
            QStringLiteral(
                "insert into xsmx (SerialNumber, OddNumbers, WaterNo, ProductName, Price, Number, Money, "
                "Flavor, bf2, Flag, PriceMode, DiscountMoney, DiscountYHMoney, PaidIn, Checkout, IsOrder, "
                "OrderRemarks) values (?, ?, 5, ?, ?, ?, ?, ?, ?, ?, '售价', ?, ?, ?, 0, ?, ?) returning zj"),
            {desk.strSerialNumber, l.oddNumbers.isEmpty() ? desk.strOddNumbers : l.oddNumbers, l.name,
             money(l.price), l.number, amount.toDbValue(), l.flavor, money(l.bf2),
             l.flag.isEmpty() ? QStringLiteral("点菜") : l.flag, money(l.discountMoney),
             money(l.discountYHMoney), paidIn.toDbValue(), l.isOrder, l.orderRemarks});
        // EXPECT is used because a GoogleTest ASSERT can't stand in a function that returns a
        // value.
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key ? key.value() : 0;
    }
    static NewLine dish(const QString& name = QStringLiteral("鱼香肉丝"), int isOrder = 0)
    {
        // Filled by position, so a new member in NewLine has to be matched here. The result is 20
        // x 2 with no flavour, add-on, discount or remark, on the desk's own bill; isOrder 1 makes
        // it a sent line.
        return {name, "20", 2, {}, "0", {}, "0", "0", isOrder, {}, {}};
    }
    QString field(qint64 zj, const char* column)
    {
        // A missing row gives "<gone>", which keeps a deleted line apart from one whose field is
        // empty.
        auto row = lines(QStringLiteral("zj = ?"), {zj});
        return row->isEmpty() ? QStringLiteral("<gone>") : row->fieldString(QString::fromLatin1(column));
    }
    Currency money(qint64 zj, const char* column)
    {
        // Unlike field(), this has no answer for a missing row, so the line must still exist.
        return lines(QStringLiteral("zj = ?"), {zj})->fieldMoney(QString::fromLatin1(column));
    }
    // Both the object name and the type must match, since findChild<T> gives null for a widget of
    // another class. The failure message names the control that was looked for.
    template <typename T> static T* control(TForm& form, const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void touch(QTableView* grid, int row, int column, bool twice = false)
    {
        // visualRect gives viewport coordinates, which is why the mouse events go to the viewport
        // and not to the grid itself.
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // The global pointers must be set before the details screen is shown, because its clicks open
    // the other two dialogs. TearDown deletes them.
    void createForms()
    {
        CreateForm(frmAccountDetails);
        CreateForm(tjkwfom);
        CreateForm(zdbzfom);
    }
};

// Steps of the flavour dialog: "+name" picks the kw phrase, "~text" is typed, "C" is "清除".
struct FlavorCase
{
    // Printed by SCOPED_TRACE to tell which case failed. The preset members, flag and
    // discountMoney describe the line before the steps; the members after steps are what the row
    // must hold afterwards.
    const char* title;
    QString presetFlavor;
    const char* presetAddOn;
    QString flag;
    const char* discountMoney;
    QStringList steps;
    QString flavor;
    const char* bf2;
    const char* money;
    const char* paidIn;
    const char* discountYHMoney;
};

// Runs the choice and the write without a dialog. The expected Money is (20 + add-on) x 2, so 加蛋
// and 加辣 together give (20 + 3) x 2 = 46.
TEST_P(FlavorRemarkTest, AFlavourWritesTheLineByItsAddOn)
{
    // Cases worth knowing: a phrase already in the text is neither repeated nor charged again, so
    // a preset 加蛋 at 2 plus 加辣 at 1 ends at 3. Phrases are compared whole, so 辣 is still added
    // after 不要辣, while " 辣 " and "辣" count as one. Typed phrases cost nothing. A discount of 8
    // stays as it is, making 44 - 8 = 36, whereas a gift's DiscountYHMoney grows from 40 to 44 to
    // keep PaidIn at 0.
    const QString egg = QStringLiteral("加蛋"), hot = QStringLiteral("加辣"), mild = QStringLiteral("不要辣");
    // A line of 20 x 2.
    const FlavorCase cases[] = {
        {"two picks",
         {},
         "0",
         {},
         "0",
         {u'+' + egg, u'+' + hot},
         QStringLiteral("加蛋 加辣 "),
         "3",
         "46",
         "46",
         "0"},
        {"the same pick twice",
         {},
         "0",
         {},
         "0",
         {u'+' + egg, u'+' + egg},
         QStringLiteral("加蛋 "),
         "2",
         "44",
         "44",
         "0"},
        {"a preset keeps its add-on",
         QStringLiteral("加蛋 "),
         "2",
         {},
         "0",
         {u'+' + hot, u'+' + egg},
         QStringLiteral("加蛋 加辣 "),
         "3",
         "46",
         "46",
         "0"},
        {"a preset without its blank",
         QStringLiteral("少盐"),
         "0",
         {},
         "0",
         {u'+' + egg},
         QStringLiteral("少盐 加蛋 "),
         "2",
         "44",
         "44",
         "0"},
        {"不要辣 then 辣",
         {},
         "0",
         {},
         "0",
         {u'+' + mild, QStringLiteral("~ 辣 "), QStringLiteral("~辣")},
         QStringLiteral("不要辣 辣 "),
         "0",
         "40",
         "40",
         "0"},
        {"清除 takes the add-on off",
         QStringLiteral("加蛋 "),
         "2",
         {},
         "0",
         {QStringLiteral("C")},
         QString(),
         "0",
         "40",
         "40",
         "0"},
        {"清除 then a pick",
         QStringLiteral("加蛋 "),
         "2",
         {},
         "0",
         {QStringLiteral("C"), u'+' + hot},
         QStringLiteral("加辣 "),
         "1",
         "42",
         "42",
         "0"},
        {"a discount stays", {}, "0", {}, "8", {u'+' + egg}, QStringLiteral("加蛋 "), "2", "44", "36", "0"},
        {"a gift charges nothing",
         {},
         "0",
         QStringLiteral("赠送"),
         "0",
         {u'+' + egg},
         QStringLiteral("加蛋 "),
         "2",
         "44",
         "0",
         "44"},
    };
    // Each case adds its own line and checks it by key, so the rows left by earlier cases don't
    // matter.
    for (const FlavorCase& c : cases) {
        SCOPED_TRACE(c.title);
        NewLine line = dish();
        line.flavor = c.presetFlavor;
        line.bf2 = c.presetAddOn;
        line.flag = c.flag;
        line.discountMoney = c.discountMoney;
        // A gift starts with its whole 40 given away, which makes addBillLine store a PaidIn of 0.
        line.discountYHMoney = c.flag == u"赠送" ? "40" : "0";
        const qint64 zj = addBillLine(line);

        TPhraseChoice choice;
        // Only the text is handed over, not the add-on already on the line. clearedThisShowing()
        // therefore has to go along with the sum at the write, to tell whether 清除 was used.
        choice.start(c.presetFlavor);
        auto phrases = query(QStringLiteral("select * from kw order by SerialNumber"));
        for (const QString& step : c.steps) {
            if (step == u"C") {
                choice.clear();
            } else if (step.startsWith(u'~')) {
                choice.addTemporary(step.mid(1));
            } else {
                // The cursor stands at the end after the previous search, so every pick starts
                // again from the first row. The price comes from kw, and a name not found there
                // picks nothing.
                for (phrases->first(); !phrases->eof(); phrases->next())
                    if (phrases->fieldString(QStringLiteral("Names")) == step.mid(1))
                        choice.pick(step.mid(1), phrases->fieldMoney(QStringLiteral("AddPrice")));
            }
        }
        ASSERT_TRUE(
            WriteLineFlavor(zj, {choice.text(), choice.addOnSum(), choice.clearedThisShowing()}, true).ok());
        // Read back from the table, so the checks cover what was stored and not what the choice
        // object holds.
        EXPECT_EQ(field(zj, "Flavor"), c.flavor);
        EXPECT_EQ(money(zj, "bf2"), *Currency::parse(QString::fromLatin1(c.bf2)));
        EXPECT_EQ(money(zj, "Money"), *Currency::parse(QString::fromLatin1(c.money)));
        EXPECT_EQ(money(zj, "PaidIn"), *Currency::parse(QString::fromLatin1(c.paidIn)));
        EXPECT_EQ(money(zj, "DiscountYHMoney"), *Currency::parse(QString::fromLatin1(c.discountYHMoney)));
    }
}

// The third argument of WriteLineFlavor decides: true refuses a line already sent, false writes it
// all the same.
TEST_P(FlavorRemarkTest, AFlavourOnALineSentOrRemovedMeanwhileWritesNothing)
{
    const qint64 sent = addBillLine(dish(QStringLiteral("已下单"), 1));
    const qint64 removed = addBillLine(dish(QStringLiteral("已删除")));
    // The key is kept after the row is gone, as when another till removes the line while the
    // dialog is open.
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx where zj = ?"), {removed}));
    const TFlavorEdit edit{QStringLiteral("加蛋 "), *Currency::parse(u"2"), false};

    Result refused = WriteLineFlavor(sent, edit, true);
    EXPECT_EQ(refused.message(), FlavorText::LineSent);
    EXPECT_EQ(field(sent, "Flavor"), QString());
    // Money still at 40 shows that the refusal left the amounts alone as well as the text.
    EXPECT_EQ(money(sent, "Money"), *Currency::parse(u"40"));
    EXPECT_EQ(WriteLineFlavor(removed, edit, true).message(), FlavorText::LineGone);
    // The take-away screen's lines are written whether sent or not.
    EXPECT_TRUE(WriteLineFlavor(sent, edit, false).ok());
    // (20 + 2) x 2, now that the sent line was accepted.
    EXPECT_EQ(money(sent, "Money"), *Currency::parse(u"44"));
}

// From the line grid's flavour cell, as the cashier touches it.
TEST_P(FlavorRemarkTest, TheFlavourCellOpensTheDialogForAnUnsentLine)
{
    // Insertion order gives the grid rows used below: 0 is the sent line, 1 the open one, 2 the
    // cola.
    addBillLine(dish(QStringLiteral("已下单"), 1));
    const qint64 open = addBillLine(dish());
    addBillLine(dish(QStringLiteral("可乐")));
    createForms();

    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        auto* grid = control<QTableView>(f, "dbgrdhDishes");
        // The button becomes enabled some time after the screen opens, so the test waits up to two
        // seconds before touching anything.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return control<QPushButton>(f, "suiButton52")->isEnabled(); }, 2000));
        // Touched a second after the screen appeared (a touch in the same second is ignored).
        static_cast<TfrmAccountDetails&>(f).FintShowTime -= 1;

        // Registered before the touch, because the notice opens and is answered inside that click.
        // Row 0 is already sent, so it gets the notice instead of the flavour dialog.
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), FlavorText::LineSent);
            return int(mrOk);
        });
        touch(grid, 0, 7);

        script.expectModal(QStringLiteral("tjkwfom"), [&](TForm& d) {
            EXPECT_EQ(GstrFlavorMode, QStringLiteral("dc"));
            EXPECT_EQ(control<QLabel>(d, "txtcm")->text(), QStringLiteral("鱼香肉丝"));
            auto* phrases = control<QTableWidget>(d, "grdkw");
            // 加蛋 comes first by its serial 01, although 04 was inserted before it.
            EXPECT_EQ(phrases->item(0, 0)->text(), QStringLiteral("加蛋\n01"));
            touch(phrases, 0, 0);
            auto* typed = control<QLineEdit>(d, "edlskw");
            // insert() is used for the Chinese text because simulated key clicks only handle Latin
            // characters. The keys clicked next must all be refused by the field, leaving 辣 alone.
            typed->insert(QStringLiteral("辣"));
            QTest::keyClicks(typed, QStringLiteral("',[]{}"));
            EXPECT_EQ(typed->text(), QStringLiteral("辣"));
            // Return takes the typed phrase into the choice and empties the field for the next
            // one.
            QTest::keyClick(typed, Qt::Key_Return);
            EXPECT_EQ(typed->text(), QString());
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QStringLiteral("加蛋 辣 "));
            control<QPushButton>(d, "suiButton13")->click();
            return d.ModalResult;
        });
        touch(grid, 1, 7);
        EXPECT_EQ(grid->model()->index(1, 7).data().toString(), QStringLiteral("加蛋 辣 "));
        // The grid shows new data after the write, yet the cashier's row must remain the current
        // one.
        EXPECT_EQ(grid->currentIndex().row(), 1);
        // The three lines add up to 40 + 44 + 40; only 加蛋 costs extra, the typed 辣 doesn't.
        EXPECT_EQ(control<QLabel>(f, "lblMoney")->text(), QStringLiteral("124"));

        // With double-click picking a single touch picks nothing; the add-on starts again from nothing.
        GintOrderMode = 1;
        // The dialog opens a second time on the same line and must start from the flavour just
        // stored.
        script.expectModal(QStringLiteral("tjkwfom"), [&](TForm& d) {
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QStringLiteral("加蛋 辣 "));
            auto* phrases = control<QTableWidget>(d, "grdkw");
            touch(phrases, 0, 1);
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QStringLiteral("加蛋 辣 "));
            touch(phrases, 0, 1, true);
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QStringLiteral("加蛋 辣 加辣 "));
            // Paging wraps: at the last row "下翻页" goes to the first, there "上翻页" to the last.
            phrases->setCurrentCell(0, 3);
            control<QPushButton>(d, "suiButton18")->click();
            EXPECT_EQ(phrases->currentColumn(), 0);
            control<QPushButton>(d, "suiButton17")->click();
            EXPECT_EQ(phrases->currentColumn(), 3);
            // Cleared, the line's add-on becomes what is picked after it.
            control<QPushButton>(d, "suiButton20")->click();
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QString());
            // The first touch is a single one and picks nothing in this mode; the double touch
            // picks 不要辣, which costs 0.
            touch(phrases, 0, 2);
            touch(phrases, 0, 2, true);
            EXPECT_EQ(control<QLabel>(d, "labkw")->text(), QStringLiteral("不要辣 "));
            control<QPushButton>(d, "suiButton13")->click();
            return d.ModalResult;
        });
        touch(grid, 1, 7);
        // The cola and the flavoured line are still unsent, so leaving the screen asks about them.
        // The answer false leaves without sending.
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    // Returns once the scripted handler has closed the screen, so the checks after it see the
    // final rows.
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    EXPECT_EQ(field(open, "Flavor"), QStringLiteral("不要辣 "));
    // The earlier add-on of 2 is replaced by the 0 of 不要辣, which brings Money back from 44 to 40.
    EXPECT_EQ(money(open, "bf2"), Currency());
    EXPECT_EQ(money(open, "Money"), *Currency::parse(u"40"));
    EXPECT_EQ(money(open, "PaidIn"), *Currency::parse(u"40"));
}

// Four lines mark the limits: two unsent ones that must change, a sent one on the same bill, and
// one on another bill.
TEST_P(FlavorRemarkTest, TheRemarkGoesOnTheUnsentOpenLinesOnly)
{
    NewLine first = dish(QStringLiteral("鱼香肉丝"));
    first.orderRemarks = QStringLiteral("旧的");
    const qint64 unsent = addBillLine(first);
    const qint64 unsentToo = addBillLine(dish(QStringLiteral("可乐")));
    const qint64 sent = addBillLine(dish(QStringLiteral("已下单"), 1));
    NewLine other = dish(QStringLiteral("别的单"));
    other.oddNumbers = QStringLiteral("01009");
    const qint64 otherBill = addBillLine(other);
    createForms();

    // The old remark, the picked phrase and the typed one, each followed by a blank. The
    // apostrophes of the kw phrase survive, while the one typed by hand is dropped; typed double
    // quotes and the backslash stay. The text thus also checks that such characters are stored
    // unchanged.
    const QString remark = QStringLiteral("旧的 不放'葱' \"少盐\"\\ ");
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        script.expectModal(QStringLiteral("zdbzfom"), [&](TForm& d) {
            // The screen stands on the first line.
            EXPECT_EQ(control<QLabel>(d, "labzdbz")->text(), QStringLiteral("旧的"));
            auto* phrases = control<QTableWidget>(d, "grdzdbz");
            // Touched twice on purpose: the phrase must appear in the remark only once.
            touch(phrases, 0, 3);
            touch(phrases, 0, 3);
            auto* typed = control<QLineEdit>(d, "edlsBz");
            QTest::keyClicks(typed, QStringLiteral("\"'"));
            typed->insert(QStringLiteral("少盐"));
            QTest::keyClicks(typed, QStringLiteral("\"\\"));
            control<QPushButton>(d, "blsBz")->click();
            EXPECT_EQ(control<QLabel>(d, "labzdbz")->text(), remark);
            control<QPushButton>(d, "suiButton13")->click();
            return d.ModalResult;
        });
        control<QPushButton>(f, "suiButton27")->click();
        // Row 1 is the cola, which had no remark before, so the grid must show the new text on
        // lines other than the current one.
        EXPECT_EQ(control<QTableView>(f, "dbgrdhDishes")->model()->index(1, 14).data().toString(), remark);
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    EXPECT_EQ(field(unsent, "OrderRemarks"), remark);
    EXPECT_EQ(field(unsentToo, "OrderRemarks"), remark);
    EXPECT_EQ(field(sent, "OrderRemarks"), QString());
    EXPECT_EQ(field(otherBill, "OrderRemarks"), QString());

    // Cleared and confirmed, the remark goes; the take-away screen's call reaches every open line.
    ASSERT_TRUE(WriteOrderRemarks(desk.strOddNumbers, QString(), true).ok());
    EXPECT_EQ(field(unsent, "OrderRemarks"), QString());
    ASSERT_TRUE(WriteOrderRemarks(desk.strOddNumbers, QStringLiteral("快"), false).ok());
    EXPECT_EQ(field(sent, "OrderRemarks"), QStringLiteral("快"));
    EXPECT_EQ(field(otherBill, "OrderRemarks"), QString());
}

// With no unsent line the remark button brings a notice in place of the remark dialog. Closing
// needs no confirmation here, since nothing is waiting to be sent.
TEST_P(FlavorRemarkTest, ABillSentWholeTakesNoRemark)
{
    const qint64 sent = addBillLine(dish(QStringLiteral("已下单"), 1));
    createForms();
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), OrderRemarkText::AllSent);
            return int(mrOk);
        });
        control<QPushButton>(f, "suiButton27")->click();
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    EXPECT_EQ(field(sent, "OrderRemarks"), QString());
}

// The take-away screen's call: its current line gives the start, every open line of its order gets the
// remark.
TEST_P(FlavorRemarkTest, TheTakeAwayScreenRemarksEveryOpenLine)
{
    // A minimal caller for the dialog: the current line is wherever the cursor of its query
    // stands, and reloads are merely counted, so its own rows aren't refreshed.
    struct TakeAway : TTakeAwayCaller
    {
        TQuery lines;
        int reloads = 0;
        qint64 CurrentLineKey() const override { return lines.fieldInteger(QStringLiteral("zj")); }
        TQuery* LinesQuery() override { return &lines; }
        void ReloadLines() override { ++reloads; }
    } caller;
    // Added first, so it gets row 0 in the query by zj; the cursor is then moved to row 1, the
    // line with 打包.
    const qint64 sent = addBillLine(dish(QStringLiteral("已下单"), 1));
    NewLine second = dish(QStringLiteral("可乐"));
    second.orderRemarks = QStringLiteral("打包");
    const qint64 unsent = addBillLine(second);
    caller.lines.setSql(QStringLiteral("select * from xsmx order by zj"));
    ASSERT_TRUE(caller.lines.open().ok());
    caller.lines.moveTo(1);
    CreateForm(zdbzfom);
    // The dialog works from these members, so they are set before ShowModal.
    zdbzfom->FstrOddNumbers = desk.strOddNumbers;
    zdbzfom->fboolIsTakeAway = true;
    zdbzfom->FfrmTakeAwayForzdbz = &caller;

    ScriptedResponder script;
    script.expectModal(QStringLiteral("zdbzfom"), [&](TForm& d) {
        EXPECT_EQ(control<QLabel>(d, "labzdbz")->text(), QStringLiteral("打包"));
        touch(control<QTableWidget>(d, "grdzdbz"), 0, 0);
        control<QPushButton>(d, "suiButton13")->click();
        return d.ModalResult;
    });
    EXPECT_EQ(zdbzfom->ShowModal(), int(mrOk));
    EXPECT_EQ(caller.reloads, 1);
    // The sent line had no remark of its own; it receives the current line's 打包 together with the
    // picked 加蛋, the same text as the unsent one.
    EXPECT_EQ(field(sent, "OrderRemarks"), QStringLiteral("打包 加蛋 "));
    EXPECT_EQ(field(unsent, "OrderRemarks"), QStringLiteral("打包 加蛋 "));
}

// TEST_P bodies run only once their suite is instantiated with parameters, so the tests above
// depend on this line.
PELLAGO_ON_BOTH_ENGINES(FlavorRemarkTest);

} // namespace
