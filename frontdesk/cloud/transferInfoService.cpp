/*
 * Sends calls to the cloud's SOAP services and reads their JSON replies. The Call and Query
 * functions collect the values for a method and pass them through callInto to
 * TTransferInfoService, which checks them against the CloudMethods table and sends them; the
 * reply, or the reason of a failure, lands in aResult. ReadCloudReply turns such a text into a
 * CloudReply whose long numbers keep their digits. Account values mostly come from process-wide
 * globals read at each call, and some functions leave their last error in GstrLastMessage. The
 * masking at the end blanks passwords before a text is logged.
 */
#include "transferInfoService.h"

#include "GlobalVal.h"
#include "untPublicConst.h"
#include "wnCommon.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

CloudContext CloudContext::current()
{
    // Takes a snapshot: a setting or global changed later shows only in a context made after the
    // change.
    CloudContext context;
    context.servicesUrl = InstallSettings::servicesUrl();
    context.companyServicesUrl = InstallSettings::companyServicesUrl();
    context.appValue = InstallSettings::cloudAppValue();
    context.ns = InstallSettings::cloudNamespace();
    context.timeoutMs = InstallSettings::cloudTimeoutMs();
    context.appName = GstrAppName;
    context.appPwd = GstrAppPwd;
    context.enterpriseNo = GstrEnterpriseNo;
    context.storeCode = GstrStoreCode;
    context.branchName = GstrCloudBranchName;
    context.branchPwd = GstrCloudBranchPwd;
    return context;
}

QString CloudContext::wsdlUrl(const QString& service) const
{
    // configGetCompanyService alone uses the company address. The parts are joined as they are, so
    // both base addresses have to bring their own closing slash.
    return (service == u"configGetCompanyService" ? companyServicesUrl : servicesUrl) + service + QStringLiteral("?wsdl");
}

TTransferInfoService::TTransferInfoService() : TTransferInfoService(CloudContext::current()) {}

TTransferInfoService::TTransferInfoService(const CloudContext& context) : m_client(context.timeoutMs)
{
    // Only the timeout and the namespace are taken from the context; address and account values
    // come with each call.
    m_client.setDefaultNamespace(context.ns);
}

ResultOf<QString> TTransferInfoService::invoke(const QString& method, const QStringList& values)
{
    const CloudMethod* definition = CloudMethods::find(method);
    // A wrong number of values is refused with the same text as an unknown method. The loop below
    // indexes params and intParams by the position of a value, so both lists have to be as long as
    // values.
    if (!definition || definition->params.size() != values.size())
        return ResultOf<QString>::failure(QStringLiteral("云服务没有方法 %1").arg(method));
    QList<Soap::Param> params;
    for (int i = 0; i < values.size(); ++i) {
        if (definition->intParams[i]) {
            bool ok = false;
            // Integer parameters fall back to 0 for text that is no number, empty text included: "
            // 12 " is sent as 12, "12a" as 0.
            const int number = values[i].trimmed().toInt(&ok);
            params.append({definition->params[i], ok ? number : 0});
        } else {
            params.append({definition->params[i], values[i]});
        }
    }
    return m_client.call(method, params);
}

ResultOf<QString> TTransferInfoService::call(const QString& wsdlUrl, const QString& method, const QStringList& values)
{
    // The client keeps the address, so it is set before every invoke; one service object can thus
    // serve different addresses in turn.
    m_client.setWsdlLocation(wsdlUrl);
    return invoke(method, values);
}

