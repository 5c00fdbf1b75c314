#include "Shop.h"

#include "data/AdminStore.h"

#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <functional>

namespace dorva::stress {

namespace {

// A connection of the stress program's own: it waits for the tills as a till waits.
class Connection final {
public:
    explicit Connection(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString error() const { return m_error; }

    // Runs one statement, handing each row to visit; false (with error()) on failure.
    bool each(const char* sql, const std::function<void(sqlite3_stmt*)>& visit = {}, const QVariantList& values = {})
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return fail(st);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (visit)
                visit(st);
        if (rc != SQLITE_DONE)
            return fail(st);
        sqlite3_finalize(st);
        return true;
    }

private:
    bool fail(sqlite3_stmt* st)
    {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return false;
    }

    sqlite3* m_db = nullptr;
    QString m_error;
};

QString text(sqlite3_stmt* st, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return t ? QString::fromUtf8(t) : QString();
}

// A whole number as stored; false for text, null or a fraction.
bool wholeNumber(sqlite3_stmt* st, int column, qint64* out)
{
    const int type = sqlite3_column_type(st, column);
    if (type == SQLITE_INTEGER) {
        *out = sqlite3_column_int64(st, column);
        return true;
    }
    if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(st, column);
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
            *out = qint64(d);
            return true;
        }
    }
    return false;
}

QString shown(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return QStringLiteral("null");
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return text(st, column);
    default: return QStringLiteral("'%1'").arg(text(st, column));
    }
}

} // namespace

