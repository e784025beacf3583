#include "ConfigDownload.h"

#include "GlobalVal.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

namespace {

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

struct Insert
{
    QString table;
    QStringList columns;
    SqlParams values;
    QString key;
};

// A received text in the column's type; nothing when the text is no value of that type.
std::optional<QVariant> typed(const ShopSchema::Column& column, const QString& text)
{
    const QString t = text.trimmed();
    const bool blank = t.isEmpty() || t == u"null";
    bool ok = false;
    switch (column.type) {
    case ShopSchema::ColumnType::Integer: {
        if (blank)
            return QVariant(0);
        const int i = t.toInt(&ok);
        if (ok)
            return QVariant(i);
        const double d = t.toDouble(&ok);
        if (ok && d == double(qint64(d)) && std::abs(d) < 2e9)
            return QVariant(int(d));
        return std::nullopt;
    }
    case ShopSchema::ColumnType::Money: {
        if (blank)
            return Currency().toDbValue();
        const auto money = Currency::parse(t);
        return money ? std::optional<QVariant>(money->toDbValue()) : std::nullopt;
    }
    case ShopSchema::ColumnType::Real: {
        if (blank)
            return QVariant(0.0);
        const double d = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(d) : std::nullopt;
    }
    default:
        return QVariant(text);
    }
}

// Types the texts by the table's columns; the failure names the column and the value.
ResultOf<SqlParams> typedValues(const QString& table, const QStringList& columns, const ValueList& texts)
{
    const ShopSchema::Table* definition = ShopSchema::find(table);
    SqlParams values;
    for (int i = 0; i < columns.size(); ++i) {
        const int index = definition ? definition->indexOf(columns[i]) : -1;
        if (index < 0)
            return ResultOf<SqlParams>::failure(QStringLiteral("数据表 %1 没有字段 %2").arg(table, columns[i]));
        const auto value = typed(definition->columns[index], texts.value(i));
        if (!value)
            return ResultOf<SqlParams>::failure(
                QStringLiteral("%1.%2 的值“%3”不是数字").arg(table, columns[i], texts.value(i)));
        values.append(*value);
    }
    return values;
}

// The positions of a received row whose values go to a password column (the cashiers', waiters' and users'
// digests, which the cloud takes as credentials): found by reading a row whose values are their own positions.
QList<qsizetype> secretPositions(const TableSpec& spec)
{
    QJsonArray probe;
    for (int i = 0; i < 64; ++i)
        probe.append(QString::number(i));
    RowReader reader(probe);
    const ValueList texts = spec.values(reader);
    QList<qsizetype> positions;
    for (qsizetype c = 0; c < spec.columns.size() && c < texts.size(); ++c) {
        bool isPosition = false;
        const int at = texts[c].toInt(&isPosition);
        if (isPosition && spec.columns[c].endsWith(u"Pwd", Qt::CaseInsensitive))
            positions.append(at);
    }
    return positions;
}

// The reply as the trace may hold it: the password values of its rows masked. A reply of such rows that cannot
// be read is not written at all.
QString traceableReply(const TableSpec& spec, const QString& reply)
{
    const QList<qsizetype> secrets = secretPositions(spec);
    if (secrets.isEmpty())
        return reply;
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return QStringLiteral("（%1 个字符，含密码的行，不记录）").arg(reply.size());
    QJsonObject object = parsed->object;
    if (object.contains(QStringLiteral("data"))) {
        QJsonArray rows = parsed->data.toArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonArray row = rows[i].toArray();
            for (const qsizetype at : secrets)
                if (at < row.size())
                    row[at] = QStringLiteral("***");
            rows[i] = row;
        }
        object.insert(QStringLiteral("data"), rows);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ResultOf<TableReplacement> unreadable(const TableSpec& spec, const QString& reply, const QString& reason = {})
{
    const QString text = traceableReply(spec, reply);
    WriteCloudDebugLog(spec.method + QStringLiteral("异常：") + (reason.isEmpty() ? text : reason + u' ' + text));
    return ResultOf<TableReplacement>::failure(CloudBadDataText());
}

QSet<QString> keptKeys(const TableReplacement& replacement)
{
    QSet<QString> keys;
    if (replacement.keptKeyColumns.isEmpty())
        return keys;
    TQuery query(QStringLiteral("select * from ") + replacement.table, {});
    if (!query.open())
        return keys;
    for (; !query.eof(); query.next()) {
        QString key;
        for (const QString& column : replacement.keptKeyColumns)
            key += query.fieldString(column).trimmed();
        keys.insert(key);
    }
    return keys;
}

// Calls the method, reads every row and types it; nothing local changes.
ResultOf<TableReplacement> fetchTable(TTransferInfoService& rio, const TableSpec& spec)
{
    QString reply;
    const bool called = CallTransferService(rio, ServiceWsdlUrl(spec.service), spec.method, reply);
    if (!called || reply.isEmpty())
        return ResultOf<TableReplacement>::failure(reply);
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return unreadable(spec, reply);
    if (!parsed->succeeded()) {
        WriteCloudDebugLog(traceableReply(spec, reply));
        return ResultOf<TableReplacement>::failure(parsed->message);
    }
    if (!parsed->data.isArray())
        return unreadable(spec, reply, QStringLiteral("data 不是数组"));
    if (spec.requireRows && parsed->data.toArray().isEmpty())
        return unreadable(spec, reply, QStringLiteral("没有数据"));

    if (spec.prepare)
        spec.prepare();
    TableReplacement out;
    out.table = spec.table;
    out.deleteSql = spec.deleteSql;
    out.deleteParams = spec.deleteParams;
    out.extraTable = spec.extraTable;
    out.keptKeyColumns = spec.keptKeyColumns;
    out.rows = {spec.table, spec.columns, {}, {}};
    out.extraRows = {spec.extraTable, spec.extraColumns, {}, {}};
    for (const ValueList& fixed : spec.fixedRows) {
        auto values = typedValues(spec.table, spec.columns, fixed);
        if (!values)
            return unreadable(spec, reply, values.message());
        out.rows.values.append(values.value());
        out.rows.keys.append(QString());
    }
    QSet<QString> seen(spec.fixedKeys.begin(), spec.fixedKeys.end());
    for (const QJsonValue& rowValue : parsed->data.toArray()) {
        if (!rowValue.isArray())
            return unreadable(spec, reply, QStringLiteral("行不是数组"));
        const QJsonArray row = rowValue.toArray();
        RowReader reader(row);
        if (spec.skip && spec.skip(reader))
            continue;
        const ValueList texts = spec.values(reader);
        const QString key = spec.rowKey ? spec.rowKey(reader) : QString();
        std::optional<ValueList> extra = spec.extraValues ? spec.extraValues(reader) : std::nullopt;
        if (reader.tooShort())
            return unreadable(spec, reply, QStringLiteral("行的值不够"));
        const bool blocked = !key.isNull() && seen.contains(key);
        if (spec.firstOfKeyOnly && !key.isNull())
            seen.insert(key);
        if (!blocked) {
            auto values = typedValues(spec.table, spec.columns, texts);
            if (!values)
                return unreadable(spec, reply, values.message());
            out.rows.values.append(values.value());
            out.rows.keys.append(key);
        }
        if (extra) {
            auto values = typedValues(spec.extraTable, spec.extraColumns, *extra);
            if (!values)
                return unreadable(spec, reply, values.message());
            out.extraRows.values.append(values.value());
            out.extraRows.keys.append(QString());
        }
    }
    return out;
}

// A write of its own, in one short transaction.
Result inOneTransaction(const std::function<Result()>& write)
{
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    if (Result written = write(); !written)
        return written;
    return transaction.value().commit();
}

// Puts the fetched table in place; the reason of a failure goes to GstrLastMessage.
bool replaceTable(const ResultOf<TableReplacement>& fetched)
{
    Result replaced = fetched ? inOneTransaction([&] { return fetched.value().write(); }) : fetched.result();
    GstrLastMessage = replaced.message();
    return replaced.ok();
}

QStringList columnsOf(const QString& table, int skipKey = 1)
{
    QStringList columns = ShopSchema::find(table)->columnNames();
    return columns.mid(skipKey);
}

// Columns of a table whose auto key comes first, without the key.
QStringList dataColumns(const QString& table) { return columnsOf(table, 1); }

QString deleteAll(const QString& table) { return QStringLiteral("delete from ") + table; }

} // namespace

void YesNoToBoolText(const QString& aText, QString& aResult)
{
    const QString t = aText.trimmed();
    static const QStringList yes = {QStringLiteral("是"), QStringLiteral("1"), QStringLiteral("01")};
    static const QStringList no = {QStringLiteral("否"), QStringLiteral("0"), QStringLiteral("00"),
                                   QStringLiteral("null")};
    if (yes.contains(t))
        aResult = QStringLiteral("true");
    else if (no.contains(t))
        aResult = QStringLiteral("false");
    else
        aResult = t;
}

namespace {

// The flag columns hold 1 and 0; a text that is neither true nor false stays and fails as no number.
QString flagValue(const QString& boolText)
{
    if (boolText.compare(u"true", Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (boolText.compare(u"false", Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return boolText;
}

QString yesNoFlag(const QString& text)
{
    QString converted;
    YesNoToBoolText(text, converted);
    return flagValue(converted);
}

TableSpec speczzflConfig()
{
    return TableSpec{.method = QStringLiteral("zzflConfig"), .service = QStringLiteral("configzzService"),
                             .table = QStringLiteral("zzfl"), .deleteSql = deleteAll(QStringLiteral("zzfl")),
                             .columns = dataColumns(QStringLiteral("zzfl")),
                             .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.text(1), r.text(2)}; }};
}

TableSpec speczzdyjConfig()
{
    return TableSpec{.method = QStringLiteral("zzdyjConfig"), .service = QStringLiteral("configzzService"),
                             .table = QStringLiteral("zzdyj"), .deleteSql = deleteAll(QStringLiteral("zzdyj")),
                             .columns = dataColumns(QStringLiteral("zzdyj")),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.trimmed(1), r.trimmedOrEmpty(2), r.trimmed(3),
                                                  r.trimmed(4)};
                             }};
}

TableSpec specdyjConfig()
{
    return TableSpec{.method = QStringLiteral("dyjConfig"), .service = QStringLiteral("configzzService"),
                             .table = QStringLiteral("dyj"), .deleteSql = deleteAll(QStringLiteral("dyj")),
                             .columns = dataColumns(QStringLiteral("dyj")),
                             .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2)}; }};
}

