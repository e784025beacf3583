#pragma once

// A running stand-in set up from its options: the store (seeded from the demo shop when new) and the server
// listening on its address.

#include "LocalCloudOptions.h"
#include "LocalCloudServer.h"
#include "LocalCloudStore.h"
#include "Result.h"

#include <memory>

class LocalCloudInstance
{
public:
    // programDir is where the default demo shop file lies (beside the executable).
    static ResultOf<std::unique_ptr<LocalCloudInstance>> start(const LocalCloudOptions& options,
                                                               const QString& programDir);

    quint16 port() const { return m_port; }
    QString url() const; // "http://HOST:PORT/"
    LocalCloudStore& store() { return *m_store; }
    LocalCloudServer& server() { return *m_server; }

private:
    LocalCloudInstance() = default;

    QString m_host;
    quint16 m_port = 0;
    std::unique_ptr<LocalCloudStore> m_store;
    std::unique_ptr<LocalCloudServer> m_server;
};
