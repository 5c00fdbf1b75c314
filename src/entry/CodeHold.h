#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace dorva {

namespace sql {
class Connection;
}

class ShopDatabase;

// What became of a hold, as a value: held by this program, held by another, or not to be
// had at all (and then why, in the operator's words).
struct Hold {
    enum State { Held, Elsewhere, Failed };
    State state = Failed;
    // Why the code is not this program's: for Failed, what stands in the way ("file kunci
    // ... tidak bisa dipakai: ..."); for Elsewhere after check(), how this program's own hold
    // was lost. One clause, no advice; empty for a code simply held by another till.
    QString problem;
    explicit operator bool() const { return state == Held; }
};

// Record codes held by this program, so that two tills on one file never open the same new
// sale. Nothing is written into the database for it.
//
// On a file a code is held by two locks on one byte each, at a place the code decides: one in
// a small lock file beside the database ("DORVA.mdb-kode"), which every copy of the program
// looks at, and one in the database file itself, far past anything SQLite reads or locks,
// which no deleted or replaced lock file can take away. The system lets go of the locks of a
// program that ends in any way, a crash included, so a code is never held by nobody. A code
// whose locks cannot be taken (the lock file not writable, a folder in its place, a file
// system that refuses locks) is not held, and the caller is told why.
//
// For a database on a server (DORVA.conf in the shop folder) the hold is the server's own lock
// for the session of one connection this object keeps, which the server lets go of when the
// program or its connection ends; check() finds out, before a write, whether that happened.
// Beside the lock the till keeps a lease on the code in the table KodeDipegang, renewed at
// every check: a code whose lock is free but whose lease is another till's, renewed lately and
// of a program not seen to have ended, is held by that till still (its session ended while it
// sells on), and the till takes its lock again at its next write. Nothing is written for a
// hold in a file, nor on a server whose shop has no such table (the lock alone holds there).
//
// One CodeHolds object stands for one program: the program's own holds count as free for
// it. The program uses instance(); a test makes a second object to play another till.
class CodeHolds final {
public:
    CodeHolds();
    ~CodeHolds();
    CodeHolds(const CodeHolds&) = delete;
    CodeHolds& operator=(const CodeHolds&) = delete;

    static CodeHolds& instance();

    // Holds the code of this kind ("Penjualan") for the database: Held when this program
    // holds it now (or held it already), Elsewhere when another program holds it, Failed
    // when it cannot be held or told.
    Hold hold(const ShopDatabase& shop, const QString& kind, const QString& code);
    // Before a write under the code: whether this program's hold still stands (its lock file
    // and database file are still the ones at their names; its server session is still the
    // one that took the lock). A hold found lost is taken again when nobody else has taken it
    // meanwhile; a code not held yet is taken.
    Hold check(const ShopDatabase& shop, const QString& kind, const QString& code);
    void release(const ShopDatabase& shop, const QString& kind, const QString& code);
    bool holds(const ShopDatabase& shop, const QString& kind, const QString& code) const;
    // The codes of this kind this program holds for the database, in order.
    QStringList heldCodes(const ShopDatabase& shop, const QString& kind) const;
    // The same for the shop's database at this path, named here (another till in a test).
    Hold hold(const QString& databasePath, const QString& kind, const QString& code);
    Hold check(const QString& databasePath, const QString& kind, const QString& code);
    void release(const QString& databasePath, const QString& kind, const QString& code);
    bool holds(const QString& databasePath, const QString& kind, const QString& code) const;
    QStringList heldCodes(const QString& databasePath, const QString& kind) const;

    // For tests of a file system that refuses locks: every lock taken from now on fails with
    // this error number (0: as the system answers).
    static void refuseLocksForTesting(int error);

private:
    struct Entry {
        QString database; // the database file's absolute path, or the server's conninfo
        bool onServer = false;
        off_t place = 0;
        int lockFile = -1; // the descriptor of DORVA.mdb-kode whose lock holds it
        int anchor = -1; // the descriptor of the database file whose lock holds it
        QString kind; // on a server, for its lease
        QString code;
    };
    // What the server's table of leases says of a code.
    enum class Lease {
        NoTable, // the shop has none: the lock alone holds
        None,
        Mine,
        Fresh, // another till's, renewed lately, of a program that may still run
        Left, // another till's, gone stale or of a program seen to have ended
    };
    // A descriptor of the database file itself: never closed while the program runs, since
    // closing any descriptor of a file drops every lock the program's SQLite connections hold
    // on it.
    struct Anchor {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    static QString keyOf(const QString& databasePath, const QString& kind, const QString& code);
    Hold holdOnFile(const QString& key, const QString& databasePath, off_t place);
    Hold holdOnServer(const QString& key, Entry e);
    Hold checkOnFile(const QString& key, const QString& databasePath, const QString& kind, const QString& code);
    Hold checkOnServer(const QString& key);
    // The descriptor of the database file now at the path (opened when it is new to this
    // object), or Failed with why not.
    Hold anchorFor(const QString& databasePath, Anchor* anchor);
    void forget(const QString& key);
    // The connection the server's holds of this program live on; null when it cannot be had
    // (*problem then says why).
    sql::Connection* serverConnection(const QString& conninfo, QString* problem);
    // One number from the server's holds connection, asked again once on a connection that
    // turned out dead; false (with *problem) when the server gives no answer.
    bool askServer(const QString& conninfo, const QString& text, off_t place, qint64* answer, QString* problem);
    // The same for any statement: *row holds its first row (empty when it has none).
    bool askServer(const QString& conninfo, const QString& text, const QVariantList& values, QVariantList* row,
                   QString* problem);
    // Whether the server's shop keeps leases; false with *problem when it cannot tell.
    bool keepsLeases(const QString& conninfo, QString* problem);
    // A statement on the leases: true when it ran, false when the shop keeps none (or no longer
    // does), nothing when the server failed it (*problem says why).
    std::optional<bool> askLeases(const Entry& e, const QString& text, const QVariantList& values, QVariantList* row,
                                  QString* problem);
    std::optional<Lease> leaseOf(const Entry& e, QString* problem);
    // This till's lease on the code, written or renewed; only while it holds the code's lock.
    bool claimLease(const Entry& e, QString* problem);
    void dropLease(const Entry& e);
    void unlockOnServer(const Entry& e);
    // Every lease of this object deleted, as its program ends in order.
    void dropLeases();

    QHash<QString, Entry> m_held;
    std::map<QString, std::vector<Anchor>> m_anchors; // database path → its files, newest last
    std::map<QString, std::unique_ptr<sql::Connection>> m_servers;
    std::map<QString, bool> m_leaseTable; // server → whether its shop keeps leases (asked once per connection)
    QString m_till; // this object's name in the leases: new for every program
    bool m_program = false; // instance(): its leases go as the application ends
};

} // namespace dorva
