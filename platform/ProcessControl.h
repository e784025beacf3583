#pragma once

// Processes by image name through a /proc scan. A name is an executable's file name without its folder,
// compared exactly (case included, never a part of it). The Windows image names the callers give
// ("Kestrin.exe") are first turned into our programs' names by one table; any other name is used as given.

#include <QList>
#include <QString>

// Matches of the last CountProcessesByName call.
extern int GintProcessCount;

// Our program's name for a Windows image name of the system ("Tillora.exe" -> "Tillora"); other names
// unchanged.
QString LinuxImageName(const QString& imageName);

// Terminates every other process of that name at once (SIGKILL); the calling process is never terminated.
// True when another process matched. Failures are swallowed.
bool KillProcessByName(const QString& imageName);
// The calling process counts too.
bool IsProcessRunning(const QString& imageName);
// Stores the number of matches, the caller included, in GintProcessCount; true when above 0.
bool CountProcessesByName(const QString& imageName);

// Runs the event loop until more than ms milliseconds have passed; a negative value returns at once.
void DelayWithMessages(int ms);

namespace ProcessControl {

// From now on every file and folder the process creates is its owner's alone (umask 077): the database with
// its WAL and SHM files, the trace logs, the scripts. Gives the mask that was set before.
unsigned restrictNewFilesToOwner();

// The file name of the process's executable; empty for a process that is gone, a zombie, a kernel thread or
// one whose executable this user may not read.
QString executableName(qint64 pid);
// The processes with that executable file name (no mapping), in /proc order.
QList<qint64> processesNamed(const QString& fileName);

} // namespace ProcessControl
