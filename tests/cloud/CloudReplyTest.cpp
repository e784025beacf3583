/*
 * Checks the text layer between the till and the cloud: JSON replies become a result, a message
 * and data, values become text, rows become quoted documents, and calls travel in SOAP envelopes.
 * The reply and envelope tests are text in and text out. The debug log tests each set up their own
 * ProgramFolder, because the log is written only once a debug directory exists there. The last
 * test joins the two layers: the golden response is unwrapped by the envelope parser and its inner
 * text is then read as a cloud reply.
 */
#include "ConfigDownload.h"
#include "SalesDocuments.h"
#include "SoapEnvelope.h"
#include "transferInfoService.h"

#include "GlobalVal.h"
#include "ProgramFolder.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A reply is readable when it is a JSON object that carries a result. A missing message is
// tolerated and gives empty text, but a missing result makes the whole reply unreadable, even if a
// message is there.
TEST(CloudReplyTest, ReadsTheReplyConvention)
{
    struct Case
    {
        const char* text;
        bool readable;
        const char* result;
        const char* message;
    } cases[] = {
        {R"({"result":"0","message":"查询成功","data":[]})", true, "0", "查询成功"},
        {R"({"result":0,"message":null})", true, "0", "null"}, // a number reads as text, null as "null"
        {R"({"result":5})", true, "5", ""},
        {R"({"message":"no result"})", false, "", ""},
        {R"([1,2])", false, "", ""},
        {"not json", false, "", ""},
        {"", false, "", ""},
        {"{}", false, "", ""},
        {R"({"result":01})", false, "", ""}, // no JSON number stays no JSON
    };
    for (const Case& c : cases) {
        const auto reply = ReadCloudReply(QString::fromUtf8(c.text));
        // A mismatch ends the test here, so the rows after it go unchecked. Rows that are rightly
        // unreadable pass this line and skip the comparison below.
        ASSERT_EQ(reply.has_value(), c.readable) << c.text;
        if (reply) {
            EXPECT_EQ(reply->result, QString::fromUtf8(c.result)) << c.text;
            EXPECT_EQ(reply->message, QString::fromUtf8(c.message)) << c.text;
        }
    }
    // A whole number loses its fraction point, so 28.0 gives 28, while 12.5 keeps its digit.
    EXPECT_EQ(CloudValueText(QJsonValue(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(CloudValueText(QJsonValue(28.0)), QStringLiteral("28"));
    EXPECT_EQ(CloudValueText(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
}

// A double holds whole numbers exactly only up to 9007199254740992, so 201507201234567891 and
// 9007199254740993 would both change if they passed through one. The digits must therefore reach
// the text straight from the reply.
TEST(CloudReplyTest, NumbersKeepEveryDigit)
{
    const auto reply = ReadCloudReply(QStringLiteral(
        R"({"result":0,"message":"ok","data":[201507201234567891,1234567890123.4567,12.50,-0.0,28,-12,1.5E3,)"
        R"("007","a\"1,2",[9007199254740993],true,null]})"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, QStringLiteral("0"));
    // Unquoted numbers are normalised without loss: 12.50 gives 12.5, -0.0 gives 0 and 1.5E3 gives
    // 1500. Quoted text is left alone, so 007 keeps its zeros, and the digits after the escaped
    // quote are not taken for a number. Inside a nested array the number comes back quoted.
    EXPECT_EQ(CloudTrimmedValues(reply->data),
              (QStringList{QStringLiteral("201507201234567891"), QStringLiteral("1234567890123.4567"),
                           QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("28"),
                           QStringLiteral("-12"), QStringLiteral("1500"), QStringLiteral("007"),
                           QStringLiteral("a\"1,2"), QStringLiteral("[\"9007199254740993\"]"),
                           QStringLiteral("true"), QStringLiteral("null")}));
    // Money read from such a text is exact.
    EXPECT_EQ(Currency::parse(CloudValueText(reply->data.toArray().at(1)))->units(), 12345678901234567);
    // This text breaks off after the data key, and a message that is a number is then not given,
    // although its digits are complete. The same message in a finished document is read.
    EXPECT_EQ(CloudMessageSoFar(QStringLiteral(R"({"message":201507201234567891,"data":)")), QString());
    EXPECT_EQ(CloudMessageSoFar(QStringLiteral(R"({"message":201507201234567891})")),
              QStringLiteral("201507201234567891"));
}

TEST(CloudReplyTest, YesNoToBoolText)
{
    // Each pair is the input and the expected text. Spaces are trimmed and leading zeros ignored,
    // so 01 counts as 1 and 00 as 0. Text that is neither yes nor no is passed on trimmed instead
    // of being forced to false.
    const std::pair<const char*, const char*> cases[] = {
        {"是", "true"}, {" 1 ", "true"}, {"01", "true"}, {"否", "false"}, {"0", "false"},
        {"00", "false"}, {"null", "false"}, {" maybe ", "maybe"}, {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // The starting text shows that the result is overwritten for each input, the empty one
        // included, which must give empty text and not leave the old value.
        QString result = QStringLiteral("unchanged");
        YesNoToBoolText(QString::fromUtf8(in), result);
        EXPECT_EQ(result, QString::fromUtf8(out)) << in;
    }
}

TEST(CloudReplyTest, DocumentsQuoteEveryValue)
{
    // The document is not strict JSON: its keys are bare and its values stand in single quotes. A
    // null string is written as an empty pair of quotes, so the row keeps its number of columns.
    EXPECT_EQ(CloudDocument({{QStringLiteral("55"), QStringLiteral("现金")}, {QStringLiteral("1"), QString()}}),
              QStringLiteral("{message:查询成功,result:0,data:[['55','现金'],['1','']]}"));
    // No rows still give a complete document with an empty data list.
    EXPECT_EQ(CloudDocument({}), QStringLiteral("{message:查询成功,result:0,data:[]}"));
    // A quote inside a value cannot end the value early.
    EXPECT_EQ(CloudDocument({{QStringLiteral("O'Neil\\")}}),
              QStringLiteral("{message:查询成功,result:0,data:[['O\\'Neil\\\\']]}"));
}

TEST(CloudReplyTest, TheDebugLogNeverHoldsASecret)
{
    ProgramFolder folder;
    folder.init();
    // This write comes before the debug directory exists and must leave no file behind.
    WriteCloudDebugLog(QStringLiteral("not written: no debug folder"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("debug/debug--xsmx.txt"))));
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    // The line mixes the notations a password can come in: quoted key and value, a bare key with a
    // single-quoted value, and a quoted key with a number.
    WriteCloudDebugLog(QStringLiteral(R"({"result":"0","loginName":"boss","password":"s3cret","BranchPwd":"x1",)"
                                      R"(data:['a'],loginPwd:'p2',"pwd":7})"));
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("debug/debug--xsmx.txt")));
    // The login name must survive. It proves that the line was written, without which the checks
    // for absent text would pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("boss")));
    // The last entry includes the colon so that another 7 somewhere in the log does not count as a
    // leak.
    for (const char* secret : {"s3cret", "x1", "p2", ":7"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret << " in " << log.toStdString();
}

TEST(CloudReplyTest, TheDebugLogMasksTheCardPasswordOfEveryMemberRow)
{
    ProgramFolder folder;
    folder.init();
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    // A member row has its values by position and no key names, so the password can be found only
    // by its index, 8.
    QStringList row(35, QStringLiteral("v"));
    row[8] = QStringLiteral("pw2468");
    const QString values = u'"' + row.join(QStringLiteral("\",\"")) + u'"';
    // A whole reply, and one cut short after the password; a row that ends before position 8 keeps its values.
    WriteCloudDebugLog(QStringLiteral(R"({"result":"0","data":[[)") + values + QStringLiteral("]]}"));
    // The cut keeps the six characters of the password plus the closing quote and the comma, which
    // makes 8. The row's end and the closing brackets are missing, so masking cannot depend on a
    // complete document.
    WriteCloudDebugLog(QStringLiteral("queryOnevipMember:[") + values.left(values.indexOf(u"pw2468") + 8));
    // This row has eight values, and its last one stands at index 7, just before the masked
    // position.
    WriteCloudDebugLog(QStringLiteral(R"({"data":[["01","a","b","c","d","e","f","kept"]]})"));
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("debug/debug--xsmx.txt")));
    EXPECT_FALSE(log.contains(QStringLiteral("pw2468"))) << log.toStdString();
    // One mask for the whole reply and one for the cut one. A third would mean that the short row
    // was masked too.
    EXPECT_EQ(log.count(QStringLiteral("\"***\"")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("kept")));
}

TEST(SoapEnvelopeTest, RequestAndResponseRoundTrip)
{
    // The angle brackets and the ampersand must be escaped on the way out and restored on the way
    // in, and the Chinese text must survive the encoding. The number is sent typed as an int.
    const QByteArray request = Soap::buildRequest(QStringLiteral("urn:test"), QStringLiteral("enterPriseregister"),
                                                  {{QStringLiteral("loginName"), QStringLiteral("店长 <&>")},
                                                   {QStringLiteral("verifyCode"), 123456}});
    EXPECT_TRUE(request.contains("xsi:type=\"xsd:int\">123456<"));
    auto parsed = Soap::parseRequest(request);
    ASSERT_TRUE(parsed.ok()) << parsed.message().toStdString();
    EXPECT_EQ(parsed.value().method, QStringLiteral("enterPriseregister"));
    EXPECT_EQ(parsed.value().ns, QStringLiteral("urn:test"));
    ASSERT_EQ(parsed.value().params.size(), 2);
    EXPECT_EQ(parsed.value().params[0].second, QStringLiteral("店长 <&>"));

    auto text = Soap::parseResponse(Soap::buildResponse(QStringLiteral("urn:test"), QStringLiteral("m"),
                                                        QStringLiteral(R"({"result":"0"})")));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), QStringLiteral(R"({"result":"0"})"));
    // A fault is a failure whose message is the fault's own text, so a caller can show it.
    auto fault = Soap::parseResponse(Soap::buildFault(QStringLiteral("soap:Server"), QStringLiteral("方法不存在")));
    ASSERT_FALSE(fault.ok());
    EXPECT_EQ(fault.message(), QStringLiteral("方法不存在"));
    // An HTML error page in place of an envelope is a failure too, not an empty answer.
    EXPECT_FALSE(Soap::parseResponse("<html>502 Bad Gateway</html>").ok());
}

} // namespace