TableSpec specywyConfig()
{
    return TableSpec{.method = QStringLiteral("ywyConfig"), .service = QStringLiteral("configryService"),
                             .table = QStringLiteral("ywy"), .deleteSql = deleteAll(QStringLiteral("ywy")),
                             .columns = dataColumns(QStringLiteral("ywy")),
                             .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2)}; }};
}

TableSpec speczzglConfig()
{
    // Tables in use keep their row and their bill; the cloud's row of the same number is not appended.
    return TableSpec{.method = QStringLiteral("zzglConfig"), .service = QStringLiteral("configzzService"),
              .table = QStringLiteral("zzgl"), .deleteSql = QStringLiteral("delete from zzgl where Flag = ?"),
              .deleteParams = {0}, .columns = dataColumns(QStringLiteral("zzgl")),
              .values =
                  [](RowReader& r) {
                      return ValueList{r.trimmed(0), r.trimmed(1), r.text(2),  r.text(3),  r.text(4),
                                       QStringLiteral("空闲"), r.text(6),   r.text(7),  r.text(8),  r.text(9),
                                       r.text(10),   r.text(11),   r.text(12), r.text(13), r.text(14),
                                       r.text(15),   r.text(16),   r.text(17), r.text(18), r.text(19),
                                       r.text(20),   QStringLiteral("1"), QStringLiteral("0")};
                  },
              .keptKeyColumns = {QStringLiteral("SerialNumber")},
              .rowKey = [](RowReader& r) { return r.trimmed(0); }};
}

