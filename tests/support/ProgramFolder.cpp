/*
 * Gives a test a temporary directory to serve as the program's folder, with file access by
 * relative path. init() hands it to the process-wide setup, and the destructor releases that state
 * before m_dir removes the directory.
 */
#include "ProgramFolder.h"

#include "GlobalVal.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool IsOwnerOnly(const QString& path)
{
    const auto permissions = QFile::permissions(path);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                        | QFile::ExeOther;
    // Mode 0600 or 0700 passes, 0640 fails on the group's read bit, and 0400 fails because the
    // owner cannot write.
    return (permissions & others) == 0 && (permissions & QFile::ReadOwner) && (permissions & QFile::WriteOwner);
}

ProgramFolder::ProgramFolder(bool bare)
{
    if (!bare)
        for (const char* sub : {"data", "report", "txt", "wav", "Plugin"})
            QDir(m_dir.path()).mkdir(QString::fromLatin1(sub));
}

ProgramFolder::~ProgramFolder()
{
    FreePublicConst();
    ClearGlobalValues();
}

QString ProgramFolder::path() const { return m_dir.path() + u'/'; }

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray ProgramFolder::read(const QString& relative) const
{
    // A file that cannot be opened reads as empty, just like one without bytes.
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ProgramFolder::init() const { InitPublicConst(path()); }
