#pragma once

// The read-only grids of the print-task forms: whole rows selected, the selection drawn orange.

#include <QStringList>
#include <QTableWidget>

QTableWidget* PrintGrid(QWidget* parent, const char* name, const QStringList& headers);
void AppendGridRow(QTableWidget* grid, const QStringList& texts);
QString GridText(const QTableWidget* grid, int row, int column);
