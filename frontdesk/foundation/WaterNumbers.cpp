/*
 * Keeps text values in the ini file behind GWaterIni and, on top of them, one whole number per
 * table. The table functions go through the general pair, so they share its handling of a file
 * that is not open.
 */
#include "WaterNumbers.h"

#include "untPublicConst.h"

namespace {
const QString WaterSection = QStringLiteral("WaterNo");
} // namespace

bool WriteWaterIni(const QString& section, const QString& key, const QString& value)
{
    return GWaterIni && GWaterIni->writeString(section, key, value);
}

QString ReadWaterIni(const QString& section, const QString& key, const QString& defaultValue)
{
    if (!GWaterIni)
        return defaultValue.trimmed();
    return GWaterIni->readString(section, key, defaultValue).trimmed();
}

ResultOf<int> ReadTableWaterNo(const QString& serialNumber, const QString& action)
{
    const QString text = ReadWaterIni(WaterSection, serialNumber, QStringLiteral("0"));
    bool ok = false;
    const int value = text.toInt(&ok);
    // An absent key or unopened file gives "0" and succeeds with 0; "12a" fails rather than
    // passing for 0.
    if (!ok)
        return ResultOf<int>::failure(
            QStringLiteral("流水号文件中桌号%1的流水号\"%2\"不是整数，不能%3").arg(serialNumber, text, action));
    return value;
}

bool WriteTableWaterNo(const QString& serialNumber, int waterNo)
{
    return WriteWaterIni(WaterSection, serialNumber, QString::number(waterNo));
}
