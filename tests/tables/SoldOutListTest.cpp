/*
 * Checks the list of sold-out dishes: marking a dish through the picker, deleting marks, and the
 * refusal of a marked dish when it is ordered. It also covers the picker's class tree and search.
 * The list window opens the picker, the picker's choice writes a row into gqsp, and adding a dish
 * to a bill looks at that row. GstrDishPickMode tells the picker what a choice is for, and
 * GintCategoryClass sets how many class levels the tree has. Both have to be set before the picker
 * is shown, and scripted answers registered before the call that opens their window.
 */
#include "gqspfrm.h"
#include "spxzfrm.h"

#include "BillScreen.h"
#include "BillScreenFixture.h"
#include "DishPicker.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "SoldOutList.h"
#include "dhkxzfrm.h"

#include <QTest>

namespace {

// The shop of the bill screen (today 2024-03-02) with the list, the picker and the shared question created as
// the start-up block creates them.
class SoldOutListTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so without
        // this check the forms would be created on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set again for every test, because the class tree test leaves it at 3.
        GintCategoryClass = 1;
        CreateForm(dhkxzfom);
        CreateForm(gqspfom);
        CreateForm(spxzfom);
    }
    // Deletes the forms in the reverse order of their creation and clears the globals, so that no
    // later code finds a pointer to a deleted form.
    void TearDown() override
    {
        for (TForm* f : std::initializer_list<TForm*>{spxzfom, gqspfom, dhkxzfom})
            delete f;
        spxzfom = nullptr;
        gqspfom = nullptr;
        dhkxzfom = nullptr;
        BillScreenDbTest::TearDown();
    }

    // Writes the row directly, which allows days other than today. Name and unit are copied from
    // sp, so the number must exist there: otherwise the select yields no row and nothing is
    // marked.
    void mark(const char* productNo, const char* day)
    {
        ASSERT_TRUE(
            ExecSql(QStringLiteral("insert into gqsp (ProductNo, ProductName, Unit, StartTime) "
                                   "select ProductNo, ProductName, Unit, ? from sp where ProductNo = ?"),
                    {QString::fromLatin1(day), QString::fromLatin1(productNo)}));
    }
    // Reads the table and not the grid, so it also shows marks the list leaves out. Each entry
    // looks like "01002 2024-03-03", sorted by number to compare in a fixed order.
    QStringList marks()
    {
        auto rows = query(QStringLiteral("select ProductNo, StartTime from gqsp order by ProductNo"));
        QStringList all;
        for (rows->first(); !rows->eof(); rows->next())
            all.append(rows->fieldString(QStringLiteral("ProductNo")) + u' ' +
                       rows->fieldString(QStringLiteral("StartTime")));
        return all;
    }
    // Expects an item in every cell of the column; a grid without rows gives an empty list.
    static QStringList column(const QTableWidget* grid, int c)
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts.append(grid->item(row, c)->text());
        return texts;
    }
    // Flattens the tree, parents before children, with one dash per level: 热菜, then -川菜, then
    // --麻辣. One list comparison so covers names, order and nesting.
    static QStringList shape(const QList<TDishClassNode>& nodes, const QString& indent = {})
    {
        QStringList lines;
        for (const TDishClassNode& node : nodes) {
            lines.append(indent + node.Text);
            lines += shape(node.Children, indent + u'-');
        }
        return lines;
    }
    // Answers the picker: search for the text, choose the first dish found.
    static std::function<int(TForm&)> choose(const QString& search)
    {
        // The text is captured by value, as the function is kept and run later. If the choice is
        // refused the picker stays open, and the caller has to close it.
        return [search](TForm& f) {
            auto& picker = static_cast<Tspxzfom&>(f);
            picker.edtcx->setText(search);
            QTest::keyClick(picker.edtcx, Qt::Key_Return);
            picker.bxz->click();
            return f.ModalResult;
        };
    }
    // Takes the way a sale takes: prepare the bill, read the dish, add one portion. The first
    // refusal on that way is returned, so a test can compare its message.
    Result orderFromCatalogue(const QString& productNo)
    {
        auto bill = PrepareBillContext(desk);
        if (!bill)
            return bill.result();
        TQuery row(QStringLiteral("select * from sp where ProductNo = ?"), {productNo});
        EXPECT_TRUE(row.open().ok());
        return AddDishToBill(bill.value(), DishFromQuery(row), 1, QStringLiteral("正常")).result();
    }
};

