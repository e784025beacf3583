#pragma once

// The file-download thread: works off the download list that the start-up checks fill, one file after the
// other, while the till is in use. Each file and its signature ("<file>.sig") are fetched into "<file>.part"
// names and renamed into place only when complete, so a cut-off download never leaves a file to be installed.
// A failing file is tried again after a growing pause, up to a bound, and then skipped so that the files
// behind it still arrive. sn.ini [Setings] DownFileOver is "0" from the start until the list has been worked
// through. Everything the thread needs is handed to it at construction; it reads no process-wide value.

#include <QDir>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class IniFile;

struct DownFileSettings
{
    int maxTries = 5;        // tries of one file before it is skipped
    int firstPauseMs = 1000; // pause after the first failure; doubled after each further one
    int maxPauseMs = 60000;  // the pause never grows beyond this
    int timeoutMs = 30000;   // a request that receives nothing for this long fails

    // sn.ini [Install] DownloadTries, DownloadFirstPauseMs, DownloadMaxPauseMs, DownloadTimeoutMs.
    static DownFileSettings fromIni(const IniFile& snIni);
    // The pause after the given number of failed tries (1 for the first).
    int pauseAfter(int failures) const;
};

// What became of one line of the list.
struct DownFileOutcome
{
    QString address;
    QString localFile;
    int tries = 0;
    bool ok = false;
    QString message; // the reason of the last failure
};

class TDownFileThread : public QThread
{
public:
    // lines: "address=local path"; programDir: the program folder; snIniPath: sn.ini, written through an INI
    // object of the thread's own; tempDir: the temporary folder the front-desk program is downloaded into;
    // debugDir: where the trace file goes when that folder exists (empty: no trace file).
    TDownFileThread(QStringList lines, QString programDir, QString snIniPath, DownFileSettings settings = {},
                    QString tempDir = QDir::tempPath(), QString debugDir = {});
    // Asks the thread to stop and waits for it.
    ~TDownFileThread() override;

    // The cancel of the program's shutdown: the running download is aborted, a pause ends at once, and
    // DownFileOver stays "0" so the next start discards what was left behind.
    void requestStop();
    bool stopRequested() const { return m_stop; }

    // Lines not yet worked off, and the results of the lines that were (after the thread has finished, or a
    // snapshot while it runs).
    QStringList remaining() const;
    QList<DownFileOutcome> outcomes() const;
    QStringList dropped() const; // lines that were not downloaded at all, with the reason

    // Why a line is not downloaded; empty when it is acceptable. Splits it into address and local file.
    QString checkLine(const QString& line, QString* address, QString* localFile) const;

protected:
    void run() override;

private:
    bool downloadFile(const QString& address, const QString& localFile, QString* message);
    bool pause(int ms); // false when stopped meanwhile
    void trace(const QString& step, const QString& detail = {}) const;
    void traceLine(const QString& text) const;

    QStringList FstrlDownFiles;
    const QString m_programDir;
    const QString m_tempDir;
    const QString m_snIniPath;
    const QString m_debugDir;
    const DownFileSettings m_settings;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> BoolIsExecuteing{false};
    mutable QMutex m_mutex; // the lists and the pause
    QWaitCondition m_wake;
    QList<DownFileOutcome> m_outcomes;
    QStringList m_dropped;
};
