/*
 * Turns the update list into one merged set of entries, and defines the path form and the byte
 * layout that file signatures rely on. MergeReleases brings each path into normal form before
 * CheckUpdateKey judges it, then checks stamp and address, so an entry that reaches the caller has
 * passed all three. What fails is reported as text in refused and does not stop the rest.
 */
#include "UpdateList.h"

#include "IniFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

bool isStamp(const QString& text)
{
    static const QRegularExpression twelveDigits(QStringLiteral("^[0-9]{12}$"));
    return twelveDigits.match(text).hasMatch();
}

} // namespace

// Turns fr3\cf80.fr3 into fr3/cf80.fr3. Upper and lower case stay as they are.
QString NormalisedUpdateKey(const QString& rawKey)
{
    return rawKey.trimmed().replace(u'\\', u'/');
}

// Path and stamp are normalised here as well, so signer and checker get the same bytes from
// differently written input. Changing the layout by even one byte makes existing signatures
// invalid.
QByteArray UpdateFileSignedMessage(const QString& key, const QString& stamp, const QByteArray& bytes)
{
    return QByteArrayLiteral("Pellago update file v1\n") + NormalisedUpdateKey(key).toUtf8() + '\n' +
           stamp.trimmed().toUtf8() + '\n' + bytes;
}

// Expects a path in normal form: it splits at '/' only, so a ".." between backslashes would not be
// seen as a part.
QString CheckUpdateKey(const QString& key)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (key.trimmed().isEmpty())
        return QStringLiteral("路径为空");
    if (key.startsWith(u'/') || key.contains(drive))
        return QStringLiteral("是绝对路径");
    const QStringList parts = key.split(u'/');
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("含有“..”");
    // An empty part comes from a doubled or a closing slash, as in a//b or a/.
    if (parts.contains(QStringLiteral(".")) || parts.contains(QString()))
        return QStringLiteral("路径不正确");
    return {};
}

UpdateListReading MergeReleases(const IniFile& updateList, const QString& updateTime)
{
    UpdateListReading reading;
    QHash<QString, qsizetype> positions; // key without case -> index in entries
    QSet<QString> seenSections;
    for (const QString& section : updateList.readSections()) {
        // Names of another length are ordinary sections and are passed over silently, while twelve
        // characters that are not all digits are reported below. A repeated section counts once.
        if (section.size() != 12 || seenSections.contains(section.toLower()))
            continue;
        seenSections.insert(section.toLower());
        if (!isStamp(section)) {
            reading.refused.append(QStringLiteral("[%1]：发布名不是时间").arg(section));
            continue;
        }
        if (!(section > updateTime))
            continue;
        for (const QString& line : updateList.readSectionValues(section)) {
            const qsizetype equals = line.indexOf(u'=');
            const QString rawKey = line.left(equals).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            const qsizetype first = value.indexOf(u'|');
            // A line without a bar is no file entry and is skipped without a reason in refused.
            if (first < 0)
                continue;
            // Splitting at the first and the last bar lets the address contain bars itself:
            // S|A|B|1 gives stamp S, address A|B and flag 1. With a single bar the address stays
            // empty and the entry is refused.
            const qsizetype last = value.lastIndexOf(u'|');
            UpdateEntry entry{NormalisedUpdateKey(rawKey), value.left(first).trimmed(),
                              first == last ? QString() : value.mid(first + 1, last - first - 1).trimmed(),
                              value.mid(last + 1).trimmed()};
            QString reason = CheckUpdateKey(entry.key);
            const QUrl url(entry.address, QUrl::StrictMode);
            if (reason.isEmpty() && !isStamp(entry.remoteStamp))
                reason = QStringLiteral("版本时间不正确");
            if (reason.isEmpty() &&
                (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
                 url.host().isEmpty()))
                reason = QStringLiteral("下载地址无效");
            if (!reason.isEmpty()) {
                reading.refused.append(QStringLiteral("[%1] %2：%3").arg(section, rawKey, reason));
                continue;
            }
            // Paths that differ only in case count as one file. A later entry replaces the earlier
            // one completely but keeps its place; a refused later entry leaves the earlier one
            // valid.
            const QString id = entry.key.toLower();
            if (const auto at = positions.constFind(id); at != positions.constEnd()) {
                reading.entries[*at] = entry;
            } else {
                // The size before the append is the index the new entry is about to get, so these
                // two lines must keep their order.
                positions.insert(id, reading.entries.size());
                reading.entries.append(entry);
            }
        }
    }
    return reading;
}
