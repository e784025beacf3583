#pragma once

// The one definition of every table of the shop database: name, key and columns in order. Both engines' DDL,
// the shipped empty database and the column additions of the schema upgrade are made from it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

enum class DbEngine { SQLite, PostgreSQL };

namespace ShopSchema {

enum class ColumnType { AutoKey, Integer, Text, Money, Real, DateTime };

struct Column
{
    QString name;
    ColumnType type;
    bool quoted; // a reserved word: written in double quotes, in lower case, everywhere
    // The name as a statement writes it.
    QString sqlName() const;
};

struct Table
{
    QString name;
    QString key; // empty when the table has none
    QList<Column> columns;
    // Columns with an index of their own, for the searches that must not scan the table.
    QStringList indexes = {};

    int indexOf(QStringView column) const; // without case; -1 when absent
    QStringList columnNames() const;
};

const QList<Table>& tables();
// Without case; nullptr when the shop database has no such table.
const Table* find(QStringView name);

// The stock column "kc" + warehouse of the goods table sp as a statement writes it; empty when the table
// definition has no such column.
QString warehouseStockColumn(const QString& warehouse);

// The engine's type for a column.
QString columnTypeSql(DbEngine engine, const Column& column);
QString createTableSql(DbEngine engine, const Table& table);
// The table's CREATE INDEX statements (IF NOT EXISTS, so the schema upgrade runs them on old databases too).
QStringList createIndexSql(const Table& table);
// Every CREATE TABLE of the shop database, in definition order, each followed by its indexes.
QStringList createStatements(DbEngine engine);

} // namespace ShopSchema