TableSpec spectclyConfig()
{
    return TableSpec{.method = QStringLiteral("tclyConfig"), .service = QStringLiteral("configsyService"),
                             .table = QStringLiteral("tcly"), .deleteSql = deleteAll(QStringLiteral("tcly")),
                             .columns = dataColumns(QStringLiteral("tcly")),
                             .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.text(1), r.text(2)}; }};
}

TableSpec spectcConfig()
{
    // Set meals on open bills stay. A NULL product number must not empty the NOT IN list.
    return TableSpec{.method = QStringLiteral("tcConfig"), .service = QStringLiteral("configdlService"),
              .table = QStringLiteral("tc"),
              .deleteSql = QStringLiteral("delete from tc where PackageNo is null or PackageNo not in (select ProductNo "
                                          "from xsmx where Checkout = ? and LargeClass = ? and ProductNo is not null)"),
              .deleteParams = {0, QStringLiteral("套餐")}, .columns = dataColumns(QStringLiteral("tc")),
              .values =
                  [](RowReader& r) {
                      return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3),
                                       r.text(4),    r.text(5), r.text(6), r.text(7)};
                  },
              .keptKeyColumns = {QStringLiteral("PackageNo")},
              .rowKey = [](RowReader& r) { return r.trimmed(0); }};
}

