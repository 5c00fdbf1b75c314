/*
 * Carries out the dorva-admin commands that move data: CSV export and import of one table, backup
 * and restore. Arguments and files are checked first, then the work goes to an AdminStore, whose
 * outcome becomes a message and an AdminExit code. The CSV commands pass through checkTable before
 * a store is opened, and export, import and backup share openStore. Restore differs: it inspects
 * the backup and asks for consent before anything is replaced, and opens a store only afterwards,
 * to record what was done.
 */
#include "admin/Commands.h"

#include "admin/Admin.h"
#include "admin/Input.h"
#include "admin/store/AdminStore.h"
#include "database/FileUse.h"
#include "database/History.h"
#include "database/ShopDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace dorva::admin {

namespace {

// Returns null after printing the reason, so callers only have to return AdminFailed and must not
// report the problem again.
std::unique_ptr<AdminStore> openStore(const ShopDatabase& shop, QTextStream& err)
{
    QString problem;
    auto store = AdminStore::open(shop, &problem);
    if (!store)
        err << problem << "\n";
    return store;
}

// Counts of Barang 12 and Penjualan 3 become "Barang 12, Penjualan 3 baris".
QString countsText(const AdminStore::Counts& counts)
{
    QStringList parts;
    for (const auto& [table, rows] : counts)
        parts << QStringLiteral("%1 %2").arg(table).arg(rows);
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" baris");
}

// Operator never travels by CSV; other unknown names are a wrong command line.
int checkTable(const QString& typed, QString* table, QTextStream& err)
{
    *table = AdminStore::tableNamed(typed);
    // An empty name from tableNamed means no table matched. The caller's table variable is left
    // empty then, so it must not be used unless AdminOk is returned.
    if (table->isEmpty()) {
        err << "dorva-admin: tabel tidak dikenal: " << typed << " (Barang, Penjualan atau DetailPenjualan).\n";
        return AdminUsage;
    }
    // A known table that is refused gives AdminFailed, not AdminUsage: the command line was well
    // formed.
    if (*table == QLatin1String("Operator")) {
        err << "Tabel Operator tidak dipindahkan lewat CSV: password tidak pernah keluar dari database. "
               "Tambahkan operator dengan \"dorva-admin operator add NAMA\".\n";
        return AdminFailed;
    }
    return AdminOk;
}

} // namespace

// Picks a name beside the database for the content a restore replaces. For toko.db the result
// looks like toko.db.sebelum-restore-20250102-030405, and if that is taken, the same with -2, then
// -3.
QString keptName(const QString& file)
{
    const QString stamped = file + QStringLiteral(".sebelum-restore-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A second restore within the same second gets the next free name.
    const auto taken = [](const QString& name) {
        // The side files SQLite keeps next to a database count too: a leftover -wal or -journal
        // under the chosen name could be taken for part of the kept database. isSymLink is asked
        // as well because exists follows links and reports false for a dangling one.
        for (const char* end : {"", "-wal", "-shm", "-journal"})
            if (QFileInfo::exists(name + QLatin1String(end)) || QFileInfo(name + QLatin1String(end)).isSymLink())
                return true;
        return false;
    };
    QString name = stamped;
    for (int n = 2; taken(name); ++n)
        name = stamped + QStringLiteral("-%1").arg(n);
    return name;
}

int exportTable(const QString& typed, const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    const QString& file = shop.path();
    QString table;
    if (const int code = checkTable(typed, &table, err); code != AdminOk)
        return code;
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    // The CSV bypasses the text stream and goes straight to its device, so text still buffered in
    // the stream must go out first to keep the order.
    out.flush();
    QIODevice* device = out.device();
    // For a stream without a device: fromUtf8 would drop a U+FEFF that begins a piece.
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Once a write falls short this stays false, and the && below skips the writes for later
    // pieces.
    bool written = true;
    qint64 rows = 0;
    const auto result = store->exportCsv(
        table,
        [&](QByteArrayView piece) {
            // The bytes as they are, straight to the file or pipe; a text stream (the tests')
            // gets them as text.
            if (device)
                written = written && device->write(piece.data(), piece.size()) == piece.size();
            else
                out << decode.decode(piece);
        },
        &rows);
    if (result != AdminStore::Result::Done) {
        err << store->error() << "\n";
        return AdminFailed;
    }
    // The store can finish its export although the output did not take every byte, so this is
    // checked separately. Only the device branch clears written, so device is not null here.
    if (!written) {
        err << "CSV tidak dapat ditulis seluruhnya (" << device->errorString() << ").\n";
        return AdminFailed;
    }
    // The summary goes to err because out carries the CSV itself; a line there would end up in the
    // exported data.
    err << rows << " baris tabel " << table << " diekspor dari " << store->name() << "\n";
    return AdminOk;
}

int importTable(const QString& typed, const QString& csvFile, const ShopDatabase& shop, csv::Notation notation,
                QTextStream& out, QTextStream& err)
{
    const QString& file = shop.path();
    QString table;
    if (const int code = checkTable(typed, &table, err); code != AdminOk)
        return code;
    QFile csv(csvFile);
    // isFile also turns away a directory, which exists would let through.
    if (!QFileInfo(csvFile).isFile()) {
        err << "File CSV " << csvFile << " tidak ditemukan.\n";
        return AdminFailed;
    }
    if (!csv.open(QIODevice::ReadOnly)) {
        err << "File CSV " << csvFile << " tidak bisa dibaca (" << csv.errorString() << ").\n";
        return AdminFailed;
    }
    // The CSV is read whole into memory before the database is opened, and importCsv gets it in
    // one call.
    const QByteArray bytes = csv.readAll();
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    qint64 rows = 0;
    if (store->importCsv(table, bytes, &rows, notation) != AdminStore::Result::Done) {
        err << "File CSV " << csvFile << " ditolak seluruhnya, tidak ada baris yang diimpor: " << store->error()
            << "\n";
        return AdminFailed;
    }
    out << rows << " baris dari " << csvFile << " diimpor ke tabel " << table << " di " << store->name() << "\n";
    return AdminOk;
}

// Copies the shop's database to a new file, then notes the backup in the shop's own history.
// Failing to write that note only warns: the backup exists by then, so the exit code stays
// AdminOk.
int backup(const ShopDatabase& shop, const QString& target, QTextStream& out, QTextStream& err)
{
    const QString& file = shop.path();
    // Told before the shop's file is even opened.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        err << "File " << target << " sudah ada; cadangan tidak pernah menimpa file yang ada.\n";
        return AdminFailed;
    }
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    AdminStore::Counts counts;
    if (store->backupTo(target, &counts) != AdminStore::Result::Done) {
        err << store->error() << "\n";
        return AdminFailed;
    }
    out << "Cadangan " << file << " dibuat: " << target << " (integrity_check ok; " << countsText(counts) << ")\n";
    // Recorded once the backup stands whole; the backup itself is the shop as it was before.
    if (!store->record(QLatin1String(history::Backup), QStringLiteral("Cadangan dibuat: %1").arg(target)))
        err << "Cadangan sudah dibuat, tetapi riwayatnya tidak tercatat: " << store->error() << "\n";
    return AdminOk;
}