const QStringList& ServerMethodNames()
{
    // CallTransferService sends only methods named here. A new method needs its entry in this list
    // as well as in CloudMethods.
    static const QStringList names = {
        QStringLiteral("zzflConfig"),        QStringLiteral("dyjConfig"),          QStringLiteral("zzdyjConfig"),
        QStringLiteral("ywyConfig"),         QStringLiteral("tclyConfig"),         QStringLiteral("zzglConfig"),
        QStringLiteral("tcConfig"),          QStringLiteral("skyConfig"),          QStringLiteral("kwConfig"),
        QStringLiteral("jsxmConfig"),        QStringLiteral("fwyConfig"),          QStringLiteral("spConfig"),
        QStringLiteral("dlConfig"),          QStringLiteral("unitConfig"),         QStringLiteral("czspConfig"),
        QStringLiteral("queryAllvipMember"), QStringLiteral("queryOnevipMember"),  QStringLiteral("queryAllUpgradeRule"),
        QStringLiteral("queryAllVipType"),   QStringLiteral("fkfsConfig"),         QStringLiteral("tcnrConfig"),
        QStringLiteral("systemInfo"),        QStringLiteral("ordermachineInfo"),   QStringLiteral("webServ"),
        QStringLiteral("workstationInfo"),   QStringLiteral("storeDetailData"),    QStringLiteral("storeDetailDataDelete"),
        QStringLiteral("storePayData"),      QStringLiteral("storePayDataDelete"), QStringLiteral("queryAllUser"),
        QStringLiteral("queryAllOperate"),   QStringLiteral("appOperateService"),
    };
    return names;
}

QString ServiceWsdlUrl(const QString& service) { return CloudContext::current().wsdlUrl(service); }

// Both texts are taken by fixed position, so the order of GMessageTexts must not change.
QString CloudConnectFailedText() { return GMessageTexts[2]; }
QString CloudBadDataText() { return GMessageTexts[1]; }

QString CloudValueText(const QJsonValue& value)
{
    // A JSON null becomes the word null, while an undefined value, such as a member the object
    // lacks, falls to the default branch and gives empty text.
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Replies parsed in this unit carry plain numbers as strings already, so from them only
    // numbers with an exponent get here: 1.5e3 gives 1500.
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == double(qint64(d)) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

namespace {

bool isDigit(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept digits of other scripts, which JSON does
    // not allow.
    return c >= u'0' && c <= u'9';
}

// A JSON number without exponent: -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool isPlainNumber(QStringView token)
{
    qsizetype i = token.startsWith(u'-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < token.size() && isDigit(token[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    // A lone minus and 007 are no JSON numbers. They stay unquoted, so the JSON parser refuses the
    // reply instead of reading them as text.
    if (intDigits == 0 || (intDigits > 1 && token[intStart] == u'0'))
        return false;
    if (i == token.size())
        return true;
    if (token[i] != u'.' || i + 1 == token.size())
        return false;
    for (++i; i < token.size(); ++i)
        if (!isDigit(token[i]))
            return false;
    return true;
}

// The same value in its shortest plain form: no trailing zeros of the fraction, every other digit kept.
QString shortestDecimal(QStringView token)
{
    QString text = token.toString();
    // Zeros are cut only behind a decimal point, so 100 stays 100. 12.50 gives 12.5, 12.00 gives
    // 12, and -0.0 gives -0 first and then 0.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == u"-0" ? QStringLiteral("0") : text;
}

// The reply with every number written without exponent turned into a string of its digits: QJsonValue keeps a
// number only as a double, which holds 15 digits, and order and card numbers are longer. Numbers with an
// exponent, and anything that is no JSON number, stay as they are.
QByteArray numbersAsText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    bool inString = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (inString) {
            out += c;
            // A backslash is copied together with the character after it, so an escaped quote does
            // not end the string. Were it to, digits inside the text would be taken for numbers
            // and quoted.
            if (c == u'\\' && i + 1 < text.size()) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            inString = c != u'"';
            ++i;
            continue;
        }
        if (c == u'-' || isDigit(c)) {
            qsizetype end = i + 1;
            // The run takes in signs, point and exponent so that a number is judged whole:
            // 12345678901234567890 becomes a string of the same 20 digits, 1.50 becomes "1.5", and
            // 1e5 stays bare. Stopping at the e would quote the 1 alone and break the JSON.
            while (end < text.size() && (isDigit(text[end]) || QStringView(u"+-.eE").contains(text[end])))
                ++end;
            const QStringView token = QStringView(text).mid(i, end - i);
            if (isPlainNumber(token))
                out += u'"' + shortestDecimal(token) + u'"';
            else
                out += token;
            i = end;
            continue;
        }
        inString = c == u'"';
        out += c;
        ++i;
    }
    return out.toUtf8();
}

// Every reply is read through here, so that its numbers keep their digits.
QJsonDocument parseCloudJson(const QString& text, QJsonParseError* error = nullptr)
{
    return QJsonDocument::fromJson(numbersAsText(text), error);
}

} // namespace

