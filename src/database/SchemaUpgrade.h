#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

class ShopDatabase;

// What a shop's file carries beyond the four tables: when each sale was saved and by whom
// (columns after the known ones of Penjualan, found by their names) and the purchase tables.
// Files made by dorva-admin init carry all of it; dorva-admin upgrade adds it to older ones.
struct FileExtensions {
    bool saleStamps = false; // Penjualan has TanggalJual and Username after its known columns
    bool purchaseTables = false; // Pembelian or DetailPembelian is there at all
    bool purchases = false; // both are there with their columns in place
    QString purchasesProblem; // why purchases cannot be recorded (empty when they can)
    // Everything the till window needs: the goods' barcodes, the sale's tendered amount and
    // change, the lines taken back and the shop's settings (see ShopTables.h).
    bool till = false;
    // Roles: each operator's role (Operator.Peran), the record of what happened (Riwayat) and
    // the failed logins (GagalLogin). Without them every operator may do everything.
    bool roles = false;
    // The back office (with the till's): the goods' least stock (Barang.StokMinimum) and the
    // stock count's adjustments (PenyesuaianStok).
    bool backOffice = false;
    // What earns (with the back office): the goods' cost, the sales' and the returns' costs.
    bool earnings = false;
    // A file with none of it is a four-table file: the program shows it exactly as before.
    bool any() const { return saleStamps || purchaseTables || till || roles || backOffice || earnings; }
};

// Looks at the file without changing it and without telling anyone; a file that cannot be
// read carries nothing.
FileExtensions ReadFileExtensions(const ShopDatabase& shop);
// The same for the shop's database at this path, named here.
FileExtensions ReadFileExtensions(const QString& path);

// The message for a file whose sales have no dates, naming the command that adds them.
QString NoSaleDatesMessage(const QString& path);

// One thing an older file lacks, with the words that tell the shop what was added.
struct SchemaAddition {
    QString what;
    QString sql;
};

// What the open file still lacks, in the order it is added. Nothing when a purchase table is
// there in a shape of its own (the reason then in *problem): such a file is left as it is.
std::optional<QList<SchemaAddition>> MissingAdditions(sql::Connection* db, const QString& path, QString* problem);

// Whether the database, on either engine, has an index of this name (nothing when it cannot
// be asked).
std::optional<bool> HasIndexNamed(sql::Connection* db, const QString& name);

// Everything a file made now carries beyond the four tables, as SQL to run right after them.
QString FreshFileAdditionsSql();

// Adds everything the file lacks in one transaction; *added gets what was added (nothing on
// a file that has it all). Empty text when done, otherwise what went wrong; then the file is
// as it was.
QString UpgradeFile(const ShopDatabase& shop, QStringList* added);
QString UpgradeFile(const QString& path, QStringList* added);

} // namespace dorva
