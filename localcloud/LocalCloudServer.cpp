/*
 * Answers SOAP calls, update file downloads and control requests over HTTP. The constructor
 * registers the routes and listen() opens the port. A SOAP POST passes through serveService(),
 * answer() and send(). The shared failure plan, changed by the setters and by /control, decides in
 * answer() whether the handler runs and what is returned, and then how long send() waits. Update
 * files come from a separate folder object, which has to be set before they can be served.
 */
#include "LocalCloudServer.h"

#include "CloudHandlers.h"
#include "CloudMethods.h"
#include "SoapEnvelope.h"
#include "UpdateFolder.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

using Status = QHttpServerResponder::StatusCode;

const QByteArray XmlType = QByteArrayLiteral("text/xml; charset=utf-8");
const QByteArray TextType = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray JsonType = QByteArrayLiteral("application/json");

// Faults go out with HTTP status 500. Without a method name, serveService() finds no delay set for
// a named method, so the fault is sent at once.
LocalCloudServer::Answer fault(const QString& code, const QString& text, const QString& method = QString())
{
    return {500, Soap::buildFault(code, text), method};
}

void writeStderr(const QString& line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    // Flushed per line so that a reader of redirected output sees each message immediately.
    std::fflush(stderr);
}

} // namespace

// The store is held by reference and must outlive the server. The route handlers capture this,
// which works because the server cannot be copied and owns m_http. That member is declared last
// and so destroyed first, which removes the handlers before the members they use.
LocalCloudServer::LocalCloudServer(LocalCloudStore& store, ServerSettings settings)
    : m_store(store), m_settings(std::move(settings)), m_log(writeStderr),
      m_http(std::make_unique<QHttpServer>())
{
    const auto service = [this](const QString& name, const QHttpServerRequest& request,
                                QHttpServerResponder&& responder) {
        serveService(name, request, std::move(responder));
    };
    m_http->route(QStringLiteral("/services/<arg>"), service);
    m_http->route(QStringLiteral("/VelmoraPlatform/services/<arg>"), service);
    // QUrl arguments match the rest of the path, slashes included; the path is taken from the request itself.
    for (const QString& prefix : {QStringLiteral("/uploadfiles/"), QStringLiteral("/VelmoraPlatform/uploadfiles/")})
        m_http->route(prefix + QStringLiteral("<arg>"),
                      [this, prefix](const QUrl&, const QHttpServerRequest& request,
                                     QHttpServerResponder&& responder) {
                          // The prefix is captured by value because the loop variable is gone by
                          // the time a request arrives. The handler needs it to cut the path.
                          serveUpdateFile(prefix, request, std::move(responder));
                      });
    m_http->route(QStringLiteral("/control"),
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      serveControl(request, std::move(responder));
                  });
}

// Defined here because the header only forward-declares QHttpServer and UpdateFolder, and
// unique_ptr needs the complete types to delete them.
LocalCloudServer::~LocalCloudServer() = default;

// QHttpServer reports a failed bind as port 0, which is never a real listening port. With a
// requested port of 0, the returned value is the one the system chose, so callers must use it and
// not their own argument.
ResultOf<quint16> LocalCloudServer::listen(const QHostAddress& address, quint16 port)
{
    const quint16 bound = m_http->listen(address, port);
    if (bound == 0)
        return ResultOf<quint16>::failure(
            QStringLiteral("无法在 %1:%2 上监听").arg(address.toString()).arg(port));
    return bound;
}

// A delay of 0 or less removes the entry instead of storing it, so the state reported by /control
// lists only methods that are really slow.
void LocalCloudServer::setSlow(const QString& method, int ms)
{
    if (ms > 0)
        m_failures.slowMs.insert(method, ms);
    else
        m_failures.slowMs.remove(method);
}

void LocalCloudServer::setFailing(const QString& method, bool failing)
{
    if (failing)
        m_failures.failing.insert(method);
    else
        m_failures.failing.remove(method);
}

