#include "entry/Takings.h"

#include "common/Amounts.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "database/Tallies.h"
#include "engine/Failure.h"
#include "engine/Sql.h"
#include "entry/ShortRead.h"
#include "records/DataSource.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>

namespace dorva {

namespace {

// Adds the amount at this column of the row to line, exactly; false when it cannot be.
bool addAmount(TakingsLine& line, const sql::Statement& row, int column)
{
    ++line.sales;
    if (row.columnType(column) == sql::ValueType::Integer && line.amount.typeId() == QMetaType::LongLong) {
        long long sum = 0;
        if (__builtin_add_overflow(line.amount.toLongLong(), row.columnInt64(column), &sum))
            return false;
        line.amount = QVariant(qlonglong(sum));
        return true;
    }
    const auto sum = ExactSum(line.amount, row.column(column));
    if (!sum)
        return false;
    line.amount = *sum;
    return true;
}

QString notSummable(const sql::Statement& row, int amountColumn, int codeColumn)
{
    return QStringLiteral("Total Bayar penjualan %1 (\"%2\") bukan angka yang bisa dijumlahkan dengan tepat. "
                          "Perbaiki dulu datanya; laporan tidak dibuat.")
        .arg(valueText(row.column(codeColumn)), valueText(row.column(amountColumn)));
}

// The takings of days and operators from sums made per day and operator, in order of day and
// name: the statement's columns are the day, the operator, how many sales, how many of them
// with an amount, and the sum of those amounts. Nothing when a day holds an amount missing or
// past what the program counts in (or, on a file, a sum that is not a whole number), so the
// reading row by row says which. On a file whole numbers add up as the row by row reading adds
// them; on a server in its exact decimal numbers.
std::optional<Takings> fromSums(sql::Statement& st, bool file, int* rc)
{
    Takings takings;
    // Operators in the order of their names: on a file by their bytes, as the row by row
    // reading orders them; on a server as it always did.
    std::map<QByteArray, TakingsLine> byBytes;
    std::map<QString, TakingsLine> byName;
    const auto add = [file](TakingsLine& line, qint64 sales, const QVariant& sum) {
        line.sales += sales;
        if (file) {
            long long total = 0;
            if (__builtin_add_overflow(line.amount.toLongLong(), sum.toLongLong(), &total))
                return false;
            line.amount = QVariant(qlonglong(total));
            return true;
        }
        const auto total = ExactSum(line.amount, sum);
        if (!total)
            return false;
        line.amount = *total;
        return true;
    };
    while ((*rc = st.step()) == sql::Row) {
        const qint64 sales = st.columnInt64(2);
        if (sales <= 0)
            continue;
        // A whole sum too large for the program's whole numbers comes back as a fraction.
        const QByteArrayView digits = st.columnText(4);
        const sql::ValueType type = st.columnType(4);
        if (st.columnInt64(3) != sales || type == sql::ValueType::Null
            || (type == sql::ValueType::Float && !digits.contains('.')) || (file && type != sql::ValueType::Integer)) {
            *rc = sql::Ok; // nothing failed: the sales themselves are read
            return std::nullopt;
        }
        const QString day = QString::fromUtf8(st.columnText(0));
        if (takings.days.isEmpty() || takings.days.last().label != day) {
            TakingsLine next;
            next.label = day;
            takings.days << next;
        }
        const QVariant sum = st.column(4);
        TakingsLine& who = file ? byBytes[st.columnText(1).toByteArray()] : byName[QString::fromUtf8(st.columnText(1))];
        if (!add(takings.days.last(), sales, sum) || !add(who, sales, sum) || !add(takings.total, sales, sum)) {
            *rc = sql::Ok;
            return std::nullopt;
        }
    }
    if (*rc != sql::Done)
        return std::nullopt;
    *rc = sql::Ok;
    for (auto& [key, line] : byBytes) {
        line.label = QString::fromUtf8(key);
        takings.operators << line;
    }
    for (auto& [key, line] : byName) {
        line.label = key;
        takings.operators << line;
    }
    return takings;
}

// Works the kept takings out again from the sales, in a write of its own; nothing is told when
// that cannot be done now (another till writes, the file is locked): the sales are read
// meanwhile, and the next reading tries again.
void RecountTakings(const ShopDatabase& shop, const SaleColumns& sale)
{
    const FailureCapture quiet;
    DataSource sales;
    sales.setDatabase(shop);
    sales.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Penjualan)));
    WriteTransaction tx(sales);
    if (!tx.isActive())
        return;
    const auto database = Database::open(shop);
    if (!database)
        return;
    const bool server = database->onServer();
    if (sql::exec(database->writer(), schema::recountTakingsSql(sale, server)) == sql::Ok)
        tx.commit();
}

