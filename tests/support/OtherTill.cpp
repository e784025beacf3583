/*
 * Runs jobs on a second thread by posting them to a QObject that lives there; the caller is
 * blocked until the job returns, so the two threads take turns rather than race.
 */
#include "OtherTill.h"

#include "DbConnection.h"
#include "untDataBase.h"

#include <gtest/gtest.h>

OtherTill::OtherTill() : m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

OtherTill::~OtherTill()
{
    stop();
}

void OtherTill::run(const std::function<void()>& job)
{
    ASSERT_TRUE(m_thread.isRunning()) << "the other till has ended";
    QMetaObject::invokeMethod(m_context, job, Qt::BlockingQueuedConnection);
}

void OtherTill::die()
{
    if (DbConnection::engine() == DbEngine::PostgreSQL) {
        int pid = 0;
        // The id is asked for on the till's thread because the statement names the session that
        // runs it; the terminate call below goes out from the caller's thread.
        run([&pid] {
            pid = GetFieldInteger(QStringLiteral("SELECT pg_backend_pid() AS pid"), {}, QStringLiteral("pid"))
                      .valueOr(0);
        });
        ASSERT_GT(pid, 0);
        // Waits until the session has ended (or ten seconds have passed: false).
        EXPECT_EQ(
            GetFieldInteger(QStringLiteral("SELECT CASE WHEN pg_terminate_backend(?, 10000) THEN 1 ELSE 0 "
                                           "END AS ended"),
                            {pid}, QStringLiteral("ended"))
                .valueOr(0),
            1);
    }
    stop();
}

void OtherTill::stop()
{
    if (!m_thread.isRunning())
        return;
    QObject* context = m_context;
    // Must come before quit(): the deletion needs the thread's event loop still running, or the
    // blocking call would never return.
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    m_context = nullptr;
    m_thread.quit();
    m_thread.wait();
}
