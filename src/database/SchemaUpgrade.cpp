/*
 * Finds out which of the program's later tables, columns and indexes a shop's database lacks, and
 * adds them in one transaction. The looks at the database fill an Observed; the functions that
 * turn it into a list of SchemaAddition (words for the operator, SQL for the engine) do not touch
 * the database, so a fresh file can get its SQL from the same code. UpgradeFile runs that list in
 * order on a file, upgradeServer on a server, and both record the result in Riwayat before the
 * commit. ReadFileExtensions only looks, and tells the program which features the database can
 * carry.
 */
#include "database/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "database/Database.h"
#include "database/FileUse.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "database/Tallies.h"
#include "database/TallyUpgrade.h"
#include "engine/Failure.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

namespace dorva {

namespace {

// The check lets NULL and numbers through and refuses the rest: 'abc' stays text in a NUMERIC
// column, so typeof gives 'text' and the write fails. The name goes into the SQL unquoted, so it
// has to be a plain identifier.
QString numberColumn(const QString& name)
{
    return name + QStringLiteral(" NUMERIC CHECK (") + name + QStringLiteral(" IS NULL OR typeof(") + name
        + QStringLiteral(") IN ('integer','real'))");
}

// The column names of a table in position order; empty when there is no such table.
std::optional<QStringList> columnNames(sql::Connection* db, const QString& table)
{
    int rc = sql::Ok;
    QStringList names = db->tableColumns(table, &rc);
    // A failed read is kept apart from a missing table. Were it returned as an empty list, the
    // upgrade would take the table for absent and try to create it.
    if (rc != sql::Ok)
        return std::nullopt;
    return names;
}

// Whether a column of this name stands after the known columns of the table.
bool hasExtraColumn(const QStringList& columns, const QString& table, const QString& name)
{
    // The search starts behind the known columns: with three known ones, index 3 is the first
    // looked at. A known column of the same name therefore does not count, and a missing table,
    // with its empty list, gives false.
    for (qsizetype i = schema::columnsOf(table).size(); i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<bool> hasIndexOn(sql::Connection* db, const QString& table, const QString& column)
{
    sql::Statement st(db,
                      QStringLiteral("SELECT 1 FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                                     "WHERE ii.seqno = 0 AND ii.name = ?2 COLLATE NOCASE LIMIT 1"));
    if (!st.isValid())
        return std::nullopt;
    st.bind(1, table);
    st.bind(2, column);
    const int rc = st.step();
    if (rc != sql::Row && rc != sql::Done)
        return std::nullopt;
    return rc == sql::Row;
}

// Whether a till's table has its columns, by name, in their order.
bool isTillTable(const QStringList& columns, const QString& table)
{
    // The lists must be equal from end to end. With known columns A and B, a table of a and b
    // passes, but A, B, C does not; purchaseTableProblem is looser and accepts columns after the
    // known ones. The role, back office and earnings tables are judged here too.
    const QStringList known = schema::columnsOf(table);
    return columns.join(QLatin1Char(',')).compare(known.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0;
}

// A purchase table of ours: its known columns by name, each at its place. Empty text when
// it is so (or is not there at all).
QString purchaseTableProblem(const QStringList& columns, const QString& table, const QString& path)
{
    if (columns.isEmpty())
        return {};
    const QStringList known = schema::columnsOf(table);
    // A table with fewer columns than the known ones fails here, before the loop, so columns[i]
    // stays within the list. Further columns behind the known ones are left out of the comparison.
    bool fits = columns.size() >= known.size();
    for (qsizetype i = 0; fits && i < known.size(); ++i)
        fits = columns[i].compare(known[i], Qt::CaseInsensitive) == 0;
    if (fits)
        return {};
    return QStringLiteral("Tabel %1 di file %2 sudah ada, tetapi kolomnya (%3) tidak sesuai: DORVA memerlukan "
                          "%4, dalam urutan itu.")
        .arg(table, path, columns.join(QStringLiteral(", ")), known.join(QStringLiteral(", ")));
}

// Any name other than Pembelian gets the SQL of DetailPembelian, so a third purchase table would
// need a branch of its own. The markers take whole column definitions from numberColumn, not just
// names.
QString purchaseTableSql(const QString& table)
{
    if (table == QLatin1String(schema::Pembelian))
        return QStringLiteral("CREATE TABLE Pembelian (\n"
                              "  KodeBeli TEXT NOT NULL PRIMARY KEY,\n"
                              "  %1,\n"
                              "  TanggalBeli TEXT,\n"
                              "  Username TEXT\n"
                              ");\n")
            .arg(numberColumn(QStringLiteral("TotalBeli")));
    // KodeBeli is not a key here, since one purchase has many lines. Its index comes in the same
    // text as the table, so it is made only together with the table and is not looked for
    // separately on a table already there.
    return QStringLiteral("CREATE TABLE DetailPembelian (\n"
                          "  KodeBeli TEXT NOT NULL,\n"
                          "  KodeBarang TEXT,\n"
                          "  %1,\n"
                          "  %2,\n"
                          "  %3\n"
                          ");\n"
                          "CREATE INDEX DetailPembelian_KodeBeli ON DetailPembelian (KodeBeli);\n")
        .arg(numberColumn(QStringLiteral("Qty")), numberColumn(QStringLiteral("HargaBeli")),
             numberColumn(QStringLiteral("Total")));
}

std::unique_ptr<sql::Connection> openForAdmin(const QString& path, QString* error)
{
    int rc = sql::Ok;
    auto db = sql::openFile(path, {}, &rc);
    // A file that opens but cannot be written is refused now, with its own message, and not at the
    // first change inside the upgrade.
    if (rc == sql::Ok && sql::isReadOnly(db.get()))
        rc = sql::ReadOnly;
    // The file keeps its journal mode: a refused upgrade leaves it byte for byte as it was,
    // and the program takes it into the write-ahead log when it opens it.
    if (rc == sql::Ok) {
        // Set before the first statement, so that the upgrade waits for a lock as long as the
        // program does. With synchronous at FULL, SQLite syncs to the disk at the commit, before
        // the upgrade is reported as done.
        db->setBusyTimeout(Database::busyTimeoutMs());
        rc = sql::exec(db.get(), QStringLiteral("PRAGMA synchronous=FULL"));
    }
    if (rc != sql::Ok) {
        *error = sql::describeError(db.get(), rc, path);
        return nullptr;
    }
    return db;
}

} // namespace

// Finds an index by its name alone, whatever table or column it is on, unlike hasIndexOn. On
// PostgreSQL only the current schema is searched, so an index of the same name in another schema
// does not hide a missing one. Nullopt means the question could not be answered and must not be
// read as "no".
std::optional<bool> HasIndexNamed(sql::Connection* db, const QString& name)
{
    sql::Statement st(db,
                      db->engine() == sql::Engine::Postgres
                          ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = ?1 AND schemaname = "
                                           "current_schema()")
                          : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 "
                                           "COLLATE NOCASE"));
    if (!st.isValid())
        return std::nullopt;
    st.bind(1, name);
    const int rc = st.step();
    if (rc != sql::Row && rc != sql::Done)
        return std::nullopt;
    return rc == sql::Row;
}

QString NoSaleDatesMessage(const QString& path)
{
    return QStringLiteral("File database %1 tidak mencatat tanggal penjualan: tabel Penjualan belum memiliki "
                          "kolom %2 dan %3. Tambahkan kolomnya dengan perintah \"dorva-admin upgrade\"; "
                          "penjualan yang sudah ada tetap tersimpan dan dihitung sebagai penjualan tanpa "
                          "tanggal.")
        .arg(path, QLatin1String(schema::SaleSavedAt), QLatin1String(schema::SavedBy));
}

FileExtensions ReadFileExtensions(const QString& path)
{
    return ReadFileExtensions(ShopDatabase::at(path));
}

// Looks without changing anything. When the database cannot be opened or checked, it returns early
// with only purchasesProblem set. Otherwise the features are worked out as a chain: the earnings
// need the back office, and the back office needs the till; the sale stamps, the purchases and the
// roles are each judged on their own.
FileExtensions ReadFileExtensions(const ShopDatabase& shop)
{
    const QString& path = shop.path();
    FileExtensions found;
    // Prepared here but used only at the end, when purchase tables are absent and nothing worse
    // was found.
    const QString missing = QStringLiteral("File database %1 belum memiliki tabel Pembelian dan DetailPembelian, "
                                           "jadi pembelian belum bisa dicatat. Tambahkan tabelnya dengan perintah "
                                           "\"dorva-admin upgrade\"; data yang ada tidak berubah.")
                                .arg(path);
    std::unique_ptr<sql::Connection> connection;
    QString name = path;
    std::shared_ptr<Database> open;
    sql::Connection* borrowed = nullptr;
    const auto server = shop.onServer() ? std::optional(shop.server()) : std::nullopt;
    // On a server one of the program's connections answers at once: the database is opened
    // for the program (it stays open on a server) and keeps its connections made ahead.
    if (server) {
        const FailureCapture quiet; // a look, never a box
        // An already open database is reused if it is on a server; otherwise it is opened now. If
        // that does not give a server connection either, borrowed stays null and the code below
        // connects for itself.
        open = Database::ifOpen(path);
        if (!open || !open->onServer())
            open = Database::open(shop);
        if (open && open->onServer()) {
            borrowed = open->openConnection();
            name = open->name();
        }
    }
    // Gives the borrowed connection back on every return below. The guard is declared after open,
    // so it runs first, while the shared pointer still keeps the database alive.
    const auto giveBack = qScopeGuard([&] {
        if (borrowed)
            open->giveBack(borrowed);
    });
    // Only a connection of its own needs this check; a borrowed one comes from a database that
    // went through opening already.
    if (!borrowed) {
        found.purchasesProblem = Database::checkFile(shop);
        if (!found.purchasesProblem.isEmpty())
            return found;
    }
    if (borrowed) {
        // checked when it was opened
    } else if (server) {
        connection = connectToServer(*server, &found.purchasesProblem);
        name = server->name;
        if (!connection)
            return found;
    } else {
        int rc = sql::Ok;
        connection = sql::openFile(path, {}, &rc);
        if (rc != sql::Ok) {
            found.purchasesProblem = sql::describeError(connection.get(), sql::CantOpen, path);
            return found;
        }
        connection->setBusyTimeout(Database::busyTimeoutMs());
    }
    // From here on one pointer serves both cases. It owns nothing: the connection belongs either
    // to the open database or to the unique_ptr above.
    sql::Connection* db = borrowed ? borrowed : connection.get();
    const auto sales = columnNames(db, QLatin1String(schema::Penjualan));
    // Both columns are needed; a sale with a time but no operator column does not count as
    // stamped. A failed read of the columns also gives false, without a message.
    found.saleStamps = sales && hasExtraColumn(*sales, schema::Penjualan, schema::SaleSavedAt)
        && hasExtraColumn(*sales, schema::Penjualan, schema::SavedBy);
    QString problem;
    bool all = true;
    for (const QString& table : schema::purchaseTableNames()) {
        const auto columns = columnNames(db, table);
        if (!columns) {
            // A read error replaces a complaint about an earlier table's shape, while a complaint
            // about shape is kept only if there is no problem yet. The error code is taken before
            // another statement can change it.
            problem = sql::describeError(db, db->errorCode(), name);
            all = false;
            continue;
        }
        // True as soon as one of the tables is there, whereas all needs every one. With Pembelian
        // present and DetailPembelian absent, purchaseTables is true, all is false and problem
        // stays empty, so purchasesProblem becomes the prepared text about missing tables.
        found.purchaseTables = found.purchaseTables || !columns->isEmpty();
        all = all && !columns->isEmpty();
        if (problem.isEmpty())
            problem = purchaseTableProblem(*columns, table, name);
    }
    const auto goods = columnNames(db, QLatin1String(schema::Barang));
    found.till = goods && sales && hasExtraColumn(*goods, schema::Barang, schema::GoodsBarcode)
        && hasExtraColumn(*sales, schema::Penjualan, schema::SaleTendered)
        && hasExtraColumn(*sales, schema::Penjualan, schema::SaleChange);
    for (const QString& table : schema::tillTableNames()) {
        // Once till is false the remaining tables are not read: columns is then nullopt and the
        // flag stays false. The back office, earnings and role loops below work the same way.
        const auto columns = found.till ? columnNames(db, table) : std::nullopt;
        found.till = columns && isTillTable(*columns, table);
    }
    // Reading *goods is allowed here because till can be true only if goods was read; the && must
    // keep this order.
    found.backOffice = found.till && hasExtraColumn(*goods, schema::Barang, schema::GoodsMinimum);
    for (const QString& table : schema::backOfficeTableNames()) {
        const auto columns = found.backOffice ? columnNames(db, table) : std::nullopt;
        found.backOffice = columns && isTillTable(*columns, table);
    }
    // Starts from the back office's answer, so earnings tables in a database without a complete
    // back office are reported as not usable.
    found.earnings = found.backOffice;
    for (const QString& table : schema::earningsTableNames()) {
        const auto columns = found.earnings ? columnNames(db, table) : std::nullopt;
        found.earnings = columns && isTillTable(*columns, table);
    }
    const auto operators = columnNames(db, QLatin1String(schema::Operator));
    // Does not depend on the till: a database can have roles without the till's columns, and the
    // other way round.
    found.roles = operators && hasExtraColumn(*operators, schema::Operator, schema::OperatorRole);
    for (const QString& table : schema::roleTableNames()) {
        const auto columns = found.roles ? columnNames(db, table) : std::nullopt;
        found.roles = columns && isTillTable(*columns, table);
    }
    // Closes a connection made here; db may then point to nothing and must not be used below. A
    // borrowed connection is left alone and goes back through the guard.
    connection.reset();
    found.purchases = all && problem.isEmpty();
    // A specific problem wins over the general text about missing tables, and a database fit for
    // purchases gets an empty text.
    found.purchasesProblem = found.purchases ? QString() : problem.isEmpty() ? missing : problem;
    return found;
}

namespace {

// What a file holds of the additions, as looked at.
struct Observed {
    // The whole list, known columns included, since hasExtraColumn counts from their number and
    // additionsFor takes the first two names from it.
    QStringList salesColumns;
    // Set from hasIndexOn, so by the column indexed; the other three index flags go by the index's
    // name. Only files are asked this, as the server's upgrade does not use it.
    bool dateIndexed = false;
    // Matched to the table names by position. An empty entry means the table is not there, and a
    // list left empty altogether reads the same for every table, because the entries are fetched
    // with value(i).
    QList<QStringList> purchaseColumns; // in the order of purchaseTableNames()
    QStringList goodsColumns;
    QList<QStringList> tillColumns; // in the order of tillTableNames()
    bool barcodeIndexed = false;
    bool nameIndexed = false;
    QStringList operatorColumns;
    QList<QStringList> roleColumns; // in the order of roleTableNames()
    bool historyIndexed = false;
    QList<QStringList> backOfficeColumns; // in the order of backOfficeTableNames()
    QList<QStringList> earningsColumns; // in the order of earningsTableNames()
    TallyState tally; // what lets the windows answer at once (nothing: a database made now)
};

// What the roles need that the database lacks, in the words of its engine. Nothing when one
// of their tables is there in a shape of its own (the reason then in *problem).
std::optional<QList<SchemaAddition>> roleAdditionsFor(const Observed& seen, bool server, const QString& name,
                                                      QString* problem)
{
    QList<SchemaAddition> additions;
    // Asked separately from the tables, so a database with the tables but without the column gets
    // just the column.
    if (!hasExtraColumn(seen.operatorColumns, schema::Operator, schema::OperatorRole))
        additions << SchemaAddition{QStringLiteral("kolom Peran di tabel Operator (pemilik atau kasir; operator "
                                                   "yang sudah ada menjadi pemilik)"),
                                    schema::roleColumnSql(server)};
    const QStringList tables = schema::roleTableNames();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QStringList present = seen.roleColumns.value(i);
        // A table of the same name with other columns stops the whole upgrade: creating it would
        // fail, and changing it could damage something the shop made itself.
        if (!present.isEmpty() && !isTillTable(present, tables[i])) {
            *problem = QStringLiteral("Tabel %1 di %2 sudah ada, tetapi kolomnya (%3) tidak sesuai: DORVA memerlukan "
                                      "%4, dalam urutan itu.")
                           .arg(tables[i], name, present.join(QStringLiteral(", ")),
                                schema::columnsOf(tables[i]).join(QStringLiteral(", ")));
            return std::nullopt;
        }
        const bool history = tables[i] == QLatin1String(schema::History);
        if (!present.isEmpty()) {
            // An existing Riwayat can still lack its index, which is then added alone. A newly
            // made one needs no entry here, since historyTableSql brings the index along.
            if (history && !seen.historyIndexed)
                additions << SchemaAddition{QStringLiteral("indeks %1 (riwayat dicari menurut waktu)")
                                                .arg(QLatin1String(schema::HistoryTimeIndex)),
                                            schema::historyIndexSql()};
            continue;
        }
        // Every role table other than Riwayat is taken for GagalLogin below, so a further name in
        // roleTableNames() needs its own branch. On a server the text shows the statements that
        // take the rights away, with line ends turned into spaces to keep it on one line.
        if (history)
            additions << SchemaAddition{
                server ? QStringLiteral("tabel Riwayat (catatan setiap kejadian; barisnya hanya bisa ditambah: di "
                                        "server sudah dijalankan %1)")
                             .arg(schema::historyRevokeSql().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' ')))
                       : QStringLiteral("tabel Riwayat (catatan setiap kejadian; barisnya hanya bisa ditambah)"),
                schema::historyTableSql(server)};
        else
            additions << SchemaAddition{QStringLiteral("tabel GagalLogin (login yang salah berturut-turut; nama itu "
                                                       "menunggu sebelum boleh mencoba lagi)"),
                                        schema::failedLoginTableSql(server)};
    }
    return additions;
}

// Looks at what the database holds of the roles' additions.
bool observeRoles(sql::Connection* db, Observed* seen)
{
    // False means that a read failed, not that something is missing. It returns at the first
    // failure, so the caller can still fetch that failure's code from the connection; what is in
    // *seen by then is incomplete and not to be used.
    const auto operators = columnNames(db, QLatin1String(schema::Operator));
    if (!operators)
        return false;
    seen->operatorColumns = *operators;
    for (const QString& table : schema::roleTableNames()) {
        const auto present = columnNames(db, table);
        if (!present)
            return false;
        seen->roleColumns << *present;
    }
    const auto indexed = HasIndexNamed(db, QLatin1String(schema::HistoryTimeIndex));
    if (!indexed)
        return false;
    seen->historyIndexed = *indexed;
    return true;
}

// What the till window needs that the database lacks, in the words of its engine. Nothing
// when a till table is there in a shape of its own (the reason then in *problem).
std::optional<QList<SchemaAddition>> tillAdditionsFor(const Observed& seen, bool server, const QString& name,
                                                      QString* problem)
{
    // The entries are run in the order they are added here. The columns come before the indexes
    // because the barcode index cannot be made until Barang has its barcode column.
    QList<SchemaAddition> additions;
    const QString goods = QLatin1String(schema::Barang);
    const QString sales = QLatin1String(schema::Penjualan);
    if (!hasExtraColumn(seen.goodsColumns, goods, schema::GoodsBarcode))
        additions << SchemaAddition{QStringLiteral("kolom Barcode di tabel Barang (barcode barang untuk kasir)"),
                                    schema::tillColumnSql(goods, QLatin1String(schema::GoodsBarcode), server)};
    // The two columns are checked one by one, so a database that has only the tendered amount gets
    // only the change.
    for (const char* column : {schema::SaleTendered, schema::SaleChange}) {
        if (hasExtraColumn(seen.salesColumns, sales, column))
            continue;
        const bool tendered = QLatin1String(column) == QLatin1String(schema::SaleTendered);
        additions << SchemaAddition{
            QStringLiteral("kolom %1 di tabel Penjualan (%2)")
                .arg(QLatin1String(column),
                     tendered ? QStringLiteral("uang yang dibayar pembeli") : QStringLiteral("uang kembalian")),
            schema::tillColumnSql(sales, QLatin1String(column), server)};
    }
    const QStringList tables = schema::tillTableNames();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QStringList present = seen.tillColumns.value(i);
        // An empty list passes on to the creation below; only a table that exists with other
        // columns is refused.
        if (!present.isEmpty() && !isTillTable(present, tables[i])) {
            *problem = QStringLiteral("Tabel %1 di %2 sudah ada, tetapi kolomnya (%3) tidak sesuai: DORVA memerlukan "
                                      "%4, dalam urutan itu.")
                           .arg(tables[i], name, present.join(QStringLiteral(", ")),
                                schema::columnsOf(tables[i]).join(QStringLiteral(", ")));
            return std::nullopt;
        }
        // The words know two tables: anything but RemovedLines is described as the settings table.
        // A new till table needs its own words here, and its SQL from tillTableSql.
        if (present.isEmpty())
            additions << SchemaAddition{QStringLiteral("tabel %1 (%2)")
                                            .arg(tables[i],
                                                 tables[i] == QLatin1String(schema::RemovedLines)
                                                     ? QStringLiteral("baris penjualan yang dihapus atau dibatalkan")
                                                     : QStringLiteral("pengaturan toko dan printer struk")),
                                        schema::tillTableSql(tables[i], server)};
    }
    // The indexes are asked about apart from the columns and tables, so one that was dropped is
    // made again by the next upgrade.
    if (!seen.barcodeIndexed)
        additions << SchemaAddition{
            QStringLiteral("indeks %1 (barang dicari menurut barcode)").arg(QLatin1String(schema::BarcodeIndex)),
            schema::tillIndexSql(QLatin1String(schema::BarcodeIndex), server)};
    if (!seen.nameIndexed)
        additions << SchemaAddition{
            QStringLiteral("indeks %1 (barang dicari menurut nama)").arg(QLatin1String(schema::NameIndex)),
            schema::tillIndexSql(QLatin1String(schema::NameIndex), server)};
    return additions;
}

// What the back office needs that the database lacks: the goods' least stock, the stock
// count's adjustments. Nothing when one of its tables is there in a shape of its own (the
// reason then in *problem).
std::optional<QList<SchemaAddition>> backOfficeAdditionsFor(const Observed& seen, bool server, const QString& name,
                                                            QString* problem)
{
    QList<SchemaAddition> additions;
    const QString goods = QLatin1String(schema::Barang);
    // Relies on goodsColumns, which observeTill fills and observeBackOffice does not. Without that
    // earlier look the column would seem missing and be added a second time, which the database
    // refuses.
    if (!hasExtraColumn(seen.goodsColumns, goods, schema::GoodsMinimum))
        additions << SchemaAddition{QStringLiteral("kolom StokMinimum di tabel Barang (stok paling sedikit; di "
                                                   "bawahnya barang masuk laporan stok menipis)"),
                                    schema::tillColumnSql(goods, QLatin1String(schema::GoodsMinimum), server)};
    const QStringList tables = schema::backOfficeTableNames();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QStringList present = seen.backOfficeColumns.value(i);
        if (!present.isEmpty() && !isTillTable(present, tables[i])) {
            *problem = QStringLiteral("Tabel %1 di %2 sudah ada, tetapi kolomnya (%3) tidak sesuai: DORVA memerlukan "
                                      "%4, dalam urutan itu.")
                           .arg(tables[i], name, present.join(QStringLiteral(", ")),
                                schema::columnsOf(tables[i]).join(QStringLiteral(", ")));
            return std::nullopt;
        }
        // The last description serves every table that is neither StockAdjustments nor Returns, so
        // a new back office table would be shown as the goods of a return until it has its own
        // words.
        if (present.isEmpty())
            additions << SchemaAddition{QStringLiteral("tabel %1 (%2)")
                                            .arg(tables[i],
                                                 tables[i] == QLatin1String(schema::StockAdjustments)
                                                     ? QStringLiteral("penyesuaian stok dari stok opname")
                                                     : tables[i] == QLatin1String(schema::Returns)
                                                     ? QStringLiteral("retur penjualan")
                                                     : QStringLiteral("barang tiap retur")),
                                        schema::backOfficeTableSql(tables[i], server)};
    }
    // What earns: the goods' cost from the purchases, the cost of each sale and return.
    const QStringList earnings = schema::earningsTableNames();
    // The same steps as above for the earnings tables, reported in the same list. A wrong shape
    // here also discards the back office additions gathered so far, since the caller gets no list
    // at all.
    for (qsizetype i = 0; i < earnings.size(); ++i) {
        const QStringList present = seen.earningsColumns.value(i);
        if (!present.isEmpty() && !isTillTable(present, earnings[i])) {
            *problem = QStringLiteral("Tabel %1 di %2 sudah ada, tetapi kolomnya (%3) tidak sesuai: DORVA memerlukan "
                                      "%4, dalam urutan itu.")
                           .arg(earnings[i], name, present.join(QStringLiteral(", ")),
                                schema::columnsOf(earnings[i]).join(QStringLiteral(", ")));
            return std::nullopt;
        }
        if (present.isEmpty())
            additions << SchemaAddition{QStringLiteral("tabel %1 (%2)")
                                            .arg(earnings[i],
                                                 earnings[i] == QLatin1String(schema::GoodsCost) ? QStringLiteral(
                                                     "harga pokok rata-rata tiap barang dari pembelian")
                                                     : earnings[i] == QLatin1String(schema::SaleCosts)
                                                     ? QStringLiteral("harga pokok barang tiap penjualan")
                                                     : QStringLiteral("harga pokok barang tiap retur")),
                                        schema::earningsTableSql(earnings[i], server)};
    }
    return additions;
}

