/*
 * Checks the order-line grid of the account screen at two levels. Plain tests pass hand-built
 * lines to the rule functions that decide what a touch does, when the swap button shows and how a
 * cell is drawn. Database tests insert xsmx rows, open frmAccountDetails modally through a
 * ScriptedResponder, click grid cells and titles, and compare the stored ticks, the grid model and
 * the footer table. The modal screen holds the test until it closes, so the steps inside it run in
 * a callback, and a notice must be announced to the script before the click that raises it.
 */
#include "BillLineGrid.h"

#include "BillScreenFixture.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "wnAccountDetails.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

// With only a name given, this is an unsent, unticked dish of quantity 1 with nothing returned.
// The cases vary one or two values from there: SmallClass and PriceMode both "套餐" make the head of
// a set meal, PriceMode "套餐" with an empty SmallClass makes a component.
TGridLine gridLine(const char* name, const char* smallClass = "", const char* priceMode = "售价",
                   double number = 1, double bf1 = 0, int isOrder = 0, int isSelected = 0)
{
    TGridLine line;
    line.zj = 7;
    line.ProductName = QString::fromUtf8(name);
    line.ProductNo = QStringLiteral("01001");
    line.SmallClass = QString::fromUtf8(smallClass);
    line.PriceMode = QString::fromUtf8(priceMode);
    line.Number = number;
    line.bf1 = bf1;
    line.IsOrder = isOrder;
    line.IsSelected = isSelected;
    line.bs1 = QStringLiteral("L1");
    return line;
}

TEST(BillLineGridRulesTest, ATouchOnACellActsByTheLinesValues)
{
    using A = TGridAction;
    // The columns touched are 0 for the tick, 2 for the name, 4 for the quantity and 7 for the
    // flavour. The seconds are the time since the screen appeared: with 0 the touch does nothing,
    // even on a line that 1 second later would be ticked.
    const struct
    {
        const char* title;
        TGridLine line;
        int column;
        double seconds;
        A action;
        QString notice;
        // The tick value to store, so the opposite of the line's IsSelected: 1 for an unticked
        // line, 0 for a ticked one.
        int flag;
        bool swap; // the swap button follows the line afterwards
    } cases[] = {
        {"the same second as the screen", gridLine("鱼香肉丝"), 0, 0, A::None, {}, 0, false},
        {"a line without a name", gridLine("  "), 0, 1, A::None, {}, 0, false},
        {"tick a dish", gridLine("鱼香肉丝"), 0, 1, A::ToggleTick, {}, 1, true},
        {"untick a dish", gridLine("鱼香肉丝", "", "售价", 1, 0, 1, 1), 0, 1, A::ToggleTick, {}, 0, true},
        {"a set-meal component alone", gridLine("鱼香肉丝(套)", "", "套餐"), 0, 1, A::Notice,
         LineGridText::SetMealContent, 0, false},
        {"tick a set meal", gridLine("双人套餐", "套餐", "套餐"), 0, 1, A::TickSetMeal, {}, 1, true},
        {"untick a set meal",
         gridLine("双人套餐", "套餐", "套餐", 1, 0, 0, 1),
         0,
         1,
         A::TickSetMeal,
         {},
         0,
         true},
        {"flavour", gridLine("鱼香肉丝"), 7, 1, A::Flavor, {}, 0, true},
        {"quantity of an unsent dish",
         gridLine("鱼香肉丝", "", "售价", 3, 1),
         4,
         1,
         A::Quantity,
         {},
         0,
         true},
        {"quantity all returned", gridLine("鱼香肉丝", "", "售价", 3, 3), 4, 1, A::Notice,
         LineGridText::Returned, 0, false},
        {"quantity of a return line", gridLine("鱼香肉丝", "", "售价", -1, 0, 1), 4, 1, A::Notice,
         LineGridText::Returned, 0, false},
        {"quantity of a component", gridLine("鱼香肉丝(套)", "", "套餐"), 4, 1, A::Notice,
         LineGridText::SetMealQuantity, 0, false},
        {"quantity of a sent dish", gridLine("鱼香肉丝", "", "售价", 2, 0, 1), 4, 1, A::Notice,
         LineGridText::Sent, 0, false},
        {"quantity of an unsent set meal",
         gridLine("双人套餐", "套餐", "套餐"),
         4,
         1,
         A::Quantity,
         {},
         0,
         true},
        {"an unsent component's name", gridLine("鱼香肉丝(套)", "", "套餐"), 2, 1, A::None, {}, 0, true},
        {"a sent component's name",
         gridLine("鱼香肉丝(套)", "", "套餐", 1, 0, 1),
         2,
         1,
         A::None,
         {},
         0,
         true},
    };
    // For the quantity column the reasons to refuse differ by line: 3 ordered with 3 returned, or
    // a negative number, gives Returned; a component gives SetMealQuantity; a sent dish with 2
    // left gives Sent. The return line is also sent, yet must be told Returned, so that check has
    // to win over Sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const TGridTouch touch = DecideGridTouch(c.line, c.column, c.seconds);
        EXPECT_EQ(touch.action, c.action);
        EXPECT_EQ(touch.notice, c.notice);
        // The flag has a meaning only for the two tick actions; in the other rows of the table the
        // 0 is a filler and isn't compared.
        if (c.action == A::ToggleTick || c.action == A::TickSetMeal) {
            EXPECT_EQ(touch.tickFlag, c.flag);
        }
        // Touches answered with a notice or ignored for time or a blank name leave the button as
        // it was. A touch on a name has no action of its own but still updates it.
        EXPECT_EQ(touch.updateSwap, c.swap);
    }
    // The swap button: for an unsent set-meal component only.
    EXPECT_TRUE(SwapButtonShown(gridLine("鱼香肉丝(套)", "", "套餐")));
    // The same component once sent: IsOrder 1 is enough to hide the button. The two lines below
    // fail on the other condition, being no component.
    EXPECT_FALSE(SwapButtonShown(gridLine("鱼香肉丝(套)", "", "套餐", 1, 0, 1)));
    EXPECT_FALSE(SwapButtonShown(gridLine("双人套餐", "套餐", "套餐")));
    EXPECT_FALSE(SwapButtonShown(gridLine("鱼香肉丝")));
}

