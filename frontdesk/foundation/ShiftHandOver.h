#pragma once

// The cashier's shift on this machine: its period for the shift report and the hand-over that closes it.

#include "GlobalVal.h"
#include "Result.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the shift report is asked for: kind "jb", "yl" to preview or "dy" to print, the period and its
// card-log period. The card-log period is absent when the start date lies after the end date.
struct ShiftReportRequest
{
    QString kind;
    QString printOrPreview;
    QString startTime;
    QString endTime;
    std::optional<ReportCardPeriod> cardPeriod;
};

// The start of the open shift of the cashier on the machine: the earliest OverTime of the rows with an empty
// ShiftTime; with none, the end's day from 00:00:00.
ResultOf<QString> ShiftStartTime(const QString& cashierNo, const QString& machineNo, const QDateTime& end);
// The OverTime of the earliest open row, empty when there is none (shown as the shift's start).
ResultOf<QString> OpenShiftOverTime(const QString& cashierNo, const QString& machineNo);

ShiftReportRequest MakeShiftReportRequest(const QString& startTime, const QString& endTime, bool preview);
// Hands the request to the report parameters (GstrReport*, GstrPrintOrPreview, GReportCardPeriod); the class
// clause is cleared, and the card-log period left as it was when the request has none.
void ApplyShiftReportRequest(const ShiftReportRequest& request);

// Writes the end into every open row of the cashier on the machine.
[[nodiscard]] Result CloseShift(const QString& cashierNo, const QString& machineNo, const QString& endTime);