// Looks at what the database holds of the back office's tables, and of what earns.
bool observeBackOffice(sql::Connection* db, Observed* seen)
{
    // An absent table is appended as an empty list and not skipped; otherwise the later entries
    // would move up and be compared with the wrong names.
    for (const QString& table : schema::backOfficeTableNames()) {
        const auto present = columnNames(db, table);
        if (!present)
            return false;
        seen->backOfficeColumns << *present;
    }
    for (const QString& table : schema::earningsTableNames()) {
        const auto present = columnNames(db, table);
        if (!present)
            return false;
        seen->earningsColumns << *present;
    }
    return true;
}

// Looks at what the database holds of the till's additions.
bool observeTill(sql::Connection* db, Observed* seen)
{
    // These goods columns serve twice: for the barcode here and for the least stock in
    // backOfficeAdditionsFor.
    const auto goods = columnNames(db, QLatin1String(schema::Barang));
    if (!goods)
        return false;
    seen->goodsColumns = *goods;
    for (const QString& table : schema::tillTableNames()) {
        const auto present = columnNames(db, table);
        if (!present)
            return false;
        seen->tillColumns << *present;
    }
    const auto barcode = HasIndexNamed(db, QLatin1String(schema::BarcodeIndex));
    const auto name = HasIndexNamed(db, QLatin1String(schema::NameIndex));
    if (!barcode || !name)
        return false;
    seen->barcodeIndexed = *barcode;
    seen->nameIndexed = *name;
    return true;
}

