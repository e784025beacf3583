/*
 * Reads and changes INI settings with the file on disk as the only truth. A read loads the file
 * anew, then searches its lines; a write takes the folder lock, loads, edits m_lines and lets
 * save() replace the whole file. Lines keep their full text, so comments and unknown lines survive
 * a write. When a file cannot be read, m_unreadable holds the reason: reads then find nothing and
 * give their defaults, and writes refuse.
 */
#include "IniFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Writers of INI files in one folder take turns, across threads and processes: a write re-reads the file,
// changes one line and replaces the file, and two writers at once would lose one change.
class FolderWriteLock
{
public:
    // Locks the folder rather than the file, since each save renames a new file into place and a
    // lock on the old one would no longer hold off anybody. O_CLOEXEC keeps a started program from
    // inheriting the descriptor and with it the lock.
    explicit FolderWriteLock(const QString& file)
        : m_fd(::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // A signal can interrupt the wait; it is then taken up again.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderWriteLock()
    {
        // Closing the descriptor releases the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

private:
    int m_fd;
};

// The rename that replaced a file reaches the disk with its folder.
void syncFolder(const QString& file)
{
    const int fd =
        ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The result is not reported: the new file is already in place by now.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Removes one matching pair of quotes, after trimming, so blanks inside the quotes survive. A
// single quote character alone stays as it is.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(QString path, Encoding encoding) : m_path(std::move(path)), m_encoding(encoding) {}

// Sorts a line into header, key with value, or neither. An empty section field means "no header"
// and an empty key "no entry"; the searches below rely on both.
IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line{text, {}, {}, {}};
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        // Without "]" the rest of the line is the name.
        const auto close = trimmed.indexOf(u']');
        line.section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        // An empty name would make "[]" look like an ordinary line, and its keys would join the
        // section above. Lookups trim their name, so the blank never matches one.
        if (line.section.isEmpty())
            line.section = QStringLiteral(" ");
        return line;
    }
    if (trimmed.startsWith(u';'))
        return line;
    const auto equals = text.indexOf(u'=');
    // The first "=" splits: "url=a=b" has the key "url" and the value "a=b". A line that starts
    // with "=" has no key.
    if (equals > 0) {
        line.key = text.left(equals).trimmed();
        line.value = text.mid(equals + 1);
    }
    return line;
}

void IniFile::reload() const
{
    // Cleared first, so no early return leaves lines of an earlier load behind.
    m_lines.clear();
    m_bytes.clear();
    m_unreadable.clear();
    const QFileInfo info(m_path);
    m_exists = info.exists();
    // A missing file is no error: m_unreadable stays empty, so a write can create it.
    if (!m_exists)
        return;
    QFile file(m_path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        m_unreadable = QStringLiteral("文件打开失败（%1）").arg(info.isDir() ? QStringLiteral("这是一个文件夹")
                                                                        : file.errorString());
        return;
    }
    // The raw bytes are kept for save() to compare with and for writeBackup() to store.
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_unreadable = QStringLiteral("读取出错（%1）").arg(file.errorString());
        m_bytes.clear();
        return;
    }
    QByteArray bytes = m_bytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A text file never holds a NUL byte; a file filled with them is what a write cut short can leave.
    if (const auto nul = bytes.indexOf('\0'); nul >= 0) {
        m_unreadable = QStringLiteral("第 %1 个字节是空字符，不是文本文件").arg(nul + 1);
        return;
    }
    QStringDecoder decoder(m_encoding == Encoding::Gbk ? "GBK" : "UTF-8");
    const QString text = decoder.decode(bytes);
    // Refused rather than read with replacement characters, which the next write would store for
    // good.
    if (decoder.hasError()) {
        m_unreadable = m_encoding == Encoding::Gbk ? QStringLiteral("内容不是 GBK 编码的文本")
                                                   : QStringLiteral("内容不是 UTF-8 编码的文本");
        return;
    }
    // The piece after a final newline is empty and dropped; otherwise each save would add a blank
    // line.
    QStringList rows = text.split(u'\n');
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    for (QString row : rows) {
        if (row.endsWith(u'\r'))
            row.chop(1);
        m_lines.append(parseLine(row));
    }
}

Result IniFile::check() const
{
    // Brings to light what the read methods hide behind their defaults.
    reload();
    if (m_unreadable.isEmpty())
        return Result::success();
    return Result::failure(QStringLiteral("配置文件 %1 无法读取：%2。").arg(m_path, m_unreadable));
}

