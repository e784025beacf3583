/*
 * Takes an exclusive flock on a file whose path is fixed at construction. The open descriptor is
 * the whole lock state, and the kernel drops the lock when the process ends; the file itself stays
 * on disk.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    // The user id in the name keeps the folders of different users apart.
    const QString fallback = QDir::tempPath() + QStringLiteral("/pellago-") + QString::number(getuid());
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fallback;
}

// Percent-encoding turns a "/" in the name into "%2F", so the lock stays one file directly in the
// folder.
SingleInstance::SingleInstance(const QString& name)
    : m_path(runtimeFolder() + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".lock"))
{
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire()
{
    if (held())
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
    // beyond this process.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstance::release()
{
    if (!held())
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