TableSpec spectcnrConfig()
{
    return TableSpec{.method = QStringLiteral("tcnrConfig"), .service = QStringLiteral("configdlService"),
              .table = QStringLiteral("tcnr"),
              .deleteSql = QStringLiteral("delete from tcnr where ProductNo is null or ProductNo not in (select "
                                          "ProductNo from xsmx where Checkout = ? and PriceMode = ? and ProductNo is "
                                          "not null)"),
              .deleteParams = {0, QStringLiteral("套餐")}, .columns = dataColumns(QStringLiteral("tcnr")),
              .values =
                  [](RowReader& r) {
                      return ValueList{r.trimmed(0), r.trimmed(1), r.text(2),    r.text(3),    r.text(4),
                                       r.trimmed(5), r.trimmed(6), r.trimmed(7), r.trimmed(8), r.trimmed(9)};
                  },
              .keptKeyColumns = {QStringLiteral("PackageName"), QStringLiteral("ProductNo")},
              .rowKey = [](RowReader& r) -> QString { return r.trimmed(6) + r.trimmed(0); }};
}

TableSpec specskyConfig()
{
    return TableSpec{.method = QStringLiteral("skyConfig"), .service = QStringLiteral("configryService"),
                             .table = QStringLiteral("sky"), .deleteSql = deleteAll(QStringLiteral("sky")),
                             .columns = columnsOf(QStringLiteral("sky"), 0),
                             .values = [](RowReader& r) {
                                 ValueList values{r.trimmed(0), r.text(1), r.text(2)};
                                 for (int i = 3; i <= 14; ++i)
                                     values.append(r.text(i));
                                 return values;
                             }};
}

TableSpec speckwConfig()
{
    return TableSpec{.method = QStringLiteral("kwConfig"), .service = QStringLiteral("configdlService"),
                             .table = QStringLiteral("kw"), .deleteSql = deleteAll(QStringLiteral("kw")),
                             .columns = dataColumns(QStringLiteral("kw")),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3)};
                             }};
}

TableSpec specjsxmConfig()
{
    return TableSpec{.method = QStringLiteral("jsxmConfig"), .service = QStringLiteral("configsyService"),
                             .table = QStringLiteral("jsxm"), .deleteSql = deleteAll(QStringLiteral("jsxm")),
                             .columns = dataColumns(QStringLiteral("jsxm")),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3)};
                             }};
}

TableSpec specfwyConfig()
{
    return TableSpec{.method = QStringLiteral("fwyConfig"), .service = QStringLiteral("configryService"),
                             .table = QStringLiteral("fwy"), .deleteSql = deleteAll(QStringLiteral("fwy")),
                             .columns = dataColumns(QStringLiteral("fwy")),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5)};
                             }};
}

TableSpec specspConfig()
{
    return TableSpec{.method = QStringLiteral("spConfig"), .service = QStringLiteral("configdlService"),
                             .table = QStringLiteral("sp"), .deleteSql = deleteAll(QStringLiteral("sp")),
                             .columns = dataColumns(QStringLiteral("sp")),
                             .values = [](RowReader& r) {
                                 ValueList values{r.trimmed(0)};
                                 for (int i = 1; i <= 9; ++i)
                                     values.append(r.text(i));
                                 values << r.trimmed(10) << r.trimmed(11) << r.trimmed(12);
                                 for (int i = 13; i <= 26; ++i)
                                     values.append(r.text(i));
                                 values << r.trimmedOrEmpty(27);
                                 for (int i = 28; i <= 36; ++i)
                                     values.append(r.text(i));
                                 values << r.optional(37);
                                 return values;
                             }};
}

