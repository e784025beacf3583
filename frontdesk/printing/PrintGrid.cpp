/*
 * Builds, fills and reads plain text tables: a grid starts with its columns fixed and no rows,
 * rows are appended as lists of texts, and a cell is read back as text.
 */
#include "PrintGrid.h"

#include <QHeaderView>

QTableWidget* PrintGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: rgb(255, 147, 58); }"));
    return grid;
}

void AppendGridRow(QTableWidget* grid, const QStringList& texts)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    // Texts beyond the last column are dropped; with fewer texts than columns the remaining cells
    // get no item, which GridText() reads as empty text.
    for (int c = 0; c < texts.size() && c < grid->columnCount(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(texts[c]));
}

QString GridText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}
