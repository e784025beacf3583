/*
 * Starts a helper server as a child process, learns from its log which port it got, and offers
 * calls that search that log, post control messages and point the program's settings at the
 * server. The constructor blocks until the port line appears, the process ends or 20 seconds pass;
 * without that line the port stays 0, so check running() before using a URL. Output read by either
 * wait gathers in m_output.
 */
#include "LocalCloud.h"

#include "GlobalVal.h"
#include "SoapClient.h"
#include "untPublicConst.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

LocalCloud::LocalCloud(const QStringList& extraArguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The stand-in ends with the test process, also when that one crashes.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Port 0 leaves the choice of a free port to the system, so the real number has to be read
    // back from the log.
    m_process.start(QStringLiteral(PELLAGO_LOCALCLOUD_PATH),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--store"), m_store.path()}
                        + extraArguments);
    static const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)/"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            continue;
        m_output += QString::fromUtf8(m_process.readAll());
        const auto match = listening.match(m_output);
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            break;
        }
    }
    SoapClient::clearDescriptionCache();
}

LocalCloud::~LocalCloud()
{
    m_process.kill();
    m_process.waitForFinished(5000);
    SoapClient::clearDescriptionCache();
}

void LocalCloud::stop()
{
    // m_port is kept, so servicesUrl() still gives the same address, now without a listener.
    m_process.kill();
    m_process.waitForFinished(5000);
    SoapClient::clearDescriptionCache();
}

bool LocalCloud::waitForOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Output already buffered is taken in first, so text logged before the call is found without
    // waiting, even when the process has ended.
    m_output += QString::fromUtf8(m_process.readAll());
    while (!m_output.contains(text) && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (m_process.waitForReadyRead(int(deadline.remainingTime())))
            m_output += QString::fromUtf8(m_process.readAll());
    }
    return m_output.contains(text);
}

QString LocalCloud::servicesUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/VelmoraPlatform/services/").arg(m_port);
}

bool LocalCloud::control(const QByteArray& json) const
{
    auto reply = HttpExchange(QStringLiteral("http://127.0.0.1:%1/control").arg(m_port), json, "application/json",
                              5000);
    return reply.ok();
}

void LocalCloud::useAsCloud(int timeoutMs) const
{
    SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"), servicesUrl());
    SnIni().writeInteger(QStringLiteral("Install"), QStringLiteral("CloudTimeoutMs"), timeoutMs);
    GstrAppName = InstallSettings::cloudAppValue();
    GstrAppPwd = InstallSettings::cloudAppValue();
    GstrEnterpriseNo = QStringLiteral("13800138000");
    GstrStoreCode = QStringLiteral("8800001");
}

QString LocalCloud::makeSigningKey(const QString& keyFile)
{
    QProcess make;
    make.start(QStringLiteral(PELLAGO_LOCALCLOUD_PATH), {QStringLiteral("--make-signing-key"), keyFile});
    if (!make.waitForFinished(10000))
        return QString();
    static const QRegularExpression publicKey(QStringLiteral("public key: (\\S+)"));
    // Without a match captured(1) is an empty string, so a run that printed no key gives the same
    // result as one that timed out.
    return publicKey.match(QString::fromLatin1(make.readAllStandardOutput())).captured(1);
}
