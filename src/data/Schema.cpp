#include "data/Schema.h"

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

bool isNumberColumn(const QString& table, int position)
{
    if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        return position == 2 || position == 3;
    if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        return position == 1;
    if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        return position == 2 || position == 3;
    if (table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return position == 1;
    if (table.compare(DetailPembelian, Qt::CaseInsensitive) == 0)
        return position >= 2 && position <= 4;
    return false;
}

int uniqueCodeColumn(const QString& table)
{
    if (table.compare(Barang, Qt::CaseInsensitive) == 0 || table.compare(Penjualan, Qt::CaseInsensitive) == 0
        || table.compare(Pembelian, Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

QString fieldCaption(const QString& table, int position, const QString& columnName)
{
    // As the goods window labels its fields, and the sales window its fields and grid.
    QStringList captions;
    if (table.compare(Operator, Qt::CaseInsensitive) == 0)
        captions = {"Username", "Password"};
    else if (table.compare(Barang, Qt::CaseInsensitive) == 0)
        captions = {"Kode", "Nama", "Harga", "Stok"};
    else if (table.compare(Penjualan, Qt::CaseInsensitive) == 0)
        captions = {"Kode Jual", "Total Bayar"};
    else if (table.compare(DetailPenjualan, Qt::CaseInsensitive) == 0)
        captions = {"Kode Jual", "Kode Barang", "Qty", "Total"};
    if (position >= 0 && position < captions.size())
        return captions[position];
    return columnName;
}

QString fieldCaption(const QString& table, const QString& columnName)
{
    const QStringList columns = columnsOf(table);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(columnName, Qt::CaseInsensitive) == 0)
            return fieldCaption(table, i, columnName);
    return columnName;
}

QString freshSchemaSql()
{
    // Number columns take numbers only: a price typed as "12a" never lands as text.
    return QStringLiteral(
        "CREATE TABLE Operator (\n"
        "  Username TEXT NOT NULL PRIMARY KEY,\n"
        "  Password TEXT NOT NULL\n"
        ");\n"
        "CREATE TABLE Barang (\n"
        "  KodeBarang TEXT NOT NULL PRIMARY KEY,\n"
        "  NamaBarang TEXT,\n"
        "  HargaBarang NUMERIC CHECK (HargaBarang IS NULL OR typeof(HargaBarang) IN ('integer','real')),\n"
        "  Stok NUMERIC CHECK (Stok IS NULL OR typeof(Stok) IN ('integer','real'))\n"
        ");\n"
        "CREATE TABLE Penjualan (\n"
        "  KodeJual TEXT NOT NULL PRIMARY KEY,\n"
        "  TotalBayar NUMERIC CHECK (TotalBayar IS NULL OR typeof(TotalBayar) IN ('integer','real'))\n"
        ");\n"
        "CREATE TABLE DetailPenjualan (\n"
        "  KodeJual TEXT NOT NULL,\n"
        "  KodeBarang TEXT,\n"
        "  Qty NUMERIC CHECK (Qty IS NULL OR typeof(Qty) IN ('integer','real')),\n"
        "  Total NUMERIC CHECK (Total IS NULL OR typeof(Total) IN ('integer','real'))\n"
        ");\n"
        "CREATE INDEX DetailPenjualan_KodeJual ON DetailPenjualan (KodeJual);\n");
}

} // namespace dorva::schema
