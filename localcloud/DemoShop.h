#pragma once

// The demo shop file: one enterprise with its accounts and stores, the business model, and the rows each
// configuration download returns.

#include "Result.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A store's configuration: the rows each download method answers, by method name.
using StoreConfig = QMap<QString, QJsonArray>;

struct DemoAccount
{
    QString loginName;
    QString password; // plain in the file; the store keeps only its digest
    QString mobile;
};

struct DemoStore
{
    QString storeCode;
    QString storeName;
    QString storeAlias;
    QString branchName;
    QString branchPwd;
    QString webshopSerialNumber;
    QString webshopName;
    QString webshopPwd;
};

// A member card as the member look-up answers it: the 35 values in the reply's order, balance and points as
// decimal text.
struct DemoMember
{
    QStringList values;
};

// A card type that the cloud offers an upgrade of once the card's consumption reaches a total.
struct DemoCardUpgrade
{
    QString typeName;
    QString upgradeTo;
    QString consumption; // decimal text
};

struct DemoShop
{
    QString enterpriseNo;
    QString enterpriseName;
    QString mobile;
    QString agent;
    QList<DemoAccount> accounts;
    QList<DemoStore> stores;
    QString businessModel = QStringLiteral("0");
    StoreConfig config;
    QList<DemoMember> members;
    QList<DemoCardUpgrade> cardUpgrades;
};

// The names of the 35 values of a member record, in their order.
const QStringList& MemberFieldNames();

ResultOf<DemoShop> LoadDemoShop(const QString& path);
ResultOf<DemoShop> ParseDemoShop(const QByteArray& json);

// Grows a dish list to count rows: the added dishes copy the existing ones in turn (classes, unit, printer)
// under new numbers and names. A list that is long enough is left alone.
QJsonArray ScaledMenu(const QJsonArray& dishes, int count);
