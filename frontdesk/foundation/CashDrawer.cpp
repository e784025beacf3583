/*
 * Works out which device file stands for a drawer port and writes the pulse to it, with a failure
 * to open or write logged and returned as false.
 */
#include "CashDrawer.h"

#include "untPublicConst.h"
#include "wnCommon.h"

#include <QFile>
#include <QRegularExpression>

QString CashDrawerDevice(const QString& port)
{
    const QString name = port.trimmed();
    if (name.isEmpty())
        return {};
    const QString pattern = InstallSettings::cashDrawerDevice();
    if (!pattern.isEmpty())
        return QString(pattern).replace(QStringLiteral("%1"), name);
    static const QRegularExpression numbered(QStringLiteral("^(COM|LPT)([1-9][0-9]*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Port names count from 1 and device files from 0: "com3" gives /dev/ttyS2 and "LPT1" gives
    // /dev/lp0. "COM0" does not match and falls through to /dev/COM0.
    if (const auto match = numbered.match(name); match.hasMatch()) {
        const int index = match.captured(2).toInt() - 1;
        const bool serial = match.captured(1).compare(QStringLiteral("COM"), Qt::CaseInsensitive) == 0;
        return (serial ? QStringLiteral("/dev/ttyS") : QStringLiteral("/dev/lp")) + QString::number(index);
    }
    return QStringLiteral("/dev/") + name;
}

bool OpenCashDrawer(const QString& port)
{
    const QString device = CashDrawerDevice(port);
    if (device.isEmpty())
        return false;
    QFile file(device);
    // Truncation starts a plain file (a drawer stand-in) anew and means nothing to a device.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        AppendDebugLog(QStringLiteral("cashdrawer.txt"),
                       device + QStringLiteral(" 钱箱打开失败：") + file.errorString());
        return false;
    }
    // A short write counts as a failure too, since part of the pulse is not the command.
    const bool written = file.write(CashDrawerPulse) == CashDrawerPulse.size() && file.flush();
    if (!written)
        AppendDebugLog(QStringLiteral("cashdrawer.txt"),
                       device + QStringLiteral(" 钱箱写入失败：") + file.errorString());
    file.close();
    return written;
}
