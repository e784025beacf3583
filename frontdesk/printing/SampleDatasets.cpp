#include "SampleDatasets.h"

#include "untDataBase.h"

namespace {

const QString SetMeal = QStringLiteral("套餐");

struct SampleQuery
{
    QStringList names; // the dataset names bound to the rows
    QString sql;
    SqlParams params;
};

} // namespace

ResultOf<ReportData> OpenSampleDatasets(const QString& oddNumbers, const QString& machineNo)
{
    const QString odd = oddNumbers.trimmed();
    const QList<SampleQuery> queries{
        {{QStringLiteral("frxDBmx"), QStringLiteral("frxDBmx2")},
         QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND (bs1 = ? OR bs1 IS NULL) ORDER BY LargeClass, zj"),
         {odd, QString()}},
        {{QStringLiteral("frxDBfkd"), QStringLiteral("frxDBfkd2")},
         QStringLiteral("SELECT * FROM fkd WHERE OddNumbers = ? ORDER BY zj"),
         {odd}},
        {{QStringLiteral("frxDBhy"), QStringLiteral("frxDBhy2")},
         QStringLiteral("SELECT * FROM hy WHERE SerialNumber = ? ORDER BY CardNo"),
         {QString()}},
        {{QStringLiteral("frxDBsc")},
         QStringLiteral("SELECT * FROM sc WHERE OddNumbers = ? AND MachineNo = ? ORDER BY zj"),
         {odd, machineNo}},
        {{QStringLiteral("frxDBDhyck")}, QStringLiteral("SELECT * FROM czjl WHERE Operate = ? ORDER BY zj"), {QString()}},
        {{QStringLiteral("frxDBzzczjl")}, QStringLiteral("SELECT * FROM zzczjl WHERE zj < ? ORDER BY zj"), {100}},
        {{QStringLiteral("frxDBhyczjl")}, QStringLiteral("SELECT * FROM czjl WHERE zj < ? ORDER BY zj"), {100}},
        {{QStringLiteral("dbtc")},
         QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND SmallClass = ? ORDER BY zj"),
         {odd, SetMeal}},
        // The set meals' parts; the templates link them to their set meal by bs1.
        {{QStringLiteral("dbtcmx")},
         QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? AND SmallClass <> ? AND bs1 <> ? ORDER BY zj"),
         {odd, SetMeal, QString()}},
        {{QStringLiteral("mx")}, QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"), {odd}},
        {{QStringLiteral("frxDBtw")}, QStringLiteral("SELECT * FROM sjtw ORDER BY zj"), {}},
    };
    ReportData data;
    for (const SampleQuery& q : queries) {
        auto query = OpenQuery(q.sql, q.params);
        if (!query)
            return query.result();
        const ReportDataset rows = ReportDataset::fromQuery(*query.value());
        for (const QString& name : q.names)
            data.set(name, rows);
    }
    return data;
}
