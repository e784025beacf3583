// The sales upload (lines with payments, or payments alone), its deletions, the undone checkout, and whether
// a store has business data.

#include "CloudHandlers.h"

#include "UploadDocument.h"

#include <QJsonArray>
#include <QSet>

using namespace CloudReplies;

namespace {

// Where a row of each document holds what the cloud files it under (0-based positions).
struct RowLayout
{
    int columns;
    int bill;
    int machine;
    int store;
    int enterprise;
};
// The largest position, 62, lies below the 65 columns. accept relies on this: once the row size is
// checked, it indexes without further tests.
constexpr RowLayout SalesLineLayout{65, 1, 32, 57, 62};
// The enterprise is the last of the 23 values, at position 22.
constexpr RowLayout PaymentLayout{23, 2, 16, 18, 22};
// A deletion row: key, store code, enterprise number.
constexpr int DeletionStore = 1;
constexpr int DeletionEnterprise = 2;

// Whether the enterprise value of a row (number or mobile) names the store's enterprise; remembered per pair,
// an upload repeats the same few.
class Owners
{
public:
    // Only a reference to the context is kept, so an object must not outlive it. Each request
    // makes its own, and the remembered answers end with that request.
    explicit Owners(const HandlerContext& ctx) : m_ctx(ctx) {}

    bool owns(const QString& storeCode, const QString& enterpriseValue)
    {
        // The line break keeps the pairs apart: without it, "12" with "3" and "1" with "23" would
        // share one key.
        const QString key = storeCode + u'\n' + enterpriseValue;
        const auto known = m_answers.constFind(key);
        if (known != m_answers.constEnd())
            return *known;
        const auto store = m_ctx.store.store(storeCode);
        const auto enterprise = m_ctx.store.enterprise(enterpriseValue);
        // An unknown store or enterprise counts as not owned, and that answer is remembered too,
        // so repeated bad rows cost one lookup per pair.
        const bool owned = store && enterprise && store->enterpriseNo == enterprise->enterpriseNo;
        m_answers.insert(key, owned);
        return owned;
    }

private:
    const HandlerContext& m_ctx;
    QHash<QString, bool> m_answers;
};

// value(0) gives empty text for a row without values, which then fails the conversion, so such a
// row simply has no key.
std::optional<qint64> key(const QStringList& row)
{
    bool ok = false;
    const qint64 zj = row.value(0).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(zj) : std::nullopt;
}

// The rows the cloud accepts: the right number of values, a whole-number key, a store of the named
// enterprise.
struct Accepted
{
    QList<KeptRow> rows;
    QJsonArray keys;
};

// Rows that do not qualify are passed over without an error; the till learns which were kept from
// the returned keys. The three sets are added to and not cleared, so the calls for lines and for
// payments together collect the bills, machines and stores of one upload.
Accepted accept(const QList<QStringList>& rows, const RowLayout& layout, Owners& owners, QSet<QString>& bills,
                QSet<QString>& machines, QSet<QString>& stores)
{
    Accepted out;
    for (const QStringList& row : rows) {
        const auto zj = key(row);
        // The size has to be right before the positions of the layout are used below, because
        // operator[] must not be given an index past the end.
        if (row.size() != layout.columns || !zj)
            continue;
        const QString storeCode = row[layout.store].trimmed();
        if (!owners.owns(storeCode, row[layout.enterprise].trimmed()))
            continue;
        const QString bill = row[layout.bill].trimmed();
        // Store code and bill are filed trimmed, while the row itself is kept as it was sent.
        out.rows.append({storeCode, *zj, bill, row});
        out.keys.append(*zj);
        bills.insert(bill);
        machines.insert(row[layout.machine].trimmed());
        stores.insert(storeCode);
    }
    return out;
}

// A QSet has no fixed order, so sorting makes the text the same for the same values. Empty values
// are dropped: "B2", "" and "B1" give "B1,B2".
QString joined(const QSet<QString>& values)
{
    QStringList list(values.begin(), values.end());
    list.removeAll(QString());
    list.sort();
    return list.join(u',');
}

// Keeps the accepted rows of a sales-lines document and a payments document (either may be absent) and
// answers their keys.
QJsonObject keepSales(const QString& method, const std::optional<QString>& linesText,
                      const QString& paymentsText, HandlerContext& ctx)
{
    // A missing lines document counts as one with no rows and is not parsed, so payments alone can
    // take the same path.
    const auto lines =
        linesText ? UploadDocument::parse(*linesText) : ResultOf<QList<QStringList>>(QList<QStringList>());
    const auto payments = UploadDocument::parse(paymentsText);
    // One unreadable document refuses the whole upload before anything is kept. If both are
    // unreadable, the message is that of the lines.
    if (!lines || !payments)
        return reply(QStringLiteral("2"), !lines ? lines.message() : payments.message());
    Owners owners(ctx);
    QSet<QString> bills, machines, stores;
    const Accepted keptLines = accept(lines.value(), SalesLineLayout, owners, bills, machines, stores);
    const Accepted keptPayments = accept(payments.value(), PaymentLayout, owners, bills, machines, stores);
    // Accepting nothing of a non-empty upload would have the till send the same rows again and again.
    if (keptLines.rows.isEmpty() && keptPayments.rows.isEmpty() &&
        !(lines.value().isEmpty() && payments.value().isEmpty()))
        return reply(QStringLiteral("3"), QStringLiteral("上传数据中没有本门店的有效数据"));
    // Both documents are recorded whole, including rows that were not accepted, while the joined
    // lists name only what came from accepted rows.
    const Upload upload{0,
                        method,
                        joined(stores),
                        joined(bills),
                        joined(machines),
                        linesText.value_or(QString()),
                        paymentsText,
                        QString()};
    if (!ctx.store.keepUpload(upload, keptLines.rows, keptPayments.rows))
        return storeFailure();
    QJsonObject out = reply(QStringLiteral("0"), QStringLiteral("上传成功"));
    // storeData appears only when a lines document was part of the call, even if none of its rows
    // was accepted; payData is there in both cases.
    if (linesText)
        out.insert(QStringLiteral("storeData"), keptLines.keys);
    out.insert(QStringLiteral("payData"), keptPayments.keys);
    return out;
}

QJsonObject storeDetailData(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "appName", "appPwd", ctx))
        return appRefused();
    return keepSales(QStringLiteral("storeDetailData"), a["astoreDetailData"], a["aDataFkd"], ctx);
}

