#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// A list of printer names that the print worker and the forms share.
class PrinterNameList
{
public:
    PrinterNameList& operator=(const QStringList& names);
    QStringList names() const;
    bool isEmpty() const;
    bool contains(const QString& name) const;
    void add(const QString& name); // appended when absent
    void remove(const QString& name);
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_names;
};
