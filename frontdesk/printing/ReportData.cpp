#include "ReportData.h"

#include "untDataBase.h"

#include <QJsonArray>
#include <QJsonValue>

ReportDataset::ReportDataset(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

ReportDataset ReportDataset::fromQuery(const TQuery& query)
{
    const QStringList fields = query.fieldNames();
    QList<QVariantList> rows;
    rows.reserve(query.recordCount());
    for (int r = 0; r < query.recordCount(); ++r) {
        const QSqlRecord& record = query.record(r);
        QVariantList row;
        row.reserve(fields.size());
        for (int f = 0; f < fields.size(); ++f)
            row.append(record.value(f));
        rows.append(std::move(row));
    }
    return ReportDataset(fields, std::move(rows));
}

int ReportDataset::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportDataset::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return {};
    return m_rows[row][field];
}

QJsonObject ReportDataset::toJson() const
{
    QJsonArray rows;
    for (const QVariantList& row : m_rows) {
        QJsonArray values;
        for (const QVariant& value : row) {
            // Every value is kept as its text, so money and quantities survive exactly; NULL stays null.
            values.append(value.isNull() ? QJsonValue() : QJsonValue(value.toString()));
        }
        rows.append(values);
    }
    return QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(m_fields)},
                       {QStringLiteral("rows"), rows}};
}

ResultOf<ReportDataset> ReportDataset::fromJson(const QJsonObject& object)
{
    const QJsonValue fields = object.value(QStringLiteral("fields"));
    const QJsonValue rows = object.value(QStringLiteral("rows"));
    if (!fields.isArray() || !rows.isArray())
        return Result::failure(QStringLiteral("打印任务保存的数据格式不对"));
    QStringList names;
    for (const QJsonValue& name : fields.toArray())
        names.append(name.toString());
    QList<QVariantList> list;
    for (const QJsonValue& row : rows.toArray()) {
        const QJsonArray values = row.toArray();
        if (values.size() != names.size())
            return Result::failure(QStringLiteral("打印任务保存的数据格式不对"));
        QVariantList out;
        for (const QJsonValue& value : values)
            out.append(value.isNull() ? QVariant() : QVariant(value.toString()));
        list.append(std::move(out));
    }
    return ReportDataset(names, std::move(list));
}

void ReportData::set(const QString& name, ReportDataset dataset)
{
    m_sets.insert(name.toLower(), std::move(dataset));
    m_names.insert(name.toLower(), name);
}

const ReportDataset* ReportData::find(const QString& name) const
{
    const auto it = m_sets.constFind(name.toLower());
    return it == m_sets.constEnd() ? nullptr : &it.value();
}

QStringList ReportData::names() const { return m_names.values(); }

void ReportData::setVariable(const QString& name, const QString& expression)
{
    m_variables.insert(name.toLower(), expression);
}