// Puts the whole list for a file together; a server's list is gathered in upgradeServer. The order
// matters because later SQL uses what earlier SQL adds, such as the date index and the takings,
// which need the date column. One table in a wrong shape gives nullopt with *problem set, and then
// nothing is to be run.
std::optional<QList<SchemaAddition>> additionsFor(const Observed& seen, const QString& path, QString* problem)
{
    QList<SchemaAddition> additions;
    const QString sales = QLatin1String(schema::Penjualan);
    // SQLite adds a new column at the end of the table, so on a file with neither the time comes
    // before the operator. Sales already stored have NULL in both.
    for (const char* column : {schema::SaleSavedAt, schema::SavedBy}) {
        if (hasExtraColumn(seen.salesColumns, sales, column))
            continue;
        const bool when = QLatin1String(column) == QLatin1String(schema::SaleSavedAt);
        additions << SchemaAddition{
            QStringLiteral("kolom %1 di tabel Penjualan (%2)")
                .arg(QLatin1String(column),
                     when ? QStringLiteral("tanggal dan jam penjualan disimpan")
                          : QStringLiteral("operator yang menyimpan penjualan")),
            QStringLiteral("ALTER TABLE Penjualan ADD COLUMN %1 TEXT;\n").arg(QLatin1String(column))};
    }
    // Comes after the columns, since the index names SaleSavedAt, which the entry before may only
    // just be adding.
    if (!seen.dateIndexed)
        additions << SchemaAddition{
            QStringLiteral("indeks %1 (laporan penjualan per tanggal)").arg(QLatin1String(schema::SaleDateIndex)),
            QStringLiteral("CREATE INDEX %1 ON Penjualan (%2);\n")
                .arg(QLatin1String(schema::SaleDateIndex), QLatin1String(schema::SaleSavedAt))};
    const QStringList tables = schema::purchaseTableNames();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QStringList present = seen.purchaseColumns.value(i);
        // The shape is checked before the question whether the table is there; a missing table has
        // no problem and goes on to be created.
        if (const QString wrong = purchaseTableProblem(present, tables[i], path); !wrong.isEmpty()) {
            *problem = wrong;
            return std::nullopt;
        }
        if (present.isEmpty())
            additions << SchemaAddition{QStringLiteral("tabel %1 (%2)")
                                            .arg(tables[i],
                                                 tables[i] == QLatin1String(schema::Pembelian)
                                                     ? QStringLiteral("pembelian barang")
                                                     : QStringLiteral("barang tiap pembelian")),
                                        purchaseTableSql(tables[i])};
    }
    const auto till = tillAdditionsFor(seen, false, path, problem);
    if (!till)
        return std::nullopt;
    const auto roles = roleAdditionsFor(seen, false, path, problem);
    if (!roles)
        return std::nullopt;
    const auto backOffice = backOfficeAdditionsFor(seen, false, path, problem);
    if (!backOffice)
        return std::nullopt;
    // The takings follow the sale's date and operator, also those this upgrade adds.
    std::optional<SaleColumns> sale = seen.tally.sale;
    // Used when the look at the tallies gave no sale columns and neither stamp exists yet. The
    // names are then put together from the table's first two columns, hence the size check, and
    // the two stamps added above. If just one stamp is missing, sale stays empty.
    if (!sale && seen.salesColumns.size() >= 2 && !hasExtraColumn(seen.salesColumns, sales, schema::SaleSavedAt)
        && !hasExtraColumn(seen.salesColumns, sales, schema::SavedBy))
        sale = SaleColumns{seen.salesColumns[0], seen.salesColumns[1], QLatin1String(schema::SaleSavedAt),
                           QLatin1String(schema::SavedBy)};
    // The takings stand last, after every column they may name.
    return additions + *till + *roles + *backOffice + TallyAdditions(seen.tally, sale, false);
}

} // namespace

