#include "entry/Earnings.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/EarningsTallies.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "database/Tallies.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/ShortRead.h"
#include "records/DataSource.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace dorva {

namespace {

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// Adds b to a exactly; false when it cannot be.
bool addTo(QVariant* a, const QVariant& b)
{
    const auto sum = ExactSum(*a, b);
    if (sum)
        *a = *sum;
    return sum.has_value();
}

struct Part {
    QString day;
    QString code;
    QString name;
    QVariant qty;
    QVariant amount;
    QVariant cost; // null: unknown for some lines
    qint64 unknown = 0;
};

// Sales (or returns) of the days, summed by day and goods in the database, each line's cost
// taken only where what was recorded for it covers the whole line.
int readParts(sql::Connection* db, bool returns, const QDate& from, const QDate& to, QList<Part>* parts)
{
    const QString head = returns ? q(schema::Returns) : q(schema::Penjualan);
    const QString lines = returns ? q(schema::ReturnLines) : q(schema::DetailPenjualan);
    const QString costs = returns ? q(schema::ReturnCosts) : q(schema::SaleCosts);
    const QString code = returns ? q("KodeRetur") : q("KodeJual");
    const QString date = returns ? q("TanggalRetur") : q(schema::SaleSavedAt);
    // Each sale's (or return's) goods once, however many lines it gave them; then its cost,
    // where the movements recorded for them cover them all; then by day and goods.
    const QString each =
        QStringLiteral("SELECT substr(p.%3, 1, 10) AS h, p.%4 AS k, l.%7 AS g, sum(l.%5) AS n, sum(l.%6) AS t FROM %1 "
                       "p JOIN %2 l ON l.%4 = p.%4 WHERE p.%3 >= ?1 AND p.%3 < ?2 GROUP BY substr(p.%3, 1, 10), "
                       "p.%4, l.%7")
            .arg(head, lines, date, code, q("Qty"), q("Total"), q("KodeBarang"));
    const QString costed =
        QStringLiteral("SELECT e.h, e.g, e.n, e.t, (SELECT CASE WHEN count(*) = count(c.%1) AND sum(c.%2) = e.n THEN "
                       "sum(c.%1) END FROM %3 c WHERE c.%4 = e.k AND c.%5 = e.g) AS c FROM (%6) e")
            .arg(q("Pokok"), q("Qty"), costs, code, q("KodeBarang"), each);
    const QString text = QStringLiteral("SELECT x.h, x.g, sum(x.n), sum(x.t), sum(x.c), sum(CASE WHEN x.c IS NULL "
                                        "THEN 1 ELSE 0 END), (SELECT b.%1 FROM %2 b WHERE b.%3 = x.g) FROM (%4) x "
                                        "GROUP BY x.h, x.g ORDER BY x.h, x.g")
                             .arg(q("NamaBarang"), q(schema::Barang), q("KodeBarang"), costed);
    sql::Statement st(db, text);
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll({from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    int rc;
    while ((rc = st.step()) == sql::Row) {
        Part p{valueText(st.column(0)),
               valueText(st.column(1)),
               valueText(st.column(6)),
               ExactNumber(st.column(2)).value_or(QVariant()),
               ExactNumber(st.column(3)).value_or(QVariant()),
               ExactNumber(st.column(4)).value_or(QVariant()),
               st.column(5).toLongLong()};
        if (p.unknown > 0)
            p.cost = QVariant();
        else if (p.cost.isNull())
            p.cost = qlonglong(0);
        *parts << p;
    }
    return rc == sql::Done ? sql::Ok : rc;
}

// Adds a part into a line; false when an amount cannot be added exactly.
bool addPart(EarningsLine* line, const Part& p, bool returned)
{
    line->unknownLines += p.unknown;
    const auto qty = returned ? ExactDifference(qlonglong(0), p.qty) : ExactNumber(p.qty);
    if (!qty || p.amount.isNull() || !addTo(&line->qty, *qty)
        || !addTo(returned ? &line->returns : &line->sales, p.amount))
        return false;
    if (p.cost.isNull() || line->cost.isNull()) {
        line->cost = QVariant();
        return true;
    }
    const auto cost = returned ? ExactDifference(qlonglong(0), p.cost) : ExactNumber(p.cost);
    return cost && addTo(&line->cost, *cost);
}

// Profit = sales - returns - cost; null where the cost is unknown.
bool closeLine(EarningsLine* line)
{
    const auto net = ExactDifference(line->sales, line->returns);
    if (!net)
        return false;
    if (line->cost.isNull()) {
        line->profit = QVariant();
        return true;
    }
    const auto profit = ExactDifference(*net, line->cost);
    line->profit = profit.value_or(QVariant());
    return profit.has_value();
}

// The sums of a range as they are read: each day, each goods, and all of them.
struct Sums {
    QMap<QString, EarningsLine> days;
    QHash<QString, EarningsLine> goods;
    EarningsLine total;
    bool exact = true;
};

void addParts(Sums* sums, const QList<Part>& parts, bool isReturn, bool withGoods)
{
    for (const Part& p : parts) {
        EarningsLine& day = sums->days[p.day];
        day.label = p.day;
        sums->exact = sums->exact && addPart(&day, p, isReturn) && addPart(&sums->total, p, isReturn);
        if (!withGoods)
            continue;
        EarningsLine& item = sums->goods[p.code];
        item.label = p.code;
        if (item.name.isEmpty())
            item.name = p.name;
        sums->exact = sums->exact && addPart(&item, p, isReturn);
    }
}

// Adds what a kept row holds from this column on (the quantity, sales, returns, cost, and the
// lines without a cost) to a line; false when it is not a figure that adds up exactly (on a
// file: a sum kept past the whole numbers).
bool addKept(EarningsLine* line, const sql::Statement& st, int at, bool file)
{
    for (int i = at; i < at + 5; ++i)
        if (file ? st.columnType(i) != sql::ValueType::Integer : st.columnType(i) == sql::ValueType::Null)
            return false;
    const qint64 unknown = st.columnInt64(at + 4);
    const auto qty = ExactNumber(st.column(at));
    const auto sales = ExactNumber(st.column(at + 1));
    const auto returns = ExactNumber(st.column(at + 2));
    const auto cost = ExactNumber(st.column(at + 3));
    if (!qty || !sales || !returns || !cost || !addTo(&line->qty, *qty) || !addTo(&line->sales, *sales)
        || !addTo(&line->returns, *returns))
        return false;
    line->unknownLines += unknown;
    if (unknown > 0 || line->cost.isNull()) {
        line->cost = QVariant();
        return true;
    }
    return addTo(&line->cost, *cost);
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A day's figures worked out again from its sales and returns, in a write of its own on a
// connection of its own; nothing is told when that cannot be done now (a till is writing): the
// day is read from its sales meanwhile, and the next reading tries again.
void recountDay(const Database& database, const QString& day)
{
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || dayText(date) != day)
        return;
    const FailureCapture quiet;
    sql::Connection* db = database.openConnection();
    if (!db)
        return;
    if (db->exec(QStringLiteral("BEGIN IMMEDIATE")) == sql::Ok) {
        const bool server = db->engine() == sql::Engine::Postgres;
        if (sql::exec(db, schema::recountEarningsDaySql(day, dayText(date.addDays(1)), server)) != sql::Ok
            || db->exec(QStringLiteral("COMMIT")) != sql::Ok)
            db->exec(QStringLiteral("ROLLBACK"));
    }
    database.giveBack(db);
}

// The days whose figures are to be worked out again: those of the range marked so (stale: only
// those a write past the sales marked, not those holding a fraction), or, when the figures no
// longer count every sale, every day there is.
int daysToRecount(sql::Connection* db, bool all, bool stale, const QDate& from, const QDate& to, QStringList* days)
{
    const bool server = db->engine() == sql::Engine::Postgres;
    const auto dated = [&](const char* column) {
        return server ? QStringLiteral("%1 IS NOT NULL").arg(q(column))
                      : QStringLiteral("typeof(%1) = 'text'").arg(q(column));
    };
    const QString text = all
        ? QStringLiteral("SELECT %1 FROM %2 UNION SELECT %1 FROM %3 UNION SELECT substr(%4, 1, 10) FROM %5 WHERE %6 "
                         "UNION SELECT substr(%7, 1, 10) FROM %8 WHERE %9")
              .arg(q("Hari"), q(schema::EarningsByDay), q(schema::EarningsToRecount), q(schema::SaleSavedAt),
                   q(schema::Penjualan), dated(schema::SaleSavedAt), q("TanggalRetur"), q(schema::Returns),
                   dated("TanggalRetur"))
        : QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 AND %1 < ?2%3 ORDER BY %1")
              .arg(q("Hari"), q(schema::EarningsToRecount),
                   stale ? QStringLiteral(" AND %1 = 0").arg(q("Pecahan")) : QString());
    sql::Statement st(db, text);
    if (!st.isValid())
        return st.prepareCode();
    if (!all)
        st.bindAll({dayText(from), dayText(to.addDays(1))});
    int rc;
    while ((rc = st.step()) == sql::Row)
        *days << valueText(st.column(0));
    return rc == sql::Done ? sql::Ok : rc;
}

enum class Kept { Read, NotKept, Failed };

// A kept figure that is not a whole number the sums can hold: the range is read from its sales.
constexpr int NotWhole = -2;

QString goodsOfDays(const QString& figures, const QString& grouped)
{
    return QStringLiteral("SELECT g.%1, %2 FROM %3 g WHERE g.%4 >= ?1 AND g.%4 < ?2 AND g.%4 NOT IN (SELECT u.%4 FROM "
                          "%5 u)%6")
        .arg(q("KodeBarang"), figures, q(schema::EarningsByDayGoods), q("Hari"), q(schema::EarningsToRecount), grouped);
}

// The goods' figures of the days on a server, summed there in its exact numbers.
int goodsOnServer(sql::Connection* db, const QVariantList& range, Sums* sums)
{
    sql::Statement st(db,
                      goodsOfDays(QStringLiteral("sum(g.%1), sum(g.%2), sum(g.%3), sum(g.%4), sum(g.%5)")
                                      .arg(q("Qty"), q("Penjualan"), q("Retur"), q("Pokok"), q("TakDiketahui")),
                                  QStringLiteral(" GROUP BY g.%1").arg(q("KodeBarang"))));
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll(range);
    int rc;
    while ((rc = st.step()) == sql::Row) {
        const QString code = valueText(st.column(0));
        EarningsLine& item = sums->goods[code];
        item.label = code;
        if (!addKept(&item, st, 1, false))
            return NotWhole;
    }
    return rc == sql::Done ? sql::Ok : rc;
}

// The goods' figures of the days on a file, summed here as whole numbers: a file sums a year of
// a million goods slower than it reads them.
int goodsOnFile(sql::Connection* db, const QVariantList& range, Sums* sums)
{
    struct Whole {
        qint64 n[5] = {0, 0, 0, 0, 0}; // quantity, sales, returns, cost, lines without a cost
    };
    QHash<QByteArray, Whole> goods;
    sql::Statement st(db,
                      goodsOfDays(QStringLiteral("g.%1, g.%2, g.%3, g.%4, g.%5")
                                      .arg(q("Qty"), q("Penjualan"), q("Retur"), q("Pokok"), q("TakDiketahui")),
                                  QString()));
    if (!st.isValid())
        return st.prepareCode();
    st.bindAll(range);
    int rc;
    while ((rc = st.step()) == sql::Row) {
        const QByteArrayView code = st.columnText(0);
        auto it = goods.find(QByteArray::fromRawData(code.data(), code.size()));
        if (it == goods.end())
            it = goods.insert(code.toByteArray(), Whole());
        for (int i = 0; i < 5; ++i)
            if (st.columnType(i + 1) != sql::ValueType::Integer
                || __builtin_add_overflow(it->n[i], st.columnInt64(i + 1), &it->n[i]))
                return NotWhole;
    }
    if (rc != sql::Done)
        return rc;
    sums->goods.reserve(goods.size());
    for (auto it = goods.cbegin(); it != goods.cend(); ++it) {
        const QString code = QString::fromUtf8(it.key());
        EarningsLine& item = sums->goods[code];
        item.label = code;
        const auto& n = it->n;
        if (!addTo(&item.qty, qlonglong(n[0])) || !addTo(&item.sales, qlonglong(n[1]))
            || !addTo(&item.returns, qlonglong(n[2])))
            return NotWhole;
        item.unknownLines += n[4];
        if (n[4] > 0 || item.cost.isNull())
            item.cost = QVariant();
        else if (!addTo(&item.cost, qlonglong(n[3])))
            return NotWhole;
    }
    return sql::Ok;
}

// Beyond this many sales and returns in a range the whole numbers the file sums in might not
// hold them: the range is read from its sales.
constexpr qint64 SafeCount = 9000000;

// Beyond this many days of a range read from their sales, the range is read from them whole.
constexpr qsizetype MostUneven = 31;

// The figures the database keeps for the days from .. to, with the days marked to be worked
// out again worked out first (or, where they cannot be, read from their sales). Each read on
// a connection of its own; a failure is told.
Kept readKept(const Database& database, const QDate& from, const QDate& to, bool withGoods, Sums* sums)
{
    QStringList again;
    {
        sql::Connection* db = database.openConnection();
        if (!db)
            return Kept::Failed;
        int rc = sql::Ok;
        const auto failed = [&] {
            reportFailure(sql::describeError(db, rc, database.name()));
            return Kept::Failed;
        };
        ShortRead read(database, db);
        if ((rc = read.begin()) != sql::Ok)
            return failed();
        const auto agree = EarningsAgree(db, &rc);
        if (rc != sql::Ok)
            return failed();
        if (!agree)
            return Kept::NotKept;
        if ((rc = daysToRecount(db, !*agree, true, from, to, &again)) != sql::Ok)
            return failed();
    }
    for (const QString& day : std::as_const(again))
        recountDay(database, day);

    sql::Connection* db = database.openConnection();
    if (!db)
        return Kept::Failed;
    int rc = sql::Ok;
    const auto failed = [&] {
        reportFailure(sql::describeError(db, rc, database.name()));
        return Kept::Failed;
    };
    const bool file = db->engine() == sql::Engine::Sqlite;
    ShortRead read(database, db);
    if ((rc = read.begin()) != sql::Ok)
        return failed();
    const auto agree = EarningsAgree(db, &rc);
    if (rc != sql::Ok)
        return failed();
    if (!agree || !*agree)
        return Kept::NotKept;
    QStringList uneven;
    if ((rc = daysToRecount(db, false, false, from, to, &uneven)) != sql::Ok)
        return failed();
    // A shop whose figures are mostly fractions (a file whose columns hold them so) reads the
    // range from its sales at once rather than day by day.
    if (uneven.size() > MostUneven)
        return Kept::NotKept;
    const QVariantList range = {dayText(from), dayText(to.addDays(1))};
    {
        sql::Statement st(db,
                          QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 WHERE %1 >= ?1 AND %1 < "
                                         "?2 ORDER BY %1")
                              .arg(q("Hari"), q("Baris"), q("Qty"), q("Penjualan"), q("Retur"), q("Pokok"),
                                   q("TakDiketahui"), q("JumlahJual"), q("JumlahRetur"))
                              .arg(q(schema::EarningsByDay)));
        if (!st.isValid())
            return (rc = st.prepareCode(), failed());
        st.bindAll(range);
        qint64 counted = 0;
        while ((rc = st.step()) == sql::Row) {
            const QString day = valueText(st.column(0));
            counted += st.columnInt64(7) + st.columnInt64(8);
            if (st.columnInt64(1) <= 0 || uneven.contains(day))
                continue;
            EarningsLine& line = sums->days[day];
            line.label = day;
            if (!addKept(&line, st, 2, file) || !addKept(&sums->total, st, 2, file))
                return Kept::NotKept;
        }
        if (rc != sql::Done)
            return failed();
        if (file && counted >= SafeCount)
            return Kept::NotKept;
    }
    if (withGoods && (rc = file ? goodsOnFile(db, range, sums) : goodsOnServer(db, range, sums)) != sql::Ok)
        return rc == NotWhole ? Kept::NotKept : failed();
    // Days whose figures are not kept whole are read from their sales.
    for (const QString& day : std::as_const(uneven)) {
        const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || dayText(date) != day)
            return Kept::NotKept;
        QList<Part> sold, returned;
        if ((rc = readParts(db, false, date, date, &sold)) != sql::Ok
            || (rc = readParts(db, true, date, date, &returned)) != sql::Ok)
            return failed();
        addParts(sums, sold, false, withGoods);
        addParts(sums, returned, true, withGoods);
    }
    return Kept::Read;
}

// The names of the first `named` goods (all when negative) that have none yet, read by their
// codes in one short read; false after a failure told.
bool nameGoods(const Database& database, QList<EarningsLine>* goods, qsizetype named)
{
    const qsizetype n = named < 0 ? goods->size() : std::min(named, goods->size());
    QHash<QString, EarningsLine*> unnamed;
    for (qsizetype i = 0; i < n; ++i)
        if ((*goods)[i].name.isEmpty())
            unnamed.insert((*goods)[i].label, &(*goods)[i]);
    if (unnamed.isEmpty())
        return true;
    sql::Connection* db = database.openConnection();
    if (!db)
        return false;
    int rc = sql::Ok;
    {
        ShortRead read(database, db);
        rc = read.begin();
        constexpr qsizetype AStatement = 200;
        constexpr qsizetype ReadThemAll = 50 * AStatement;
        const QStringList codes = unnamed.keys();
        // Many goods are named from one reading of them all.
        if (codes.size() > ReadThemAll) {
            sql::Statement st(
                db, QStringLiteral("SELECT %1, %2 FROM %3").arg(q("KodeBarang"), q("NamaBarang"), q(schema::Barang)));
            if (!st.isValid())
                rc = st.prepareCode();
            while (st.isValid() && (rc = st.step()) == sql::Row)
                if (EarningsLine* line = unnamed.value(valueText(st.column(0))))
                    line->name = valueText(st.column(1));
            rc = rc == sql::Done ? sql::Ok : rc;
        }
        for (qsizetype from = 0; rc == sql::Ok && codes.size() <= ReadThemAll && from < codes.size();
             from += AStatement) {
            const QStringList some = codes.mid(from, AStatement);
            QStringList marks;
            for (qsizetype i = 0; i < some.size(); ++i)
                marks << QStringLiteral("?%1").arg(i + 1);
            sql::Statement st(
                db,
                QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                    .arg(q("KodeBarang"), q("NamaBarang"), q(schema::Barang), marks.join(QLatin1Char(','))));
            if (!st.isValid()) {
                rc = st.prepareCode();
                break;
            }
            for (qsizetype i = 0; i < some.size(); ++i)
                st.bind(int(i + 1), some[i]);
            while ((rc = st.step()) == sql::Row)
                if (EarningsLine* line = unnamed.value(valueText(st.column(0))))
                    line->name = valueText(st.column(1));
            rc = rc == sql::Done ? sql::Ok : rc;
        }
        if (rc != sql::Ok)
            reportFailure(sql::describeError(db, rc, database.name()));
    }
    return rc == sql::Ok;
}

} // namespace

