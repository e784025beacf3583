#pragma once

// The main window's work at show and at close that needs no window: the print-task purge, the printer
// reminder's text, the bounded wait for the last upload, and our own programs that it starts beside the front
// desk.

#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Deletes the print tasks (dyrw) that started ten days or more before the newest one; without tasks the
// reference is now. A newest start time that is not a date deletes nothing.
Result PurgeOldPrintTasks();

// The status line of the printer reminder: empty when every printer prints, else the reminder's first
// sentence and the printers' names joined by two blanks.
QString PrinterRemindText(const QStringList& printers);

// The upload timer's probe of the shop database (one row of xsmx); false when it cannot be read.
bool ProbeShopDatabase();

// How long the close waits for the last upload: sn.ini [Install] CloseUploadWaitMs, default 90000.
int CloseUploadWaitMs();
// Services the message queue until GboolUploadDone is set or limitMs have passed; true when it was set.
bool WaitForUploadDone(int limitMs);

// Starts our own programs from the program folder and remembers the processes it started, so that only
// those are ended again.
class TCompanionPrograms
{
public:
    // Starts a program detached; its process id, nothing when it could not be started.
    using Launcher =
        std::function<std::optional<qint64>(const QString& program, const QStringList& arguments)>;
    static std::optional<qint64> startDetached(const QString& program, const QStringList& arguments);

    // Tests put a recorder here so that nothing is really started.
    Launcher launcher = startDetached;

    // Our program for a Windows image name of the system, beside the front desk ("Kestrin.exe" ->
    // <program folder>/Kestrin).
    static QString programPath(const QString& imageName);
    // Starts the program file with the arguments; false when it does not exist or could not be started.
    bool start(const QString& path, const QStringList& arguments = {});
    // The processes started so far that may still run.
    QList<qint64> started() const;
    // Asks the started processes that still run their program to end; a process id that now belongs to
    // another program is left alone.
    void endStarted();

private:
    struct Started
    {
        qint64 pid;
        QString fileName;
    };
    QList<Started> m_started;
};
