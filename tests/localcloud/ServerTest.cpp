/*
 * Checks the local cloud as its clients meet it: service descriptions, SOAP calls, faults, the
 * control endpoint, the command line and the program itself. Most tests talk to the instance the
 * fixture runs, over HTTP or directly through server(), and compare the replies with the shipped
 * demo shop. The options test parses argument lists without a server. The last test starts the
 * real executable on a free port, reads its address from the output and then calls it like any
 * other service.
 */
#include "LocalCloudFixture.h"

#include "CloudMethods.h"
#include "SoapClient.h"
#include "SoapEnvelope.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

using namespace DemoShopValues;

using ServerTest = LocalCloudTest;

// Names come back in document order. A WSDL lists its operations again under the binding, so just
// those inside portType are taken; otherwise each would appear twice. name() leaves out the
// namespace prefix, so "wsdl:portType" matches too. On malformed XML atEnd() turns true and the
// names read so far are returned.
QStringList portTypeOperations(const QByteArray& wsdl)
{
    QStringList names;
    QXmlStreamReader xml(wsdl);
    bool inPortType = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"portType")
            inPortType = true;
        else if (xml.isEndElement() && xml.name() == u"portType")
            inPortType = false;
        else if (inPortType && xml.isStartElement() && xml.name() == u"operation")
            names.append(xml.attributes().value(QStringLiteral("name")).toString());
    }
    return names;
}

// The description must give back the very address it was fetched from, prefix included, because a
// client sends its calls to the endpoint it reads there.
TEST_F(ServerTest, EveryServiceDescribesItsOwnMethodsAtTheAddressItWasAskedAt)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_instance->port());
    // Both paths lead to the same services, and each must describe itself under its own path.
    for (const QString& prefix :
         {QStringLiteral("/services/"), QStringLiteral("/VelmoraPlatform/services/")}) {
        for (const QString& service : CloudMethods::services()) {
            const QString endpoint = base + prefix + service;
            auto wsdl = HttpExchange(endpoint + QStringLiteral("?wsdl"), QByteArray(), QByteArray(), 5000);
            ASSERT_TRUE(wsdl.ok()) << endpoint.toStdString() << ": " << wsdl.message().toStdString();
            auto info = Soap::parseWsdl(wsdl.value());
            ASSERT_TRUE(info.ok()) << info.message().toStdString();
            EXPECT_EQ(info.value().endpoint, endpoint);
            EXPECT_EQ(info.value().ns, LocalCloud::DefaultNamespace);
            // Built in the order of CloudMethods::all(). The lists are compared whole, so a
            // missing, extra, doubled or reordered operation fails.
            QStringList expected;
            for (const CloudMethod& method : CloudMethods::all())
                if (method.service == service)
                    expected.append(method.name);
            EXPECT_EQ(portTypeOperations(wsdl.value()), expected) << service.toStdString();
        }
    }
    EXPECT_FALSE(HttpExchange(base + QStringLiteral("/services/noSuchService?wsdl"), QByteArray(),
                              QByteArray(), 5000));
}

// Compares the data with the shipped rows as JSON, so a changed character, type or row order
// anywhere on the way through SOAP shows up.
TEST_F(ServerTest, ACallRoundTripsThroughTheSoapClient)
{
    const QJsonObject reply = answer(QStringLiteral("zzflConfig"), standard());
    EXPECT_EQ(reply.value(QStringLiteral("result")).toString(), QStringLiteral("0"));
    EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("查询成功"));
    EXPECT_EQ(reply.value(QStringLiteral("data")).toArray(),
              ShippedDemoShop().config.value(QStringLiteral("zzflConfig")));
}

