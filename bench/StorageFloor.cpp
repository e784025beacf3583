/*
 * Stores a set of rows through raw Qt SQL and times it, as a lower bound for routines that write
 * the same rows. CopyRows reads the rows out of a shop table and GivenRows takes them from the
 * caller; both use floorOf to drop the automatic key, so the database numbers the rows afresh.
 * RunStorageFloor notes the highest key of each table, then in each iteration stores everything in
 * one timed transaction and deletes it again untimed. The keys must be noted before the first
 * store, because the deletion removes whatever lies above them.
 */
#include "StorageFloor.h"

#include "DbConnection.h"
#include "untDataBase.h"

#include <QSqlQuery>

namespace {

// The rows to store into the table, its automatic key left out.
FloorRows floorOf(const ShopSchema::Table& table, QList<QVariantList> rows)
{
    // The column list starts empty and is filled below. Each row must already hold its values in
    // the order of the columns that remain.
    FloorRows floor{{table.name, table.key, {}}, std::move(rows)};
    for (const ShopSchema::Column& column : table.columns) {
        // For columns zj, Name, Qty and Price this leaves Name, Qty and Price and sets
        // automaticKey. An automatic key of another name is left out too, but the flag stays false
        // and removeStored then empties the whole table.
        if (column.type != ShopSchema::ColumnType::AutoKey)
            floor.table.columns.append(column);
        else if (column.name.compare(QStringLiteral("zj"), Qt::CaseInsensitive) == 0)
            floor.automaticKey = true;
    }
    return floor;
}

// The highest automatic key of each table before the floor; nothing for a table without one.
QList<QVariant> keysBefore(const QList<FloorRows>& floor)
{
    // Entry i belongs to floor[i]. An empty table gives 0 through COALESCE, and a null entry marks
    // a table without zj.
    QList<QVariant> keys;
    for (const FloorRows& rows : floor)
        keys.append(rows.automaticKey
                        ? QVariant(GetFieldInteger(QStringLiteral("SELECT COALESCE(max(zj), 0) AS n FROM ") +
                                                       rows.table.name,
                                                   {}, QStringLiteral("n"))
                                       .valueOr(0))
                        : QVariant());
    return keys;
}

// Removes what the floor stored.
bool removeStored(const QList<FloorRows>& floor, const QList<QVariant>& keys)
{
    for (qsizetype i = 0; i < floor.size(); ++i) {
        const QString table = floor[i].table.name;
        // With a noted key of 50, rows from 51 up are deleted and the earlier ones stay. A null
        // key clears the table, including rows it held before.
        if (!(keys[i].isNull()
                  ? ExecSql(QStringLiteral("DELETE FROM ") + table)
                  : ExecSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE zj > ?"),
                            {keys[i]})))
            return false;
    }
    return true;
}

// One prepared insert per table, every row bound and run, one transaction: what storing the rows costs at
// least.
bool storeRaw(QSqlDatabase& db, const QList<FloorRows>& floor)
{
    if (!db.transaction())
        return false;
    for (const FloorRows& rows : floor) {
        QStringList names;
        for (const ShopSchema::Column& column : rows.table.columns)
            names.append(column.sqlName());
        QSqlQuery insert(db);
        // One placeholder is written per column, so three columns end in VALUES (?,?,?). The
        // statement is prepared once and run again for each row.
        if (!insert.prepare(QStringLiteral("INSERT INTO ") + rows.table.name + QStringLiteral(" (") +
                            names.join(u',') + QStringLiteral(") VALUES (") +
                            QStringList(names.size(), QStringLiteral("?")).join(u',') + u')')) {
            db.rollback();
            return false;
        }
        for (const QVariantList& values : rows.rows) {
            if (!ExecBound(insert, values)) {
                db.rollback();
                return false;
            }
        }
    }
    // The commit falls inside the timed part, as it does in the routines measured against this.
    return db.commit();
}

} // namespace

bool ExecBound(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    // The outcome is kept before finish() releases the result set; the statement stays prepared
    // for the next row.
    const bool ok = query.exec();
    query.finish();
    return ok;
}

FloorRows CopyRows(const QString& table, const QString& where, const QVariantList& params)
{
    // The result of find is dereferenced at once, so the table must be one the shop schema knows.
    FloorRows copy = floorOf(*ShopSchema::find(table), {});
    auto rows = OpenQuery(
        QStringLiteral("SELECT * FROM ") + copy.table.name + QStringLiteral(" WHERE ") + where, params);
    if (!rows)
        return copy;
    for (TQuery& r = *rows.value(); !r.eof(); r.next()) {
        QVariantList values;
        // Values are looked up by name in the order of the kept columns, which lines them up with
        // the placeholders in storeRaw.
        for (const ShopSchema::Column& column : copy.table.columns)
            values.append(r.value(column.name));
        copy.rows.append(values);
    }
    return copy;
}

FloorRows GivenRows(const ShopSchema::Table& table, QList<QVariantList> rows)
{
    return floorOf(table, std::move(rows));
}

void LabelEngine(benchmark::State& state)
{
    if (DbConnection::engine() == DbEngine::PostgreSQL)
        state.SetLabel("fsync=off");
}

void RunStorageFloor(benchmark::State& state, const QList<FloorRows>& floor)
{
    qsizetype count = 0;
    for (const FloorRows& rows : floor)
        count += rows.rows.size();
    // With nothing to insert, the loop would time only an empty transaction.
    if (count == 0) {
        state.SkipWithError("no rows to store");
        return;
    }
    const QList<QVariant> keys = keysBefore(floor);
    QSqlDatabase db = DbConnection::forThisThread();
    for (auto _ : state) {
        if (!storeRaw(db, floor)) {
            state.SkipWithError("rows not stored");
            return;
        }
        state.PauseTiming();
        const bool removed = removeStored(floor, keys);
        state.ResumeTiming();
        if (!removed) {
            state.SkipWithError("rows not removed");
            return;
        }
    }
    state.counters["rows"] = double(count);
    LabelEngine(state);
}
