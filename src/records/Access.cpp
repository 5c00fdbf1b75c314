/*
 * Judges writes by table, kind of write and whether the user may act as owner. A refusal comes
 * back as the message to show, and an empty string means the write may go on. ChangeKind sorts an
 * update into Raise or Change, the distinction that lets a cashier enlarge a sale line but not
 * reduce it.
 */
#include "records/Access.h"

#include "common/Amounts.h"
#include "common/Session.h"
#include "database/Schema.h"
#include "engine/ShopTables.h"

namespace dorva {

namespace {
bool is(const QString& table, const char* name)
{
    // Letter case is ignored, so a table name written differently still meets its own rule.
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
} // namespace

QString RefusedWrite(const QString& table, WriteKind kind)
{
    // Stands before the owner check because it binds the owner as well.
    if (is(table, schema::History) && kind != WriteKind::Add)
        return QStringLiteral("Riwayat hanya bisa ditambah, tidak bisa diubah atau dihapus.");
    if (MayActAsOwner())
        return {};
    if (is(table, schema::Barang)) {
        switch (kind) {
        // A cashier may take stock out, but not put it in.
        case WriteKind::StockOut: return {};
        case WriteKind::Add: return QStringLiteral("Hanya pemilik yang boleh menambah barang.");
        case WriteKind::Change:
        case WriteKind::Raise: return QStringLiteral("Hanya pemilik yang boleh mengubah data barang.");
        case WriteKind::Delete: return QStringLiteral("Hanya pemilik yang boleh menghapus barang.");
        case WriteKind::StockIn: return QStringLiteral("Hanya pemilik yang boleh menambah stok barang.");
        }
    }
    if (is(table, schema::Penjualan))
        return kind == WriteKind::Add
            ? QString()
            : QStringLiteral("Hanya pemilik yang boleh mengubah atau menghapus penjualan yang sudah disimpan.");
    if (is(table, schema::DetailPenjualan))
        return kind == WriteKind::Add || kind == WriteKind::Raise
            ? QString()
            : QStringLiteral("Hanya pemilik yang boleh mengubah atau menghapus baris "
                             "penjualan.");
    if (is(table, schema::Returns) || is(table, schema::ReturnLines))
        return QStringLiteral("Hanya pemilik, atau kasir dengan persetujuan pemilik, yang boleh menerima retur.");
    if (is(table, schema::StockAdjustments))
        return QStringLiteral("Hanya pemilik, atau kasir dengan persetujuan pemilik, yang boleh menyesuaikan stok.");
    if (is(table, schema::RemovedLines))
        return QStringLiteral("Hanya pemilik yang boleh menghapus baris penjualan.");
    if (is(table, schema::Pembelian) || is(table, schema::DetailPembelian))
        return QStringLiteral("Hanya pemilik yang boleh mencatat pembelian.");
    if (is(table, schema::Settings))
        return QStringLiteral("Hanya pemilik yang boleh mengubah pengaturan toko.");
    if (is(table, schema::Operator))
        return QStringLiteral("Hanya pemilik yang boleh mengubah data operator.");
    // A table without a rule above is closed to cashiers, so a new one stays closed until a rule
    // is added before this line.
    return QStringLiteral("Hanya pemilik yang boleh mengubah tabel %1.").arg(table);
}

WriteKind ChangeKind(const QString& table, const QVariantList& shown, const QHash<int, QVariant>& values)
{
    // One column that is not a number, or that shrinks, makes the whole update a Change. Quantity
    // 2 to 3 grows by 1 and passes; 3 to 2 gives -1 and does not. An unchanged number gives 0 and
    // still counts as Raise, as does an update with no values.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!schema::isNumberColumn(table, it.key()))
            return WriteKind::Change;
        const auto grown = ExactDifference(it.value(), shown.value(it.key()));
        if (!grown || grown->toDouble() < 0)
            return WriteKind::Change;
    }
    return WriteKind::Raise;
}

QString SavedSaleLineRefusal(const QString& saleCode)
{
    return QStringLiteral("Penjualan %1 sudah disimpan; hanya pemilik yang boleh mengubah barisnya.").arg(saleCode);
}

} // namespace dorva