TEST(BillLineGridRulesTest, ALineIsDrawnByItsValues)
{
    // The arguments after the line are column, row, cell width and whether the row is selected.
    // The row counts from 0.
    const TGridLine plain = gridLine("鱼香肉丝");
    EXPECT_TRUE(LineCellLook(plain, 2, 0, 150, true).selectedFill);
    EXPECT_FALSE(LineCellLook(plain, 2, 0, 150, false).selectedFill);
    // A name of spaces counts as no name, so even a selected row stays unfilled.
    EXPECT_FALSE(LineCellLook(gridLine(" "), 2, 0, 150, true).selectedFill);
    EXPECT_EQ(LineCellLook(plain, 2, 0, 150, false).ink, TLineInk::Default);
    // Red marks a line returned in part, here 1 of 3; green marks a line whose own number is
    // negative, which is a return line.
    EXPECT_EQ(LineCellLook(gridLine("鱼香肉丝", "", "售价", 3, 1), 2, 0, 150, false).ink, TLineInk::Red);
    EXPECT_EQ(LineCellLook(gridLine("鱼香肉丝", "", "售价", -1), 2, 0, 150, false).ink, TLineInk::Green);
    EXPECT_TRUE(LineCellLook(plain, 0, 0, 35, false).tickBox);
    // Rows without a name get no tick box, matching the touch rule that ignores them.
    EXPECT_FALSE(LineCellLook(gridLine(""), 0, 0, 35, false).tickBox);

    // Row 4 is shown as position 5. The x offset depends on the cell width: a width of 30 gives
    // 15.
    const TCellLook position = LineCellLook(plain, 1, 4, 30, false);
    EXPECT_EQ(position.drawn, QStringLiteral("5"));
    EXPECT_EQ(position.offset, QPoint(15, 2));
    const TCellLook unsent = LineCellLook(plain, 3, 0, 90, false);
    EXPECT_EQ(unsent.drawn, QStringLiteral("未下"));
    EXPECT_EQ(unsent.offset, QPoint(28, 2));
    // The sent text is checked at a width of 40 instead of 90, and the x offset falls from 28 to
    // 8; the y offset stays 2.
    const TCellLook sent = LineCellLook(gridLine("鱼香肉丝", "", "售价", 1, 0, 1), 3, 0, 40, false);
    EXPECT_EQ(sent.drawn, QStringLiteral("下单"));
    EXPECT_EQ(sent.offset, QPoint(8, 2));
    const TCellLook flavour = LineCellLook(plain, 7, 0, 120, false);
    EXPECT_EQ(flavour.drawn, QStringLiteral("点击添加"));
    EXPECT_EQ(flavour.offset, QPoint(18, 2));
    TGridLine withFlavour = plain;
    // Once a flavour is there, the look supplies no text of its own for the cell, so the prompt to
    // add one must vanish.
    withFlavour.Flavor = QStringLiteral("加辣 ");
    EXPECT_TRUE(LineCellLook(withFlavour, 7, 0, 120, false).drawn.isEmpty());
    EXPECT_TRUE(LineCellLook(gridLine(""), 3, 0, 90, false).drawn.isEmpty());
}

