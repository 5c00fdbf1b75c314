// Who may write what a data source writes, and the record of what it wrote: both checked and
// written inside the write's own transaction, whatever window asks.

#include "records/DataSourceParts.h"

#include "common/Conversions.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "engine/Failure.h"
#include "records/Access.h"

namespace dorva {

namespace {

// What the record of what happened keeps of a write on this table: goods added, changed or
// deleted, and purchases saved (empty: nothing of it).
QString historyKind(const QString& table, WriteKind kind)
{
    if (table.compare(QLatin1String(schema::Barang), Qt::CaseInsensitive) == 0)
        return QLatin1String(kind == WriteKind::Add          ? history::GoodsAdded
                                 : kind == WriteKind::Change ? history::GoodsChanged
                                                             : history::GoodsDeleted);
    // Changing or deleting a purchase falls through to the empty kind, which recordWrite takes as
    // nothing to record.
    if (table.compare(QLatin1String(schema::Pembelian), Qt::CaseInsensitive) == 0 && kind == WriteKind::Add)
        return QLatin1String(history::PurchaseSaved);
    return {};
}

} // namespace

// RefusedWrite answers with the reason, or an empty text when the write is allowed. The reason is
// reported here with an ending that fits the kind, so a caller getting false has only to stop.
bool DataSource::mayWrite(WriteKind kind)
{
    const QString refused = RefusedWrite(m_source.table, kind);
    if (refused.isEmpty())
        return true;
    reportFailure(refused + QLatin1Char(' ')
                  + QLatin1String(kind == WriteKind::Delete ? schema::NotDeleted : schema::NotSaved));
    return false;
}

// True lets the line be written. For anyone but the owner, a row in Penjualan under this code
// means the sale is already saved, and its lines are closed.
bool DataSource::lineOfOpenSale(const QVariant& saleCode)
{
    if (MayActAsOwner() || m_source.table.compare(QLatin1String(schema::DetailPenjualan), Qt::CaseInsensitive) != 0)
        return true;
    // Asked on the writer connection, which also sees what its own open transaction has written: a
    // sale's row put in before its lines would already close them.
    sql::Statement st(m_db->writer(), QStringLiteral("SELECT 1 FROM Penjualan WHERE KodeJual = ?1"));
    if (!st.isValid())
        return writeFailed(st.prepareCode(), QStringLiteral("Data"));
    st.bind(1, saleCode);
    const int rc = st.step();
    if (rc == sql::Row) {
        reportFailure(SavedSaleLineRefusal(valueText(saleCode)) + QLatin1Char(' ') + QLatin1String(schema::NotSaved));
        return false;
    }
    // Done without a row means no such sale is saved yet; another code is a failed query and is
    // reported, not taken for an open sale.
    return rc == sql::Done || writeFailed(rc, QStringLiteral("Data"));
}

bool DataSource::recordHistory(const HistoryEntry& entry)
{
    if (!ensureOpen())
        return false;
    // Keeping no history is not a failure, so the write goes on.
    if (!m_db->keepsHistory())
        return true;
    // Outside a transaction the entry would be committed by itself and could outlive a write that
    // was undone.
    if (m_db->transactionDepth() == 0) {
        reportFailure(
            QStringLiteral("Riwayat hanya ditulis bersama yang dicatatnya. %1").arg(QLatin1String(schema::NotSaved)));
        return false;
    }
    const int rc = AppendHistory(m_db->writer(), entry);
    if (rc != sql::Ok)
        return writeFailed(rc, QStringLiteral("Riwayat"));
    return true;
}

bool DataSource::recordWrite(WriteKind kind, const QVariantList& before, const QVariantList& after)
{
    const QString what = historyKind(m_source.table, kind);
    if (what.isEmpty() || !m_db->keepsHistory())
        return true;
    // A deletion comes with no values after it, so its description is taken from those before.
    const QVariantList& shown = after.isEmpty() ? before : after;
    const bool purchase = what == QLatin1String(history::PurchaseSaved);
    HistoryEntry entry;
    entry.kind = what;
    // The first column serves as the code, and for a purchase the second as the total, so this
    // text depends on the order of the table's columns.
    entry.detail = purchase
        ? QStringLiteral("Pembelian %1, total %2").arg(valueText(shown.value(0)), valueText(shown.value(1)))
        : QStringLiteral("Barang %1").arg(valueText(shown.value(0)));
    const QStringList& columns = m_snapshot->columns();
    if (!before.isEmpty())
        entry.before = RecordValues(columns, before);
    if (!after.isEmpty())
        entry.after = RecordValues(columns, after);
    // Its result is passed on, so a history entry that fails also fails the write it belongs to.
    return recordHistory(entry);
}

} // namespace dorva
