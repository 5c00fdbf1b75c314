/*
 * Gives the machine's host name unless a non-empty name set for testing, kept in one static,
 * replaces it.
 */
#include "common/Computer.h"

#include <QSysInfo>

namespace dorva {

namespace {
QString& forTesting()
{
    static QString name;
    return name;
}
} // namespace

QString ThisComputer()
{
    if (!forTesting().isEmpty())
        return forTesting();
    return QSysInfo::machineHostName();
}

void setThisComputerForTesting(const QString& name)
{
    forTesting() = name;
}

} // namespace dorva
