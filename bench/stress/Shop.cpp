/*
 * Builds the shop database that a stress run works on, and reads it back to see whether its books
 * still add up. makeShop writes the tables and goods into a SQLite file and notes in a Shop the
 * stock each began with; moveShopToServer can then carry that file to a server. checkShop opens
 * either one through openShopDatabase and weighs the starting stock against the lines of sales,
 * purchases, returns and adjustments. What does not fit is added to Findings as a Violation, and
 * so is a failed read, so a check that broke off is not mistaken for a clean one.
 */
#include "Shop.h"

#include "admin/store/AdminStore.h"
#include "admin/store/ServerShop.h"
#include "admin/store/ShopCopy.h"
#include "common/Session.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"
#include "engine/sqlite/Sqlite.h"
#include "entry/Earnings.h"
#include "records/DataSource.h"

#include <QFile>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace dorva::stress {

namespace {

// Runs one statement on db, handing each row to visit; false (with the connection's error
// message) on failure.
bool each(sql::Connection* db, const QString& text, const std::function<void(const sql::Statement&)>& visit = {},
          const QVariantList& values = {})
{
    sql::Statement st(db, text);
    if (!st.isValid())
        return false;
    st.bindAll(values);
    int rc;
    // Server connections come through here as well, so their steps are read in SQLite's result
    // codes too. Without a visitor the rows are stepped over, which lets the same function run an
    // INSERT or UPDATE.
    while ((rc = st.step()) == SQLITE_ROW)
        if (visit)
            visit(st);
    // Any other code is a failure, but visit may already have had some rows by then: what the
    // caller gathered from them is incomplete.
    return rc == SQLITE_DONE;
}

// Copies the column into a QString, because the bytes behind columnText belong to the statement
// and need not outlast its next step.
QString text(const sql::Statement& st, int column)
{
    const QByteArrayView t = st.columnText(column);
    return QString::fromUtf8(t.data(), t.size());
}

// A whole number as stored; false for text, null or a fraction.
bool wholeNumber(const sql::Statement& st, int column, qint64* out)
{
    // *out is written only when the answer is true. Callers set it to 0 first, so those that add
    // it without looking count a bad quantity as 0.
    const sql::ValueType type = st.columnType(column);
    if (type == sql::ValueType::Integer) {
        *out = st.columnInt64(column);
        return true;
    }
    // A number stored as a float still counts when it is whole: 3.0 gives 3, 2.5 is refused. The
    // bound lies just under 2^53 (about 9.007e15), up to which a double holds whole numbers
    // exactly, and it keeps the cast within qint64.
    if (type == sql::ValueType::Float) {
        const double d = st.columnDouble(column);
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            *out = qint64(d);
            return true;
        }
    }
    return false;
}

// Writes a value so that a message tells its type: null, the number 5 as 5, the text 5 as '5'.
// wholeNumber refuses the last one, and the quotes show why.
QString shown(const sql::Statement& st, int column)
{
    switch (st.columnType(column)) {
    case sql::ValueType::Null: return QStringLiteral("null");
    case sql::ValueType::Integer:
    case sql::ValueType::Float: return text(st, column);
    default: return QStringLiteral("'%1'").arg(text(st, column));
    }
}

// A missing file is made only when flags hold SQLITE_OPEN_CREATE, which makeShop passes for its
// first open. The later opens leave it out, so a file that has gone missing is an error and not a
// new, empty shop.
std::unique_ptr<sql::Connection> openFile(const QString& path, int flags, QString* error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Wrapped before rc is looked at: SQLite normally hands out a handle even when opening fails,
    // and the error message is read from that handle.
    auto db = sql::wrapSqlite(raw);
    if (rc != SQLITE_OK) {
        *error = db->errorMessage();
        return nullptr;
    }
    return db;
}

