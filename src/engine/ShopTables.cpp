#include "engine/ShopTables.h"

namespace dorva::schema {

QStringList tableNames()
{
    return {Operator, Barang, Penjualan, DetailPenjualan};
}

QStringList purchaseTableNames()
{
    return {Pembelian, DetailPembelian};
}

QStringList tillTableNames()
{
    return {RemovedLines, Settings};
}

QStringList roleTableNames()
{
    return {History, FailedLogins};
}

QStringList backOfficeTableNames()
{
    return {StockAdjustments, Returns, ReturnLines};
}

QStringList earningsTableNames()
{
    return {GoodsCost, SaleCosts, ReturnCosts};
}

QStringList columnsOf(const QString& table)
{
    if (table.compare(Operator, Qt::CaseInsensitive) == 0)
        return {"Username", "Password"};
    if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        return {"KodeBarang", "NamaBarang", "HargaBarang", "Stok"};
    if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "TotalBayar"};
    if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "KodeBarang", "Qty", "Total"};
    if (table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return {"KodeBeli", "TotalBeli", PurchaseSavedAt, SavedBy};
    if (table.compare(DetailPembelian, Qt::CaseInsensitive) == 0)
        return {"KodeBeli", "KodeBarang", "Qty", "HargaBeli", "Total"};
    // Jenis: "baris" for one line taken back, "batal" for a line of a sale cancelled whole;
    // Komputer: the till's computer; Waktu: when, as yyyy-MM-dd HH:mm:ss.
    if (table.compare(RemovedLines, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "KodeBarang", "Qty", "Total", "Jenis", "Username", "Komputer", "Waktu"};
    // One value a setting: Komputer empty for the whole shop, a till's computer for its own.
    if (table.compare(Settings, Qt::CaseInsensitive) == 0)
        return {"Nama", "Komputer", "Nilai"};
    // Waktu: when, as yyyy-MM-dd HH:mm:ss; Jenis: what happened (see database/History.h);
    // Username: who did it; Penyetuju: the owner who approved it at the till, if any;
    // Komputer: the computer it was done at; Keterangan: what it was about, in words;
    // Sebelum/Sesudah: a record's values before and after, as a JSON object.
    if (table.compare(History, Qt::CaseInsensitive) == 0)
        return {"Waktu", "Jenis", "Username", "Penyetuju", "Komputer", "Keterangan", "Sebelum", "Sesudah"};
    // One row a typed name: its wrong passwords in a row, and until when it waits (empty: it
    // does not wait). A right password takes the row away.
    if (table.compare(FailedLogins, Qt::CaseInsensitive) == 0)
        return {"Username", "Jumlah", "Sampai"};
    // StokTercatat: the stock shown when counted; Dihitung: what was counted; Selisih: the
    // difference added to the stock (Dihitung - StokTercatat); Alasan: why (rusak, hilang,
    // salah hitung, kedaluwarsa, lainnya); HargaBarang: the goods' price then; Username,
    // Komputer and Waktu as in Riwayat.
    // KodeRetur: R-0001, ...; TotalRetur: the money given back; TanggalRetur: when, as
    // yyyy-MM-dd HH:mm:ss; Username: who took the goods back.
    if (table.compare(Returns, Qt::CaseInsensitive) == 0)
        return {"KodeRetur", "KodeJual", "TotalRetur", "TanggalRetur", "Username"};
    // Qty of the goods brought back, Total the money given back for them.
    if (table.compare(ReturnLines, Qt::CaseInsensitive) == 0)
        return {"KodeRetur", "KodeBarang", "Qty", "Total"};
    if (table.compare(StockAdjustments, Qt::CaseInsensitive) == 0)
        return {"KodeBarang",  "StokTercatat", "Dihitung", "Selisih", "Alasan",
                "HargaBarang", "Username",     "Komputer", "Waktu"};
    // Nilai: the value of the goods the cost covers, Qty: how many they are (both exact).
    if (table.compare(GoodsCost, Qt::CaseInsensitive) == 0)
        return {"KodeBarang", "Nilai", "Qty"};
    // Qty of the goods a sale's line took (negative: given back), Pokok their cost (empty: unknown).
    if (table.compare(SaleCosts, Qt::CaseInsensitive) == 0)
        return {"KodeJual", "KodeBarang", "Qty", "Pokok"};
    if (table.compare(ReturnCosts, Qt::CaseInsensitive) == 0)
        return {"KodeRetur", "KodeBarang", "Qty", "Pokok"};
    return {};
}

} // namespace dorva::schema
