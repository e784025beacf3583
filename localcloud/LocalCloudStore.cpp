/*
 * Keeps enterprises, accounts, stores, configuration rows, SMS codes, machine numbers and uploaded
 * documents in one SQLite file. open() creates the connection and brings the tables up to date
 * before handing out the store; after that each method fetches the connection by name through db()
 * and runs its SQL with a local query. Writes that touch several tables sit inside a Transaction
 * and reach commit() only after every step has succeeded. The look-ups returning a list or an
 * optional give an empty result both when nothing matches and when the query fails, so callers
 * can't tell the two apart.
 */
#include "LocalCloudStore.h"

#include "AccountPassword.h"
#include "Clock.h"
#include "LocalCloudDefaults.h"
#include "StoreSql.h"
#include "TextCodec.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using namespace StoreSql;

// Run in full at each open. "if not exists" leaves a table that is already there untouched, so
// adding or renaming a column here doesn't reach existing files; that takes a separate step in
// createSchema(), as for password_hash.
const char* const Schema[] = {
    "create table if not exists enterprises (enterprise_no text primary key, name text, mobile text, agent "
    "text, "
    "address text, email text, company_name text, province text, city text, area text, created_at text)",
    "create table if not exists accounts (seq integer primary key autoincrement, enterprise_no text, "
    "login_name text, password_hash text, mobile text, unique (enterprise_no, login_name))",
    "create table if not exists stores (seq integer primary key autoincrement, store_code text unique, "
    "enterprise_no text, store_name text, store_alias text, branch_name text, branch_pwd text, "
    "webshop_serial text, "
    "webshop_name text, webshop_pwd text, business_model text)",
    "create table if not exists config_rows (store_code text, method text, seq integer, row text, "
    "primary key (store_code, method, seq))",
    "create table if not exists sms_codes (mobile text primary key, code text, sent_at text)",
    "create table if not exists registrations (id integer primary key autoincrement, enterprise_no text, "
    "enterprise_name text, mobile text, login_name text, store_code text, address text, email text, agent "
    "text, "
    "company_name text, province text, city text, area text, received_at text)",
    "create table if not exists machines (store_code text, machine_id text, machine_no text, "
    "primary key (store_code, machine_id))",
    "create table if not exists uploads (id integer primary key autoincrement, method text, store_code text, "
    "odd_numbers text, machine_no text, document1 text, document2 text, received_at text)",
    "create table if not exists sales_lines (store_code text, zj integer, odd_numbers text, row text, "
    "upload_id integer, primary key (store_code, zj))",
    "create table if not exists payments (store_code text, zj integer, odd_numbers text, row text, "
    "upload_id integer, primary key (store_code, zj))",
    "create table if not exists members (enterprise_no text, vip_no text, card_no text, mobile text, "
    "row text, balance text, points text, consumed text, primary key (enterprise_no, vip_no))",
    "create table if not exists member_consumptions (id integer primary key autoincrement, "
    "enterprise_no text, store_code text, vip_no text, card_no text, odd_numbers text, money text, "
    "points text, operation text, operate_person text, received_at text)",
    "create table if not exists card_upgrades (enterprise_no text, type_name text, upgrade_to text, "
    "consumption text, primary key (enterprise_no, type_name))",
};