namespace {

// Gives empty bytes when the file cannot be opened, so a missing golden file shows up as a failed
// comparison.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(PELLAGO_GOLDEN_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same files the stand-in is tested against.
TEST(SoapEnvelopeTest, TheClientWritesAndReadsTheGoldenEnvelopes)
{
    const CloudMethod* method = CloudMethods::find(QStringLiteral("zzflConfig"));
    ASSERT_NE(method, nullptr);
    const QStringList values = {QStringLiteral("pel"), QStringLiteral("pel"), QStringLiteral("13800138000"),
                                QStringLiteral("8800001")};
    // The parameter names come from the method's own table and are paired with the values by
    // position, so a changed order there breaks the comparison below.
    QList<Soap::Param> params;
    for (int i = 0; i < values.size(); ++i)
        params.append({method->params[i], values[i]});
    // The comparison is byte for byte, so spacing and the order of attributes in the envelope
    // count as well.
    EXPECT_EQ(Soap::buildRequest(QStringLiteral("urn:VelmoraPlatform"), method->name, params),
              golden("zzflConfig-request.xml"));

    auto text = Soap::parseResponse(golden("zzflConfig-response.xml"));
    ASSERT_TRUE(text.ok()) << text.message().toStdString();
    const auto reply = ReadCloudReply(text.value());
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->succeeded());
    EXPECT_EQ(reply->data.toArray().size(), 3);
}

} // namespace
