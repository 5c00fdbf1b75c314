/*
 * Sends each failure text to the calling thread's innermost FailureCapture, or, when none stands,
 * to the shared last text and then the sink, with stderr standing in until a sink is set.
 */
#include "engine/Failure.h"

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
thread_local FailureCapture* t_capture = nullptr;
thread_local quint64 t_reported = 0;
} // namespace

FailureCapture::FailureCapture()
    : m_outer(t_capture)
{
    t_capture = this;
}

FailureCapture::~FailureCapture()
{
    // Captures nest as a stack, so they must end in reverse order, on their own thread.
    t_capture = m_outer;
}

void setFailureSink(FailureSink s)
{
    sink() = std::move(s);
}

quint64 failuresReported()
{
    return t_reported;
}

void reportFailure(const QString& message)
{
    ++t_reported;
    if (t_capture) {
        // Later texts are dropped, though each was counted above.
        if (t_capture->m_text.isEmpty())
            t_capture->m_text = message;
        return;
    }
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