// One row is kept as compact JSON in a single text column, so rows of different methods can have
// different lengths without a schema change.
QString rowText(const QJsonArray& row)
{
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

// Text that doesn't parse, or whose top level isn't an array, comes back as an empty array rather
// than as an error.
QJsonArray rowFromText(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString textsToJson(const QStringList& values)
{
    return rowText(QJsonArray::fromStringList(values));
}

// The inverse of textsToJson(): ["a","b"] gives the list a, b. An element that isn't a JSON
// string, such as a bare number, becomes an empty string, but the list keeps its length and
// positions.
QStringList textsFromJson(const QString& text)
{
    QStringList out;
    for (const QJsonValue& v : rowFromText(text))
        out.append(v.toString());
    return out;
}

// SQL can't bind a table name as a parameter, so callers splice this result into the statement. It
// can only be one of two fixed names. A further KeptTable value would land on payments unless it
// gets its own branch.
QString tableName(KeptTable table)
{
    return table == KeptTable::SalesLines ? QStringLiteral("sales_lines") : QStringLiteral("payments");
}

// Uses the caller's query so that the insert belongs to the caller's transaction. It is a plain
// insert: a second row with the same store, method and seq breaks the primary key and fails
// instead of overwriting.
Result insertConfigRow(QSqlQuery& query, const QString& storeCode, const QString& method, int seq,
                       const QJsonArray& row)
{
    return run(query,
               QStringLiteral("insert into config_rows (store_code, method, seq, row) values (?, ?, ?, ?)"),
               {storeCode, method, seq, rowText(row)});
}

Result insertStore(QSqlQuery& query, const Store& s)
{
    return run(
        query,
        QStringLiteral("insert into stores (store_code, enterprise_no, store_name, store_alias, branch_name, "
                       "branch_pwd, webshop_serial, webshop_name, webshop_pwd, business_model) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.storeCode, s.enterpriseNo, s.storeName, s.storeAlias, s.branchName, s.branchPwd,
         s.webshopSerialNumber, s.webshopName, s.webshopPwd, s.businessModel});
}

// Writes passwordHash as it stands, so the caller must already have passed the digest through
// AccountPassword::hash. A login name already used within the enterprise fails on the unique
// constraint.
Result insertAccount(QSqlQuery& query, const Account& a)
{
    return run(query,
               QStringLiteral("insert into accounts (enterprise_no, login_name, password_hash, mobile) "
                              "values (?, ?, ?, ?)"),
               {a.enterpriseNo, a.loginName, a.passwordHash, a.mobile});
}

// The order is a contract with storeFrom(), which reads by position, and so with the field order
// of Store. A new column has to be added in the same place in all three.
const QString StoreColumns = QStringLiteral("store_code, enterprise_no, store_name, store_alias, "
                                            "branch_name, branch_pwd, webshop_serial, webshop_name, "
                                            "webshop_pwd, business_model");

// Expects a query positioned on a row and selected with StoreColumns. The values fill Store in
// declaration order; as every field is a QString, a swapped pair would still compile.
Store storeFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
            q.value(8).toString(), q.value(9).toString()};
}

Account accountFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// Same contract as StoreColumns: accountFrom() reads these four by position into the fields of
// Account.
const QString AccountColumns = QStringLiteral("enterprise_no, login_name, password_hash, mobile");

} // namespace

// The result is always 32 characters. Trimming comes first, so " 123 " and "123" give the same
// digest. The upper case matters because seed() hashes this text again, and a lower-case spelling
// would be different input.
QString CloudPasswordDigest(const QString& plain)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(TextCodec::toGbk(plain.trimmed()), QCryptographicHash::Md5)
            .toHex()
            .toUpper());
}

LocalCloudStore::LocalCloudStore(QString connectionName) : m_connection(std::move(connectionName)) {}

// Qt wants no live handle to a connection when it is removed. The handle used for closing is a
// temporary that is gone by the end of its statement, so removeDatabase() follows with none left
// from here.
LocalCloudStore::~LocalCloudStore()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// Looks the connection up by name on each call instead of keeping a QSqlDatabase member, which
// would still be alive when the destructor removes the connection. The false keeps the look-up
// from opening the database by itself.
QSqlDatabase LocalCloudStore::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

ResultOf<std::unique_ptr<LocalCloudStore>> LocalCloudStore::open(const QString& folder)
{
    using Opened = ResultOf<std::unique_ptr<LocalCloudStore>>;
    if (!QDir().mkpath(folder))
        return Opened::failure(QStringLiteral("无法创建数据目录 %1").arg(folder));
    // Qt keeps connections in a process-wide registry by name, and adding a name twice replaces
    // the earlier connection. Counting up gives "localcloud-0", "localcloud-1" and so on, so
    // several stores can be open at once.
    static QAtomicInt counter;
    const QString name = QStringLiteral("localcloud-%1").arg(counter.fetchAndAddRelaxed(1));
    std::unique_ptr<LocalCloudStore> store(new LocalCloudStore(name));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QDir(folder).filePath(LocalCloud::StoreFileName));
    // Must be set before db.open(), since connect options take effect on opening. A statement that
    // meets another connection's lock then waits up to 5000 ms before it reports the database as
    // busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return Opened::failure(dbFailure(db.lastError()).message());
    QSqlQuery pragma(db);
    if (auto wal = run(pragma, QStringLiteral("pragma journal_mode=wal")); !wal)
        return Opened::failure(wal.message());
    pragma.finish();
    if (auto schema = store->createSchema(); !schema)
        return Opened::failure(schema.message());
    return Opened(std::move(store));
}

