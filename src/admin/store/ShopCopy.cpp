/*
 * Copies a shop's tables from one database to another, each end being a file or a PostgreSQL
 * server. CopyShop opens the ends and copyAll does the work inside one transaction on each. A list
 * of tables read from the source drives the steps: check the target, make the tables, copy the
 * rows, build indexes and tallies, then compare counts and sums. Since the target commits last, an
 * error at any step rolls everything back, and a target file made for the copy is removed.
 */
#include "admin/store/ShopCopy.h"

#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "database/Tallies.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace dorva {

namespace {

// One side of the copy, owning its connection. The name goes into messages and the history record.
// createdFile stays empty for the source and for a server, so a failed copy deletes only a file it
// made itself.
struct End {
    std::unique_ptr<sql::Connection> db;
    QString name;
    QString createdFile; // a target file made here, removed again when the copy fails
};

// A file that exists is a file even with "=" in its name, unless it ends in .conf. A path not
// there yet has no such help: "toko=1.mdb" as a new target is read as connection words.
bool namesServer(const QString& arg)
{
    if (QFileInfo::exists(arg) && !arg.endsWith(QLatin1String(".conf")))
        return false;
    return arg.startsWith(QLatin1String("postgresql://")) || arg.startsWith(QLatin1String("postgres://"))
        || arg.contains(QLatin1Char('=')) || arg.endsWith(QLatin1String(".conf"));
}

// The caller owns the connection returned. Null means that error holds the reason.
sql::Connection* openFile(const QString& path, bool create, QString* error)
{
    if (create) {
        QFile file(path);
        // NewOnly makes the creation fail when the file is there, even if it appeared after the
        // check before it. The empty file left by this is a valid empty database for SQLite, and
        // QFile closes it before SQLite opens it.
        if (QFileInfo::exists(path) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *error = QFileInfo::exists(path)
                ? QStringLiteral("File %1 sudah ada; copy tidak menimpa file yang ada.").arg(path)
                : QStringLiteral("File %1 tidak dapat dibuat (%2).").arg(path, file.errorString());
            return nullptr;
        }
    } else if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("File database %1 tidak ditemukan.").arg(path);
        return nullptr;
    }
    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> c = sql::openFile(path, {.write = true, .address = true}, &rc);
    if (rc == sql::Ok) {
        c->setBusyTimeout(Database::busyTimeoutMs());
        rc = c->exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"));
    }
    if (rc != sql::Ok) {
        *error = sql::describeError(c.get(), rc, path);
        return nullptr;
    }
    return c.release();
}

// The target flag matters for files only: a target file must be new, a source file must exist. A
// server's database must exist in both roles, and whether its tables are empty is checked later by
// copyAll.
std::optional<End> openEnd(const QString& arg, bool target, QString* error)
{
    End end;
    if (namesServer(arg)) {
        std::optional<ServerSetting> setting = arg.endsWith(QLatin1String(".conf"))
            ? readServerSetting(arg)
            : std::optional<ServerSetting>(serverSettingOf(arg));
        if (!setting) {
            *error = QStringLiteral("File pengaturan %1 tidak ditemukan.").arg(arg);
            return std::nullopt;
        }
        end.db = connectToServer(*setting, error);
        if (!end.db)
            return std::nullopt;
        end.name = setting->name;
        return end;
    }
    const QString path = QFileInfo(arg).absoluteFilePath();
    end.db.reset(openFile(path, target, error));
    if (!end.db) {
        // The words "sudah ada" in openFile's message mark a file that was there before and must
        // be kept. After any other failure the file may be an empty one just made, so it goes.
        // Changing that message means changing this test with it.
        if (target && error->contains(QLatin1String("sudah ada")) == false)
            QFile::remove(path);
        return std::nullopt;
    }
    end.name = path;
    if (target)
        end.createdFile = path;
    return end;
}

// What is known of one table, read from the source and used for both ends. numbers runs parallel
// to columns: entry i tells whether column i holds numbers.
struct Table {
    QString name;
    QStringList columns;
    QList<bool> numbers;
    bool keyed = false;
    bool there = false; // already on the target, empty
    bool till = false; // one of the till's tables with its known columns: made as upgrade makes it
};