TEST_P(SoldOutListTest, TheListShowsTodayAndMarksADishTheCatalogueThenRefuses)
{
    mark("01001", "2024-03-01"); // yesterday: purged, so the dish can be marked again
    mark("05001", "2024-03-02");
    mark("01002", "2024-03-03"); // marked ahead: kept, not listed today
    // Yesterday's mark is still in the table at this point and must not stop the sale. The line
    // sold here is the one counted at the end.
    ASSERT_TRUE(orderFromCatalogue(QStringLiteral("01001")).ok());

    ScriptedResponder script;
    script.expectModal(QStringLiteral("gqspfom"), [&](TForm& f) {
        auto& list = static_cast<Tgqspfom&>(f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("估清菜品设置"));
        // Yesterday's row is gone already, so the purge happens on opening the list and not on
        // marking. Tomorrow's row survives it but is missing from the grid below.
        EXPECT_EQ(marks(),
                  (QStringList{QStringLiteral("01002 2024-03-03"), QStringLiteral("05001 2024-03-02")}));
        EXPECT_EQ(column(list.DBGridEh2, 0), QStringList{QStringLiteral("05001")});
        EXPECT_EQ(list.lblCount->text(), QStringLiteral("1"));

        // Returns after the picker has closed; the first picker answer registered below is used
        // here, the second at the next click.
        list.bxz->click();
        // Set by the list itself, before the picker opens. The tests that show the picker on its
        // own have to set it by hand.
        EXPECT_EQ(GstrDishPickMode, QStringLiteral("gqsp"));
        // Shown at once, and current.
        EXPECT_EQ(column(list.DBGridEh2, 0), (QStringList{QStringLiteral("01001"), QStringLiteral("05001")}));
        EXPECT_EQ(column(list.DBGridEh2, 1),
                  (QStringList{QStringLiteral("宫保鸡丁"), QStringLiteral("可乐")}));
        EXPECT_EQ(column(list.DBGridEh2, 2), QStringList(2, QStringLiteral("份")));
        // The new dish is at row 0 because 01001 sorts before 05001, not because it was added
        // last.
        EXPECT_EQ(list.DBGridEh2->currentRow(), 0);
        EXPECT_EQ(list.lblCount->text(), QStringLiteral("2"));

        // Marked twice: told, the picker stays open, one row.
        list.bxz->click();
        // Same two rows as before: the refused second mark neither doubled 05001 nor removed it.
        EXPECT_EQ(column(list.DBGridEh2, 0), (QStringList{QStringLiteral("01001"), QStringLiteral("05001")}));
        list.bfh->click();
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // The picker answers stand in the order of the two clicks above. The first finds its dish by
    // abbreviation, the second by name.
    script.expectModal(QStringLiteral("spxzfom"), choose(QStringLiteral("GBJD")));
    // Choosing a listed dish leaves the picker open, so it has to be closed with its own button or
    // the modal call would not end.
    script.expectModal(QStringLiteral("spxzfom"), [](TForm& f) {
        auto& picker = static_cast<Tspxzfom&>(f);
        choose(QStringLiteral("可乐"))(f);
        EXPECT_TRUE(f.isVisible());
        picker.bfh->click();
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Information, QStringLiteral("此菜品已经在估清菜品库中存在！"));
    // The whole conversation scripted above takes place inside this call, so everything after it
    // looks at the finished state.
    gqspfom->ShowModal();
    EXPECT_EQ(script.shownCaptions.last(), QStringLiteral("系统信息"));

    // A mark made through the picker fills more columns than the helper mark does: abbreviation,
    // method and a count of 0, with today as its start and no end.
    auto row = query(QStringLiteral("select * from gqsp where ProductNo = '01001'"));
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->fieldString(QStringLiteral("ProductName")), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(row->fieldString(QStringLiteral("Abbreviation")), QStringLiteral("GBJD"));
    EXPECT_EQ(row->fieldString(QStringLiteral("Unit")), QStringLiteral("份"));
    EXPECT_EQ(row->fieldDouble(QStringLiteral("CountNumber")), 0);
    EXPECT_EQ(row->fieldString(QStringLiteral("CountMethod")), QStringLiteral("即时估清"));
    EXPECT_EQ(row->fieldString(QStringLiteral("StartTime")), QStringLiteral("2024-03-02"));
    EXPECT_EQ(row->fieldString(QStringLiteral("OverTime")), QString());
    EXPECT_EQ(row->fieldString(QStringLiteral("Remarks")), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from gqsp where ProductNo = '05001'"), {}), 1);
    // A dish marked ahead is listed already, whatever its day.
    EXPECT_EQ(MarkSoldOut({QStringLiteral("01002"), QStringLiteral("鱼香肉丝"), {}, {}}).message(),
              SoldOutText::AlreadyListed);
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from gqsp where ProductNo = '01002'"), {}), 1);

    // The bill screen's catalogue now refuses the dish it sold a moment ago.
    EXPECT_EQ(orderFromCatalogue(QStringLiteral("01001")).message(), BillScreenText::SoldOut);
    // Still the one line sold at the start; the refused order added nothing to the bill.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx"), {}), 1);
}

TEST_P(SoldOutListTest, DeletingAsksFirstAndAnEmptyListAsksNothing)
{
    mark("01001", "2024-03-02");
    mark("05001", "2024-03-02");
    // Builds an answer for the question window. The inner lambda copies ok, so the three
    // registered answers do not depend on each other.
    const auto answer = [](bool ok) {
        return [ok](TForm& f) {
            auto& question = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(question.dh->text(), QStringLiteral("确定要删除此估清菜品吗?"));
            (ok ? question.bqd : question.bqx)->click();
            return f.ModalResult;
        };
    };
    ScriptedResponder script;
    script.expectModal(QStringLiteral("gqspfom"), [&](TForm& f) {
        auto& list = static_cast<Tgqspfom&>(f);
        // Selects 05001. The selection is not repeated below, so the cancelled question must leave
        // it in place for the next click to delete the same dish.
        list.DBGridEh2->selectRow(1);
        list.bsc->click(); // cancelled
        EXPECT_EQ(column(list.DBGridEh2, 0), (QStringList{QStringLiteral("01001"), QStringLiteral("05001")}));
        list.bsc->click();
        EXPECT_EQ(column(list.DBGridEh2, 0), QStringList{QStringLiteral("01001")});
        // No row is selected by hand after the first deletion, so the list has to make the
        // remaining row current itself.
        list.bsc->click();
        EXPECT_EQ(list.DBGridEh2->rowCount(), 0);
        // Four clicks delete or try to, but three answers are registered: this one must return
        // without asking.
        list.bsc->click(); // nothing left: no question
        list.bfh->click();
        return f.ModalResult;
    });
    script.expectModal(QStringLiteral("dhkxzfom"), answer(false));
    script.expectModal(QStringLiteral("dhkxzfom"), answer(true));
    script.expectModal(QStringLiteral("dhkxzfom"), answer(true));
    gqspfom->ShowModal();
    EXPECT_TRUE(marks().isEmpty());
}

TEST_P(SoldOutListTest, TheClassTreeHasTheShopsLevels)
{
    // The fixture's classes: 热菜, 酒水, 套餐 and one without a number.
    for (const char* cls : {"04|加收", "05|临时菜", "06|全部", "07|凉菜"}) {
        const QStringList parts = QString::fromUtf8(cls).split(u'|');
        ASSERT_TRUE(InsertRecord(QStringLiteral("dl"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                                 {parts[0], parts[1]}));
    }
    // 午市 belongs to a large class the tree leaves out, so it must not turn up under another one.
    for (const char* cls : {"热菜|川菜", "热菜|粤菜", "凉菜|素拼", "套餐|午市"}) {
        const QStringList parts = QString::fromUtf8(cls).split(u'|');
        ASSERT_TRUE(InsertRecord(QStringLiteral("zl"),
                                 {QStringLiteral("LargeClass"), QStringLiteral("InClass")},
                                 {parts[0], parts[1]}));
    }
    // Two of these have no place in the tree. 凉菜 has no middle class 川菜, so 红油 is dropped and does
    // not slip under the 川菜 of 热菜; 无中类 has no middle class at all.
    for (const char* cls : {"热菜|川菜|麻辣", "热菜|粤菜|清蒸", "凉菜|川菜|红油", "热菜||无中类"}) {
        const QStringList parts = QString::fromUtf8(cls).split(u'|');
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xl"),
            {QStringLiteral("LargeClass"), QStringLiteral("InClass"), QStringLiteral("SmallClass")},
            {parts[0], parts[1], parts[2]}));
    }
    // The same classes at depth 1, 2 and 3. Each deeper shape adds lines to the one before and
    // changes none.
    const struct
    {
        int categoryClass;
        QStringList shape;
    } cases[] = {
        {1, {QStringLiteral("热菜"), QStringLiteral("酒水"), QStringLiteral("凉菜")}},
        {2,
         {QStringLiteral("热菜"), QStringLiteral("-川菜"), QStringLiteral("-粤菜"), QStringLiteral("酒水"),
          QStringLiteral("凉菜"), QStringLiteral("-素拼")}},
        {3,
         {QStringLiteral("热菜"), QStringLiteral("-川菜"), QStringLiteral("--麻辣"), QStringLiteral("-粤菜"),
          QStringLiteral("--清蒸"), QStringLiteral("酒水"), QStringLiteral("凉菜"), QStringLiteral("-素拼")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categoryClass);
        auto tree = DishClassTree(c.categoryClass);
        ASSERT_TRUE(tree.ok());
        EXPECT_EQ(shape(tree.value().Nodes), c.shape);
        EXPECT_EQ(tree.value().FirstLargeClass, QStringLiteral("热菜"));
    }

    // The picker: a node lists its class's dishes that are not withdrawn, at the node's level.
    addDish(QStringLiteral("01003"), QStringLiteral("水煮鱼"), QStringLiteral("48"), QStringLiteral("热菜"));
    addDish(QStringLiteral("01004"), QStringLiteral("回锅肉"), QStringLiteral("28"), QStringLiteral("热菜"));
    // Grades the dishes of 热菜: 01002 stays at the large class, 01001 gets a middle class, and
    // 01003 a small one as well. Each step down the tree should therefore lose one dish.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update sp set InClass = '川菜' where ProductNo in ('01001', '01003')")));
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set SmallClass = '麻辣' where ProductNo = '01003'")));
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set Flag = '下架' where ProductNo = '01004'")));
    // Replaces the 1 from SetUp; it has to be set before the picker is shown, as the clicks below
    // go down to the third level.
    GintCategoryClass = 3;
    GstrDishPickMode = QStringLiteral("gqsp");
    ScriptedResponder script;
    script.expectModal(QStringLiteral("spxzfom"), [&](TForm& f) {
        auto& picker = static_cast<Tspxzfom&>(f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("菜品选择"));
        EXPECT_EQ(picker.Label2->text(), QStringLiteral("热菜"));
        EXPECT_EQ(picker.Tv1->topLevelItemCount(), 3);
        // Every dish at first, the withdrawn one included.
        EXPECT_EQ(picker.lblCount->text(), QStringLiteral("5"));
        QTreeWidgetItem* large = picker.Tv1->topLevelItem(0);
        const struct
        {
            // Node and expected numbers, from 热菜 down to 麻辣 with 3, 2 and 1 dishes. The withdrawn
            // 01004 is missing from each. The last node, 凉菜, has no dishes.
            QTreeWidgetItem* node;
            QStringList dishes;
        } clicks[] = {
            {large, {QStringLiteral("01001"), QStringLiteral("01002"), QStringLiteral("01003")}},
            {large->child(0), {QStringLiteral("01001"), QStringLiteral("01003")}},
            {large->child(0)->child(0), {QStringLiteral("01003")}},
            {picker.Tv1->topLevelItem(2), {}},
        };
        for (const auto& click : clicks) {
            // Calls the handler directly instead of clicking with the mouse, so the node need not
            // be expanded or in view.
            picker.Tv1Click(click.node);
            EXPECT_EQ(picker.Label2->text(), click.node->text(0));
            EXPECT_EQ(column(picker.DBGridEh2, 0), click.dishes) << click.node->text(0).toStdString();
        }
        // Relies on the empty class being clicked last: with no row in the grid the choice must do
        // nothing and leave the picker open.
        picker.bxz->click(); // nothing to choose
        EXPECT_TRUE(f.isVisible());
        picker.bfh->click();
        return f.ModalResult;
    });
    spxzfom->ShowModal();
    EXPECT_TRUE(marks().isEmpty());
}

TEST_P(SoldOutListTest, TheSearchMatchesLiterallyWithoutCase)
{
    // These dishes carry the characters that mean something in an SQL LIKE pattern: % and _ as
    // wildcards and the backslash as a common escape.
    addDish(QStringLiteral("09001"), QStringLiteral("五折%套"), QStringLiteral("1"), QStringLiteral("热菜"),
            QStringLiteral("WZ"));
    addDish(QStringLiteral("09002"), QStringLiteral("牛_排"), QStringLiteral("1"), QStringLiteral("热菜"),
            QStringLiteral("N_P"));
    addDish(QStringLiteral("09003"), QStringLiteral("C\\D"), QStringLiteral("1"), QStringLiteral("热菜"),
            QStringLiteral("CD"));
    // The counterpart to N_P: if the underscore worked as a wildcard, a search for n_p would find
    // this dish as well.
    addDish(QStringLiteral("09004"), QStringLiteral("NXP"), QStringLiteral("1"), QStringLiteral("热菜"));
    // Withdrawn, yet expected among the results below: the search does not filter on Flag, unlike
    // a click on a class.
    ASSERT_TRUE(ExecSql(QStringLiteral("update sp set Flag = '下架' where ProductNo = '09004'")));
    // The text is trimmed and matched in number, name or abbreviation: " gbjd " finds 01001 and
    // "0900" all four added dishes. An empty text lists everything, where % as a wildcard would
    // have done the same.
    const struct
    {
        QString text;
        QStringList found;
    } cases[] = {
        {QStringLiteral("%"), {QStringLiteral("09001")}},
        {QStringLiteral("_"), {QStringLiteral("09002")}},
        {QStringLiteral("n_p"), {QStringLiteral("09002")}},
        {QStringLiteral("\\"), {QStringLiteral("09003")}},
        {QStringLiteral("c\\d"), {QStringLiteral("09003")}},
        {QStringLiteral(" gbjd "), {QStringLiteral("01001")}},
        {QStringLiteral("0900"),
         {QStringLiteral("09001"), QStringLiteral("09002"), QStringLiteral("09003"),
          QStringLiteral("09004")}},
        {QString(),
         {QStringLiteral("01001"), QStringLiteral("01002"), QStringLiteral("05001"), QStringLiteral("09001"),
          QStringLiteral("09002"), QStringLiteral("09003"), QStringLiteral("09004")}},
    };
    GstrDishPickMode = QStringLiteral("gqsp");
    ScriptedResponder script;
    script.expectModal(QStringLiteral("spxzfom"), [&](TForm& f) {
        auto& picker = static_cast<Tspxzfom&>(f);
        EXPECT_EQ(picker.edtcx->toolTip(), QStringLiteral("输入菜品编号或名称首字母查找"));
        for (const auto& c : cases) {
            picker.edtcx->setText(c.text);
            picker.bcx->click();
            EXPECT_EQ(column(picker.DBGridEh2, 0), c.found) << c.text.toStdString();
            // The searched text stays in the box fully selected, so the next text typed replaces
            // it.
            EXPECT_EQ(picker.edtcx->selectedText(), picker.edtcx->text());
        }
        // A double click on a row chooses its dish.
        picker.edtcx->setText(QStringLiteral("%"));
        picker.bcx->click();
        // Emits the grid's signal directly. After the search for % there is one row, so row 0 is
        // 09001.
        emit picker.DBGridEh2->cellDoubleClicked(0, 1);
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // The double click ends the picker with mrOk, the result of a choice that was made.
    EXPECT_EQ(spxzfom->ShowModal(), int(mrOk));
    // The picker wrote the mark itself, dated with the fixture's today; the list window was not
    // opened in this test.
    EXPECT_EQ(marks(), QStringList{QStringLiteral("09001 2024-03-02")});
}

} // namespace

PELLAGO_ON_BOTH_ENGINES(SoldOutListTest);
