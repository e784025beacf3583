/*
 * Checks the layout arithmetic and cell texts of the take-away screen without creating a window or
 * opening a database. One test feeds screen sizes to the geometry function and compares the
 * resulting grid counts and widths; the other builds records in memory and asks for the text of
 * single cells.
 */
#include "TakeAwayScreenLayout.h"

#include <QSqlField>

#include <gtest/gtest.h>

namespace {

TEST(TakeAwayScreenLayoutTest, TheGridsFollowTheScreenSize)
{
    // Width drives the columns and height the rows: at 768 high both screens get 6 dish rows,
    // while going from 1024 to 1366 wide raises the dish columns from 4 to 8. In the first three
    // cases the price text is 38 narrower than the cell text, as in 84 and 46.
    struct Case
    {
        int width, height;
        int categories, dishColumns, dishRows, setMealColumns, textWidth, priceWidth;
    } cases[] = {
        {1024, 768, 5, 4, 6, 5, 84, 46},
        {1366, 768, 10, 8, 6, 9, 83, 45},
        {1920, 1080, 18, 14, 10, 15, 85, 47},
        // A screen too small for the arithmetic still shows one cell of each.
        {600, 400, 1, 1, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const TTakeAwayGridGeometry g = TakeAwayGridGeometry(c.width, c.height);
        EXPECT_EQ(g.categoryCount, c.categories);
        EXPECT_EQ(g.categoryWidth, 71);
        EXPECT_EQ(g.dishColumns, c.dishColumns);
        EXPECT_EQ(g.dishRows, c.dishRows);
        EXPECT_EQ(g.setMealColumns, c.setMealColumns);
        // Compared with the dish rows on purpose: both grids have the same number of rows, so the
        // table has no column of its own for this.
        EXPECT_EQ(g.setMealRows, c.dishRows);
        EXPECT_EQ(g.cellTextWidth, c.textWidth);
        EXPECT_EQ(g.cellPriceWidth, c.priceWidth);
    }
}

// Builds a detached record with the fields the cell texts are read from. The fields are appended
// first because QSqlRecord ignores setValue for a name it does not hold. Quantity and flag are the
// same for every line.
QSqlRecord line(const QString& name, const QString& flavor, const QVariant& money)
{
    QSqlRecord r;
    for (const char* field : {"ProductName", "Flavor", "Money", "Number", "Flag"})
        r.append(QSqlField(QString::fromLatin1(field)));
    r.setValue(QStringLiteral("ProductName"), name);
    r.setValue(QStringLiteral("Flavor"), flavor);
    r.setValue(QStringLiteral("Money"), money);
    r.setValue(QStringLiteral("Number"), QStringLiteral("2.0000"));
    r.setValue(QStringLiteral("Flag"), QStringLiteral("点菜"));
    return r;
}

TEST(TakeAwayScreenLayoutTest, TheLinesGridShowsItsColumnsAndThePrompts)
{
    QStringList titles;
    for (const TTakeAwayLineColumn& column : TakeAwayLineColumns)
        titles << QString::fromUtf8(column.title);
    // The comparison covers the order as well as the wording, so moving a column fails here.
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("全选"), QStringLiteral("序号"), QStringLiteral("品名"),
                           QStringLiteral("状态"), QStringLiteral("数量"), QStringLiteral("单价"),
                           QStringLiteral("实收"), QStringLiteral("口味"), QStringLiteral("金额"),
                           QStringLiteral("单位"), QStringLiteral("整单备注"), QStringLiteral("点菜时间")}));
    const QSqlRecord named = line(QStringLiteral("宫保鸡丁"), QString(), QStringLiteral("76.5000"));
    EXPECT_TRUE(TakeAwayLineNamed(named));
    // The row index counts from zero, so index 2 is shown as position 3.
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::Position, 2), QStringLiteral("3"));
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::Flavor, 0), QStringLiteral("点击添加"));
    // Amounts arrive as text with four decimals and lose their trailing zeros: 76.5000 becomes
    // 76.5, and 2.0000 below becomes 2.
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::Money, 0), QStringLiteral("76.5"));
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::Quantity, 0), QStringLiteral("2"));
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::State, 0), QStringLiteral("点菜"));
    EXPECT_EQ(TakeAwayCellText(named, TakeAwayLineColumn::Tick, 0), QString());
    EXPECT_EQ(TakeAwayCellText(line(QStringLiteral("宫保鸡丁"), QStringLiteral("微辣"), 0),
                               TakeAwayLineColumn::Flavor, 0),
              QStringLiteral("微辣"));
    // A line without a name has no box, no prompt and takes no touch.
    const QSqlRecord blank = line(QStringLiteral("  "), QString(), 0);
    // A name of two spaces counts as no name, so the empty flavour stays empty here, where the
    // named line above shows the prompt.
    EXPECT_FALSE(TakeAwayLineNamed(blank));
    EXPECT_EQ(TakeAwayCellText(blank, TakeAwayLineColumn::Flavor, 0), QString());
}

} // namespace