int restore(const QString& backupFile, const ShopDatabase& shop, bool yes, QTextStream& in, QTextStream& out,
            QTextStream& err)
{
    const QString& file = shop.path();
    AdminStore::Counts counts;
    QString problem;
    // The backup is inspected first, so an unusable one ends the command before any question; the
    // counts found here are shown in that question.
    if (!AdminStore::inspectBackup(backupFile, &counts, &problem)) {
        err << "Cadangan tidak dapat dipakai. " << problem << "\n";
        return AdminFailed;
    }
    // Taken before the restore, since afterwards the file exists either way and the closing
    // messages could not tell whether old content was kept.
    const bool replaces = QFileInfo::exists(file) || QFileInfo(file).isSymLink();
    if (!yes && replaces && !shop.onServer()) {
        // Told before the question: no one is asked to agree to what would be refused.
        if (!FileUse::takeAlone(QDir::cleanPath(QFileInfo(file).absoluteFilePath()), &problem)) {
            err << problem << "\n";
            return AdminFailed;
        }
    }
    // Chosen once, so that the question, the restore and the closing messages all give the same
    // name.
    const QString kept = keptName(file);
    if (!yes) {
        if (replaces)
            err << "Isi " << file << " akan diganti dengan cadangan " << backupFile << " (" << countsText(counts)
                << ").\nIsi yang sekarang disimpan sebagai " << kept
                << ".\nTutup DORVA di semua komputer lebih dulu.\n";
        else
            err << "File " << file << " belum ada; akan dibuat dari cadangan " << backupFile << " ("
                << countsText(counts) << ").\n";
        err << "Lanjutkan? (y/n) " << Qt::flush;
        // No value means no line could be read. It becomes an empty answer and so counts as a
        // refusal; only y, ya or yes agree, in any case and with spaces around them.
        const std::optional<QString> answer = readLine(in);
        const QString a = answer ? answer->trimmed().toLower() : QString();
        if (a != QLatin1String("y") && a != QLatin1String("ya") && a != QLatin1String("yes")) {
            // Without an answer the cursor may still be on the prompt's line, so a line break
            // comes first.
            err << (answer ? "" : "\n") << "Restore dibatalkan; tidak ada yang diubah.\n";
            return AdminFailed;
        }
    }
    if (!AdminStore::restore(backupFile, shop, kept, &counts, &problem)) {
        err << problem << "\n";
        return AdminFailed;
    }
    out << file << " dikembalikan dari " << backupFile << " (integrity_check ok; " << countsText(counts) << ")";
    if (replaces)
        out << "; isi sebelumnya disimpan di " << kept;
    out << "\n";
    // Recorded in the content put back, where it keeps a record.
    if (auto store = AdminStore::open(shop, &problem); !store
        || !store->record(QLatin1String(history::Restore),
                          QStringLiteral("Dikembalikan dari cadangan %1%2")
                              .arg(backupFile, replaces ? QStringLiteral("; isi sebelumnya di ") + kept : QString())))
        err << "Cadangan sudah dikembalikan, tetapi riwayatnya tidak tercatat: " << (store ? store->error() : problem)
            << "\n";
    // A missing history entry does not make the command fail, because the content has already been
    // put back.
    return AdminOk;
}

} // namespace dorva::admin
