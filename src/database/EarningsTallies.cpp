#include "database/EarningsTallies.h"

#include "database/Tallies.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"

#include <QList>
#include <QStringList>

namespace dorva {

std::optional<bool> EarningsAgree(sql::Connection* db, int* rc)
{
    const auto numbers = ReadRowNumbers(db, QLatin1String(schema::Penjualan), rc);
    if (!numbers)
        return std::nullopt;
    const bool server = db->engine() == sql::Engine::Postgres;
    const auto quoted = [](const char* name) { return sql::quoteIdentifier(QLatin1String(name)); };
    const QString sales = quoted(schema::Penjualan);
    const QString date = quoted(schema::SaleSavedAt);
    const QString returns = quoted(schema::Returns);
    const QString returned = quoted("TanggalRetur");
    // Through the indexes on the dates: the sales not dated with a text (none on a server, where
    // a date is a text or nothing), and the returns that are.
    const QString others = server
        ? QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 IS NULL), 0, 0, (SELECT count(*) FROM %3 WHERE %4 IS NOT "
                         "NULL)")
              .arg(sales, date, returns, returned)
        : QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 IS NULL), (SELECT count(*) FROM %1 WHERE %2 < ''), "
                         "(SELECT count(*) FROM %1 WHERE %2 >= x''), (SELECT count(*) FROM %3 WHERE %4 >= '' AND "
                         "%4 < x'')")
              .arg(sales, date, returns, returned);
    sql::Statement st(db,
                      QStringLiteral("SELECT (SELECT coalesce(sum(%1), 0) FROM %3), (SELECT coalesce(sum(%2), 0) FROM "
                                     "%3), %4")
                          .arg(quoted("JumlahJual"), quoted("JumlahRetur"), quoted(schema::EarningsByDay), others));
    if (!st.isValid()) {
        *rc = st.prepareCode();
        return std::nullopt;
    }
    if (const int step = st.step(); step != sql::Row) {
        *rc = step;
        return std::nullopt;
    }
    const qint64 dated = numbers->count - st.columnInt64(2) - st.columnInt64(3) - st.columnInt64(4);
    return st.columnInt64(0) == dated && st.columnInt64(1) == st.columnInt64(5);
}

