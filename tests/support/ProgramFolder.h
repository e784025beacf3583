#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// True when only the file's owner may read or write it.
bool IsOwnerOnly(const QString& path);

// A throw-away program folder laid out as an installation, with the process-wide paths pointed at it.
class ProgramFolder
{
public:
    // With the folders an installation has (data, report, txt, wav, Plugin) unless bare is set.
    explicit ProgramFolder(bool bare = false);
    ~ProgramFolder();

    QString path() const; // with a trailing slash
    QString file(const QString& relative) const { return path() + relative; }
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    // Runs the process-wide initialisation on this folder.
    void init() const;

private:
    QTemporaryDir m_dir;
};