TableSpec specdlConfig()
{
    const QStringList builtIn = {QStringLiteral("全部"), QStringLiteral("套餐"), QStringLiteral("临时菜"),
                                 QStringLiteral("加收")};
    QList<ValueList> fixed;
    for (const QString& name : builtIn)
        fixed.append({QStringLiteral("00"), name, QString()});
    return TableSpec{.method = QStringLiteral("dlConfig"), .service = QStringLiteral("configdlService"),
              .table = QStringLiteral("dl"), .deleteSql = deleteAll(QStringLiteral("dl")),
              .columns = dataColumns(QStringLiteral("dl")),
              .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.trimmed(1), r.text(2)}; },
              .rowKey = [](RowReader& r) { return r.trimmed(0); },
              .fixedRows = fixed, .fixedKeys = builtIn, .extraTable = QStringLiteral("xl"),
              .extraColumns = {QStringLiteral("SmallClass"), QStringLiteral("InClass"), QStringLiteral("LargeClass")},
              .extraValues = [](RowReader& r) -> std::optional<ValueList> {
                  if (r.size() > 3 && r.trimmed(3) == u"否")
                      return ValueList{QString(), QString(), r.trimmed(1)};
                  return std::nullopt;
              }};
}

TableSpec specczspConfig()
{
    return TableSpec{.method = QStringLiteral("czspConfig"), .service = QStringLiteral("configdlService"),
                             .table = QStringLiteral("czsp"), .deleteSql = deleteAll(QStringLiteral("czsp")),
                             .columns = dataColumns(QStringLiteral("czsp")),
                             .values = [](RowReader& r) { return ValueList{r.trimmed(0), r.text(1), r.text(2)}; }};
}

TableSpec specqueryAllVipType()
{
    return TableSpec{.method = QStringLiteral("queryAllVipType"), .service = QStringLiteral("vipInfoService"),
                             .table = QStringLiteral("ka"), .deleteSql = deleteAll(QStringLiteral("ka")),
                             .columns = columnsOf(QStringLiteral("ka"), 0),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2), r.text(3), r.text(4),
                                                  r.text(5),    r.trimmed(6), r.text(7),    r.text(8), r.text(9)};
                             },
                             .rowKey = [](RowReader& r) { return r.trimmed(0); },
                             .firstOfKeyOnly = true};
}

TableSpec specfkfsConfig()
{
    return TableSpec{.method = QStringLiteral("fkfsConfig"), .service = QStringLiteral("configsyService"),
              .table = QStringLiteral("fkfs"), .deleteSql = deleteAll(QStringLiteral("fkfs")),
              .columns = dataColumns(QStringLiteral("fkfs")),
              .values =
                  [](RowReader& r) {
                      const QString method = r.trimmed(0);
                      QString reception = yesNoFlag(r.text(1));
                      if (method == u"现金")
                          reception = QStringLiteral("1");
                      else if (method == u"欠款")
                          reception = QStringLiteral("0");
                      return ValueList{method, QStringLiteral("0"), reception, yesNoFlag(r.text(3)), r.text(2)};
                  },
              .skip =
                  [](RowReader& r) {
                      if (r.trimmed(0) != u"免单")
                          return false;
                      GboolFreeOrderMethod = true;
                      return true;
                  }};
}

TableSpec specsystemInfo()
{
    // The schema stamp is the shop's own: the cloud never overwrites it.
    auto version = std::make_shared<QString>();
    QStringList sjtwColumns = dataColumns(QStringLiteral("sjtw"));
    return TableSpec{.method = QStringLiteral("systemInfo"), .service = QStringLiteral("appOperateService"),
              .table = QStringLiteral("xtcs"), .deleteSql = deleteAll(QStringLiteral("xtcs")),
              .columns = columnsOf(QStringLiteral("xtcs"), 0),
              .values =
                  [version](RowReader& r) {
                      ValueList values{r.trimmed(0), r.trimmedOrEmpty(1), r.trimmedOrEmpty(2)};
                      for (int i = 3; i <= 36; ++i)
                          values.append(r.text(i));
                      values << r.trimmed(37) << *version << r.text(39);
                      return values;
                  },
              .requireRows = true, .extraTable = QStringLiteral("sjtw"), .extraColumns = sjtwColumns,
              .extraValues = [](RowReader& r) -> std::optional<ValueList> {
                  return ValueList{r.trimmed(40), r.trimmed(41), r.trimmed(42), r.trimmed(43), r.trimmed(44)};
              },
              .prepare =
                  [version] {
                      *version = GetFieldString(QStringLiteral("select Databaseversion from xtcs"), {},
                                                QStringLiteral("Databaseversion"))
                                     .valueOr(QString());
                  }};
}

