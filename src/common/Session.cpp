#include "common/Session.h"

namespace dorva {

namespace {
QString& current()
{
    static QString name;
    return name;
}
} // namespace

QString LoggedInOperator()
{
    return current();
}

void setLoggedInOperator(const QString& name)
{
    current() = name;
}

} // namespace dorva
