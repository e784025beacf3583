#pragma once

// The configuration tables the cloud fills: for each configuration method its service, its table and how a
// received row becomes the table's rows. Used by the configuration download alone.

#include "transferInfoService.h"
#include "untDataBase.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The values of one received row, read by position.
class RowReader
{
public:
    explicit RowReader(const QJsonArray& row) : m_row(row) {}

    int size() const { return int(m_row.size()); }
    QString text(int i)
    {
        if (i >= m_row.size()) {
            m_short = true;
            return QString();
        }
        return CloudValueText(m_row[i]);
    }
    QString trimmed(int i) { return text(i).trimmed(); }
    // Trimmed, and empty where the cloud sent null.
    QString trimmedOrEmpty(int i)
    {
        const QString t = trimmed(i);
        return t == u"null" ? QString() : t;
    }
    // Trimmed, or empty when the row stops before this value.
    QString optional(int i) { return i < m_row.size() ? trimmed(i) : QString(); }
    bool tooShort() const { return m_short; }

private:
    const QJsonArray& m_row;
    bool m_short = false;
};

using ValueList = QStringList;

// One configuration method: where it is called, the table it replaces and how a received row becomes its rows.
struct TableSpec
{
    QString method{};
    QString service{};
    QString table{};
    QString deleteSql{};
    SqlParams deleteParams{};
    QStringList columns{};
    std::function<ValueList(RowReader&)> values{};
    // Rows the delete keeps block received rows with the same key: the key of a kept row joins these columns.
    QStringList keptKeyColumns{};
    std::function<QString(RowReader&)> rowKey{};
    // Rows that are never stored (and what seeing them does).
    std::function<bool(RowReader&)> skip{};
    bool firstOfKeyOnly = false;
    // A reply without rows is refused: the shop must never be left without them.
    bool requireRows = false;
    // Rows written before the received ones, and a second table written per received row.
    QList<ValueList> fixedRows{};
    QStringList fixedKeys{};
    QString extraTable{};
    QStringList extraColumns{};
    std::function<std::optional<ValueList>(RowReader&)> extraValues{};
    std::function<void()> prepare{};
};

// The table a configuration method fills (zzflConfig, spConfig, workstationInfo ...); nothing for another
// name.
std::optional<TableSpec> ConfigTableSpec(const QString& method);