// Order matters: the tables must exist before the column check, and the rename must come before
// hashBareDigests(), which selects password_hash by its new name. Each step finds nothing to do on
// a file that is already current, so repeating them at every open is harmless.
Result LocalCloudStore::createSchema()
{
    QSqlQuery query(db());
    for (const char* statement : Schema)
        if (auto done = run(query, QString::fromLatin1(statement)); !done)
            return done;
    // An older stand-in named the column after the digest it kept there.
    if (auto done = run(query, QStringLiteral("select count(*) from pragma_table_info('accounts') "
                                              "where name = 'password_digest'"));
        !done)
        return done;
    // The count is 1 in a file that still has the old column and 0 otherwise, also in a file whose
    // accounts table has just been created.
    const bool digestColumn = query.next() && query.value(0).toInt() > 0;
    // Ends the select that inspected accounts before the same table is altered.
    query.finish();
    if (digestColumn)
        if (auto done = run(query, QStringLiteral("alter table accounts rename column password_digest to "
                                                  "password_hash"));
            !done)
            return done;
    return hashBareDigests();
}

// Upgrades rows in place: values that isBareDigest() recognises are replaced by their
// AccountPassword hash, and the others are left alone. The digest itself is the input to the hash,
// just as in seed(), so the passwords stay the same for their users.
Result LocalCloudStore::hashBareDigests()
{
    QSqlQuery q(db());
    if (auto done = run(q, QStringLiteral("select seq, password_hash from accounts")); !done)
        return done;
    // The matches are collected first because the same query object runs the updates below, which
    // would discard a result still being read.
    QList<std::pair<qint64, QString>> bare;
    while (q.next())
        if (AccountPassword::isBareDigest(q.value(1).toString()))
            bare.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    // With nothing to convert, the usual case after the first conversion, no write transaction is
    // started.
    if (bare.isEmpty())
        return Result::success();
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    for (const auto& [seq, digest] : bare) {
        auto hashed = AccountPassword::hash(digest);
        if (!hashed)
            return hashed.result();
        if (auto done = run(q, QStringLiteral("update accounts set password_hash = ? where seq = ?"),
                            {hashed.value(), seq});
            !done)
            return done;
    }
    return transaction.commit();
}

// Adds the row counts of enterprises and config_rows, so one row in either makes the store
// non-empty. A query that fails also answers true.
bool LocalCloudStore::isEmpty() const
{
    QSqlQuery q(db());
    if (!run(q, QStringLiteral(
                    "select (select count(*) from enterprises) + (select count(*) from config_rows)")) ||
        !q.next())
        return true;
    return q.value(0).toInt() == 0;
}

