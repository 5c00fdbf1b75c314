#pragma once

#include "common/Session.h"

#include <QString>

namespace dorva {

class DataSource;
class ShopDatabase;
struct HistoryEntry;

// How a login or an owner's approval came out.
struct LoginResult {
    enum class Outcome {
        Accepted, // the name and password match (for an approval: of an owner)
        Refused, // they do not; told the same whether or not the name exists
        Waiting, // the name has had too many wrong passwords: not even looked at yet
        Failed, // the database could not be read or written (told already)
    };
    Outcome outcome = Outcome::Failed;
    QString name; // the operator's name as stored, when accepted
    Role role = Role::Everyone; // the operator's role, when accepted
    // How long the name must wait before it may try again: while Waiting, and after the
    // wrong password that began the wait.
    int waitSeconds = 0;
};

// After this many wrong passwords in a row a name waits, 30 seconds first, then twice as long
// at each further wrong password, up to a quarter of an hour.
inline constexpr int FreeAttempts = 5;
int WaitAfterFailures(qint64 failures);

// The login: operators (the login window's data source on Operator) is read afresh and walked
// from its first record; the first whose name and password equal what was typed, exactly,
// logs in (a password still kept as plain text from an older file is then replaced by its
// hash). Where the database keeps roles, a name waits after repeated wrong passwords (the
// count is kept in the database, so it holds across restarts and across the tills of a
// server shop), and each login and failed login is recorded in Riwayat, in one transaction
// with the count.
LoginResult CheckLogin(DataSource& operators, const QString& name, const QString& password);

// An owner's approval at the till, for what (in words): checked as a login is, but only an
// owner's name and password are accepted; wrong ones count against the typed name as failed
// logins do, and each is recorded. An approval given is recorded with the cashier's and the
// owner's names in the same write as what it approved: the caller holds an OwnerApproval for
// the owner while it does that, and records it through RecordApproved.
LoginResult Approve(DataSource& operators, const QString& ownerName, const QString& password, const QString& what);

// Records what was done in Riwayat, inside the write transaction open on within's database:
// first the owner's approval in force (the cashier, the owner, what for), then done. True at
// once where the database keeps no record; false after a told failure (the caller's write is
// then not to be committed).
bool RecordApproved(DataSource& within, const HistoryEntry& done);
// The same in a write of its own, for what writes nothing else (a receipt printed again).
bool RecordOnItsOwn(const ShopDatabase& shop, const HistoryEntry& done);

// What a name that must wait is told.
QString WaitMessage(int seconds);

} // namespace dorva