bool EarningsNamesKnown(const QStringList& sales, const QStringList& lines)
{
    const QStringList known = {QStringLiteral("KodeJual"), QStringLiteral("KodeBarang"), QStringLiteral("Qty"),
                               QStringLiteral("Total")};
    if (sales.isEmpty() || sales[0].compare(known[0], Qt::CaseInsensitive) != 0 || lines.size() < known.size())
        return false;
    for (qsizetype i = 0; i < known.size(); ++i)
        if (lines[i].compare(known[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace dorva

namespace dorva::schema {

namespace {

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

QString q(const QString& name)
{
    return sql::quoteIdentifier(name);
}

// A sale or a return: its row, its lines and the costs recorded for them, by their code; its
// day is the first ten characters of its date.
struct Movement {
    const char* header;
    const char* lines;
    const char* costs;
    const char* code;
    const char* date;
    bool returned;
};

const Movement Sold{Penjualan, DetailPenjualan, SaleCosts, "KodeJual", SaleSavedAt, false};
const Movement Returned{Returns, ReturnLines, ReturnCosts, "KodeRetur", "TanggalRetur", true};

const char* const HeaderTriggers[] = {"LabaMasuk", "LabaKeluar", "LabaUbah"};

QString triggerName(const char* table, const char* what)
{
    return QLatin1String(table) + QLatin1Char('_') + QLatin1String(what);
}

// Some sales or returns, as rows of their code (k) and day (h): those of a row a trigger sees
// on a file, or those of a set of rows (a server's statement, or the table itself) with a date.
QString rowOf(const Movement& m, const char* row)
{
    return QStringLiteral("SELECT %1.%2 AS k, substr(%1.%3, 1, 10) AS h WHERE typeof(%1.%3) = 'text'")
        .arg(QLatin1String(row), q(m.code), q(m.date));
}

QString rowsOf(const Movement& m, const QString& from, const QString& within, bool server)
{
    const QString dated = server ? QStringLiteral("x.%1 IS NOT NULL").arg(q(m.date))
                                 : QStringLiteral("typeof(x.%1) = 'text'").arg(q(m.date));
    return QStringLiteral("SELECT x.%1 AS k, substr(x.%2, 1, 10) AS h FROM %3 AS x WHERE %4%5")
        .arg(q(m.code), q(m.date), from, dated, within.isEmpty() ? QString() : QStringLiteral(" AND ") + within);
}

// Whether the figures of the sale (or return) at x.k add up exactly in the sums kept: on a
// server every line has its goods, quantity and amount (its numbers are exact); on a file
// every quantity, amount and cost is also a whole number, far from the limits of whole numbers.
QString plain(const Movement& m, bool server)
{
    if (server)
        return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS l WHERE l.%2 = x.k AND (l.%3 IS NULL OR l.%4 IS NULL "
                              "OR l.%5 IS NULL))")
            .arg(q(m.lines), q(m.code), q("KodeBarang"), q("Qty"), q("Total"));
    const auto whole = [](const QString& v, const char* limit) {
        return QStringLiteral("(typeof(%1) = 'integer' AND %1 > -%2 AND %1 < %2)").arg(v, QLatin1String(limit));
    };
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS l WHERE l.%2 = x.k AND NOT (typeof(l.%3) = 'text' AND %4 "
                          "AND %5)) AND NOT EXISTS (SELECT 1 FROM %6 AS c WHERE c.%2 = x.k AND NOT ((c.%7 IS NULL OR "
                          "%8) AND (c.%9 IS NULL OR %10)))")
        .arg(q(m.lines), q(m.code), q("KodeBarang"), whole(QStringLiteral("l.\"Qty\""), "1000000000"),
             whole(QStringLiteral("l.\"Total\""), "1000000000000"), q(m.costs), q("Qty"),
             whole(QStringLiteral("c.\"Qty\""), "1000000000"), q("Pokok"),
             whole(QStringLiteral("c.\"Pokok\""), "1000000000000"));
}

// What some sales (or returns) add to each day and goods, times sign: one row a sale and goods
// (its lines summed), its cost where the costs recorded for it cover all of them (the rule the
// report reads the sales by), for the sales whose figures add up exactly.
QString signedPairs(const Movement& m, const QString& headers, int sign, bool server)
{
    const QString s = QString::number(sign);
    const QString minus = QString::number(-sign);
    const QString qty = m.returned ? minus : s;
    const QString pairs =
        QStringLiteral("SELECT x.h AS h, x.k AS k, l.%1 AS g, sum(l.%2) AS n, sum(l.%3) AS t FROM "
                       "(%4) AS x JOIN %5 AS l ON l.%6 = x.k WHERE %7 GROUP BY x.h, x.k, l.%1")
            .arg(q("KodeBarang"), q("Qty"), q("Total"), headers, q(m.lines), q(m.code), plain(m, server));
    const QString costed = QStringLiteral("SELECT d.h, d.g, d.n, d.t, (SELECT CASE WHEN count(*) = count(c.%1) AND "
                                          "sum(c.%2) = d.n THEN sum(c.%1) END FROM %3 AS c WHERE c.%4 = d.k AND "
                                          "c.%5 = d.g) AS c FROM (%6) AS d")
                               .arg(q("Pokok"), q("Qty"), q(m.costs), q(m.code), q("KodeBarang"), pairs);
    return QStringLiteral("SELECT e.h AS h, e.g AS g, %1 AS b, %2 * e.n AS q, %3 AS j, %4 AS r, %2 * coalesce(e.c, 0) "
                          "AS p, %1 * CASE WHEN e.c IS NULL THEN 1 ELSE 0 END AS u FROM (%5) AS e")
        .arg(s, qty, m.returned ? QStringLiteral("0") : s + QStringLiteral(" * e.t"),
             m.returned ? s + QStringLiteral(" * e.t") : QStringLiteral("0"), costed);
}

struct Change {
    QString headers; // rows of (k, h)
    int sign;
};

QString added(const QString& table, const QStringList& columns)
{
    QStringList set;
    for (const QString& c : columns)
        set << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(q(c), q(table));
    return set.join(QStringLiteral(", "));
}

const QStringList Figures = {QStringLiteral("Baris"), QStringLiteral("Qty"),   QStringLiteral("Penjualan"),
                             QStringLiteral("Retur"), QStringLiteral("Pokok"), QStringLiteral("TakDiketahui")};

QString figureColumns()
{
    QStringList c;
    for (const QString& f : Figures)
        c << q(f);
    return c.join(QStringLiteral(", "));
}

// The days of sales whose figures do not add up exactly, to be read from the sales (marked as
// holding a fraction: working them out again would not help).
QString markUneven(const Movement& m, const QList<Change>& changes, bool server)
{
    QString sql;
    for (const Change& c : changes)
        sql += QStringLiteral("  INSERT INTO %1 (%2, %5) SELECT DISTINCT x.h, 1 FROM (%3) AS x WHERE NOT (%4) "
                              "ON CONFLICT (%2) DO UPDATE SET %5 = 1;\n")
                   .arg(q(EarningsToRecount), q("Hari"), c.headers, plain(m, server), q("Pecahan"));
    return sql;
}

// What the changes add to each day and goods, as one set of rows.
QString pairsOf(const Movement& m, const QList<Change>& changes, bool server)
{
    QStringList parts;
    for (const Change& c : changes)
        parts << signedPairs(m, c.headers, c.sign, server);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString goodsUpsert(const QString& pairs)
{
    return QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT a.h, a.g, sum(a.b), sum(a.q), sum(a.j), sum(a.r), "
                          "sum(a.p), sum(a.u) FROM (%5) AS a WHERE true GROUP BY a.h, a.g\n"
                          "    ON CONFLICT (%2, %3) DO UPDATE SET %6")
        .arg(q(EarningsByDayGoods), q("Hari"), q("KodeBarang"), figureColumns(), pairs,
             added(QLatin1String(EarningsByDayGoods), Figures));
}

QString daysUpsert(const Movement& m, const QList<Change>& changes, const QString& pairs)
{
    QStringList parts;
    for (const Change& c : changes) {
        const QString n = QString::number(c.sign);
        parts << QStringLiteral("SELECT x.h AS h, %1 AS nj, %2 AS nr, 0 AS b, 0 AS q, 0 AS j, 0 AS r, 0 AS p, 0 AS u "
                                "FROM (%3) AS x")
                     .arg(m.returned ? QStringLiteral("0") : n, m.returned ? n : QStringLiteral("0"), c.headers);
    }
    parts << QStringLiteral("SELECT s.h, 0, 0, s.b, s.q, s.j, s.r, s.p, s.u FROM (%1) AS s").arg(pairs);
    const QStringList counts = {QStringLiteral("JumlahJual"), QStringLiteral("JumlahRetur")};
    return QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) SELECT a.h, sum(a.nj), sum(a.nr), sum(a.b), sum(a.q), "
                          "sum(a.j), sum(a.r), sum(a.p), sum(a.u) FROM (%6) AS a WHERE true GROUP BY a.h\n"
                          "    ON CONFLICT (%2) DO UPDATE SET %7")
        .arg(q(EarningsByDay), q("Hari"), q(counts[0]), q(counts[1]), figureColumns(),
             parts.join(QStringLiteral(" UNION ALL ")), added(QLatin1String(EarningsByDay), counts + Figures));
}

QString addToGoods(const Movement& m, const QList<Change>& changes, bool server)
{
    return QStringLiteral("  ") + goodsUpsert(pairsOf(m, changes, server)) + QStringLiteral(";\n");
}

// What the changes add to each day and goods. On a server the sales' goods are worked out once
// for both (a file's triggers cannot name a set of rows of their own).
QString addToDaysAndGoods(const Movement& m, const QList<Change>& changes, bool server)
{
    if (!server)
        return addToGoods(m, changes, false) + QStringLiteral("  ") + daysUpsert(m, changes, pairsOf(m, changes, false))
            + QStringLiteral(";\n");
    const QString p = QStringLiteral("SELECT * FROM p");
    return QStringLiteral("  WITH p AS MATERIALIZED (%1),\n    g AS (%2)\n  %3;\n")
        .arg(pairsOf(m, changes, true), goodsUpsert(p), daysUpsert(m, changes, p));
}

// Rows left with nothing in them go.
QString dropEmpty(const QList<Change>& changes)
{
    QStringList days;
    for (const Change& c : changes)
        days << QStringLiteral("SELECT x.h FROM (%1) AS x").arg(c.headers);
    QStringList zero;
    for (const QString& f : Figures)
        zero << QStringLiteral("%1 = 0").arg(q(f));
    const QString in = days.join(QStringLiteral(" UNION "));
    return QStringLiteral("  DELETE FROM %1 WHERE %2 IN (%3) AND %4;\n"
                          "  DELETE FROM %5 WHERE %2 IN (%3) AND %6 = 0 AND %7 = 0 AND %4;\n")
        .arg(q(EarningsByDayGoods), q("Hari"), in, zero.join(QStringLiteral(" AND ")), q(EarningsByDay),
             q("JumlahJual"), q("JumlahRetur"));
}

QString changeSql(const Movement& m, const QList<Change>& changes, bool removes, bool server)
{
    return markUneven(m, changes, server) + addToDaysAndGoods(m, changes, server)
        + (removes ? dropEmpty(changes) : QString());
}

// A line or a cost written under a sale (or return) already saved: its day is worked out again.
QString markSaved(const Movement& m, const char* row, bool server)
{
    if (server)
        return QStringLiteral("  INSERT INTO %1 (%2) SELECT DISTINCT substr(p.%3, 1, 10) FROM %4 AS p WHERE p.%5 IN "
                              "(SELECT r.%5 FROM %6 AS r) AND p.%3 IS NOT NULL ON CONFLICT DO NOTHING;\n")
            .arg(q(EarningsToRecount), q("Hari"), q(m.date), q(m.header), q(m.code), QLatin1String(row));
    return QStringLiteral("  INSERT INTO %1 (%2) SELECT substr(p.%3, 1, 10) FROM %4 AS p WHERE p.%5 = %6.%5 AND "
                          "typeof(p.%3) = 'text' ON CONFLICT DO NOTHING;\n")
        .arg(q(EarningsToRecount), q("Hari"), q(m.date), q(m.header), q(m.code), QLatin1String(row));
}

QString tablesSql(bool server)
{
    const QString text = server ? QStringLiteral("text COLLATE \"C\"") : QStringLiteral("TEXT");
    const QString count = server ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    const QString number = server ? QStringLiteral("numeric") : QStringLiteral("INTEGER");
    const auto figures = [&] {
        QString s;
        for (const QString& f : Figures)
            s += QStringLiteral("  %1 %2 NOT NULL DEFAULT 0,\n")
                     .arg(q(f), f == QLatin1String("Baris") || f == QLatin1String("TakDiketahui") ? count : number);
        return s;
    };
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2 %3 NOT NULL,\n  %4 %5 NOT NULL DEFAULT 0,\n"
                          "  %6 %5 NOT NULL DEFAULT 0,\n%7  PRIMARY KEY (%2)\n);\n")
               .arg(q(EarningsByDay), q("Hari"), text, q("JumlahJual"), count, q("JumlahRetur"), figures())
        + QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2 %3 NOT NULL,\n  %4 %3 NOT NULL,\n%5  PRIMARY KEY (%2, "
                         "%4)\n);\n")
              .arg(q(EarningsByDayGoods), q("Hari"), text, q("KodeBarang"), figures())
        + QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2 %3 NOT NULL PRIMARY KEY,\n  %4 %5 NOT NULL DEFAULT "
                         "0\n);\n")
              .arg(q(EarningsToRecount), q("Hari"), text, q("Pecahan"), count);
}

QString fileTriggersSql()
{
    QString sql = dropEarningsTriggersSql(false);
    for (const Movement* m : {&Sold, &Returned}) {
        const QString fresh = rowOf(*m, "NEW");
        const QString gone = rowOf(*m, "OLD");
        sql +=
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n%3END;\n")
                .arg(q(triggerName(m->header, "LabaMasuk")), q(m->header), changeSql(*m, {{fresh, 1}}, false, false));
        sql +=
            QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n%3END;\n")
                .arg(q(triggerName(m->header, "LabaKeluar")), q(m->header), changeSql(*m, {{gone, -1}}, true, false));
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2, %3 ON %4 BEGIN\n%5END;\n")
                   .arg(q(triggerName(m->header, "LabaUbah")), q(m->code), q(m->date), q(m->header),
                        changeSql(*m, {{gone, -1}, {fresh, 1}}, true, false));
        for (const char* table : {m->lines, m->costs}) {
            sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n%3END;\n")
                       .arg(q(triggerName(table, "LabaMasuk")), q(table), markSaved(*m, "NEW", false));
            sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n%3END;\n")
                       .arg(q(triggerName(table, "LabaKeluar")), q(table), markSaved(*m, "OLD", false));
            sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 BEGIN\n%3%4END;\n")
                       .arg(q(triggerName(table, "LabaUbah")), q(table), markSaved(*m, "OLD", false),
                            markSaved(*m, "NEW", false));
        }
    }
    return sql;
}

// On a server once a statement, from the rows it wrote (as the takings are).
QString serverTriggersSql()
{
    QString sql;
    // A session keeps the plan of each statement of these from their first run, made from what
    // the server knew of the tables then: one made while the costs were few would read all of
    // them for every goods of a sale once they are many. Every row they look for is found
    // through an index, so they are planned to use one.
    const auto function = [](const QString& name, const QString& body) {
        return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SET enable_seqscan = "
                              "off AS $body$\nBEGIN\n%2  RETURN NULL;\nEND\n$body$;\n")
            .arg(q(name), body);
    };
    const auto trigger = [](const QString& name, const char* table, const char* when, const char* referencing) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4\n"
                              "  FOR EACH STATEMENT EXECUTE FUNCTION %1();\n")
            .arg(q(name), QLatin1String(when), q(table), QLatin1String(referencing));
    };
    for (const Movement* m : {&Sold, &Returned}) {
        const QString fresh = rowsOf(*m, QStringLiteral("baru"), QString(), true);
        const QString gone = rowsOf(*m, QStringLiteral("lama"), QString(), true);
        sql += function(triggerName(m->header, "LabaMasuk"), changeSql(*m, {{fresh, 1}}, false, true));
        sql += function(triggerName(m->header, "LabaKeluar"), changeSql(*m, {{gone, -1}}, true, true));
        sql += function(triggerName(m->header, "LabaUbah"), changeSql(*m, {{gone, -1}, {fresh, 1}}, true, true));
        for (const char* table : {m->lines, m->costs}) {
            sql += function(triggerName(table, "LabaMasuk"), markSaved(*m, "baru", true));
            sql += function(triggerName(table, "LabaKeluar"), markSaved(*m, "lama", true));
            sql += function(triggerName(table, "LabaUbah"), markSaved(*m, "lama", true) + markSaved(*m, "baru", true));
        }
    }
    sql += dropEarningsTriggersSql(true);
    for (const Movement* m : {&Sold, &Returned}) {
        for (const char* table : {m->header, m->lines, m->costs}) {
            sql += trigger(triggerName(table, "LabaMasuk"), table, "INSERT", "NEW TABLE AS baru");
            sql += trigger(triggerName(table, "LabaKeluar"), table, "DELETE", "OLD TABLE AS lama");
            sql += trigger(triggerName(table, "LabaUbah"), table, "UPDATE", "OLD TABLE AS lama NEW TABLE AS baru");
        }
    }
    return sql;
}