class BillLineGridTest : public BillScreenDbTest
{
protected:
    // The form is held in a global pointer that outlives the test. It is deleted before the base
    // fixture is torn down and set to null so that the next test doesn't meet a dangling pointer;
    // deleting null is harmless when a test never opened the screen.
    void TearDown() override
    {
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        GboolUploading = false;
        BillScreenDbTest::TearDown();
    }

    // Inserts one unticked line and returns its key, or 0 after a recorded failure. An empty
    // oddNumbers means the desk's own bill; another number puts the line on a different bill of
    // the same desk.
    qint64 add(const QString& name, const char* price, double number, int isOrder, int orderTimes = 1,
               const QString& smallClass = {}, const QString& priceMode = QStringLiteral("售价"),
               const QString& bs1 = {}, const QString& oddNumbers = {}, int checkout = 0)
    {
        // Money and PaidIn both get price × number, so the lines carry no discount: "20.5" × 2
        // stores 41 in each.
        const Currency money = Currency::parse(QString::fromLatin1(price))->times(number);
        auto key = InsertReturningKey(
            QStringLiteral(
                "insert into xsmx (SerialNumber, OddNumbers, WaterNo, ProductNo, ProductName, Price, "
                "Number, Money, PaidIn, Flag, PriceMode, SmallClass, bs1, Checkout, IsOrder, "
                "IsSelected, OrderTimes) values (?, ?, 5, '01001', ?, ?, ?, ?, ?, '点菜', ?, ?, ?, ?, "
                "?, 0, ?) returning zj"),
            {desk.strSerialNumber, oddNumbers.isEmpty() ? desk.strOddNumbers : oddNumbers, name,
             Currency::parse(QString::fromLatin1(price))->toDbValue(), number, money.toDbValue(),
             money.toDbValue(), priceMode, smallClass, bs1, checkout, isOrder, orderTimes});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key ? key.value() : 0;
    }
    // Reads the ticks from the stored lines, not from the grid, so a test sees what a touch really
    // wrote. Lines of other bills on the desk are in the list too.
    QList<int> ticks()
    {
        QList<int> result;
        for (auto q = lines(); !q->eof(); q->next())
            result.append(q->fieldInteger(QStringLiteral("IsSelected")));
        return result;
    }
    // Finds a child by its object name, so the names passed here must match those set on the form.
    // The check is non-fatal and a missing child comes back as null.
    template <typename T> static T* control(TForm& form, const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void touch(QTableView* grid, int row, int column)
    {
        // visualRect is given in viewport coordinates, so the click must go to the viewport and
        // not to the table itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    static void touchTitle(QTableView* grid)
    {
        QHeaderView* titles = grid->horizontalHeader();
        // Clicks the middle of the first title. The position is taken from the header's viewport,
        // which allows for scrolling.
        QTest::mouseClick(
            titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(0) + titles->sectionSize(0) / 2, titles->height() / 2));
    }
    static QString title(QTableView* grid) { return grid->model()->headerData(0, Qt::Horizontal).toString(); }
    // Shows the screen; inside it a second has passed since it appeared.
    void onScreen(ScriptedResponder& script, const std::function<void(TfrmAccountDetails&, QTableView*)>& act)
    {
        CreateForm(frmAccountDetails);
        // The callback must be registered before ShowForDesk, which runs the modal screen and
        // comes back only after it has closed.
        script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
            auto& screen = static_cast<TfrmAccountDetails&>(f);
            // Puts the time of showing one second back. Without this a touch would fall in the
            // same second as the screen and be ignored, as the first case of the touch rules
            // shows.
            screen.FintShowTime -= 1;
            act(screen, control<QTableView>(f, "dbgrdhDishes"));
            // The flag has to be set before the button is clicked, since the click is what ends
            // the screen. ModalResult is read afterwards, when the click has left its value.
            boolNoCheck(screen);
            screen.suiButton1->click();
            return f.ModalResult;
        });
        frmAccountDetails->ShowForDesk(&desk, nullptr);
    }
    static void boolNoCheck(TfrmAccountDetails& screen) { screen.boolNoCheckForClose = true; }
};

