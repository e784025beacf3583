/*
 * Turns the choices on the sales report form into report parameters, copies them into the global
 * variables, and reads the class lists the form offers. ReportParametersFor writes no globals, so
 * a refusal leaves the earlier values in place; ApplyReportParameters is the step that sets them.
 * An optional left unset means the report does not use that parameter, while one set to an empty
 * string means no filter.
 */
#include "SalesReportChoice.h"

#include "untDataBase.h"

namespace {

const QString DateForm = QStringLiteral("yyyy-MM-dd");

// The list's "all" entry becomes an empty string, which the report queries take as no filter;
// other text passes through as the class name.
QString chosen(const QString& text, const QString& all)
{
    return text == all ? QString() : text;
}

} // namespace

ResultOf<ReportParameters> ReportParametersFor(SalesReportKind report, const ReportFormChoice& choice,
                                               int reportRight)
{
    if (reportRight == 0)
        return Result::failure(NoReportRightText);
    ReportParameters p;
    p.kind = choice.allCashiers ? QStringLiteral("qb") : QStringLiteral("dq");
    p.printOrPreview = choice.preview ? QStringLiteral("yl") : QStringLiteral("dy");

    if (choice.tab == ReportTab::Today) {
        const QString day = choice.today.toString(DateForm);
        p.startTime = day + QStringLiteral(" 00:00:00");
        p.endTime = day + QStringLiteral(" 23:59:59");
        const QString dishClass = chosen(choice.dishClass, AllDishClassesText);
        const QString deskClass = chosen(choice.deskClass, AllDeskClassesText);
        switch (report) {
        case SalesReportKind::Cash:
            p.dishClass = dishClass;
            // The same day at both ends with empty times bounds the card log by its date alone.
            p.cardPeriod = ReportCardPeriod{day, QString(), day, QString()};
            break;
        case SalesReportKind::Dish:
            p.dishClass = dishClass;
            p.dishDeskClass = deskClass;
            // The filter above is emptied for "all", but the name keeps the list's own text,
            // because it is handed to the ticket as a caption.
            p.dishDeskName = choice.deskClass;
            break;
        case SalesReportKind::Class:
            p.dishClass = dishClass;
            break;
        case SalesReportKind::DeskClass:
            p.deskClass = deskClass;
            p.deskClassName = choice.deskClass;
            break;
        }
        return p;
    }

    const QString d1 = choice.startDate.toString(DateForm), d2 = choice.endDate.toString(DateForm);
    // The added seconds make the end minute count in full: 09:00 to 21:30 becomes 09:00:00 to
    // 21:30:59.
    const QString t1 = choice.startTime + QStringLiteral(":00"), t2 = choice.endTime + QStringLiteral(":59");
    p.startTime = d1 + u' ' + t1;
    p.endTime = d2 + u' ' + t2;
    // The period reports cover every class.
    bool checked = false;
    switch (report) {
    case SalesReportKind::Cash:
        // Set to empty rather than left unset, so that applying it clears a class chosen earlier
        // on the today tab.
        p.dishClass = QString();
        p.cardPeriod = ReportCardPeriod{d1, t1, d2, t2};
        checked = true;
        break;
    case SalesReportKind::Dish:
        p.dishClass = QString();
        p.dishDeskClass = QString();
        p.dishDeskName = AllDeskClassesText;
        break;
    case SalesReportKind::Class:
        p.dishClass = QString();
        break;
    case SalesReportKind::DeskClass:
        p.deskClass = QString();
        p.deskClassName = AllDeskClassesText;
        checked = true;
        break;
    }
    // Comparing text works because both ends have the same fixed-width form, year first. On one
    // day, 18:00 to 09:30 is refused, as 09:30:59 sorts before 18:00:00, while 10:00 to 10:00
    // passes.
    if (checked && p.endTime < p.startTime)
        return Result::failure(BadReportPeriodText);
    return p;
}

void ApplyReportParameters(const ReportParameters& p)
{
    GstrReportKind = p.kind;
    GstrPrintOrPreview = p.printOrPreview;
    GstrReportStartTime = p.startTime;
    GstrReportEndTime = p.endTime;
    if (p.cardPeriod)
        GReportCardPeriod = *p.cardPeriod;
    // An unset value leaves the global as an earlier report left it.
    const auto set = [](QString& variable, const std::optional<QString>& value) {
        if (value)
            variable = *value;
    };
    set(GstrReportClass, p.dishClass);
    set(GstrReportDishDeskClass, p.dishDeskClass);
    set(GstrReportDishDeskName, p.dishDeskName);
    set(GstrReportDeskClass, p.deskClass);
    set(GstrReportDeskClassName, p.deskClassName);
}

ResultOf<ReportClassLists> ReadReportClassLists()
{
    ReportClassLists lists;
    lists.dishClasses << AllDishClassesText;
    lists.deskClasses << AllDeskClassesText;
    // Rows whose class or number is NULL drop out too, since a comparison with NULL is not true.
    auto dl =
        OpenQuery(QStringLiteral("SELECT LargeClass FROM dl WHERE LargeClass <> ? AND LargeClass <> ? AND "
                                 "SerialNumber <> '' ORDER BY zj"),
                  {QStringLiteral("套餐"), QStringLiteral("全部")});
    if (!dl)
        return dl.result();
    for (TQuery& q = *dl.value(); !q.eof(); q.next())
        lists.dishClasses << q.fieldString(QStringLiteral("LargeClass"));
    auto zzfl = OpenQuery(QStringLiteral("SELECT DeskClass FROM zzfl ORDER BY zj"));
    if (!zzfl)
        return zzfl.result();
    for (TQuery& q = *zzfl.value(); !q.eof(); q.next())
        lists.deskClasses << q.fieldString(QStringLiteral("DeskClass"));
    return lists;
}