// Clears the delays, both kinds of fault and the canned replies together. Truncated paths are kept
// by the update folder, not in the plan, and need their own reset.
void LocalCloudServer::resetFailures()
{
    m_failures = {};
    if (m_updates)
        m_updates->resetTruncated();
}

// Takes ownership and frees the previous folder. Passing null leaves the server without one, and
// downloads then get 404.
void LocalCloudServer::setUpdateFolder(std::unique_ptr<UpdateFolder> updates)
{
    m_updates = std::move(updates);
}

// Applies the parts in order and adds to the current plan. A key that is absent or has the wrong
// JSON type reads as empty and changes nothing. The truncate check comes late, so when it fails
// the parts before it have already taken effect.
Result LocalCloudServer::applyControl(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Result::failure(QStringLiteral("控制请求不是 JSON 对象"));
    const QJsonObject control = document.object();
    // Done first so that one request can start afresh: {"reset": true, "fail": ["A"]} leaves A as
    // the only failing method, whatever was set before.
    if (control.value(QStringLiteral("reset")).toBool())
        resetFailures();
    const QJsonObject slow = control.value(QStringLiteral("slow")).toObject();
    // toInt() gives 0 for anything but a whole number, and setSlow() takes 0 as removal, so {"A":
    // 0} makes A fast again.
    for (auto it = slow.constBegin(); it != slow.constEnd(); ++it)
        setSlow(it.key(), it.value().toInt());
    for (const QJsonValue& method : control.value(QStringLiteral("fail")).toArray())
        setFailing(method.toString(), true);
    for (const QJsonValue& method : control.value(QStringLiteral("failAfter")).toArray())
        m_failures.failAfter.insert(method.toString());
    const QJsonObject replies = control.value(QStringLiteral("reply")).toObject();
    for (auto it = replies.constBegin(); it != replies.constEnd(); ++it)
        m_failures.replies.insert(it.key(), it.value().toString());
    // The folder is needed only when there are paths to mark; an empty list is accepted without
    // one. The check also protects the loop below from a null pointer.
    const QJsonArray truncate = control.value(QStringLiteral("truncate")).toArray();
    if (!truncate.isEmpty() && !m_updates)
        return Result::failure(QStringLiteral("本地云没有更新目录"));
    for (const QJsonValue& path : truncate)
        m_updates->setTruncated(path.toString(), true);
    return Result::success();
}

// Picks the operations of one service out of the shared method table. An unknown service would
// yield a description without operations, so serveService() checks the name beforehand.
QByteArray LocalCloudServer::wsdl(const QString& service, const QString& endpoint) const
{
    QList<Soap::Operation> operations;
    for (const CloudMethod& method : CloudMethods::all())
        if (method.service == service)
            operations.append({method.name, method.params, method.intParams});
    return Soap::buildWsdl(service, m_settings.ns, endpoint, operations);
}

