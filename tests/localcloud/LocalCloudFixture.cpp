#include "LocalCloudFixture.h"

#include "CloudMethods.h"
#include "SoapClient.h"

#include <QJsonDocument>

const DemoShop& ShippedDemoShop()
{
    // Loaded once per process and shared by all tests. A failed load yields an empty shop, which
    // SetUp recognises by its empty enterprise number.
    static const DemoShop demo = [] {
        auto loaded = LoadDemoShop(QStringLiteral(LOCALCLOUD_DEMO_FILE));
        return loaded ? loaded.value() : DemoShop{};
    }();
    return demo;
}

LocalCloudOptions LocalCloudTest::defaultOptions() const
{
    LocalCloudOptions options;
    options.port = 0;
    options.storeDir = m_dir.path();
    options.demoFile = QStringLiteral(LOCALCLOUD_DEMO_FILE);
    return options;
}

void LocalCloudTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_FALSE(ShippedDemoShop().enterpriseNo.isEmpty()) << "demo shop unreadable: " LOCALCLOUD_DEMO_FILE;
    start(defaultOptions());
}

void LocalCloudTest::start(LocalCloudOptions options)
{
    // The old instance goes first, because a second start in the same test reuses the store
    // folder. The cached descriptions are dropped with it, since the new instance usually has
    // another port.
    m_instance.reset();
    SoapClient::clearDescriptionCache();
    auto started = LocalCloudInstance::start(options, m_dir.path()); // the store folder has no demo shop
    ASSERT_TRUE(started.ok()) << started.message().toStdString();
    m_instance = std::move(started.value());
    // The lambda holds its own reference to the list, so logging stays valid whatever order things
    // are destroyed in. Lines of a restarted instance append to the same list.
    m_instance->server().setLog([log = m_log](const QString& line) { log->append(line); });
}

void LocalCloudTest::TearDown()
{
    m_instance.reset();
    SoapClient::clearDescriptionCache();
}

QString LocalCloudTest::servicesUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/VelmoraPlatform/services/").arg(m_instance->port());
}

QString LocalCloudTest::wsdlUrl(const QString& method) const
{
    const CloudMethod* definition = CloudMethods::find(method);
    return servicesUrl() + (definition ? definition->service : QStringLiteral("unknown")) +
           QStringLiteral("?wsdl");
}

ResultOf<QJsonObject> LocalCloudTest::call(const QString& method, const QStringList& values,
                                           int timeoutMs) const
{
    const CloudMethod* definition = CloudMethods::find(method);
    // The count is checked before the loop below indexes the table's parameters by position.
    if (!definition || definition->params.size() != values.size())
        return ResultOf<QJsonObject>::failure(QStringLiteral("test calls %1 with wrong values").arg(method));
    QList<Soap::Param> params;
    for (int i = 0; i < values.size(); ++i)
        params.append({definition->params[i],
                       definition->intParams[i] ? QVariant(values[i].toInt()) : QVariant(values[i])});
    SoapClient client(timeoutMs);
    client.setWsdlLocation(wsdlUrl(method));
    auto reply = client.call(method, params);
    if (!reply)
        return reply.result();
    const QJsonDocument document = QJsonDocument::fromJson(reply.value().toUtf8());
    if (!document.isObject())
        return ResultOf<QJsonObject>::failure(QStringLiteral("reply is no JSON object: ") + reply.value());
    return document.object();
}

QJsonObject LocalCloudTest::answer(const QString& method, const QStringList& values) const
{
    auto reply = call(method, values);
    EXPECT_TRUE(reply.ok()) << method.toStdString() << ": " << reply.message().toStdString();
    // After a failed call the test goes on with an empty object, whose fields all read as empty
    // strings.
    return reply.ok() ? reply.value() : QJsonObject();
}

QStringList LocalCloudTest::standard(const QString& storeCode)
{
    using namespace DemoShopValues;
    return {App, App, EnterpriseNo, storeCode};
}
