#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace dorva {

// Every failed operation on the database file ends here, once, as a text for the operator.
// The program installs a sink that shows it in a message box; until then it goes to stderr.
using FailureSink = std::function<void(const QString& message)>;

void setFailureSink(FailureSink sink);
void reportFailure(const QString& message);

// How many failures were reported on this thread so far: work that must stop at any failure
// told (a write the operator was told of a failure in) compares it before and after.
quint64 failuresReported();

// The last text reported (for the admin tool and the tests); cleared by takeLastFailure().
QString lastFailure();
QString takeLastFailure();

// While one stands, failures reported on its own thread are kept in it instead of going to
// the sink: work done away from the windows (a report written in the background) hands them
// back to be shown there, and no box is ever opened from another thread.
class FailureCapture final {
public:
    FailureCapture();
    ~FailureCapture();
    FailureCapture(const FailureCapture&) = delete;
    FailureCapture& operator=(const FailureCapture&) = delete;

    // The first failure reported since it was made; empty when there was none.
    QString text() const { return m_text; }

private:
    friend void reportFailure(const QString& message);
    FailureCapture* m_outer;
    QString m_text;
};

} // namespace dorva