// On a server the sums are made there, per day and operator, in its exact decimal numbers:
// a million sales are not sent over the network one by one.
std::optional<Takings> summedOnServer(sql::Connection* db, const QString& date, const QString& name,
                                      const QString& amount, const QDate& from, const QDate& to, int* rc)
{
    sql::Statement st(db,
                      QStringLiteral("SELECT substr(%1, 1, 10), coalesce(%2, ''), count(*), count(%3), sum(%3) "
                                     "FROM Penjualan WHERE %1 >= ?1 AND %1 < ?2 GROUP BY 1, 2 ORDER BY 1, 2")
                          .arg(date, name, amount));
    st.bind(1, StoredDate(from));
    st.bind(2, StoredDate(to.addDays(1)));
    return fromSums(st, false, rc);
}

// The takings the database keeps per day and operator (Tallies.h), read for these days without
// reading a sale. Nothing when they cannot answer for them: the sums do not agree with the
// sales (they are then worked out again, for the next time, and the sales read now), or a day
// holds a sale of another form than the program writes (read from the sales). A million
// sales are more than the whole numbers the sums are checked in would be safe for: past that
// the sales are read as well.
std::optional<Takings> keptTakings(const ShopDatabase& shop, sql::Connection* db, const SaleColumns& sale,
                                   const QDate& from, const QDate& to, int* rc)
{
    const auto agree = TakingsAgree(db, sale, rc);
    if (*rc != sql::Ok || !agree)
        return std::nullopt;
    if (!*agree) {
        RecountTakings(shop, sale);
        return std::nullopt;
    }
    const bool file = db->engine() == sql::Engine::Sqlite;
    sql::Statement st(db,
                      QStringLiteral("SELECT Hari, Username, Jumlah, Jumlah - Lain, Total FROM TotalHarian "
                                     "WHERE Hari >= ?1 AND Hari < ?2 ORDER BY Hari, Username"));
    if (!st.isValid()) {
        *rc = st.prepareCode();
        return std::nullopt;
    }
    st.bind(1, StoredDate(from));
    st.bind(2, StoredDate(to.addDays(1)));
    auto takings = fromSums(st, file, rc);
    constexpr qint64 Safe = 9000000; // sales of up to a million million each, never past 2^63
    if (takings && file && takings->total.sales >= Safe)
        return std::nullopt;
    return takings;
}

} // namespace

std::optional<Takings> ReadTakings(const QString& path, const QDate& from, const QDate& to, QString* error)
{
    return ReadTakings(ShopDatabase::at(path), from, to, error);
}

