// The take-away screen's catalogue: the category strip, the dish and set-meal grids, the search and the add.

#include "WnTakeAway.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "TakeAwayScreenLayout.h"
#include "TakeAwaySearch.h"
#include "lscfrm.h"
#include "untDataBase.h"

#include <QHeaderView>

namespace {

// A list that fails to open is closed before its message appears, and the fill methods count no
// rows for a query that is not active, so the grid comes up empty instead of keeping stale tiles.
void openList(TQuery& query)
{
    if (Result opened = query.open(); !opened) {
        query.close();
        Dialogs::error(opened.message(), GMessageTexts[0]);
    }
}

// The item data role under which a tile keeps its row index in the query that filled the grid.
constexpr int IndexRole = Qt::UserRole + 1;

// The index stored here is the only link from a cell back to its record, so a grid must be
// refilled whenever its query is reopened. The flags leave out editing and dragging.
QTableWidgetItem* tile(const QString& text, int index)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setData(IndexRole, index);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The query's row behind a cell; -1 for an empty cell.
int tileIndex(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->data(IndexRole).toInt() : -1;
}

} // namespace

// isHidden() reports the grid's own hide and show state, so the answer holds even while the screen
// itself is not on display.
bool TfrmTakeAway::setMealsShown() const
{
    return !grdtc->isHidden();
}

// The grids must have their column counts from layoutGrids() before dishes or set meals are
// filled, because the fill methods derive each tile's row and column from columnCount().
void TfrmTakeAway::showCatalogue()
{
    // 3.
    SetCounterDishClasses(*qdl);
    openList(*qdl);
    fillCategories();
    // 4.
    layoutGrids();
    // 5.
    Edsl->setText(QStringLiteral("1"));
    Edjg->clear();
    // Opens the first category, or does nothing when there is none; the refresh after it reloads
    // the dishes as "全部" and brings in the set meals.
    openCategory(0);
    suiButton60->click();
}

// Both lists are reloaded whichever grid is shown. The order matters for Edjg: fillDishes() writes
// the dish price there, then fillSetMeals() replaces it only while the set meals are shown.
void TfrmTakeAway::suiButton60Click()
{
    SetCounterDishes(*qsp, QStringLiteral("全部"));
    openList(*qsp);
    SetCounterSetMeals(*qtc);
    openList(*qtc);
    fillDishes();
    fillSetMeals();
}

void TfrmTakeAway::fillCategories()
{
    const QSignalBlocker blocker(grddl);
    const int count = qdl->active() ? qdl->recordCount() : 0;
    grddl->clearContents();
    grddl->setColumnCount(count);
    for (int index = 0; index < count; ++index)
        grddl->setItem(0, index,
                       tile(qdl->record(index).value(QStringLiteral("LargeClass")).toString(), index));
}

// An index outside the open category list is ignored, which covers the -1 that tileIndex() gives
// for an empty cell.
void TfrmTakeAway::openCategory(int index)
{
    if (index < 0 || !qdl->active() || index >= qdl->recordCount())
        return;
    qdl->moveTo(index);
    SetCounterDishes(*qsp, qdl->fieldString(QStringLiteral("LargeClass")).trimmed());
    openList(*qsp);
    fillDishes();
}

void TfrmTakeAway::grddlClick(int column)
{
    openCategory(tileIndex(grddl, 0, column));
}

// Rebuilds the dish tiles row by row, then makes the first dish current and puts its price into
// Edjg, or clears Edjg when the list is empty.
void TfrmTakeAway::fillDishes()
{
    const QSignalBlocker blocker(grdsp);
    const int count = qsp->active() ? qsp->recordCount() : 0;
    // At least one column, so the divisions below never divide by zero on a grid that has not been
    // laid out.
    const int columns = std::max(1, grdsp->columnCount());
    grdsp->clearContents();
    // Rounds up to whole rows: 13 dishes in 5 columns give (13 + 4) / 5 = 3 rows, and the dish at
    // index 7 lands in row 1, column 2.
    grdsp->setRowCount((count + columns - 1) / columns);
    for (int index = 0; index < count; ++index) {
        const QSqlRecord& r = qsp->record(index);
        QString text = r.value(QStringLiteral("ProductName")).toString() + u'\n' +
                       r.value(QStringLiteral("ProductNo")).toString() + u'\n' + QStringLiteral("价格:") +
                       Currency::fromVariant(r.value(QStringLiteral("Price"))).toText() +
                       QStringLiteral("元");
        const QString english = r.value(QStringLiteral("ename")).toString();
        if (!english.trimmed().isEmpty())
            text += u'\n' + english;
        grdsp->setItem(index / columns, index % columns, tile(text, index));
    }
    qsp->first();
    Edjg->setText(count > 0 ? qsp->fieldMoney(QStringLiteral("Price")).toText() : QString());
}