// The till's columns after the known ones keep their kind whatever they hold yet: a barcode is
// text also when every one is digits or none is given, the tendered amount and the change are
// numbers also before the first sale at the till, and so is the goods' least stock.
std::optional<bool> tillColumnIsNumber(const QString& table, const QString& column)
{
    const auto is = [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (table == QLatin1String(schema::Barang) && is(schema::GoodsBarcode))
        return false;
    if (table == QLatin1String(schema::Barang) && is(schema::GoodsMinimum))
        return true;
    if (table == QLatin1String(schema::Penjualan) && (is(schema::SaleTendered) || is(schema::SaleChange)))
        return true;
    // No fixed kind: numberColumns then decides by the values.
    return std::nullopt;
}

// Numbers at the known places; a column the shop added holds numbers when every value in it is one.
std::optional<QList<bool>> numberColumns(sql::Connection* db, const Table& t)
{
    // Empty means that a read failed, and the caller takes the error from the connection. The
    // known columns are expected to come first, in the schema's order, because their kind is
    // looked up by position.
    QList<bool> numbers;
    const qsizetype known = schema::columnsOf(t.name).size();
    for (int i = 0; i < t.columns.size(); ++i) {
        if (i < known) {
            numbers << schema::isNumberColumn(t.name, i);
            continue;
        }
        if (const auto till = tillColumnIsNumber(t.name, t.columns[i])) {
            numbers << *till;
            continue;
        }
        sql::Statement st(db,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
                              .arg(sql::quoteIdentifier(t.columns[i]), sql::quoteIdentifier(t.name)));
        // An empty column takes text, which holds anything the shop may put in it later.
        bool allNumbers = true;
        bool any = false;
        int rc = sql::Row;
        // The values 1 and 2.5 make a number column; 1 and the text "2" make a text column, and
        // the reading stops at that text. Then step() is not called again and rc is still Row,
        // which is why the check below accepts Row as well as Done.
        while (allNumbers && (rc = st.step()) == sql::Row) {
            const sql::ValueType type = st.columnType(0);
            allNumbers = type == sql::ValueType::Integer || type == sql::ValueType::Float;
            any = true;
        }
        if (rc != sql::Row && rc != sql::Done)
            return std::nullopt;
        numbers << (any && allNumbers);
    }
    return numbers;
}

// The row count and the sums of the number columns, to hold the two ends against each other.
std::optional<QVariantList> tally(sql::Connection* db, const Table& t)
{
    // The sums follow the column order, so the lists from the two ends can be compared place by
    // place. The sum over an empty table, or over a column of nulls, is null.
    QStringList parts{QStringLiteral("count(*)")};
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.numbers.value(i))
            parts << QStringLiteral("sum(%1)").arg(sql::quoteIdentifier(t.columns[i]));
    sql::Statement st(
        db, QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), sql::quoteIdentifier(t.name)));
    if (st.step() != sql::Row)
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < parts.size(); ++i)
        values << st.column(i);
    return values;
}

// Null equals only null, so a column that lost its values is not taken for one that sums to zero.
bool sameTally(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].isNull() || b[i].isNull()) {
            if (a[i].isNull() != b[i].isNull())
                return false;
            continue;
        }
        // Whole numbers are compared exactly, since a double cannot tell large neighbours apart
        // beyond 2^53.
        if (a[i].typeId() == QMetaType::LongLong && b[i].typeId() == QMetaType::LongLong) {
            if (a[i].toLongLong() != b[i].toLongLong())
                return false;
            continue;
        }
        const double x = a[i].toDouble(), y = b[i].toDouble();
        // Sums of fractions may differ in their last digits with the order of adding. The
        // allowance grows with the size: for sums near 5,000,000 it is 0.005, and for sums below 1
        // it stays at 0.000000001.
        if (std::fabs(x - y) > 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}))
            return false;
    }
    return true;
}

// For messages only: three rows and a null sum read "3 / -".
QString tallyText(const QVariantList& values)
{
    QStringList parts;
    for (const QVariant& v : values)
        parts << (v.isNull() ? QStringLiteral("-") : v.toString());
    return parts.join(QStringLiteral(" / "));
}

