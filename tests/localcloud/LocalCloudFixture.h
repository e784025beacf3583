#pragma once

// The stand-in in this process on a free loopback port, seeded with the shipped demo shop, and calls to it
// over HTTP through the front desk's SOAP client.

#include "LocalCloudInstance.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DemoShopValues {
inline const QString App = QStringLiteral("pel");
inline const QString EnterpriseNo = QStringLiteral("13800138000");
inline const QString StoreCode = QStringLiteral("8800001");
inline const QString OtherStoreCode = QStringLiteral("8800002");
inline const QString LoginName = QStringLiteral("laojiefang");
inline const QString Password = QStringLiteral("ljf123456");
inline const QString BranchPwd = QStringLiteral("rm8888");
} // namespace DemoShopValues

// The shipped demo shop, read the way the stand-in reads it.
const DemoShop& ShippedDemoShop();

class LocalCloudTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in with these options on top of the defaults (port 0, a fresh store, the demo shop).
    void start(LocalCloudOptions options);
    LocalCloudOptions defaultOptions() const;

    QString servicesUrl() const; // ends in "/VelmoraPlatform/services/"
    QString wsdlUrl(const QString& method) const;
    // Calls a method of the table with its values in order; the reply's JSON object, or the call's failure.
    ResultOf<QJsonObject> call(const QString& method, const QStringList& values, int timeoutMs = 5000) const;
    // The same, for a call that has to go through.
    QJsonObject answer(const QString& method, const QStringList& values) const;
    // The four standard arguments of the demo shop, for another store when given.
    static QStringList standard(const QString& storeCode = DemoShopValues::StoreCode);

    LocalCloudStore& store() { return m_instance->store(); }
    LocalCloudServer& server() { return m_instance->server(); }
    QStringList logLines() const { return *m_log; }

    QTemporaryDir m_dir;
    std::unique_ptr<LocalCloudInstance> m_instance;
    std::shared_ptr<QStringList> m_log = std::make_shared<QStringList>();
};
