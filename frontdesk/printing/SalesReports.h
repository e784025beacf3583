#pragma once

// The four sales reports of the front desk: the cash report (also the shift report), the dish report, the
// class report and the table-class report. Their figures come from the settled bills of the period; every
// parameter is a value the statements bind. The data is built without printing, so tests read it as it is.

#include "GlobalVal.h"
#include "KitchenTickets.h"
#include "ReportData.h"
#include "Result.h"

#include <QString>

enum class SalesReportKind
{
    Cash,
    Dish,
    Class,
    DeskClass
};

// What a report is asked for; the defaults are the report parameters as the callers left them.
struct SalesReportRequest
{
    QString kind = GstrReportKind; // "dq" this cashier, "qb" all cashiers, "jb" the shift report
    QString startTime = GstrReportStartTime;
    QString endTime = GstrReportEndTime;
    ReportCardPeriod cardPeriod = GReportCardPeriod;
    QString dishClass = GstrReportClass;
    QString dishDeskClass = GstrReportDishDeskClass;
    QString dishDeskName = GstrReportDishDeskName;
    QString deskClass = GstrReportDeskClass;
    QString deskClassName = GstrReportDeskClassName;
    QString cashierNo = GstrCashierNo;
    QString cashierName = GstrCashierName;
    QString machineNo = GstrMachineNo;
    int accurate = GintAccurate;
    int calculationMethod = GintCalculationMethod;
};

inline const QString NoBusinessDataText = QStringLiteral("没有营业数据！");

// A text as a template's text variable: in single quotes, an apostrophe inside written as two.
QString TextVariable(const QString& text);

// The template's base name ("kccwbb") and the report's name as the cashier knows it ("财务报表").
QString SalesReportBase(SalesReportKind kind);
QString SalesReportTitle(SalesReportKind kind);

// The datasets and variables of the report. The cash report fails with NoBusinessDataText when the period
// holds neither a settled bill nor a payment.
ResultOf<ReportData> SalesReportData(SalesReportKind kind, const SalesReportRequest& request);

// Builds and lays the report out on the template of the printer's paper width, then prints it at once on the
// printer, or hands the page back for the preview when asked to ("yl") or when the printer is not installed.
ResultOf<TicketsQueued> PrintSalesReport(SalesReportKind kind, const SalesReportRequest& request,
                                         const QString& printer = GstrAccountPrinter,
                                         const QString& printOrPreview = GstrPrintOrPreview);
