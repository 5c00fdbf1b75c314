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
    return {};
}

} // namespace dorva::schema
