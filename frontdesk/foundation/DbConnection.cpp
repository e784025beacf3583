/*
 * Hands each thread its own connection to the one shop database and brings a broken connection
 * back. openMain records the target, the calling thread and a new generation under g_mutex;
 * forThisThread reads them to choose between the main connection and one opened on demand for a
 * worker. When lost reports a dead connection, reopen opens the same connection object again from
 * the recorded target. The lost notice and the session restore are callbacks under a mutex of
 * their own, and both are called with no lock held.
 */
#include "DbConnection.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include <libpq-fe.h>

#include <atomic>
#include <mutex>

namespace {

const QString MainName = QStringLiteral("conGeneral");

std::mutex g_mutex;
DbTarget g_target;
bool g_open = false;
QThread* g_mainThread = nullptr;
// Raised by each successful openMain. A worker connection opened under generation 1 no longer fits
// once this is 2, and forThisThread replaces it.
std::atomic<int> g_generation{0};

// Removes a worker thread's connection when the thread ends.
struct ThreadConnection
{
    QString name;
    // The counter starts at 0 and only rises, so -1 marks a thread that has no connection yet.
    int generation = -1;
    ~ThreadConnection()
    {
        if (!name.isEmpty() && QSqlDatabase::contains(name)) {
            // The handle is a temporary that is gone before the next line runs; Qt warns about
            // removing a connection while a handle to it is still alive.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};
// QThreadStorage frees its data as the thread finishes, before anyone waiting on the thread wakes up.
QThreadStorage<ThreadConnection*> t_connections;

QString sqliteError(const QString& path, const QString& detail)
{
    return QStringLiteral("无法打开数据库文件 %1：%2").arg(path, detail);
}

} // namespace

namespace DbConnection {

namespace {

// Opens the added connection on the target and readies it for the helpers.
Result openOn(QSqlDatabase& db, const DbTarget& target)
{
    if (target.engine == DbEngine::SQLite) {
        if (!QFileInfo::exists(target.sqlitePath))
            return Result::failure(QStringLiteral("数据库文件不存在：%1").arg(target.sqlitePath));
        db.setDatabaseName(target.sqlitePath);
        // A writer that finds the file locked waits for the other one instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return Result::failure(sqliteError(target.sqlitePath, db.lastError().text()));
        QSqlQuery probe(db);
        // A file that is not a database fails here, not at the first statement of a cashier.
        if (!probe.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString detail = probe.lastError().text();
            // Lets go of the statement before the database is closed; the error text has to be
            // copied first because it comes from the probe.
            probe = QSqlQuery();
            db.close();
            return Result::failure(sqliteError(target.sqlitePath, detail));
        }
        return Result::success();
    }
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.database);
    db.setUserName(target.user);
    db.setPassword(target.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        QString detail = db.lastError().databaseText().trimmed();
        if (detail.isEmpty())
            detail = db.lastError().text().trimmed();
        return Result::failure(QStringLiteral("无法连接%1：%2").arg(target.placeText(), detail));
    }
    QSqlQuery setup(db);
    setup.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    return Result::success();
}

// The server's connection of a PostgreSQL connection; nullptr for SQLite.
PGconn* serverConnection(const QSqlDatabase& db)
{
    // With nullptr, lost judges by isOpen alone. That happens for SQLite and also when the
    // driver's handle has neither of the two known type names.
    if (!db.driver() || db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so constData is the address of a PGconn pointer and
    // has to be dereferenced once.
    return *static_cast<PGconn* const*>(handle.constData());
}

// Waits of 250 and 500 ms precede the second and third try, so a new loss costs up to 750 ms on
// top of the connection attempts.
constexpr int ReopenTries = 3;
// Set while a lost connection could not be opened again; the cashier has been told.
std::atomic<bool> g_away{false};
std::mutex g_noticeMutex;
std::function<void(const QString&)> g_notice;
std::function<Result()> g_restore;

void tell(const QString& text)
{
    std::function<void(const QString&)> notice;
    {
        // Copies the callback and calls it after the lock is released, so a notice that itself
        // calls setLostNotice does not block on this mutex.
        std::lock_guard lock(g_noticeMutex);
        notice = g_notice;
    }
    if (notice)
        notice(text);
}

} // namespace

const QString LostNoticeText = QStringLiteral("与数据库的连接已断开，数据库恢复后将自动重新连接。");

ResultOf<QSqlDatabase> open(const DbTarget& target, const QString& connectionName)
{
    // A name already in use is closed and removed first, so the new connection starts with no
    // settings from the old one.
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(target.engine == DbEngine::SQLite ? QStringLiteral("QSQLITE")
                                                                                  : QStringLiteral("QPSQL"),
                                                connectionName);
    Result opened = openOn(db, target);
    if (!opened)
        return opened;
    return db;
}

bool lost(const QSqlDatabase& db)
{
    if (PGconn* server = serverConnection(db)) {
        // A server that went down sent its farewell and closed the socket: the first read takes the message,
        // the second meets the end of the stream and marks the connection bad.
        for (int i = 0; i < 2 && PQstatus(server) == CONNECTION_OK; ++i)
            if (!PQconsumeInput(server))
                break;
    }
    // For PostgreSQL the driver's isOpen follows the libpq status, which changes only after the
    // reads above; asked first, it would still call a dropped connection open.
    return !db.isOpen();
}

Result reopen(QSqlDatabase& db)
{
    DbTarget target;
    {
        // Only the copy of the target is made under the lock, so other threads are not held up
        // during the waits and connection attempts.
        std::lock_guard lock(g_mutex);
        if (!g_open)
            return Result::failure(QStringLiteral("数据库没有连接"));
        target = g_target;
    }
    const int tries = g_away ? 1 : ReopenTries;
    QString detail;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            QThread::msleep(250 * attempt);
        db.close();
        Result opened = openOn(db, target);
        if (opened) {
            g_away = false;
            std::function<Result()> restore;
            // Only the main connection carries the session claims; a worker's reopening must not
            // take them again.
            if (db.connectionName() == MainName) {
                std::lock_guard lock(g_noticeMutex);
                restore = g_restore;
            }
            // A failed restore is told to the cashier but does not undo the reopening: the
            // connection works, and the caller gets success.
            if (restore)
                if (Result restored = restore(); !restored)
                    tell(restored.message());
            return opened;
        }
        detail = opened.message();
    }
    // exchange lets just one thread see the change from false to true, so several threads that
    // meet the same loss give one notice.
    if (!g_away.exchange(true))
        tell(LostNoticeText);
    return Result::failure(QStringLiteral("数据库连接已断开，重新连接失败：%1").arg(detail));
}

void setLostNotice(std::function<void(const QString&)> notice)
{
    std::lock_guard lock(g_noticeMutex);
    g_notice = std::move(notice);
}

void setSessionRestore(std::function<Result()> restore)
{
    std::lock_guard lock(g_noticeMutex);
    g_restore = std::move(restore);
}

Result openMain(const DbTarget& target)
{
    // Must run before g_mutex is taken here, because closeMain locks the same non-recursive mutex.
    // If the new target then fails to open, no main connection is left.
    closeMain();
    auto db = open(target, MainName);
    if (!db)
        return db.result();
    std::lock_guard lock(g_mutex);
    g_target = target;
    g_open = true;
    g_mainThread = QThread::currentThread();
    ++g_generation;
    g_away = false;
    return Result::success();
}

void closeMain()
{
    // g_target is kept, so mainTarget and engine still answer with the last target. Worker
    // connections are not closed here, but forThisThread gives out none while g_open is false.
    std::lock_guard lock(g_mutex);
    if (QSqlDatabase::contains(MainName)) {
        QSqlDatabase::database(MainName, false).close();
        QSqlDatabase::removeDatabase(MainName);
    }
    g_open = false;
    g_mainThread = nullptr;
}

bool mainOpen()
{
    std::lock_guard lock(g_mutex);
    return g_open;
}

DbTarget mainTarget()
{
    std::lock_guard lock(g_mutex);
    return g_target;
}

DbEngine engine()
{
    std::lock_guard lock(g_mutex);
    return g_target.engine;
}

QSqlDatabase forThisThread()
{
    DbTarget target;
    {
        std::lock_guard lock(g_mutex);
        if (!g_open)
            return QSqlDatabase();
        // Qt connections may be used only in the thread that created them, hence the comparison
        // with the thread that called openMain.
        if (QThread::currentThread() == g_mainThread)
            return QSqlDatabase::database(MainName, false);
        target = g_target;
    }
    if (!t_connections.hasLocalData())
        t_connections.setLocalData(new ThreadConnection);
    ThreadConnection& connection = *t_connections.localData();
    if (connection.generation == g_generation && QSqlDatabase::contains(connection.name))
        return QSqlDatabase::database(connection.name, false);
    // The thread id keeps the names of threads running at the same time apart, since Qt's list of
    // connections is shared by the whole process.
    connection.name = MainName + QStringLiteral("-thread-")
                      + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    connection.generation = g_generation;
    auto db = open(target, connection.name);
    return db ? db.value() : QSqlDatabase();
}

} // namespace DbConnection