QString CloudMessageSoFar(const QString& text)
{
    // Unlike ReadCloudReply this asks for no result member: any JSON object with a message will
    // do, and other text gives an empty string.
    const QJsonDocument document = parseCloudJson(text);
    if (!document.isObject() || !document.object().contains(QStringLiteral("message")))
        return QString();
    return CloudValueText(document.object().value(QStringLiteral("message")));
}

QStringList CloudTrimmedValues(const QJsonValue& data)
{
    // Anything but an array gives an empty list, so a caller's size test covers that case too.
    // Nulls stay in place as the word null and nested lists as compact JSON, so positions do not
    // shift.
    QStringList values;
    for (const QJsonValue& value : data.toArray())
        values.append(CloudValueText(value).trimmed());
    return values;
}

QString CloudReply::member(const QString& name) const { return CloudValueText(object.value(name)); }

std::optional<CloudReply> ReadCloudReply(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = parseCloudJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The result member is what makes an object a reply. A missing message becomes empty text, and
    // a missing data stays an undefined value, whose toArray is empty.
    if (!object.contains(QStringLiteral("result")))
        return std::nullopt;
    CloudReply reply;
    reply.object = object;
    reply.result = CloudValueText(object.value(QStringLiteral("result")));
    reply.message = object.contains(QStringLiteral("message")) ? CloudValueText(object.value(QStringLiteral("message")))
                                                               : QString();
    reply.data = object.value(QStringLiteral("data"));
    return reply;
}

// The order is part of the calls: these four come first, further values are appended behind them,
// and CallTransferUploadWith takes the first two by position.
QStringList StandardCloudArguments() { return {GstrAppName, GstrAppPwd, GstrEnterpriseNo, GstrStoreCode}; }

namespace {

// Runs one call; on failure its reason becomes the reply text.
bool callInto(TTransferInfoService& rio, const QString& url, const QString& method, const QStringList& values,
              QString& aResult)
{
    auto reply = rio.call(url, method, values);
    aResult = reply.ok() ? reply.value() : reply.message();
    return reply.ok();
}

} // namespace

bool CallTransferService(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod, QString& aResult)
{
    aResult.clear();
    GstrLastMessage.clear();
    static const QStringList uploads = {QStringLiteral("storeDetailData"), QStringLiteral("storeDetailDataDelete"),
                                        QStringLiteral("storePayData"), QStringLiteral("storePayDataDelete")};
    // Names outside the list, and the uploads, whose data this function has no arguments for,
    // return true with an empty aResult and no call made.
    if (!ServerMethodNames().contains(aMethod) || uploads.contains(aMethod))
        return true;
    QStringList values = StandardCloudArguments();
    // This method takes three more values, read from globals that have to be set before the call.
    if (aMethod == u"queryOnevipMember")
        values << GstrVipCardNo << GstrVipNo << GstrVipPhone;
    if (!callInto(rio, aWsdlUrl, aMethod, values, aResult)) {
        GstrLastMessage = aResult;
        return false;
    }
    // An empty JSON object counts as no answer: the return is false, but GstrLastMessage stays
    // empty, as no call failed.
    return aResult != u"{}";
}

bool CallTransferUploadWith(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                            const QStringList& aStandardArguments, const QString& aData1, const QString& aData2,
                            QString& aResult)
{
    aResult.clear();
    // The account values come from the caller and no global is written here. value() gives empty
    // text where the list is too short.
    const QString appName = aStandardArguments.value(0);
    const QString appPwd = aStandardArguments.value(1);
    QStringList values;
    // Each method has its own set of values: detail data sends both texts, pay data only aData1,
    // fkfsConfig neither. The counts have to match the CloudMethods table, or invoke refuses the
    // call.
    if (aMethod == u"storeDetailData")
        values = {appName, appPwd, aData1, aData2};
    else if (aMethod == u"storePayData")
        values = {appName, appPwd, aData1};
    else if (aMethod == u"fkfsConfig")
        values = aStandardArguments;
    else
        return true;
    return callInto(rio, aWsdlUrl, aMethod, values, aResult);
}

QString BackendStatusText(bool reached)
{
    return reached ? QStringLiteral("后台访问正常") : QStringLiteral("无法访问后台");
}

