#pragma once

// The start-up checks of the front desk without their window: the local files, the cloud's update folder, the
// update list and the files it names, the self-update and the restart.
//
// The update list is read only with a valid signature by the maker's key beside it (QuennelUpData.ini.sig); a
// list without one is refused with a line in the trace, and the start goes on as when no update is offered.
// Update files are installed only with a valid signature by the maker's key over the path and stamp of their
// entry in that list with their bytes, by an atomic rename over the old file (the old one is never deleted
// first), and only inside the program folder; a front desk only when the signed list offers it as newer than
// the running one. The stamp of each installed file is remembered in
// report/water.ini [UpdateStamps], so an installed file is not fetched again.

#include "Result.h"
#include "UpdateList.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IniFile;

// The built-in stamps, "name=yyyymmddhhnn" (GlstShared[1]), and the download list that the file-download
// thread works off, "address=local path" (GlstShared[2]).
extern QStringList& GstrlFileStamps;
extern QStringList& GstrlDownFiles;
// Set when the update list came only through the second, plain-text fetch. Both fetches use the one HTTP
// client here, so it changes nothing but is kept for the trace.
extern bool GboolIndyDownload;

// The fifteen built-in stamps, in their order.
void FillFileStamps(QStringList& stamps);

// The folder the update list and the files live in: sn.ini [Install] UpdateBaseUrl (default: the cloud
// services' address without its "services/" part) + "uploadfiles/TilloraUpdata/".
QString UpdateFolderUrl(const IniFile& snIni);

// A temporary folder of this user alone (created 0700 below the system's temporary folder); the update
// folder of the program when that cannot be had. Ends in a slash.
QString PrivateTempDir(const QString& programDir);

// True when a moment written the way the program writes dates reads back as the same moment. The program
// reads and writes dates in one fixed form, whatever the locale, so this fails only on a broken clock.
bool DateFormatReadsBack(const QDateTime& moment);

// Starts a program detached; tests put a recorder here so nothing is really started.
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartDetached(const QString& program, const QStringList& arguments);

class TStartupChecks
{
public:
    // programDir and tempDir end in a slash.
    TStartupChecks(QString programDir, QString tempDir);

    // The status line, the name of the file being updated (empty hides it), and the waits between the steps
    // (with message processing). Unset, nothing is shown and nothing waits.
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onUpdating;
    std::function<void(int)> delay;
    Launcher launcher = StartDetached;
    qint64 waitPid; // the process the scripts wait for before they start the program: this one

    QString programFile() const; // the front desk in the program folder
    const QString& programDir() const { return m_programDir; }
    const QString& tempDir() const { return m_tempDir; }

    // Discards what an unfinished download run left, ends the companion programs, checks the installation.
    // The full path of the first missing file; empty when all are there.
    QString TestFile();
    // True when the update list could be fetched.
    bool LinkRemoteServer();
    // Reads the update list, installs what an earlier run downloaded, queues newer files in GstrlDownFiles.
    void VersionDelections();

    // Puts the downloaded front desk in place (verified again for its list entry, newer than the running one
    // by that entry's stamp, atomic rename) and starts the script that waits for this process to end and
    // starts the new program.
    Result ProcessSelfUpgrade();
    // Starts the script that waits for this process to end and starts the program again.
    Result restart();

    // Results of VersionDelections.
    QString FDestFileName; // the downloaded front desk when one is ready, else the temporary folder
    int FisNeedInteger = 0;
    QStringList refused;   // update-list entries not taken
    QStringList installed; // keys installed at this start

private:
    void status(const QString& text);
    void pause(int ms);
    void trace(int step, const QString& detail = {}) const;
    QString localStamp(const QString& fileName) const;
    // Fetches the signature of the update list saved in the temporary folder and checks it.
    Result verifyList(const QString& listUrl, const QString& publicKey) const;
    bool installFile(const QString& from, const QString& key, const QString& stamp);
    Result writeScript(const QString& name, const QStringList& body);

    QString m_programDir;
    QString m_tempDir;
    UpdateEntry m_frontDesk;     // the list's entry of the waiting front desk
    QString m_pendingUpdateTime; // written once the waiting front desk is installed
};
