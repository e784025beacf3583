#include "LocalCloudInstance.h"

#include "UpdateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace {

// A new store gets the demo shop; without the default file it starts empty (registration still works).
Result seedWhenNew(LocalCloudStore& store, const LocalCloudOptions& options, const QString& programDir)
{
    // A store that already holds data is left alone, so a restart keeps earlier changes and
    // ignores the demo file.
    if (!store.isEmpty())
        return Result::success();
    const QString path =
        options.demoFile.isEmpty() ? QDir(programDir).filePath(LocalCloud::DemoFileName) : options.demoFile;
    // Only the default file may be absent. A file named in the options has to exist, or loading it
    // fails the start.
    if (options.demoFile.isEmpty() && !QFileInfo::exists(path))
        return Result::success();
    auto demo = LoadDemoShop(path);
    if (!demo)
        return demo.result();
    return store.seed(demo.value());
}

} // namespace

ResultOf<std::unique_ptr<LocalCloudInstance>> LocalCloudInstance::start(const LocalCloudOptions& options,
                                                                        const QString& programDir)
{
    using Started = ResultOf<std::unique_ptr<LocalCloudInstance>>;
    // QHostAddress parses numeric addresses and looks up no names, so "localhost" is translated by
    // hand.
    const QHostAddress address =
        options.host == u"localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(options.host);
    if (address.isNull())
        return Started::failure(QStringLiteral("--host 不是 IP 地址：%1").arg(options.host));
    auto opened = LocalCloudStore::open(options.storeDir);
    if (!opened)
        return opened.result();
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<LocalCloudInstance> instance(new LocalCloudInstance);
    instance->m_store = std::move(opened.value());
    if (auto seeded = seedWhenNew(*instance->m_store, options, programDir); !seeded)
        return seeded;
    // Runs after seeding so that the demo dishes are there to copy.
    if (options.scaleMenu > 0)
        if (auto scaled = instance->m_store->scaleMenu(options.scaleMenu); !scaled)
            return scaled;
    instance->m_server =
        std::make_unique<LocalCloudServer>(
        *instance->m_store, ServerSettings{options.ns, options.appName, options.initialCashierPassword});
    // Delays and failures are set before listening, so they hold from the first request.
    for (auto it = options.slowMs.constBegin(); it != options.slowMs.constEnd(); ++it)
        instance->m_server->setSlow(it.key(), it.value());
    for (const QString& method : options.failing)
        instance->m_server->setFailing(method, true);
    QByteArray signingKey;
    if (!options.signingKeyFile.isEmpty()) {
        auto key = UpdateFolder::loadSigningKey(options.signingKeyFile);
        if (!key)
            return key.result();
        signingKey = key.value();
    }
    const QString updatesDir =
        options.updatesDir.isEmpty() ? QDir(options.storeDir).filePath(QStringLiteral("updates")) : options.updatesDir;
    if (!QDir().mkpath(updatesDir))
        return Started::failure(QStringLiteral("无法创建更新目录：%1").arg(updatesDir));
    instance->m_server->setUpdateFolder(std::make_unique<UpdateFolder>(updatesDir, signingKey));
    auto port = instance->m_server->listen(address, quint16(options.port));
    if (!port)
        return port.result();
    instance->m_host = options.host;
    instance->m_port = port.value();
    return Started(std::move(instance));
}

QString LocalCloudInstance::url() const
{
    return QStringLiteral("http://%1:%2/").arg(m_host).arg(m_port);
}