void TfrmTakeAway::fillSetMeals()
{
    const QSignalBlocker blocker(grdtc);
    const int count = qtc->active() ? qtc->recordCount() : 0;
    const int columns = std::max(1, grdtc->columnCount());
    grdtc->clearContents();
    grdtc->setRowCount((count + columns - 1) / columns);
    for (int index = 0; index < count; ++index) {
        const QSqlRecord& r = qtc->record(index);
        QString text = r.value(QStringLiteral("PackageName")).toString() + u'\n' +
                       r.value(QStringLiteral("PackageNo")).toString() + u'\n' +
                       Currency::fromVariant(r.value(QStringLiteral("PackagePrice"))).toText() +
                       QStringLiteral("元");
        const QString english = r.value(QStringLiteral("EnglishName")).toString();
        if (!english.trimmed().isEmpty())
            text += u'\n' + english;
        grdtc->setItem(index / columns, index % columns, tile(text, index));
    }
    qtc->first();
    // Edjg is shared with the dishes, so the set-meal price goes in only while this grid is the
    // one shown.
    if (setMealsShown())
        Edjg->setText(count > 0 ? qtc->fieldMoney(QStringLiteral("PackagePrice")).toText() : QString());
}

// The query is moved and the price set before bxz is clicked, so the add starts from the touched
// dish. In order mode 0 one touch adds; otherwise it only selects.
void TfrmTakeAway::grdspClick(int row, int column)
{
    const int index = tileIndex(grdsp, row, column);
    if (index < 0)
        return;
    qsp->moveTo(index);
    Edjg->setText(qsp->fieldMoney(QStringLiteral("Price")).toText());
    if (GintOrderMode == 0)
        bxz->click();
}

// Does not move qsp itself but relies on the click before it having done so in grdspClick(). The
// mode test keeps the single-touch and double-touch adds apart.
void TfrmTakeAway::grdspDblClick(int row, int column)
{
    if (tileIndex(grdsp, row, column) >= 0 && GintOrderMode == 1)
        bxz->click();
}

void TfrmTakeAway::grdtcClick(int row, int column)
{
    const int index = tileIndex(grdtc, row, column);
    if (index < 0)
        return;
    qtc->moveTo(index);
    Edjg->setText(qtc->fieldMoney(QStringLiteral("PackagePrice")).toText());
    if (GintOrderMode == 0)
        bxz->click();
}

void TfrmTakeAway::grdtcDblClick(int row, int column)
{
    if (tileIndex(grdtc, row, column) >= 0 && GintOrderMode == 1)
        bxz->click();
}

// Swaps the set meals with the dishes and their category strip. Neither query is reopened, so each
// keeps its current record, and Edjg takes the price of the record in the list now shown.
void TfrmTakeAway::btcClick()
{
    if (!setMealsShown()) {
        grdtc->show();
        grdsp->hide();
        grddl->hide();
        bfl22->hide();
        btc->setText(QStringLiteral("隐藏套餐"));
        if (qtc->active() && !qtc->eof())
            Edjg->setText(qtc->fieldMoney(QStringLiteral("PackagePrice")).toText());
    } else {
        grdtc->hide();
        grdsp->show();
        grddl->show();
        bfl22->show();
        btc->setText(QStringLiteral("显示套餐"));
        if (qsp->active() && !qsp->eof())
            Edjg->setText(qsp->fieldMoney(QStringLiteral("Price")).toText());
    }
}

// Searches only the list on display. The fill afterwards makes the first hit current and loads its
// price.
void TfrmTakeAway::bcxClick()
{
    const QString text = edtSearch->text().trimmed();
    if (setMealsShown()) {
        SetCounterSetMealSearch(*qtc, text);
        openList(*qtc);
        fillSetMeals();
    } else {
        SetCounterDishSearch(*qsp, text, GstrMachineNo);
        openList(*qsp);
        fillDishes();
    }
}
