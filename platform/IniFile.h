#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// An INI file with the semantics of the Windows profile routines: section and key names compare without case,
// the first match wins, values are trimmed and lose one pair of enclosing quotes, a missing file or key gives the
// default. Every write goes to disk at once, keeping the order, the comments and the spelling of the other lines;
// lines are written with CRLF, LF is accepted. A write replaces the file whole: a temporary file in the same
// folder, flushed to disk, renamed over it. A file that exists but cannot be read (a read error, a NUL byte, or
// bytes that are no text in the file's encoding) reads as empty and is never written: check() names it.
class IniFile
{
public:
    enum class Encoding { Utf8, Gbk };

    explicit IniFile(QString path, Encoding encoding = Encoding::Utf8);

    const QString& path() const { return m_path; }
    // Files holding credentials are kept readable by their owner only.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }
    // Every write keeps the version it replaces beside the file, under the file's name with ".bak" added.
    void setKeepsBackup(bool keepsBackup) { m_keepsBackup = keepsBackup; }
    QString backupPath() const { return m_path + QStringLiteral(".bak"); }

    // Fails, naming the file and why, when the file exists but cannot be read; a missing or empty file, or one
    // without the sections and keys asked for, is fine.
    Result check() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;       // the keys, in file order
    QStringList readSectionValues(const QString& section) const; // "key=value" lines, in file order

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    struct Line
    {
        QString text;
        QString section; // name when this line is a section header
        QString key;     // name when this line is key=value
        QString value;
    };

    void reload() const; // the file is small and other programs write it too
    bool save();
    bool writeBackup() const;
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;
    static Line parseLine(const QString& text);

    QString m_path;
    Encoding m_encoding;
    bool m_ownerOnly = false;
    bool m_keepsBackup = false;
    mutable QList<Line> m_lines;
    // What the last reload found: the file's bytes, and why it cannot be read (empty when it can).
    mutable bool m_exists = false;
    mutable QByteArray m_bytes;
    mutable QString m_unreadable;
};
