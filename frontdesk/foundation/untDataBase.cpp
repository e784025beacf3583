#include "untDataBase.h"

#include "DbConnection.h"
#include "ShopSchema.h"
#include "wnCommon.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <optional>

TDBManager* DBManager = nullptr;

namespace {

void traceFailure(const QString& sql, const QString& error)
{
    // Statements carry placeholders only, so no bound value (and no credential) reaches the log.
    AppendDebugLog(QStringLiteral("sql.txt"), error + QStringLiteral(" | ") + sql);
}

QString errorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// Per-connection nesting depth of transaction guards, and whether an inner guard rolled back.
struct TransactionState
{
    int depth = 0;
    bool failed = false;
};
thread_local QHash<QString, TransactionState> t_transactions;

bool inTransaction(const QSqlDatabase& db)
{
    const auto it = t_transactions.constFind(db.connectionName());
    return it != t_transactions.constEnd() && it->depth > 0;
}

// This thread's prepared statements per connection, keyed by the statement text. Each is finished after every
// use, so between uses it holds no rows and no lock. A set belongs to one opening of one connection: it is
// dropped before the connection is opened again, and found stale when the connection was closed for good (its
// driver is gone).
constexpr int StatementsPerConnection = 64;

struct CachedStatement
{
    QSqlQuery query;
    quint64 lastUse = 0;
    bool busy = false;
};

struct ConnectionStatements
{
    QPointer<QSqlDriver> driver;
    // Shared, so a set dropped while a statement of it runs leaves that statement whole until it ends.
    QHash<QString, std::shared_ptr<CachedStatement>> byText;
    quint64 clock = 0;
};
thread_local QHash<QString, ConnectionStatements> t_statements;

ConnectionStatements& statementsOf(const QSqlDatabase& db)
{
    ConnectionStatements& set = t_statements[db.connectionName()];
    if (set.driver.data() != db.driver()) {
        set.byText.clear();
        set.driver = db.driver();
    }
    return set;
}

void dropStatements(const QSqlDatabase& db)
{
    t_statements.remove(db.connectionName());
}

void forgetLeastUsed(ConnectionStatements& set)
{
    auto oldest = set.byText.end();
    for (auto it = set.byText.begin(); it != set.byText.end(); ++it)
        if (!it.value()->busy &&
            (oldest == set.byText.end() || it.value()->lastUse < oldest.value()->lastUse))
            oldest = it;
    if (oldest != set.byText.end())
        set.byText.erase(oldest);
}

QSqlQuery newQuery(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

// A schema statement changes what the connection's prepared statements return.
bool changesSchema(const QString& sql)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*(ALTER|CREATE|DROP)\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    return schema.match(sql).hasMatch();
}

// PostgreSQL's answer to a prepared statement whose table changed its columns since (another till upgraded
// it).
bool planOutdated(const QSqlError& error)
{
    return error.nativeErrorCode() == u"0A000";
}

// This thread's connection, ready for a statement. Outside a transaction a connection that was closed or
// whose server ended it is opened again first; inside one it is not, so a transaction that broke fails whole.
// The error text, empty when the connection is ready.
QString readyConnection(QSqlDatabase& db)
{
    db = DbConnection::forThisThread();
    if (!db.isValid())
        return QStringLiteral("数据库没有连接");
    if (inTransaction(db))
        return db.isOpen() ? QString() : QStringLiteral("数据库连接已断开，事务没有完成");
    if (DbConnection::lost(db)) {
        dropStatements(db);
        Result back = DbConnection::reopen(db);
        if (!back)
            return back.message();
    }
    return {};
}

using ReadRows = std::function<void(QSqlQuery&)>;

// Runs the statement through the connection's prepared one; false with the error when it failed.
bool runPrepared(const QSqlDatabase& db, const QString& sql, const SqlParams& params, const ReadRows& read,
                 QString& error, bool mayRunAgain = true)
{
    ConnectionStatements& set = statementsOf(db);
    std::shared_ptr<CachedStatement> statement = set.byText.value(sql);
    if (!statement || statement->busy) {
        // A statement still in use further up the stack gets a twin of its own, not kept.
        const bool keep = !statement;
        statement = std::make_shared<CachedStatement>(CachedStatement{newQuery(db)});
        if (!statement->query.prepare(sql)) {
            error = errorText(statement->query.lastError());
            return false;
        }
        if (keep) {
            if (set.byText.size() >= StatementsPerConnection)
                forgetLeastUsed(set);
            set.byText.insert(sql, statement);
        }
    }
    QSqlQuery& query = statement->query;
    statement->busy = true;
    statement->lastUse = ++set.clock;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params[i]);
    const bool ok = query.exec();
    if (ok && read)
        read(query);
    const QSqlError failure = ok ? QSqlError() : query.lastError();
    query.finish();
    statement->busy = false;
    const bool outdated = planOutdated(failure);
    if (!ok) {
        error = errorText(failure);
        // Prepared afresh next time. On PostgreSQL only a statement the server will not run again (outdated,
        // or no longer known to it): freeing one inside the transaction its failure aborted would fail as
        // well.
        if (db.driver()->dbmsType() == QSqlDriver::SQLite || outdated ||
            failure.nativeErrorCode() == u"26000") {
            ConnectionStatements& now = statementsOf(db);
            if (now.byText.value(sql) == statement)
                now.byText.remove(sql);
        }
    }
    if (outdated && mayRunAgain && !inTransaction(db)) {
        // Nothing ran: prepared again against the table as it is now, it runs once more.
        error.clear();
        return runPrepared(db, sql, params, read, error, false);
    }
    return ok;
}

