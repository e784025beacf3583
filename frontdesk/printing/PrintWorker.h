#pragma once

// The print timers' work on a thread of its own, so that rendering and the spooler's calls never hold up the
// till: a tick asked for on the form's thread runs on the worker with the worker's own database connection,
// and what it did comes back to the asking thread as a signal.

#include "PrintConsumer.h"

#include <QObject>
#include <QThread>

#include <array>

class PrintWorker : public QObject
{
    Q_OBJECT

public:
    explicit PrintWorker(QObject* parent = nullptr);
    // Waits for the running tick, then ends the thread (and with it its database connection).
    ~PrintWorker() override;

    // Starts a tick of the timer on the worker for this machine's rows; false while that timer's previous
    // tick has not come back.
    bool requestTick(PrintTimer timer);
    // Ticks of both timers now; a timer whose tick is out ticks again as soon as it is back.
    void printSoon();
    bool ticking(PrintTimer timer) const { return m_out[index(timer)]; }
    // Services the event loop until no tick is out or limitMs have passed; true when none is.
    bool waitIdle(int limitMs);

    // The last tick of the timer that came back.
    const PrintTick& lastTick(PrintTimer timer) const { return m_last[index(timer)]; }
    // The printers that either timer found busy or failing for a minute, each once.
    QStringList stuckPrinters() const;

signals:
    void tickDone(PrintTimer timer);

private:
    static int index(PrintTimer timer) { return timer == PrintTimer::Kitchen ? 0 : 1; }

    QThread m_thread;
    QObject* m_context;       // lives on m_thread; the ticks run in its event loop
    PrintConsumer m_consumer; // used on m_thread only
    std::array<bool, 2> m_out{false, false};
    std::array<bool, 2> m_again{false, false};
    std::array<PrintTick, 2> m_last;
};
