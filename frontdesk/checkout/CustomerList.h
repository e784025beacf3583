#pragma once

// The customers of kh without widgets: the whole list, the search of the customer picker and the adding of a
// new customer. kh holds the customers of signed credit and of deliveries.

#include "Result.h"

#include <QString>

class TQuery;

namespace CustomerText {
inline const QString NameEmpty = QStringLiteral("客户名称不能为空!");
inline const QString NameExists = QStringLiteral("客户名称已存在，请重新输入!");
} // namespace CustomerText

// One row of kh.
struct TCustomer
{
    qint64 zj = 0;
    QString SerialNumber;
    QString khNames;
    QString Tel;
    QString MobileTel;
    QString Address;
    QString remarks;
};

// The customer of the current row of a query over kh.
TCustomer CustomerFromQuery(const TQuery& khRow);

// Every customer, in the order they were added.
void SetAllCustomers(TQuery& query);
// The customers whose name, telephone, mobile or address contains the trimmed text, without case; the text is
// matched literally, its wildcards included. A key other than 0 is listed too, after the rows it follows by
// key: a customer just added stays in sight whatever the search.
void SetCustomerSearch(TQuery& query, const QString& text, qint64 alsoKey = 0);

// Appends a customer with an empty customer number, every text trimmed, and gives its key. Refused with
// NameEmpty for no name and NameExists when kh holds the name already; the test and the insert are one
// transaction.
ResultOf<qint64> AddCustomer(const TCustomer& customer);