// Runs a statement on this thread's connection; read, when given, sees the result before the statement is
// finished. The error text, empty on success.
QString runStatement(const QString& sql, const SqlParams& params, const ReadRows& read = {})
{
    QSqlDatabase db;
    if (QString error = readyConnection(db); !error.isEmpty())
        return error;
    if (params.isEmpty()) {
        // Without values the statement runs as it is, unprepared: the server does not prepare DDL.
        QSqlQuery query = newQuery(db);
        if (!query.exec(sql))
            return errorText(query.lastError());
        if (read)
            read(query);
        query.finish();
        if (changesSchema(sql))
            dropStatements(db);
        return {};
    }
    QString error;
    (void)runPrepared(db, sql, params, read, error);
    return error;
}

} // namespace

TQuery::TQuery(QObject* parent) : QObject(parent) {}

TQuery::TQuery(QString sql, SqlParams params, QObject* parent)
    : QObject(parent), m_sql(std::move(sql)), m_params(std::move(params))
{
}

void TQuery::setSql(QString sql, SqlParams params)
{
    close();
    m_sql = std::move(sql);
    m_params = std::move(params);
}

Result TQuery::run(bool fetch)
{
    m_lastError.clear();
    QList<QSqlRecord> rows;
    QSqlRecord header;
    const QString error = runStatement(m_sql, m_params, [&](QSqlQuery& query) {
        if (!fetch)
            return;
        header = query.record();
        while (query.next())
            rows.append(query.record());
    });
    if (!error.isEmpty()) {
        m_lastError = error;
        traceFailure(m_sql, m_lastError);
        return Result::failure(m_lastError);
    }
    if (fetch) {
        m_rows = std::move(rows);
        m_header = std::move(header);
        m_active = true;
    }
    return Result::success();
}

Result TQuery::open()
{
    Result result = run(true);
    if (!result) {
        close();
        return result;
    }
    m_pos = 0;
    emit changed();
    return result;
}

Result TQuery::refresh()
{
    const int previous = m_pos;
    Result result = run(true);
    if (!result) {
        close();
        return result;
    }
    m_pos = std::min(previous, int(m_rows.size()));
    emit changed();
    return result;
}

Result TQuery::execute()
{
    close();
    return run(false);
}

void TQuery::close()
{
    const bool wasActive = m_active;
    m_active = false;
    m_rows.clear();
    m_header = QSqlRecord();
    m_pos = 0;
    if (wasActive)
        emit changed();
}

QStringList TQuery::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_header.count(); ++i)
        names.append(m_header.fieldName(i));
    return names;
}

bool TQuery::hasField(const QString& field) const { return m_header.indexOf(field) >= 0; }

