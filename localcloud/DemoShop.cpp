/*
 * Turns the JSON text of a demo shop into a DemoShop value and stretches a dish list to a wanted
 * length. LoadDemoShop() reads the file and hands its bytes to ParseDemoShop(), which returns
 * either a filled shop or a failure with a message, not a partly read shop. Absent lists simply
 * stay empty; the enterprise number and each member's two numbers are required. ScaledMenu() works
 * apart from the parsing, on rows in the layout of the dish download. MemberFieldNames() fixes the
 * order of a member's values, which other code addresses by position.
 */
#include "DemoShop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A missing key and a value that is not a JSON string both give empty text, so a number written
// without quotes is lost here.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// A dish row as the dish download sends it, for a menu that has none to copy.
QJsonArray fallbackDish()
{
    QJsonArray row;
    // The position gives each value its meaning, so none can be dropped or moved. ScaledMenu()
    // rewrites positions 0, 1 and 3 for each added dish; the rest is copied as it stands.
    const QList<QJsonValue> values = {QStringLiteral("90000"),
                                      QStringLiteral("例菜"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("份"),
                                      20,
                                      20,
                                      18,
                                      8,
                                      9999,
                                      QStringLiteral("热菜"),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QStringLiteral("是"),
                                      1,
                                      QStringLiteral("否"),
                                      0,
                                      0,
                                      0,
                                      QStringLiteral("经销"),
                                      QStringLiteral("菜品"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("2024-01-01"),
                                      QString(),
                                      QStringLiteral("否"),
                                      QString(),
                                      QStringLiteral("80"),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QString(),
                                      0,
                                      0,
                                      0,
                                      9999,
                                      QString()};
    for (const QJsonValue& v : values)
        row.append(v);
    return row;
}

// Member values are texts in the file (money among them, so no value passes through a double).
QString valueText(const QJsonValue& value)
{
    // A balance written as the bare number 12.5 reads as empty text; it has to be "12.5" in the
    // file.
    return value.toString().trimmed();
}

} // namespace

const QStringList& MemberFieldNames()
{
    // The order is a contract: member rows are stored as plain arrays, and the store's code picks
    // values by index, such as 4 for surplusMoney, 17 for valid, 18 for state and 23 for mobile.
    // The spelling counts too, since the demo file is read by these keys.
    static const QStringList names = {
        QStringLiteral("vipNo"),        QStringLiteral("cardNo"),        QStringLiteral("vipname"),
        QStringLiteral("sex"),          QStringLiteral("surplusMoney"),  QStringLiteral("surplusCredists"),
        QStringLiteral("limitTime"),    QStringLiteral("passwordLimit"), QStringLiteral("Password"),
        QStringLiteral("typeName"),     QStringLiteral("valueCard"),     QStringLiteral("discountCard"),
        QStringLiteral("discountRate"), QStringLiteral("creditsCard"),   QStringLiteral("creditsRate"),
        QStringLiteral("usetimeCard"),  QStringLiteral("useTime"),       QStringLiteral("valid"),
        QStringLiteral("state"),        QStringLiteral("validUntil"),    QStringLiteral("identityNo"),
        QStringLiteral("address"),      QStringLiteral("phone"),         QStringLiteral("mobile"),
        QStringLiteral("birthday"),     QStringLiteral("hobby"),         QStringLiteral("operatePerson"),
        QStringLiteral("vipPrice"),     QStringLiteral("salesmanNo"),    QStringLiteral("salesmanName"),
        QStringLiteral("birthDate"),    QStringLiteral("openTime"),      QStringLiteral("openStore"),
        QStringLiteral("remark"),       QStringLiteral("spare")};
    return names;
}

ResultOf<DemoShop> ParseDemoShop(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON whose top level is an array is refused as well, because everything below is
    // looked up by key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ResultOf<DemoShop>::failure(
            QStringLiteral("演示门店文件无法解析：%1").arg(error.errorString()));
    const QJsonObject root = document.object();
    const QJsonObject enterprise = root.value(QStringLiteral("enterprise")).toObject();
    DemoShop shop;
    shop.enterpriseNo = text(enterprise, "enterpriseNo");
    shop.enterpriseName = text(enterprise, "enterpriseName");
    shop.mobile = text(enterprise, "mobile");
    shop.agent = text(enterprise, "agent");
    // Checked before the lists are read, since the accounts, stores and members all belong to this
    // number.
    if (shop.enterpriseNo.isEmpty())
        return ResultOf<DemoShop>::failure(QStringLiteral("演示门店文件没有企业编号"));
    for (const QJsonValue& value : root.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = value.toObject();
        // The braces fill the struct by position, so this order has to follow the member order of
        // DemoAccount; the stores and card upgrades below depend on theirs in the same way.
        shop.accounts.append({text(a, "loginName"), text(a, "password"), text(a, "mobile")});
    }
    for (const QJsonValue& value : root.value(QStringLiteral("stores")).toArray()) {
        const QJsonObject s = value.toObject();
        shop.stores.append({text(s, "storeCode"), text(s, "storeName"), text(s, "storeAlias"),
                            text(s, "branchName"), text(s, "branchPwd"), text(s, "webshopSerialNumber"),
                            text(s, "webshopName"), text(s, "webshopPwd")});
    }
    // Both "1" and 1 give the text "1". With any other kind of value, or none, the struct's
    // default "0" stays.
    const QJsonValue model = root.value(QStringLiteral("businessModel"));
    if (model.isString())
        shop.businessModel = model.toString().trimmed();
    else if (model.isDouble())
        shop.businessModel = QString::number(model.toInt());
    const QJsonObject config = root.value(QStringLiteral("config")).toObject();
    // The keys are taken as method names without a check. A value that is not an array becomes an
    // empty list under its name.
    for (auto it = config.constBegin(); it != config.constEnd(); ++it)
        shop.config.insert(it.key(), it.value().toArray());
    for (const QJsonValue& value : root.value(QStringLiteral("members")).toArray()) {
        const QJsonObject m = value.toObject();
        DemoMember member;
        // Walking the names rather than the object's keys gives each member the full 35 values in
        // the fixed order, with empty text for absent ones; unknown keys are ignored. It also
        // makes the access to the first two values below valid.
        for (const QString& name : MemberFieldNames())
            member.values.append(valueText(m.value(name)));
        // One member without a member number or card number fails the whole file, because cards
        // are later found and updated by these two.
        if (member.values.front().isEmpty() || member.values.at(1).isEmpty())
            return ResultOf<DemoShop>::failure(QStringLiteral("演示门店文件的会员缺少编号或卡号"));
        shop.members.append(member);
    }
    for (const QJsonValue& value : root.value(QStringLiteral("cardUpgrades")).toArray()) {
        const QJsonObject u = value.toObject();
        shop.cardUpgrades.append(
            {text(u, "typeName"), text(u, "upgradeTo"), valueText(u.value(QStringLiteral("consumption")))});
    }
    return shop;
}

