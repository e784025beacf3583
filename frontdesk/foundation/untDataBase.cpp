#include "untDataBase.h"

#include "DbConnection.h"
#include "ShopSchema.h"
#include "wnCommon.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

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

struct Prepared
{
    QSqlQuery query;
    QString error;
};

// Prepares and runs a statement on this thread's connection.
Prepared runStatement(const QString& sql, const SqlParams& params)
{
    QSqlDatabase db = DbConnection::forThisThread();
    if (!db.isValid() || !db.isOpen())
        return {QSqlQuery(), QStringLiteral("数据库没有连接")};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QString error;
    if (params.isEmpty()) {
        // Without values the statement runs as it is: the server does not prepare DDL.
        if (!query.exec(sql))
            error = errorText(query.lastError());
    } else if (query.prepare(sql)) {
        for (const QVariant& value : params)
            query.addBindValue(value);
        if (!query.exec())
            error = errorText(query.lastError());
    } else {
        error = errorText(query.lastError());
    }
    return {std::move(query), error};
}

// Per-connection nesting depth of transaction guards, and whether an inner guard rolled back.
struct TransactionState
{
    int depth = 0;
    bool failed = false;
};
thread_local QHash<QString, TransactionState> t_transactions;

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
    Prepared prepared = runStatement(m_sql, m_params);
    if (!prepared.error.isEmpty()) {
        m_lastError = prepared.error;
        traceFailure(m_sql, m_lastError);
        return Result::failure(m_lastError);
    }
    if (fetch) {
        m_rows.clear();
        m_header = prepared.query.record();
        while (prepared.query.next())
            m_rows.append(prepared.query.record());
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
    Prepared prepared = runStatement(sql, params);
    if (!prepared.error.isEmpty()) {
        traceFailure(sql, prepared.error);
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
    Prepared prepared = runStatement(sql, params);
    if (!prepared.error.isEmpty()) {
        traceFailure(sql, prepared.error);
        return ResultOf<qint64>::failure(prepared.error);
    }
    if (!prepared.query.next())
        return ResultOf<qint64>::failure(QStringLiteral("插入语句没有返回新记录的编号"));
    return prepared.query.value(0).toLongLong();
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
    QSqlDatabase db = DbConnection::forThisThread();
    if (!db.isValid() || !db.isOpen()) {
        traceFailure(sql, QStringLiteral("数据库没有连接"));
        return false;
    }
    auto transaction = TransactionGuard::begin();
    if (!transaction) {
        traceFailure(sql, transaction.message());
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        traceFailure(sql, errorText(query.lastError()));
        return false;
    }
    for (const SqlParams& values : rows) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec()) {
            traceFailure(sql, errorText(query.lastError()));
            return false;
        }
    }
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
    QSqlDatabase db = DbConnection::forThisThread();
    if (!db.isValid() || !db.isOpen())
        return Result::failure(QStringLiteral("无法开始数据库事务：数据库没有连接"));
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
