#pragma once

// The cloud's web methods: which service each belongs to and its parameters in order.

#include <QList>
#include <QString>
#include <QStringList>

struct CloudMethod
{
    QString service;
    QString name;
    QStringList params;
    QList<bool> intParams; // parallel to params
};

namespace CloudMethods {

const QList<CloudMethod>& all();
// Nullptr for a name the services do not have.
const CloudMethod* find(const QString& name);
QStringList services();

} // namespace CloudMethods
