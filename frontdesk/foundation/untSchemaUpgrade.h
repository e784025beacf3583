#pragma once

// Brings any shop database up to the table definition and runs the data repairs that go with it.

#include "Result.h"

#include <QString>
#include <QStringList>

// Adds every missing table and column, then stamps xtcs.Databaseversion, marks this machine's waiting
// terminal requests as processed and the old "dd" outbox rows as sent. Never raises; a failing statement is
// skipped (the SQL helpers trace it). Every statement commits on its own, so the caller must not hold a
// transaction.
void UpgradeSchema();

// The table's columns as the database holds them, in the engine's order; empty when the table is missing.
QStringList ExistingColumns(const QString& table);
// The tables of the definition that the database does not hold, in definition order.
ResultOf<QStringList> MissingShopTables();
// The first part of UpgradeSchema: every missing table and column, one statement each, each committed on its
// own; a failing statement is skipped. The first failure's reason comes back when any failed.
Result AddMissingTablesAndColumns();
