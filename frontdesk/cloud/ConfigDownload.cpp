/*
 * Downloads configuration tables from the cloud and replaces the local ones with them. A
 * TableSpec, looked up by method name, tells fetchTable how to read the reply; the typed rows are
 * gathered in a TableReplacement, and its write() later deletes the old rows and inserts the new.
 * Fetching and writing are kept apart so that a bad reply is found before the local table is
 * touched and no transaction stays open during network calls. The UpDbdata functions replace one
 * table each, while DownloadStoreConfiguration fetches a series of steps and writes the results in
 * one transaction. Both leave their outcome in GstrLastMessage.
 */
#include "ConfigDownload.h"

#include "ConfigTables.h"

#include "GlobalVal.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

namespace {

// A received text in the column's type; nothing when the text is no value of that type.
std::optional<QVariant> typed(const ShopSchema::Column& column, const QString& text)
{
    const QString t = text.trimmed();
    // An empty value or the word null counts as zero in number columns instead of failing the row.
    const bool blank = t.isEmpty() || t == u"null";
    bool ok = false;
    switch (column.type) {
    case ShopSchema::ColumnType::Integer: {
        if (blank)
            return QVariant(0);
        const int i = t.toInt(&ok);
        if (ok)
            return QVariant(i);
        // Second attempt for whole numbers written as decimals: "12.0" fails toInt but gives 12
        // here, while "12.5" is no integer and is refused.
        const double d = t.toDouble(&ok);
        if (ok && d == double(qint64(d)) && std::abs(d) < 2e9)
            return QVariant(int(d));
        return std::nullopt;
    }
    case ShopSchema::ColumnType::Money: {
        if (blank)
            return Currency().toDbValue();
        // A failed parse is passed on as no value, so a bad amount rejects the table instead of
        // being stored as zero.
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
        // Every other column type keeps the text as received, spaces included; the trimmed copy
        // serves only the number types.
        return QVariant(text);
    }
}

// Types the texts by the table's columns; the failure names the column and the value.
ResultOf<SqlParams> typedValues(const QString& table, const QStringList& columns, const ValueList& texts)
{
    const ShopSchema::Table* definition = ShopSchema::find(table);
    SqlParams values;
    for (int i = 0; i < columns.size(); ++i) {
        // An unknown table and an unknown column end the same way, with index -1 and the failure
        // below, so a spec that does not match the local schema is caught before any write.
        const int index = definition ? definition->indexOf(columns[i]) : -1;
        if (index < 0)
            return ResultOf<SqlParams>::failure(QStringLiteral("数据表 %1 没有字段 %2").arg(table, columns[i]));
        // value(i) gives an empty text when there are fewer texts than columns, which a number
        // column then stores as zero.
        const auto value = typed(definition->columns[index], texts.value(i));
        if (!value)
            return ResultOf<SqlParams>::failure(
                QStringLiteral("%1.%2 的值“%3”不是数字").arg(table, columns[i], texts.value(i)));
        values.append(*value);
    }
    return values;
}

// The positions of a received row whose values go to a password column (the cashiers', waiters' and users'
// digests, which the cloud takes as credentials): found by reading a row whose values are their own
// positions.
QList<qsizetype> secretPositions(const TableSpec& spec)
{
    QJsonArray probe;
    // Each value is its own index, up to 63; a password read from beyond that position would not
    // be found this way.
    for (int i = 0; i < 64; ++i)
        probe.append(QString::number(i));
    RowReader reader(probe);
    const ValueList texts = spec.values(reader);
    QList<qsizetype> positions;
    for (qsizetype c = 0; c < spec.columns.size() && c < texts.size(); ++c) {
        bool isPosition = false;
        const int at = texts[c].toInt(&isPosition);
        // A text that is not a number did not come straight from one position, so it gives nothing
        // to mask.
        if (isPosition && spec.columns[c].endsWith(u"Pwd", Qt::CaseInsensitive))
            positions.append(at);
    }
    return positions;
}

// The reply as the trace may hold it: the password values of its rows masked. A reply of such rows that
// cannot be read is not written at all.
QString traceableReply(const TableSpec& spec, const QString& reply)
{
    const QList<qsizetype> secrets = secretPositions(spec);
    // Tables without password columns are traced word for word.
    if (secrets.isEmpty())
        return reply;
    const auto parsed = ReadCloudReply(reply);
    // Without parsed rows there is nothing to mask by position, so only the length is written.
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

// Common exit for replies that cannot be used: the details go to the debug log, masked where
// needed, and the caller gets only the general bad-data text.
ResultOf<TableReplacement> unreadable(const TableSpec& spec, const QString& reply, const QString& reason = {})
{
    const QString text = traceableReply(spec, reply);
    WriteCloudDebugLog(spec.method + QStringLiteral("异常：") +
                       (reason.isEmpty() ? text : reason + u' ' + text));
    return ResultOf<TableReplacement>::failure(CloudBadDataText());
}

// Collects the keys of the rows now in the table. write() calls it after its delete, so these are
// the rows the delete left standing.
QSet<QString> keptKeys(const TableReplacement& replacement)
{
    QSet<QString> keys;
    if (replacement.keptKeyColumns.isEmpty())
        return keys;
    TQuery query(QStringLiteral("select * from ") + replacement.table, {});
    // A table that cannot be read gives no keys, and then no downloaded row is held back.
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
    // The failure carries whatever text the call left in reply; for an empty reply that is an
    // empty message.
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
    // For tables that must not be emptied: a success with no rows is treated as bad data, so the
    // local rows survive.
    if (spec.requireRows && parsed->data.toArray().isEmpty())
        return unreadable(spec, reply, QStringLiteral("没有数据"));

    // Runs only after the reply has proved to be a usable array, and before the first row is read.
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
    // Rows the spec supplies itself go in first. Their key is null, so write() never drops them in
    // favour of a kept row.
    for (const ValueList& fixed : spec.fixedRows) {
        auto values = typedValues(spec.table, spec.columns, fixed);
        if (!values)
            return unreadable(spec, reply, values.message());
        out.rows.values.append(values.value());
        out.rows.keys.append(QString());
    }
    // Starts with the keys of the fixed rows, so a downloaded row with one of those keys cannot
    // enter the table a second time.
    QSet<QString> seen(spec.fixedKeys.begin(), spec.fixedKeys.end());
    for (const QJsonValue& rowValue : parsed->data.toArray()) {
        if (!rowValue.isArray())
            return unreadable(spec, reply, QStringLiteral("行不是数组"));
        const QJsonArray row = rowValue.toArray();
        RowReader reader(row);
        // Decided before the row is read in full, so a skipped row is not rejected for being too
        // short.
        if (spec.skip && spec.skip(reader))
            continue;
        const ValueList texts = spec.values(reader);
        const QString key = spec.rowKey ? spec.rowKey(reader) : QString();
        std::optional<ValueList> extra = spec.extraValues ? spec.extraValues(reader) : std::nullopt;
        // Asked only after values, key and extra values have been read, since any of them may
        // reach past the row's end. One short row rejects the whole table.
        if (reader.tooShort())
            return unreadable(spec, reply, QStringLiteral("行的值不够"));
        // The test is for null, not for empty: a null key means the row takes no part in the
        // duplicate check, while an empty but non-null key counts like any other.
        const bool blocked = !key.isNull() && seen.contains(key);
        // Comes after the blocked test, or each row would block itself. With the flag set, keys A,
        // B, A keep the first A and B; without it only the fixed keys block and both A rows stay.
        if (spec.firstOfKeyOnly && !key.isNull())
            seen.insert(key);
        if (!blocked) {
            auto values = typedValues(spec.table, spec.columns, texts);
            if (!values)
                return unreadable(spec, reply, values.message());
            out.rows.values.append(values.value());
            out.rows.keys.append(key);
        }
        // Stands outside the blocked test on purpose of order: a row kept out of the main table
        // still delivers its extra values.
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
    // A failed fetch passes its reason straight on and opens no transaction, so the local table
    // stays as it is.
    Result replaced = fetched ? inOneTransaction([&] { return fetched.value().write(); }) : fetched.result();
    // Set on success too, so the text of an earlier failure does not linger.
    GstrLastMessage = replaced.message();
    return replaced.ok();
}

} // namespace

// Fetches and checks one table without writing it. The caller decides when to call write() and in
// which transaction.
ResultOf<TableReplacement> FetchConfigTable(TTransferInfoService& rio, const QString& method)
{
    const std::optional<TableSpec> spec = ConfigTableSpec(method);
    if (!spec)
        return ResultOf<TableReplacement>::failure(QStringLiteral("没有配置方法 %1").arg(method));
    return fetchTable(rio, *spec);
}

// Opens no transaction of its own, and its deletes come before its inserts, so callers wrap it in
// one; otherwise a failed insert could leave the table emptied.
Result TableReplacement::write() const
{
    if (!ExecSql(deleteSql, deleteParams))
        return Result::failure(QStringLiteral("数据表 %1 清除失败").arg(table));
    if (!extraTable.isEmpty() && !ExecSql(QStringLiteral("delete from ") + extraTable))
        return Result::failure(QStringLiteral("数据表 %1 清除失败").arg(extraTable));
    // Must follow the delete: read earlier, it would also hold the keys of rows about to go, and
    // their downloaded successors would be dropped.
    const QSet<QString> kept = keptKeys(*this);
    for (const Rows* part : {&rows, &extraRows}) {
        QList<SqlParams> values;
        for (qsizetype i = 0; i < part->values.size(); ++i)
            if (part->keys[i].isNull() || !kept.contains(part->keys[i]))
                values.append(part->values[i]);
        // A table without new rows is left just cleared, with no insert attempted.
        if (!values.isEmpty() && !InsertRecords(part->table, part->columns, values))
            return Result::failure(QStringLiteral("数据表 %1 写入失败").arg(part->table));
    }
    return Result::success();
}

QStringList TableReplacement::values(const QString& column) const
{
    QStringList out;
    // The name must match the spec's column exactly, case included; an unknown name gives an empty
    // list, the same as a table without rows.
    const qsizetype at = rows.columns.indexOf(column);
    if (at < 0)
        return out;
    for (const SqlParams& row : rows.values)
        out.append(row.value(at).toString());
    return out;
}

// Like the other functions of this kind below, commits its one table on its own, so several called
// in a row do not succeed or fail together.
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

// Clears the listed tables one by one without a transaction around them. The sales tables xsmx and
// fkd go only when aWithSales is set.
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
        // Names the local schema does not know are passed over, so the list may hold more than a
        // given schema.
        if (!ShopSchema::find(name))
            continue;
        (void)ExecSql(QStringLiteral("delete from ") + name);
        // Handles waiting events between tables so the interface stays responsive; other handlers
        // can therefore run while only some of the tables are empty.
        QCoreApplication::processEvents();
    }
}

// The order is part of the behaviour: progress reports an index into this list, and the seven
// fatal steps come first, so a failure there ends the download before the tolerated ones start.
// The last two steps have no error text, so their failure is only logged.
const QList<DownloadStep>& StoreDownloadSteps()
{
    static const QList<DownloadStep> steps = {
        {QStringLiteral("systemInfo"), QStringLiteral("systemInfo"), QStringLiteral("系统参数更新失败"),
         true},
        {QStringLiteral("skyConfig"), QStringLiteral("skyConfig"), QStringLiteral("收款员更新失败"), true},
        {QStringLiteral("zzflConfig"), QStringLiteral("UpDbdatazzflConfig"),
         QStringLiteral("桌帐分类更新失败"), true},
        {QStringLiteral("zzglConfig"), QStringLiteral("zzglConfig"), QStringLiteral("桌帐设置更新失败"),
         true},
        {QStringLiteral("spConfig"), QStringLiteral("spConfig"), QStringLiteral("菜品设置更新失败"), true},
        {QStringLiteral("dlConfig"), QStringLiteral("dlConfig"), QStringLiteral("菜品分类更新失败"), true},
        {QStringLiteral("fkfsConfig"), QStringLiteral("fkfsConfig"), QStringLiteral("付款方式更新失败"),
         true},
        {QStringLiteral("zzdyjConfig"), QStringLiteral("UpDbdatazzdyjConfig"),
         QStringLiteral("桌帐打印机更新失败"), false},
        {QStringLiteral("dyjConfig"), QStringLiteral("UpDbdatadyjConfig"), QStringLiteral("打印机更新失败"),
         false},
        {QStringLiteral("queryAllUser"), QStringLiteral("queryAllUser"), QStringLiteral("用户列表更新失败"),
         false},
        {QStringLiteral("ywyConfig"), QStringLiteral("UpDbdataywyConfig"), QStringLiteral("业务员更新失败"),
         false},
        {QStringLiteral("tclyConfig"), QStringLiteral("tclyConfig"), QStringLiteral("退菜理由更新失败"),
         false},
        {QStringLiteral("tcConfig"), QStringLiteral("tcConfig"), QStringLiteral("套餐设置更新失败"), false},
        {QStringLiteral("tcnrConfig"), QStringLiteral("tcnrConfig"), QStringLiteral("套餐内容更新失败"),
         false},
        {QStringLiteral("kwConfig"), QStringLiteral("kwConfig"), QStringLiteral("口味更新失败"), false},
        {QStringLiteral("jsxmConfig"), QStringLiteral("jsxmConfig"), QStringLiteral("加收项目更新失败"),
         false},
        {QStringLiteral("fwyConfig"), QStringLiteral("fwyConfig"), QStringLiteral("服务员更新失败"), false},
        {QStringLiteral("czspConfig"), QStringLiteral("czspConfig"), QStringLiteral("菜品称重更新失败"),
         false},
        {QStringLiteral("queryAllVipType"), QStringLiteral("queryAllVipType"),
         QStringLiteral("会员卡类型更新失败"), false},
        {QStringLiteral("ordermachineInfo"), QStringLiteral("ordermachineInfo"), QString(), false},
        {QStringLiteral("workstationInfo"), QStringLiteral("workstationInfo"), QString(), false},
    };
    return steps;
}

// Writes the tables in the order they were fetched and stops at the first failure. Undoing the
// earlier ones is left to the caller's transaction.
Result StoreConfiguration::write() const
{
    for (const TableReplacement& table : tables)
        if (Result written = table.write(); !written)
            return written;
    return Result::success();
}

StoreConfiguration FetchStoreConfiguration(TTransferInfoService& rio,
                                           const std::function<void(int)>& progress,
                                           const std::function<bool()>& stop)
{
    WriteCloudDebugLog(QStringLiteral("UpdataStart-------------"));
    StoreConfiguration configuration;
    const auto& steps = StoreDownloadSteps();
    for (int i = 0; i < steps.size(); ++i) {
        if (progress)
            progress(i);
        // Asked between steps only, so a running request is finished first. The tables fetched so
        // far are still returned.
        if (stop && stop())
            break;
        const DownloadStep& step = steps[i];
        auto fetched = FetchConfigTable(rio, step.method);
        if (fetched) {
            // Moved rather than copied, since a table may hold many rows.
            configuration.tables.append(std::move(fetched.value()));
            continue;
        }
        WriteCloudDebugLog(step.traceName + QStringLiteral("更新失败:") + fetched.message());
        // A tolerated failure stays reported even when a later step fails without a text.
        if (!step.errorText.isEmpty())
            configuration.failure = step.errorText;
        // A fatal failure ends the loop but keeps what was fetched before it: if skyConfig, the
        // second step, fails, the result holds at most systemInfo.
        if (step.fatal)
            break;
    }
    return configuration;
}

void DownloadStoreConfiguration(TTransferInfoService& rio, const std::function<void(int)>& progress,
                                const std::function<bool()>& stop)
{
    // All requests are finished before the transaction below begins, so the database is not held
    // during the download.
    const StoreConfiguration configuration = FetchStoreConfiguration(rio, progress, stop);
    // Everything fetched is written together, also after a stop or a failed step. If one table
    // cannot be written, the commit is not reached for any of them.
    Result written = inOneTransaction([&] { return configuration.write(); });
    // A write failure outranks a step's error text, since then the download as a whole was not
    // committed. After a good write the text of a failed step, if there was one, is still
    // reported.
    GstrLastMessage = written ? configuration.failure : written.message();
}
