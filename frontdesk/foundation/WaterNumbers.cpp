#include "WaterNumbers.h"

#include "untPublicConst.h"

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