TEST_P(BillLineGridTest, ASetMealIsTickedWholeAndItsComponentsNotAlone)
{
    // The grid rows follow the order of insertion: 0 is a sent dish, 1 the head of the set meal, 2
    // and 3 its components. The shared bs1 ties the last three together.
    add(QStringLiteral("可乐"), "5", 1, 1);
    add(QStringLiteral("双人套餐"), "88", 1, 0, 1, QStringLiteral("套餐"), QStringLiteral("套餐"),
        QStringLiteral("L20261226001"));
    add(QStringLiteral("鱼香肉丝(套)"), "0", 1, 0, 1, {}, QStringLiteral("套餐"),
        QStringLiteral("L20261226001"));
    add(QStringLiteral("米饭(套)"), "0", 2, 0, 1, {}, QStringLiteral("套餐"), QStringLiteral("L20261226001"));
    ScriptedResponder script;
    onScreen(script, [&](TfrmAccountDetails& screen, QTableView* grid) {
        touch(grid, 1, 0);
        // The extra parentheses keep the macro from splitting the braced list at its commas. The
        // touch on the head ticked its components too, while the dish in row 0 stayed as it was.
        EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 1}));
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(grid->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_FALSE(screen.tcgh->isVisibleTo(&screen));
        // The notice is modal, so its answer must be waiting before the touch. The label is
        // compared inside the callback because the form is there only while it is shown.
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), LineGridText::SetMealContent);
            return int(mrOk);
        });
        touch(grid, 3, 0);
        // The refused touch may not untick the component either: a set is ticked or unticked only
        // through its head.
        EXPECT_EQ(ticks(), (QList<int>{0, 1, 1, 1}));
        // A touch on the unsent component's name shows the swap button.
        touch(grid, 3, 2);
        EXPECT_TRUE(screen.tcgh->isVisibleTo(&screen));
        touch(grid, 1, 0);
        EXPECT_EQ(ticks(), (QList<int>{0, 0, 0, 0}));
        // This touch checks two things at once: a dish is ticked without the set, and the swap
        // button left over from the component goes away, because the touched line is now a sent
        // dish.
        touch(grid, 0, 0);
        EXPECT_EQ(ticks(), (QList<int>{1, 0, 0, 0}));
        EXPECT_FALSE(screen.tcgh->isVisibleTo(&screen));
        // The quantity of the sent dish and of the component stay.
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), LineGridText::Sent);
            return int(mrOk);
        });
        touch(grid, 0, 4);
        script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
            EXPECT_EQ(control<QLabel>(notice, "dh")->text(), LineGridText::SetMealQuantity);
            return int(mrOk);
        });
        touch(grid, 2, 4);
    });
}