// Gives a fresh file the same additions an upgrade would bring, so the two do not drift apart. It
// describes a database with just the known columns and no added tables or indexes, and joins the
// SQL of everything then found missing.
QString FreshFileAdditionsSql()
{
    Observed fresh;
    // The known names are needed here, not just an empty list: additionsFor takes the sale's first
    // two columns from them for the takings.
    fresh.salesColumns = schema::columnsOf(schema::Penjualan);
    fresh.goodsColumns = schema::columnsOf(schema::Barang);
    fresh.operatorColumns = schema::columnsOf(schema::Operator);
    QString unused;
    QString sql;
    // No table is listed as present, so none can have a wrong shape and the problem text stays
    // unused. The empty path would appear only in such a text.
    for (const SchemaAddition& a : additionsFor(fresh, QString(), &unused).value_or(QList<SchemaAddition>()))
        sql += a.sql;
    return sql;
}

// Looks at a file and lists what it lacks, without changing it. An empty list means the file is
// complete; nullopt means it could not be read or holds a table in another shape, with the reason
// in *problem. To act on the list, call this inside the transaction that makes the changes, as
// UpgradeFile does, or the file may have changed in between.
std::optional<QList<SchemaAddition>> MissingAdditions(sql::Connection* db, const QString& path, QString* problem)
{
    // Has to run right after the failed look, because it takes the error code from the connection
    // and a further statement could replace it.
    const auto fail = [&]() -> std::optional<QList<SchemaAddition>> {
        *problem = sql::describeError(db, db->errorCode(), path);
        return std::nullopt;
    };
    Observed seen;
    const auto sales = columnNames(db, QLatin1String(schema::Penjualan));
    if (!sales)
        return fail();
    seen.salesColumns = *sales;
    const auto indexed = hasIndexOn(db, QLatin1String(schema::Penjualan), QLatin1String(schema::SaleSavedAt));
    if (!indexed)
        return fail();
    seen.dateIndexed = *indexed;
    for (const QString& table : schema::purchaseTableNames()) {
        const auto present = columnNames(db, table);
        if (!present)
            return fail();
        seen.purchaseColumns << *present;
    }
    // The || stops at the first look that fails, so the code that fail() reads belongs to that
    // look.
    if (!observeTill(db, &seen) || !observeRoles(db, &seen) || !observeBackOffice(db, &seen)
        || !ObserveTallies(db, &seen.tally))
        return fail();
    return additionsFor(seen, path, problem);
}

