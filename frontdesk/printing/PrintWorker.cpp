/*
 * Runs print ticks on a thread of its own and brings each result back through two queued calls:
 * requestTick() posts the tick to m_context on the worker thread, and the tick posts its outcome
 * to this object. The flags and last results are touched on the asking thread only and so need no
 * lock; public methods must be called there.
 */
#include "PrintWorker.h"

#include "ProcessControl.h"

#include <QElapsedTimer>

#include <utility>

namespace {
constexpr int WaitStepMs = 10;
}

PrintWorker::PrintWorker(QObject* parent) : QObject(parent), m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("print worker"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

PrintWorker::~PrintWorker()
{
    // Ticks already posted but not started are dropped with the event loop.
    m_thread.quit();
    // m_context lives on the worker thread, so it is deleted only after that thread has ended.
    m_thread.wait();
    delete m_context;
}

bool PrintWorker::requestTick(PrintTimer timer)
{
    if (m_out[index(timer)])
        return false;
    m_out[index(timer)] = true;
    // Copied on the asking thread, so the worker does not read a global that may change meanwhile.
    const QString machineNo = GstrMachineNo;
    QMetaObject::invokeMethod(
        m_context,
        [this, timer, machineNo] {
            PrintTick tick = m_consumer.tick(timer, machineNo);
            // Back on the asking thread; dropped when the worker is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, timer, tick = std::move(tick)] {
                    m_last[index(timer)] = tick;
                    m_out[index(timer)] = false;
                    emit tickDone(timer);
                    // The flag is cleared as it is read: however many printSoon() calls arrived
                    // during the tick, one more tick follows.
                    if (std::exchange(m_again[index(timer)], false))
                        (void)requestTick(timer);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

void PrintWorker::printSoon()
{
    for (const PrintTimer timer : {PrintTimer::Kitchen, PrintTimer::Bill}) {
        if (!requestTick(timer))
            m_again[index(timer)] = true;
    }
}

bool PrintWorker::waitIdle(int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while ((m_out[0] || m_out[1]) && !elapsed.hasExpired(limitMs))
        DelayWithMessages(WaitStepMs);
    return !m_out[0] && !m_out[1];
}

QStringList PrintWorker::stuckPrinters() const
{
    QStringList names = m_last[0].stuck;
    for (const QString& name : m_last[1].stuck) {
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}
