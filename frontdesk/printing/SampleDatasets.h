#pragma once

// The rows the template designer shows a template on ("打开mx"): the order's lines, set meals, payments and
// delivery record, the first card and table logs, an empty member and the shop, bound to the dataset names
// the templates read.

#include "ReportData.h"
#include "Result.h"

#include <QString>

ResultOf<ReportData> OpenSampleDatasets(const QString& oddNumbers, const QString& machineNo);