// Rows in batches: one statement for many rows, a few hundred round trips for a large shop.
QString copyRows(sql::Connection* from, sql::Connection* to, const Table& t, const QString& fromName,
                 const QString& toName, qint64* copied)
{
    constexpr int Batch = 200;
    QStringList quoted;
    for (const QString& c : t.columns)
        quoted << sql::quoteIdentifier(c);
    // Row numbers are copied along with the values, so rows keep their identity and order. The row
    // number is read first but written last, and the loop below puts it behind the other values.
    sql::Statement read(from,
                        QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                            .arg(quoted.join(QStringLiteral(", ")), sql::quoteIdentifier(t.name)));
    if (!read.isValid())
        return sql::describeError(from, read.prepareCode(), fromName);
    const int width = int(t.columns.size()) + 1;
    const QString head = QStringLiteral("INSERT INTO %1 (%2, rowid) VALUES ")
                             .arg(sql::quoteIdentifier(t.name), quoted.join(QStringLiteral(", ")));
    // With a width of 3, the second tuple is (?4,?5,?6), the same order in which pending is
    // filled.
    auto statementFor = [&](int rows) {
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList marks;
            for (int c = 0; c < width; ++c)
                marks << QStringLiteral("?%1").arg(r * width + c + 1);
            tuples << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return head + tuples.join(QLatin1Char(','));
    };
    // Prepared once and used again for every full batch. Whether it is valid is checked in flush,
    // on the statement really used, so a table of fewer than 200 rows does not depend on it.
    sql::Statement full(to, statementFor(Batch));
    QVariantList pending;
    qint64 lastRowid = 0;
    // Writes what is pending, which must be exactly the given number of rows. On a refusal the
    // message gives the last row of the batch, not the one refused: with row numbers 1 to 600, a
    // bad row 450 is reported as about 600.
    auto flush = [&](int rows) -> QString {
        if (rows == 0)
            return {};
        sql::Statement partial;
        sql::Statement* st = &full;
        if (rows < Batch) {
            partial = sql::Statement(to, statementFor(rows));
            st = &partial;
        }
        if (!st->isValid())
            return sql::describeError(to, st->prepareCode(), toName);
        st->reset();
        st->bindAll(pending);
        const int rc = st->step();
        pending.clear();
        if (rc != sql::Done)
            return QStringLiteral("Tabel %1 tidak dapat ditulis di %2 (sekitar baris nomor %3): %4")
                .arg(t.name, toName)
                .arg(lastRowid)
                .arg(to->errorMessage());
        return {};
    };
    int inBatch = 0;
    int rc = sql::Row;
    // A table of 450 rows goes out as two batches of 200 and a partial one of 50.
    while ((rc = read.step()) == sql::Row) {
        for (int c = 1; c < width; ++c)
            pending << read.column(c);
        lastRowid = read.columnInt64(0);
        pending << lastRowid;
        ++*copied;
        if (++inBatch == Batch) {
            if (QString e = flush(Batch); !e.isEmpty())
                return e;
            inBatch = 0;
        }
    }
    // Checked before the last flush, so that a read broken off halfway is not taken for the end of
    // the table.
    if (rc != sql::Done)
        return sql::describeError(from, rc, fromName);
    if (QString e = flush(inBatch); !e.isEmpty())
        return e;
    if (to->engine() == sql::Engine::Postgres) {
        // New rows on the server go on from the highest row number copied.
        sql::Statement next(to,
                            QStringLiteral("SELECT setval(pg_get_serial_sequence(?1, 'dorva_id'), "
                                           "(SELECT coalesce(max(rowid), 0) + 1 FROM %1), false)")
                                .arg(sql::quoteIdentifier(t.name)));
        // Quoted although it is bound as a value: PostgreSQL reads this argument as an identifier
        // and would fold a bare name to lower case. With false as the last argument of setval, the
        // next number is the given one itself: 58 after a highest row of 57, and 1 for an empty
        // table.
        next.bind(1, sql::quoteIdentifier(t.name));
        if (next.step() != sql::Row)
            return sql::describeError(to, to->errorCode(), toName);
    }
    return {};
}