// Every case is put twice: straight to the server to see the status, then over HTTP to see what a
// client can read from the fault.
TEST_F(ServerTest, ARequestItCannotAnswerIsAFaultWithStatus500)
{
    const QString ns = LocalCloud::DefaultNamespace;
    // A complete, valid argument list for zzflConfig, so that in the cases using it the service or
    // the namespace is the sole reason for the refusal.
    const QList<Soap::Param> std4{{QStringLiteral("astrName"), App},
                                  {QStringLiteral("astrPwd"), App},
                                  {QStringLiteral("astrEnterpriseNo"), EnterpriseNo},
                                  {QStringLiteral("astrstoreCode"), StoreCode}};
    struct Case
    {
        const char* what;
        QString service;
        QByteArray body;
        // A piece of the fault's text. Where a method or namespace is wrong, the fault has to name
        // it.
        QString faultContains;
    } cases[] = {
        {"malformed envelope", QStringLiteral("configzzService"),
         QByteArrayLiteral("<soapenv:Envelope><oops>"), QStringLiteral("SOAP 报文")},
        {"empty body", QStringLiteral("configzzService"), QByteArray(), QStringLiteral("SOAP 报文")},
        {"unknown method", QStringLiteral("configzzService"),
         Soap::buildRequest(ns, QStringLiteral("noSuchMethod"), {}), QStringLiteral("noSuchMethod")},
        {"method of another service", QStringLiteral("storeService"),
         Soap::buildRequest(ns, QStringLiteral("zzflConfig"), std4), QStringLiteral("zzflConfig")},
        {"foreign namespace", QStringLiteral("configzzService"),
         Soap::buildRequest(QStringLiteral("urn:other"), QStringLiteral("zzflConfig"), std4),
         QStringLiteral("urn:other")},
    };
    for (const Case& c : cases) {
        const LocalCloudServer::Answer answered = server().answer(c.service, c.body);
        EXPECT_EQ(answered.status, 500) << c.what;
        // Over HTTP the client gets the fault's text, as from any failing web service.
        auto body = HttpRoundTrip(servicesUrl() + c.service, c.body, "text/xml; charset=utf-8", 5000);
        // The round trip itself succeeds despite status 500, since the body with the fault is
        // still wanted; the failure appears when the response is parsed.
        ASSERT_TRUE(body.ok()) << c.what << ": " << body.message().toStdString();
        auto parsed = Soap::parseResponse(body.value().body);
        ASSERT_FALSE(parsed.ok()) << c.what;
        EXPECT_TRUE(parsed.message().contains(c.faultContains))
            << c.what << ": " << parsed.message().toStdString();
    }
    // None of the refused requests may have been stored as an upload.
    EXPECT_TRUE(store().uploads().isEmpty());
}

// Settings posted to /control take effect on the running server, and each post builds on the state
// the one before it left.
TEST_F(ServerTest, TheControlEndpointMakesMethodsFailOrSlowWhileItRuns)
{
    const QString control = QStringLiteral("http://127.0.0.1:%1/control").arg(m_instance->port());
    auto post = [&](const QByteArray& json) { return HttpExchange(control, json, "application/json", 5000); };

    ASSERT_TRUE(post(R"({"fail":["zzflConfig"]})"));
    auto failed = call(QStringLiteral("zzflConfig"), standard());
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().contains(QStringLiteral("zzflConfig"))) << failed.message().toStdString();
    EXPECT_TRUE(call(QStringLiteral("dyjConfig"), standard()).ok()); // the others still answer

    // The reset is applied before the rest of the same message: afterwards the failing method is
    // gone but the new delay is set, as the state read below shows.
    ASSERT_TRUE(post(R"({"reset":true,"slow":{"zzflConfig":3000}})"));
    // The client gives up after 300 ms while the answer is held for 3000 ms, so this must end in a
    // timeout.
    auto late = call(QStringLiteral("zzflConfig"), standard(), 300);
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(late.message().contains(QStringLiteral("超时"))) << late.message().toStdString();

    // An exchange without a body reads the state instead of changing it.
    auto state = HttpExchange(control, QByteArray(), QByteArray(), 5000);
    ASSERT_TRUE(state.ok());
    // Compared byte for byte, which works because the JSON is compact and its keys are sorted.
    EXPECT_EQ(state.value(),
              QByteArrayLiteral(R"({"bookings":{},"fail":[],"failAfter":[],"slow":{"zzflConfig":3000}})"));

    ASSERT_TRUE(post(R"({"reset":true})"));
    // The limit of 2000 ms lies below the former delay of 3000 ms, so a success proves that the
    // delay is gone.
    EXPECT_TRUE(call(QStringLiteral("zzflConfig"), standard(), 2000).ok());
    EXPECT_FALSE(post("not json")); // refused with 400
}

