/*
 * Turns rows of the sales-line and payment queries into lists of text values, and such lists into
 * the document text for the cloud. Column tables fix the order and form of the values; place()
 * looks the names up in a record and append() then copies a row by index. The public functions
 * take either the row the query stands on or all its rows from the first, without moving its
 * cursor. Values stay unescaped until CloudDocument puts them in quotes.
 */
#include "SalesDocuments.h"

#include "transferInfoService.h"
#include "untDataBase.h"

#include <QLocale>

namespace {

// How a column becomes text. Null gives "0" in the Integer and Number forms and an empty string in
// the two text forms, so a row has no gaps.
enum class Form { Integer, Number, Text, TrimmedText };

QString valueOf(const QVariant& value, Form form)
{
    switch (form) {
    case Form::Integer:
        return QString::number(value.isNull() ? 0 : value.toLongLong());
    case Form::Number: {
        if (value.isNull())
            return QStringLiteral("0");
        // Money columns come back as decimal text: keep them exact.
        if (value.typeId() == QMetaType::QString)
            return Currency::fromVariant(value).toText();
        // Fifteen significant digits drop the noise of binary fractions: 0.30000000000000004 is
        // written as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    }
    case Form::TrimmedText:
        return value.toString().trimmed();
    case Form::Text:
        return value.toString();
    }
    return QString();
}

using Columns = QList<std::pair<const char*, Form>>;

// The columns' places in the rows, found once per query; -1 for a column the rows lack (an empty value).
struct Placed
{
    // Valid only for records with the same column layout as the header it was looked up in.
    int index;
    Form form;
};
QList<Placed> place(const QSqlRecord& header, const Columns& columns)
{
    QList<Placed> out;
    out.reserve(columns.size());
    for (const auto& [name, form] : columns)
        out.append({header.indexOf(QString::fromLatin1(name)), form});
    return out;
}

void append(QStringList& out, const QSqlRecord& row, const QList<Placed>& columns)
{
    // Index -1 is read as null, so a missing column still fills its place with "0" or an empty
    // string. Skipping it would shift the later values, and the document carries no column names
    // to tell them apart.
    for (const Placed& c : columns)
        out.append(valueOf(c.index < 0 ? QVariant() : row.value(c.index), c.form));
}

// The order here is the order in the document, so inserting or moving an entry changes the meaning
// of the positions after it. The trim flag touches only the two cashier columns; other texts keep
// their spaces.
Columns salesLineColumns(bool trimCashier)
{
    using enum Form;
    const Form cashier = trimCashier ? TrimmedText : Text;
    return {{"zj", Integer},        {"OddNumbers", Text},       {"WaterNo", Integer},
            {"StartTime", Text},    {"CheckoutTime", Text},     {"SerialNumber", Text},
            {"BarCode", Text},      {"ProductName", Text},      {"ename", Text},
            {"Unit", Text},         {"Price", Number},          {"Number", Number},
            {"Money", Number},      {"Flavor", Text},           {"DiscountRate", Number},
            {"DiscountMoney", Number}, {"DiscountYHMoney", Number},
            {"AfterDiscountPrice", Number}, {"PaidIn", Number}, {"ServiceMark", Text},
            {"PriceMode", Text},    {"IsDiscount", Text},       {"LargeClass", Text},
            {"InClass", Text},      {"SmallClass", Text},       {"MemberNo", Text},
            {"MemberCardCode", Text}, {"CashierNo", cashier},   {"CashierName", cashier},
            {"ServicerNo", Text},   {"ServicerName", Text},     {"CostPrice", Number},
            {"MachineNo", Text},    {"Flag", Text},             {"RetreatReason", Text},
            {"GuestNumber", Number}, {"GuestInfo", Text},       {"MethodPayment", Text},
            {"IsCommission", Text}, {"CommissionMoney", Number}, {"IntegralMulti", Integer},
            {"Checkout", Integer},  {"KitchenPrinting", Text},  {"KitchenPrintingTimes", Integer},
            {"OrderMachine", Text}, {"OrderName", Text},        {"IsOrder", Integer},
            {"Remarks", Text},      {"OrderRemarks", Text},     {"OrderTimes", Integer},
            {"OrderTime", Text},    {"bs1", Text},              {"bs2", Text},
            {"bs3", Text},          {"bf1", Number},            {"bf2", Number},
            {"bf3", Number}};
}

// Kept apart from the main list because the shop's own values are written between these groups.
const Columns SalesLineTail = {{"ReturnPut", Form::Text}, {"MaterialCalculation", Form::Text}};
const Columns SalesLineLast = {{"DeskName", Form::Text}, {"ProductNo", Form::Text}};
const Columns PaymentColumns = {
    {"zj", Form::Integer},          {"DeskNo", Form::Text},        {"OddNumbers", Form::Text},
    {"PaymentMethod", Form::Text},  {"PaymentMoney", Form::Number}, {"PaymentTime", Form::Text},
    {"Flag", Form::Text},           {"Checkout", Form::Integer},    {"Customer", Form::Text},
    {"MemberNo", Form::Text},       {"MemberCardNo", Form::Text},   {"MemberDiscount", Form::Number},
    {"MemberIntegral", Form::Number}, {"StartTime", Form::Text},    {"CashierNo", Form::Text},
    {"CashierName", Form::Text},    {"MachineNo", Form::Text},      {"Remarks", Form::Text}};
const Columns PaymentTail = {{"ReturnPut", Form::Text}};

// The rows of a query as document rows; one row, or all from the first.
struct SalesLinePlaces
{
    SalesLinePlaces(const QSqlRecord& header, bool trimCashier)
        : head(place(header, salesLineColumns(trimCashier))), tail(place(header, SalesLineTail)),
          last(place(header, SalesLineLast))
    {
    }
    QStringList values(const QSqlRecord& row, const CloudContext& shop) const
    {
        // 57 columns, 3 shop values, 2 tail columns, the enterprise number and 2 last columns make
        // the 65 values reserved for.
        QStringList out;
        out.reserve(65);
        append(out, row, head);
        out << shop.storeCode << shop.branchName << shop.branchPwd;
        append(out, row, tail);
        out << shop.enterpriseNo;
        append(out, row, last);
        return out;
    }
    QList<Placed> head, tail, last;
};

struct PaymentPlaces
{
    explicit PaymentPlaces(const QSqlRecord& header)
        : head(place(header, PaymentColumns)), tail(place(header, PaymentTail))
    {
    }
    QStringList values(const QSqlRecord& row, const CloudContext& shop) const
    {
        // Here it is 18 columns, 3 shop values, 1 tail column and the enterprise number, 23 in
        // all.
        QStringList out;
        out.reserve(23);
        append(out, row, head);
        out << shop.storeCode << shop.branchName << shop.branchPwd;
        append(out, row, tail);
        out << shop.enterpriseNo;
        return out;
    }
    QList<Placed> head, tail;
};

// Past the end this gives a record without fields. The caller then still gets a full-length row,
// with "0" or empty text in the column places and the shop's values filled in.
QSqlRecord currentRow(const TQuery& query)
{
    return query.eof() || query.recNo() < 0 ? QSqlRecord() : query.record(query.recNo());
}

// The first row's record serves as the header. An empty query gives one without fields, which does
// no harm because there are no rows to read with it.
QSqlRecord header(const TQuery& query)
{
    return query.isEmpty() ? QSqlRecord() : query.record(0);
}

} // namespace

// Looks the columns up again on each call; for a whole query SalesLineRows does this once.
QStringList SalesLineValues(const TQuery& line, bool trimCashier, const CloudContext& shop)
{
    const QSqlRecord row = currentRow(line);
    return SalesLinePlaces(row, trimCashier).values(row, shop);
}

QStringList PaymentValues(const TQuery& payment, const CloudContext& shop)
{
    const QSqlRecord row = currentRow(payment);
    return PaymentPlaces(row).values(row, shop);
}

QList<QStringList> SalesLineRows(const TQuery& lines, bool trimCashier, const CloudContext& shop)
{
    const SalesLinePlaces places(header(lines), trimCashier);
    QList<QStringList> rows;
    rows.reserve(lines.recordCount());
    for (int r = 0; r < lines.recordCount(); ++r)
        rows.append(places.values(lines.record(r), shop));
    return rows;
}

QList<QStringList> PaymentRows(const TQuery& payments, const CloudContext& shop)
{
    const PaymentPlaces places(header(payments));
    QList<QStringList> rows;
    rows.reserve(payments.recordCount());
    for (int r = 0; r < payments.recordCount(); ++r)
        rows.append(places.values(payments.record(r), shop));
    return rows;
}

QString CloudDocument(const QList<QStringList>& rows)
{
    QStringList written;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (QString value : row) {
            // Backslashes must be doubled before quotes are escaped. In the other order the
            // backslash put before a quote would itself be doubled, and the quote would end the
            // value. As it stands, a'b becomes 'a\'b' and a\b becomes 'a\\b'.
            value.replace(u'\\', QStringLiteral("\\\\"));
            value.replace(u'\'', QStringLiteral("\\'"));
            quoted.append(u'\'' + value + u'\'');
        }
        written.append(u'[' + quoted.join(u',') + u']');
    }
    // With no rows the brackets stay empty, data:[], and the document is still complete.
    return QStringLiteral("{message:查询成功,result:0,data:[") + written.join(u',') + QStringLiteral("]}");
}
