#pragma once

// Writes a template in our format (ReportTemplate.h), so that what is written parses back to the same
// template: lengths in mm, numbers in their shortest exact form, every dataset the template reads as a <uses>
// line.

#include "ReportTemplate.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

QByteArray WriteReportTemplate(const ReportTemplate& report);

// The content of a text object as its template spells it: literal text with [ doubled, [expressions].
QString ReportTextSource(const QList<ReportSegment>& segments);

// Writes the template to a temporary file beside path and renames it over the old file, so a failure leaves
// the old file whole. The failure names the file.
Result SaveReportTemplate(const ReportTemplate& report, const QString& path);