namespace {

// An upgrade that added something is recorded, in its own transaction, where the database
// keeps the record of what happened (also when the upgrade has just made it).
int recordUpgrade(sql::Connection* db, const QList<SchemaAddition>& additions)
{
    // A run that finds nothing to add leaves no row, so repeated upgrades do not fill the record.
    if (additions.isEmpty())
        return sql::Ok;
    const auto kept = HasHistory(db);
    // If the connection has no error code although the look failed, a general error is returned,
    // so that the caller does not take the failure for success.
    if (!kept)
        return db->errorCode() ? db->errorCode() : sql::Error;
    // Without a Riwayat of the expected columns the upgrade goes on unrecorded and still counts as
    // successful.
    if (!*kept)
        return sql::Ok;
    QStringList what;
    for (const SchemaAddition& a : additions)
        what << a.what;
    // The entry holds one text for all additions, for example "Ditambahkan: A; B". The approver is
    // left empty, so AppendHistory asks ApprovingOwner() for it.
    return AppendHistory(db,
                         {QLatin1String(history::Upgrade),
                          QLatin1String(history::AdminTool),
                          {},
                          QStringLiteral("Ditambahkan: ") + what.join(QStringLiteral("; ")),
                          {},
                          {}});
}

// A shop's database on a server is made whole by "dorva-admin init" or "copy"; one made by an
// older program gets the table of the tills' leases on their codes (see CodeHold.h), which
// no till needs to stop for: until it is there the server's locks alone hold the codes.
QString upgradeServer(const ServerSetting& server, QStringList* added)
{
    QString problem;
    auto db = connectToServer(server, &problem);
    if (!db)
        return problem;
    // The message passed in is built before the call, so the engine's error is read before
    // ROLLBACK can replace it. Every failure after BEGIN that ends here leaves no addition behind,
    // not even those already run.
    const auto unchanged = [&](const QString& why) {
        db->exec(QStringLiteral("ROLLBACK"));
        return QStringLiteral("Tidak ada yang diubah. ") + why;
    };
    // Looked at and changed in one transaction: two runs at once cannot both add a column, and
    // a refused step leaves the server as it was.
    int rc = db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, server.name));
    // An empty list with rc at Ok means that Penjualan does not exist. The upgrade extends a
    // shop's database but does not create one, so it points to the commands that do.
    if (db->tableColumns(QLatin1String(schema::Penjualan), &rc).isEmpty()) {
        db->exec(QStringLiteral("ROLLBACK"));
        return rc != sql::Ok ? sql::describeError(db.get(), rc, server.name)
                             : QStringLiteral("Database %1 belum memiliki tabel Penjualan; buat dengan "
                                              "\"dorva-admin init\" atau \"dorva-admin copy\".")
                                   .arg(server.name);
    }
    // Only its presence counts: an empty list means the table is missing, and the columns of an
    // existing one are not compared.
    const QStringList leases = db->tableColumns(QStringLiteral("KodeDipegang"), &rc);
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, server.name));
    QList<SchemaAddition> additions;
    if (leases.isEmpty())
        additions << SchemaAddition{QStringLiteral("tabel KodeDipegang: kode penjualan dan pembelian yang sedang "
                                                   "dibuka kasir tetap dipegang kasir itu bila sambungannya ke "
                                                   "server terputus sebentar"),
                                    schema::serverHoldTableSql()};
    Observed seen;
    const auto sales = columnNames(db.get(), QLatin1String(schema::Penjualan));
    // The three looks fill the same Observed and have to be complete before the lists are made,
    // since the back office list uses the goods columns read for the till.
    if (!sales || !observeTill(db.get(), &seen) || !observeRoles(db.get(), &seen)
        || !observeBackOffice(db.get(), &seen))
        return unchanged(sql::describeError(db.get(), db->errorCode(), server.name));
    // Must be set before tillAdditionsFor, which looks here for the tendered amount and the
    // change; left empty, both would be listed as missing.
    seen.salesColumns = *sales;
    const auto till = tillAdditionsFor(seen, true, server.name, &problem);
    if (!till)
        return unchanged(problem);
    additions += *till;
    const auto roles = roleAdditionsFor(seen, true, server.name, &problem);
    if (!roles)
        return unchanged(problem);
    additions += *roles;
    const auto backOffice = backOfficeAdditionsFor(seen, true, server.name, &problem);
    if (!backOffice)
        return unchanged(problem);
    additions += *backOffice;
    if (!ObserveTallies(db.get(), &seen.tally))
        return unchanged(sql::describeError(db.get(), db->errorCode(), server.name));
    // The sale columns are passed on as found. This path adds no date or operator column to
    // Penjualan, so there are no names to put in beforehand as additionsFor does.
    additions += TallyAdditions(seen.tally, seen.tally.sale, true);
    // Run in list order, as later entries can need earlier ones. PostgreSQL undoes created tables
    // and added columns on ROLLBACK as well, so a failure at the third entry also takes back the
    // first two.
    for (const SchemaAddition& a : std::as_const(additions)) {
        rc = db->exec(a.sql);
        if (rc != sql::Ok)
            return unchanged(sql::describeError(db.get(), rc, server.name));
    }
    // Comes after the additions because Riwayat may be one of them, and before COMMIT so that the
    // changes and their record stand or fall together.
    rc = recordUpgrade(db.get(), additions);
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, server.name));
    rc = db->exec(QStringLiteral("COMMIT"));
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, server.name));
    // Filled only after the commit, so that the caller is not told of additions that were rolled
    // back.
    for (const SchemaAddition& a : std::as_const(additions))
        *added << a.what;
    return {};
}

} // namespace

