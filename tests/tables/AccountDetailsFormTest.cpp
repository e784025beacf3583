/*
 * Drives the bill screen as a cashier would, with simulated clicks and key presses against a
 * database, then checks the stored lines, payments and table state. Each screen test seeds its
 * rows, scripts a handler for the modal form together with the message boxes it expects, and only
 * then calls ShowForDesk; the handler runs while the form is up, and the form has to be closed
 * when it returns. The desk record and the global flags are shared with the form, so tests look at
 * them again after the call. The column and window arithmetic is tested apart, without form or
 * database.
 */
#include "wnAccountDetails.h"

#include "BillScreenFixture.h"
#include "BillScreenLayout.h"
#include "Clock.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "jichengfrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTest>

#include <numeric>

namespace {

// Adds one set meal to the base fixture's data and owns the global form for the length of one
// test.
class AccountDetailsFormTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before more rows are written and the form is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The meal costs 58 and has one component, 01002; ordering the meal later gives two lines,
        // 双人套餐 and 鱼香肉丝(套).
        addSetMeal(QStringLiteral("T01"), QStringLiteral("双人套餐"), "58");
        addComponent(QStringLiteral("T01"), QStringLiteral("01002"), 1, "1", QStringLiteral("1"));
        CreateForm(frmAccountDetails);
    }
    void TearDown() override
    {
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        // The form holds this flag while it is shown, so a test that ends early must not leave it
        // set for the next one.
        GboolUploading = false;
        BillScreenDbTest::TearDown();
    }

    template <typename T> static T* control(TForm& form, const char* name)
    {
        // findChild looks through all levels below the form by object name and type, so a right
        // name with a wrong T is not found either. The failure is recorded with the name, and the
        // caller still gets the null pointer.
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(TForm& form, const char* name) { return control<QLabel>(form, name)->text(); }
    // A touch on the tile at index, as the cashier's finger gives it.
    static void touch(QTableWidget* grid, int index)
    {
        // The grid has four tiles to a row: index 5 is row 1, column 1. visualRect answers in
        // viewport coordinates, so the click goes to the viewport and not to the grid.
        const QRect tile = grid->visualRect(grid->model()->index(index / 4, index % 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    }
    QStringList openNames()
    {
        QStringList names;
        // Settled lines are left out, so a bill settled earlier on the same table does not show up
        // among the names.
        auto rows = lines(QStringLiteral("Checkout = 0"));
        for (rows->first(); !rows->eof(); rows->next())
            names.append(rows->fieldString(QStringLiteral("ProductName")));
        return names;
    }
};

TEST_P(AccountDetailsFormTest, ACashierOrdersFromTheCatalogueAndBySearch)
{
    // The previous bill of the table was settled but not cleared; one payment is entered but not settled.
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("上一单"), "50", 1, 1, 5);
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("加菜"), "8", 1, 0, 5);
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update zzgl set Flag = 4, Status = '结账' where SerialNumber = '0100'")));
    // The desk record must say the same as the row just updated, because the form is handed this
    // record and not the row.
    desk.intFlag = DeskState::Settled;
    desk.strStatus = DeskState::statusText(DeskState::Settled);
    addPayment(QStringLiteral("01006"), 0);
    addPayment(QStringLiteral("01006"), 1);
    // With this set, the test expects the bill's total in jichengfom's Edit1 as well, with two
    // decimals: 8 on the label is 8.00 there.
    GintGuXinExport = 1;
    CreateForm(jichengfom);

    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        EXPECT_TRUE(GboolUploading);
        EXPECT_TRUE(GboolCheckoutDialogOpen);
        // The trailing spaces belong to the label texts and are compared too.
        EXPECT_EQ(text(f, "lblDeskNo"), QStringLiteral("0100|大厅一      "));
        EXPECT_EQ(text(f, "lblOddNumbers"), QStringLiteral("01006 "));
        EXPECT_EQ(text(f, "lblGuestNumber"), QStringLiteral("4   "));
        // Only the open line counts: the settled one of 50 stays out of the total.
        EXPECT_EQ(text(f, "lblMoney"), QStringLiteral("8"));
        EXPECT_EQ(jichengfom->Edit1->text(), QStringLiteral("8.00"));
        EXPECT_EQ(f.height(), 544);

        auto* dishes = control<QTableWidget>(f, "grdsp");
        auto* search = control<QLineEdit>(f, "edtcx");
        // The touch that opened the screen orders nothing.
        EXPECT_FALSE(dishes->isEnabled());
        touch(dishes, 0);
        EXPECT_EQ(openNames(), QStringList{QStringLiteral("加菜")});
        // qWaitFor runs the event loop, which lets the form's delayed enabling happen; a plain
        // sleep would block it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dishes->isEnabled(); }, 2000));
        EXPECT_TRUE(control<QPushButton>(f, "suiButton52")->isEnabled());

        touch(dishes, 1); // 鱼香肉丝 of the first class
        // The letters are the pinyin initials of 宫保鸡丁; Return then orders the first tile found.
        QTest::keyClicks(search, QStringLiteral("gbjd"));
        EXPECT_EQ(dishes->item(0, 0)->text(), QStringLiteral("宫保鸡丁\n01001\n12.5元"));
        QTest::keyClick(search, Qt::Key_Return);

        control<QPushButton>(f, "btc")->click();
        EXPECT_EQ(control<QPushButton>(f, "btc")->text(), QStringLiteral("隐藏套餐"));
        EXPECT_TRUE(control<QTableWidget>(f, "grddl")->isHidden());
        search->clear();
        search->setText(QStringLiteral("双人")); // typed through the input method
        // setText sends no key event, so the End key supplies one without changing the text.
        QTest::keyClick(search, Qt::Key_End);
        touch(control<QTableWidget>(f, "grdtc"), 0);
        control<QPushButton>(f, "btc")->click();
        EXPECT_EQ(control<QPushButton>(f, "btc")->text(), QStringLiteral("显示套餐"));

        search->clear();
        // As an SQL pattern, % would match every dish. No rows means that it is searched for as an
        // ordinary character.
        QTest::keyClicks(search, QStringLiteral("%"));
        EXPECT_EQ(dishes->rowCount(), 0);
        QTest::keyClick(search, Qt::Key_Return); // nothing found, nothing added

        // 8 was open before, 12.5 came with 宫保鸡丁 and 58 with the set meal; the remaining 32 belong
        // to 鱼香肉丝 and the meal's component.
        EXPECT_EQ(text(f, "lblMoney"), QStringLiteral("110.5"));
        EXPECT_EQ(text(f, "lblDishesNum"), QStringLiteral("5"));
        EXPECT_EQ(jichengfom->Edit1->text(), QStringLiteral("110.50"));
        EXPECT_EQ(control<QLineEdit>(f, "Edsl")->text(), QStringLiteral("1"));
        EXPECT_EQ(control<QTableView>(f, "dbgrdhDishes")->model()->rowCount(), 5);
        control<QPushButton>(f, "suiButton1")->click(); // 返回
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // Raised by the 返回 click inside the handler. The answer no closes the screen and keeps the
    // lines on the bill without placing them.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    EXPECT_EQ(openNames(),
              (QStringList{QStringLiteral("加菜"), QStringLiteral("鱼香肉丝"), QStringLiteral("宫保鸡丁"),
                           QStringLiteral("双人套餐"), QStringLiteral("鱼香肉丝(套)")}));
    auto fresh = lines(QStringLiteral("ProductName = ?"), {QStringLiteral("宫保鸡丁")});
    EXPECT_EQ(fresh->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("01006"));
    EXPECT_EQ(fresh->fieldInteger(QStringLiteral("OrderTimes")), 1);
    // Two payments were seeded and one is left: closing drops the one that was entered but not
    // settled.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd where OddNumbers = '01006'"), {}), 1);
    // Settled, then ordered again: the table is occupied once more.
    EXPECT_EQ(desk.intFlag, DeskState::Occupied);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from zzgl where Flag = 1 and Status = '占用'"), {}),
              1);
    EXPECT_FALSE(GboolUploading);
    EXPECT_FALSE(GboolCheckoutDialogOpen);
    // TearDown deletes the bill screen only, so this form has to go here and its global pointer
    // with it.
    delete jichengfom;
    jichengfom = nullptr;
}