QVariant TQuery::value(const QString& field) const
{
    if (eof() || m_pos < 0)
        return QVariant();
    return m_rows[m_pos].value(field);
}

QString TQuery::fieldString(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

int TQuery::fieldInteger(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : int(v.toDouble());
}

double TQuery::fieldDouble(const QString& field) const { return value(field).toDouble(); }

Currency TQuery::fieldMoney(const QString& field) const { return Currency::fromVariant(value(field)); }

bool ExecSql(const QString& sql, const SqlParams& params)
{
    const QString error = runStatement(sql, params);
    if (!error.isEmpty()) {
        traceFailure(sql, error);
        return false;
    }
    return true;
}

bool ExecQuerySql(TQuery& query, const QString& sql, const SqlParams& params)
{
    query.setSql(sql, params);
    return query.execute().ok();
}

void ReopenQuery(TQuery& query, const QString& sql, const SqlParams& params)
{
    query.setSql(sql, params);
    (void)query.open();
}

ResultOf<std::unique_ptr<TQuery>> OpenQuery(const QString& sql, const SqlParams& params, bool open)
{
    auto query = std::make_unique<TQuery>(sql, params);
    if (open && !sql.isEmpty()) {
        Result result = query->open();
        if (!result)
            return result;
    }
    return query;
}

namespace {

ResultOf<QVariant> firstValue(const QString& sql, const SqlParams& params, const QString& field)
{
    TQuery query(sql, params);
    Result result = query.open();
    if (!result)
        return result;
    if (!query.hasField(field))
        return ResultOf<QVariant>::failure(QStringLiteral("查询结果中没有字段 %1").arg(field));
    return query.value(field);
}

} // namespace

ResultOf<QString> GetFieldString(const QString& sql, const SqlParams& params, const QString& field)
{
    auto value = firstValue(sql, params, field);
    if (!value)
        return value.result();
    return value.value().isNull() ? QString() : value.value().toString();
}

ResultOf<int> GetFieldInteger(const QString& sql, const SqlParams& params, const QString& field)
{
    auto value = firstValue(sql, params, field);
    if (!value)
        return value.result();
    bool ok = false;
    const int i = value.value().toInt(&ok);
    return ok ? i : int(value.value().toDouble());
}

ResultOf<qint64> InsertReturningKey(const QString& sql, const SqlParams& params)
{
    std::optional<qint64> key;
    const QString error = runStatement(sql, params, [&](QSqlQuery& query) {
        if (query.next())
            key = query.value(0).toLongLong();
    });
    if (!error.isEmpty()) {
        traceFailure(sql, error);
        return ResultOf<qint64>::failure(error);
    }
    if (!key)
        return ResultOf<qint64>::failure(QStringLiteral("插入语句没有返回新记录的编号"));
    return *key;
}

namespace {

// "INSERT INTO table (columns) VALUES (?, ...)" with the names as the table definition spells them; empty when
// the table or a column is unknown.
QString insertStatement(const QString& table, const QStringList& columns)
{
    const ShopSchema::Table* definition = ShopSchema::find(table);
    if (!definition || columns.isEmpty())
        return {};
    QStringList names;
    for (const QString& column : columns) {
        const int index = definition->indexOf(column);
        if (index < 0)
            return {};
        names.append(definition->columns[index].sqlName());
    }
    return QStringLiteral("INSERT INTO ") + definition->name + QStringLiteral(" (") + names.join(u',')
           + QStringLiteral(") VALUES (") + SqlPlaceholders(columns.size()) + u')';
}

} // namespace

bool InsertRecord(const QString& table, const QStringList& columns, const SqlParams& values)
{
    const QString sql = insertStatement(table, columns);
    if (sql.isEmpty() || columns.size() != values.size())
        return false;
    return ExecSql(sql, values);
}

ResultOf<qint64> InsertRecordReturningKey(const QString& table, const QStringList& columns,
                                          const SqlParams& values)
{
    const QString sql = insertStatement(table, columns);
    if (sql.isEmpty() || columns.size() != values.size())
        return ResultOf<qint64>::failure(QStringLiteral("表%1没有这些列").arg(table));
    return InsertReturningKey(sql + QStringLiteral(" RETURNING zj"), values);
}

bool InsertRecords(const QString& table, const QStringList& columns, const QList<SqlParams>& rows)
{
    const QString sql = insertStatement(table, columns);
    if (sql.isEmpty())
        return false;
    for (const SqlParams& values : rows) {
        if (values.size() != columns.size())
            return false;
    }
    if (rows.isEmpty())
        return true;
    auto transaction = TransactionGuard::begin();
    if (!transaction) {
        traceFailure(sql, transaction.message());
        return false;
    }
    // Every row runs through the connection's one prepared statement of the insert.
    for (const SqlParams& values : rows)
        if (!ExecSql(sql, values))
            return false;
    return transaction.value().commit().ok();
}

QString SqlPlaceholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(u',');
}