// The checks run from the envelope inwards, and their order sets the precedence: a failing method
// gives a fault even if it also has a canned reply, and a canned reply wins over the handler and
// over failAfter. Only calls that get as far as the handler can change the store.
LocalCloudServer::Answer LocalCloudServer::answer(const QString& service, const QByteArray& body)
{
    // The Client code tells the caller that its request was wrong, while the Server code below
    // reports a failure in handling a valid request.
    const QString client = QStringLiteral("soapenv:Client");
    auto request = Soap::parseRequest(body);
    if (!request)
        return fault(client, request.message());
    const QString name = request.value().method;
    if (request.value().ns != m_settings.ns)
        return fault(client, QStringLiteral("未知的命名空间：%1").arg(request.value().ns));
    // A method that exists under another service is refused like an unknown one, so a call must
    // use the right path as well as the right name.
    const CloudMethod* method = CloudMethods::find(name);
    if (!method || method->service != service)
        return fault(client, QStringLiteral("服务 %1 没有方法 %2").arg(service, name));
    if (m_failures.failing.contains(name))
        return fault(QStringLiteral("soapenv:Server"), QStringLiteral("模拟的服务故障：%1").arg(name), name);
    // The text is handed on as it stands, without being parsed as JSON, so a test can also return
    // a malformed reply.
    const auto canned = m_failures.replies.constFind(name);
    if (canned != m_failures.replies.constEnd())
        return {200, Soap::buildResponse(m_settings.ns, name, *canned), name};
    // A method can be in the table, and so in the WSDL, without having a handler; it then gets a
    // Server fault. Both calls must reach the same container, since iterators of different hashes
    // cannot be compared.
    const auto handler = CloudHandlers().constFind(name);
    if (handler == CloudHandlers().constEnd())
        return fault(QStringLiteral("soapenv:Server"), QStringLiteral("本地云尚未提供方法 %1").arg(name),
                     name);
    HandlerContext context{m_store, m_settings.appName, m_settings.initialCashierPassword, m_log};
    const QJsonObject reply = (*handler)(CallArgs(request.value().params), context);
    // Checked after the handler has run, so its changes to the store remain and only the reply is
    // lost. This lets a test see what a caller does when it cannot tell whether its operation was
    // booked.
    if (m_failures.failAfter.contains(name))
        return fault(QStringLiteral("soapenv:Server"), QStringLiteral("模拟的应答故障（已执行）：%1").arg(name),
                     name);
    const QString text = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    return {200, Soap::buildResponse(m_settings.ns, name, text), name};
}

void LocalCloudServer::serveService(const QString& service, const QHttpServerRequest& request,
                                    QHttpServerResponder&& responder)
{
    if (!CloudMethods::services().contains(service)) {
        responder.write(QStringLiteral("没有服务 %1\n").arg(service).toUtf8(), TextType, Status::NotFound);
        return;
    }
    if (request.method() == QHttpServerRequest::Method::Get) {
        if (!request.query().hasQueryItem(QStringLiteral("wsdl"))) {
            responder.write(QStringLiteral("%1：请求 ?wsdl 取得服务描述\n").arg(service).toUtf8(), TextType);
            return;
        }
        // The endpoint is this address as the caller wrote it, so a till reaching us by any name stays there.
        QUrl endpoint = request.url();
        // Dropping the query turns "/services/X?wsdl" into "/services/X", the address to which
        // calls are posted.
        endpoint.setQuery(QString());
        responder.write(wsdl(service, endpoint.toString()), XmlType);
        return;
    }
    if (request.method() != QHttpServerRequest::Method::Post) {
        responder.write(QByteArray(), TextType, Status::MethodNotAllowed);
        return;
    }
    // The handler runs before any delay, so a slow method has already changed the store while its
    // caller is still waiting. A method without an entry gets a delay of 0.
    const Answer answered = answer(service, request.body());
    send(std::move(responder), answered, m_failures.slowMs.value(answered.method));
}

// Writes at once or from a timer, without blocking the thread, so other requests are served during
// the wait.
void LocalCloudServer::send(QHttpServerResponder&& responder, const Answer& answer, int delayMs)
{
    if (delayMs <= 0) {
        responder.write(answer.body, XmlType, Status(answer.status));
        return;
    }
    // The responder can be moved but not copied. Shared ownership keeps it alive until the timer
    // fires and lets the lambda itself be copied.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    // A caller that gave up meanwhile has closed its connection; nothing is written then.
    QPointer<QTcpSocket> socket = pending->socket();
    // With the HTTP server as context, the timer's call is dropped if that server is destroyed
    // first. The answer is captured by value because the caller's local is gone by then.
    QTimer::singleShot(delayMs, m_http.get(), [pending, socket, answer] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            pending->write(answer.body, XmlType, Status(answer.status));
    });
}

