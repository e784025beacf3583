#pragma once

// report/water.ini, opened once as GWaterIni: [WaterNo] holds one key per table (the table's SerialNumber)
// with the highest water number of its settled bills; [Setings] UpdateTime the start-up update check's stamp.

#include "Result.h"

#include <QString>

// Writes at once; false when the file is not open or cannot be written.
bool WriteWaterIni(const QString& section, const QString& key, const QString& value);
// The trimmed value, or the trimmed default when the key is absent.
QString ReadWaterIni(const QString& section, const QString& key, const QString& defaultValue);

// The table's highest settled water number in [WaterNo] (0 when it has none); a value that is no whole number
// is refused with the words of the action it stops ("开台", "清台").
ResultOf<int> ReadTableWaterNo(const QString& serialNumber, const QString& action);
bool WriteTableWaterNo(const QString& serialNumber, int waterNo);
