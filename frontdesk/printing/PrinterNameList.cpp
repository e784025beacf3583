/*
 * Guards one list of names with a mutex that every method takes, so single calls are atomic but a
 * sequence such as contains() then remove() is not.
 */
#include "PrinterNameList.h"

#include <QMutexLocker>

PrinterNameList& PrinterNameList::operator=(const QStringList& names)
{
    QMutexLocker lock(&m_mutex);
    m_names = names;
    return *this;
}

QStringList PrinterNameList::names() const
{
    QMutexLocker lock(&m_mutex);
    return m_names;
}

bool PrinterNameList::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_names.isEmpty();
}

bool PrinterNameList::contains(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_names.contains(name);
}

void PrinterNameList::add(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    // Tests m_names directly, because calling contains() here would lock the non-recursive mutex
    // twice and deadlock.
    if (!m_names.contains(name))
        m_names.append(name);
}

void PrinterNameList::remove(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_names.removeAll(name);
}

void PrinterNameList::clear()
{
    QMutexLocker lock(&m_mutex);
    m_names.clear();
}
