#pragma once

// Grid export to an Excel workbook (.xlsx through libxlsxwriter). The grid is a plain table model: its
// horizontal header texts are the column titles, its display values the cells.

#include "Result.h"

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace ExcelExport {

// Row 1 holds the titles in bold, then one row per model row. Model column n goes to sheet column n, so a
// hidden column leaves its sheet column empty. Text is trimmed and stays text ("0001" keeps its zeros);
// numeric values become numbers, except in a column whose title contains "号", where everything is text.
Result writeTable(const QAbstractItemModel& model, const QString& file, const QString& sheetName,
                  const QList<int>& hiddenColumns = {});

} // namespace ExcelExport

// The front desk's export into one sheet "数据库数据". An empty grid shows "数据为空不能进行保存" (caption
// "警告") and writes nothing; an empty file name does nothing; a workbook that cannot be written is shown as
// well. False when the export was refused or failed, so the caller stops.
bool ExportGridToExcel(const QAbstractItemModel& grid, const QString& file,
                       const QList<int>& hiddenColumns = {});