// The figures of the days the filter on the rows' dates and on the kept rows' days keeps,
// worked out again: what the goods of each day came to, then each day from its goods, then
// how many sales and returns each day holds.
QString recountSql(const QString& dates, const QString& days, bool server)
{
    const QString where = days.isEmpty() ? QString() : QStringLiteral(" WHERE %1").arg(days);
    QString sql;
    for (const char* table : {EarningsByDayGoods, EarningsByDay, EarningsToRecount})
        sql += QStringLiteral("DELETE FROM %1%2;\n").arg(q(table), where);
    QList<QString> headers;
    for (const Movement* m : {&Sold, &Returned}) {
        const QString rows = rowsOf(*m, q(m->header), dates.isEmpty() ? QString() : dates.arg(q(m->date)), server);
        sql += markUneven(*m, {{rows, 1}}, server) + addToGoods(*m, {{rows, 1}}, server);
        headers << rows;
    }
    QStringList sums;
    for (const QString& f : Figures)
        sums << QStringLiteral("sum(%1)").arg(q(f));
    sql += QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, %4 FROM %5%6 GROUP BY %2;\n")
               .arg(q(EarningsByDay), q("Hari"), figureColumns(), sums.join(QStringLiteral(", ")),
                    q(EarningsByDayGoods), where);
    const QString counts =
        QStringLiteral("SELECT x.h AS h, 1 AS nj, 0 AS nr FROM (%1) AS x UNION ALL SELECT x.h, 0, 1 FROM (%2) AS x")
            .arg(headers[0], headers[1]);
    sql += QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT a.h, sum(a.nj), sum(a.nr) FROM (%5) AS a WHERE true "
                          "GROUP BY a.h\n  ON CONFLICT (%2) DO UPDATE SET %3 = excluded.%3, %4 = excluded.%4;\n")
               .arg(q(EarningsByDay), q("Hari"), q("JumlahJual"), q("JumlahRetur"), counts);
    return sql;
}

} // namespace