// Null with *error filled when no connection comes about. The message names the server through
// serverName, not by the whole conninfo.
std::unique_ptr<sql::Connection> openServer(const QString& conninfo, QString* error)
{
    int code = SQLITE_OK;
    QString problem;
    auto db = sql::connectServer(conninfo, &code, &problem);
    if (!db)
        *error = QStringLiteral("cannot reach %1: %2").arg(sql::serverName(conninfo), problem);
    return db;
}

// The till window's records: the lines taken back, and the cash of each sale paid at the till.
// False when a read failed.
bool checkTillRecords(sql::Connection* db, const Shop& shop, Findings* f)
{
    int code = SQLITE_OK;
    const QStringList removed = db->tableColumns(QStringLiteral("BarisDihapus"), &code);
    const QStringList sales = db->tableColumns(QStringLiteral("Penjualan"), &code);
    if (code != SQLITE_OK)
        return false;
    // The columns found decide whether the till's records are checked, not shop.till. A missing
    // table shows as an empty column list with code still SQLITE_OK, so it is told apart from a
    // failed read.
    f->till =
        !removed.isEmpty() && sales.contains(QStringLiteral("Dibayar")) && sales.contains(QStringLiteral("Kembali"));
    if (!f->till) {
        // A shop made without the till's additions may lack them; one made with them may not, and
        // that is a violation. Either way the answer is true, since nothing failed to read.
        if (shop.till)
            f->violations << Violation{Violation::Integrity,
                                       QStringLiteral("the shop made for the till window lacks %1")
                                           .arg(removed.isEmpty() ? QStringLiteral("the table BarisDihapus")
                                                                  : QStringLiteral("Dibayar or Kembali in Penjualan")),
                                       {}};
        return true;
    }
    if (!each(db, QStringLiteral("SELECT KodeJual, KodeBarang, Qty, Jenis FROM BarisDihapus"),
              [&](const sql::Statement& st) {
                  ++f->removedLines;
                  const QString goods = text(st, 1);
                  const QString what = QStringLiteral("a line of %1 taken back off sale %2").arg(goods, text(st, 0));
                  qint64 q = 0;
                  // A line taken back must have a whole quantity above 0, and just those are
                  // summed into removedQty. A bad one is reported with its value as stored, and
                  // its row still counts in removedLines.
                  if (!wholeNumber(st, 2, &q) || q <= 0)
                      f->violations << Violation{
                          Violation::Other, QStringLiteral("%1 has the quantity %2").arg(what, shown(st, 2)), {}};
                  else
                      f->removedQty += q;
                  if (!shop.initialStock.contains(goods))
                      f->violations << Violation{
                          Violation::Other, QStringLiteral("%1: goods the shop never had").arg(what), {}};
                  const QString kind = text(st, 3);
                  if (kind != QLatin1String("baris") && kind != QLatin1String("batal"))
                      f->violations << Violation{
                          Violation::Other, QStringLiteral("%1 is of the kind %2").arg(what, shown(st, 3)), {}};
              }))
        return false;
    return each(db, QStringLiteral("SELECT KodeJual, TotalBayar, Dibayar, Kembali FROM Penjualan"),
                [&](const sql::Statement& st) {
                    // A null Dibayar marks a sale that was not paid through the till window. Such
                    // a sale must have no Kembali either, and it is left out of paidSales.
                    const bool tendered = st.columnType(2) != sql::ValueType::Null;
                    const bool change = st.columnType(3) != sql::ValueType::Null;
                    if (!tendered) {
                        if (change)
                            f->violations << Violation{
                                Violation::Total,
                                QStringLiteral("sale %1: Kembali %2 without Dibayar").arg(text(st, 0), shown(st, 3)),
                                text(st, 0)};
                        // Leaves the visitor for this row only; the scan goes on with the next
                        // sale.
                        return;
                    }
                    ++f->paidSales;
                    const double total = st.columnDouble(1), paid = st.columnDouble(2), back = st.columnDouble(3);
                    // With a total of 7500, 10000 paid and 2500 back the row holds. 5000 paid and
                    // -2500 back also satisfies the subtraction, so the last test is needed to
                    // catch a payment below the total. The amounts are compared as doubles, hence
                    // the margin of 0.005.
                    if (!change || std::fabs(paid - total - back) > 0.005 || paid + 0.005 < total)
                        f->violations << Violation{
                            Violation::Total,
                            QStringLiteral("sale %1: Dibayar %2, TotalBayar %3, Kembali %4 (Dibayar - TotalBayar "
                                           "is not Kembali, or less than 0)")
                                .arg(text(st, 0), shown(st, 2), shown(st, 1), shown(st, 3)),
                            text(st, 0)};
                });
}

} // namespace

