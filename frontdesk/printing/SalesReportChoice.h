#pragma once

// What the sales report form hands the print service: from the cashier's choices on one of its two tabs, the
// report parameters of one report, or the reason it is refused. No widgets.

#include "GlobalVal.h"
#include "Result.h"
#include "SalesReports.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

inline const QString AllDishClassesText = QStringLiteral("全部分类");
inline const QString AllDeskClassesText = QStringLiteral("全部桌帐");
inline const QString NoReportRightText = QStringLiteral("当前收款员没有读取报表权限!");
inline const QString BadReportPeriodText = QStringLiteral("时间范围有误！");

enum class ReportTab
{
    Today,
    Period
};

struct ReportFormChoice
{
    ReportTab tab = ReportTab::Today;
    bool allCashiers = false;
    bool preview = false;
    QString dishClass{};            // the dish-class list's text
    QString deskClass{};            // the table-class list's text
    QDate today{};                  // the today tab's day
    QDate startDate{}, endDate{};   // the period tab's dates
    QString startTime{}, endTime{}; // its time boxes, "hh:mm"
};

// The parameters one report button sets: only those its report reads.
struct ReportParameters
{
    QString kind;
    QString printOrPreview;
    QString startTime;
    QString endTime;
    std::optional<ReportCardPeriod> cardPeriod{};
    std::optional<QString> dishClass{};
    std::optional<QString> dishDeskClass{};
    std::optional<QString> dishDeskName{};
    std::optional<QString> deskClass{};
    std::optional<QString> deskClassName{};
};

// Refused without the report right (reportRight 0), and for a period cash or table-class report whose end
// lies before its start.
ResultOf<ReportParameters> ReportParametersFor(SalesReportKind report, const ReportFormChoice& choice,
                                               int reportRight);
void ApplyReportParameters(const ReportParameters& parameters);

// The lists the form offers: "全部分类" and the dish classes (dl without 套餐 and 全部 and without a number,
// in zj order); "全部桌帐" and the table classes (zzfl in zj order).
struct ReportClassLists
{
    QStringList dishClasses;
    QStringList deskClasses;
};
ResultOf<ReportClassLists> ReadReportClassLists();
