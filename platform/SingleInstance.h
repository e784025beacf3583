#pragma once

#include <QString>

// One running copy per machine: a lock file in the user's runtime folder, named from the given name. The lock
// is held on an open file, so a copy that crashed leaves nothing that blocks the next start.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process (or another holder in this one) has the lock.
    bool acquire();
    void release();
    bool held() const { return m_fd >= 0; }
    QString lockPath() const { return m_path; }

    // The folder the lock files go to: $XDG_RUNTIME_DIR, else a private folder under the temporary folder.
    static QString runtimeFolder();

private:
    QString m_path;
    int m_fd = -1;
};