void LocalCloudServer::serveControl(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // Comes before the method is looked at, so even reading the state is refused to other
    // machines.
    if (!request.remoteAddress().isLoopback()) {
        responder.write(QByteArrayLiteral("control is for loopback only\n"), TextType, Status::Forbidden);
        return;
    }
    // After a successful POST the code goes on to the same report that GET returns, so the caller
    // sees the resulting plan at once.
    if (request.method() == QHttpServerRequest::Method::Post) {
        if (const Result applied = applyControl(request.body()); !applied) {
            responder.write(applied.message().toUtf8(), TextType, Status::BadRequest);
            return;
        }
    } else if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArray(), TextType, Status::MethodNotAllowed);
        return;
    }
    QJsonObject slow;
    for (auto it = m_failures.slowMs.constBegin(); it != m_failures.slowMs.constEnd(); ++it)
        slow.insert(it.key(), it.value());
    // A QSet has no stable order, so the names are sorted to give equal states equal text. The
    // slow object needs no sorting because QJsonObject keeps its keys ordered.
    QStringList failing(m_failures.failing.begin(), m_failures.failing.end());
    failing.sort();
    QStringList failAfter(m_failures.failAfter.begin(), m_failures.failAfter.end());
    failAfter.sort();
    // What each card was booked with, oldest first: a test sees whether an operation reached the cloud once.
    QJsonObject bookings;
    // Kept in a local so that both loop iterators belong to the same container.
    const auto byCard = m_store.bookingsByCard();
    for (auto it = byCard.constBegin(); it != byCard.constEnd(); ++it) {
        QJsonArray list;
        for (const Consumption& c : it.value())
            list.append(QJsonObject{{QStringLiteral("vipNo"), c.vipNo},
                                    {QStringLiteral("storeCode"), c.storeCode},
                                    {QStringLiteral("operation"), c.operation},
                                    {QStringLiteral("money"), c.money},
                                    {QStringLiteral("points"), c.points},
                                    {QStringLiteral("operatePerson"), c.operatePerson},
                                    {QStringLiteral("oddNumbers"), c.oddNumbers}});
        bookings.insert(it.key(), list);
    }
    // Canned replies and truncated paths are not part of this report.
    const QJsonObject state{{QStringLiteral("slow"), slow},
                            {QStringLiteral("fail"), QJsonArray::fromStringList(failing)},
                            {QStringLiteral("failAfter"), QJsonArray::fromStringList(failAfter)},
                            {QStringLiteral("bookings"), bookings}};
    responder.write(QJsonDocument(state).toJson(QJsonDocument::Compact), JsonType);
}

void LocalCloudServer::serveUpdateFile(const QString& prefix, const QHttpServerRequest& request,
                                       QHttpServerResponder&& responder)
{
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArray(), TextType, Status::MethodNotAllowed);
        return;
    }
    if (!m_updates) {
        responder.write(QByteArrayLiteral("no update folder\n"), TextType, Status::NotFound);
        return;
    }
    // Decoded before the prefix is cut off, so "/uploadfiles/a/b%20c.zip" asks the folder for "a/b
    // c.zip".
    const QString path = request.url().path(QUrl::FullyDecoded);
    const UpdateFolder::Reply reply = m_updates->serve(path.mid(prefix.size()));
    // A body at least as long as the declared length is a complete reply, sent with the folder's
    // own status; anything but 200 goes out as plain text. A declared length of 1000 with a body
    // of 500 bytes takes the path below.
    if (reply.declaredLength <= reply.body.size()) {
        responder.write(reply.body, reply.status == 200 ? QByteArrayLiteral("application/octet-stream") : TextType,
                        Status(reply.status));
        return;
    }
    // Cut short: the full length is announced, part of the body is sent, and the connection is dropped.
    QPointer<QTcpSocket> socket = responder.socket();
    // Written piece by piece because the announced length must differ from the body's size. The
    // status line has to come first, then the headers, then the body.
    responder.writeStatusLine(Status::Ok);
    responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream"));
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.declaredLength));
    responder.writeBody(reply.body);
    // disconnectFromHost() sends the bytes still waiting before it closes, so the client receives
    // the partial body and then meets the early end. The pointer is null if the socket has been
    // deleted in the meantime.
    if (socket)
        socket->disconnectFromHost();
}