QString earningsTalliesSql(bool server)
{
    return tablesSql(server) + (server ? serverTriggersSql() : fileTriggersSql()) + recountEarningsSql(server);
}

QString recountEarningsSql(bool server)
{
    return recountSql(QString(), QString(), server);
}

QString recountEarningsDaySql(const QString& day, const QString& next, bool server)
{
    // The caller's days are days of the calendar: digits and dashes only.
    const QString from = QLatin1Char('\'') + day + QLatin1Char('\'');
    const QString to = QLatin1Char('\'') + next + QLatin1Char('\'');
    return recountSql(QStringLiteral("x.%1 >= ") + from + QStringLiteral(" AND x.%1 < ") + to,
                      QStringLiteral("%1 = %2").arg(q("Hari"), from), server);
}

QString saleCodeIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3);\n")
        .arg(q("Penjualan_KodeJual"), q(Penjualan), q("KodeJual"));
}

QStringList earningsTriggerNames()
{
    QStringList names;
    for (const Movement* m : {&Sold, &Returned})
        for (const char* table : {m->header, m->lines, m->costs})
            for (const char* what : HeaderTriggers)
                names << triggerName(table, what);
    return names;
}

QString dropEarningsTriggersSql(bool server)
{
    QString sql;
    for (const Movement* m : {&Sold, &Returned})
        for (const char* table : {m->header, m->lines, m->costs})
            for (const char* what : HeaderTriggers)
                sql += server
                    ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(table, what)), q(table))
                    : QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(q(triggerName(table, what)));
    return sql;
}

} // namespace dorva::schema
