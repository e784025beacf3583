#pragma once

// The stand-in's answers: one handler per web method, found by the method's name. A handler gets the
// request's parts by name and the store, and returns the JSON object the method's reply text holds. New
// services are new rows in the table.

#include "LocalCloudStore.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The parts of one request, by name.
class CallArgs
{
public:
    CallArgs() = default;
    explicit CallArgs(QList<std::pair<QString, QString>> parts) : m_parts(std::move(parts)) {}
    // The text of the part, empty when the request has no such part.
    QString value(const QString& name) const;
    QString operator[](const char* name) const { return value(QString::fromLatin1(name)); }

private:
    QList<std::pair<QString, QString>> m_parts;
};

struct HandlerContext
{
    LocalCloudStore& store;
    QString appName;                         // the application value; name and password are both this text
    QString initialCashierPassword;          // of a registered shop's first cashier
    std::function<void(const QString&)> log; // the stand-in's log (the SMS codes it "sends")
};

using Handler = std::function<QJsonObject(const CallArgs&, HandlerContext&)>;

// Every method the stand-in answers, by name.
const QHash<QString, Handler>& CloudHandlers();

namespace CloudReplies {

QJsonObject reply(const QString& result, const QString& message);
QJsonObject reply(const QString& result, const QString& message, const QJsonValue& data);
QJsonObject appRefused(const QString& code = QStringLiteral("1"));
QJsonObject storeFailure(); // the stand-in could not keep what it was sent

// Whether the application name and password are the stand-in's application value.
bool appAccepted(const CallArgs& args, const char* nameParam, const char* pwdParam,
                 const HandlerContext& ctx);

// The store of the request when it belongs to the enterprise; else the refusal to answer.
struct StoreLookup
{
    std::optional<Store> store;
    QJsonObject refusal;
};
StoreLookup findStore(const HandlerContext& ctx, const QString& enterpriseNo, const QString& storeCode,
                      const QString& refusalCode = QStringLiteral("2"));

} // namespace CloudReplies

// The rows of each part of the table, one function per area.
void AddAccountHandlers(QHash<QString, Handler>& table);
void AddConfigHandlers(QHash<QString, Handler>& table);
void AddBusinessHandlers(QHash<QString, Handler>& table);
void AddMemberHandlers(QHash<QString, Handler>& table);
void AddMemberMoneyHandlers(QHash<QString, Handler>& table);
