#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

// The record of what happened (Riwayat): one row for each thing done, written in the same
// transaction as what it records, so that a program ended between the two leaves neither.
// Rows are only ever added; the database itself refuses to change or remove one.
namespace history {
// What happened, as Jenis names it.
inline constexpr const char* Login = "login";
inline constexpr const char* LoginFailed = "login gagal";
inline constexpr const char* GoodsAdded = "barang ditambah";
inline constexpr const char* GoodsChanged = "barang diubah";
inline constexpr const char* GoodsDeleted = "barang dihapus";
inline constexpr const char* LineRemoved = "baris dihapus";
inline constexpr const char* LineReduced = "qty dikurangi";
inline constexpr const char* SaleCancelled = "penjualan dibatalkan";
inline constexpr const char* Approval = "persetujuan";
inline constexpr const char* ApprovalRefused = "persetujuan ditolak";
inline constexpr const char* PurchaseSaved = "pembelian";
inline constexpr const char* StockCounted = "stok opname";
inline constexpr const char* GoodsReturned = "retur";
inline constexpr const char* Reprint = "cetak ulang";
inline constexpr const char* SettingsChanged = "pengaturan";
inline constexpr const char* Import = "impor";
inline constexpr const char* Backup = "cadangan";
inline constexpr const char* Restore = "restore";
inline constexpr const char* Upgrade = "upgrade";
inline constexpr const char* Copy = "salin";
inline constexpr const char* OperatorChanged = "operator";
// The name dorva-admin's rows carry as the operator: it is run at the computer, not logged in.
inline constexpr const char* AdminTool = "dorva-admin";
} // namespace history

struct HistoryEntry {
    QString kind; // one of history::
    QString user; // who did it; the operator logged in when left empty
    QString approvedBy; // the owner who approved it at the till; ApprovingOwner() when empty
    QString detail; // what it was about, in words
    QString before; // a record's values before (RecordValues), or empty
    QString after; // and after
};

// Whether the database has Riwayat with its columns; nullopt when it cannot be read.
std::optional<bool> HasHistory(sql::Connection* db);

// Adds the row on db, inside the caller's transaction, stamped with the moment now and this
// computer's name. sql::Ok when written, otherwise the engine's code (the caller's write is
// then not to be committed).
int AppendHistory(sql::Connection* db, const HistoryEntry& entry);

// A record's values as Sebelum and Sesudah hold them: a JSON object of column and value.
QString RecordValues(const QStringList& columns, const QVariantList& values);

} // namespace dorva