bool CallTransferUpload(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                        const QString& aData1, const QString& aData2, QString& aResult)
{
    GstrLastMessage.clear();
    static const QStringList dispatched = {QStringLiteral("storeDetailData"), QStringLiteral("storePayData"),
                                           QStringLiteral("fkfsConfig")};
    // Tested here although CallTransferUploadWith tests again: it returns true for a method it
    // does not send, and the status below would then report a backend that was never contacted.
    if (!dispatched.contains(aMethod)) {
        aResult.clear();
        return true;
    }
    const bool ok = CallTransferUploadWith(rio, aWsdlUrl, aMethod, StandardCloudArguments(), aData1, aData2, aResult);
    // Only the outcome of the call counts. A reply in which the cloud refuses the data still means
    // that the backend was reached.
    GstrBackendStatus = BackendStatusText(ok);
    if (!ok)
        GstrLastMessage = aResult;
    return ok;
}

bool CallTransferDelete(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                        const QString& aData, QString& aResult)
{
    aResult.clear();
    GstrLastMessage.clear();
    QStringList values;
    // The data deletions send name and password without enterprise and store; fkfsConfig sends the
    // standard four and ignores aData.
    if (aMethod == u"storeDetailDataDelete" || aMethod == u"storePayDataDelete")
        values = {GstrAppName, GstrAppPwd, aData};
    else if (aMethod == u"fkfsConfig")
        values = StandardCloudArguments();
    else
        return true;
    // Unlike CallTransferUpload, this leaves GstrBackendStatus as it is.
    const bool ok = callInto(rio, aWsdlUrl, aMethod, values, aResult);
    if (!ok)
        GstrLastMessage = aResult;
    return ok;
}

bool CallUpdateVipMemberState(TTransferInfoService& rio, const QString& aWsdlUrl, const QString&,
                              const QString& aVipNo, const QString& aCardNo, const QString& aState,
                              const QString& aStoreCode, QString& aResult)
{
    // The method is fixed, so the unnamed third argument has no effect. The store goes last, as
    // aStoreCode, instead of the global one in fourth place, which is why StandardCloudArguments
    // is not used. A failure is told by aResult alone.
    aResult.clear();
    return callInto(rio, aWsdlUrl, QStringLiteral("updateVipMemberState"),
                    {GstrAppName, GstrAppPwd, GstrEnterpriseNo, aVipNo, aCardNo, aState, aStoreCode}, aResult);
}

bool QueryOneVipMember(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo,
                       const QString& aPhone, QString& aResult)
{
    // The search values are arguments here, whereas CallTransferService reads them from globals
    // for the same method; the address is looked up too.
    aResult.clear();
    return callInto(rio, ServiceWsdlUrl(QStringLiteral("vipInfoService")), QStringLiteral("queryOnevipMember"),
                    StandardCloudArguments() << aCardNo << aVipNo << aPhone, aResult);
}

bool QueryOneVipMemberNew(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo,
                          const QString& aPersonID, QString& aResult)
{
    // Goes to the same service as QueryOneVipMember, with aPersonID in the last place instead of
    // the phone.
    aResult.clear();
    return callInto(rio, ServiceWsdlUrl(QStringLiteral("vipInfoService")), QStringLiteral("queryOnevipMemberNew"),
                    StandardCloudArguments() << aCardNo << aVipNo << aPersonID, aResult);
}

namespace {

// One list of the text: where each of its values starts and ends, and whether it is a plain value.
struct ScannedList
{
    // Half-open ranges of offsets into the scanned text; plain runs parallel to them, one flag for
    // each value.
    QList<std::pair<qsizetype, qsizetype>> values;
    QList<bool> plain;
    // Start of the value being scanned, -1 while none is open.
    qsizetype valueStart = -1;
};

void closeValue(ScannedList& list, const QString& text, qsizetype end)
{
    if (list.valueStart < 0)
        return;
    qsizetype start = list.valueStart;
    while (start < end && text[start].isSpace())
        ++start;
    qsizetype stop = end;
    while (stop > start && text[stop - 1].isSpace())
        --stop;
    // An empty value is recorded as well, so those behind it keep their positions: in [a,,b] the b
    // is value 2. It is not plain, nor is a value that opens a list or an object.
    list.values.append({start, stop});
    list.plain.append(start < stop && text[start] != u'[' && text[start] != u'{');
    list.valueStart = -1;
}

} // namespace

