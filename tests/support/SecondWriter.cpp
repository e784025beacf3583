#include "SecondWriter.h"

#include "DbConnection.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <chrono>

SecondWriter::SecondWriter(const DbTarget& target, QString sql, QVariantList params, int maxWrites)
    : m_sql(std::move(sql)), m_params(std::move(params)), m_maxWrites(maxWrites),
      m_thread([this, target] { run(target); })
{
}

SecondWriter::~SecondWriter()
{
    (void)stop();
}

void SecondWriter::run(const DbTarget& target)
{
    const QString name = QStringLiteral("second-writer-%1").arg(reinterpret_cast<quintptr>(this));
    QString failure;
    {
        auto db = DbConnection::open(target, name);
        if (!db) {
            failure = db.message();
        } else {
            QSqlQuery query(db.value());
            // It does not wait for the file: a write that finds it locked is tried again after the next
            // pause, so the writer keeps coming back instead of backing off.
            if (target.engine == DbEngine::SQLite && !query.exec(QStringLiteral("PRAGMA busy_timeout = 0")))
                failure = query.lastError().text();
            if (failure.isEmpty() && !query.prepare(m_sql))
                failure = query.lastError().text();
            while (failure.isEmpty() && !m_stop && m_writes < m_maxWrites) {
                for (int i = 0; i < m_params.size(); ++i)
                    query.bindValue(i, m_params[i]);
                const bool wrote = query.exec();
                if (!wrote && query.lastError().nativeErrorCode() != u"5") // SQLITE_BUSY
                    failure = query.lastError().text();
                query.finish();
                if (wrote && ++m_writes == 1) {
                    {
                        std::lock_guard lock(m_mutex);
                    } // a waiter is either waiting or sees the count
                    m_changed.notify_all();
                }
                // Uneven pauses, so the writes do not fall into step with the test's own.
                QThread::usleep(100 + QRandomGenerator::global()->bounded(300));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    std::lock_guard lock(m_mutex);
    m_failure = failure;
    m_ended = true;
    m_changed.notify_all();
}

bool SecondWriter::started()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_writes > 0 || m_ended; }) &&
           m_writes > 0;
}

int SecondWriter::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_writes;
}

QString SecondWriter::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}
