#pragma once

#include <QString>

#include <functional>

namespace dorva {

// Every failed operation on the database file ends here, once, as a text for the operator.
// The program installs a sink that shows it in a message box; until then it goes to stderr.
using FailureSink = std::function<void(const QString& message)>;

void setFailureSink(FailureSink sink);
void reportFailure(const QString& message);

// The last text reported (for the admin tool and the tests); cleared by takeLastFailure().
QString lastFailure();
QString takeLastFailure();

} // namespace dorva
