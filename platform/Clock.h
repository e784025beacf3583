#pragma once

#include <QDateTime>
#include <QString>

// The one clock of the system; tests fix it to a moment of their choice.
namespace Clock {

QDateTime now();
QDate today();
// "yyyy-MM-dd hh:mm:ss", the form every stored date takes.
QString nowText();
QString toText(const QDateTime& moment);

void setFixed(const QDateTime& moment);
void clearFixed();

} // namespace Clock