TableSpec specworkstationInfo()
{
    return TableSpec{.method = QStringLiteral("workstationInfo"), .service = QStringLiteral("appOperateService"),
              .table = QStringLiteral("gzz"), .deleteSql = deleteAll(QStringLiteral("gzz")),
              .columns = dataColumns(QStringLiteral("gzz")),
              .values = [](RowReader& r) {
                  const QString port = r.text(6);
                  const QString portNumber = port.size() == 4 && port[3].isDigit() ? port.mid(3, 1) : QStringLiteral("0");
                  return ValueList{r.trimmed(1),  r.trimmed(2),  r.trimmed(3),       r.trimmed(4), QString(),
                                   r.trimmed(5),  QString(),     r.text(8),          portNumber,   r.text(7),
                                   r.trimmed(9),  QString(),     QString(),          QString(),    r.text(10),
                                   r.text(11),    r.trimmed(12), r.size() == 14 ? r.trimmed(13) : QString()};
              }};
}

TableSpec specordermachineInfo()
{
    return TableSpec{.method = QStringLiteral("ordermachineInfo"),
                             .service = QStringLiteral("appOperateService"), .table = QStringLiteral("pda"),
                             .deleteSql = deleteAll(QStringLiteral("pda")), .columns = dataColumns(QStringLiteral("pda")),
                             .values = [](RowReader& r) {
                                 return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2), QString(), QString()};
                             }};
}

TableSpec specqueryAllUser()
{
    return TableSpec{.method = QStringLiteral("queryAllUser"), .service = QStringLiteral("appService"),
                             .table = QStringLiteral("czy"), .deleteSql = deleteAll(QStringLiteral("czy")),
                             .columns = {QStringLiteral("SerialNumber"), QStringLiteral("UserName"),
                                         QStringLiteral("LoginName"), QStringLiteral("Pwd"), QStringLiteral("Level")},
                             .values = [](RowReader& r) {
                                 const QString name = r.trimmed(1);
                                 return ValueList{r.trimmed(4), name == u"null" ? QStringLiteral(" ") : name,
                                                  r.trimmed(0), r.trimmed(2), QStringLiteral("2")};
                             }};
}


// The tables by their configuration method.
const QHash<QString, TableSpec (*)()>& specs()
{
    static const QHash<QString, TableSpec (*)()> all = {
        {QStringLiteral("zzflConfig"), speczzflConfig},
        {QStringLiteral("zzdyjConfig"), speczzdyjConfig},
        {QStringLiteral("dyjConfig"), specdyjConfig},
        {QStringLiteral("ywyConfig"), specywyConfig},
        {QStringLiteral("zzglConfig"), speczzglConfig},
        {QStringLiteral("tclyConfig"), spectclyConfig},
        {QStringLiteral("tcConfig"), spectcConfig},
        {QStringLiteral("tcnrConfig"), spectcnrConfig},
        {QStringLiteral("skyConfig"), specskyConfig},
        {QStringLiteral("kwConfig"), speckwConfig},
        {QStringLiteral("jsxmConfig"), specjsxmConfig},
        {QStringLiteral("fwyConfig"), specfwyConfig},
        {QStringLiteral("spConfig"), specspConfig},
        {QStringLiteral("dlConfig"), specdlConfig},
        {QStringLiteral("czspConfig"), specczspConfig},
        {QStringLiteral("queryAllVipType"), specqueryAllVipType},
        {QStringLiteral("fkfsConfig"), specfkfsConfig},
        {QStringLiteral("systemInfo"), specsystemInfo},
        {QStringLiteral("workstationInfo"), specworkstationInfo},
        {QStringLiteral("ordermachineInfo"), specordermachineInfo},
        {QStringLiteral("queryAllUser"), specqueryAllUser},
    };
    return all;
}

} // namespace

