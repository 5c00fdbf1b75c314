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
// one thing that is the owner's (take a line back, cancel a sale), and what is recorded of it
// names the owner too. Made only after the owner's name and password were checked.
class OwnerApproval final {
public:
    explicit OwnerApproval(const QString& owner);
    ~OwnerApproval();
    OwnerApproval(const OwnerApproval&) = delete;
    OwnerApproval& operator=(const OwnerApproval&) = delete;

private:
    QString m_previous;
};
// The owner whose approval is in force now; empty when there is none.
QString ApprovingOwner();

// Whether what is the owner's may be done now: by an owner, on a file without roles, or by a
// cashier with an owner's approval in force.
bool MayActAsOwner();

// This computer's name, as the record of what happened names the till (Komputer).
QString TillName();
// A name of the test's own (a second till); empty brings back the computer's.
void setTillNameForTesting(const QString& name);

} // namespace dorva