std::optional<Earnings> ReadEarnings(const ShopDatabase& shop, const QDate& from, const QDate& to, QString* error,
                                     EarningsPart part, qsizetype named)
{
    error->clear();
    if (!MayActAsOwner()) {
        *error = QStringLiteral("Hanya pemilik yang boleh melihat laporan laba kotor.");
        return std::nullopt;
    }
    if (!ReadFileExtensions(shop).earnings) {
        *error = QStringLiteral("%1 belum menyimpan harga pokok barang. Jalankan \"dorva-admin upgrade\" dulu; sesudah "
                                "itu setiap pembelian mencatat harga pokok dan setiap penjualan memakainya.")
                     .arg(shop.path());
        return std::nullopt;
    }
    const auto database = Database::open(shop);
    if (!database)
        return std::nullopt;
    Sums sums;
    bool withGoods = true;
    Kept kept = Kept::NotKept;
    // Where the database keeps each day's figures the range is read from them, the days first
    // when asked, and its goods by a second reading; else from the sales themselves.
    if (database->tallies().earnings && part != EarningsPart::FromSales) {
        withGoods = part == EarningsPart::Whole;
        kept = readKept(*database, from, to, withGoods, &sums);
        if (kept == Kept::Failed)
            return std::nullopt;
    }
    if (kept == Kept::NotKept) {
        sums = Sums();
        withGoods = true;
        sql::Connection* db = database->openConnection();
        if (!db)
            return std::nullopt;
        QList<Part> sold, returned;
        int rc;
        {
            ShortRead read(*database, db);
            rc = read.begin();
            if (rc == sql::Ok)
                rc = readParts(db, false, from, to, &sold);
            if (rc == sql::Ok)
                rc = readParts(db, true, from, to, &returned);
            if (rc != sql::Ok)
                reportFailure(sql::describeError(db, rc, database->name()));
        }
        if (rc != sql::Ok)
            return std::nullopt;
        addParts(&sums, sold, false, true);
        addParts(&sums, returned, true, true);
    }
    Earnings out;
    out.goodsLeft = !withGoods;
    out.total = sums.total;
    out.total.label = QStringLiteral("Total");
    bool exact = sums.exact;
    for (auto it = sums.days.begin(); exact && it != sums.days.end(); ++it) {
        exact = closeLine(&*it);
        out.days << *it;
    }
    // What the owner looks for first: the goods that sold the most, then by their code.
    std::vector<std::pair<double, EarningsLine*>> order;
    order.reserve(size_t(sums.goods.size()));
    for (auto it = sums.goods.begin(); exact && it != sums.goods.end(); ++it) {
        exact = closeLine(&*it);
        order.emplace_back(it->sales.toDouble(), &*it);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->label < b.second->label;
    });
    out.goods.reserve(qsizetype(order.size()));
    for (const auto& [sales, line] : order)
        out.goods << std::move(*line);
    sums.goods.clear();
    if (exact && kept == Kept::Read && !nameGoods(*database, &out.goods, named))
        return std::nullopt;
    if (!exact || !closeLine(&out.total)) {
        *error = QStringLiteral("Jumlah penjualan, retur atau harga pokok dari %1 sampai %2 tidak bisa dijumlahkan "
                                "dengan tepat.")
                     .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")));
        return std::nullopt;
    }
    return out;
}

} // namespace dorva
