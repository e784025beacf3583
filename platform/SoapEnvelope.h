#pragma once

// SOAP 1.1 RPC envelopes as the cloud services speak them: the operation element in the service namespace, one
// part per parameter in the declared order, string parts typed xsd:string and integers xsd:int, UTF-8.

#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace Soap {

struct Param
{
    QString name;
    QVariant value; // QString, or int for an xsd:int part
};

struct Request
{
    QString ns;
    QString method;
    QList<std::pair<QString, QString>> params; // name, text, in order
};

QByteArray buildRequest(const QString& ns, const QString& method, const QList<Param>& params);
ResultOf<Request> parseRequest(const QByteArray& xml);

QByteArray buildResponse(const QString& ns, const QString& method, const QString& returnText);
QByteArray buildFault(const QString& faultCode, const QString& faultString);
// The text of the first part of the operation's response element, whatever its name; a fault becomes a failure
// with its fault string.
ResultOf<QString> parseResponse(const QByteArray& xml);
// The fault string when xml is a fault envelope; nothing for any other text.
std::optional<QString> parseFault(const QByteArray& xml);

// A WSDL 1.1 service description: a message pair per operation, the port type, an RPC/encoded SOAP binding over
// HTTP in the target namespace (the envelopes above), and the service whose port names it at the endpoint.
struct Operation
{
    QString name;
    QStringList params;
    QList<bool> intParams; // parallel to params; empty means all strings
};
QByteArray buildWsdl(const QString& service, const QString& ns, const QString& endpoint,
                     const QList<Operation>& operations);
struct ServiceInfo
{
    QString endpoint;
    QString ns;
};
ResultOf<ServiceInfo> parseWsdl(const QByteArray& wsdl);

} // namespace Soap
