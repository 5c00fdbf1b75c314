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
    return {};
}

} // namespace dorva::schema
