#pragma once

// Small helpers the ticket producers share: rows read once and kept with a ticket, fields by name, and
// statements over a list of line keys.

#include "ReportData.h"
#include "Result.h"
#include "untDataBase.h"

#include <QList>
#include <QString>

// The statement's rows as a ticket keeps them.
ResultOf<ReportDataset> SelectRows(const QString& sql, const SqlParams& params = {});

// The rows whose zj is in keys, in the order of keys.
ReportDataset RowsByKey(const ReportDataset& rows, const QList<qint64>& keys);

// Fields of a dataset by name without case; a missing field reads as empty.
class TicketColumns
{
public:
    explicit TicketColumns(const ReportDataset& rows) : m_rows(rows) {}
    QString text(int row, const QString& field) const;
    int integer(int row, const QString& field) const;
    qint64 key(int row) const;

private:
    const ReportDataset& m_rows;
};

// Runs sql, whose %1 stands for the keys' placeholders, for every key, in slices; params come before the
// keys. No statement runs for no keys.
[[nodiscard]] bool UpdateLines(const QString& sql, const SqlParams& params, const QList<qint64>& keys);
