#pragma once

// Printouts that go straight to a printer instead of through the print-task queue: the page is laid out now
// and handed to the printer layer at once.

#include "ReportRenderer.h"
#include "Result.h"

#include <QString>

// The workstation's bill printer by its back-office name, when the printer layer knows it; a failure naming
// the printer (or saying none is set) otherwise. what names the printout in the text ("办卡小票").
ResultOf<QString> InstalledAccountPrinter(const QString& printer, const QString& what);

// Hands the page to the printer as one job titled title; the failure is the printer layer's reason.
Result PrintPageNow(const LaidOutPage& page, const QString& printer, const QString& title);
