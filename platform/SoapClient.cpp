/*
 * Makes SOAP calls over HTTP that block the caller while a local event loop runs. SoapClient::call
 * gets the endpoint and namespace from describe, posts the built request through HttpRoundTrip and
 * turns the answer into a value or a failure text. HttpExchange, used for the WSDL, accepts only
 * success statuses, while call needs error bodies too and so uses HttpRoundTrip directly. Parsed
 * descriptions are shared by all clients through a process-wide cache.
 */
#include "SoapClient.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Guards g_descriptions and is held only while the hash is used, so two threads may fetch the same
// WSDL; the later insert replaces the earlier.
QMutex g_cacheMutex;
QHash<QString, Soap::ServiceInfo> g_descriptions;

} // namespace

QString HttpReply::statusText() const
{
    // Status 404 with the reason "Not Found" ends in "HTTP 404 Not Found"; without a reason the
    // space goes too.
    return QStringLiteral("服务器返回错误：HTTP %1%2")
        .arg(status)
        .arg(reason.isEmpty() ? QString() : u' ' + reason);
}

ResultOf<HttpReply> HttpRoundTrip(const QString& url, const QByteArray& body, const QByteArray& contentType,
                                  int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Follows redirects, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = nullptr;
    // Null, not empty, selects GET: QByteArray() fetches, while QByteArray("") posts an empty
    // body.
    if (body.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setRawHeader("SOAPAction", "\"\"");
        reply = manager.post(request, body);
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort, which emits finished and so ends the loop.
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that is already finished would never quit the loop. Clicks and keys are held back
    // until it ends, so the user can't start another action in the middle of a call; timers and
    // other events still run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    HttpReply answer;
    answer.body = reply->readAll();
    // Without an HTTP status the attribute is invalid and this gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const auto error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // Tested first, because abort leaves an error of its own on the reply. A timeoutMs of 1500 is
    // shown as 1.5.
    if (timedOut)
        return ResultOf<HttpReply>::failure(
            QStringLiteral("连接服务器超时（%1 秒）").arg(timeoutMs / 1000.0));
    // An error status is an answer; an error beside a success status is a transfer that broke off.
    if (error != QNetworkReply::NoError && answer.succeeded())
        return ResultOf<HttpReply>::failure(QStringLiteral("无法连接服务器：%1").arg(errorText));
    return answer;
}

ResultOf<QByteArray> HttpExchange(const QString& url, const QByteArray& body, const QByteArray& contentType,
                                  int timeoutMs)
{
    auto reply = HttpRoundTrip(url, body, contentType, timeoutMs);
    if (!reply)
        return reply.result();
    if (!reply.value().succeeded())
        return ResultOf<QByteArray>::failure(reply.value().statusText());
    return reply.value().body;
}

SoapClient::SoapClient(int timeoutMs) : m_timeoutMs(timeoutMs) {}

void SoapClient::clearDescriptionCache()
{
    QMutexLocker lock(&g_cacheMutex);
    g_descriptions.clear();
}

ResultOf<Soap::ServiceInfo> SoapClient::describe()
{
    {
        // The inner scope frees the mutex before the download. Held longer, it would stall other
        // clients and deadlock at the second locker below, as QMutex isn't recursive.
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_descriptions.constFind(m_wsdlLocation);
        if (it != g_descriptions.constEnd())
            return *it;
    }
    auto wsdl = HttpExchange(m_wsdlLocation, QByteArray(), QByteArray(), m_timeoutMs);
    if (!wsdl)
        return wsdl.result();
    auto info = Soap::parseWsdl(wsdl.value());
    if (!info)
        return info;
    // Filled in before the insert, so cached entries carry the default namespace as well.
    if (info.value().ns.isEmpty())
        info.value().ns = m_defaultNs;
    QMutexLocker lock(&g_cacheMutex);
    // Reached only after a successful fetch and parse; a failure isn't cached and the next call
    // tries again.
    g_descriptions.insert(m_wsdlLocation, info.value());
    return info;
}

ResultOf<QString> SoapClient::call(const QString& method, const QList<Soap::Param>& params)
{
    if (m_wsdlLocation.isEmpty())
        return ResultOf<QString>::failure(QStringLiteral("没有设置服务地址"));
    auto service = describe();
    if (!service)
        return service.result();
    const QByteArray request = Soap::buildRequest(service.value().ns, method, params);
    auto reply = HttpRoundTrip(service.value().endpoint, request, "text/xml; charset=utf-8", m_timeoutMs);
    if (!reply)
        return reply.result();
    // A service reports its fault with status 500; any other body under an error status is no answer.
    if (!reply.value().succeeded()) {
        // A 500 in which parseFault finds no fault falls through to the plain status text.
        if (reply.value().status == 500)
            if (auto fault = Soap::parseFault(reply.value().body))
                return ResultOf<QString>::failure(*fault);
        return ResultOf<QString>::failure(reply.value().statusText());
    }
    return Soap::parseResponse(reply.value().body);
}