// Builds a 13-digit EAN-13 code: 899, n padded to nine digits, then the check digit. For n = 4 the
// first twelve are 899000000004, weighted 1 and 3 in turn: 8 + 27 + 9 + 12 = 56, so the check
// digit is 4. The outer % 10 turns 10 into 0, as for n = 2, where the sum is 50. An n of more than
// nine digits would make the code too long.
QString stressBarcode(int n)
{
    const QString digits = QStringLiteral("899%1").arg(n, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

// Returns an empty string on success, else the problem. *out is reset first and filled along the
// way, so after a failure it can name goods whose rows were never committed.
QString makeShop(const QString& path, const QString& kind, int goods, bool till, Shop* out)
{
    out->path = path;
    out->till = till;
    out->initialStock.clear();
    out->barcodes.clear();
    out->server.clear();
    out->database.clear();
    QString error;
    // A "keyed" shop gets its tables from AdminStore::create; for any other kind bare tables
    // without keys or constraints are made here. In those the database itself does not refuse a
    // goods or sale code stored twice, which is why checkShop counts them.
    if (kind == QLatin1String("keyed")) {
        error = AdminStore::create(path);
        if (!error.isEmpty())
            return error;
    } else {
        const auto made = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
        if (!made)
            return QStringLiteral("cannot make %1").arg(path);
        if (made->exec(QStringLiteral(
                "CREATE TABLE Operator (Username TEXT, Password TEXT);"
                "CREATE TABLE Barang (KodeBarang TEXT, NamaBarang TEXT, HargaBarang INTEGER, Stok INTEGER);"
                "CREATE TABLE Penjualan (KodeJual TEXT, TotalBayar INTEGER);"
                "CREATE TABLE DetailPenjualan (KodeJual TEXT, KodeBarang TEXT, Qty INTEGER, Total INTEGER);"
                "CREATE TABLE Pembelian (KodeBeli TEXT, TotalBeli INTEGER, TanggalBeli TEXT, Username TEXT);"
                "CREATE TABLE DetailPembelian (KodeBeli TEXT, KodeBarang TEXT, Qty INTEGER, HargaBeli INTEGER,"
                " Total INTEGER);"))
            != SQLITE_OK)
            return QStringLiteral("cannot make the tables of %1").arg(path);
    }
    // Adds what the till window needs to the bare tables. It must come before the goods are
    // written, because the UPDATE below fills the Barcode column, which the tables made above do
    // not have. The connection that made them has ended with its block.
    if (till && kind != QLatin1String("keyed")) {
        QStringList added;
        if (const QString problem = UpgradeFile(path, &added); !problem.isEmpty())
            return problem;
    }
    auto db = openFile(path, SQLITE_OPEN_READWRITE, &error);
    if (!db)
        return error;
    db->setBusyTimeout(30000);
    // One transaction around all goods: they are committed together or not at all, and SQLite does
    // not have to sync the file for every row.
    if (db->exec(QStringLiteral("BEGIN")) != SQLITE_OK)
        return db->errorMessage();
    for (int i = 1; i <= goods; ++i) {
        // Padded to three digits: BRG-001, BRG-040; from 1000 on the code simply grows longer.
        const QString code = QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        // Prices run from 100 to 4000 in steps of 100. Goods 1 cost 100 * (1 + 7) = 800 and goods
        // 6 cost 100 * (1 + 42 % 40) = 300. As 7 and 40 share no factor, any 40 goods in a row
        // have 40 different prices.
        const qint64 price = 100 * (1 + (i * 7) % 40);
        const qint64 stock = 100000;
        if (!each(db.get(),
                  QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
                                 "VALUES (?1, ?2, ?3, ?4)"),
                  {}, {code, QStringLiteral("Barang %1").arg(i), price, stock}))
            return db->errorMessage();
        // The starting point of the stock balance in checkShop, which also reports lines naming
        // goods that are not in this map.
        out->initialStock.insert(code, stock);
        // Every other goods record is scanned by its barcode, the rest by their codes.
        if (till && i % 2 == 0) {
            const QString barcode = stressBarcode(i);
            if (!each(db.get(), QStringLiteral("UPDATE Barang SET Barcode = ?1 WHERE KodeBarang = ?2"), {},
                      {barcode, code}))
                return db->errorMessage();
            out->barcodes.insert(code, barcode);
        }
    }
    if (db->exec(QStringLiteral("COMMIT")) != SQLITE_OK)
        return db->errorMessage();
    return {};
}

QString serverWith(const QString& server, const QString& database)
{
    return ServerDatabase(server, database);
}

// Carries a shop made by makeShop to a database of its own on the server. Empty on success, else
// the problem. shop->path stays the way in afterwards: openShopDatabase asks ShopDatabase::at
// whether that path now leads to a server.
QString moveShopToServer(Shop* shop, const QString& server, const QString& database)
{
    // One left by an earlier run of the same process number goes first.
    if (QString error = CreateServerDatabase(server, database); !error.isEmpty())
        return error;
    // Set before the copy is tried, so the shop names its database even when the copy fails.
    shop->server = server;
    shop->database = database;
    const QString moved = MoveShopToServer(shop->path, ServerDatabase(server, database), "this stress run's database");
    // Serves two cases: a failed copy returns its problem, and a shop without the till's additions
    // returns the empty string, being finished here.
    if (!moved.isEmpty() || !shop->till)
        return moved;
    // What the copy did not carry of the till's additions, added there as dorva-admin upgrade
    // adds it on a server; a copy that carries it all leaves nothing to add.
    QStringList added;
    if (QString problem = UpgradeFile(shop->path, &added); !problem.isEmpty())
        return problem;
    if (!added.isEmpty())
        std::fprintf(stderr, "added on the server after the copy: %s\n",
                     added.join(QStringLiteral("; ")).toUtf8().constData());
    return {};
}

QString dropServerDatabase(const QString& server, const QString& database)
{
    return DropServerDatabase(server, database);
}

// Opens the shop wherever it now lives, as ShopDatabase::at(path) tells, so callers need not know
// whether it was moved. Null with *error set on failure. The file is opened without the create
// flag.
std::unique_ptr<sql::Connection> openShopDatabase(const QString& path, int busyMs, QString* error)
{
    std::unique_ptr<sql::Connection> db;
    if (const ShopDatabase shop = ShopDatabase::at(path); shop.onServer()) {
        // A problem found in the server setting is told as it is, before any connection is tried.
        if (!shop.server().problem.isEmpty()) {
            *error = shop.server().problem;
            return nullptr;
        }
        db = openServer(shop.server().conninfo, error);
    } else {
        db = openFile(path, SQLITE_OPEN_READWRITE, error);
    }
    if (db)
        db->setBusyTimeout(busyMs);
    return db;
}

namespace {

// What each day earned, as the database keeps it, against what its sales and returns say, over
// every day of the run: the tills' triggers wrote it while they sold side by side.
void checkEarnings(const Shop& shop, Findings* f)
{
    const ShopDatabase database = ShopDatabase::at(shop.path);
    if (!ReadFileExtensions(database).earnings)
        return;
    // The reads below run as an owner called stress. Operator and role are kept here and put back
    // right after the loop, before any later return, so the check does not change who is logged in
    // for the rest of the process.
    const QString who = LoggedInOperator();
    const Role role = LoggedInRole();
    setLoggedInOperator(QStringLiteral("stress"), Role::Owner);
    const QDate from(2000, 1, 1), to(2100, 12, 31);
    // One line of text per entry, so two readings compare as plain strings. The label must stay
    // first: the violation below takes the text before the first space as its subject.
    const auto figures = [](const EarningsLine& l) {
        return QStringList{l.label,
                           valueText(l.qty),
                           valueText(l.sales),
                           valueText(l.returns),
                           valueText(l.cost),
                           QString::number(l.unknownLines)}
            .join(QLatin1Char(' '));
    };
    // Days, then goods, then the total, in the same order for each reading, because the lists are
    // compared position by position.
    const auto described = [&](const Earnings& e) {
        QStringList out;
        for (const EarningsLine& l : e.days)
            out << figures(l);
        for (const EarningsLine& l : e.goods)
            out << figures(l);
        return out << figures(e.total);
    };
    // The two are two readings: while tills sell, the kept figures are read before and after
    // the sales, and held against them only when no sale came in meanwhile.
    QString error;
    QStringList a, b;
    bool still = false;
    // Say the kept figure reads 5000, then a sale of 800 is saved, so the sales and the second
    // kept reading both say 5800. The two kept readings differ, and the round is repeated instead
    // of reporting a false mismatch. After 20 such rounds the comparison is given up.
    for (int attempt = 0; attempt < 20 && !still && error.isEmpty(); ++attempt) {
        const FailureCapture failures;
        QString keptError, salesError, againError;
        const auto kept = ReadEarnings(database, from, to, &keptError);
        const auto sales = ReadEarnings(database, from, to, &salesError, EarningsPart::FromSales);
        const auto again = ReadEarnings(database, from, to, &againError);
        if (!kept || !sales || !again) {
            error = keptError + salesError + againError + failures.text();
            // Leaves the loop, not the function, so that the operator is still put back.
            break;
        }
        a = described(*kept);
        b = described(*sales);
        still = a == described(*again);
    }
    setLoggedInOperator(who, role);
    if (!error.isEmpty()) {
        f->violations << Violation{
            Violation::Other, QStringLiteral("the gross profit cannot be read: %1").arg(error), {}};
        return;
    }
    if (!still)
        return; // the tills never stopped long enough to hold the two against each other
    // Set only once a comparison is really made, so a caller can tell figures that agreed from
    // figures that were never compared.
    f->earningsHeld = true;
    // Runs to the longer list; value() gives an empty string past the end, so an entry on one side
    // only is reported too. Such an entry shifts those after it, and one missing day can bring
    // several violations.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            f->violations << Violation{
                Violation::Other,
                QStringLiteral("the gross profit kept says \"%1\", its sales \"%2\"").arg(a.value(i), b.value(i)),
                a.value(i).section(QLatin1Char(' '), 0, 0)};
}

} // namespace