// How a table is made on the target: the till's tables, the tables of the roles, and Operator
// with its role, as init makes them (Riwayat with the triggers that keep its rows); any other as its columns go.
QString tableSql(const Table& t, bool server)
{
    // Only a table whose columns are exactly the known ones gets here. One with a column added by
    // the shop has till unset and is made further down from its own columns.
    if (t.till)
        return schema::backOfficeTableNames().contains(t.name) ? schema::backOfficeTableSql(t.name, server)
            : schema::earningsTableNames().contains(t.name)    ? schema::earningsTableSql(t.name, server)
                                                               : schema::tillTableSql(t.name, server);
    if (t.name == QLatin1String(schema::History) || t.name == QLatin1String(schema::FailedLogins))
        return t.name == QLatin1String(schema::History) ? schema::historyTableSql(server)
                                                        : schema::failedLoginTableSql(server);
    const QStringList known = schema::columnsOf(t.name);
    // The table is made with its known columns alone and the role's SQL is appended, so both run
    // in one exec. This needs the role to be the only extra column and the last one.
    if (t.name == QLatin1String(schema::Operator) && t.columns == known + QStringList{schema::OperatorRole}) {
        const QString bare = server ? schema::serverTableSql(t.name, known, t.numbers.mid(0, 2), t.keyed)
                                    : schema::fileTableSql(t.name, known, t.numbers.mid(0, 2), t.keyed);
        return bare + schema::roleColumnSql(server);
    }
    return server ? schema::serverTableSql(t.name, t.columns, t.numbers, t.keyed)
                  : schema::fileTableSql(t.name, t.columns, t.numbers, t.keyed);
}

