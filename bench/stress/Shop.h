#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace dorva::sql {
class Connection;
}

namespace dorva::stress {

// A shop's file for one run: goods BRG-001 ... with their stock as it stood at the start, so
// that every unit sold can be accounted for afterwards. On a server the shop folder holds
// DORVA.conf naming a database of the run's own instead of the file.
struct Shop {
    QString path;
    QMap<QString, qint64> initialStock;
    QMap<QString, QString> barcodes; // goods code -> its barcode, on a shop made for the till window
    bool till = false; // made for the till window: its tables are expected
    QString server; // the server in libpq's words, without dbname; empty for a file
    QString database; // the run's database on it
};

// "keyed": as dorva-admin init makes it (keys, checked number columns). "handmade": as a shop
// makes it with the sqlite3 tool, without keys or indexes. With till, the file also carries
// what the till window needs (a keyed file has it from init, a handmade one gets it as
// dorva-admin upgrade adds it) and every other goods record a barcode. Empty text when done.
QString makeShop(const QString& path, const QString& kind, int goods, bool till, Shop* out);

// The barcode of goods number n of a shop made for the till window: an EAN-13 of the
// country prefix 899 with its check digit.
QString stressBarcode(int n);

// The server named with dbname added (server in key=value words).
QString serverWith(const QString& server, const QString& database);

// Puts the shop made by makeShop into a new database of that name on the server: the file
// copied in with CopyShop, DORVA.conf written beside where it stood, the file removed, so
// every process of the run works on the server; a shop made for the till window then gets
// whatever of the till's additions the copy did not carry, as dorva-admin upgrade adds it.
// Empty text when done.
QString moveShopToServer(Shop* shop, const QString& server, const QString& database);

// Drops a run's database, ending any connection still on it. Empty text when done.
QString dropServerDatabase(const QString& server, const QString& database);

// The shop's database at this DORVA.mdb as the program finds it: the server its DORVA.conf
// names, or else the file, waiting busyMs for writers. Null with *error set when it cannot
// be opened.
std::unique_ptr<sql::Connection> openShopDatabase(const QString& path, int busyMs, QString* error);

// One invariant found broken.
struct Violation {
    enum Kind {
        Integrity, // PRAGMA integrity_check
        Stock, // stock that its lines do not account for; goods missing or twice
        Total, // a saved TotalBayar that is not the sum of its lines
        Duplicate, // a sale code saved more than once
        Other, // a line of goods the shop never had, a quantity that is no number, a process
        Told, // a till told a sale or line failed that was written, or saved that was not
        Shared, // one sale code worked on by two tills
        EmptyList, // a sales window or a pick without the shop's goods
    };
    Kind kind;
    QString text;
    QString subject; // the goods or sale code it is about: one finding each, however often seen
};

// What the file holds after a run, read in one read transaction (so also while tills write).
struct Findings {
    QList<Violation> violations;
    qint64 lines = 0; // rows of DetailPenjualan
    qint64 sales = 0; // rows of Penjualan
    qint64 unsaved = 0; // sale codes with lines but no Penjualan row (a till left or was killed)
    qint64 purchaseLines = 0; // rows of DetailPembelian
    qint64 adjustments = 0; // rows of PenyesuaianStok
    qint64 purchases = 0; // rows of Pembelian
    bool till = false; // the file carries the till window's additions
    qint64 removedLines = 0; // rows of BarisDihapus
    qint64 removedQty = 0; // units of stock they gave back
    qint64 paidSales = 0; // sales saved with the amount handed over (by the till window)
    bool earningsHeld = false; // the gross profit kept was held against its sales (none came in meanwhile)
};

// The invariants: the file passes PRAGMA integrity_check (a server has none to ask); for every goods code, the stock it
// started with less its stock now is the sum of Qty of its sale lines less that of its
// purchase lines, saved or not; every saved TotalBayar (TotalBeli) is the sum of Total of its
// lines; no sale or purchase code is saved twice; every goods code is there once, with a
// whole-number stock, and every line names one of them. On a file with the till window's
// additions also: a line taken back (BarisDihapus) gave its stock back, which the stock
// check sees, as only the lines still there count as sold; each such record is of goods the
// shop has, a whole quantity above 0, of the kind 'baris' or 'batal'; every sale saved with
// the amount handed over (Dibayar) has Dibayar at least TotalBayar and Kembali = Dibayar -
// TotalBayar, and a sale without Dibayar has no Kembali either.
Findings checkShop(const Shop& shop);

} // namespace dorva::stress