TEST_P(AccountDetailsFormTest, WithAnotherOrderModeTouchesAddNothing)
{
    // The touch below comes after the grid is enabled, so it is the order mode, and not the
    // start-up delay, that keeps it from adding a line.
    GintOrderMode = 1;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        auto* dishes = control<QTableWidget>(f, "grdsp");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dishes->isEnabled(); }, 2000));
        touch(dishes, 0);
        EXPECT_TRUE(openNames().isEmpty());
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    // With no line on the bill there is nothing unsent, so closing asks no question.
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

// The screen covers the main window's area inside the screen; at the tills' screen sizes every column of its
// line grid lies in view, and so does the catalogue.
TEST_P(AccountDetailsFormTest, EveryLineColumnIsInViewAtTheTillsScreenSizes)
{
    for (int i = 0; i < 3; ++i)
        addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("宫保鸡丁"), "12.5", 1, 0, 5);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        auto& screen = static_cast<TfrmAccountDetails&>(f);
        auto* grid = control<QTableView>(f, "dbgrdhDishes");
        const struct
        {
            QRect mainWindow;
            QRect screen;
        } sizes[] = {
            {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},
            {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
            // A main window wider than its screen: the bill screen stays on the screen.
            {QRect(0, 0, 1290, 768), QRect(0, 0, 1024, 768)},
        };
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.screen.width());
            screen.placeScreen(size.mainWindow, size.screen);
            // Resizing posts layout work; it has to be done before positions and widths are read.
            QCoreApplication::processEvents();
            // (The offscreen windows keep their own frame offset; the size is the area's.)
            EXPECT_EQ(f.size(), size.mainWindow.intersected(size.screen).size());
            // A layout that needs more than the given width would push the window wider than its
            // area.
            EXPECT_LE(f.layout()->minimumSize().width(), f.width());
            const QRect catalogue(control<QWidget>(f, "pnlrightB")->mapTo(&f, QPoint(0, 0)),
                                  control<QWidget>(f, "pnlrightB")->size());
            EXPECT_TRUE(f.rect().contains(catalogue));
            EXPECT_EQ(grid->model()->rowCount(), 3);
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                // A hidden column has width 0 and would fail the least width of 24 below.
                if (grid->isColumnHidden(column))
                    continue;
                SCOPED_TRACE(grid->model()->headerData(column, Qt::Horizontal).toString().toStdString());
                const int left = grid->columnViewportPosition(column);
                EXPECT_GE(left, 0);
                EXPECT_GE(grid->columnWidth(column), 24);
                EXPECT_LE(left + grid->columnWidth(column), grid->viewport()->width());
            }
            // A maximum of 0 means the grid has nothing to scroll to sideways.
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        }
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
}

