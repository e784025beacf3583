#pragma once

// The print-task queue dyrw: one row per printout, written by the print service and printed by the two timers.

#include "ReportData.h"
#include "Result.h"
#include "untDataBase.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace PrintType {
inline const QString KitchenPerDish = QStringLiteral("厨打一菜一单");
inline const QString KitchenPerPrinter = QStringLiteral("厨打一桌一单");
inline const QString Hurry = QStringLiteral("催菜");
inline const QString HurryOne = QStringLiteral("单品催菜");
inline const QString DishCheck = QStringLiteral("划菜单");
inline const QString PreBill = QStringLiteral("预结单");
inline const QString Payment = QStringLiteral("付款单");
inline const QString SplitPayment = QStringLiteral("分拆付款单");
inline const QString FastFoodBill = QStringLiteral("快餐结账单");
inline const QString TableChange = QStringLiteral("换台并台");
} // namespace PrintType

// The five types the bill timer prints; every other type is the kitchen timer's.
const QStringList& BillPrintTypes();
bool IsBillPrintType(const QString& type);

// A printer name as every part of the queue compares it: without leading and trailing blanks and control
// characters, so that one printer never shows under two names.
QString PrinterName(const QString& name);

// The statements of the program that a print task may name to fill a dataset, each with its bound values.
namespace PrintStatementKey {
inline const QString OrderLine = QStringLiteral("xsmx.line");   // one bill line: zj
inline const QString OrderLines = QStringLiteral("xsmx.order"); // the order's lines in zj order: OddNumbers
} // namespace PrintStatementKey

// What fills one dataset of a printout, kept in a Search column: one of the program's own statements by key
// with its values, or the rows themselves when the ticket must print what was true when it was queued. No
// statement text is ever read from the queue: any writer of dyrw could make every till run it.
struct PrintStatement
{
    QString key;
    SqlParams params;
    std::optional<ReportDataset> rows;

    static PrintStatement named(QString key, SqlParams params);
    static PrintStatement snapshot(ReportDataset rows);
    QString encode() const;
    // The empty text is no statement; anything but a known key with its values or kept rows is refused.
    static ResultOf<std::optional<PrintStatement>> decode(const QString& text);
    // Runs the named statement or hands back the kept rows.
    ResultOf<ReportDataset> run() const;
};

struct PrintTask
{
    QString printType;
    QString reportFile;
    QString printer;
    std::array<std::optional<PrintStatement>, 5> search;
    QString oddNumbers;
    QString parameters;
};

// program folder + "report/" + base + width + ".fr3"; a printer without a width gives base + ".fr3".
QString ReportFilePath(const QString& base, const QString& width);
// The template a queued row names, accepted only when it is a .fr3 file of this program's report folder: the
// row may have been written by any writer of the queue.
ResultOf<QString> StoredReportFile(const QString& stored);

// The paper width that dyj gives the printer; empty when the printer has no row.
ResultOf<QString> PrinterWidth(const QString& printer);

// Writes the task copies times (each copy a row of its own), all or none, stamped now and with this machine's
// number. No row is written for no copies.
Result QueuePrintTask(const PrintTask& task, int copies = 1);

struct PrintTaskCopies
{
    PrintTask task;
    int copies = 1;
};

// Writes every task as QueuePrintTask does, in order, all or none, through one statement.
Result QueuePrintTasks(const QList<PrintTaskCopies>& tasks);