// Writes the enterprise, its accounts, its stores, their configuration and the members as one
// unit. The enterprise number is a primary key, so seeding the same shop twice fails at the first
// insert, before anything else is written.
Result LocalCloudStore::seed(const DemoShop& demo)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    QSqlQuery q(db());
    if (auto done =
            run(q,
                QStringLiteral("insert into enterprises (enterprise_no, name, mobile, agent, created_at) "
                               "values (?, ?, ?, ?, ?)"),
                {demo.enterpriseNo, demo.enterpriseName, demo.mobile, demo.agent, Clock::nowText()});
        !done)
        return done;
    for (const DemoAccount& a : demo.accounts) {
        // Two stages: first the digest the front desk would send, then the stored hash of that
        // digest. Hashing the plain password directly would give a value that the front desk's
        // digest could not match.
        auto hashed = AccountPassword::hash(CloudPasswordDigest(a.password));
        if (!hashed)
            return hashed.result();
        if (auto done = insertAccount(q, {demo.enterpriseNo, a.loginName, hashed.value(), a.mobile}); !done)
            return done;
    }
    QStringList storeCodes;
    for (const DemoStore& s : demo.stores) {
        // Filled by position, so the values must follow the field order of Store. The business
        // model comes from the shop, which gives all its stores the same one.
        const Store row{s.storeCode, demo.enterpriseNo,     s.storeName,   s.storeAlias, s.branchName,
                        s.branchPwd, s.webshopSerialNumber, s.webshopName, s.webshopPwd, demo.businessModel};
        if (auto done = insertStore(q, row); !done)
            return done;
        storeCodes.append(s.storeCode);
    }
    // Every store gets its own full copy of the configuration, so later changes to one don't touch
    // another. With 2 stores and 3 methods of 10 rows each, this writes 60 rows, seq running from
    // 0 to 9 per store and method.
    for (const QString& code : storeCodes)
        for (auto it = demo.config.constBegin(); it != demo.config.constEnd(); ++it)
            for (int i = 0; i < it.value().size(); ++i)
                if (auto done = insertConfigRow(q, code, it.key(), i, it.value().at(i).toArray()); !done)
                    return done;
    if (auto done = seedMembers(q, demo); !done)
        return done;
    return transaction.commit();
}

// Only appends: existing rows are never rewritten, so changes made through replaceConfigRow()
// survive.
Result LocalCloudStore::scaleMenu(int dishes)
{
    const QString method = QStringLiteral("spConfig");
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    QSqlQuery q(db());
    // The codes are read completely before the loop, because q is reused there for the inserts.
    QStringList codes;
    if (auto done = run(q, QStringLiteral("select store_code from stores order by seq")); !done)
        return done;
    while (q.next())
        codes.append(q.value(0).toString());
    for (const QString& code : codes) {
        QJsonArray rows;
        for (const QJsonArray& row : configRows(code, method))
            rows.append(row);
        const QJsonArray scaled = ScaledMenu(rows, dishes);
        // The row count serves as the next seq, which relies on the stored numbers running from 0
        // without gaps, as seed() and registerEnterprise() write them. With 40 rows present and
        // 100 in scaled, seq 40 to 99 are added; if scaled is no longer than rows, nothing is.
        for (int i = int(rows.size()); i < scaled.size(); ++i)
            if (auto done = insertConfigRow(q, code, method, i, scaled.at(i).toArray()); !done)
                return done;
    }
    return transaction.commit();
}

std::optional<Enterprise> LocalCloudStore::enterprise(const QString& numberOrMobile) const
{
    // Without this, blank input would match an enterprise whose mobile number is stored as empty
    // text.
    if (numberOrMobile.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(db());
    // The comparison in "order by" is 0 for a row whose number matches and 1 for one found by
    // mobile only, so the number wins. If "138" is the number of one enterprise and the mobile of
    // another, the first is returned.
    if (!run(q,
             QStringLiteral("select enterprise_no, name, mobile, agent from enterprises "
                            "where enterprise_no = ? or mobile = ? order by enterprise_no <> ? limit 1"),
             {numberOrMobile.trimmed(), numberOrMobile.trimmed(), numberOrMobile.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return Enterprise{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString()};
}

// Enterprise and store names share one pool here, across all enterprises: a name used by any store
// counts as taken too. A failed query answers false.
bool LocalCloudStore::enterpriseNameTaken(const QString& name) const
{
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select (select count(*) from enterprises where name = ?) + "
                            "(select count(*) from stores where store_name = ?)"),
             {name.trimmed(), name.trimmed()}) ||
        !q.next())
        return false;
    return q.value(0).toInt() > 0;
}

QList<Account> LocalCloudStore::accounts(const QString& enterpriseNo) const
{
    QList<Account> out;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + AccountColumns +
                 QStringLiteral(" from accounts where enterprise_no = ? order by seq"),
             {enterpriseNo}))
        return out;
    while (q.next())
        out.append(accountFrom(q));
    return out;
}

// Searches across enterprises, and the schema doesn't make the mobile number unique, so one number
// can return several accounts; they come in the order they were created.
QList<Account> LocalCloudStore::accountsWithMobile(const QString& mobile) const
{
    QList<Account> out;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + AccountColumns +
                 QStringLiteral(" from accounts where mobile = ? order by seq"),
             {mobile.trimmed()}))
        return out;
    while (q.next())
        out.append(accountFrom(q));
    return out;
}

