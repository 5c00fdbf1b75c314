/*
 * Gives the current time from a replaceable clock, the system's while the shared function is
 * empty, and formats moments for storage.
 */
#include "common/Clock.h"

namespace dorva {

namespace {
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime CurrentDateTime()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

QString StoredDateTime(const QDateTime& moment)
{
    // A moment in another time zone is converted first.
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString StoredDate(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace dorva