ResultOf<TableReplacement> FetchConfigTable(TTransferInfoService& rio, const QString& method)
{
    const auto builder = specs().value(method);
    if (!builder)
        return ResultOf<TableReplacement>::failure(QStringLiteral("没有配置方法 %1").arg(method));
    return fetchTable(rio, builder());
}

Result TableReplacement::write() const
{
    if (!ExecSql(deleteSql, deleteParams))
        return Result::failure(QStringLiteral("数据表 %1 清除失败").arg(table));
    if (!extraTable.isEmpty() && !ExecSql(QStringLiteral("delete from ") + extraTable))
        return Result::failure(QStringLiteral("数据表 %1 清除失败").arg(extraTable));
    const QSet<QString> kept = keptKeys(*this);
    for (const Rows* part : {&rows, &extraRows}) {
        QList<SqlParams> values;
        for (qsizetype i = 0; i < part->values.size(); ++i)
            if (part->keys[i].isNull() || !kept.contains(part->keys[i]))
                values.append(part->values[i]);
        if (!values.isEmpty() && !InsertRecords(part->table, part->columns, values))
            return Result::failure(QStringLiteral("数据表 %1 写入失败").arg(part->table));
    }
    return Result::success();
}

QStringList TableReplacement::values(const QString& column) const
{
    QStringList out;
    const qsizetype at = rows.columns.indexOf(column);
    if (at < 0)
        return out;
    for (const SqlParams& row : rows.values)
        out.append(row.value(at).toString());
    return out;
}

bool UpDbdatazzflConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("zzflConfig")));
}

bool UpDbdatazzdyjConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("zzdyjConfig")));
}

bool UpDbdatadyjConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("dyjConfig")));
}

bool UpDbdataywyConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("ywyConfig")));
}

bool UpDbdatazzglConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("zzglConfig")));
}

bool UpDbdatatclyConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("tclyConfig")));
}

bool UpDbdatatcConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("tcConfig")));
}

bool UpDbdatatcnrConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("tcnrConfig")));
}

bool UpDbdataskyConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("skyConfig")));
}

bool UpDbdatakwConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("kwConfig")));
}

bool UpDbdatajsxmConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("jsxmConfig")));
}

bool UpDbdatafwyConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("fwyConfig")));
}

bool UpDbdataspConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("spConfig")));
}

bool UpDbdatadlConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("dlConfig")));
}

bool UpDbdataczspConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("czspConfig")));
}

bool UpDbdataqueryAllVipType(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("queryAllVipType")));
}

bool UpDbdatafkfsConfig(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("fkfsConfig")));
}

bool UpDbdatasystemInfo(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("systemInfo")));
}

bool UpDbdataworkstationInfo(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("workstationInfo")));
}

bool UpDbdataordermachineInfo(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("ordermachineInfo")));
}

bool UpDbdataqueryAllUser(TTransferInfoService& rio)
{
    return replaceTable(FetchConfigTable(rio, QStringLiteral("queryAllUser")));
}


void ClearAllTables(bool aWithSales)
{
    QStringList names = QStringLiteral(
                            "zzfl zzdyj dyj ywy zzgl tcly tc tcnr sky kw jsxm fwy sp dl czsp hy qxfjzjl t1 lsc sc "
                            "SkyPwdChange t_wm_order_info t_wm_order_records t_wm_order_update t_zz_order_info "
                            "t_zz_order_records ydjl zw ka fkfs xtcs sjtw czy gzz pda webserv skyjb zzczjl dyrw czjl kh")
                            .split(u' ');
    if (aWithSales)
        names << QStringLiteral("xsmx") << QStringLiteral("fkd");
    for (const QString& name : std::as_const(names)) {
        if (!ShopSchema::find(name))
            continue;
        (void)ExecSql(QStringLiteral("delete from ") + name);
        QCoreApplication::processEvents();
    }
}

