#pragma once

// The statements of the stand-in's store: bound values, the failure text, a transaction that rolls back
// unless committed. For the store's own sources.

#include "Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace StoreSql {

inline Result dbFailure(const QSqlError& error)
{
    return Result::failure(QStringLiteral("本地云数据库错误：%1").arg(error.text()));
}

inline Result run(QSqlQuery& query, const QString& sql, const QVariantList& params = {})
{
    if (!query.prepare(sql))
        return dbFailure(query.lastError());
    for (const QVariant& p : params)
        query.addBindValue(p);
    if (!query.exec())
        return dbFailure(query.lastError());
    return Result::success();
}

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db)), m_open(m_db.transaction()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Result begun() const { return m_open ? Result::success() : dbFailure(m_db.lastError()); }
    Result commit()
    {
        if (!m_db.commit())
            return dbFailure(m_db.lastError());
        m_open = false;
        return Result::success();
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

} // namespace StoreSql
