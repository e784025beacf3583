#include "NewShopConfig.h"

#include "LocalCloudStore.h"

#include <QJsonArray>

namespace NewShop {
namespace {

// systemInfo: the parameters (xtcs, by position) of a shop with one till, then the receipt's header and
// closing lines (sjtw).
QJsonArray systemRow(const QString& shopName)
{
    QJsonArray row{shopName, QString(), QString(), 1, 0};
    const int parameters[] = {0, 0, 0, 5, 0, 1, 0,    1, 0, 0, 0, 0, 0, 1, 0, 0,
                              0, 0, 0, 0, 0, 0, 8899, 0, 0, 0, 1, 1, 1, 0, 0, 1};
    for (int value : parameters)
        row.append(value);
    for (const QJsonValue& value :
         QJsonArray{QStringLiteral("标准版"), QString(), 0, shopName,
                    QStringLiteral("谢谢惠顾，欢迎再次光临！"), QString(), QString(), QString()})
        row.append(value);
    return row;
}

// skyConfig: number, name, the front desk's digest of the password, every right, the lowest discount factor
// and the largest reduction.
QJsonArray cashierRow(const QString& initialCashierPassword)
{
    QJsonArray row{CashierNo, CashierName, CloudPasswordDigest(initialCashierPassword)};
    for (int right = 0; right < 10; ++right)
        row.append(1);
    row.append(0.5);
    row.append(500);
    return row;
}

// zzglConfig: number, name, description, class, flag, state, then an empty bill.
QJsonArray tableRow(int n)
{
    const QString number = QStringLiteral("01%1").arg(n, 2, 10, QLatin1Char('0'));
    QJsonArray row{number, QStringLiteral("%1号桌").arg(n), QString(), TableClass,
                   0,      QStringLiteral("空闲"),          QString(), 0};
    for (int i = 0; i < 8; ++i)
        row.append(QString());
    for (int i = 0; i < 3; ++i)
        row.append(0);
    row.append(QString());
    row.append(QString());
    return row;
}

} // namespace

StoreConfig config(const QString& shopName, const QString& initialCashierPassword)
{
    StoreConfig out;
    out.insert(QStringLiteral("systemInfo"), QJsonArray{systemRow(shopName)});
    out.insert(QStringLiteral("skyConfig"), QJsonArray{cashierRow(initialCashierPassword)});
    out.insert(QStringLiteral("zzflConfig"),
               QJsonArray{QJsonArray{QStringLiteral("01"), TableClass, QString()}});
    QJsonArray tables;
    for (int n = 1; n <= Tables; ++n)
        tables.append(tableRow(n));
    out.insert(QStringLiteral("zzglConfig"), tables);
    return out;
}

} // namespace NewShop
