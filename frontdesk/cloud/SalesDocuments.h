#pragma once

// The documents the front desk sends to the cloud for sales lines and payments: unquoted keys, every value in
// single quotes, one bracketed row per table row.

#include <QList>
#include <QString>
#include <QStringList>

class TQuery;
struct CloudContext;

// The 65 values of a sales line (xsmx row) in the upload order, with the shop's cloud identity in place of the
// branch columns; trimCashier trims the cashier number and name.
QStringList SalesLineValues(const TQuery& line, bool trimCashier, const CloudContext& shop);
// The 23 values of a payment (fkd row).
QStringList PaymentValues(const TQuery& payment, const CloudContext& shop);
// The same for every row of the query, its columns found once.
QList<QStringList> SalesLineRows(const TQuery& lines, bool trimCashier, const CloudContext& shop);
QList<QStringList> PaymentRows(const TQuery& payments, const CloudContext& shop);
// "{message:查询成功,result:0,data:[['a','b'],...]}". A quote or backslash inside a value is escaped with a
// backslash, so a value can never end its quotes early.
QString CloudDocument(const QList<QStringList>& rows);