ResultOf<DemoShop> LoadDemoShop(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ResultOf<DemoShop>::failure(QStringLiteral("无法读取演示门店文件 %1").arg(path));
    return ParseDemoShop(file.readAll());
}

QJsonArray ScaledMenu(const QJsonArray& dishes, int count)
{
    QJsonArray out = dishes;
    // An empty menu falls back to the sample dish, which also keeps the modulo below from dividing
    // by zero.
    const QJsonArray templates = dishes.isEmpty() ? QJsonArray{fallbackDish()} : dishes;
    // Starts at the present length, so a count at or below it adds nothing. With 3 dishes and a
    // count of 5, n runs over 3 and 4 and copies dishes 0 and 1.
    for (int n = out.size(); n < count; ++n) {
        // Copies come from the original list, not from the growing one, so a name gets one number
        // appended and not a chain of them.
        QJsonArray row = templates.at(n % templates.size()).toArray();
        // Padded to five digits: n = 3 gives "00004" and the dish number "900004". From 100000
        // dishes on the text simply grows longer.
        const QString number = QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0'));
        row[0] = QString(u'9' + number);
        row[1] = QString(row.at(1).toString() + number);
        // Positions 0 and 1 are taken for granted in a dish row, while position 3 is changed only
        // where the row reaches that far.
        if (row.size() > 3)
            row[3] = QString(row.at(3).toString() + number);
        out.append(row);
    }
    return out;
}
