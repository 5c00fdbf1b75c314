/*
 * Keeps the login and any owner's approval in one record for the whole process; a login or logout
 * replaces the one and clears the other, and MayActAsOwner answers from both.
 */
#include "common/Session.h"

namespace dorva {

namespace {
struct Current {
    QString name;
    Role role = Role::Everyone;
    QString approvingOwner;
    QString approvedAction;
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
    // An empty name is a logout, so whatever role came with it is dropped.
    current().role = name.isEmpty() ? Role::Everyone : role;
    current().approvingOwner.clear();
    current().approvedAction.clear();
}

Role RoleFromStored(const QString& stored)
{
    // Compared exactly: "Pemilik" gives a cashier.
    return stored == QLatin1String("pemilik") ? Role::Owner : Role::Cashier;
}

OwnerApproval::OwnerApproval(const QString& owner, const QString& what)
    : m_previousOwner(current().approvingOwner)
    , m_previousWhat(current().approvedAction)
{
    current().approvingOwner = owner;
    current().approvedAction = what;
}

// Puts back what was in force before, so nested approvals must end in the reverse order of their
// making.
OwnerApproval::~OwnerApproval()
{
    current().approvingOwner = m_previousOwner;
    current().approvedAction = m_previousWhat;
}

QString ApprovingOwner()
{
    return current().approvingOwner;
}

QString ApprovedAction()
{
    return current().approvedAction;
}

bool MayActAsOwner()
{
    return current().role != Role::Cashier || !current().approvingOwner.isEmpty();
}

} // namespace dorva