std::optional<Takings> ReadTakings(const ShopDatabase& shop, const QDate& from, const QDate& to, QString* error)
{
    error->clear();
    // The day's takings are the owner's to see, whichever window asks.
    if (!MayActAsOwner()) {
        *error = QStringLiteral("Hanya pemilik yang boleh melihat penjualan harian.");
        return std::nullopt;
    }
    const auto database = Database::open(shop);
    if (!database)
        return std::nullopt;
    sql::Connection* db = database->openConnection();
    if (!db)
        return std::nullopt;
    ShortRead read(*database, db);
    const auto failed = [&](int rc) -> std::optional<Takings> {
        reportFailure(sql::describeError(db, rc, database->name()));
        return std::nullopt;
    };
    if (const int rc = read.begin(); rc != sql::Ok)
        return failed(rc);

    // The shop may name the code and the amount its own way; the date and the operator are
    // known by their names after them.
    QStringList columns;
    {
        int rc = sql::Ok;
        columns = db->tableColumns(QLatin1String(schema::Penjualan), &rc);
        if (rc != sql::Ok)
            return failed(rc);
    }
    int when = -1, who = -1;
    for (int i = 2; i < columns.size(); ++i) {
        if (when < 0 && columns[i].compare(QLatin1String(schema::SaleSavedAt), Qt::CaseInsensitive) == 0)
            when = i;
        else if (who < 0 && columns[i].compare(QLatin1String(schema::SavedBy), Qt::CaseInsensitive) == 0)
            who = i;
    }
    if (when < 0 || who < 0 || columns.size() < 2) {
        *error = NoSaleDatesMessage(database->name());
        return std::nullopt;
    }
    const QString code = sql::quoteIdentifier(columns[0]);
    const QString amount = sql::quoteIdentifier(columns[1]);
    const QString date = sql::quoteIdentifier(columns[when]);
    const QString name = sql::quoteIdentifier(columns[who]);

    Takings takings;
    std::optional<Takings> summed;
    if (database->tallies().takings) {
        int rc = sql::Ok;
        summed = keptTakings(shop, db, {columns[0], columns[1], columns[when], columns[who]}, from, to, &rc);
        if (rc != sql::Ok)
            return failed(rc);
    }
    if (!summed && db->engine() == sql::Engine::Postgres) {
        int rc = sql::Ok;
        summed = summedOnServer(db, date, name, amount, from, to, &rc);
        if (rc != sql::Ok)
            return failed(rc);
    }
    if (summed) {
        takings = *summed;
    } else {
        // Stored as "2024-03-05 14:30:00": a day is every text from its date up to the next.
        sql::Statement st(db,
                          QStringLiteral("SELECT %1, %2, %3, %4 FROM Penjualan WHERE %1 >= ?1 AND %1 < ?2 "
                                         "ORDER BY %1")
                              .arg(date, name, amount, code));
        if (!st.isValid())
            return failed(st.prepareCode());
        st.bind(1, StoredDate(from));
        st.bind(2, StoredDate(to.addDays(1)));
        std::map<QByteArray, TakingsLine> byOperator;
        TakingsLine* lastOperator = nullptr;
        QByteArray lastName;
        QByteArray lastDay;
        int rc = sql::Row;
        while ((rc = st.step()) == sql::Row) {
            const sql::Statement& row = st;
            // Rows come in the order of their dates, so a day's rows stand together.
            const QByteArrayView dayText = row.columnText(0);
            const char* day = dayText.data();
            const int dayBytes = std::min(10, int(dayText.size()));
            if (takings.days.isEmpty() || lastDay.size() != dayBytes
                || std::memcmp(lastDay.constData(), day, size_t(dayBytes)) != 0) {
                lastDay = QByteArray(day, dayBytes);
                TakingsLine next;
                next.label = QString::fromUtf8(lastDay);
                takings.days << next;
            }
            const QByteArrayView whoText = row.columnText(1);
            const char* who = whoText.data();
            const int whoBytes = int(whoText.size());
            if (!lastOperator || lastName.size() != whoBytes
                || std::memcmp(lastName.constData(), who ? who : "", size_t(whoBytes)) != 0) {
                lastName = QByteArray(who ? who : "", whoBytes);
                lastOperator = &byOperator[lastName];
            }
            if (!addAmount(takings.days.last(), row, 2) || !addAmount(*lastOperator, row, 2)
                || !addAmount(takings.total, row, 2)) {
                *error = notSummable(row, 2, 3);
                return std::nullopt;
            }
        }
        if (rc != sql::Done)
            return failed(rc);
        for (auto& [key, line] : byOperator) {
            line.label = QString::fromUtf8(key);
            takings.operators << line;
        }
    }
    {
        sql::Statement st(db, QStringLiteral("SELECT %1, %2 FROM Penjualan WHERE %3 IS NULL").arg(amount, code, date));
        if (!st.isValid())
            return failed(st.prepareCode());
        int rc = sql::Row;
        while ((rc = st.step()) == sql::Row) {
            if (!addAmount(takings.undated, st, 0)) {
                *error = notSummable(st, 0, 1);
                return std::nullopt;
            }
        }
        if (rc != sql::Done)
            return failed(rc);
    }
    // The money given back on those days, through the returns' index on their day.
    int rc = sql::Ok;
    const QStringList returns = db->tableColumns(QLatin1String(schema::Returns), &rc);
    if (rc != sql::Ok)
        return failed(rc);
    if (returns == schema::columnsOf(QLatin1String(schema::Returns))) {
        sql::Statement st(db,
                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 >= ?1 AND %4 < ?2")
                              .arg(sql::quoteIdentifier(returns[2]), sql::quoteIdentifier(returns[0]),
                                   sql::quoteIdentifier(QLatin1String(schema::Returns)),
                                   sql::quoteIdentifier(returns[3])));
        if (!st.isValid())
            return failed(st.prepareCode());
        st.bind(1, StoredDate(from));
        st.bind(2, StoredDate(to.addDays(1)));
        while ((rc = st.step()) == sql::Row) {
            if (!addAmount(takings.returns, st, 0)) {
                *error = notSummable(st, 0, 1);
                return std::nullopt;
            }
        }
        if (rc != sql::Done)
            return failed(rc);
    }
    const auto net = ExactDifference(takings.total.amount, takings.returns.amount);
    takings.net = net ? *net : QVariant();
    return takings;
}

} // namespace dorva
