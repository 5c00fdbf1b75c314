#pragma once

#include <QDateTime>

#include <functional>

namespace dorva {

// The shop's local date and time now. Everything that stamps or defaults to "today" asks
// here, so a test can stand the clock at a moment of its choosing.
QDateTime CurrentDateTime();

// A clock of the test's own; an empty function brings back the real one.
void setClockForTesting(std::function<QDateTime()> clock);

// A moment as it is stored in the file: local time, "2024-03-05 14:30:00", which sorts and
// compares as text in the order of time.
QString StoredDateTime(const QDateTime& moment);
// A day as stored at the start of such a text: "2024-03-05".
QString StoredDate(const QDate& day);

} // namespace dorva
