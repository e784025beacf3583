#pragma once

// The two print timers' work, without the timers: each tick prints every ready waiting row of this machine in
// zj order. A consumer is used on one thread at a time (the print worker's, in the program).

#include "GlobalVal.h"
#include "PrintTask.h"
#include "PrinterNameList.h"
#include "PrinterLayer.h"
#include "ReportRenderer.h"
#include "Result.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Printers that could not be opened; the unprinted-task reminders watch it.
extern PrinterNameList GOfflinePrinterList;

enum class PrintTimer { Kitchen, Bill };

// What became of one row a tick looked at.
struct TickRow
{
    enum class Kind {
        Waiting, // its printer is offline, busy or not installed; it stays waiting
        Printed,
        Failed // it cannot print now; it stays waiting and is tried again after a pause
    };
    Kind kind = Kind::Waiting;
    qint64 zj = 0;
    QString printer;
    QString message;
    int jobId = 0;
};

struct PrintTick
{
    enum class Kind {
        Reentered, // the timer's previous tick is still running
        Idle,      // nothing selectable
        Worked,    // rows were looked at
        Failed     // the waiting rows could not be read
    };
    Kind kind = Kind::Idle;
    QString message;
    QList<TickRow> rows;  // in zj order
    QStringList stuck;    // this timer's printers that stayed busy or kept failing for StuckSeconds

    QList<qint64> printed() const;
};

class PrintConsumer
{
public:
    PrintConsumer();

    static constexpr int StuckSeconds = 60;
    static constexpr int FirstRetrySeconds = 4; // after a row's first failure; doubled after each further one
    static constexpr int MaxRetrySeconds = 300;

    // machineNo: whose rows to print, read when the tick is asked for.
    PrintTick tick(PrintTimer timer, const QString& machineNo = GstrMachineNo);

    // A row that failed: why, how often in a row, and from when it is tried again.
    struct Failing
    {
        QString reason;
        int failures = 0;
        QDateTime retryAt;
    };
    // What one timer remembers between ticks.
    struct TimerState
    {
        bool running = false;
        QStringList busyPrinters;        // skipped until the timer finds nothing else to print
        int busyRounds = 0;              // printers added to busyPrinters since the last reset
        QHash<qint64, Failing> failing;  // rows that failed, skipped until retryAt
        QHash<QString, QDateTime> since; // printers busy or failing since then, until a row prints on them
    };
    const TimerState& state(PrintTimer timer) const { return timer == PrintTimer::Kitchen ? m_kitchen : m_bill; }
    // The pages the last tick handed to printers, in order.
    const QList<LaidOutPage>& printedPages() const { return m_printedPages; }

private:
    struct Waiting
    {
        qint64 zj = 0;
        QString printer;
    };
    PrintTick run(PrintTimer timer, TimerState& state, const QString& machineNo);
    TickRow printRow(PrintTimer timer, TimerState& state, const Waiting& row, const QList<PrinterQueue>& queues);
    Result print(PrintTimer timer, qint64 zj, const QString& queue, int& jobId);
    void noteFailure(TimerState& state, const TickRow& row);

    TimerState m_kitchen, m_bill;
    QTemporaryDir m_spool;
    QList<LaidOutPage> m_printedPages;
};

// Keeps in the list only the names that still cannot be opened, in their order.
void checkPrinters(PrinterNameList& list);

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