const QList<DownloadStep>& StoreDownloadSteps()
{
    static const QList<DownloadStep> steps = {
        {QStringLiteral("systemInfo"), QStringLiteral("systemInfo"), QStringLiteral("系统参数更新失败"), true},
        {QStringLiteral("skyConfig"), QStringLiteral("skyConfig"), QStringLiteral("收款员更新失败"), true},
        {QStringLiteral("zzflConfig"), QStringLiteral("UpDbdatazzflConfig"), QStringLiteral("桌帐分类更新失败"), true},
        {QStringLiteral("zzglConfig"), QStringLiteral("zzglConfig"), QStringLiteral("桌帐设置更新失败"), true},
        {QStringLiteral("spConfig"), QStringLiteral("spConfig"), QStringLiteral("菜品设置更新失败"), true},
        {QStringLiteral("dlConfig"), QStringLiteral("dlConfig"), QStringLiteral("菜品分类更新失败"), true},
        {QStringLiteral("fkfsConfig"), QStringLiteral("fkfsConfig"), QStringLiteral("付款方式更新失败"), true},
        {QStringLiteral("zzdyjConfig"), QStringLiteral("UpDbdatazzdyjConfig"), QStringLiteral("桌帐打印机更新失败"), false},
        {QStringLiteral("dyjConfig"), QStringLiteral("UpDbdatadyjConfig"), QStringLiteral("打印机更新失败"), false},
        {QStringLiteral("queryAllUser"), QStringLiteral("queryAllUser"), QStringLiteral("用户列表更新失败"), false},
        {QStringLiteral("ywyConfig"), QStringLiteral("UpDbdataywyConfig"), QStringLiteral("业务员更新失败"), false},
        {QStringLiteral("tclyConfig"), QStringLiteral("tclyConfig"), QStringLiteral("退菜理由更新失败"), false},
        {QStringLiteral("tcConfig"), QStringLiteral("tcConfig"), QStringLiteral("套餐设置更新失败"), false},
        {QStringLiteral("tcnrConfig"), QStringLiteral("tcnrConfig"), QStringLiteral("套餐内容更新失败"), false},
        {QStringLiteral("kwConfig"), QStringLiteral("kwConfig"), QStringLiteral("口味更新失败"), false},
        {QStringLiteral("jsxmConfig"), QStringLiteral("jsxmConfig"), QStringLiteral("加收项目更新失败"), false},
        {QStringLiteral("fwyConfig"), QStringLiteral("fwyConfig"), QStringLiteral("服务员更新失败"), false},
        {QStringLiteral("czspConfig"), QStringLiteral("czspConfig"), QStringLiteral("菜品称重更新失败"), false},
        {QStringLiteral("queryAllVipType"), QStringLiteral("queryAllVipType"), QStringLiteral("会员卡类型更新失败"), false},
        {QStringLiteral("ordermachineInfo"), QStringLiteral("ordermachineInfo"), QString(), false},
        {QStringLiteral("workstationInfo"), QStringLiteral("workstationInfo"), QString(), false},
    };
    return steps;
}

Result StoreConfiguration::write() const
{
    for (const TableReplacement& table : tables)
        if (Result written = table.write(); !written)
            return written;
    return Result::success();
}

StoreConfiguration FetchStoreConfiguration(TTransferInfoService& rio, const std::function<void(int)>& progress,
                                           const std::function<bool()>& stop)
{
    WriteCloudDebugLog(QStringLiteral("UpdataStart-------------"));
    StoreConfiguration configuration;
    const auto& steps = StoreDownloadSteps();
    for (int i = 0; i < steps.size(); ++i) {
        if (progress)
            progress(i);
        if (stop && stop())
            break;
        const DownloadStep& step = steps[i];
        auto fetched = FetchConfigTable(rio, step.method);
        if (fetched) {
            configuration.tables.append(std::move(fetched.value()));
            continue;
        }
        WriteCloudDebugLog(step.traceName + QStringLiteral("更新失败:") + fetched.message());
        // A tolerated failure stays reported even when a later step fails without a text.
        if (!step.errorText.isEmpty())
            configuration.failure = step.errorText;
        if (step.fatal)
            break;
    }
    return configuration;
}

void DownloadStoreConfiguration(TTransferInfoService& rio, const std::function<void(int)>& progress,
                                const std::function<bool()>& stop)
{
    const StoreConfiguration configuration = FetchStoreConfiguration(rio, progress, stop);
    Result written = inOneTransaction([&] { return configuration.write(); });
    GstrLastMessage = written ? configuration.failure : written.message();
}