// Payments alone; the document comes in the part named like the sales lines'.
QJsonObject storePayData(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "appName", "appPwd", ctx))
        return appRefused();
    return keepSales(QStringLiteral("storePayData"), std::nullopt, a["astoreDetailData"], ctx);
}

// Shared by both deletion calls; method names the call in the record and table says which kept
// rows are meant. The number of columns is not checked, only the first three values are read, and
// value() gives empty text where a row is too short.
QJsonObject deletion(const QString& method, KeptTable table, const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "appName", "appPwd", ctx))
        return appRefused();
    const auto rows = UploadDocument::parse(a["astoreDetailData"]);
    if (!rows)
        return reply(QStringLiteral("2"), rows.message());
    Owners owners(ctx);
    QList<std::pair<QString, qint64>> keys;
    QSet<QString> stores;
    for (const QStringList& row : rows.value()) {
        const auto zj = key(row);
        const QString storeCode = row.value(DeletionStore).trimmed();
        if (!zj || !owners.owns(storeCode, row.value(DeletionEnterprise).trimmed()))
            continue;
        keys.append({storeCode, *zj});
        stores.insert(storeCode);
    }
    // Some usable rows are enough: with one good row out of three, that one is deleted and the
    // answer is "0". With none out of three it is "3", while a document without rows is recorded
    // and succeeds.
    if (keys.isEmpty() && !rows.value().isEmpty())
        return reply(QStringLiteral("3"), QStringLiteral("删除数据中没有本门店的有效数据"));
    // A deletion row carries no bill or machine, so those two lists stay empty.
    const Upload upload{0,         method,   joined(stores), QString(), QString(), a["astoreDetailData"],
                        QString(), QString()};
    if (!ctx.store.keepDeletion(upload, table, keys))
        return storeFailure();
    return reply(QStringLiteral("0"), QStringLiteral("删除成功"));
}

// A reopened bill as it now stands; the till deletes its rows separately.
QJsonObject storePayCheckOutNew(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrName", "astrPwd", ctx))
        return appRefused();
    const auto store = ctx.store.store(a["astrStoreCode"]);
    if (!store)
        return reply(QStringLiteral("2"), QStringLiteral("门店不存在"));
    if (a["strOddNumbers"].trimmed().isEmpty())
        return reply(QStringLiteral("3"), QStringLiteral("单号不能为空"));
    // Parsed only to refuse unreadable documents; the rows are not used further, and the record
    // below takes the texts as sent.
    const auto lines = UploadDocument::parse(a["astrDataXsmx"]);
    const auto payments = UploadDocument::parse(a["astrDataFkd"]);
    if (!lines || !payments)
        return reply(QStringLiteral("3"), !lines ? lines.message() : payments.message());
    const Upload upload{0,
                        QStringLiteral("storePayCheckOutNew"),
                        store->storeCode,
                        a["strOddNumbers"].trimmed(),
                        a["astrgcode"].trimmed(),
                        a["astrDataXsmx"],
                        a["astrDataFkd"],
                        QString()};
    // No rows are handed over with the record, so the reopened bill is kept as its two documents
    // only.
    if (!ctx.store.keepUpload(upload, {}, {}))
        return storeFailure();
    return reply(QStringLiteral("0"), QStringLiteral("反结账成功"));
}

// Only sales lines are counted, so a store with nothing but payments gets "3", the same as one
// with no data.
QJsonObject havBusinessData(const CallArgs& a, HandlerContext& ctx)
{
    if (!appAccepted(a, "astrAppName", "astrpwd", ctx))
        return appRefused();
    const auto store = ctx.store.store(a["astrstoreCode"]);
    if (!store)
        return reply(QStringLiteral("2"), QStringLiteral("门店不存在"));
    if (ctx.store.salesLineCount(store->storeCode) == 0)
        return reply(QStringLiteral("3"), QStringLiteral("门店没有营业数据"));
    return reply(QStringLiteral("0"), QStringLiteral("门店已有营业数据"));
}

} // namespace

void AddBusinessHandlers(QHash<QString, Handler>& table)
{
    table.insert(QStringLiteral("storeDetailData"), storeDetailData);
    table.insert(QStringLiteral("storePayData"), storePayData);
    // deletion takes two arguments more than a handler has, so each lambda supplies its method
    // name and table. The name equals the key, so the record shows the call that was made.
    table.insert(QStringLiteral("storeDetailDataDelete"), [](const CallArgs& a, HandlerContext& ctx) {
        return deletion(QStringLiteral("storeDetailDataDelete"), KeptTable::SalesLines, a, ctx);
    });
    table.insert(QStringLiteral("storePayDataDelete"), [](const CallArgs& a, HandlerContext& ctx) {
        return deletion(QStringLiteral("storePayDataDelete"), KeptTable::Payments, a, ctx);
    });
    table.insert(QStringLiteral("storePayCheckOutNew"), storePayCheckOutNew);
    table.insert(QStringLiteral("havBusinessData"), havBusinessData);
}
