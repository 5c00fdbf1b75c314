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

// Roles and the record of what happened, on files dorva-admin upgrade has prepared for them:
// each operator's role after the known columns of Operator ("pemilik", the owner, or "kasir",
// a cashier; an operator of a file without the column is as every operator always was), the
// record of what happened (rows only ever added, looked up by their time through the index),
// and the failed logins of each typed name with the moment until which that name waits.
inline constexpr const char* OperatorRole = "Peran";
inline constexpr const char* RoleOwner = "pemilik";
inline constexpr const char* RoleCashier = "kasir";
inline constexpr const char* History = "Riwayat";
inline constexpr const char* FailedLogins = "GagalLogin";
inline constexpr const char* HistoryTimeIndex = "Riwayat_Waktu";

// The back office, on files dorva-admin upgrade has prepared for it: the least stock each
// goods should keep (after the goods' barcode; empty when the goods have none), below which
// the low-stock report lists them and the till marks a line.
inline constexpr const char* GoodsMinimum = "StokMinimum";
// Every change a stock count made to the goods' stock: the stock the program showed when the
// goods were counted, what was counted, the difference added to the stock, why, and the
// goods' price then; looked up by their time through the index.
inline constexpr const char* StockAdjustments = "PenyesuaianStok";
inline constexpr const char* AdjustmentTimeIndex = "PenyesuaianStok_Waktu";
// Goods brought back from saved sales: each return (its code, the sale, the money given back,
// when and by whom) and its lines; found by their sale and by their day through the indexes.
inline constexpr const char* Returns = "Retur";
inline constexpr const char* ReturnLines = "DetailRetur";

// What earns, on files dorva-admin upgrade has prepared for it (with the back office): each
// goods' cost as the purchases made it, as the value of the goods it covers and their quantity
// (the average cost is the one over the other, never rounded); the cost each sale took with its
// goods, a row for every movement of a sale's line (taken back: a negative row), its cost empty
// where the goods had none; and the cost each return gave back. Found by their goods, sale and
// return.
inline constexpr const char* GoodsCost = "HargaPokok";
inline constexpr const char* SaleCosts = "PokokJual";
inline constexpr const char* ReturnCosts = "PokokRetur";
// Kept with them (database/EarningsTallies.h): what the sales and returns of each day came to,
// and of each day and goods, and the days to be worked out again from their sales.
inline constexpr const char* EarningsByDay = "LabaHarian";
inline constexpr const char* EarningsByDayGoods = "LabaHarianBarang";
inline constexpr const char* EarningsToRecount = "LabaHitungUlang";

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
// The tables of the roles: the record of what happened, then the failed logins.
QStringList roleTableNames();
// The back office's tables: the stock count's adjustments, the returns and their lines.
QStringList backOfficeTableNames();
// What earns: the goods' cost, the sales' costs, the returns' costs.
QStringList earningsTableNames();
// Known column names in position order (a file may carry more after them).
QStringList columnsOf(const QString& table);

} // namespace dorva::schema
