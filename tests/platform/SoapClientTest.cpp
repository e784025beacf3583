/*
 * Exercises the HTTP helpers and SoapClient against a small server inside the test, to settle
 * which status codes count as success. CannedServer stores an answer per path, and a test
 * registers its answers before it makes the request. For SOAP the client first fetches the service
 * description from one path and then posts to the address named in it. The server lives in the
 * test's own thread, so it can answer only while the client runs an event loop as it waits.
 */
#include "SoapClient.h"
#include "SoapEnvelope.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A loopback HTTP server that answers each path with a fixed status and body, once the whole request is in.
class CannedServer
{
public:
    struct Answer
    {
        int status;
        QByteArray body;
    };

    // No port is given, so the system picks a free one and parallel runs do not collide; url()
    // reads it back. One newConnection signal may stand for several waiting sockets, hence the
    // loop.
    CannedServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Registering a path again replaces its answer, which lets a test loop reuse one address.
    void answer(const QString& path, int status, const QByteArray& body) { m_answers[path] = {status, body}; }

private:
    void serve(QTcpSocket* socket)
    {
        // A request may arrive in pieces, with one readyRead for each. The shared buffer belongs
        // to the lambda and so collects them until the socket is deleted.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = received->left(headerEnd);
            // Stays 0 for a request without the header, such as a plain GET, which is then
            // complete at the blank line.
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With 120 bytes of head and a Content-Length of
            // 30, the answer waits for 154 bytes.
            if (received->size() < headerEnd + 4 + length)
                return;
            // The second word of the request line, query included, so "/svc?wsdl" and "/svc" are
            // separate entries.
            const QByteArray target = head.split(' ').value(1);
            const auto it = m_answers.constFind(QString::fromLatin1(target));
            const Answer a = it == m_answers.constEnd() ? Answer{404, "no such path"} : *it;
            socket->write("HTTP/1.1 " + QByteArray::number(a.status) +
                          " Canned\r\nContent-Type: text/xml\r\n"
                          "Content-Length: " +
                          QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
            // Qt sends the bytes still waiting to be written before it closes the connection, so
            // the answer is not cut off.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};

TEST(HttpExchangeTest, OnlyASuccessStatusGivesTheBody)
{
    CannedServer server;
    struct Case
    {
        int status;
        bool ok;
    } cases[] = {{200, true}, {204, true}, {404, false}, {500, false}, {503, false}};
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/file%1").arg(c.status);
        // HTTP allows no body with 204, so that case gets an empty one and must still count as
        // success.
        server.answer(path, c.status, c.status == 204 ? QByteArray() : QByteArrayLiteral("body text"));
        auto got = HttpExchange(server.url(path), QByteArray(), QByteArray(), 5000);
        EXPECT_EQ(got.ok(), c.ok) << c.status;
        if (!got.ok()) {
            EXPECT_TRUE(got.message().contains(QStringLiteral("HTTP %1").arg(c.status)))
                << got.message().toStdString();
        }
    }
    // The status stays readable for the callers that read error answers themselves.
    auto raw = HttpRoundTrip(server.url(QStringLiteral("/file500")), QByteArray(), QByteArray(), 5000);
    ASSERT_TRUE(raw.ok());
    // The path still has its answer from the loop above. Here a 500 is a successful round trip,
    // while HttpExchange treats the same answer as a failure.
    EXPECT_EQ(raw.value().status, 500);
    EXPECT_EQ(raw.value().body, QByteArrayLiteral("body text"));
}

TEST(HttpExchangeTest, ASoapCallFailsOnAnErrorStatusUnlessTheServerSentItsFault)
{
    CannedServer server;
    const QString ns = QStringLiteral("urn:test");
    // The description names "/svc" as the service address, so the loop can vary the reply to the
    // call while the description stays good.
    server.answer(QStringLiteral("/svc?wsdl"), 200,
                  Soap::buildWsdl(QStringLiteral("svc"), ns, server.url(QStringLiteral("/svc")),
                                  {{QStringLiteral("m"), {QStringLiteral("a")}, {}}}));
    const QByteArray response =
        Soap::buildResponse(ns, QStringLiteral("m"), QStringLiteral("{\"result\":\"0\"}"));
    struct Case
    {
        int status;
        QByteArray body;
        bool ok;
        // Under status 500 the fault's own text is expected in place of "HTTP 500"; bodies that
        // are no fault are reported by their status.
        QString text; // the reply, or what the failure says
    } cases[] = {
        {200, response, true, QStringLiteral("{\"result\":\"0\"}")},
        {500, Soap::buildFault(QStringLiteral("soapenv:Server"), QStringLiteral("方法不存在")), false,
         QStringLiteral("方法不存在")},
        // An answer envelope under an error status is not an answer.
        {500, response, false, QStringLiteral("HTTP 500")},
        {500, QByteArrayLiteral("<html>Internal error</html>"), false, QStringLiteral("HTTP 500")},
        {502, QByteArrayLiteral("<html>Bad gateway</html>"), false, QStringLiteral("HTTP 502")},
        {404, response, false, QStringLiteral("HTTP 404")},
    };
    for (const Case& c : cases) {
        server.answer(QStringLiteral("/svc"), c.status, c.body);
        SoapClient client(5000);
        client.setWsdlLocation(server.url(QStringLiteral("/svc?wsdl")));
        auto got = client.call(QStringLiteral("m"), {{QStringLiteral("a"), QStringLiteral("1")}});
        ASSERT_EQ(got.ok(), c.ok) << c.status << " " << c.body.toStdString();
        EXPECT_TRUE((got.ok() ? got.value() : got.message()).contains(c.text))
            << (got.ok() ? got.value() : got.message()).toStdString();
    }
    // The cache is shared by all clients and would outlive this server, whose address it refers
    // to.
    SoapClient::clearDescriptionCache();
}

TEST(HttpExchangeTest, AServiceDescriptionUnderAnErrorStatusIsRefused)
{
    CannedServer server;
    server.answer(QStringLiteral("/svc?wsdl"), 500,
                  Soap::buildWsdl(QStringLiteral("svc"), QStringLiteral("urn:test"),
                                  server.url(QStringLiteral("/svc")), {{QStringLiteral("m"), {}, {}}}));
    // The call itself would succeed, so the failure can only come from the description, whose body
    // is well formed but arrives under status 500.
    server.answer(QStringLiteral("/svc"), 200,
                  Soap::buildResponse(QStringLiteral("urn:test"), QStringLiteral("m"), QStringLiteral("x")));
    SoapClient client(5000);
    client.setWsdlLocation(server.url(QStringLiteral("/svc?wsdl")));
    auto got = client.call(QStringLiteral("m"), {});
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.message().contains(QStringLiteral("HTTP 500"))) << got.message().toStdString();
    SoapClient::clearDescriptionCache();
}

} // namespace
