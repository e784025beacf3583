#pragma once

// Printouts that skip the print-task queue: a laid-out page handed straight to a printer through the printer
// layer.

#include "ReportRenderer.h"
#include "Result.h"

#include <QString>

// Prints the page on the printer the name means; a failure names the printer that is not installed or the
// spooler's reason for refusing the job.
[[nodiscard]] Result PrintPageDirectly(const LaidOutPage& page, const QString& printer, const QString& title);
