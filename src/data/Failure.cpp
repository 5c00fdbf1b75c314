/*
 * Remembers the latest failure text and passes each one to the installed sink, or to stderr when
 * there is none.
 */
#include "data/Failure.h"

#include <cstdio>

namespace dorva {

namespace {
FailureSink& sink()
{
    static FailureSink s;
    return s;
}
QString& last()
{
    static QString l;
    return l;
}
} // namespace

void setFailureSink(FailureSink s)
{
    sink() = std::move(s);
}

void reportFailure(const QString& message)
{
    // Stored before the sink runs, so lastFailure() already returns this text from inside it.
    last() = message;
    if (sink())
        sink()(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

QString lastFailure()
{
    return last();
}

QString takeLastFailure()
{
    QString l = last();
    last().clear();
    return l;
}

} // namespace dorva