// One request is left pending while another is made and answered; a server that slept through the
// delay would finish them in the order they came.
TEST_F(ServerTest, ASlowAnswerDoesNotHoldUpOtherCalls)
{
    server().setSlow(QStringLiteral("spConfig"), 1500);
    QList<Soap::Param> params;
    const QStringList names{QStringLiteral("astrName"), QStringLiteral("astrPwd"),
                            QStringLiteral("astrEnterpriseNo"), QStringLiteral("astrstoreCode")};
    // Pairs names and values by position, so the names must stand in the order in which standard()
    // lists its values.
    for (int i = 0; i < names.size(); ++i)
        params.append({names[i], standard()[i]});
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(servicesUrl() + QStringLiteral("configdlService")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // post() returns at once and leaves the reply open. A call through the fixture would wait for
    // the answer, and nothing could overlap.
    QNetworkReply* slow = manager.post(
        request, Soap::buildRequest(LocalCloud::DefaultNamespace, QStringLiteral("spConfig"), params));

    EXPECT_TRUE(call(QStringLiteral("dyjConfig"), standard()).ok());
    // Still open after the other call has come back, so that one did not queue behind it.
    EXPECT_FALSE(slow->isFinished());

    QEventLoop loop;
    QObject::connect(slow, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a bound, not a wait
    // finished is emitted once. Had the reply ended before the loop starts, the loop would sit out
    // the full 10 seconds.
    if (!slow->isFinished())
        loop.exec();
    ASSERT_TRUE(slow->isFinished());
    auto text = Soap::parseResponse(slow->readAll());
    ASSERT_TRUE(text.ok()) << text.message().toStdString();
    EXPECT_TRUE(text.value().contains(QStringLiteral("\"result\":\"0\"")));
    slow->deleteLater();
}

// Covers one line with every option set, one with nothing but the store folder, and a row of lines
// that must each be refused.
TEST(LocalCloudOptionsTest, TheCommandLineIsReadOrRefused)
{
    auto parsed = ParseLocalCloudOptions(
        {QStringLiteral("localcloud"),    QStringLiteral("--port"),       QStringLiteral("0"),
         QStringLiteral("--store"),       QStringLiteral("/tmp/x"),       QStringLiteral("--host"),
         QStringLiteral("0.0.0.0"),       QStringLiteral("--app-name"),   QStringLiteral("abc"),
         QStringLiteral("--namespace"),   QStringLiteral("urn:x"),        QStringLiteral("--slow"),
         QStringLiteral("spConfig=1500"), QStringLiteral("--slow"),       QStringLiteral("dlConfig=10"),
         QStringLiteral("--fail"),        QStringLiteral("connect"),      QStringLiteral("--demo"),
         QStringLiteral("/d.json"),       QStringLiteral("--scale-menu"), QStringLiteral("2000"),
         QStringLiteral("--initial-cashier-password"), QStringLiteral("111222")});
    ASSERT_TRUE(parsed.ok()) << parsed.message().toStdString();
    const LocalCloudOptions& o = parsed.value();
    // Port 0 is a valid value: the system then picks a free port.
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.storeDir, QStringLiteral("/tmp/x"));
    EXPECT_EQ(o.host, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(o.appName, QStringLiteral("abc"));
    EXPECT_EQ(o.ns, QStringLiteral("urn:x"));
    // --slow may be repeated; each "method=milliseconds" adds an entry instead of replacing the
    // one before.
    EXPECT_EQ(o.slowMs.value(QStringLiteral("spConfig")), 1500);
    EXPECT_EQ(o.slowMs.value(QStringLiteral("dlConfig")), 10);
    EXPECT_EQ(o.failing, QStringList{QStringLiteral("connect")});
    EXPECT_EQ(o.demoFile, QStringLiteral("/d.json"));
    EXPECT_EQ(o.scaleMenu, 2000);
    EXPECT_EQ(o.initialCashierPassword, QStringLiteral("111222"));

    // --store is the one option given here, so everything checked below is a default.
    auto defaults = ParseLocalCloudOptions(
        {QStringLiteral("localcloud"), QStringLiteral("--store"), QStringLiteral("d")});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults.value().port, LocalCloud::DefaultPort);
    EXPECT_EQ(defaults.value().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(defaults.value().appName, QStringLiteral("pel"));
    EXPECT_EQ(defaults.value().ns, LocalCloud::DefaultNamespace);
    EXPECT_EQ(defaults.value().initialCashierPassword, QStringLiteral("570938"));

    // The first line lacks --store. The others have it, so their refusal comes from what follows:
    // a port above 65535 or not a number, a delay without a value or with a word for one, a
    // negative menu size, an unknown option, a stray argument, a blank password.
    const QStringList refused[] = {
        {QStringLiteral("--port"), QStringLiteral("0")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--port"), QStringLiteral("x")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--slow"),
         QStringLiteral("spConfig")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--slow"),
         QStringLiteral("spConfig=soon")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--scale-menu"),
         QStringLiteral("-1")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--bogus")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("extra")},
        {QStringLiteral("--store"), QStringLiteral("d"), QStringLiteral("--initial-cashier-password"),
         QStringLiteral(" ")},
    };
    // The program name goes in front, since the parser expects the full argument list.
    for (const QStringList& arguments : refused)
        EXPECT_FALSE(ParseLocalCloudOptions(QStringList{QStringLiteral("localcloud")} + arguments).ok())
            << arguments.join(u' ').toStdString();
}

// The program as the tests of other subsystems and the demo shop start it.
TEST(LocalCloudProgramTest, ItPrintsItsAddressAndServesTheDemoShopBesideIt)
{
    // Declared before the process, so it is destroyed after it: even when an assertion ends the
    // test early, the program is stopped before its folder is removed.
    QTemporaryDir dir;
    QProcess program;
    // Started with a permissive umask, it still keeps what it creates to its owner.
    const mode_t umaskBefore = ::umask(022);
    // The child inherits the umask at this point, so the test can restore its own right
    // afterwards. With 022, new files would be readable by everyone unless the program itself
    // restricts them.
    program.start(QStringLiteral(LOCALCLOUD_PROGRAM),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--store"), dir.path(),
                   QStringLiteral("--fail"), QStringLiteral("spConfig")});
    ::umask(umaskBefore);
    // The match needs the closing newline, so a line that has arrived in part is not taken for the
    // whole address.
    static const QRegularExpression listening(
        QStringLiteral("^localcloud listening on http://127\\.0\\.0\\.1:(\\d+)/\n"));
    QString output;
    QRegularExpressionMatch match;
    QDeadlineTimer deadline(20000);
    // Output may come in pieces, so it is collected and matched again each time. The loop also
    // ends when the program exits or 20 seconds are over, and the assertion then shows what it
    // printed.
    while (!match.hasMatch() && !deadline.hasExpired() && program.state() != QProcess::NotRunning) {
        if (program.waitForReadyRead(int(deadline.remainingTime())))
            output += QString::fromUtf8(program.readAllStandardOutput());
        match = listening.match(output);
    }
    ASSERT_TRUE(match.hasMatch()) << output.toStdString() << program.readAllStandardError().toStdString();

    // Descriptions remembered from earlier tests must not be used for this program. They are
    // cleared again at the end, because this port is gone by then.
    SoapClient::clearDescriptionCache();
    SoapClient client(5000);
    client.setWsdlLocation(QStringLiteral("http://127.0.0.1:%1/VelmoraPlatform/services/configzzService?wsdl")
                               .arg(match.captured(1)));
    const QList<Soap::Param> params{{QStringLiteral("astrName"), App},
                                    {QStringLiteral("astrPwd"), App},
                                    {QStringLiteral("astrEnterpriseNo"), EnterpriseNo},
                                    {QStringLiteral("astrstoreCode"), StoreCode}};
    auto rows = client.call(QStringLiteral("zzflConfig"), params);
    ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
    EXPECT_TRUE(rows.value().contains(QStringLiteral("大厅")));
    // spConfig belongs to another service, so the client needs that one's description first,
    // fetched here under the shorter path.
    client.setWsdlLocation(
        QStringLiteral("http://127.0.0.1:%1/services/configdlService?wsdl").arg(match.captured(1)));
    EXPECT_FALSE(client.call(QStringLiteral("spConfig"), params).ok()); // --fail

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The names are collected so that the checks after the loop can prove it saw real entries; an
    // empty folder would pass the permission check unnoticed.
    QStringList created;
    // Hidden entries and subfolders are included, so side files of the database are covered as
    // well.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        created.append(entry.fileName());
        EXPECT_EQ(entry.permissions() & others, QFileDevice::Permissions()) << entry.filePath().toStdString();
    }
    EXPECT_TRUE(created.contains(QStringLiteral("localcloud.db"))) << created.join(u' ').toStdString();
    EXPECT_TRUE(created.contains(QStringLiteral("updates"))) << created.join(u' ').toStdString();

    program.kill();
    program.waitForFinished(5000);
    SoapClient::clearDescriptionCache();

    // A bad command line must end the program by itself, with exit code 2 and the option named on
    // the error output.
    QProcess refused;
    refused.start(QStringLiteral(LOCALCLOUD_PROGRAM), {QStringLiteral("--port"), QStringLiteral("x")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2);
    EXPECT_TRUE(refused.readAllStandardError().contains("--port"));
}

} // namespace