QString UpgradeFile(const QString& path, QStringList* added)
{
    return UpgradeFile(ShopDatabase::at(path), added);
}

// Returns an empty text on success and otherwise the reason. For a file the order is: check it,
// take it alone, open it, look and change inside one transaction, record, commit, close. An empty
// *added with an empty result means that nothing was missing.
QString UpgradeFile(const ShopDatabase& shop, QStringList* added)
{
    const QString& path = shop.path();
    // Cleared before anything can fail, so names from an earlier run do not remain after an error.
    added->clear();
    // The same open rules as the program's own: an existing SQLite file with the four tables.
    if (shop.onServer())
        return upgradeServer(shop.server(), added);
    QString error = Database::checkFile(shop);
    if (!error.isEmpty())
        return error;
    // A program that has the file open keeps showing and writing it as it was: the upgrade
    // waits until none has, and no program opens it while it runs.
    const auto alone = FileUse::takeAlone(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), &error);
    // The lock file's name is made from the path, so the path was made absolute and clean first;
    // two spellings of one file could otherwise lead to two lock files, and an open program would
    // go unnoticed.
    if (!alone)
        return error;
    // Declared after alone, so the connection is closed before the lock is let go on every way
    // out.
    std::unique_ptr<sql::Connection> db = openForAdmin(path, &error);
    if (!db)
        return error;
    // As on the server, the message is ready before ROLLBACK runs. The connection is closed here
    // too, so db is null afterwards and the caller must return at once.
    const auto unchanged = [&](const QString& why) {
        sql::exec(db.get(), QStringLiteral("ROLLBACK"));
        db.reset();
        return why + QStringLiteral(" Tidak ada yang diubah.");
    };
    // Looked at and changed inside one write, so two runs at once cannot both add a column.
    int rc = sql::exec(db.get(), QStringLiteral("BEGIN IMMEDIATE"));
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, path));
    // Error texts use the path as the shop gave it, not the cleaned one used for the lock.
    const auto additions = MissingAdditions(db.get(), path, &error);
    if (!additions)
        return unchanged(error);
    // SQLite can take back CREATE and ALTER inside a transaction, so a failing entry undoes those
    // before it. With an empty list the loop does nothing and the commit changes nothing.
    for (const SchemaAddition& a : *additions) {
        rc = sql::exec(db.get(), a.sql);
        if (rc != sql::Ok)
            return unchanged(sql::describeError(db.get(), rc, path));
    }
    rc = recordUpgrade(db.get(), *additions);
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, path));
    rc = sql::exec(db.get(), QStringLiteral("COMMIT"));
    if (rc != sql::Ok)
        return unchanged(sql::describeError(db.get(), rc, path));
    // Closes the file while it is still held alone, so a program waiting at the gate gets in only
    // after this connection is gone.
    db.reset();
    for (const SchemaAddition& a : *additions)
        *added << a.what;
    return {};
}

} // namespace dorva
