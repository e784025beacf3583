/*
 * Gives the current time, or the fixed moment while one is set; a mutex guards that shared value.
 */
#include "Clock.h"

#include <mutex>

namespace {
std::mutex g_mutex;
QDateTime g_fixed;
}

namespace Clock {

QDateTime now()
{
    std::lock_guard lock(g_mutex);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

QString toText(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString nowText() { return toText(now()); }

void setFixed(const QDateTime& moment)
{
    std::lock_guard lock(g_mutex);
    g_fixed = moment;
}

// An invalid moment means "not fixed", so now() returns to the system time.
void clearFixed() { setFixed(QDateTime()); }

} // namespace Clock
