#include "SampleDatasets.h"

#include "ShopSchema.h"
#include "untDataBase.h"

namespace {

const QString SetMeal = QStringLiteral("套餐");
// Compared as a value: a null string would be bound as NULL.
const QString Empty = QStringLiteral("");

// The rows with their fields spelled as the table definition spells them (PostgreSQL gives them in lower
// case), so the designer offers the names the templates write.
ReportDataset spelledAsDefined(const ReportDataset& rows, const QString& table)
{
    const ShopSchema::Table* definition = ShopSchema::find(table);
    if (!definition)
        return rows;
    QStringList fields;
    for (const QString& field : rows.fields()) {
        const int index = definition->indexOf(field);
        fields.append(index >= 0 ? definition->columns[index].name : field);
    }
    return ReportDataset(fields, rows.rows());
}

struct SampleQuery
{
    QStringList names; // the dataset names bound to the rows
    QString table;
    QString condition; // after the table: WHERE ... ORDER BY ...
    SqlParams params;
};

} // namespace

ResultOf<ReportData> OpenSampleDatasets(const QString& oddNumbers, const QString& machineNo)
{
    const QString odd = oddNumbers.trimmed();
    const QList<SampleQuery> queries{
        {{QStringLiteral("frxDBmx"), QStringLiteral("frxDBmx2")},
         QStringLiteral("xsmx"),
         QStringLiteral("WHERE OddNumbers = ? AND (bs1 = ? OR bs1 IS NULL) ORDER BY LargeClass, zj"),
         {odd, Empty}},
        {{QStringLiteral("frxDBfkd"), QStringLiteral("frxDBfkd2")},
         QStringLiteral("fkd"),
         QStringLiteral("WHERE OddNumbers = ? ORDER BY zj"),
         {odd}},
        {{QStringLiteral("frxDBhy"), QStringLiteral("frxDBhy2")},
         QStringLiteral("hy"),
         QStringLiteral("WHERE SerialNumber = ? ORDER BY CardNo"),
         {Empty}},
        {{QStringLiteral("frxDBsc")},
         QStringLiteral("sc"),
         QStringLiteral("WHERE OddNumbers = ? AND MachineNo = ? ORDER BY zj"),
         {odd, machineNo}},
        {{QStringLiteral("frxDBDhyck")},
         QStringLiteral("czjl"),
         QStringLiteral("WHERE Operate = ? ORDER BY zj"),
         {Empty}},
        {{QStringLiteral("frxDBzzczjl")},
         QStringLiteral("zzczjl"),
         QStringLiteral("WHERE zj < ? ORDER BY zj"),
         {100}},
        {{QStringLiteral("frxDBhyczjl")},
         QStringLiteral("czjl"),
         QStringLiteral("WHERE zj < ? ORDER BY zj"),
         {100}},
        {{QStringLiteral("dbtc")},
         QStringLiteral("xsmx"),
         QStringLiteral("WHERE OddNumbers = ? AND SmallClass = ? ORDER BY zj"),
         {odd, SetMeal}},
        // The set meals' parts; the templates link them to their set meal by bs1.
        {{QStringLiteral("dbtcmx")},
         QStringLiteral("xsmx"),
         QStringLiteral("WHERE OddNumbers = ? AND SmallClass <> ? AND bs1 <> ? ORDER BY zj"),
         {odd, SetMeal, Empty}},
        {{QStringLiteral("mx")},
         QStringLiteral("xsmx"),
         QStringLiteral("WHERE OddNumbers = ? ORDER BY zj"),
         {odd}},
        {{QStringLiteral("frxDBtw")}, QStringLiteral("sjtw"), QStringLiteral("ORDER BY zj"), {}},
    };
    ReportData data;
    for (const SampleQuery& q : queries) {
        auto query = OpenQuery(QStringLiteral("SELECT * FROM ") + q.table + u' ' + q.condition, q.params);
        if (!query)
            return query.result();
        const ReportDataset rows = spelledAsDefined(ReportDataset::fromQuery(*query.value()), q.table);
        for (const QString& name : q.names)
            data.set(name, rows);
    }
    return data;
}