// The unique constraint on enterprise and login name allows at most one row. Only the login name
// is trimmed; the enterprise number must match as given.
std::optional<Account> LocalCloudStore::account(const QString& enterpriseNo, const QString& loginName) const
{
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + AccountColumns +
                 QStringLiteral(" from accounts where enterprise_no = ? and login_name = ?"),
             {enterpriseNo, loginName.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return accountFrom(q);
}

QList<Store> LocalCloudStore::stores(const QString& enterpriseNo) const
{
    QList<Store> out;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + StoreColumns +
                 QStringLiteral(" from stores where enterprise_no = ? order by seq"),
             {enterpriseNo}))
        return out;
    while (q.next())
        out.append(storeFrom(q));
    return out;
}

std::optional<Store> LocalCloudStore::store(const QString& storeCode) const
{
    if (storeCode.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + StoreColumns + QStringLiteral(" from stores where store_code = ?"),
             {storeCode.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return storeFrom(q);
}

// The serial number isn't unique in the schema, so the store created first wins when several carry
// the same one. The blank check keeps stores saved with an empty serial from being found.
std::optional<Store> LocalCloudStore::storeByWebshop(const QString& serialNumber) const
{
    if (serialNumber.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select ") + StoreColumns +
                 QStringLiteral(" from stores where webshop_serial = ? order by seq limit 1"),
             {serialNumber.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return storeFrom(q);
}

// Compares the codes as numbers, and those that aren't numeric are skipped. "8800004", "A12" and
// "12" give 8800005, while an empty table gives 8800001. The code is not reserved: it counts as
// used only once a store with it is inserted, and the unique constraint refuses a second one.
QString LocalCloudStore::nextStoreCode() const
{
    qint64 highest = 8800000;
    QSqlQuery q(db());
    if (run(q, QStringLiteral("select store_code from stores")))
        while (q.next()) {
            bool ok = false;
            const qint64 n = q.value(0).toString().toLongLong(&ok);
            if (ok && n > highest)
                highest = n;
        }
    return QString::number(highest + 1);
}

QList<QJsonArray> LocalCloudStore::configRows(const QString& storeCode, const QString& method) const
{
    QList<QJsonArray> out;
    QSqlQuery q(db());
    // The rows are read once from first to last, so Qt needn't cache them for moving backwards.
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("select row from config_rows where store_code = ? and method = ? order by seq"),
             {storeCode, method}))
        return out;
    // The position in this list is the index that replaceConfigRow() expects, since both order by
    // seq.
    while (q.next())
        out.append(rowFromText(q.value(0).toString()));
    return out;
}

Result LocalCloudStore::replaceConfigRow(const QString& storeCode, const QString& method, int index,
                                         const QJsonArray& row)
{
    QSqlQuery q(db());
    // The index counts rows in order, whatever their stored sequence numbers.
    if (auto done =
            run(q,
                QStringLiteral("update config_rows set row = ? where store_code = ? and method = ? and seq = "
                               "(select seq from config_rows where store_code = ? and method = ? "
                               "order by seq limit 1 offset ?)"),
                {rowText(row), storeCode, method, storeCode, method, index});
        !done)
        return done;
    // Zero affected rows is how a missing row shows, because the update itself succeeds. Writing
    // the same content again still counts as one row.
    return q.numRowsAffected() == 1 ? Result::success() : Result::failure(QStringLiteral("配置行不存在"));
}

// An unknown store code matches no row and still returns success; callers who need to know must
// check with store() first.
Result LocalCloudStore::setBusinessModel(const QString& storeCode, const QString& model)
{
    QSqlQuery q(db());
    return run(q, QStringLiteral("update stores set business_model = ? where store_code = ?"),
               {model, storeCode});
}

// The mobile number is the primary key, so a new code replaces the previous one and restarts its
// time. The number is stored as given while smsCode() trims its argument, so pass it without
// surrounding spaces.
Result LocalCloudStore::putSmsCode(const QString& mobile, const QString& code)
{
    QSqlQuery q(db());
    return run(q, QStringLiteral("insert or replace into sms_codes (mobile, code, sent_at) values (?, ?, ?)"),
               {mobile, code, Clock::nowText()});
}

// Says nothing about whether the code is still valid; the time it was sent is returned so that the
// caller can decide.
std::optional<SmsCode> LocalCloudStore::smsCode(const QString& mobile) const
{
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("select code, sent_at from sms_codes where mobile = ?"), {mobile.trimmed()}) ||
        !q.next())
        return std::nullopt;
    return SmsCode{q.value(0).toString(), q.value(1).toString()};
}

