/*
 * Writes and reads SOAP envelopes and WSDL descriptions with Qt's streaming XML classes. Each
 * builder fills its own byte array; the envelope builders put their content between startEnvelope
 * and endEnvelope, which must be called as a pair on one writer. The envelope parsers make one
 * forward pass: enterBody places the reader on the operation or Fault element, and the caller
 * reads on from there. Elements are matched by local name alone, so a peer may choose its own
 * prefixes. A stream error looks like the end of the input, which is why parsers ask hasError()
 * before they trust a result.
 */
#include "SoapEnvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Soap {
namespace {

const QString EnvNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString EncNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString WsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString HttpTransport = QStringLiteral("http://schemas.xmlsoap.org/soap/http");

// Leaves Envelope and Body open, so whatever the caller writes next lands inside Body until
// endEnvelope closes both.
void startEnvelope(QXmlStreamWriter& xml)
{
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Declared before the first element, these four namespaces land on Envelope. The xsd prefix
    // has to be in scope there because type values such as "xsd:int" are written as plain text,
    // which the writer does not resolve.
    xml.writeNamespace(EnvNs, QStringLiteral("soapenv"));
    xml.writeNamespace(XsdNs, QStringLiteral("xsd"));
    xml.writeNamespace(XsiNs, QStringLiteral("xsi"));
    xml.writeNamespace(EncNs, QStringLiteral("soapenc"));
    xml.writeStartElement(EnvNs, QStringLiteral("Envelope"));
    xml.writeStartElement(EnvNs, QStringLiteral("Body"));
}

void endEnvelope(QXmlStreamWriter& xml)
{
    xml.writeEndElement(); // Body
    xml.writeEndElement(); // Envelope
    xml.writeEndDocument();
}

// Moves the reader to the first element inside soapenv:Body; false when there is none.
bool enterBody(QXmlStreamReader& xml)
{
    // Each call goes to the next child of the current element, so continuing on Envelope descends
    // into it. With Envelope, Header, Body, the passes see Envelope, skip Header whole, then step
    // into Body.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Envelope")
            continue;
        if (xml.name() == u"Body")
            return xml.readNextStartElement();
        // Without the skip, the next pass would descend into a Header's own children instead of
        // moving to its sibling.
        xml.skipCurrentElement();
    }
    // Broken XML ends up here as well as a missing Body, so callers use hasError() to tell the two
    // apart.
    return false;
}

// The text of the current element, also when it is wrapped in CDATA or holds nothing.
QString elementText(QXmlStreamReader& xml)
{
    // The default mode raises an error on a nested element; this one joins the nested text
    // instead. The reader stops on the element's end tag, so a caller's loop over siblings can go
    // on.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

QString xmlError(const QXmlStreamReader& xml)
{
    return QStringLiteral("SOAP 报文无法解析：%1").arg(xml.errorString());
}

// The fault string of the Fault element the reader is on.
QString faultText(QXmlStreamReader& xml)
{
    // Other children, such as faultcode, are skipped. A missing or empty faultstring gives the
    // general text at the end, so the result is never empty.
    QString fault;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"faultstring")
            fault = elementText(xml);
        else
            xml.skipCurrentElement();
    }
    return fault.isEmpty() ? QStringLiteral("SOAP 服务返回错误") : fault;
}

} // namespace

// Parameters are written without a namespace and in list order: {"a", 5} becomes an element a of
// type xsd:int with the text 5.
QByteArray buildRequest(const QString& ns, const QString& method, const QList<Param>& params)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml);
    // The Body start tag is still open at this point, so the ns1 declaration lands on Body and
    // covers the operation element that follows.
    xml.writeNamespace(ns, QStringLiteral("ns1"));
    xml.writeStartElement(ns, method);
    xml.writeAttribute(EnvNs, QStringLiteral("encodingStyle"), EncNs);
    for (const Param& p : params) {
        xml.writeStartElement(p.name);
        // Only these two variant types are sent as xsd:int; a value of any other type, a double
        // for instance, goes out as its text typed xsd:string.
        const bool isInt = p.value.typeId() == QMetaType::Int || p.value.typeId() == QMetaType::LongLong;
        xml.writeAttribute(XsiNs, QStringLiteral("type"), isInt ? QStringLiteral("xsd:int") : QStringLiteral("xsd:string"));
        xml.writeCharacters(p.value.toString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    endEnvelope(xml);
    return out;
}

// Takes the operation's namespace and name from the first element in Body and its children as
// parameters. The declared types are not looked at, so integers arrive as text, and repeated names
// are all kept in order.
ResultOf<Request> parseRequest(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!enterBody(xml))
        return ResultOf<Request>::failure(xml.hasError() ? xmlError(xml) : QStringLiteral("SOAP 报文中没有操作"));
    Request request;
    request.ns = xml.namespaceUri().toString();
    request.method = xml.name().toString();
    while (xml.readNextStartElement()) {
        // Copied first, because name() is a view of the reader's current element and elementText
        // moves the reader on.
        const QString name = xml.name().toString();
        request.params.append({name, elementText(xml)});
    }
    // The loop stops in the same way at the operation's end tag and at broken XML. Without this
    // check a request cut short would pass as one with fewer parameters.
    if (xml.hasError())
        return ResultOf<Request>::failure(xmlError(xml));
    return request;
}

