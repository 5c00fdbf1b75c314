#pragma once

// The shop's tables and their columns by name: what the rules of the shop's database use, and
// what the server's connection keeps in capitals when a statement names them bare.

#include <QString>
#include <QStringList>

namespace dorva::schema {

// The shop's four tables. Windows address columns by position; the names matter only
// where a query or a report names them.
inline constexpr const char* Operator = "Operator";
inline constexpr const char* Barang = "Barang";
inline constexpr const char* Penjualan = "Penjualan";
inline constexpr const char* DetailPenjualan = "DetailPenjualan";

// Beyond the four tables, on files made by dorva-admin init or brought up to date by
// dorva-admin upgrade: when each sale was saved and by whom, in columns after the known ones
// of Penjualan, and the purchases that bring stock in. A file without them works as before.
inline constexpr const char* SaleSavedAt = "TanggalJual";
inline constexpr const char* SavedBy = "Username";
inline constexpr const char* Pembelian = "Pembelian";
inline constexpr const char* DetailPembelian = "DetailPembelian";
inline constexpr const char* PurchaseSavedAt = "TanggalBeli";
// The sales' dates are looked up by day through this index.
inline constexpr const char* SaleDateIndex = "Penjualan_TanggalJual";

// For the till window, on files dorva-admin upgrade has prepared for it: a barcode for each
// goods record (after the known columns of Barang, unique where it is not empty), what the
// customer handed over and got back on each sale (after the sale's date and operator), every
// line taken back off an unpaid sale, and the shop's settings (the receipt's header, the
// printer of each till). A file without them shows no till window.
inline constexpr const char* GoodsBarcode = "Barcode";
inline constexpr const char* SaleTendered = "Dibayar";
inline constexpr const char* SaleChange = "Kembali";
inline constexpr const char* RemovedLines = "BarisDihapus";
inline constexpr const char* Settings = "Pengaturan";
// Goods are found by their barcode, and by the start of their name in capitals, through these.
inline constexpr const char* BarcodeIndex = "Barang_Barcode";
inline constexpr const char* NameIndex = "Barang_NamaBarang";

// Kept on files made by dorva-admin init or brought up to date by dorva-admin upgrade, and on
// a server shop likewise, so that no window counts or walks a table (database/Tallies.h): an
// index over the goods' codes in capitals (and one over the few codes of other characters), how
// many rows the goods and the sales hold with the row numbers no row has between their lowest
// and highest, and the takings of each day and operator. A file without them works as before,
// only slower.
inline constexpr const char* CodeCapitalsIndex = "Barang_KodeBesar";
inline constexpr const char* OtherCodesIndex = "Barang_KodeLain";
inline constexpr const char* RowCounts = "JumlahBaris";
inline constexpr const char* RowGaps = "CelahBaris";
inline constexpr const char* DailyTakings = "TotalHarian";

QStringList tableNames();
// The purchase tables, header first.
QStringList purchaseTableNames();
// The till's tables: the lines taken back, then the settings.
QStringList tillTableNames();
// Known column names in position order (a file may carry more after them).
QStringList columnsOf(const QString& table);

} // namespace dorva::schema