// Reads the whole shop in one transaction and returns counts and violations together. A mismatch
// is noted and the check goes on; a statement that fails ends it at once, with the findings so far
// and an Integrity violation on top. It may run while tills are selling.
Findings checkShop(const Shop& shop)
{
    Findings f;
    QString error;
    const auto conn = openShopDatabase(shop.path, 30000, &error);
    if (!conn) {
        f.violations << Violation{
            Violation::Integrity,
            QStringLiteral("the %1 cannot be opened: %2")
                .arg(shop.server.isEmpty() ? QStringLiteral("file") : QStringLiteral("database"), error),
            {}};
        return f;
    }
    sql::Connection* db = conn.get();
    const bool file = db->engine() == sql::Engine::Sqlite;
    // Call it straight after the failing step: it takes the connection's current error message,
    // which another statement could replace. It returns a copy of the findings, so each failing
    // step can leave checkShop with it.
    auto failed = [&](const QString& what) {
        f.violations << Violation{Violation::Integrity, QStringLiteral("%1: %2").arg(what, db->errorMessage()), {}};
        return f;
    };
    // One read transaction: what tills write meanwhile is not half seen.
    if (db->exec(QStringLiteral("BEGIN")) != SQLITE_OK)
        return failed(QStringLiteral("BEGIN"));

    // The file's own pages; a server keeps its pages to itself and has nothing of the kind
    // to ask.
    if (file) {
        QStringList integrity;
        if (!each(db, QStringLiteral("PRAGMA integrity_check"),
                  [&](const sql::Statement& st) { integrity << text(st, 0); }))
            return failed(QStringLiteral("integrity_check"));
        // SQLite answers a sound file with the single row "ok", otherwise with one row per
        // problem. The first five are enough for the message.
        if (integrity != QStringList{QStringLiteral("ok")})
            f.violations << Violation{
                Violation::Integrity,
                QStringLiteral("integrity_check: %1").arg(integrity.mid(0, 5).join(QStringLiteral("; "))),
                {}};
    }

    // seen counts every row of a code, while stock keeps the last whole number read for it. With a
    // code stored twice that number means little, so the balance below uses it only where seen is
    // 1.
    QMap<QString, qint64> stock;
    QMap<QString, int> seen;
    if (!each(db, QStringLiteral("SELECT KodeBarang, Stok FROM Barang"), [&](const sql::Statement& st) {
            const QString code = text(st, 0);
            ++seen[code];
            qint64 s = 0;
            if (!wholeNumber(st, 1, &s))
                f.violations << Violation{
                    Violation::Stock, QStringLiteral("%1: its stock is %2, not a whole number").arg(code, shown(st, 1)),
                    code};
            else
                stock.insert(code, s);
        }))
        return failed(QStringLiteral("Barang"));

    // All lines count, also those of sales not saved yet, because a line and its stock reduction
    // are written together when goods are added, before the sale is saved. A quantity that is not
    // whole is reported and counts as 0.
    QMap<QString, qint64> sold;
    if (!each(db, QStringLiteral("SELECT KodeBarang, Qty FROM DetailPenjualan"), [&](const sql::Statement& st) {
            ++f.lines;
            const QString code = text(st, 0);
            qint64 q = 0;
            if (!wholeNumber(st, 1, &q))
                f.violations << Violation{
                    Violation::Other, QStringLiteral("a line of %1 has the quantity %2").arg(code, shown(st, 1)), {}};
            if (!shop.initialStock.contains(code))
                f.violations << Violation{
                    Violation::Other,
                    QStringLiteral("a line names goods %1, which the shop never had").arg(shown(st, 0)),
                    {}};
            sold[code] += q;
        }))
        return failed(QStringLiteral("DetailPenjualan"));

    // Goods brought in, where the shop records purchases.
    int code = SQLITE_OK;
    // Both tables must be there. Without them bought stays empty and adds 0 to the balance.
    const bool purchaseTables = !db->tableColumns(QStringLiteral("Pembelian"), &code).isEmpty()
        && !db->tableColumns(QStringLiteral("DetailPembelian"), &code).isEmpty();
    if (code != SQLITE_OK)
        return failed(QStringLiteral("purchase tables"));
    QMap<QString, qint64> bought;
    // Lines taken back at the till: their stock went back, so only the lines still there count.
    QMap<QString, qint64> takenBack;
    const bool tillRecords = !db->tableColumns(QStringLiteral("BarisDihapus"), &code).isEmpty();
    if (code != SQLITE_OK)
        return failed(QStringLiteral("BarisDihapus"));
    if (tillRecords
        && !each(db, QStringLiteral("SELECT KodeBarang, Qty FROM BarisDihapus"), [&](const sql::Statement& st) {
               qint64 q = 0;
               // These quantities appear only in the text of a stock violation, not in the balance
               // itself. One that is not whole is passed over here, as checkTillRecords reports
               // it.
               if (wholeNumber(st, 1, &q))
                   takenBack[text(st, 0)] += q;
           }))
        return failed(QStringLiteral("BarisDihapus"));
    if (purchaseTables) {
        if (!each(db, QStringLiteral("SELECT KodeBarang, Qty FROM DetailPembelian"), [&](const sql::Statement& st) {
                ++f.purchaseLines;
                const QString code = text(st, 0);
                qint64 q = 0;
                if (!wholeNumber(st, 1, &q))
                    f.violations << Violation{
                        Violation::Other,
                        QStringLiteral("a purchase line of %1 has the quantity %2").arg(code, shown(st, 1)),
                        {}};
                if (!shop.initialStock.contains(code))
                    f.violations << Violation{
                        Violation::Other,
                        QStringLiteral("a purchase line names goods %1, which the shop never had").arg(shown(st, 0)),
                        {}};
                bought[code] += q;
            }))
            return failed(QStringLiteral("DetailPembelian"));
        if (!each(db,
                  QStringLiteral("SELECT p.KodeBeli, p.TotalBeli, (SELECT coalesce(sum(d.Total), 0) FROM "
                                 "DetailPembelian d WHERE d.KodeBeli = p.KodeBeli) FROM Pembelian p"),
                  [&](const sql::Statement& st) {
                      ++f.purchases;
                      // Null is tested on its own, since SQLite reads a null as 0, and that would
                      // agree with a purchase that has no lines, whose sum coalesce makes 0.
                      if (st.columnType(1) == sql::ValueType::Null
                          || std::fabs(st.columnDouble(1) - st.columnDouble(2)) > 0.005)
                          f.violations << Violation{Violation::Total,
                                                    QStringLiteral("purchase %1: TotalBeli %2 but its lines sum to %3")
                                                        .arg(text(st, 0), shown(st, 1))
                                                        .arg(st.columnDouble(2), 0, 'f', 0),
                                                    text(st, 0)};
                  }))
            return failed(QStringLiteral("Pembelian"));
        // A code saved twice also distorts the totals above: both rows are held against all lines
        // of that code. Two purchases of 5000 under one code each face a sum of 10000.
        if (!each(db, QStringLiteral("SELECT KodeBeli, count(*) FROM Pembelian GROUP BY KodeBeli HAVING count(*) > 1"),
                  [&](const sql::Statement& st) {
                      f.violations << Violation{
                          Violation::Duplicate,
                          QStringLiteral("purchase code %1 saved %2 times").arg(text(st, 0)).arg(st.columnInt64(1)),
                          text(st, 0)};
                  }))
            return failed(QStringLiteral("purchase codes"));
    }

    // Stock counted and goods brought back, where the shop records them.
    QMap<QString, qint64> adjusted;
    QMap<QString, qint64> returned;
    const bool adjustments = !db->tableColumns(QStringLiteral("PenyesuaianStok"), &code).isEmpty();
    const bool returns = !db->tableColumns(QStringLiteral("DetailRetur"), &code).isEmpty();
    if (code != SQLITE_OK)
        return failed(QStringLiteral("back office tables"));
    if (adjustments
        && !each(db, QStringLiteral("SELECT KodeBarang, Selisih FROM PenyesuaianStok"), [&](const sql::Statement& st) {
               ++f.adjustments;
               qint64 d = 0;
               if (!wholeNumber(st, 1, &d))
                   f.violations << Violation{Violation::Other,
                                             QStringLiteral("an adjustment of %1 is %2").arg(text(st, 0), shown(st, 1)),
                                             {}};
               // Selisih carries its own sign and is added as it stands: a count that found 3 too
               // few gives -3.
               adjusted[text(st, 0)] += d;
           }))
        return failed(QStringLiteral("PenyesuaianStok"));
    if (returns && !each(db, QStringLiteral("SELECT KodeBarang, Qty FROM DetailRetur"), [&](const sql::Statement& st) {
            qint64 q = 0;
            if (wholeNumber(st, 1, &q))
                returned[text(st, 0)] += q;
        }))
        return failed(QStringLiteral("DetailRetur"));

    // Goes by the goods the shop started with, not by the rows found, so a goods record that has
    // vanished is reported as standing 0 times.
    for (auto it = shop.initialStock.cbegin(); it != shop.initialStock.cend(); ++it) {
        const QString& code = it.key();
        if (seen.value(code) != 1) {
            f.violations << Violation{
                Violation::Stock, QStringLiteral("%1 stands %2 times in Barang").arg(code).arg(seen.value(code)), code};
            continue;
        }
        if (!stock.contains(code))
            continue; // told above
        // stock = start - sold + bought + returned + adjustments
        const qint64 fell = it.value() - stock.value(code);
        // The same equation solved for the fall. From 100000, with 30 sold, 50 bought, 2 returned
        // and an adjustment of -3, the stock should be 100019: it fell by -19, and 30 - 50 - 2 + 3
        // is -19 as well.
        if (fell != sold.value(code) - bought.value(code) - returned.value(code) - adjusted.value(code))
            f.violations << Violation{
                Violation::Stock,
                QStringLiteral("%1: its stock fell by %2 (from %3 to %4) but its lines hold %5 sold and %6 bought, "
                               "%7 returned and %8 counted in%9")
                    .arg(code)
                    .arg(fell)
                    .arg(it.value())
                    .arg(stock.value(code))
                    .arg(sold.value(code))
                    .arg(bought.value(code))
                    .arg(returned.value(code))
                    .arg(adjusted.value(code))
                    .arg(takenBack.contains(code)
                             ? QStringLiteral("; %1 taken back off unpaid sales").arg(takenBack.value(code))
                             : QString()),
                code};
    }

    // Starts from the saved sales, so lines whose sale is not saved play no part here. The number
    // of lines is read just for the message, where 0 lines tells a sale that lost them from one
    // with a wrong sum.
    if (!each(
            db,
            QStringLiteral("SELECT p.KodeJual, p.TotalBayar, (SELECT coalesce(sum(d.Total), 0) FROM DetailPenjualan d "
                           "WHERE d.KodeJual = p.KodeJual), (SELECT count(*) FROM DetailPenjualan d WHERE d.KodeJual "
                           "= p.KodeJual) FROM Penjualan p"),
            [&](const sql::Statement& st) {
                ++f.sales;
                const double paid = st.columnDouble(1);
                const double sum = st.columnDouble(2);
                if (st.columnType(1) == sql::ValueType::Null || std::fabs(paid - sum) > 0.005)
                    f.violations << Violation{
                        Violation::Total,
                        QStringLiteral("sale %1: TotalBayar %2 but its lines sum to %3 (%4 lines)")
                            .arg(text(st, 0), shown(st, 1))
                            .arg(sum, 0, 'f', 0)
                            .arg(st.columnInt64(3)),
                        text(st, 0)};
            }))
        return failed(QStringLiteral("Penjualan"));

    if (!each(db, QStringLiteral("SELECT KodeJual, count(*) FROM Penjualan GROUP BY KodeJual HAVING count(*) > 1"),
              [&](const sql::Statement& st) {
                  f.violations << Violation{
                      Violation::Duplicate,
                      QStringLiteral("sale code %1 saved %2 times").arg(text(st, 0)).arg(st.columnInt64(1)),
                      text(st, 0)};
              }))
        return failed(QStringLiteral("sale codes"));

    if (!checkTillRecords(db, shop, &f))
        return failed(QStringLiteral("the till's records"));

    // Counted but not a violation: lines are written before their sale is saved, so a till in the
    // middle of a sale, or one stopped there, leaves such codes behind. DISTINCT counts sales, not
    // lines.
    if (!each(db,
              QStringLiteral("SELECT count(DISTINCT KodeJual) FROM DetailPenjualan d WHERE NOT EXISTS "
                             "(SELECT 1 FROM Penjualan p WHERE p.KodeJual = d.KodeJual)"),
              [&](const sql::Statement& st) { f.unsaved = st.columnInt64(0); }))
        return failed(QStringLiteral("unsaved sales"));
    // Ends the read transaction before checkEarnings, which makes its own readings through
    // ShopDatabase. While tills sell, its figures can therefore include sales later than those
    // counted above.
    db->exec(QStringLiteral("COMMIT"));
    checkEarnings(shop, &f);
    return f;
}

} // namespace dorva::stress