// The parts are written as they come: the account and the store must already carry the number of
// the enterprise, and the account its finished password hash. A number, login name or store code
// already in use fails on its constraint before commit().
Result LocalCloudStore::registerEnterprise(const NewEnterprise& r)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    QSqlQuery q(db());
    // Taken once so that the enterprise and its registration record carry the same time.
    const QString now = Clock::nowText();
    if (auto done =
            run(q,
                QStringLiteral("insert into enterprises (enterprise_no, name, mobile, agent, address, email, "
                               "company_name, province, city, area, created_at) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.enterprise.enterpriseNo, r.enterprise.name, r.enterprise.mobile, r.enterprise.agent,
                 r.address, r.email, r.companyName, r.province, r.city, r.area, now});
        !done)
        return done;
    if (auto done = insertAccount(q, r.account); !done)
        return done;
    if (auto done = insertStore(q, r.store); !done)
        return done;
    // A flat copy of what was submitted, kept apart from the live tables and read back by
    // registrations().
    if (auto done =
            run(q,
                QStringLiteral("insert into registrations (enterprise_no, enterprise_name, mobile, "
                               "login_name, store_code, address, email, agent, company_name, province, "
                               "city, area, received_at) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.enterprise.enterpriseNo, r.enterprise.name, r.enterprise.mobile, r.account.loginName,
                 r.store.storeCode, r.address, r.email, r.enterprise.agent, r.companyName, r.province, r.city,
                 r.area, now});
        !done)
        return done;
    for (auto it = r.config.constBegin(); it != r.config.constEnd(); ++it)
        for (int i = 0; i < it.value().size(); ++i)
            if (auto done = insertConfigRow(q, r.store.storeCode, it.key(), i, it.value().at(i).toArray()); !done)
                return done;
    // Part of the same transaction, so the code is used up only when the registration is
    // committed; after a failed attempt it can be tried again.
    if (auto done = run(q, QStringLiteral("delete from sms_codes where mobile = ?"), {r.enterprise.mobile});
        !done)
        return done;
    return transaction.commit();
}

ResultOf<QString> LocalCloudStore::machineNo(const QString& storeCode, const QString& machineId)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    QSqlQuery q(db());
    if (auto done =
            run(q, QStringLiteral("select machine_no from machines where store_code = ? and machine_id = ?"),
                {storeCode, machineId});
        !done)
        return done;
    // A known till keeps its number. Nothing has been written at this point, so there is nothing
    // to commit.
    if (q.next())
        return q.value(0).toString();
    // An aggregate without "group by" yields exactly one row even when no machine matches, so the
    // first till of a store gets 001 and the thirteenth 013; from 1000 on the number simply grows
    // wider. Counting gives a free number only as long as rows are never removed from machines.
    if (auto done = run(
            q,
            QStringLiteral("insert into machines (store_code, machine_id, machine_no) "
                           "select ?, ?, printf('%03d', count(*) + 1) from machines where store_code = ?"),
            {storeCode, machineId, storeCode});
        !done)
        return done;
    // The number was worked out inside SQLite, so it is read back rather than computed a second
    // time here.
    if (auto done =
            run(q, QStringLiteral("select machine_no from machines where store_code = ? and machine_id = ?"),
                {storeCode, machineId});
        !done || !q.next())
        return done ? Result::failure(QStringLiteral("机器号分配失败")) : done;
    const QString number = q.value(0).toString();
    if (auto done = transaction.commit(); !done)
        return done;
    return number;
}