TEST(BillScreenLayoutTest, ColumnsKeepTheirWidthsWhereTheyFitAndShrinkTowardTheirLeastWhereNot)
{
    // The designed widths add up to 455 and the least ones to 214, so 500, 300 and 107 reach the
    // three cases: room to spare, shrinking, and less than the least. The 0 is a column without
    // width and must stay so.
    const QList<int> designed{35, 0, 150, 50, 40, 180};
    // At 500 the spare 45 go to the last column, 180 + 45 = 225.
    const QList<int> least{28, 0, 72, 36, 34, 44};
    // Room to spare: the last column takes it.
    EXPECT_EQ(FitColumnWidths(designed, least, 500), (QList<int>{35, 0, 150, 50, 40, 225}));
    // Too narrow: every column keeps its least width, the wide ones give up room, the total is the viewport.
    const QList<int> narrow = FitColumnWidths(designed, least, 300);
    EXPECT_EQ(std::accumulate(narrow.begin(), narrow.end(), 0), 300);
    for (int i = 0; i < designed.size(); ++i)
        EXPECT_GE(narrow[i], least[i]) << i;
    // The last column can give 180 - 44 = 136, the third only 150 - 72 = 78.
    EXPECT_GT(designed[5] - narrow[5], designed[2] - narrow[2]); // the widest gives up most
    // Not even the least widths fit: they shrink alike, still side by side in the viewport.
    const QList<int> tiny = FitColumnWidths(designed, least, 107);
    EXPECT_EQ(std::accumulate(tiny.begin(), tiny.end(), 0), 107);
    // 107 is half of 214, so the least width 72 becomes 36.
    EXPECT_EQ(tiny[2], 36);
    // Without a main window: 1024 wide, as tall as asked, centred on the screen.
    EXPECT_EQ(BillScreenArea(QRect(), QRect(0, 0, 1366, 768), 544), QRect(171, 112, 1024, 544));
}

