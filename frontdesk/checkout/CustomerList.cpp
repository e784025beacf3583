/*
 * Gives windows their customer rows of kh and adds new ones. The two setters only put a statement
 * and its values into the caller's TQuery; the caller opens it and turns the current row into a
 * TCustomer. Adding runs in its own transaction and returns the new key, which can be passed to
 * the search as alsoKey.
 */
#include "CustomerList.h"

#include "BillScreen.h"
#include "untDataBase.h"

namespace {

// Empty text is stored as empty text, not NULL, as the other tables' rows.
QVariant trimmedText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A null QString would be bound by Qt as SQL NULL, so the literal replaces it.
    return trimmed.isNull() ? QVariant(QStringLiteral("")) : QVariant(trimmed);
}

} // namespace

TCustomer CustomerFromQuery(const TQuery& khRow)
{
    return {khRow.value(QStringLiteral("zj")).toLongLong(), khRow.fieldString(QStringLiteral("SerialNumber")),
            khRow.fieldString(QStringLiteral("khNames")),   khRow.fieldString(QStringLiteral("Tel")),
            khRow.fieldString(QStringLiteral("MobileTel")), khRow.fieldString(QStringLiteral("Address")),
            khRow.fieldString(QStringLiteral("remarks"))};
}

void SetAllCustomers(TQuery& query)
{
    query.setSql(QStringLiteral("select * from kh order by zj"));
}

void SetCustomerSearch(TQuery& query, const QString& text, qint64 alsoKey)
{
    // One pattern serves four columns; its escape character has to be the backslash named in each
    // escape clause.
    const QString pattern = ContainsPattern(text);
    query.setSql(QStringLiteral("select * from kh where lower(khNames) like lower(?) escape '\\' "
                                "or lower(Tel) like lower(?) escape '\\' "
                                "or lower(MobileTel) like lower(?) escape '\\' "
                                "or lower(Address) like lower(?) escape '\\' "
                                "or zj = ? order by zj"),
                 {pattern, pattern, pattern, pattern, alsoKey});
}

ResultOf<qint64> AddCustomer(const TCustomer& customer)
{
    const QString name = customer.khNames.trimmed();
    if (name.isEmpty())
        return Result::failure(CustomerText::NameEmpty);
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // The trimmed name is compared, as it is stored: " A" is refused when "A" exists.
    auto listed = GetFieldInteger(QStringLiteral("select count(*) as n from kh where khNames = ?"), {name},
                                  QStringLiteral("n"));
    if (!listed)
        return listed.result();
    if (listed.value() > 0)
        return Result::failure(CustomerText::NameExists);
    auto key = InsertReturningKey(
        QStringLiteral("insert into kh (SerialNumber, khNames, Tel, MobileTel, Address, "
                       "remarks) values (?, ?, ?, ?, ?, ?) returning zj"),
        {QStringLiteral(""), name, trimmedText(customer.Tel), trimmedText(customer.MobileTel),
         trimmedText(customer.Address), trimmedText(customer.remarks)});
    if (!key)
        return key.result();
    // The key is handed out only after a successful commit, so it belongs to a kept row.
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    return key.value();
}
