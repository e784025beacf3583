/*
 * Reads the dish classes into a tree and sets the SQL of the dish list on a query the caller
 * supplies. DishClassTree walks the large classes and calls middleClasses for each, which calls
 * smallClasses in turn, as deep as the category depth allows. A failed query at any level ends the
 * walk and is returned in place of a partial tree.
 */
#include "DishPicker.h"

#include "BillScreen.h"
#include "DeskAccountData.h"
#include "untDataBase.h"

namespace {

const QString Withdrawn = QStringLiteral("下架");

// The class column of each tree level.
const QString& classColumn(int level)
{
    static const QString columns[] = {QStringLiteral("LargeClass"), QStringLiteral("InClass"),
                                      QStringLiteral("SmallClass")};
    // A level outside 0 to 2 is clamped, so 5 gives SmallClass and the array is not overrun.
    return columns[level < 0 ? 0 : level > 2 ? 2 : level];
}

Result smallClasses(TDishClassNode& middle, const QString& largeClass)
{
    // Both classes are bound, since a middle class of the same name under another large class
    // would otherwise add its small classes here.
    TQuery rows(
        QStringLiteral("select SmallClass from xl where InClass = ? and LargeClass = ? and InClass <> '' "
                       "order by zj"),
        {middle.Text, largeClass});
    Result opened = rows.open();
    if (!opened)
        return opened;
    for (rows.first(); !rows.eof(); rows.next())
        middle.Children.append({rows.fieldString(QStringLiteral("SmallClass")), 2, {}});
    return Result::success();
}

// zl has no key: its rows come in the order the database returns them.
Result middleClasses(TDishClassNode& large, int categoryClass)
{
    TQuery rows(QStringLiteral("select InClass from zl where LargeClass = ?"), {large.Text});
    Result opened = rows.open();
    if (!opened)
        return opened;
    for (rows.first(); !rows.eof(); rows.next()) {
        TDishClassNode middle{rows.fieldString(QStringLiteral("InClass")), 1, {}};
        if (categoryClass >= 3) {
            Result filled = smallClasses(middle, large.Text);
            if (!filled)
                return filled;
        }
        // Appended only after its children are filled, because the list takes a copy of the node.
        large.Children.append(middle);
    }
    return Result::success();
}

} // namespace

ResultOf<TDishClassTree> DishClassTree(int categoryClass)
{
    // A NULL SerialNumber fails the comparison with '' as well, so such classes are left out too.
    TQuery rows(QStringLiteral(
                    "select LargeClass from dl where LargeClass not in (?, ?, ?, ?) and SerialNumber <> '' "
                    "order by zj"),
                {LineText::SetMeal, LineText::Surcharge, QStringLiteral("临时菜"), QStringLiteral("全部")});
    Result opened = rows.open();
    if (!opened)
        return opened;
    TDishClassTree tree;
    for (rows.first(); !rows.eof(); rows.next()) {
        TDishClassNode large{rows.fieldString(QStringLiteral("LargeClass")), 0, {}};
        // Only this copy is trimmed; the node keeps the stored text, which the lower queries bind
        // to find its children.
        if (tree.Nodes.isEmpty())
            tree.FirstLargeClass = large.Text.trimmed();
        if (categoryClass >= 2) {
            Result filled = middleClasses(large, categoryClass);
            if (!filled)
                return filled;
        }
        tree.Nodes.append(large);
    }
    return tree;
}

void SetPickerDishes(TQuery& query)
{
    query.setSql(QStringLiteral("select * from sp order by ProductNo"));
}

void SetPickerClassDishes(TQuery& query, int level, const QString& className)
{
    // COALESCE keeps dishes whose Flag is NULL, which a plain <> would drop. A column name cannot
    // be bound as a parameter, so it is joined in from the fixed list in classColumn.
    query.setSql(QStringLiteral("select * from sp where COALESCE(Flag, '') <> ? and ") + classColumn(level) +
                     QStringLiteral(" = ? order by ProductNo"),
                 {Withdrawn, className});
}

void SetPickerSearch(TQuery& query, const QString& text)
{
    const QString pattern = ContainsPattern(text);
    // The doubled backslash reaches the database as one, the escape character for the pattern.
    query.setSql(QStringLiteral("select * from sp where lower(ProductNo) like lower(?) escape '\\' "
                                "or lower(ProductName) like lower(?) escape '\\' "
                                "or lower(Mnemonic) like lower(?) escape '\\' order by ProductNo"),
                 {pattern, pattern, pattern});
}
