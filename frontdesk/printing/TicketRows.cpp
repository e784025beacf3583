/*
 * Loads query results into report datasets, picks and reads rows by key or field name, and runs a
 * statement over a list of keys.
 */
#include "TicketRows.h"

ResultOf<ReportDataset> SelectRows(const QString& sql, const SqlParams& params)
{
    auto q = OpenQuery(sql, params);
    if (!q)
        return q.result();
    return ReportDataset::fromQuery(*q.value());
}

ReportDataset RowsByKey(const ReportDataset& rows, const QList<qint64>& keys)
{
    const int zj = rows.fieldIndex(QStringLiteral("zj"));
    QHash<qint64, int> byKey;
    for (int r = 0; r < rows.rowCount(); ++r)
        byKey.insert(rows.value(r, zj).toLongLong(), r);
    QList<QVariantList> out;
    // The result follows the order of keys: 7, 3 gives row 7 before row 3. Keys without a row are
    // skipped, and a repeated key repeats its row.
    for (qint64 key : keys) {
        if (const auto it = byKey.constFind(key); it != byKey.constEnd())
            out.append(rows.rows().at(it.value()));
    }
    return ReportDataset(rows.fields(), std::move(out));
}

QString TicketColumns::text(int row, const QString& field) const
{
    return m_rows.value(row, m_rows.fieldIndex(field)).toString();
}

int TicketColumns::integer(int row, const QString& field) const
{
    return m_rows.value(row, m_rows.fieldIndex(field)).toInt();
}

qint64 TicketColumns::key(int row) const
{
    return m_rows.value(row, m_rows.fieldIndex(QStringLiteral("zj"))).toLongLong();
}

bool UpdateLines(const QString& sql, const SqlParams& params, const QList<qint64>& keys)
{
    // 1200 keys make three statements, of 500, 500 and 200 keys; no keys make none and return
    // true. A failure stops the loop after earlier slices have already run.
    constexpr qsizetype Slice = 500;
    for (qsizetype start = 0; start < keys.size(); start += Slice) {
        const QList<qint64> slice = keys.mid(start, Slice);
        SqlParams values = params;
        for (qint64 key : slice)
            values.append(key);
        if (!ExecSql(sql.arg(SqlPlaceholders(slice.size())), values))
            return false;
    }
    return true;
}
