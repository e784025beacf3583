/*
 * Builds and takes apart the texts of board items and formats the figures shown with them, without
 * keeping any state; only the rounding of amounts depends on global settings.
 */
#include "DeskCaption.h"

#include "GlobalVal.h"
#include "wnCommon.h"

#include <cmath>

QString DeskShortCaption(const QString& serialNumber, const QString& deskName)
{
    return serialNumber.trimmed() + u'|' + deskName.trimmed();
}

QString DeskCaption(int flag, const QString& serialNumber, const QString& deskName, const QString& startTime,
                    const QString& amountText)
{
    if (flag == 0 || flag == 2 || flag == 4)
        return DeskShortCaption(serialNumber, deskName);
    // Skips eleven characters, so the time must be laid out as yyyy-MM-dd HH:mm:ss.
    return serialNumber + u'|' + deskName + QStringLiteral("\r\n") + startTime.trimmed().mid(11, 8) +
           QStringLiteral("    ￥") + amountText;
}

QString GetSerialNumberFromLstv(const QString& caption)
{
    QString number = caption.trimmed();
    const auto bar = number.indexOf(u'|');
    if (bar >= 0)
        number = number.left(bar);
    // "12|Hall" gives "0012"; an empty or longer number stays as it is.
    if (number.size() >= 1 && number.size() <= 3)
        number = number.rightJustified(4, u'0');
    return number;
}

QString DeskMoneyText(Currency amount)
{
    return RoundMoney(GintAccurate - 1, GintCalculationMethod, amount).toText();
}

QString DeskQuantityText(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    QString text = QString::number(quantity, 'f', 4);
    // The four fixed decimals protect whole numbers: "100.0000" ends as "100", "2.5000" as "2.5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.00001 is cut down to "-0".
    return text == u"-0" ? QStringLiteral("0") : text;
}
