/*
 * Turns amounts, fixed-width texts, serial numbers and credentials into the forms the front desk
 * prints or stores, and appends lines to text logs. Most routines depend on their arguments alone.
 * The scrambler pair shares one scheme in which each output byte seeds the next, so both
 * directions must change together. The debug log goes through the plain text log once its folder
 * has been found.
 */
#include "wnCommon.h"

#include "Clock.h"
#include "TextCodec.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>

Currency RoundMoney(int digits, int mode, Currency value)
{
    // Counts the decimals to keep; a negative count rounds to tens, hundreds and so on, so digits
    // 2 rounds to tens.
    int decimals = 0;
    switch (digits) {
    case -1: decimals = 2; break;
    case 0: decimals = 1; break;
    case 1: decimals = 0; break;
    case 2: decimals = -1; break;
    default: decimals = digits + 1; break;
    }
    if (decimals >= Currency::Decimals || mode < 0 || mode > 2)
        return value;
    // Caps how often the loop below multiplies by ten, since a very low digits would otherwise
    // overflow the 64-bit step.
    decimals = std::max(decimals, -14);
    std::int64_t step = 1;
    for (int i = decimals; i < Currency::Decimals; ++i)
        step *= 10;
    const std::int64_t units = value.units();
    // Division truncates, so rest carries the sign of the amount and away points from zero. With
    // step 100, 12350 units give whole 123 and rest 50; doubled, that reaches the step, so mode 0
    // gives 12400. The same amount below zero gives -12400.
    const std::int64_t whole = units / step; // toward zero
    const std::int64_t rest = units % step;
    const std::int64_t away = units < 0 ? -1 : 1;
    std::int64_t result = whole;
    if (rest != 0) {
        if (mode == 0)
            result = (rest < 0 ? -rest : rest) * 2 >= step ? whole + away : whole;
        else if (mode == 1)
            result = whole + away;
    }
    return Currency::fromUnits(result * step);
}

QString PadToByteWidth(const QString& text, int width)
{
    if (width <= 0)
        return QString();
    const QString trimmed = text.trimmed();
    const int chars = int(trimmed.size());
    const int bytes = TextCodec::gbkWidth(text);
    QString result;
    if (width < bytes) {
        // Equal counts mean one byte per character, so width characters fit. Otherwise the cut
        // starts at half as many, two bytes each: three Chinese characters at width 5 keep two and
        // gain one blank.
        result = text.left(bytes == chars ? width : width / 2);
        while (!result.isEmpty() && TextCodec::gbkWidth(result) > width)
            result.chop(1);
    } else if (width == bytes) {
        return text;
    } else {
        result = trimmed;
    }
    return result + QString(width - TextCodec::gbkWidth(result), u' ');
}

QString PadLeftToWidth(const QString& text, int width)
{
    const QString trimmed = text.trimmed();
    const auto length = trimmed.size();
    if (length == width)
        return text;
    if (length < width)
        return QString(width - length, u' ') + trimmed;
    // QString::left returns the whole text for a negative count, hence the lower bound of 0.
    return text.left(std::max(width, 0));
}

QString ZeroPadSerial(const QString& value, int width, bool increment)
{
    if (width < -1)
        return value;
    QString number = value;
    if (increment) {
        bool ok = false;
        const qlonglong current = value.trimmed().toLongLong(&ok);
        number = QString::number((ok ? current : 0) + 1);
    }
    if (width <= 0)
        return QString();
    // The zeros go in front and the right end is kept: "7" at width 3 with increment gives "0008"
    // and then "008". A number that outgrows the width loses its leading digits, so 999 goes on to
    // 000. Text that is not a number counts as 0 before the increment.
    return QString(QString(width, u'0') + number).right(width);
}

QString ZeroPadCode(const QString& value, int width)
{
    if (width < -1)
        return value.trimmed();
    return ZeroPadSerial(value.trimmed(), width, false);
}

namespace {

QString keyOrFallback(const QString& key)
{
    // The key's length is the divisor that picks the key character for each byte, so an empty key
    // cannot be used as it is.
    return key.isEmpty() ? InstallSettings::scrambleFallbackKey() : key;
}

QString hexByte(int value) { return QString::number(value, 16).toUpper().rightJustified(2, u'0'); }

} // namespace

QString ScrambleToHex(const QString& plain, const QString& key)
{
    if (plain.trimmed().isEmpty())
        return QString();
    const QString k = keyOrFallback(key);
    int seed = 0;
    QString hex = hexByte(seed);
    const QByteArray bytes = TextCodec::toGbk(plain);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = static_cast<unsigned char>(bytes[i]);
        // Adds the previous output byte, wraps at 255 and mixes in the key character. Byte 0x41
        // with key "K" (0x4B) after seed 0 gives 0x0A, so the text becomes "000A".
        seed = ((seed + b) % 255) ^ k[i % k.size()].unicode();
        hex += hexByte(seed);
    }
    return hex;
}

QString UnscrambleFromHex(const QString& hex, const QString& key)
{
    const QString text = hex.trimmed();
    if (text.isEmpty())
        return QString();
    const QString k = keyOrFallback(key);
    bool ok = false;
    int seed = text.left(2).toInt(&ok, 16);
    if (!ok)
        seed = 0;
    QByteArray plain;
    // Pairs start after the seed; an odd last digit is ignored and an unreadable pair counts as 0.
    for (qsizetype pos = 2, index = 0; pos + 1 < text.size(); pos += 2, ++index) {
        int c = text.mid(pos, 2).toInt(&ok, 16);
        if (!ok)
            c = 0;
        const int d = c ^ k[index % k.size()].unicode();
        // Undoes the sum modulo 255: with seed 200 and byte 100 the scrambler kept 45, and 45 +
        // 255 - 200 gives 100 again.
        const int b = (d > seed ? d - seed : d + 255 - seed) & 0xFF;
        seed = c;
        if (b == 0)
            break;
        plain.append(char(b));
    }
    return TextCodec::fromGbk(plain);
}

bool AppendTextLog(const QString& path, const QString& line)
{
    // QFile creates a missing file but not a missing folder, which makes the open fail.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write((line + QStringLiteral("\r\n")).toUtf8()) >= 0;
}

void AppendDebugLog(const QString& fileName, const QString& line)
{
    if (GstrDebugDir.isEmpty() || !QDir(GstrDebugDir).exists())
        return;
    // The name is joined without a separator, so GstrDebugDir has to end with a slash.
    AppendTextLog(GstrDebugDir + fileName, Clock::nowText() + u' ' + line);
}