TEST_P(BillLineGridTest, TheTitleTicksAllLinesThenUnticksThem)
{
    // The lines alternate between unsent and sent, so the title has to tick them regardless of
    // IsOrder.
    for (int n = 0; n < 5; ++n)
        add(QStringLiteral("菜%1").arg(n), "10", 1, n % 2);
    // A line on another bill of the same desk. It is the sixth entry of ticks() and must stay 0
    // throughout.
    const qint64 other =
        add(QStringLiteral("别桌"), "10", 1, 0, 1, {}, QStringLiteral("售价"), {}, QStringLiteral("09999"));
    ScriptedResponder script;
    onScreen(script, [&](TfrmAccountDetails&, QTableView* grid) {
        EXPECT_EQ(title(grid), LineGridText::TickAll);
        touchTitle(grid);
        EXPECT_EQ(title(grid), LineGridText::UntickAll);
        EXPECT_EQ(ticks(), (QList<int>{1, 1, 1, 1, 1, 0}));
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(grid->model()->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        touchTitle(grid);
        EXPECT_EQ(title(grid), LineGridText::TickAll);
        // Round brackets make a list of six zeros; braces would make the two values 6 and 0.
        EXPECT_EQ(ticks(), (QList<int>(6, 0)));
        // Another title does nothing.
        QHeaderView* titles = grid->horizontalHeader();
        // Clicks five pixels into the title of column 2, which has no tick function.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
        EXPECT_EQ(ticks(), (QList<int>(6, 0)));
    });
    EXPECT_EQ(
        count(QStringLiteral("select count(*) as n from xsmx where zj = ? and IsSelected = 0"), {other}), 1);
    // Opened again with a ticked line, the title offers to untick.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsSelected = 1 where ProductName = ?"),
                        {QStringLiteral("菜2")}));
    ScriptedResponder again;
    onScreen(again,
             [&](TfrmAccountDetails&, QTableView* grid) { EXPECT_EQ(title(grid), LineGridText::UntickAll); });
}

