// One request and its reply as they travel: the request as the front desk's client writes it, the reply as
// the stand-in writes it for the demo shop. The client side reads the same pair.

#include "LocalCloudFixture.h"

#include "SoapEnvelope.h"

#include <QFile>
#include <QJsonDocument>

namespace {

using namespace DemoShopValues;

using GoldenTest = LocalCloudTest;

// Returns an empty array when the file cannot be read. The tests assert that it is not empty
// first, so a missing file is reported as such and not as a mismatch.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(LOCALCLOUD_GOLDEN_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order matters: it decides the bytes of the request and the order of the parsed list.
const QList<Soap::Param> ZzflParams{{QStringLiteral("astrName"), App},
                                    {QStringLiteral("astrPwd"), App},
                                    {QStringLiteral("astrEnterpriseNo"), EnterpriseNo},
                                    {QStringLiteral("astrstoreCode"), StoreCode}};

TEST_F(GoldenTest, TheRequestIsWhatTheClientWritesAndTheServerReadsIt)
{
    const QByteArray request = golden("zzflConfig-request.xml");
    ASSERT_FALSE(request.isEmpty());
    // Compared byte for byte, so even a change in spacing or element order in the writer shows up.
    EXPECT_EQ(request,
              Soap::buildRequest(LocalCloud::DefaultNamespace, QStringLiteral("zzflConfig"), ZzflParams));
    auto parsed = Soap::parseRequest(request);
    ASSERT_TRUE(parsed.ok()) << parsed.message().toStdString();
    EXPECT_EQ(parsed.value().ns, LocalCloud::DefaultNamespace);
    EXPECT_EQ(parsed.value().method, QStringLiteral("zzflConfig"));
    // Parsing yields name and value pairs of text, so the typed parameters are brought into that
    // form before the comparison.
    QList<std::pair<QString, QString>> expected;
    for (const Soap::Param& p : ZzflParams)
        expected.append({p.name, p.value.toString()});
    EXPECT_EQ(parsed.value().params, expected);
}

TEST_F(GoldenTest, TheServerAnswersTheGoldenRequestWithTheGoldenResponse)
{
    const QByteArray response = golden("zzflConfig-response.xml");
    ASSERT_FALSE(response.isEmpty());
    const LocalCloudServer::Answer answered =
        server().answer(QStringLiteral("configzzService"), golden("zzflConfig-request.xml"));
    EXPECT_EQ(answered.status, 200);
    // The reply must also match to the byte, which requires the server to produce the same output
    // for the same request.
    EXPECT_EQ(answered.body, response);

    auto text = Soap::parseResponse(response);
    ASSERT_TRUE(text.ok()) << text.message().toStdString();
    // The envelope carries its payload as JSON text. Decoding it checks that the stored reply
    // still agrees with the shipped demo rows, and not just with the server's current output.
    const QJsonObject reply = QJsonDocument::fromJson(text.value().toUtf8()).object();
    EXPECT_EQ(reply.value(QStringLiteral("result")).toString(), QStringLiteral("0"));
    EXPECT_EQ(reply.value(QStringLiteral("data")).toArray(),
              ShippedDemoShop().config.value(QStringLiteral("zzflConfig")));
}

} // namespace
