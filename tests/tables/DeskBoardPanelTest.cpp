/*
 * Drives the table board's widgets against a real database and checks what the user would see:
 * button states, labels, list contents and painted pixels. SetUp stores two tables, loads them
 * into a TDeskBoard and hands that board to a TDeskBoardPanel. The tests then select a tile or
 * class in a widget, call the panel's refresh or listing method themselves, and read the result
 * from child widgets found by object name.
 */
#include "DeskBoardPanel.h"

#include "DeskBoardView.h"
#include "DeskFixture.h"
#include "untDataBase.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Table 0001 is occupied with one open line of 38.45 x 2 = 76.9, table 0002 is free and has a very
// long name. They belong to different classes, so filtering by class leaves one tile.
class DeskBoardPanelTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), 1, QStringLiteral("00015"),
                QStringLiteral("2024-03-01 18:05:09"), QStringLiteral("大厅"));
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38.45", 2, 0);
        addDesk(QStringLiteral("0002"), QStringLiteral("非常非常长的贵宾包间名称"), 0, {}, {},
                QStringLiteral("包间"));
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")}, {QStringLiteral("大厅")}));
        ASSERT_TRUE(
            InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")}, {QStringLiteral("包间")}));
        // The board has its tables and classes before the panel is built on it and asked to show
        // them.
        ASSERT_TRUE(board.loadDeskAccount().ok());
        board.loadDeskType();
        panel = std::make_unique<TDeskBoardPanel>(&board);
        panel->showDeskClasses();
        panel->resize(1024, 700);
        panel->show();
    }

    // Widgets are looked up by object name, so renaming one in the panel fails here, with the name
    // in the message.
    template <typename T> T* child(const char* name)
    {
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Declared before the panel, and therefore destroyed after it: the panel holds a pointer to
    // this board.
    TDeskBoard board;
    std::unique_ptr<TDeskBoardPanel> panel;
};

