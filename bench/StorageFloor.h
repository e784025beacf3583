#pragma once

// The storage floor of a write benchmark: the rows the benchmarked routine writes, stored again as they are
// by raw Qt SQL (one prepared insert per table, all in one transaction), reported beside the routine as
// "storageFloor/<routine>_<engine>" so the routine's cost reads as a ratio over storing its rows.
//
// The test cluster (scripts/pg-test-cluster.sh) runs PostgreSQL with fsync, synchronous_commit and
// full_page_writes off: PostgreSQL ratios are against that floor, not against a disk's. The PostgreSQL floor
// rows carry the label "fsync=off" to say so.
#include "ShopSchema.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <benchmark/benchmark.h>

struct FloorRows
{
    ShopSchema::Table table; // the columns stored: all but an automatic key
    QList<QVariantList> rows;
    bool automaticKey = false; // the table numbers its rows itself (its key zj)
};

// The rows of the shop table that match where, with every column but an automatic key.
FloorRows CopyRows(const QString& table, const QString& where = QStringLiteral("1 = 1"),
                   const QVariantList& params = {});
// Rows of a table of the benchmark's own, given as they are.
FloorRows GivenRows(const ShopSchema::Table& table, QList<QVariantList> rows);

// Times storing the rows; after each iteration (untimed) the rows stored are removed again: those above the
// automatic key a table had before, or all its rows when it has no such key.
void RunStorageFloor(benchmark::State& state, const QList<FloorRows>& floor);
// Binds the values to the prepared statement by position and runs it; its result set is let go.
bool ExecBound(QSqlQuery& query, const QVariantList& values);
// The label of a write benchmark on the current engine, naming the floor it is read against.
void LabelEngine(benchmark::State& state);