bool IniFile::writeBackup() const
{
    QSaveFile file(backupPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before the first byte: the copy is as private as the file it keeps.
    file.setPermissions(m_ownerOnly ? QFile::ReadOwner | QFile::WriteOwner : QFileInfo(m_path).permissions());
    // An error here is remembered by QSaveFile and makes commit() fail.
    file.write(m_bytes);
    return file.commit();
}

bool IniFile::save()
{
    QString text;
    // Every line ends in CRLF, the last one included, whatever ending it was read with.
    for (const Line& line : std::as_const(m_lines))
        text += line.text + QStringLiteral("\r\n");
    const QByteArray bytes = m_encoding == Encoding::Gbk ? TextCodec::toGbk(text) : text.toUtf8();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Compares encoded bytes, so a file with bare newlines or a byte order mark counts as changed
    // and is rewritten.
    if (m_exists && bytes == m_bytes) {
        // Nothing changes; the kept version stays the one before the last change.
        return !m_ownerOnly || QFile::setPermissions(m_path, ownerOnly);
    }
    // The copy comes first; if it fails, the file itself is still untouched.
    if (m_keepsBackup && m_exists && !writeBackup())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file before it has content, so the rename puts an already private file
    // in place.
    if (m_ownerOnly)
        file.setPermissions(ownerOnly);
    file.write(bytes);
    // Flushed to disk, then renamed over the file: a reader sees the old file or the new one, never a part.
    if (!file.commit())
        return false;
    syncFolder(m_path);
    return true;
}

int IniFile::findSection(const QString& section) const
{
    // The first section of a name wins; keys under a later duplicate are not found.
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].section.isEmpty() && sameName(m_lines[i].section, section.trimmed()))
            return i;
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int end = sectionLine + 1;
    while (end < m_lines.size() && m_lines[end].section.isEmpty())
        ++end;
    return end;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    // Accepts the -1 of findSection(), so the two calls can be nested without a check.
    if (sectionLine < 0)
        return -1;
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].key, key.trimmed()))
            return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    reload();
    const int line = findKey(findSection(section), key);
    // The default stands in for a missing key only; "key=" gives an empty text.
    return line < 0 ? defaultValue : unquoted(m_lines[line].value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as empty text, which is no number, so it takes the default just as "abc"
    // does.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any number but 0 is true. A word such as "true" is no number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    reload();
    return findKey(findSection(section), key) >= 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    reload();
    return findSection(section) >= 0;
}

QStringList IniFile::readSections() const
{
    reload();
    QStringList sections;
    // In file order, with duplicates kept.
    for (const Line& line : std::as_const(m_lines))
        if (!line.section.isEmpty())
            sections.append(line.section);
    return sections;
}

QStringList IniFile::readSection(const QString& section) const
{
    reload();
    QStringList keys;
    const int start = findSection(section);
    if (start < 0)
        return keys;
    for (int i = start + 1; i < sectionEnd(start); ++i)
        if (!m_lines[i].key.isEmpty())
            keys.append(m_lines[i].key);
    return keys;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    reload();
    QStringList values;
    const int start = findSection(section);
    if (start < 0)
        return values;
    for (int i = start + 1; i < sectionEnd(start); ++i)
        if (!m_lines[i].key.isEmpty())
            values.append(m_lines[i].key + u'=' + unquoted(m_lines[i].value));
    return values;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Taken before the load, or another writer's change made in between would be lost. Each lock
    // opens the folder anew, so taking a second one while holding the first would wait forever; a
    // method that holds it must not call another writer.
    const FolderWriteLock lock(m_path);
    reload();
    // No lines were loaded, so saving now would replace the whole content with this one entry.
    if (!m_unreadable.isEmpty())
        return false;
    int sectionLine = findSection(section);
    if (sectionLine < 0) {
        // Built through parseLine() so the new header is recognised by sectionEnd() below.
        m_lines.append(parseLine(u'[' + section.trimmed() + u']'));
        sectionLine = int(m_lines.size()) - 1;
    }
    const int keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        // The key keeps the spelling it has in the file, whatever case the caller used.
        const QString name = m_lines[keyLine].key;
        m_lines[keyLine] = parseLine(name + u'=' + value);
    } else {
        // Steps back over blank lines at the section's end: with "[A]", "k=1", a blank and "[B]"
        // the end is 3 and the entry goes in at 2, so the blank still separates the sections. It
        // never moves above the header.
        int insertAt = sectionEnd(sectionLine);
        while (insertAt > sectionLine + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
            --insertAt;
        m_lines.insert(insertAt, parseLine(key.trimmed() + u'=' + value));
    }
    return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const FolderWriteLock lock(m_path);
    reload();
    if (!m_unreadable.isEmpty())
        return false;
    const int line = findKey(findSection(section), key);
    // Already absent counts as success, and the file is not written.
    if (line < 0)
        return true;
    m_lines.removeAt(line);
    return save();
}

bool IniFile::eraseSection(const QString& section)
{
    const FolderWriteLock lock(m_path);
    reload();
    if (!m_unreadable.isEmpty())
        return false;
    const int start = findSection(section);
    if (start < 0)
        return true;
    // Takes the header and all lines up to the next one, comments included. A later section of the
    // same name stays.
    m_lines.remove(start, sectionEnd(start) - start);
    return save();
}
