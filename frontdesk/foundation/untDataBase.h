#pragma once

// The SQL helper family: every statement runs through these, with every value bound as a parameter, on this
// thread's connection to the shop database.

#include "Currency.h"
#include "Result.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

using SqlParams = QVariantList;

// A query whose rows are fetched whole when it opens, so no statement stays open on the connection.
class TQuery : public QObject
{
    Q_OBJECT

public:
    explicit TQuery(QObject* parent = nullptr);
    TQuery(QString sql, SqlParams params, QObject* parent = nullptr);

    void setSql(QString sql, SqlParams params = {});
    const QString& sql() const { return m_sql; }

    Result open();
    // Runs the statement without a result set.
    Result execute();
    // Runs the same statement again; the current row number stays where it can.
    Result refresh();
    void close();
    bool active() const { return m_active; }
    QString lastError() const { return m_lastError; }

    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_pos; }
    bool eof() const { return m_pos >= m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void first() { m_pos = 0; }
    void next() { ++m_pos; }
    void moveTo(int row) { m_pos = row; }
    const QSqlRecord& record(int row) const { return m_rows[row]; }
    QStringList fieldNames() const;

    // Fields of the current row, by name without case; NULL or no row give the empty value.
    bool hasField(const QString& field) const;
    QVariant value(const QString& field) const;
    QString fieldString(const QString& field) const;
    int fieldInteger(const QString& field) const;
    double fieldDouble(const QString& field) const;
    Currency fieldMoney(const QString& field) const;

signals:
    void changed();

private:
    Result run(bool fetch);

    QString m_sql;
    SqlParams m_params;
    QList<QSqlRecord> m_rows;
    QSqlRecord m_header;
    int m_pos = 0;
    bool m_active = false;
    QString m_lastError;
};

// Runs a statement; false when it failed (the error goes to the trace log).
[[nodiscard]] bool ExecSql(const QString& sql, const SqlParams& params = {});
// Replaces the query's statement and runs it without a result set.
[[nodiscard]] bool ExecQuerySql(TQuery& query, const QString& sql, const SqlParams& params = {});
// Replaces the query's statement and opens it; on failure the query is left closed.
void ReopenQuery(TQuery& query, const QString& sql, const SqlParams& params = {});
// A new query on the statement, opened when asked to; the failure to open reaches the caller.
ResultOf<std::unique_ptr<TQuery>> OpenQuery(const QString& sql, const SqlParams& params = {}, bool open = true);
// The named field of the first row: empty text or 0 for no row or NULL.
ResultOf<QString> GetFieldString(const QString& sql, const SqlParams& params, const QString& field);
ResultOf<int> GetFieldInteger(const QString& sql, const SqlParams& params, const QString& field);
// Runs an INSERT ... RETURNING <key> and gives the new key.
ResultOf<qint64> InsertReturningKey(const QString& sql, const SqlParams& params);

// Appends one row naming its columns; the names are written as the table definition spells them (reserved
// words quoted). False when the table or a column is unknown or the statement fails.
[[nodiscard]] bool InsertRecord(const QString& table, const QStringList& columns, const SqlParams& values);
// InsertRecord giving the key the database gave the new row (the table's column zj).
ResultOf<qint64> InsertRecordReturningKey(const QString& table, const QStringList& columns,
                                          const SqlParams& values);
// Appends the rows through one prepared statement, all or none; no statement runs for no rows. False as for
// InsertRecord, or when a row does not give one value per column.
[[nodiscard]] bool InsertRecords(const QString& table, const QStringList& columns, const QList<SqlParams>& rows);

// "?,?,?" for count values, the parameter marks of an IN list or a VALUES row.
QString SqlPlaceholders(qsizetype count);

// A LIKE pattern that matches the text literally; statements use it with ESCAPE '\'.
QString LikeLiteral(const QString& text);

// A write that must be whole. Started only through begin(), whose failure reaches the caller; commits only
// through commit() and rolls back when it goes out of scope otherwise. On SQLite the transaction takes the write
// lock at its start (BEGIN IMMEDIATE), so it waits for another writer instead of failing on upgrading a read.
// A guard begun inside another on the same connection joins it: its commit leaves the decision to the outer
// guard, and its rollback makes the outer commit fail.
class TransactionGuard
{
public:
    [[nodiscard]] static ResultOf<TransactionGuard> begin();
    ~TransactionGuard();
    TransactionGuard(TransactionGuard&& other) noexcept;
    TransactionGuard& operator=(TransactionGuard&&) = delete;
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    Result commit();

private:
    TransactionGuard(QSqlDatabase db, bool outer);

    QSqlDatabase m_db;
    bool m_live = true;
    bool m_outer = false;
};

// The main window's cache of open queries over whole tables, keyed by lower-cased table name.
class TDBManager : public QObject
{
    Q_OBJECT

public:
    explicit TDBManager(QObject* parent = nullptr);
    ~TDBManager() override;

    // The same table asked for twice gives the same query, refreshed; the manager owns it. A failure to open
    // reaches the caller.
    ResultOf<TQuery*> FindTable(const QString& name);
    int cachedCount() const { return int(m_tables.size()); }

private:
    void forget(QObject* query);

    QHash<QString, TQuery*> m_tables;
};

extern TDBManager* DBManager;

// Compacts the single-machine database in place; nothing to do on the server edition.
Result CompactDatabaseFile();
