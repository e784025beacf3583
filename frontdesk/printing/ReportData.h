#pragma once

// The datasets a template is filled from: named tables of rows, with field names matched without case.

#include "Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TQuery;

class ReportDataset
{
public:
    ReportDataset() = default;
    ReportDataset(QStringList fields, QList<QVariantList> rows);
    static ReportDataset fromQuery(const TQuery& query);

    const QStringList& fields() const { return m_fields; }
    const QList<QVariantList>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // -1 when the dataset has no such field.
    int fieldIndex(const QString& field) const;
    QVariant value(int row, int field) const;

    // Rows kept with a print task, so that it prints what was true when it was queued.
    QJsonObject toJson() const;
    // The compact JSON text of toJson(), byte for byte, written without building the document.
    QByteArray toJsonText() const;
    static ResultOf<ReportDataset> fromJson(const QJsonObject& object);

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// The datasets of one printout by name (case-insensitive). A name may be bound twice to the same rows.
class ReportData
{
public:
    void set(const QString& name, ReportDataset dataset);
    const ReportDataset* find(const QString& name) const;
    QStringList names() const;

    // Report variables: each value is an expression, as the callers pass it ("'2024-05-01'" or "128.50").
    void setVariable(const QString& name, const QString& expression);
    const QHash<QString, QString>& variables() const { return m_variables; }

private:
    QHash<QString, ReportDataset> m_sets;     // by lower-cased name
    QHash<QString, QString> m_names;          // lower-cased -> as given
    QHash<QString, QString> m_variables;      // by lower-cased name
};
