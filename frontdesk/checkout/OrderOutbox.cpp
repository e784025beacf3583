/*
 * Pairs a column list with a value list by position to insert one row, so both must keep the same
 * order and length.
 */
#include "OrderOutbox.h"

#include "Clock.h"
#include "untDataBase.h"

bool AppendOrderStatus(const TOrderStatusRow& row)
{
    // A null names is stored as an empty string.
    return InsertRecord(QStringLiteral("t_wm_order_update"),
                        {QStringLiteral("OddNumbers"), QStringLiteral("Status"), QStringLiteral("Names"),
                         QStringLiteral("Transmission"), QStringLiteral("UpdateTime"), QStringLiteral("Flag"),
                         QStringLiteral("UpdateType")},
                        {row.oddNumbers, row.status, row.names.isNull() ? QStringLiteral("") : row.names, 0,
                         Clock::nowText(), row.flag, row.updateType});
}