// The checkout, whose dialog is still to come, tells the cashier so; the name cell opens nothing.
TEST_P(AccountDetailsFormTest, ControlsWhoseDialogsAreNotBuiltSaySo)
{
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("宫保鸡丁"), "12.5", 1, 0, 5);
    // With the line already placed, closing asks nothing about unsent lines, and the checkout
    // notice stays the only box.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsOrder = 1")));
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        auto* grid = control<QTableView>(f, "dbgrdhDishes");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return control<QPushButton>(f, "suiButton52")->isEnabled(); }, 2000));
        static_cast<TfrmAccountDetails&>(f).FintShowTime -= 1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 2)).center());
        // Scripted only after the click on the name cell, so that a box opened by that click has
        // no expectation to use up.
        script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
        control<QPushButton>(f, "btnCheckOutok")->click();
        EXPECT_TRUE(f.isVisible());
        control<QPushButton>(f, "suiButton1")->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    EXPECT_EQ(script.shownTexts, QStringList{FunctionNotOpenText});
}

TEST_P(AccountDetailsFormTest, OpenedForACheckoutItClosesItselfWithoutTheChecks)
{
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("未下单"), "8", 1, 0, 5);
    // The line must be unsent for the question about placing to come up.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsOrder = 0, Flag = '点菜'")));
    addPayment(desk.strOddNumbers, 0);
    GintIsKitchenPrint = 0;
    GintPrintMemuCopy = 0;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        // The handler presses nothing; the form has to hide itself while the event loop runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 2000));
        return f.ModalResult;
    });
    // "结账" places the unsent line first; the checkout it goes to at once is not open yet; closing asks
    // nothing.
    script.expect(Dialogs::Kind::Confirm, BillScreenText::UnsentLinesQuestion, true);
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    frmAccountDetails->ShowForDesk(&desk, nullptr, TBillScreenMode::CheckoutFromBoard);
    EXPECT_EQ(script.shownTexts, (QStringList{BillScreenText::UnsentLinesQuestion, FunctionNotOpenText}));
    // The answer yes placed the line, so no unsent one is left.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where IsOrder = 0"), {}), 0);
    EXPECT_TRUE(frmAccountDetails->boolNoCheckForClose);
    EXPECT_FALSE(GboolCheckoutFromBoard);
    EXPECT_FALSE(GboolUploading);
    // Here the unsettled payment survives, unlike after an ordinary close, because the closing
    // checks are skipped.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from fkd"), {}), 1);
}

// TEST_P bodies run only through an instantiation, which this line supplies; the layout test is a
// plain TEST and does not need it.
PELLAGO_ON_BOTH_ENGINES(AccountDetailsFormTest);

} // namespace
