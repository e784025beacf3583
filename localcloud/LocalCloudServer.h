#pragma once

// The stand-in's HTTP side: every service of the method table under /services/<service> and
// /VelmoraPlatform/services/<service> (GET ?wsdl: the description; POST: a SOAP call), the update folder under
// /uploadfiles/ and /VelmoraPlatform/uploadfiles/ (GET), and POST /control, from loopback only, to make methods
// slow or failing, or update files cut short, while it runs. Runs on the thread that created it.

#include "LocalCloudDefaults.h"
#include "LocalCloudStore.h"
#include "Result.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QHttpServer;
class UpdateFolder;
class QHttpServerRequest;
class QHttpServerResponder;

struct ServerSettings
{
    QString ns = LocalCloud::DefaultNamespace;
    QString appName = LocalCloud::DefaultAppName;
    QString initialCashierPassword = LocalCloud::DefaultInitialCashierPassword;
};

// Methods answered late or with a fault.
struct FailurePlan
{
    QHash<QString, int> slowMs;
    QSet<QString> failing;
    QSet<QString> failAfter; // applied, then answered with a fault
    QHash<QString, QString> replies; // a canned reply text in place of the handler's
};

class LocalCloudServer
{
public:
    LocalCloudServer(LocalCloudStore& store, ServerSettings settings);
    ~LocalCloudServer();
    LocalCloudServer(const LocalCloudServer&) = delete;
    LocalCloudServer& operator=(const LocalCloudServer&) = delete;

    // The port it listens on (port 0 picks a free one).
    ResultOf<quint16> listen(const QHostAddress& address, quint16 port);

    void setSlow(const QString& method, int ms); // 0 or less: answered at once again
    void setFailing(const QString& method, bool failing);
    void resetFailures();
    void setUpdateFolder(std::unique_ptr<UpdateFolder> updates);
    const FailurePlan& failures() const { return m_failures; }
    // {"reset": true, "slow": {"method": ms}, "fail": ["method"], "failAfter": ["method"],
    // "reply": {"method": "text"},
    // "truncate": ["path below /uploadfiles/"]}: reset first, then the rest.
    Result applyControl(const QByteArray& json);

    // Where the SMS codes go; stderr unless set.
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // One SOAP call to a service without the network: the reply, a fault with HTTP 500 for an unreadable
    // envelope, a method the service does not have or a failing method.
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QString method; // empty when the request named none that exists
    };
    Answer answer(const QString& service, const QByteArray& request);
    QByteArray wsdl(const QString& service, const QString& endpoint) const;

private:
    void serveService(const QString& service, const QHttpServerRequest& request,
                      QHttpServerResponder&& responder);
    void serveControl(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void serveUpdateFile(const QString& prefix, const QHttpServerRequest& request,
                         QHttpServerResponder&& responder);
    void send(QHttpServerResponder&& responder, const Answer& answer, int delayMs);

    LocalCloudStore& m_store;
    ServerSettings m_settings;
    FailurePlan m_failures;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<UpdateFolder> m_updates;
    std::unique_ptr<QHttpServer> m_http;
};
