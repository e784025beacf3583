#pragma once

// The two print timers' work, without the timers: each tick prints at most one waiting row of this machine.

#include "PrintTask.h"
#include "ReportRenderer.h"
#include "Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Printers that could not be opened; the unprinted-task reminders watch it.
extern QStringList GOfflinePrinterList;

enum class PrintTimer { Kitchen, Bill };

struct PrintTick
{
    enum class Kind {
        Reentered, // the timer's previous tick is still running
        Idle,      // nothing selectable
        Waiting,   // the chosen row's printer is offline, busy or not installed
        Printed,
        Failed     // the row cannot print now; it stays waiting and is skipped for a while
    };
    Kind kind = Kind::Idle;
    qint64 zj = 0;
    QString printer;
    QString message;
    int jobId = 0;
};

class PrintConsumer
{
public:
    PrintConsumer();

    PrintTick tick(PrintTimer timer);

    // What one timer remembers between ticks.
    struct TimerState
    {
        bool running = false;
        QStringList busyPrinters;       // skipped until the timer finds nothing else to print
        int busyRounds = 0;             // printers added to busyPrinters since the last reset
        QHash<qint64, QString> failing; // rows that failed, with the reason, skipped likewise
    };
    const TimerState& state(PrintTimer timer) const { return timer == PrintTimer::Kitchen ? m_kitchen : m_bill; }
    // The page of the last printout handed to a printer.
    const LaidOutPage& lastPage() const { return m_lastPage; }

private:
    PrintTick run(PrintTimer timer, TimerState& state);
    Result print(PrintTimer timer, qint64 zj, const QString& queue, int& jobId);

    TimerState m_kitchen, m_bill;
    QTemporaryDir m_spool;
    LaidOutPage m_lastPage;
};

// Keeps in the list only the names that still cannot be opened, in their order.
void checkPrinters(QStringList& list);

// The waiting rows of this machine per printer, for the queue view.
struct WaitingPrinter
{
    QString printer;
    int waiting = 0;
    QString oldest;
};
ResultOf<QList<WaitingPrinter>> WaitingByPrinter();

struct WaitingTask
{
    qint64 zj = 0;
    QString printer, printType, oddNumbers, remarks;
};
ResultOf<QList<WaitingTask>> WaitingTasksOf(const QString& printer);

// Deletes this machine's waiting rows (all, or the one row) and, for all, empties the offline list.
Result ClearWaitingTasks();
Result DeleteWaitingTask(qint64 zj);
