#pragma once

// In place of the SOAP client component: reads a service's description at its WSDL location (once per address
// for the run), then posts RPC requests to the endpoint it names. Every call is bounded by a time-out, so a dead
// network never hangs the till. Blocking; usable on any thread.

#include "Result.h"
#include "SoapEnvelope.h"

#include <QString>

class SoapClient
{
public:
    explicit SoapClient(int timeoutMs = 30000);

    void setWsdlLocation(const QString& url) { m_wsdlLocation = url; }
    const QString& wsdlLocation() const { return m_wsdlLocation; }
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    int timeoutMs() const { return m_timeoutMs; }
    // The namespace used when the description names none.
    void setDefaultNamespace(const QString& ns) { m_defaultNs = ns; }

    // Calls the method; a failure (network, HTTP, time-out, fault, unreadable reply) carries its reason.
    ResultOf<QString> call(const QString& method, const QList<Soap::Param>& params);

    // Forgets the cached service descriptions (tests move the stand-in between ports).
    static void clearDescriptionCache();

private:
    ResultOf<Soap::ServiceInfo> describe();

    QString m_wsdlLocation;
    QString m_defaultNs;
    int m_timeoutMs;
};

// What a server answered.
struct HttpReply
{
    int status = 0; // the HTTP status; 0 for a scheme without one
    QString reason; // the status line's text
    QByteArray body;

    bool succeeded() const { return status == 0 || (status >= 200 && status <= 299); }
    // The failure text of a reply that did not succeed: it names the status.
    QString statusText() const;
};

// One blocking HTTP exchange (a GET when body is null, else a POST), bounded in time: whatever the server
// answered, with any status, or the reason no whole answer came.
ResultOf<HttpReply> HttpRoundTrip(const QString& url, const QByteArray& body, const QByteArray& contentType,
                                  int timeoutMs);
// The same, for a caller that wants data: the body of a 2xx reply; any other status is a failure naming it.
ResultOf<QByteArray> HttpExchange(const QString& url, const QByteArray& body, const QByteArray& contentType,
                                  int timeoutMs);
