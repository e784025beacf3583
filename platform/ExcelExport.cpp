/*
 * Copies a table model's display values into a workbook with a single sheet. ExportGridToExcel()
 * checks the input and talks to the user, while writeTable() opens no dialog and reports through
 * its Result. Cells are collected in the library's workbook, which owns the sheet and the format;
 * closing it writes the file and frees all three.
 */
#include "ExcelExport.h"

#include "Dialogs.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <xlsxwriter.h>

#include <cmath>

namespace {

constexpr int MaxCellChars = 32767; // what an Excel cell holds

// The stored type decides, not the look: a string "12" stays text. NaN and infinity are no numbers
// for a cell and go out as text.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return std::isfinite(value.toDouble());
    default: return false;
    }
}

// Override cursors form a stack, so each one set needs exactly one restore, which the destructor
// gives on every way out.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

namespace ExcelExport {

Result writeTable(const QAbstractItemModel& model, const QString& file, const QString& sheetName,
                  const QList<int>& hiddenColumns)
{
    const Result failed = Result::failure(QStringLiteral("保存Excel文件失败：") + file);
    lxw_workbook* workbook = workbook_new(QFile::encodeName(file).constData());
    if (!workbook)
        return failed;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    // A missing sheet counts as an error but does not return here, because the workbook must still
    // be closed to be freed.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_NULL_PARAMETER_IGNORED;
    // Keeps the first error; later successes do not clear it.
    const auto keep = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    // Empty text leaves its cell unwritten. The cut comes before the UTF-8 conversion because the
    // limit counts characters, not bytes.
    const auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        if (!text.isEmpty())
            keep(worksheet_write_string(sheet, row, col, text.left(MaxCellChars).toUtf8().constData(),
                                        format));
    };

    const int columns = model.columnCount();
    const int rows = model.rowCount();
    // Going column by column works because the workbook, opened with default options, holds its
    // cells until it is closed.
    for (int col = 0; sheet && col < columns; ++col) {
        if (hiddenColumns.contains(col))
            continue;
        const QString title = model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        // An integer 20240001 under "单号" is thus written as the text "20240001".
        const bool textOnly = title.contains(u'号');
        writeText(0, lxw_col_t(col), title, bold);
        for (int row = 0; row < rows; ++row) {
            const QVariant value = model.data(model.index(row, col), Qt::DisplayRole);
            if (!textOnly && isNumber(value))
                keep(worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(col), value.toDouble(),
                                            nullptr));
            else
                writeText(lxw_row_t(row + 1), lxw_col_t(col), value.toString().trimmed(), nullptr);
        }
    }
    // Must stay last: the file is written here, so an unwritable path shows up here, and sheet and
    // bold are gone afterwards.
    keep(workbook_close(workbook));
    return error == LXW_NO_ERROR ? Result::success() : failed;
}

} // namespace ExcelExport

bool ExportGridToExcel(const QAbstractItemModel& grid, const QString& file, const QList<int>& hiddenColumns)
{
    // Checked before the file name, so an empty grid warns even when no file was chosen.
    if (grid.rowCount() == 0) {
        Dialogs::warning(QStringLiteral("数据为空不能进行保存"), QStringLiteral("警告"));
        return false;
    }
    // No name means nothing to do, not a failure.
    if (file.isEmpty())
        return true;
    // The inner scope ends the wait cursor before a message box can open.
    const Result written = [&] {
        const WaitCursor wait;
        return ExcelExport::writeTable(grid, file, QStringLiteral("数据库数据"), hiddenColumns);
    }();
    if (!written) {
        Dialogs::information(written.message(), QStringLiteral("提示"));
        return false;
    }
    return true;
}
