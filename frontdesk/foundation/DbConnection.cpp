#include "DbConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include <atomic>
#include <mutex>

namespace {

const QString MainName = QStringLiteral("conGeneral");

std::mutex g_mutex;
DbTarget g_target;
bool g_open = false;
QThread* g_mainThread = nullptr;
std::atomic<int> g_generation{0};

// Removes a worker thread's connection when the thread ends.
struct ThreadConnection
{
    QString name;
    int generation = -1;
    ~ThreadConnection()
    {
        if (!name.isEmpty() && QSqlDatabase::contains(name)) {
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

ResultOf<QSqlDatabase> open(const DbTarget& target, const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (target.engine == DbEngine::SQLite) {
        if (!QFileInfo::exists(target.sqlitePath))
            return ResultOf<QSqlDatabase>::failure(QStringLiteral("数据库文件不存在：%1").arg(target.sqlitePath));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(target.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return ResultOf<QSqlDatabase>::failure(sqliteError(target.sqlitePath, db.lastError().text()));
        QSqlQuery probe(db);
        // A file that is not a database fails here, not at the first statement of a cashier.
        if (!probe.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString detail = probe.lastError().text();
            probe = QSqlQuery();
            db.close();
            return ResultOf<QSqlDatabase>::failure(sqliteError(target.sqlitePath, detail));
        }
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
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
        return ResultOf<QSqlDatabase>::failure(QStringLiteral("无法连接%1：%2").arg(target.placeText(), detail));
    }
    QSqlQuery setup(db);
    setup.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    return db;
}

Result openMain(const DbTarget& target)
{
    closeMain();
    auto db = open(target, MainName);
    if (!db)
        return db.result();
    std::lock_guard lock(g_mutex);
    g_target = target;
    g_open = true;
    g_mainThread = QThread::currentThread();
    ++g_generation;
    return Result::success();
}

void closeMain()
{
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
        if (QThread::currentThread() == g_mainThread)
            return QSqlDatabase::database(MainName, false);
        target = g_target;
    }
    if (!t_connections.hasLocalData())
        t_connections.setLocalData(new ThreadConnection);
    ThreadConnection& connection = *t_connections.localData();
    if (connection.generation == g_generation && QSqlDatabase::contains(connection.name))
        return QSqlDatabase::database(connection.name, false);
    connection.name = MainName + QStringLiteral("-thread-")
                      + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    connection.generation = g_generation;
    auto db = open(target, connection.name);
    return db ? db.value() : QSqlDatabase();
}

} // namespace DbConnection