// For the method GetX, the text goes into GetXReturn inside GetXResponse, the same names buildWsdl
// declares for that operation.
QByteArray buildResponse(const QString& ns, const QString& method, const QString& returnText)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml);
    xml.writeNamespace(ns, QStringLiteral("ns1"));
    xml.writeStartElement(ns, method + QStringLiteral("Response"));
    xml.writeAttribute(EnvNs, QStringLiteral("encodingStyle"), EncNs);
    xml.writeStartElement(method + QStringLiteral("Return"));
    xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("xsd:string"));
    xml.writeCharacters(returnText);
    xml.writeEndElement();
    xml.writeEndElement();
    endEnvelope(xml);
    return out;
}

// The children carry no namespace, and faultText finds the faultstring again by its local name. A
// code with the soapenv prefix resolves, since Envelope declares it.
QByteArray buildFault(const QString& faultCode, const QString& faultString)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml);
    xml.writeStartElement(EnvNs, QStringLiteral("Fault"));
    xml.writeTextElement(QStringLiteral("faultcode"), faultCode);
    xml.writeTextElement(QStringLiteral("faultstring"), faultString);
    xml.writeEndElement();
    endEnvelope(xml);
    return out;
}

ResultOf<QString> parseResponse(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!enterBody(xml))
        return ResultOf<QString>::failure(xml.hasError() ? xmlError(xml) : QStringLiteral("SOAP 应答中没有内容"));
    // Has to come before the first child is read; otherwise a fault's faultcode would be returned
    // as if it were the method's result.
    if (xml.name() == u"Fault")
        return ResultOf<QString>::failure(faultText(xml));
    if (!xml.readNextStartElement()) // a response without a part returns the empty text
        return xml.hasError() ? ResultOf<QString>::failure(xmlError(xml)) : ResultOf<QString>(QString());
    // Later parts are not read: only the first child of the response element counts.
    const QString text = elementText(xml);
    if (xml.hasError())
        return ResultOf<QString>::failure(xmlError(xml));
    return text;
}

// An unreadable text or an empty Body also gives nothing, so a caller can try any reply body here
// without checking it first.
std::optional<QString> parseFault(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!enterBody(xml) || xml.name() != u"Fault")
        return std::nullopt;
    return faultText(xml);
}

