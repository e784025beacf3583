/*
 * Finds, reports and closes the open skyjb rows of one cashier on one machine. Look-up and update
 * share one condition, so both mean the same rows by open. Building a report request changes no
 * global value; ApplyShiftReportRequest() copies it there as a separate step. The start has to be
 * read before CloseShift(), which fills ShiftTime and so hides the rows from the look-up.
 */
#include "ShiftHandOver.h"

#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

// The placeholders stand in the order cashier, machine; CloseShift() binds its new ShiftTime ahead
// of them.
const QString OpenRows =
    QStringLiteral("CashierNo = ? and MachineNo = ? and (ShiftTime is null or ShiftTime = '')");

} // namespace

ResultOf<QString> OpenShiftOverTime(const QString& cashierNo, const QString& machineNo)
{
    return GetFieldString(
        QStringLiteral("select OverTime from skyjb where ") + OpenRows +
            QStringLiteral(" and OverTime is not null and OverTime <> '' order by OverTime limit 1"),
        {cashierNo, machineNo}, QStringLiteral("OverTime"));
}

ResultOf<QString> ShiftStartTime(const QString& cashierNo, const QString& machineNo, const QDateTime& end)
{
    auto overTime = OpenShiftOverTime(cashierNo, machineNo);
    if (!overTime)
        return overTime;
    // A text of blanks can pass the query's test for empty, so it is trimmed before it counts as a
    // start.
    if (!overTime.value().trimmed().isEmpty())
        return QString(overTime.value().trimmed());
    return QString(end.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

ShiftReportRequest MakeShiftReportRequest(const QString& startTime, const QString& endTime, bool preview)
{
    ShiftReportRequest request;
    request.kind = QStringLiteral("jb");
    request.printOrPreview = preview ? QStringLiteral("yl") : QStringLiteral("dy");
    request.startTime = startTime;
    request.endTime = endTime;
    const QString d1 = startTime.mid(0, 10);
    const QString d2 = endTime.mid(0, 10);
    // With year first and fixed widths, dates compare correctly as text. Position 10 is the gap
    // between day and time, so mid(11, 8) of "yyyy-MM-dd 22:15:00" gives "22:15:00".
    if (d1 <= d2)
        request.cardPeriod = ReportCardPeriod{d1, startTime.mid(11, 8), d2, endTime.mid(11, 8)};
    return request;
}

void ApplyShiftReportRequest(const ShiftReportRequest& request)
{
    GstrReportKind = request.kind;
    GstrPrintOrPreview = request.printOrPreview;
    GstrReportClass.clear();
    GstrReportStartTime = request.startTime;
    GstrReportEndTime = request.endTime;
    if (request.cardPeriod)
        GReportCardPeriod = *request.cardPeriod;
}

Result CloseShift(const QString& cashierNo, const QString& machineNo, const QString& endTime)
{
    if (!ExecSql(QStringLiteral("update skyjb set ShiftTime = ? where ") + OpenRows,
                 {endTime, cashierNo, machineNo}))
        return Result::failure(QStringLiteral("交班记录写入失败！"));
    return Result::success();
}
