#pragma once

// The stand-in's own state in a SQLite file: enterprises, accounts, stores, the configuration rows per store
// and download method, SMS codes, registrations, machine numbers, and every document the front desk uploads.
// One connection, used on the thread that opened the store.

#include "DemoShop.h"
#include "Result.h"

#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The digest the front desk sends for a cloud password: upper-case hexadecimal MD5 of its GBK bytes, trimmed.
QString CloudPasswordDigest(const QString& plain);

struct Enterprise
{
    QString enterpriseNo;
    QString name;
    QString mobile;
    QString agent;
};

struct Account
{
    QString enterpriseNo;
    QString loginName;
    QString passwordHash; // AccountPassword's form of the digest, never the digest itself
    QString mobile;
};

struct Store
{
    QString storeCode;
    QString enterpriseNo;
    QString storeName;
    QString storeAlias;
    QString branchName;
    QString branchPwd;
    QString webshopSerialNumber;
    QString webshopName;
    QString webshopPwd;
    QString businessModel;
};

struct NewEnterprise
{
    Enterprise enterprise;
    Account account;
    Store store;
    QString address;
    QString email;
    QString companyName;
    QString province;
    QString city;
    QString area;
    StoreConfig config; // the store's own starting configuration
};

struct SmsCode
{
    QString code;
    QString sentAt; // "yyyy-MM-dd hh:mm:ss"
};

// One received document or request, as it came.
struct Upload
{
    qint64 id = 0;
    QString method;
    QString storeCode;
    QString oddNumbers; // the bill numbers it names, joined by ","
    QString machineNo;
    QString document1; // sales lines, or the rows to delete
    QString document2; // payments
    QString receivedAt;
};

// A sales line or payment row the cloud keeps, by store and key.
struct KeptRow
{
    QString storeCode;
    qint64 zj = 0;
    QString oddNumbers;
    QStringList values;
};

enum class KeptTable
{
    SalesLines,
    Payments
};

class LocalCloudStore
{
public:
    // Opens (and creates when missing) folder/localcloud.db.
    static ResultOf<std::unique_ptr<LocalCloudStore>> open(const QString& folder);
    ~LocalCloudStore();
    LocalCloudStore(const LocalCloudStore&) = delete;
    LocalCloudStore& operator=(const LocalCloudStore&) = delete;

    // Nothing seeded or registered yet.
    bool isEmpty() const;
    // Writes the demo shop, its accounts' passwords hashed.
    Result seed(const DemoShop& demo);
    // Grows every store's dish list (spConfig) to at least dishes rows.
    Result scaleMenu(int dishes);

    // By enterprise number or by the enterprise's mobile number.
    std::optional<Enterprise> enterprise(const QString& numberOrMobile) const;
    bool enterpriseNameTaken(const QString& name) const;
    QList<Account> accounts(const QString& enterpriseNo) const;
    QList<Account> accountsWithMobile(const QString& mobile) const;
    std::optional<Account> account(const QString& enterpriseNo, const QString& loginName) const;
    // An enterprise's stores in the order they were created.
    QList<Store> stores(const QString& enterpriseNo) const;
    std::optional<Store> store(const QString& storeCode) const;
    std::optional<Store> storeByWebshop(const QString& serialNumber) const;
    QString nextStoreCode() const;

    QList<QJsonArray> configRows(const QString& storeCode, const QString& method) const;
    Result replaceConfigRow(const QString& storeCode, const QString& method, int index,
                            const QJsonArray& row);
    Result setBusinessModel(const QString& storeCode, const QString& model);

    Result putSmsCode(const QString& mobile, const QString& code);
    std::optional<SmsCode> smsCode(const QString& mobile) const;
    // Enterprise, first account and first store with its configuration in one transaction; the mobile
    // number's SMS code is used up.
    Result registerEnterprise(const NewEnterprise& registration);

    // The machine number of a till of the store; a till it does not know yet gets the next free one.
    ResultOf<QString> machineNo(const QString& storeCode, const QString& machineId);

    // Records the request and keeps (or, for a deletion, drops) the given rows, in one transaction.
    ResultOf<qint64> keepUpload(const Upload& upload, const QList<KeptRow>& lines,
                                const QList<KeptRow>& payments);
    ResultOf<qint64> keepDeletion(const Upload& upload, KeptTable table,
                                  const QList<std::pair<QString, qint64>>& keys);

    // For tests and the demo: what arrived.
    QList<Upload> uploads(const QString& method = QString()) const;
    QList<KeptRow> keptRows(KeptTable table, const QString& storeCode) const;
    int salesLineCount(const QString& storeCode) const;
    QList<QVariantMap> registrations() const;

private:
    explicit LocalCloudStore(QString connectionName);
    Result createSchema();
    Result hashBareDigests(); // accounts an older stand-in kept with the bare digest
    ResultOf<qint64> insertUpload(const Upload& upload);

    QSqlDatabase db() const;
    QString m_connection;
};