// The sections refer to each other by name through the impl prefix, so the names must agree. For
// the service Shop they are port type Shop, binding ShopSoapBinding, service ShopService and port
// Shop.
QByteArray buildWsdl(const QString& service, const QString& ns, const QString& endpoint,
                     const QList<Operation>& operations)
{
    const QString binding = service + QStringLiteral("SoapBinding");
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(WsdlNs, QStringLiteral("wsdl"));
    xml.writeNamespace(WsdlSoapNs, QStringLiteral("wsdlsoap"));
    xml.writeNamespace(XsdNs, QStringLiteral("xsd"));
    xml.writeNamespace(ns, QStringLiteral("impl"));
    xml.writeStartElement(WsdlNs, QStringLiteral("definitions"));
    xml.writeAttribute(QStringLiteral("targetNamespace"), ns);
    for (const Operation& op : operations) {
        xml.writeStartElement(WsdlNs, QStringLiteral("message"));
        xml.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Request"));
        for (int i = 0; i < op.params.size(); ++i) {
            xml.writeStartElement(WsdlNs, QStringLiteral("part"));
            xml.writeAttribute(QStringLiteral("name"), op.params[i]);
            // The bounds test lets intParams be empty or shorter than params; parameters beyond
            // its end are declared as strings.
            const bool isInt = i < op.intParams.size() && op.intParams[i];
            xml.writeAttribute(QStringLiteral("type"), isInt ? QStringLiteral("xsd:int") : QStringLiteral("xsd:string"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(WsdlNs, QStringLiteral("message"));
        xml.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Response"));
        xml.writeStartElement(WsdlNs, QStringLiteral("part"));
        xml.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Return"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("xsd:string"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeStartElement(WsdlNs, QStringLiteral("portType"));
    xml.writeAttribute(QStringLiteral("name"), service);
    for (const Operation& op : operations) {
        xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
        xml.writeAttribute(QStringLiteral("name"), op.name);
        if (!op.params.isEmpty())
            xml.writeAttribute(QStringLiteral("parameterOrder"), op.params.join(u' '));
        // An empty element closes itself, and the attributes written next still belong to it. It
        // takes no writeEndElement; an extra one would close the operation around it.
        xml.writeEmptyElement(WsdlNs, QStringLiteral("input"));
        xml.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Request"));
        xml.writeAttribute(QStringLiteral("message"), QStringLiteral("impl:") + op.name + QStringLiteral("Request"));
        xml.writeEmptyElement(WsdlNs, QStringLiteral("output"));
        xml.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Response"));
        xml.writeAttribute(QStringLiteral("message"), QStringLiteral("impl:") + op.name + QStringLiteral("Response"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // RPC over HTTP, SOAP-encoded in the service namespace, with the empty action: the envelopes above.
    xml.writeStartElement(WsdlNs, QStringLiteral("binding"));
    xml.writeAttribute(QStringLiteral("name"), binding);
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("impl:") + service);
    // This second binding element is the SOAP extension inside the WSDL one; only the namespace
    // tells them apart.
    xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("binding"));
    xml.writeAttribute(QStringLiteral("style"), QStringLiteral("rpc"));
    xml.writeAttribute(QStringLiteral("transport"), HttpTransport);
    for (const Operation& op : operations) {
        xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
        xml.writeAttribute(QStringLiteral("name"), op.name);
        xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("operation"));
        xml.writeAttribute(QStringLiteral("soapAction"), QString());
        // Both directions have the same body settings. The first letter picks the suffix, so the
        // names repeat those of the port type: GetXRequest for input, GetXResponse for output.
        for (const char* direction : {"input", "output"}) {
            xml.writeStartElement(WsdlNs, QString::fromLatin1(direction));
            xml.writeAttribute(QStringLiteral("name"),
                               op.name + (direction[0] == 'i' ? QStringLiteral("Request") : QStringLiteral("Response")));
            xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("body"));
            xml.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
            xml.writeAttribute(QStringLiteral("encodingStyle"), EncNs);
            xml.writeAttribute(QStringLiteral("namespace"), ns);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(WsdlNs, QStringLiteral("service"));
    xml.writeAttribute(QStringLiteral("name"), service + QStringLiteral("Service"));
    xml.writeStartElement(WsdlNs, QStringLiteral("port"));
    xml.writeAttribute(QStringLiteral("name"), service);
    xml.writeAttribute(QStringLiteral("binding"), QStringLiteral("impl:") + binding);
    xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("address"));
    xml.writeAttribute(QStringLiteral("location"), endpoint);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement(); // definitions
    xml.writeEndDocument();
    return out;
}

// Scans every start element at any depth, since the address sits inside service and port. The
// first address with a location wins. A missing target namespace is no failure: ns stays empty and
// the caller must supply one.
ResultOf<ServiceInfo> parseWsdl(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    ServiceInfo info;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"definitions")
            info.ns = xml.attributes().value(QStringLiteral("targetNamespace")).toString();
        else if (xml.name() == u"address" && info.endpoint.isEmpty())
            info.endpoint = xml.attributes().value(QStringLiteral("location")).toString();
    }
    // Checked before the endpoint, because atEnd() is also true after an error and an address may
    // already have been found in a broken description.
    if (xml.hasError())
        return ResultOf<ServiceInfo>::failure(QStringLiteral("服务描述无法解析：%1").arg(xml.errorString()));
    if (info.endpoint.isEmpty())
        return ResultOf<ServiceInfo>::failure(QStringLiteral("服务描述中没有服务地址"));
    return info;
}

} // namespace Soap