QString MaskedMemberRows(const QString& text, int minValues)
{
    // Counted from 0, the place of strPassword in a member row as TVipMemberData lists it. The
    // text is scanned for brackets, quotes and commas rather than parsed, so that one cut short,
    // which no JSON parser would accept, is handled too.
    constexpr int PasswordAt = 8;
    // Containers open at each point: a list is scanned for its values, an object only for its end.
    struct Open
    {
        bool isList;
        ScannedList list;
    };
    // A stack of the containers around the current character, the innermost last; lists collects
    // those already ended.
    QList<Open> open;
    QList<ScannedList> lists;
    // The quote character that opened the current string, null outside strings. Brackets and
    // commas within a string therefore do not count as structure.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'[' || c == u'{') {
            open.append({c == u'[', ScannedList{}});
            if (c == u'[')
                open.last().list.valueStart = i + 1;
        } else if ((c == u']' || c == u'}') && !open.isEmpty()) {
            // A closing bracket ends the innermost container, whichever kind either of them is.
            Open done = open.takeLast();
            if (done.isList) {
                closeValue(done.list, text, i);
                lists.append(done.list);
            }
        } else if (c == u',' && !open.isEmpty() && open.last().isList) {
            // A comma counts for the innermost container only, and only if that is a list: in
            // [1,[2,3],4] the outer list gets three values, the second being [2,3].
            closeValue(open.last().list, text, i);
            open.last().list.valueStart = i + 1;
        }
    }
    // A text cut short still masks the rows it holds.
    while (!open.isEmpty()) {
        Open done = open.takeLast();
        if (done.isList) {
            // The unfinished last value runs to the end of the text, so a password broken off in
            // the middle is masked as well.
            closeValue(done.list, text, text.size());
            lists.append(done.list);
        }
    }
    // A list is masked if it has at least minValues values, reaches position 8 and holds a plain
    // value there. Nested lists are judged on their own, as each has its own entry in lists.
    QList<std::pair<qsizetype, qsizetype>> masks;
    for (const ScannedList& list : lists)
        if (list.values.size() >= minValues && list.values.size() > PasswordAt && list.plain[PasswordAt])
            masks.append(list.values[PasswordAt]);
    // Inner lists end before the outer ones, so the ranges are not gathered in text order. Sorted
    // and then replaced from last to first, they stay valid, because a replacement shifts only the
    // text behind it.
    std::sort(masks.begin(), masks.end());
    QString out = text;
    for (auto it = masks.crbegin(); it != masks.crend(); ++it) {
        // A quoted value keeps its own kind of quote; a bare one, such as 123456, becomes "***" in
        // double quotes.
        const QChar first = text[it->first];
        const QString quoted = (first == u'"' || first == u'\'') ? first + QStringLiteral("***") + first
                                                                 : QStringLiteral("\"***\"");
        out.replace(it->first, it->second - it->first, quoted);
    }
    return out;
}

void WriteCloudDebugLog(const QString& aText)
{
    // The log is written only while GstrDebugDir names an existing directory; otherwise the text
    // is dropped.
    if (GstrDebugDir.isEmpty() || !QDir(GstrDebugDir).exists())
        return;
    // Replies can carry passwords and card secrets: their values never reach the log.
    static const QRegularExpression secret(
        QStringLiteral("(\"?[A-Za-z_]*(?:pwd|password|secret)[A-Za-z_]*\"?\\s*:\\s*)(\"[^\"]*\"|'[^']*'|[^,}\\]]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // A member row cut short is still a member row: every row that reaches position 8 is masked there.
    QString text = MaskedMemberRows(aText);
    // Masks by name what masking by position cannot find: "appPwd":"x" becomes "appPwd":"***", the
    // first group keeping the key and its colon.
    text.replace(secret, QStringLiteral("\\1\"***\""));
    // The name is joined on directly, so GstrDebugDir has to end with its separator.
    AppendTextLog(GstrDebugDir + QStringLiteral("debug--xsmx.txt"), text);
}
