/*
 * Lists the alternatives for one component group and puts the chosen one in place of the dish on
 * the caller's current line. FormShow loads them from the swap globals into qtcnr, and fillGrid
 * copies the records to the grid and totals them in the footer. bjzClick then needs two things:
 * the record under the selected row, and the key of the line to change, which it fetches from the
 * bill screen or the take-away screen depending on GstrSwapMode. The query stays open while the
 * dialog is up, since the choice is read from it.
 */
#include "tcghfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "SetMealSwap.h"
#include "TakeAwayCaller.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

Ttcghfom* tcghfom = nullptr;

namespace {

// One column of the list: its heading, the query field that fills it and its width in pixels.
struct SwapColumn
{
    const char* title;
    const char* field;
    int width;
};
// Both grids are built from this table, which keeps the footer cells lined up with the columns
// above. fillGrid writes the footer by fixed position, with the sum in column 2 under the
// quantity, so inserting or moving a column means changing those positions as well.
const SwapColumn SwapColumns[] = {
    {"菜品编号", "ProductNo", 100},
    {"菜品名", "ProductName", 200},
    {"数量", "Number", 80},
    {"套餐编号", "PackageNo", 100},
};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumSize(80, 48);
    return b;
}

QTableWidget* grid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(0, int(std::size(SwapColumns)), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column = 0; column < int(std::size(SwapColumns)); ++column)
        g->setColumnWidth(column, SwapColumns[column].width);
    return g;
}

} // namespace

Ttcghfom::Ttcghfom(QWidget* parent)
    : TForm(parent), grdtcnrh(grid(this, "grdtcnrh")), grdtcnrhFooter(grid(this, "grdtcnrhFooter")),
      bjz(button(this, "bjz", QStringLiteral("更换"))), bqx(button(this, "bqx", QStringLiteral("返回"))),
      qtcnr(new TQuery(this))
{
    setObjectName(QStringLiteral("tcghfom"));
    setWindowTitle(QStringLiteral("套餐内容更换"));
    QStringList titles;
    for (const SwapColumn& column : SwapColumns)
        titles.append(QString::fromUtf8(column.title));
    grdtcnrh->setHorizontalHeaderLabels(titles);
    grdtcnrh->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: rgb(255, 147, 58); color: black; }"));
    // The footer row under the grid: the count of alternatives and the sum of their quantities.
    grdtcnrhFooter->horizontalHeader()->hide();
    grdtcnrhFooter->setRowCount(1);
    grdtcnrhFooter->setSelectionMode(QAbstractItemView::NoSelection);
    // One row high, plus a few pixels for the frame, because the footer holds a single row and has
    // its scroll bars turned off.
    grdtcnrhFooter->setFixedHeight(grdtcnrhFooter->verticalHeader()->defaultSectionSize() + 4);
    grdtcnrhFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdtcnrhFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bjz);
    buttons->addWidget(bqx);
    auto* layout = new QVBoxLayout(this);
    // No spacing, so the footer touches the grid and reads as part of it; the gap above the
    // buttons is then added by hand.
    layout->setSpacing(0);
    layout->addWidget(grdtcnrh);
    layout->addWidget(grdtcnrhFooter);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(520, 400);

    connect(bjz, &QPushButton::clicked, this, &Ttcghfom::bjzClick);
    connect(bqx, &QPushButton::clicked, this, &Ttcghfom::bqxClick);
    connect(grdtcnrh, &QTableWidget::cellDoubleClicked, this, &Ttcghfom::bjzClick);
}

void Ttcghfom::FormShow()
{
    SetSwapAlternatives(*qtcnr, GstrSwapPackageNo, GstrSwapFoodGroupNo);
    Result opened = qtcnr->open();
    if (!opened) {
        // Closing after a failed open makes fillGrid see an inactive query and show an empty list
        // with a count of 0, not the rows of the previous showing.
        qtcnr->close();
        Dialogs::error(opened.message(), GMessageTexts[0]);
    }
    fillGrid();
}

// Rebuilds the list from qtcnr, with grid row n holding record n. The footer gets the count and
// the sum of Number: two records with 1 and 2 give a count of 2 and a sum of 3. The table owns its
// items, so setItem frees the one it replaces.
void Ttcghfom::fillGrid()
{
    const int count = qtcnr->active() ? qtcnr->recordCount() : 0;
    grdtcnrh->setRowCount(count);
    double sum = 0;
    for (int row = 0; row < count; ++row) {
        qtcnr->moveTo(row);
        for (int column = 0; column < int(std::size(SwapColumns)); ++column) {
            const QString field = QString::fromLatin1(SwapColumns[column].field);
            grdtcnrh->setItem(row, column, new QTableWidgetItem(qtcnr->fieldString(field)));
        }
        sum += qtcnr->fieldDouble(QStringLiteral("Number"));
    }
    grdtcnrhFooter->setItem(0, 0, new QTableWidgetItem(QStringLiteral("记录数")));
    grdtcnrhFooter->setItem(0, 1, new QTableWidgetItem(QString::number(count)));
    grdtcnrhFooter->setItem(0, 2, new QTableWidgetItem(QString::number(sum)));
    grdtcnrhFooter->setItem(0, 3, new QTableWidgetItem(QString()));
    if (count > 0)
        grdtcnrh->selectRow(0);
}

void Ttcghfom::bjzClick()
{
    if (!qtcnr->active() || qtcnr->isEmpty())
        return;
    // With no current row, -1 becomes 0 and the first alternative is taken; with three records, 5
    // would become 2. The empty check above is needed here, since without records the upper bound
    // would be -1, below the lower one.
    qtcnr->moveTo(std::clamp(grdtcnrh->currentRow(), 0, qtcnr->recordCount() - 1));
    auto choice = SwapChoiceFromQuery(*qtcnr);
    // A record that gives no usable choice leaves the dialog and its query open, so another row
    // can be picked.
    if (!choice) {
        Dialogs::error(choice.message(), GMessageTexts[0]);
        return;
    }
    // 0 stands for no line. It stays 0 when the mode is neither "dc" nor "kc", when the screen
    // pointer for that mode is null, or when the bill has no current record.
    qint64 line = 0;
    if (GstrSwapMode == u"dc" && FfrmAccountDetailsForTcgh) {
        TQuery* lines = FfrmAccountDetailsForTcgh->qryXsmx;
        // recNo() counts from 0 here, and both ends are tested before the key is read, so no field
        // is fetched without a current record.
        if (lines->active() && lines->recNo() >= 0 && lines->recNo() < lines->recordCount())
            line = lines->fieldInteger(QStringLiteral("zj"));
    } else if (GstrSwapMode == u"kc" && FfrmTakeAwayForTcgh) {
        line = FfrmTakeAwayForTcgh->CurrentLineKey();
    }
    if (line > 0) {
        Result swapped = SwapSetMealComponent(line, choice.value(), GdouSwapPackageCount);
        if (!swapped)
            Dialogs::information(swapped.message(), GMessageTexts[0]);
        // The take-away lines are reloaded whether or not the swap succeeded. The pointer needs no
        // new test: in "kc" mode a key above 0 can only have come through it.
        if (GstrSwapMode == u"kc")
            FfrmTakeAwayForTcgh->ReloadLines();
    }
    qtcnr->close();
    setModalResultAndClose(mrOk);
}

void Ttcghfom::bqxClick()
{
    // Both ways out through the buttons close the query; the next FormShow sets it up again from
    // the globals.
    qtcnr->close();
    Close();
}