// Ignores the id and receivedAt of the argument: SQLite assigns the id and the clock the time. It
// starts no transaction of its own; keepUpload() and keepDeletion() call it inside theirs, so the
// record and its effect on the rows stand or fall together.
ResultOf<qint64> LocalCloudStore::insertUpload(const Upload& u)
{
    QSqlQuery q(db());
    if (auto done = run(
            q,
            QStringLiteral("insert into uploads (method, store_code, odd_numbers, machine_no, document1, "
                           "document2, received_at) values (?, ?, ?, ?, ?, ?, ?)"),
            {u.method, u.storeCode, u.oddNumbers, u.machineNo, u.document1, u.document2, Clock::nowText()});
        !done)
        return done;
    return q.lastInsertId().toLongLong();
}

ResultOf<qint64> LocalCloudStore::keepUpload(const Upload& upload, const QList<KeptRow>& lines,
                                             const QList<KeptRow>& payments)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    auto id = insertUpload(upload);
    if (!id)
        return id;
    QSqlQuery q(db());
    // The one table value picks both the list to read and the table to write, which keeps the two
    // in step.
    for (KeptTable table : {KeptTable::SalesLines, KeptTable::Payments})
        for (const KeptRow& row : table == KeptTable::SalesLines ? lines : payments)
            if (auto done = run(q,
                                QStringLiteral("insert or replace into ") + tableName(table) +
                                    QStringLiteral(" (store_code, zj, odd_numbers, row, upload_id) "
                                                   "values (?, ?, ?, ?, ?)"),
                                {row.storeCode, row.zj, row.oddNumbers, textsToJson(row.values), id.value()});
                !done)
                return done;
    if (auto done = transaction.commit(); !done)
        return done;
    return id;
}

// The request is recorded even when none of its keys exist: deleting an absent row is not an
// error, so a repeated deletion succeeds and gets a new upload id.
ResultOf<qint64> LocalCloudStore::keepDeletion(const Upload& upload, KeptTable table,
                                               const QList<std::pair<QString, qint64>>& keys)
{
    Transaction transaction(db());
    if (auto begun = transaction.begun(); !begun)
        return begun;
    auto id = insertUpload(upload);
    if (!id)
        return id;
    QSqlQuery q(db());
    for (const auto& [storeCode, zj] : keys)
        if (auto done = run(q,
                            QStringLiteral("delete from ") + tableName(table) +
                                QStringLiteral(" where store_code = ? and zj = ?"),
                            {storeCode, zj});
            !done)
            return done;
    if (auto done = transaction.commit(); !done)
        return done;
    return id;
}

QList<Upload> LocalCloudStore::uploads(const QString& method) const
{
    QList<Upload> out;
    QSqlQuery q(db());
    // A null method, the default argument, can reach SQLite as NULL, and NULL = '' is not true.
    // coalesce turns it into empty text, so null and empty both list the uploads of all methods.
    if (!run(q,
             QStringLiteral(
                 "select id, method, store_code, odd_numbers, machine_no, document1, document2, received_at "
                 "from uploads where coalesce(?, '') = '' or method = ? order by id"),
             {method, method}))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString(), q.value(7).toString()});
    return out;
}

// Ordered by zj, not by arrival. The values come back through textsFromJson(), the counterpart of
// what keepUpload() wrote.
QList<KeptRow> LocalCloudStore::keptRows(KeptTable table, const QString& storeCode) const
{
    QList<KeptRow> out;
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("select store_code, zj, odd_numbers, row from ") + tableName(table) +
                 QStringLiteral(" where store_code = ? order by zj"),
             {storeCode}))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(),
                    textsFromJson(q.value(3).toString())});
    return out;
}

int LocalCloudStore::salesLineCount(const QString& storeCode) const
{
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("select count(*) from sales_lines where store_code = ?"), {storeCode}) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

// The keys are the column names, such as "enterprise_no", taken from the result itself, so a
// column added to registrations shows up without a change here. The internal id only fixes the
// order and is dropped.
QList<QVariantMap> LocalCloudStore::registrations() const
{
    QList<QVariantMap> out;
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("select * from registrations order by id")))
        return out;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q.value(i));
        row.remove(QStringLiteral("id"));
        out.append(row);
    }
    return out;
}