TEST_P(DeskBoardPanelTest, SelectingATableFillsThePaneAndEnablesItsButtons)
{
    auto* view = child<TDeskBoardView>("lstvdesk");
    view->selectItem(0);
    ASSERT_TRUE(panel->RefreshLstvtoRightStatus2().ok());
    EXPECT_TRUE(child<QPushButton>("sbtnCheckOut")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("SpeedButtonCA")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("SpeedButtonOA")->isEnabled());
    // Clearing stays off because the table still has an open line.
    EXPECT_FALSE(child<QPushButton>("SpeedButtonClearA")->isEnabled());
    EXPECT_EQ(child<QLabel>("lblDesk")->text(), QStringLiteral("0001|大厅一号"));
    EXPECT_EQ(child<QLabel>("lblMoneys")->text(), QStringLiteral("金额合计:76.9"));
    EXPECT_EQ(child<QTreeWidget>("lstvShow")->topLevelItemCount(), 1);
    EXPECT_EQ(child<QLineEdit>("edtSearch")->text(), QStringLiteral("0001"));
    // isHidden tells whether the label itself was hidden, regardless of whether its parents are on
    // screen.
    EXPECT_FALSE(child<QLabel>("lblOddCaption")->isHidden());

    view->selectItem(1);
    ASSERT_TRUE(panel->RefreshLstvtoRightStatus2().ok());
    EXPECT_TRUE(child<QPushButton>("SpeedButtonOA")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("sbtnCheckOut")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblOddCaption")->isHidden());
    EXPECT_EQ(child<QTreeWidget>("lstvShow")->topLevelItemCount(), 0);

    view->selectItem(-1);
    ASSERT_TRUE(panel->RefreshLstvtoRightStatus2().ok());
    EXPECT_TRUE(child<QLabel>("lblDesk")->text().isEmpty());
    // With nothing selected, reserving remains possible because table 0002 is free, while opening
    // needs a selected table.
    EXPECT_TRUE(child<QPushButton>("SpeedButtonSA")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("SpeedButtonOA")->isEnabled());
}

TEST_P(DeskBoardPanelTest, ClassStripListsOneClassAndPaintsTheTiles)
{
    auto* strip = child<QTableWidget>("grddl");
    EXPECT_EQ(strip->item(0, 1)->text(), QStringLiteral("包间"));
    EXPECT_EQ(strip->item(0, 0)->background().color(), ColorFromBgr(ClassStripLoadedColor));
    // ShowDeskClass takes the class from the strip's current cell, so the cell is set first.
    strip->setCurrentCell(0, 1);
    ASSERT_TRUE(panel->ShowDeskClass().ok());
    ASSERT_EQ(board.items().size(), 1);
    EXPECT_EQ(strip->item(0, 1)->background().color(), ColorFromBgr(ClassStripFilterColor));
    EXPECT_EQ(child<TDeskBoardView>("lstvdesk")->model()->rowCount(), 1);

    // An empty flag lifts the class filter, which brings the occupied table 0001 back as the first
    // tile.
    ASSERT_TRUE(panel->ListDesksByFlag(QString()).ok());
    const QImage image = child<TDeskBoardView>("lstvdesk")->grab().toImage();
    // The first tile is painted in the occupied colour.
    EXPECT_EQ(image.pixelColor(TDeskTileDelegate::tileSize().width() / 2, 8), DeskStateColor(1));
}

// A tile tells its state by a word as well as by its colour.
TEST_P(DeskBoardPanelTest, EachTileShowsItsStatesWord)
{
    // With the two tables from SetUp these make one table for each state from 0 to 4.
    addDesk(QStringLiteral("0003"), QStringLiteral("雅座"), 2);
    addDesk(QStringLiteral("0004"), QStringLiteral("露台"), 3);
    addDesk(QStringLiteral("0005"), QStringLiteral("包间二"), 4, QStringLiteral("00051"));
    ASSERT_TRUE(panel->ListDesksByFlag(QString()).ok());
    auto* view = child<TDeskBoardView>("lstvdesk");
    ASSERT_EQ(view->model()->rowCount(), 5);
    // Indexed by the state flag, so the order matters: 0 is free, 1 occupied, up to 4 for settled.
    const char* words[] = {"空闲", "占用", "预订", "停用", "结账"};
    const QImage image = view->grab().toImage();
    // The image covers the whole view with its frame, whereas visualRect counts from the viewport;
    // this offset joins the two.
    const QPoint viewport = view->viewport()->geometry().topLeft();
    QSet<int> flags;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const int flag = index.data(TDeskBoardModel::FlagRole).toInt();
        flags.insert(flag);
        SCOPED_TRACE(flag);
        EXPECT_EQ(TDeskTileDelegate::stateText(index), QString::fromUtf8(words[flag]));
        // The word is painted on a pill of the caption's colour in the tile's top left corner.
        const QRect tile = view->visualRect(index).translated(viewport).adjusted(4, 4, -4, -4);
        // For an item at (0, 0) the tile starts at (4, 4) and the pill at (10, 9). These numbers
        // mirror the delegate's painting and must change along with it.
        const QRect pill(tile.left() + 6, tile.top() + 5, 36, 20);
        ASSERT_TRUE(image.rect().contains(pill));
        EXPECT_EQ(image.pixelColor(pill.left() + 3, pill.center().y()), DeskStateTextColor(flag));
        // Counts pixels inside the pill that differ from its colour, which are the strokes of the
        // word. An empty pill would give 0.
        int inked = 0;
        for (int x = pill.left() + 8; x < pill.right() - 4; ++x)
            for (int y = pill.top() + 3; y < pill.bottom() - 3; ++y)
                inked += image.pixelColor(x, y) != DeskStateTextColor(flag);
        EXPECT_GT(inked, 10);
    }
    EXPECT_EQ(flags.size(), 5);
}

PELLAGO_ON_BOTH_ENGINES(DeskBoardPanelTest);

} // namespace
