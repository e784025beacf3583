#pragma once

// The stand-in's own state in a SQLite file: enterprises, accounts, stores, the configuration rows per store
// and download method, SMS codes, registrations, machine numbers, and every document the front desk uploads.
// One connection, used on the thread that opened the store.

#include "DemoShop.h"
#include "Result.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// A member card of an enterprise: the 35 values of the look-up (balance and points among them) and what the
// card has consumed in all.
struct Member
{
    QString enterpriseNo;
    QStringList values;
    QString consumed; // decimal text

    QString vipNo() const { return values.value(0); }
    QString cardNo() const { return values.value(1); }
};

// One consumption as the till sends it: money and points signed (negative takes from the card).
struct Consumption
{
    QString enterpriseNo;
    QString storeCode;
    QString vipNo;
    QString cardNo;
    QString money;
    QString points;
    QString operation;
    QString operatePerson;
    QString oddNumbers;
};

// The cloud's answer to a consumption: refused with a message, or done, perhaps with the card type the card
// may now be upgraded to.
struct ConsumptionOutcome
{
    bool accepted = false;
    QString message;
    QString upgradeTo;
};

// The card bookings of the member forms besides the consumptions.
enum class CardBookingKind
{
    Recharge, // money added: the top-up and the gift
    Refund,   // money paid out, up to the balance
    Restore   // points added or (negative) taken, never below 0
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

    // A member of the enterprise by card number, else member number, else mobile number.
    std::optional<Member> member(const QString& enterpriseNo, const QString& cardNo, const QString& vipNo,
                                 const QString& mobile) const;
    // Every member of the key as member() chooses it (a mobile number may name several), by member number.
    QList<Member> members(const QString& enterpriseNo, const QString& cardNo, const QString& vipNo,
                          const QString& mobile) const;
    // Sets the state of the card (by card number, else by member number); false when there is no such card.
    ResultOf<bool> setMemberState(const QString& enterpriseNo, const QString& vipNo, const QString& cardNo,
                                  const QString& state);
    // Checks and applies one consumption in one transaction: no overdraft of balance or points, a giving back
    // only up to what the bill took from that card.
    ResultOf<ConsumptionOutcome> consume(const Consumption& consumption);
    // Adds a new card (the 34 values of the card issue, vipNo to remark); refused when its member number or its
    // card number is taken. Kept as a booking "办卡" of the prestored money and points.
    ResultOf<ConsumptionOutcome> addMember(const QString& enterpriseNo, const QString& storeCode,
                                           const QStringList& values, const QString& operatePerson);
    // Checks and applies one booking in one transaction and keeps it beside the consumptions: the card (by card
    // number, else member number) must be enabled, "正常", and a stored-value card for money or a points card
    // for points. Money and points are signed as they change the card.
    ResultOf<ConsumptionOutcome> bookCard(CardBookingKind kind, const Consumption& booking);
    // For tests: the consumptions kept for a card, oldest first.
    QList<Consumption> consumptions(const QString& enterpriseNo, const QString& cardNo) const;
    // Members whose mobile number or identity number is the person id, by member number.
    QList<Member> membersByPerson(const QString& enterpriseNo, const QString& personId) const;
    // Writes the member (card, mobile, row, balance and points from its values) by enterprise and member number,
    // inserting it when the number is new, and appends the booking when one is given (its operation, money and
    // points as the card saw them), in one transaction. The card operations of the member service book here.
    Result saveMember(const Member& member, const std::optional<Consumption>& booking = std::nullopt);
    // Every booking kept (consumptions included), oldest first, by card number: the control state lists them.
    QMap<QString, QList<Consumption>> bookingsByCard() const;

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
    Result seedMembers(QSqlQuery& query, const DemoShop& demo); // inside seed's transaction

    QSqlDatabase db() const;
    QString m_connection;
};
