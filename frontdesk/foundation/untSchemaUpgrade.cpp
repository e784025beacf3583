#include "untSchemaUpgrade.h"

#include "Clock.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "ShopSchema.h"
#include "untDataBase.h"

#include <QSet>

namespace {

// Outbox rows older than this many days are given up.
constexpr int OutboxDays = 7;

QSet<QString> lowerCased(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(name.toLower());
    return set;
}

// Runs one statement on its own; the first failure of a run is kept.
void runStep(const QString& sql, Result& firstFailure)
{
    Result done = TQuery(sql, {}).execute();
    if (!done && firstFailure)
        firstFailure = done;
}

void runDataRepairs()
{
    const QDateTime now = Clock::now();
    (void)ExecSql(QStringLiteral("UPDATE xtcs SET Databaseversion = ?"),
                  {now.toString(QStringLiteral("yyyyMMddhhmm"))});
    // Requests left from before this start are never answered; another till's requests are its own.
    (void)ExecSql(QStringLiteral("UPDATE t1 SET Processing = ? WHERE Processing = ? AND MachineNo = ?"),
                  {QStringLiteral("是"), QStringLiteral("否"), GstrMachineNo});
    (void)ExecSql(QStringLiteral("UPDATE t_wm_order_update SET Transmission = ? "
                                 "WHERE Transmission = ? AND UpdateTime < ? AND Flag = ?"),
                  {1, 0, Clock::toText(now.addDays(-OutboxDays)), QStringLiteral("dd")});
}

} // namespace

QStringList ExistingColumns(const QString& table)
{
    const bool sqlite = DbConnection::engine() == DbEngine::SQLite;
    // PostgreSQL keeps unquoted names folded to lower case.
    TQuery query(sqlite ? QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid")
                        : QStringLiteral("SELECT column_name AS name FROM information_schema.columns "
                                         "WHERE table_schema = current_schema() AND table_name = ? "
                                         "ORDER BY ordinal_position"),
                 {sqlite ? table : table.toLower()});
    QStringList columns;
    if (!query.open())
        return columns;
    for (; !query.eof(); query.next())
        columns.append(query.fieldString(QStringLiteral("name")));
    return columns;
}

ResultOf<QStringList> MissingShopTables()
{
    const bool sqlite = DbConnection::engine() == DbEngine::SQLite;
    TQuery query(sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                        // pg_tables lists every table, also those this user has no right on.
                        : QStringLiteral("SELECT tablename AS name FROM pg_tables WHERE schemaname = current_schema()"),
                 {});
    if (Result opened = query.open(); !opened)
        return opened;
    QSet<QString> present;
    for (; !query.eof(); query.next())
        present.insert(query.fieldString(QStringLiteral("name")).toLower());
    QStringList missing;
    for (const ShopSchema::Table& table : ShopSchema::tables())
        if (!present.contains(table.name.toLower()))
            missing.append(table.name);
    return missing;
}

// Creates missing tables and appends missing columns, one statement each and each committed on its own: on
// PostgreSQL a failure inside a transaction would abort everything after it.
Result AddMissingTablesAndColumns()
{
    const DbEngine engine = DbConnection::engine();
    Result firstFailure = Result::success();
    for (const ShopSchema::Table& table : ShopSchema::tables()) {
        const QStringList existing = ExistingColumns(table.name);
        if (existing.isEmpty()) {
            runStep(ShopSchema::createTableSql(engine, table), firstFailure);
            for (const QString& index : ShopSchema::createIndexSql(table))
                runStep(index, firstFailure);
            continue;
        }
        const QSet<QString> present = lowerCased(existing);
        for (const ShopSchema::Column& column : table.columns) {
            if (present.contains(column.name.toLower()))
                continue;
            // A key column cannot be appended: SQLite refuses a PRIMARY KEY in ADD COLUMN, and on PostgreSQL
            // it would number the old rows in an arbitrary order.
            if (column.type == ShopSchema::ColumnType::AutoKey)
                continue;
            runStep(QStringLiteral("ALTER TABLE ") + table.name + QStringLiteral(" ADD COLUMN ") + column.sqlName() +
                        u' ' + ShopSchema::columnTypeSql(engine, column),
                    firstFailure);
        }
        // An index is no column change: one missing on an older database is made here.
        for (const QString& index : ShopSchema::createIndexSql(table))
            runStep(index, firstFailure);
    }
    // Widening sp.PictureUrlPath and xsmx.CashierName needs nothing: text columns are unbounded on both
    // engines.
    return firstFailure;
}

void UpgradeSchema()
{
    (void)AddMissingTablesAndColumns(); // a failing statement is skipped and traced
    runDataRepairs();
}