// Returns empty text once the target has committed. On an error it returns at once with both
// transactions open, and CopyShop rolls the target back. Rows reported in result before an error
// are cleared there too.
QString copyAll(End& source, End& target, ShopCopyResult* result)
{
    sql::Connection* from = source.db.get();
    sql::Connection* to = target.db.get();
    // One read: every table as it stands at one moment, tills may go on selling meanwhile.
    if (const int rc = from->exec(QStringLiteral("BEGIN")); rc != sql::Ok)
        return sql::describeError(from, rc, source.name);
    // All tables of the source are described before the target is touched, so a missing or
    // unreadable table ends the copy before anything is written.
    QList<Table> tables;
    const QStringList four = schema::tableNames();
    const QStringList till = schema::tillTableNames();
    const QStringList backOffice = schema::backOfficeTableNames() + schema::earningsTableNames();
    for (const QString& name : four + schema::purchaseTableNames() + till + schema::roleTableNames() + backOffice) {
        Table t;
        t.name = name;
        int rc = sql::Ok;
        t.columns = from->tableColumns(name, &rc);
        if (rc != sql::Ok)
            return sql::describeError(from, rc, source.name);
        // Only the four basic tables must be there. An older or smaller shop may lack the others,
        // which are then left out of the copy.
        if (t.columns.isEmpty()) {
            if (four.contains(name))
                return QStringLiteral("%1 tidak memiliki tabel %2.").arg(source.name, name);
            continue;
        }
        // Whether an index starts with the first column, so that the target's table can be made
        // with one too. The list is not empty here, as the check above has seen to it.
        t.keyed = from->hasIndexLeadingWith(name, t.columns[0]);
        // The names must match in number and order, whatever their case: for known columns A,B the
        // list a,b passes and A,B,C does not.
        t.till = (till.contains(name) || backOffice.contains(name))
            && t.columns.join(QLatin1Char(','))
                    .compare(schema::columnsOf(name).join(QLatin1Char(',')), Qt::CaseInsensitive)
                == 0;
        const auto numbers = numberColumns(from, t);
        if (!numbers)
            return sql::describeError(from, from->errorCode(), source.name);
        t.numbers = *numbers;
        tables << t;
    }
    // On a file this takes the write lock at once, so no other program can add rows between the
    // checks for emptiness below and the copying.
    if (const int rc = to->exec(QStringLiteral("BEGIN IMMEDIATE")); rc != sql::Ok)
        return sql::describeError(to, rc, target.name);
    // A table already on the target is used only if it is empty and has the same columns in the
    // same order, apart from case. Every table is checked before the first is written.
    for (Table& t : tables) {
        int rc = sql::Ok;
        const QStringList there = to->tableColumns(t.name, &rc);
        if (rc != sql::Ok)
            return sql::describeError(to, rc, target.name);
        if (there.isEmpty())
            continue;
        sql::Statement count(to, QStringLiteral("SELECT count(*) FROM %1").arg(sql::quoteIdentifier(t.name)));
        if (count.step() != sql::Row)
            return sql::describeError(to, to->errorCode(), target.name);
        if (count.columnInt64(0) > 0)
            return QStringLiteral("%1 sudah berisi data (tabel %2: %3 baris); copy tidak menimpa data yang ada.")
                .arg(target.name, t.name)
                .arg(count.columnInt64(0));
        if (there.join(QLatin1Char(',')).compare(t.columns.join(QLatin1Char(',')), Qt::CaseInsensitive) != 0)
            return QStringLiteral("Tabel %1 di %2 sudah ada dengan kolom lain (%3); di %4 kolomnya %5.")
                .arg(t.name, target.name, there.join(QStringLiteral(", ")), source.name,
                     t.columns.join(QStringLiteral(", ")));
        t.there = true;
    }
    // The target's own counts and takings are made again from the rows copied, once they are
    // all there: its triggers would work them out row by row.
    const bool server = to->engine() == sql::Engine::Postgres;
    if (const int rc = to->exec(schema::dropTriggersSql(server)); rc != sql::Ok)
        return sql::describeError(to, rc, target.name);
    for (const Table& t : std::as_const(tables)) {
        if (!t.there) {
            if (const int rc = to->exec(tableSql(t, server)); rc != sql::Ok)
                return sql::describeError(to, rc, target.name);
        }
        qint64 copied = 0;
        if (QString e = copyRows(from, to, t, source.name, target.name, &copied); !e.isEmpty())
            return e;
        result->rows << qMakePair(t.name, copied);
    }
    // The goods' indexes for the till, where the source has them: barcodes unique, names
    // found by their beginning.
    for (const char* index : {schema::BarcodeIndex, schema::NameIndex}) {
        // Made after the rows, so each index is built once over the full table. A lookup without a
        // value is a failed query, not a missing index, hence the two separate tests.
        const auto inSource = HasIndexNamed(from, QLatin1String(index));
        const auto inTarget = HasIndexNamed(to, QLatin1String(index));
        if (!inSource || !inTarget)
            return sql::describeError(!inSource ? from : to, (!inSource ? from : to)->errorCode(),
                                      !inSource ? source.name : target.name);
        if (*inSource && !*inTarget) {
            const QString ddl = schema::tillIndexSql(QLatin1String(index), to->engine() == sql::Engine::Postgres);
            if (const int rc = to->exec(ddl); rc != sql::Ok)
                return QStringLiteral("Indeks %1 tidak dapat dibuat di %2: %3")
                    .arg(QLatin1String(index), target.name, to->errorMessage());
        }
    }
    // What lets the windows answer at once, worked out from the rows copied (Tallies.h).
    {
        // The SQL is gathered into one text and run by a single exec further down.
        QString tallies = schema::codeIndexesSql(server);
        for (const QString& table : schema::numberedTables())
            tallies += schema::rowNumbersSql(table, server);
        int rc = sql::Ok;
        // No sale columns can mean that the shop has none to use or that the read failed. rc tells
        // them apart: in the first case the other tallies are still made, in the second nothing is
        // run.
        if (const auto sale = ReadSaleColumns(to, &rc)) {
            tallies += schema::takingsSql(*sale, server);
            // What each day earned, where the target has the returns and the costs whole.
            int all = 0;
            QStringList sales, lines;
            for (const Table& t : std::as_const(tables)) {
                // Counts the earnings tables and the two returns tables that have exactly their
                // known columns. If there were three earnings tables, the count would have to
                // reach 5; one table missing or altered leaves the earnings tallies out.
                if (t.till
                    && (schema::earningsTableNames().contains(t.name) || t.name == QLatin1String(schema::Returns)
                        || t.name == QLatin1String(schema::ReturnLines)))
                    ++all;
                if (t.name == QLatin1String(schema::Penjualan))
                    sales = t.columns;
                else if (t.name == QLatin1String(schema::DetailPenjualan))
                    lines = t.columns;
            }
            if (all == schema::earningsTableNames().size() + 2 && EarningsNamesKnown(sales, lines)) {
                // The index on the sale's first column is added only when none leads with it yet.
                if (!to->hasIndexLeadingWith(QLatin1String(schema::Penjualan), sales.value(0)))
                    tallies += schema::saleCodeIndexSql();
                tallies += schema::earningsTalliesSql(server);
            }
        }
        if (rc == sql::Ok)
            rc = to->exec(tallies);
        if (rc != sql::Ok)
            return sql::describeError(to, rc, target.name);
    }
    // Done while both transactions are open: the source still shows the moment that was copied,
    // and a difference can still undo the whole target.
    for (const Table& t : std::as_const(tables)) {
        const auto a = tally(from, t);
        const auto b = tally(to, t);
        if (!a || !b)
            return sql::describeError(!a ? from : to, (!a ? from : to)->errorCode(), !a ? source.name : target.name);
        if (!sameTally(*a, *b))
            return QStringLiteral("Hasil salinan tabel %1 tidak sama dengan aslinya (jumlah baris / total angka: %2 "
                                  "di %3, %4 di %5).")
                .arg(t.name, tallyText(*a), source.name, tallyText(*b), target.name);
    }
    // The tills' leases on the codes they hold live on the server only.
    if (to->engine() == sql::Engine::Postgres) {
        if (const int rc = to->exec(schema::serverHoldTableSql()); rc != sql::Ok)
            return sql::describeError(to, rc, target.name);
    }
    // The copy is recorded where the copied shop keeps its record, in the same transaction.
    if (const auto kept = HasHistory(to); !kept) {
        return sql::describeError(to, to->errorCode(), target.name);
    } else if (*kept) {
        // Written after the comparison, since one more row in the target's history would make its
        // count differ from the source's.
        const int rc = AppendHistory(to,
                                     {QLatin1String(history::Copy),
                                      QLatin1String(history::AdminTool),
                                      {},
                                      QStringLiteral("Disalin dari %1 ke %2").arg(source.name, target.name),
                                      {},
                                      {}});
        if (rc != sql::Ok)
            return sql::describeError(to, rc, target.name);
    }
    if (const int rc = to->exec(QStringLiteral("COMMIT")); rc != sql::Ok)
        return sql::describeError(to, rc, target.name);
    // Ends the read. Nothing was written to the source in this transaction, so the result does not
    // matter.
    from->exec(QStringLiteral("COMMIT"));
    return {};
}

} // namespace

