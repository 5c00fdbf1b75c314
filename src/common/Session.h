#pragma once

#include <QString>

namespace dorva {

// What the operator logged in may do. On a file without roles (no Peran column in Operator)
// every operator may do everything, as always; so may the program while nobody is logged in
// (the login itself, the tools, the tests).
enum class Role {
    Everyone,
    Owner, // "pemilik": everything
    Cashier, // "kasir": log in, sell, print sales, look at the goods
};

// The operator who logged in, held in memory from a successful login until the logout, and
// never written anywhere on its own: a saved sale or purchase carries the name where the
// file has a column for it. Empty while nobody is logged in.
QString LoggedInOperator();
Role LoggedInRole();
void setLoggedInOperator(const QString& name, Role role = Role::Everyone);

// The role a stored Peran value gives: the owner's only for "pemilik"; any other value, an
// empty one included, is a cashier's, so that a row made by hand never gives more than that.
Role RoleFromStored(const QString& stored);

// An owner's approval at the till, for as long as this object lives: a cashier may then do
// the one thing that is the owner's it was given for (what, in words: taking a line back,
// cancelling a sale, printing a receipt again), and what is recorded of it names the owner
// too. Made only after the owner's name and password were checked.
class OwnerApproval final {
public:
    OwnerApproval(const QString& owner, const QString& what);
    ~OwnerApproval();
    OwnerApproval(const OwnerApproval&) = delete;
    OwnerApproval& operator=(const OwnerApproval&) = delete;

private:
    QString m_previousOwner;
    QString m_previousWhat;
};
// The owner whose approval is in force now, and what it was given for; empty when there is none.
QString ApprovingOwner();
QString ApprovedAction();

// Whether what is the owner's may be done now: by an owner, on a file without roles, or by a
// cashier with an owner's approval in force.
bool MayActAsOwner();

} // namespace dorva