TEST_P(BillLineGridTest, TheFootersCountAndSumTheLinesAndEveryColumnIsInView)
{
    // The expected sums are 2 + 3 − 1 = 4 for the quantity and 41 + 9.9 − 20.5 = 30.4 for the
    // money. The return line lowers both but still counts as a record, giving 3.
    add(QStringLiteral("鱼香肉丝"), "20.5", 2, 1);
    add(QStringLiteral("可乐"), "3.3", 3, 0);
    add(QStringLiteral("退鱼香肉丝"), "20.5", -1, 1);
    ScriptedResponder script;
    onScreen(script, [&](TfrmAccountDetails& screen, QTableView* grid) {
        auto* footer = control<QTableWidget>(screen, "dbgrdhDishesFooter");
        // Fetches the footer item anew on each call, so the same lambda shows the new text after a
        // reload.
        const auto at = [&](int column) { return footer->item(0, column)->text(); };
        EXPECT_EQ(at(0), QStringLiteral("记录数"));
        EXPECT_EQ(at(2), QStringLiteral("3"));
        EXPECT_EQ(at(4), QStringLiteral("4"));
        EXPECT_EQ(at(6), QStringLiteral("30.4"));
        // Columns 6 and 8 agree because add() stores the same amount as Money and PaidIn. Column 5
        // has no footer text.
        EXPECT_EQ(at(8), QStringLiteral("30.4"));
        EXPECT_EQ(at(5), QString());
        EXPECT_EQ(grid->font().pixelSize(), 16);
        EXPECT_EQ(grid->font().family(), QStringLiteral("Noto Sans CJK SC"));
        EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("下单"));
        EXPECT_EQ(grid->model()->index(1, 7).data().toString(), QStringLiteral("点击添加"));
        // The touched line is drawn orange.
        touch(grid, 0, 2);
        const QImage drawn = grid->viewport()->grab().toImage();
        const QRect nameCell = grid->visualRect(grid->model()->index(0, 2));
        // The colour is taken three pixels in from the cell's corner, away from the middle of the
        // cell, where a glyph could give another colour.
        EXPECT_EQ(drawn.pixelColor(nameCell.left() + 3, nameCell.top() + 3), QColor(255, 147, 58));

        screen.placeScreen(QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768));
        // Lets pending resize and layout events run before the column widths are read.
        QCoreApplication::processEvents();
        for (int column = 0; column < LineGridColumn::Count; ++column) {
            if (grid->isColumnHidden(column))
                continue;
            SCOPED_TRACE(column);
            EXPECT_GE(grid->columnWidth(column), 24);
            // The right edge of each visible column must lie within the viewport, so none needs
            // scrolling at this screen size.
            EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column),
                      grid->viewport()->width());
            // The footer is a table of its own, so its widths have to be kept equal to the grid's
            // or the sums stand under the wrong columns.
            EXPECT_EQ(footer->columnWidth(column), grid->columnWidth(column));
        }
        // A tick reloads the footers with the lines.
        add(QStringLiteral("米饭"), "2", 1, 0);
        // The new line went straight into the database, so the screen learns of it only through
        // the reload after this tick: 3 + 1 = 4 records and 30.4 + 2 = 32.4.
        touch(grid, 1, 0);
        EXPECT_EQ(at(2), QStringLiteral("4"));
        EXPECT_EQ(at(6), QStringLiteral("32.4"));
    });
}

TEST_P(BillLineGridTest, TheSummaryListsThePaidInOfEveryPlacing)
{
    // The first placing sums to 100 + 20 = 120, with the settled line included; the second to 40 −
    // 4.5 = 35.5, with the return taken off. The 7 of the other bill must not appear.
    add(QStringLiteral("鱼香肉丝"), "100", 1, 1, 1);
    add(QStringLiteral("可乐"), "20", 1, 1, 1, {}, QStringLiteral("售价"), {}, {}, 1);
    add(QStringLiteral("米饭"), "40", 1, 1, 2);
    add(QStringLiteral("退米饭"), "4.5", -1, 1, 2);
    add(QStringLiteral("别的单"), "7", 1, 1, 1, {}, QStringLiteral("售价"), {}, QStringLiteral("09999"));
    // Asked before the screen is opened, while the settled and the open lines still share the bill
    // number.
    auto summary = OrderTimesSummary(desk.strOddNumbers);
    ASSERT_TRUE(summary.ok()) << summary.message().toStdString();
    EXPECT_EQ(summary.value(), QStringLiteral("点菜金额分次汇总:\r第1点菜金额:120\r第2点菜金额:35.5\r"));

    ScriptedResponder script;
    onScreen(script, [&](TfrmAccountDetails& screen, QTableView* grid) {
        // (Opening the screen moves the open lines to a new bill number, away from the settled line.)
        script.expect(Dialogs::Kind::Information, QStringLiteral("第2点菜金额:35.5\r"));
        QAction* menu = screen.findChild<QAction*>(QStringLiteral("N1"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->text(), QStringLiteral("分次汇总"));
        // The action must be attached to the grid as well as exist on the form, since that is how
        // the grid can offer it in a menu.
        EXPECT_TRUE(grid->actions().contains(menu));
        menu->trigger();
    });
    // Exactly one message was shown during the whole showing.
    EXPECT_EQ(script.shownCaptions, QStringList{QStringLiteral("系统信息")});
}

} // namespace

// TEST_P cases run only for the parameters an instantiation supplies; the two plain rule tests at
// the top don't depend on it.
PELLAGO_ON_BOTH_ENGINES(BillLineGridTest);
