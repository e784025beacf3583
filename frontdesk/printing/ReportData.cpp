/*
 * Keeps query results as plain tables detached from the database, and turns them into JSON and
 * back. ReportDataset holds field names and rows whose values match the names by position;
 * ReportData gathers such tables and the variables under lower-cased names. A dataset that goes
 * through JSON comes back with its values as text or null, so number types are not restored.
 * toJson() and toJsonText() must change together, since both describe the form that fromJson()
 * reads.
 */
#include "ReportData.h"

#include "untDataBase.h"

#include <QJsonArray>
#include <QJsonValue>

ReportDataset::ReportDataset(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

// Values are copied by column position, so a row's entry f belongs to fields[f] even if two
// columns share a name.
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

// The first match wins when two names differ in case alone.
int ReportDataset::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An index out of range gives an invalid QVariant, so the -1 of fieldIndex() can be passed
// straight in and reads like a NULL.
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

namespace {

// Appends text as a JSON string exactly as QJsonDocument writes it: the short escapes, \u00XX for other
// control characters, UTF-8 for the rest, and \uXXXX for a surrogate without its pair.
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const auto escaped = [&out](char16_t u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(u >> shift) & 0xf];
    };
    out += '"';
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (u < 0x20)
                    escaped(u);
                else
                    out += char(u);
            }
        } else if (u < 0x800) {
            // Two bytes, five bits and then six: U+00E9 becomes C3 A9.
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            // Three bytes of four, six and six bits: U+4E2D becomes E4 B8 AD.
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // The low half is consumed here too, so the loop does not meet it again as a lone
            // surrogate.
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            escaped(u);
        }
    }
    out += '"';
}

} // namespace

// QJsonObject keeps its keys sorted, so "fields" has to be written before "rows" for the text to
// equal that of toJson().
QByteArray ReportDataset::toJsonText() const
{
    QByteArray out;
    // A rough guess of 64 bytes a cell to save reallocations; longer content still fits, as the
    // array grows.
    out.reserve(64 * (m_fields.size() + 1) * (m_rows.size() + 1));
    out += "{\"fields\":[";
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, m_fields[i]);
    }
    out += "],\"rows\":[";
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        out += r > 0 ? ",[" : "[";
        const QVariantList& row = m_rows[r];
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ',';
            if (row[i].isNull())
                out += "null";
            else
                appendJsonString(out, row[i].toString());
        }
        out += ']';
    }
    out += "]}";
    return out;
}

// A row must have as many values as there are names, or the whole dataset is refused. An entry
// that is not an array counts as an empty row, and so fails too unless there are no fields.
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
        // JSON null becomes an invalid QVariant and not an empty text, which keeps NULL and ''
        // apart.
        for (const QJsonValue& value : values)
            out.append(value.isNull() ? QVariant() : QVariant(value.toString()));
        list.append(std::move(out));
    }
    return ReportDataset(names, std::move(list));
}

void ReportData::set(const QString& name, ReportDataset dataset)
{
    // Both maps use the same key. Setting a name again replaces the rows and also the spelling
    // that names() returns.
    m_sets.insert(name.toLower(), std::move(dataset));
    m_names.insert(name.toLower(), name);
}

const ReportDataset* ReportData::find(const QString& name) const
{
    // The pointer leads into the hash, so it must not be kept across a later set(). It is null for
    // an unknown name.
    const auto it = m_sets.constFind(name.toLower());
    return it == m_sets.constEnd() ? nullptr : &it.value();
}

// The order is that of a QHash, hence unspecified.
QStringList ReportData::names() const { return m_names.values(); }

void ReportData::setVariable(const QString& name, const QString& expression)
{
    // The expression is stored unparsed, so a mistake in it does not show here.
    m_variables.insert(name.toLower(), expression);
}