// A copy has succeeded when error is empty, and rows then gives each table with its number of
// rows. The source is opened first, so that a wrong source leaves no new target file behind.
ShopCopyResult CopyShop(const QString& source, const QString& target)
{
    ShopCopyResult result;
    auto from = openEnd(source, false, &result.error);
    if (!from)
        return result;
    auto to = openEnd(target, true, &result.error);
    if (!to)
        return result;
    result.error = copyAll(*from, *to, &result);
    // PostgreSQL refuses VACUUM inside a transaction, so it waits for the commit. The copy already
    // stands by then, and a failure here does not turn it into an error.
    if (result.error.isEmpty() && to->db->engine() == sql::Engine::Postgres) {
        // Counted and planned from the first window on: the server learns what the tables hold.
        for (const auto& [table, rows] : std::as_const(result.rows))
            to->db->exec(QStringLiteral("VACUUM (ANALYZE) ") + sql::quoteIdentifier(table));
    }
    if (!result.error.isEmpty()) {
        result.rows.clear();
        // The result is not looked at, because the copy may have failed before the target's
        // transaction began.
        to->db->exec(QStringLiteral("ROLLBACK"));
        const QString made = to->createdFile;
        // Closed before the files are removed, since some systems do not delete an open file and
        // SQLite may still be using its companion files.
        to->db.reset();
        if (!made.isEmpty()) {
            for (const char* end : {"", "-wal", "-shm", "-journal"})
                QFile::remove(made + QLatin1String(end));
        }
        result.error = QStringLiteral("Data tidak disalin; tujuan tetap seperti semula. ") + result.error;
    }
    return result;
}

} // namespace dorva
