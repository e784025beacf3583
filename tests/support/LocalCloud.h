#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The cloud stand-in as a process of its own on a free loopback port, with a fresh store.
class LocalCloud
{
public:
    explicit LocalCloud(const QStringList& extraArguments = {});
    ~LocalCloud();

    bool running() const { return m_port > 0; }
    // Ends the stand-in; its port then refuses connections.
    void stop();
    int port() const { return m_port; }
    QString servicesUrl() const; // ends in "/services/"
    // Changes the stand-in's behaviour while it runs (slow or failing methods).
    bool control(const QByteArray& json) const;
    QString storeDir() const { return m_store.path(); }
    QString output() const { return m_output; }
    // Waits until the stand-in's output (its log) holds the text; false when it did not come in time.
    bool waitForOutput(const QString& text, int timeoutMs = 5000);

    // Points the front desk at this stand-in, with the demo shop's credentials.
    void useAsCloud(int timeoutMs = 5000) const;

    // Makes the maker's signing key in keyFile for a stand-in started with --signing-key; gives the public key
    // (base64), empty when it could not be made.
    static QString makeSigningKey(const QString& keyFile);

private:
    QTemporaryDir m_store;
    QProcess m_process;
    int m_port = 0;
    mutable QString m_output;
};