QString LikeLiteral(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

ResultOf<TransactionGuard> TransactionGuard::begin()
{
    QSqlDatabase db;
    if (const QString error = readyConnection(db); !error.isEmpty())
        return Result::failure(QStringLiteral("无法开始数据库事务：%1").arg(error));
    TransactionState& state = t_transactions[db.connectionName()];
    const bool outer = state.depth == 0;
    if (outer) {
        bool started = false;
        QString error;
        if (db.driverName() == QLatin1String("QSQLITE")) {
            // The driver's own BEGIN is deferred; a writer must hold the write lock from the start.
            QSqlQuery query(db);
            started = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!started)
                error = errorText(query.lastError());
        } else {
            started = db.transaction();
            if (!started)
                error = errorText(db.lastError());
        }
        if (!started) {
            traceFailure(QStringLiteral("BEGIN"), error);
            return Result::failure(QStringLiteral("无法开始数据库事务：%1").arg(error));
        }
        state.failed = false;
    }
    ++state.depth;
    return TransactionGuard(db, outer);
}

TransactionGuard::TransactionGuard(QSqlDatabase db, bool outer) : m_db(std::move(db)), m_outer(outer) {}

TransactionGuard::TransactionGuard(TransactionGuard&& other) noexcept
    : m_db(other.m_db), m_live(other.m_live), m_outer(other.m_outer)
{
    other.m_live = false;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_live)
        return;
    TransactionState& state = t_transactions[m_db.connectionName()];
    --state.depth;
    if (m_outer)
        m_db.rollback();
    else
        state.failed = true;
}

Result TransactionGuard::commit()
{
    if (!m_live)
        return Result::success();
    m_live = false;
    TransactionState& state = t_transactions[m_db.connectionName()];
    --state.depth;
    if (!m_outer)
        return Result::success();
    if (state.failed) {
        m_db.rollback();
        return Result::failure(QStringLiteral("数据库事务中有操作失败，已全部撤销"));
    }
    if (!m_db.commit()) {
        const QString error = errorText(m_db.lastError());
        m_db.rollback();
        return Result::failure(QStringLiteral("数据库事务提交失败：%1").arg(error));
    }
    return Result::success();
}

TDBManager::TDBManager(QObject* parent) : QObject(parent) {}

TDBManager::~TDBManager()
{
    const auto queries = m_tables.values();
    m_tables.clear();
    qDeleteAll(queries);
}

ResultOf<TQuery*> TDBManager::FindTable(const QString& name)
{
    const QString key = name.toLower();
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!identifier.match(key).hasMatch())
        return ResultOf<TQuery*>::failure(QStringLiteral("无效的数据表名称：%1").arg(name));
    TQuery* query = m_tables.value(key);
    if (!query) {
        query = new TQuery(QStringLiteral("select * from ") + key, {}, this);
        m_tables.insert(key, query);
        connect(query, &QObject::destroyed, this, &TDBManager::forget);
    }
    Result result = query->active() ? query->refresh() : query->open();
    if (!result)
        return result;
    return query;
}

void TDBManager::forget(QObject* query)
{
    for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
        if (it.value() == query) {
            m_tables.erase(it);
            return;
        }
    }
}

Result CompactDatabaseFile()
{
    if (DbConnection::engine() != DbEngine::SQLite)
        return Result::success();
    if (!ExecSql(QStringLiteral("VACUUM")))
        return Result::failure(QStringLiteral("数据库压缩失败"));
    return Result::success();
}
