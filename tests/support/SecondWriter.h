#pragma once

#include "DbTarget.h"

#include <QString>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Another program writing to the shop database while a test works on it: a thread with a connection of its
// own to the same target that runs one statement again and again, a bounded number of times or until stopped.
// It pauses a few tenths of a millisecond between writes, so it does not hold the file in a tight loop, and
// it does not wait when it finds the file locked: it tries again after the next pause.
class SecondWriter
{
public:
    SecondWriter(const DbTarget& target, QString sql, QVariantList params, int maxWrites = 20000);
    ~SecondWriter();
    SecondWriter(const SecondWriter&) = delete;
    SecondWriter& operator=(const SecondWriter&) = delete;

    // Waits for the first write to be committed; false when the writer failed or the wait ran out.
    bool started();
    // Stops the writer and waits for it; the number of writes committed.
    int stop();
    // Why the writer stopped early; empty when it did not.
    QString failure() const;

private:
    void run(const DbTarget& target);

    QString m_sql;
    QVariantList m_params;
    int m_maxWrites;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_writes{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    QString m_failure;
    std::thread m_thread;
};
