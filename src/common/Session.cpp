#include "common/Session.h"

#include <QSysInfo>

namespace dorva {

namespace {
struct Current {
    QString name;
    Role role = Role::Everyone;
    QString approvingOwner;
    QString tillForTesting;
};

Current& current()
{
    static Current c;
    return c;
}
} // namespace

QString LoggedInOperator()
{
    return current().name;
}

Role LoggedInRole()
{
    return current().role;
}

void setLoggedInOperator(const QString& name, Role role)
{
    current().name = name;
    current().role = name.isEmpty() ? Role::Everyone : role;
    current().approvingOwner.clear();
}

Role RoleFromStored(const QString& stored)
{
    return stored == QLatin1String("pemilik") ? Role::Owner : Role::Cashier;
}

OwnerApproval::OwnerApproval(const QString& owner)
    : m_previous(current().approvingOwner)
{
    current().approvingOwner = owner;
}

OwnerApproval::~OwnerApproval()
{
    current().approvingOwner = m_previous;
}

QString ApprovingOwner()
{
    return current().approvingOwner;
}

bool MayActAsOwner()
{
    return current().role != Role::Cashier || !current().approvingOwner.isEmpty();
}

QString TillName()
{
    if (!current().tillForTesting.isEmpty())
        return current().tillForTesting;
    return QSysInfo::machineHostName();
}

void setTillNameForTesting(const QString& name)
{
    current().tillForTesting = name;
}

} // namespace dorva
