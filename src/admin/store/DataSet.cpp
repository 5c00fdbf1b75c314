/*
 * Fills an existing shop database with made-up goods, sales and sale lines, as many as the given
 * size asks for. Every value follows from running numbers by fixed arithmetic, so the same size
 * yields the same rows. Columns added to the original layout are filled only where the file has
 * them. All inserts share one transaction, and the result is an empty string on success or the
 * error message.
 */
#include "admin/store/DataSet.h"

#include "common/Clock.h"
#include "common/RecordCode.h"
#include "database/Database.h"
#include "database/Schema.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

namespace dorva {

namespace {
// The prefix depends on the digit count: 7 takes belowTen, 42 belowHundred, and 100 and up
// fromHundred, so codes grow longer from 1000 on.
QString codeFor(const CodeScheme& scheme, int n)
{
    if (n >= 100)
        return scheme.fromHundred + QString::number(n);
    if (n >= 10)
        return scheme.belowHundred + QString::number(n);
    return scheme.belowTen + QString::number(n);
}

// The barcode of goods number n: an EAN-13 of the shop's own prefix 200 with its check digit.
QString barcodeFor(int n)
{
    // Nine padded digits after the prefix make the twelve that the loop weighs; n must therefore
    // stay below 1000000000.
    const QString digits = QStringLiteral("200%1").arg(n, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // For n = 1 the digits 200000000001 weigh 2 + 3 = 5, so the check digit is 5. The outer
    // remainder turns 10 into 0 when the sum is a multiple of ten.
    return digits + QString::number((10 - sum % 10) % 10);
}

// Whether the table has this column, past the first few of the original layout.
bool hasColumn(sql::Connection* db, const char* table, const char* column, int from)
{
    // cid counts from 0, so from = 4 skips the first four columns. A query that fails counts as
    // the column being absent.
    sql::Statement st(db,
                      QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2' AND cid >= %3")
                          .arg(QLatin1String(table), QLatin1String(column))
                          .arg(from));
    return st.isValid() && st.step() == sql::Row && st.columnInt64(0) == 1;
}
} // namespace

QString FillDataSet(const QString& path, const DataSetSize& size)
{
    QString problem = Database::checkFile(path);
    if (!problem.isEmpty())
        return problem;
    int opened = sql::Ok;
    std::unique_ptr<sql::Connection> file = sql::openFile(path, {}, &opened);
    if (opened != sql::Ok) {
        sql::closeFile(std::move(file));
        return sql::describeError(nullptr, sql::CantOpen, path);
    }
    sql::Connection* db = file.get();
    auto fail = [&](int rc) {
        // The message is taken before the rollback, which would replace the connection's last
        // error.
        QString m = sql::describeError(db, rc, path);
        sql::exec(db, QStringLiteral("ROLLBACK"));
        sql::closeFile(std::move(file));
        return m;
    };
    // Must come before BEGIN, since SQLite cannot switch to WAL inside a transaction.
    sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // IMMEDIATE takes the write lock now, so a database busy with another writer is reported
    // before any row is inserted.
    int rc = sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    if (rc != sql::Ok)
        return fail(rc);
    const CodeScheme goods = goodsCodeScheme();
    const CodeScheme sales = saleCodeScheme();
    {
        // Every goods a barcode, where the file keeps them.
        const bool barcodes = hasColumn(db, schema::Barang, schema::GoodsBarcode, 4);
        sql::Statement st(
            db,
            barcodes ? QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok, %1) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)")
                           .arg(QLatin1String(schema::GoodsBarcode))
                     : QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES (?1, ?2, "
                                      "?3, ?4)"));
        for (int i = 1; i <= size.goods; ++i) {
            st.reset();
            st.bind(1, codeFor(goods, i));
            st.bind(2, QStringLiteral("Barang contoh %1").arg(i));
            // Prices run from 500 to 20499; goods 1 costs 537. The sale lines repeat this formula,
            // so the two must change together.
            st.bind(3, qlonglong(500 + (i * 37) % 20000));
            st.bind(4, qlonglong(1000));
            if (barcodes)
                st.bind(5, barcodeFor(i));
            if ((rc = st.step()) != sql::Done)
                return fail(rc);
        }
    }
    // The sales' dates and operators, where the file has the columns for them.
    bool dated = false;
    {
        sql::Statement st(db,
                          QStringLiteral("SELECT count(*) FROM pragma_table_info('Penjualan') "
                                         "WHERE name IN ('%1', '%2') AND cid >= 2")
                              .arg(QLatin1String(schema::SaleSavedAt), QLatin1String(schema::SavedBy)));
        // Both columns must be there, as the dated INSERT names both; zero days also leaves the
        // sales undated.
        dated = st.isValid() && st.step() == sql::Row && st.columnInt64(0) == 2 && size.days > 0;
    }
    const QStringList operators = {QStringLiteral("ani"), QStringLiteral("budi"), QStringLiteral("citra")};
    const QDateTime start(size.firstDay, QTime(0, 0));
    // Spreads the sales evenly: 4 sales over 2 days lie 43200 seconds apart, the first at midnight
    // of the first day.
    const double secondsPerSale = size.sales > 0 ? double(size.days) * 86400.0 / size.sales : 0;
    {
        sql::Statement sale(db,
                            dated ? QStringLiteral("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, "
                                                   "Username) VALUES (?1, ?2, ?3, ?4)")
                                  : QStringLiteral("INSERT INTO Penjualan (KodeJual, TotalBayar) VALUES (?1, ?2)"));
        // Without a column list, SQLite accepts this only if the table has exactly four columns.
        sql::Statement line(db, QStringLiteral("INSERT INTO DetailPenjualan VALUES (?1, ?2, ?3, ?4)"));
        for (int s = 1; s <= size.sales; ++s) {
            const QString code = codeFor(sales, s);
            qlonglong total = 0;
            for (int l = 0; l < size.linesPerSale; ++l) {
                // Picks goods from 1 to size.goods; max keeps the remainder from dividing by zero.
                // With 100 goods, sale 1 has goods 8 on its first line and 21 on its second.
                const int g = 1 + (s * 7 + l * 13) % std::max(1, size.goods);
                const qlonglong qty = 1 + (s + l) % 5;
                // Sale 1, first line: quantity 2 of goods 8 at 796 makes 1592.
                const qlonglong amount = qty * (500 + (g * 37) % 20000);
                total += amount;
                line.reset();
                line.bind(1, code);
                line.bind(2, codeFor(goods, g));
                line.bind(3, qty);
                line.bind(4, amount);
                if ((rc = line.step()) != sql::Done)
                    return fail(rc);
            }
            // With no lines to add up, the sale still gets a total above zero.
            if (size.linesPerSale == 0)
                total = 500 + (qlonglong(s) * 37) % 20000;
            // The sale is written after its lines because its total is their sum.
            sale.reset();
            sale.bind(1, code);
            sale.bind(2, total);
            if (dated) {
                sale.bind(3, StoredDateTime(start.addSecs(qint64(double(s - 1) * secondsPerSale))));
                sale.bind(4, operators[s % operators.size()]);
            }
            if ((rc = sale.step()) != sql::Done)
                return fail(rc);
        }
    }
    rc = sql::exec(db, QStringLiteral("COMMIT"));
    if (rc != sql::Ok)
        return fail(rc);
    sql::closeFile(std::move(file));
    return {};
}

} // namespace dorva