QString makeShop(const QString& path, const QString& kind, int goods, Shop* out)
{
    out->path = path;
    out->initialStock.clear();
    if (kind == QLatin1String("keyed")) {
        const QString error = AdminStore::create(path);
        if (!error.isEmpty())
            return error;
    } else {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            return QStringLiteral("cannot make %1").arg(path);
        const int rc =
            sqlite3_exec(raw,
                         "CREATE TABLE Operator (Username TEXT, Password TEXT);"
                         "CREATE TABLE Barang (KodeBarang TEXT, NamaBarang TEXT, HargaBarang INTEGER, Stok INTEGER);"
                         "CREATE TABLE Penjualan (KodeJual TEXT, TotalBayar INTEGER);"
                         "CREATE TABLE DetailPenjualan (KodeJual TEXT, KodeBarang TEXT, Qty INTEGER, Total INTEGER);"
                         "CREATE TABLE Pembelian (KodeBeli TEXT, TotalBeli INTEGER, TanggalBeli TEXT, Username TEXT);"
                         "CREATE TABLE DetailPembelian (KodeBeli TEXT, KodeBarang TEXT, Qty INTEGER, HargaBeli INTEGER,"
                         " Total INTEGER);",
                         nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        if (rc != SQLITE_OK)
            return QStringLiteral("cannot make the tables of %1").arg(path);
    }
    Connection db(path);
    if (!db.isOpen())
        return db.error();
    if (!db.each("BEGIN"))
        return db.error();
    for (int i = 1; i <= goods; ++i) {
        const QString code = QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
        const qint64 price = 100 * (1 + (i * 7) % 40);
        const qint64 stock = 100000;
        if (!db.each("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES (?1, ?2, ?3, ?4)", {},
                     {code, QStringLiteral("Barang %1").arg(i), price, stock}))
            return db.error();
        out->initialStock.insert(code, stock);
    }
    if (!db.each("COMMIT"))
        return db.error();
    return {};
}

Findings checkShop(const Shop& shop)
{
    Findings f;
    Connection db(shop.path);
    if (!db.isOpen()) {
        f.violations << Violation{
            Violation::Integrity, QStringLiteral("the file cannot be opened: %1").arg(db.error()), {}};
        return f;
    }
    auto failed = [&](const QString& what) {
        f.violations << Violation{Violation::Integrity, QStringLiteral("%1: %2").arg(what, db.error()), {}};
        return f;
    };
    // One read transaction: what tills write meanwhile is not half seen.
    if (!db.each("BEGIN"))
        return failed(QStringLiteral("BEGIN"));

    QStringList integrity;
    if (!db.each("PRAGMA integrity_check", [&](sqlite3_stmt* st) { integrity << text(st, 0); }))
        return failed(QStringLiteral("integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")})
        f.violations << Violation{
            Violation::Integrity,
            QStringLiteral("integrity_check: %1").arg(integrity.mid(0, 5).join(QStringLiteral("; "))),
            {}};

    QMap<QString, qint64> stock;
    QMap<QString, int> seen;
    if (!db.each("SELECT KodeBarang, Stok FROM Barang", [&](sqlite3_stmt* st) {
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

    QMap<QString, qint64> sold;
    if (!db.each("SELECT KodeBarang, Qty FROM DetailPenjualan", [&](sqlite3_stmt* st) {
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

    // Goods brought in, where the file records purchases.
    qint64 purchaseTables = 0;
    if (!db.each("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('Pembelian', 'DetailPembelian')",
                 [&](sqlite3_stmt* st) { purchaseTables = sqlite3_column_int64(st, 0); }))
        return failed(QStringLiteral("purchase tables"));
    QMap<QString, qint64> bought;
    if (purchaseTables == 2) {
        if (!db.each("SELECT KodeBarang, Qty FROM DetailPembelian", [&](sqlite3_stmt* st) {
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
        if (!db.each("SELECT p.KodeBeli, p.TotalBeli, (SELECT total(d.Total) FROM DetailPembelian d WHERE d.KodeBeli = "
                     "p.KodeBeli) "
                     "FROM Pembelian p",
                     [&](sqlite3_stmt* st) {
                         ++f.purchases;
                         if (sqlite3_column_type(st, 1) == SQLITE_NULL
                             || std::fabs(sqlite3_column_double(st, 1) - sqlite3_column_double(st, 2)) > 0.005)
                             f.violations
                                 << Violation{Violation::Total,
                                              QStringLiteral("purchase %1: TotalBeli %2 but its lines sum to %3")
                                                  .arg(text(st, 0), shown(st, 1))
                                                  .arg(sqlite3_column_double(st, 2), 0, 'f', 0),
                                              text(st, 0)};
                     }))
            return failed(QStringLiteral("Pembelian"));
        if (!db.each("SELECT KodeBeli, count(*) FROM Pembelian GROUP BY KodeBeli HAVING count(*) > 1",
                     [&](sqlite3_stmt* st) {
                         f.violations << Violation{Violation::Duplicate,
                                                   QStringLiteral("purchase code %1 saved %2 times")
                                                       .arg(text(st, 0))
                                                       .arg(sqlite3_column_int64(st, 1)),
                                                   text(st, 0)};
                     }))
            return failed(QStringLiteral("purchase codes"));
    }

    for (auto it = shop.initialStock.cbegin(); it != shop.initialStock.cend(); ++it) {
        const QString& code = it.key();
        if (seen.value(code) != 1) {
            f.violations << Violation{
                Violation::Stock, QStringLiteral("%1 stands %2 times in Barang").arg(code).arg(seen.value(code)), code};
            continue;
        }
        if (!stock.contains(code))
            continue; // told above
        const qint64 fell = it.value() - stock.value(code);
        if (fell != sold.value(code) - bought.value(code))
            f.violations << Violation{
                Violation::Stock,
                QStringLiteral("%1: its stock fell by %2 (from %3 to %4) but its lines hold %5 sold and %6 bought")
                    .arg(code)
                    .arg(fell)
                    .arg(it.value())
                    .arg(stock.value(code))
                    .arg(sold.value(code))
                    .arg(bought.value(code)),
                code};
    }

    if (!db.each(
            "SELECT p.KodeJual, p.TotalBayar, (SELECT total(d.Total) FROM DetailPenjualan d "
            "WHERE d.KodeJual = p.KodeJual), (SELECT count(*) FROM DetailPenjualan d WHERE d.KodeJual = p.KodeJual) "
            "FROM Penjualan p",
            [&](sqlite3_stmt* st) {
                ++f.sales;
                const double paid = sqlite3_column_double(st, 1);
                const double sum = sqlite3_column_double(st, 2);
                if (sqlite3_column_type(st, 1) == SQLITE_NULL || std::fabs(paid - sum) > 0.005)
                    f.violations << Violation{
                        Violation::Total,
                        QStringLiteral("sale %1: TotalBayar %2 but its lines sum to %3 (%4 lines)")
                            .arg(text(st, 0), shown(st, 1))
                            .arg(sum, 0, 'f', 0)
                            .arg(sqlite3_column_int64(st, 3)),
                        text(st, 0)};
            }))
        return failed(QStringLiteral("Penjualan"));

    if (!db.each(
            "SELECT KodeJual, count(*) FROM Penjualan GROUP BY KodeJual HAVING count(*) > 1", [&](sqlite3_stmt* st) {
                f.violations << Violation{
                    Violation::Duplicate,
                    QStringLiteral("sale code %1 saved %2 times").arg(text(st, 0)).arg(sqlite3_column_int64(st, 1)),
                    text(st, 0)};
            }))
        return failed(QStringLiteral("sale codes"));

    if (!db.each("SELECT count(DISTINCT KodeJual) FROM DetailPenjualan d WHERE NOT EXISTS "
                 "(SELECT 1 FROM Penjualan p WHERE p.KodeJual = d.KodeJual)",
                 [&](sqlite3_stmt* st) { f.unsaved = sqlite3_column_int64(st, 0); }))
        return failed(QStringLiteral("unsaved sales"));
    db.each("COMMIT");
    return f;
}

} // namespace dorva::stress
