/*
 * Lets a table test read back what a queued print task would print: it picks a row of dyrw by
 * position, decodes the statement stored in Search1, runs it and collects one column.
 */
#pragma once

#include "PrintTask.h"
#include "untDataBase.h"

#include <QStringList>

#include <gtest/gtest.h>

// The product names the queued print row number task (in zj order) prints from its first dataset, sorted.
inline QStringList printedNames(int task)
{
    auto rows = OpenQuery(QStringLiteral("SELECT Search1 FROM dyrw ORDER BY zj"));
    EXPECT_TRUE(rows.ok());
    // EXPECT_TRUE only records a failure and carries on, so the early return keeps value() from
    // being used on a failed result.
    if (!rows.ok())
        return {};
    rows.value()->moveTo(task);
    auto statement = PrintStatement::decode(rows.value()->fieldString(QStringLiteral("Search1")));
    EXPECT_TRUE(statement.ok() && statement.value());
    if (!statement.ok() || !statement.value())
        return {};
    auto data = statement.value()->run();
    EXPECT_TRUE(data.ok());
    if (!data.ok())
        return {};
    QStringList names;
    const int field = data.value().fieldIndex(QStringLiteral("ProductName"));
    for (int r = 0; r < data.value().rowCount(); ++r)
        names.append(data.value().value(r, field).toString());
    // Sorting frees the callers from the row order the statement happens to yield.
    names.sort();
    return names;
}
