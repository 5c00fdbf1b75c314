#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace dorva {

namespace sql {
class Connection;
}

class ShopDatabase;

// Record codes held by this program, so that two tills on one file never open the same new
// sale. A code is held by a lock on one byte of a small lock file beside the database
// ("DORVA.mdb-kode"), at a place the code decides; the system lets go of the locks of a
// program that ends in any way, a crash included, so a code is never held by nobody.
// Nothing is written into the database for it. For a database on a server (DORVA.conf in
// the shop folder) the hold is the server's own lock for the session of one connection this
// object keeps, which the server lets go of when the program or its connection ends.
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

    // Holds the code of this kind ("Penjualan") for the database file. True when this
    // program holds it now (or held it already); false when another program holds it.
    // When the lock file cannot be used at all the code counts as free: the database's own
    // checks still keep a saved code unique.
    bool hold(const ShopDatabase& shop, const QString& kind, const QString& code);
    void release(const ShopDatabase& shop, const QString& kind, const QString& code);
    bool holds(const ShopDatabase& shop, const QString& kind, const QString& code) const;
    // The codes of this kind this program holds for the database, in order.
    QStringList heldCodes(const ShopDatabase& shop, const QString& kind) const;
    // The same for the shop's database at this path, named here (another till in a test).
    bool hold(const QString& databasePath, const QString& kind, const QString& code);
    void release(const QString& databasePath, const QString& kind, const QString& code);

private:
    static QString keyOf(const QString& databasePath, const QString& kind, const QString& code);
    // The connection the server's holds of this program live on; null when it cannot be had.
    sql::Connection* serverConnection(const QString& conninfo);
    QHash<QString, int> m_held; // key → the descriptor whose lock holds it (-1: on the server)
    QHash<QString, QString> m_heldOn; // key → the server's conninfo
    std::map<QString, std::unique_ptr<sql::Connection>> m_servers;
};

} // namespace dorva
