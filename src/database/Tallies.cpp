/*
 * Builds the SQL by which the database itself keeps running tallies through triggers, in one form
 * for SQLite files and one for PostgreSQL servers, and reads those tallies back. The builders only
 * return text: tables first, then triggers dropped and made again, then a recount that gives the
 * triggers a right starting point. ReadTallies finds out by name which tallies are in place, while
 * ReadRowNumbers and TakingsAgree test their contents against the table. The readers return
 * nothing with *rc left at Ok when a tally cannot be used, and with another code when the database
 * itself failed.
 */
#include "database/Tallies.h"

#include "database/EarningsTallies.h"

#include "engine/ShopTables.h"
#include "engine/Sql.h"

#include <QSet>

#include <algorithm>

namespace dorva {

namespace {

QString q(const QString& name)
{
    return sql::quoteIdentifier(name);
}

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// A literal text for SQL (names of tables the program itself knows).
QString literal(const QString& text)
{
    // Doubling each quote keeps the literal closed where it should be: O'Neil becomes 'O''Neil'.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Creating, dropping and looking for a trigger all go through this one form, such as
// Barang_BarisMasuk; on a server the trigger's function bears the same name. Changing the form
// would leave the triggers of existing databases unfound and still running.
QString triggerName(const QString& table, const char* what)
{
    return table + QLatin1Char('_') + QLatin1String(what);
}

// For a row inserted, a row deleted and a row number changed, in that order. The same list drives
// the dropping and the check in ReadTallies, so a name added here without a trigger made for it
// would leave every table reported as not numbered.
const char* const RowTriggers[] = {"BarisMasuk", "BarisKeluar", "BarisPindah"};
// On a server the counts are kept once for each statement, from the rows it wrote: a server
// keeps every version of a row a transaction changes until it ends, so one count changed row by
// row through a long import would be looked for through all its versions each time.
const char* const ServerCountTriggers[] = {"JumlahMasuk", "JumlahKeluar"};
const char* const TakingsTriggers[] = {"TotalMasuk", "TotalKeluar", "TotalUbah"};
// The server's takings were once kept by one trigger for each row, under this name.
const char* const OldServerTakingsTrigger = "TotalHarian";

// Gaps held in memory at most: a table with more is counted as before.
constexpr int MostGaps = 4096;

// --- On a file ---------------------------------------------------------------------------

QString fileRowNumbersSql(const QString& table)
{
    // Traced with rows 3 and 9 and the gap 4-8: inserting row 6 deletes the gaps that start
    // between 3 and 9, then writes 4-5 and 7-8. Inserting row 4 instead writes only 5-8, since
    // nothing is missing between 3 and 4. A row 12 put after 9 writes 10-11 and no gap above
    // itself.
    const QString t = q(table);
    const QString name = literal(table);
    // The rows just before and after a number, through the table's own order of row numbers.
    const QString before =
        QStringLiteral("(SELECT rowid FROM %1 WHERE rowid < NEW.rowid ORDER BY rowid DESC LIMIT 1)").arg(t);
    // With no row on one side this gives NULL, and the delete's coalesce to Dari - 1 or Dari + 1
    // then makes that bound hold for each gap. Otherwise the comparison would be NULL and the gaps
    // left beyond the old lowest or highest row would stay.
    const QString after =
        QStringLiteral("(SELECT rowid FROM %1 WHERE rowid > NEW.rowid ORDER BY rowid LIMIT 1)").arg(t);
    // A row that comes into a number: the gap it stands in is made again around it, from the rows
    // on either side (the gap below it, and the one above it when rows follow).
    const QString arrives =
        QStringLiteral("  DELETE FROM CelahBaris WHERE Tabel = %1 AND Dari > coalesce(%2, Dari - 1)\n"
                       "    AND Dari < coalesce(%3, Dari + 1);\n"
                       "  INSERT INTO CelahBaris (Tabel, Dari, Sampai) SELECT %1, p + 1, NEW.rowid - 1\n"
                       "    FROM (SELECT rowid AS p FROM %4 WHERE rowid < NEW.rowid ORDER BY rowid DESC LIMIT 1)\n"
                       "    WHERE p < NEW.rowid - 1;\n"
                       "  INSERT INTO CelahBaris (Tabel, Dari, Sampai) SELECT %1, NEW.rowid + 1, n - 1\n"
                       "    FROM (SELECT rowid AS n FROM %4 WHERE rowid > NEW.rowid ORDER BY rowid LIMIT 1)\n"
                       "    WHERE n > NEW.rowid + 1;\n")
            .arg(name, before, after, t);
    // A deleted row becomes a gap of its own and is not joined to its neighbours: deleting 5 and 6
    // leaves 5-5 and 6-6, which ReadRowNumbers joins as it reads. OR REPLACE lets the delete go
    // through where a gap already starts at that number.
    const QString leaves =
        QStringLiteral("  INSERT OR REPLACE INTO CelahBaris (Tabel, Dari, Sampai) VALUES (%1, OLD.rowid, OLD.rowid);\n")
            .arg(name);
    // Both tables are shared by all numbered tables, with Tabel telling whose rows they are, so
    // tables made for one are simply kept when the next is set up. CelahBaris holds each gap with
    // both its ends included.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS JumlahBaris (\n"
                                 "  Tabel TEXT NOT NULL PRIMARY KEY,\n"
                                 "  Jumlah INTEGER NOT NULL\n"
                                 ");\n"
                                 "CREATE TABLE IF NOT EXISTS CelahBaris (\n"
                                 "  Tabel TEXT NOT NULL,\n"
                                 "  Dari INTEGER NOT NULL,\n"
                                 "  Sampai INTEGER NOT NULL,\n"
                                 "  PRIMARY KEY (Tabel, Dari)\n"
                                 ");\n");
    // CREATE TRIGGER fails on a name that exists, so the old ones go first; this also replaces an
    // earlier definition when the SQL is run again.
    for (const char* what : RowTriggers)
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(q(triggerName(table, what)));
    // The update changes nothing when JumlahBaris has no row for the table: the trigger never
    // starts a count, it only carries one on. The recount that rowNumbersSql puts after this text
    // makes that row.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n"
                          "  UPDATE JumlahBaris SET Jumlah = Jumlah + 1 WHERE Tabel = %3;\n"
                          "%4"
                          "END;\n")
               .arg(q(triggerName(table, "BarisMasuk")), t, name, arrives);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n"
                          "  UPDATE JumlahBaris SET Jumlah = Jumlah - 1 WHERE Tabel = %3;\n"
                          "%4"
                          "END;\n")
               .arg(q(triggerName(table, "BarisKeluar")), t, name, leaves);
    // A row number changed by hand: it leaves the old number and comes into the new one.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN OLD.rowid IS NOT NEW.rowid BEGIN\n"
                          "%3%4"
                          "END;\n")
               .arg(q(triggerName(table, "BarisPindah")), t, leaves, arrives);
    return sql;
}

// The window pairs each row number with the next: rows 1, 2, 5, 9 give the pairs 2 and 5, hence
// the gap 3-4, and 5 and 9, hence 6-8. The last row has no next one, so its NULL fails the WHERE.
// An empty table still gets a count row, with 0, which sets it apart from a table never counted.
QString fileRecountRowNumbersSql(const QString& table)
{
    const QString t = q(table);
    const QString name = literal(table);
    return QStringLiteral(
               "INSERT OR REPLACE INTO JumlahBaris (Tabel, Jumlah) SELECT %1, count(*) FROM %2;\n"
               "DELETE FROM CelahBaris WHERE Tabel = %1;\n"
               "INSERT INTO CelahBaris (Tabel, Dari, Sampai) SELECT %1, r + 1, n - 1\n"
               "  FROM (SELECT rowid AS r, lead(rowid) OVER (ORDER BY rowid) AS n FROM %2) WHERE n > r + 1;\n")
        .arg(name, t);
}

// A sale the takings hold whole: a whole amount (far from the limits of whole numbers), a
// date of the program's form and an operator's name as text. Any other is counted among the
// day's others, and that day is read from the sales themselves.
QString filePlain(const SaleColumns& c, const char* row)
{
    // The row is NEW or OLD in a trigger and the alias s in the recount, so all three judge a sale
    // by the same words. An amount of 12.5 or one stored as text fails the typeof test. The
    // pattern looks at the date's shape alone, and its closing star lets a time follow. The bound
    // keeps the sums whole: a million amounts just under it stay below 10^18, within SQLite's
    // 64-bit integers.
    const QString r = QLatin1String(row) + QLatin1Char('.');
    return QStringLiteral("(typeof(%1%2) = 'integer' AND %1%2 > -1000000000000 AND %1%2 < 1000000000000 "
                          "AND %1%3 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                          "AND (%1%4 IS NULL OR typeof(%1%4) = 'text'))")
        .arg(r, q(c.amount), q(c.date), q(c.name));
}

// Each row of TotalHarian stands for one day and operator: Jumlah counts all their dated sales,
// Total adds the plain amounts and Lain counts the sales that are not plain. A Total is therefore
// the whole sum only where Lain is 0.
QString fileTakingsSql(const SaleColumns& c)
{
    const QString sales = q(schema::Penjualan);
    const auto day = [&](const char* row) {
        return QStringLiteral("substr(%1.%2, 1, 10)").arg(QLatin1String(row), q(c.date));
    };
    // A sale without an operator goes under the empty name, because Username is part of the key
    // and a comparison with NULL would match no row. The cast puts a name stored as a number or as
    // bytes under its text form, so that the update finds the row the insert made.
    const auto who = [&](const char* row) {
        return QStringLiteral("CAST(coalesce(%1.%2, '') AS TEXT)").arg(QLatin1String(row), q(c.name));
    };
    // Sales whose date is NULL, a number or bytes get no row at all here; TakingsAgree counts them
    // separately to make the totals meet.
    const auto dated = [&](const char* row) {
        return QStringLiteral("typeof(%1.%2) = 'text'").arg(QLatin1String(row), q(c.date));
    };
    // The insert makes a row of zeros if the day and operator have none, and the update then adds
    // to it in either case. A plain sale of 15000 and one of 12.5 on the same day by the same
    // operator give Jumlah 2, Total 15000 and Lain 1.
    const auto add = [&](const char* row) {
        return QStringLiteral("  INSERT OR IGNORE INTO TotalHarian (Hari, Username, Jumlah, Total, Lain)\n"
                              "    SELECT %1, %2, 0, 0, 0 WHERE %3;\n"
                              "  UPDATE TotalHarian SET Jumlah = Jumlah + 1,\n"
                              "    Total = Total + CASE WHEN %4 THEN %5.%6 ELSE 0 END,\n"
                              "    Lain = Lain + CASE WHEN %4 THEN 0 ELSE 1 END\n"
                              "    WHERE Hari = %1 AND Username = %2 AND %3;\n")
            .arg(day(row), who(row), dated(row), filePlain(c, row), QLatin1String(row), q(c.amount));
    };
    // Takes off exactly what add put on, by applying the same tests to the old row; a change to
    // one of the two must be made in the other, or totals drift. A row that reaches Jumlah 0 is
    // deleted, so days without sales leave nothing behind.
    const auto remove = [&](const char* row) {
        return QStringLiteral("  UPDATE TotalHarian SET Jumlah = Jumlah - 1,\n"
                              "    Total = Total - CASE WHEN %4 THEN %5.%6 ELSE 0 END,\n"
                              "    Lain = Lain - CASE WHEN %4 THEN 0 ELSE 1 END\n"
                              "    WHERE Hari = %1 AND Username = %2 AND %3;\n"
                              "  DELETE FROM TotalHarian WHERE Hari = %1 AND Username = %2 AND Jumlah = 0 AND %3;\n")
            .arg(day(row), who(row), dated(row), filePlain(c, row), QLatin1String(row), q(c.amount));
    };
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS TotalHarian (\n"
                                 "  Hari TEXT NOT NULL,\n"
                                 "  Username TEXT NOT NULL,\n"
                                 "  Jumlah INTEGER NOT NULL,\n"
                                 "  Total INTEGER NOT NULL,\n"
                                 "  Lain INTEGER NOT NULL,\n"
                                 "  PRIMARY KEY (Hari, Username)\n"
                                 ");\n");
    for (const char* what : TakingsTriggers)
        sql +=
            QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(q(triggerName(QLatin1String(schema::Penjualan), what)));
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n%3END;\n")
               .arg(q(triggerName(QLatin1String(schema::Penjualan), "TotalMasuk")), sales, add("NEW"));
    // Deleting reads OLD, the only row a delete trigger has, and inserting reads NEW.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n%3END;\n")
               .arg(q(triggerName(QLatin1String(schema::Penjualan), "TotalKeluar")), sales, remove("OLD"));
    // An update is the old sale taken off and the new one added, which also covers a sale moved to
    // another day or operator. A change from 100 to 150 takes 100 off Total and adds 150. Updates
    // that set none of the three columns do not fire it.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2, %3, %4 ON %5 BEGIN\n%6%7END;\n")
               .arg(q(triggerName(QLatin1String(schema::Penjualan), "TotalUbah")), q(c.amount), q(c.date), q(c.name),
                    sales, remove("OLD"), add("NEW"));
    return sql;
}

// Day, operator and plainness are worked out with the same expressions as in the triggers. If they
// differed, a later delete would look for a day and operator the recount had filed under another
// key. The table is emptied first, so days whose sales are all gone disappear too.
QString fileRecountTakingsSql(const SaleColumns& c)
{
    const QString plain = filePlain(c, "s");
    return QStringLiteral("DELETE FROM TotalHarian;\n"
                          "INSERT INTO TotalHarian (Hari, Username, Jumlah, Total, Lain)\n"
                          "  SELECT substr(s.%1, 1, 10), CAST(coalesce(s.%2, '') AS TEXT), count(*),\n"
                          "    sum(CASE WHEN %3 THEN s.%4 ELSE 0 END), sum(CASE WHEN %3 THEN 0 ELSE 1 END)\n"
                          "  FROM %5 AS s WHERE typeof(s.%1) = 'text' GROUP BY 1, 2;\n")
        .arg(q(c.date), q(c.name), plain, q(c.amount), q(schema::Penjualan));
}

// --- On a server -------------------------------------------------------------------------

QString serverRowNumbersSql(const QString& table)
{
    // The same gap keeping as on a file, with dorva_id in place of rowid and the neighbours'
    // numbers held in the variables p and n. Each trigger needs a function, which has to exist
    // before the trigger that names it, so all functions come first in the text.
    const QString t = q(table);
    const QString name = literal(table);
    // Kept in words the server's translation leaves as they are: every name quoted, no rowid.
    const QString arrives =
        QStringLiteral(
            "  SELECT dorva_id INTO p FROM %1 WHERE dorva_id < NEW.dorva_id ORDER BY dorva_id DESC LIMIT 1;\n"
            "  SELECT dorva_id INTO n FROM %1 WHERE dorva_id > NEW.dorva_id ORDER BY dorva_id LIMIT 1;\n"
            "  DELETE FROM \"CelahBaris\" WHERE \"Tabel\" = %2 AND (p IS NULL OR \"Dari\" > p)\n"
            "    AND (n IS NULL OR \"Dari\" < n);\n"
            "  IF p < NEW.dorva_id - 1 THEN\n"
            "    INSERT INTO \"CelahBaris\" VALUES (%2, p + 1, NEW.dorva_id - 1);\n"
            "  END IF;\n"
            "  IF n > NEW.dorva_id + 1 THEN\n"
            "    INSERT INTO \"CelahBaris\" VALUES (%2, NEW.dorva_id + 1, n - 1);\n"
            "  END IF;\n")
            .arg(t, name);
    // The counterpart of the file's INSERT OR REPLACE, which PostgreSQL does not have; EXCLUDED is
    // the row that could not be inserted.
    const QString leaves =
        QStringLiteral("  INSERT INTO \"CelahBaris\" VALUES (%1, OLD.dorva_id, OLD.dorva_id)\n"
                       "    ON CONFLICT (\"Tabel\", \"Dari\") DO UPDATE SET \"Sampai\" = EXCLUDED.\"Sampai\";\n")
            .arg(name);
    // Collation C compares names byte by byte, so the keys sort and match alike whatever locale
    // the server's database was made with.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"JumlahBaris\" (\n"
                                 "  \"Tabel\" text COLLATE \"C\" NOT NULL PRIMARY KEY,\n"
                                 "  \"Jumlah\" bigint NOT NULL\n"
                                 ");\n"
                                 "CREATE TABLE IF NOT EXISTS \"CelahBaris\" (\n"
                                 "  \"Tabel\" text COLLATE \"C\" NOT NULL,\n"
                                 "  \"Dari\" bigint NOT NULL,\n"
                                 "  \"Sampai\" bigint NOT NULL,\n"
                                 "  PRIMARY KEY (\"Tabel\", \"Dari\")\n"
                                 ");\n");
    // The body stands between dollar quotes, so the quotes around the table's name in it need no
    // doubling. PostgreSQL ignores what an AFTER trigger returns, but the function must still
    // return something, hence NULL.
    const auto function = [&](const char* what, const QString& declare, const QString& body) {
        const QString f = q(triggerName(table, what));
        return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
                              "%2BEGIN\n%3  RETURN NULL;\nEND\n$body$;\n")
            .arg(f, declare, body);
    };
    // SELECT INTO leaves a variable NULL when it finds no row. An IF takes a NULL comparison as
    // not true, so no gap is written below the lowest or above the highest row, while the delete
    // asks for IS NULL in so many words to drop that bound.
    const QString declare = QStringLiteral("DECLARE p bigint; n bigint;\n");
    // The gaps row by row (each looks only at its neighbours); the count once a statement.
    sql += function("BarisMasuk", declare, arrives);
    sql += function("BarisKeluar", QString(), leaves);
    // Leaving has to come before arriving. Take rows 4, 5 and 8, with 5 moved to 7: leaving writes
    // 5-5, then arriving deletes it and writes 5-6. The other way round, 5-6 would be written
    // first and then cut to 5-5, and the missing 6 would be lost.
    sql += function("BarisPindah", declare, leaves + arrives);
    // One INSERT of 500 rows makes one update by 500. A statement trigger also fires when the
    // statement touched no row, and s.n > 0 then keeps the count's row from being written for
    // nothing.
    const auto count = [&](const char* what, const char* sign, const char* rows) {
        const QString f = q(triggerName(table, what));
        return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
                              "BEGIN\n"
                              "  UPDATE \"JumlahBaris\" SET \"Jumlah\" = \"Jumlah\" %2 s.n\n"
                              "    FROM (SELECT count(*) AS n FROM %3) AS s WHERE \"Tabel\" = %4 AND s.n > 0;\n"
                              "  RETURN NULL;\nEND\n$body$;\n")
            .arg(f, QLatin1String(sign), QLatin1String(rows), name);
    };
    // The names baru and lama are the transition tables the triggers below declare under
    // REFERENCING; the two places must agree, or the function fails when it runs.
    sql += count("JumlahMasuk", "+", "baru");
    sql += count("JumlahKeluar", "-", "lama");
    // On a server a trigger's name belongs to its table, so the drop has to name the table as
    // well. The functions stay and are replaced in place.
    for (const char* what : RowTriggers)
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(table, what)), t);
    for (const char* what : ServerCountTriggers)
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(table, what)), t);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1();\n")
               .arg(q(triggerName(table, "BarisMasuk")), t);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %1();\n")
               .arg(q(triggerName(table, "BarisKeluar")), t);
    // A changed number moves a row without adding or removing one, so only the gaps are kept here
    // and no count trigger exists for updates. The WHEN spares the function call when a statement
    // sets dorva_id to the value it already had.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF dorva_id ON %2 FOR EACH ROW\n"
                          "  WHEN (OLD.dorva_id IS DISTINCT FROM NEW.dorva_id) EXECUTE FUNCTION %1();\n")
               .arg(q(triggerName(table, "BarisPindah")), t);
    // The transition table holds all rows the statement inserted, so the function can count them
    // without looking at the table itself.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS baru\n"
                          "  FOR EACH STATEMENT EXECUTE FUNCTION %1();\n")
               .arg(q(triggerName(table, "JumlahMasuk")), t);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD TABLE AS lama\n"
                          "  FOR EACH STATEMENT EXECUTE FUNCTION %1();\n")
               .arg(q(triggerName(table, "JumlahKeluar")), t);
    return sql;
}

// Leaves the same contents as the file's recount: one count row for the table, also when it is
// empty, and one gap for each stretch of missing numbers. Other tables' rows are not touched.
QString serverRecountRowNumbersSql(const QString& table)
{
    const QString t = q(table);
    const QString name = literal(table);
    return QStringLiteral("INSERT INTO \"JumlahBaris\" (\"Tabel\", \"Jumlah\") SELECT %1, count(*) FROM %2\n"
                          "  ON CONFLICT (\"Tabel\") DO UPDATE SET \"Jumlah\" = EXCLUDED.\"Jumlah\";\n"
                          "DELETE FROM \"CelahBaris\" WHERE \"Tabel\" = %1;\n"
                          "INSERT INTO \"CelahBaris\" (\"Tabel\", \"Dari\", \"Sampai\") SELECT %1, r + 1, n - 1\n"
                          "  FROM (SELECT dorva_id AS r, lead(dorva_id) OVER (ORDER BY dorva_id) AS n FROM %2) AS s\n"
                          "  WHERE n > r + 1;\n")
        .arg(name, t);
}

// On a server the takings are the sums the server made of each day and operator before:
// the day as the first ten characters of the date, every amount added in the server's exact
// numbers; a sale without an amount is counted among the day's others.
QString serverTakingsSql(const SaleColumns& c)
{
    const QString sales = q(schema::Penjualan);
    // What one statement's rows add to each day and operator, and what the rows it took away
    // take off: once a statement, from the rows it wrote.
    const auto rows = [&](const char* from, const char* sign) {
        // Turns each sale into a change: the sign is empty for rows that come and a minus for rows
        // that go, so a deleted sale of 100 gives n = -1 and t = -100. The date test leaves out
        // undated sales, as on a file.
        return QStringLiteral("SELECT substr(r.%1, 1, 10) AS h, coalesce(r.%2, '') AS u, %4 1 AS n,\n"
                              "    %4 coalesce(r.%3, 0) AS t, %4 CASE WHEN r.%3 IS NULL THEN 1 ELSE 0 END AS l\n"
                              "    FROM %5 AS r WHERE r.%1 IS NOT NULL")
            .arg(q(c.date), q(c.name), q(c.amount), QLatin1String(sign), QLatin1String(from));
    };
    const auto function = [&](const char* what, const QString& changes) {
        // The changes are summed for each day and operator before they are written, so a long
        // import writes each total once for a statement. Handing a sale of 100 from one operator
        // to another gives -1 and -100 for the first, +1 and +100 for the second. An update that
        // alters none of the three columns sums to zeros, and HAVING drops it. The delete at the
        // end clears emptied days, looking only at those the statement touched.
        return QStringLiteral(
                   "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
                   "BEGIN\n"
                   "  INSERT INTO \"TotalHarian\" SELECT h, u, sum(n), sum(t), sum(l) FROM (%2) AS d\n"
                   "    GROUP BY h, u HAVING sum(n) <> 0 OR sum(t) <> 0 OR sum(l) <> 0\n"
                   "    ON CONFLICT (\"Hari\", \"Username\") DO UPDATE SET \"Jumlah\" = \"TotalHarian\".\"Jumlah\" + "
                   "EXCLUDED.\"Jumlah\",\n"
                   "    \"Total\" = \"TotalHarian\".\"Total\" + EXCLUDED.\"Total\",\n"
                   "    \"Lain\" = \"TotalHarian\".\"Lain\" + EXCLUDED.\"Lain\";\n"
                   "  DELETE FROM \"TotalHarian\" WHERE \"Jumlah\" = 0 AND (\"Hari\", \"Username\") IN\n"
                   "    (SELECT h, u FROM (%2) AS d);\n"
                   "  RETURN NULL;\n"
                   "END\n"
                   "$body$;\n")
            .arg(q(triggerName(QLatin1String(schema::Penjualan), what)), changes);
    };
    // Total is numeric, which adds fractions and large amounts exactly, so no test for plain sales
    // is needed on this side and Lain counts missing amounts alone.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"TotalHarian\" (\n"
                                 "  \"Hari\" text COLLATE \"C\" NOT NULL,\n"
                                 "  \"Username\" text COLLATE \"C\" NOT NULL,\n"
                                 "  \"Jumlah\" bigint NOT NULL,\n"
                                 "  \"Total\" numeric NOT NULL,\n"
                                 "  \"Lain\" bigint NOT NULL,\n"
                                 "  PRIMARY KEY (\"Hari\", \"Username\")\n"
                                 ");\n");
    sql += function("TotalMasuk", rows("baru", ""));
    sql += function("TotalKeluar", rows("lama", "-"));
    // It has to be UNION ALL: a plain UNION merges equal rows, and two sales of 5000 on one day by
    // one operator would count as one.
    sql += function("TotalUbah", rows("baru", "") + QStringLiteral("\n    UNION ALL ") + rows("lama", "-"));
    const QString old = q(triggerName(QLatin1String(schema::Penjualan), OldServerTakingsTrigger));
    // The trigger goes before its function, since PostgreSQL refuses to drop a function a trigger
    // still uses. Left in place, the row trigger would count each sale a second time beside the
    // new ones.
    sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\nDROP FUNCTION IF EXISTS %1();\n").arg(old, sales);
    for (const char* what : TakingsTriggers)
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n")
                   .arg(q(triggerName(QLatin1String(schema::Penjualan), what)), sales);
    const auto trigger = [&](const char* what, const char* when, const char* referencing) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4\n"
                              "  FOR EACH STATEMENT EXECUTE FUNCTION %1();\n")
            .arg(q(triggerName(QLatin1String(schema::Penjualan), what)), QLatin1String(when), sales,
                 QLatin1String(referencing));
    };
    sql += trigger("TotalMasuk", "INSERT", "NEW TABLE AS baru");
    sql += trigger("TotalKeluar", "DELETE", "OLD TABLE AS lama");
    // This one fires on updates of every column, unlike the file's: PostgreSQL does not allow a
    // column list together with transition tables. Updates that leave the takings alone end at the
    // HAVING.
    sql += trigger("TotalUbah", "UPDATE", "OLD TABLE AS lama NEW TABLE AS baru");
    return sql;
}

// count of a column skips NULLs, so the difference of the two counts is the number of sales
// without an amount: amounts 100 and NULL give Jumlah 2, Total 100 and Lain 1. The coalesce covers
// a day whose amounts are all NULL, where the sum is NULL and Total may not be.
QString serverRecountTakingsSql(const SaleColumns& c)
{
    return QStringLiteral("DELETE FROM \"TotalHarian\";\n"
                          "INSERT INTO \"TotalHarian\" (\"Hari\", \"Username\", \"Jumlah\", \"Total\", \"Lain\")\n"
                          "  SELECT substr(s.%1, 1, 10), coalesce(s.%2, ''), count(*), coalesce(sum(s.%3), 0),\n"
                          "    count(*) - count(s.%3)\n"
                          "  FROM %4 AS s WHERE s.%1 IS NOT NULL GROUP BY 1, 2;\n")
        .arg(q(c.date), q(c.name), q(c.amount), q(schema::Penjualan));
}

} // namespace

namespace schema {

// ReadTallies and dropTriggersSql both walk this list. A table added here is reported as numbered
// only once rowNumbersSql has been run for it.
QStringList numberedTables()
{
    return {QLatin1String(Barang), QLatin1String(Penjualan)};
}

QString codeIndexesSql(bool server)
{
    const QString goods = q(Barang);
    const QString code = q(columnsOf(QLatin1String(Barang)).value(0));
    // An index on upper(code) serves queries that compare upper(code) written the same way. The
    // second index is partial and holds just the codes with a character outside the range from
    // space to tilde, so it stays small where codes are plain ASCII.
    if (server)
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (upper(%3));\n"
                              "CREATE INDEX IF NOT EXISTS %4 ON %2 (%3) WHERE %3 ~ '[^ -~]';\n")
            .arg(q(CodeCapitalsIndex), goods, code, q(OtherCodesIndex));
    // SQLite's own upper() changes ASCII letters only, so a code with an accented letter does not
    // match its capitals through the first index; the second lists such codes. GLOB must match the
    // whole text, hence the stars that the server's pattern does without. Codes not stored as text
    // are listed too.
    return QStringLiteral(
               "CREATE INDEX IF NOT EXISTS %1 ON %2 (upper(%3));\n"
               "CREATE INDEX IF NOT EXISTS %4 ON %2 (%3) WHERE %3 GLOB '*[^ -~]*' OR typeof(%3) <> 'text';\n")
        .arg(q(CodeCapitalsIndex), goods, code, q(OtherCodesIndex));
}

// The recount comes after the triggers and writes over whatever the tables held, so this text can
// be run again on a database that already has it.
QString rowNumbersSql(const QString& table, bool server)
{
    return server ? serverRowNumbersSql(table) + serverRecountRowNumbersSql(table)
                  : fileRowNumbersSql(table) + fileRecountRowNumbersSql(table);
}

// For tallies whose tables exist but whose contents no longer fit, such as after writes made while
// the triggers were dropped. It creates nothing and fails without the tables.
QString recountRowNumbersSql(const QString& table, bool server)
{
    return server ? serverRecountRowNumbersSql(table) : fileRecountRowNumbersSql(table);
}

QString takingsSql(const SaleColumns& sale, bool server)
{
    return server ? serverTakingsSql(sale) + serverRecountTakingsSql(sale)
                  : fileTakingsSql(sale) + fileRecountTakingsSql(sale);
}

QString recountTakingsSql(const SaleColumns& sale, bool server)
{
    return server ? serverRecountTakingsSql(sale) : fileRecountTakingsSql(sale);
}

// Drops triggers and leaves the tally tables as they stand. From then on writes are not tallied,
// and ReadTallies reports the tallies as absent; putting the triggers back has to come with a
// recount, as rowNumbersSql and takingsSql do.
QString dropTriggersSql(bool server)
{
    QString sql;
    for (const QString& table : numberedTables())
        for (const char* what : RowTriggers)
            sql += server
                ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(table, what)), q(table))
                : QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(q(triggerName(table, what)));
    const QString sales = QLatin1String(Penjualan);
    // These names exist on servers alone; the old takings trigger is included so that an older
    // server database is left with no takings trigger either.
    if (server) {
        for (const char* what : ServerCountTriggers)
            for (const QString& table : numberedTables())
                sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(table, what)), q(table));
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n")
                   .arg(q(triggerName(sales, OldServerTakingsTrigger)), q(sales));
    }
    for (const char* what : TakingsTriggers)
        sql += server ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;\n").arg(q(triggerName(sales, what)), q(sales))
                      : QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(q(triggerName(sales, what)));
    return sql + dropEarningsTriggersSql(server);
}

} // namespace schema

// Table names in SQL match without regard to case on a file, so the caller's spelling need not be
// the program's.
bool Tallies::keepsRowNumbers(const QString& table) const
{
    return numbered.contains(table, Qt::CaseInsensitive);
}

std::optional<Tallies> ReadTallies(sql::Connection* db, int* rc)
{
    *rc = sql::Ok;
    // The server's query takes the current schema alone and leaves out the triggers PostgreSQL
    // makes for constraints. A trigger that is switched off has tgenabled 'D' and counts as
    // missing, because its tally is not being kept.
    const bool server = db->engine() == sql::Engine::Postgres;
    // Indexes, tables and the triggers that are switched on, by name.
    sql::Statement st(
        db,
        server ? QStringLiteral("SELECT c.relname::text FROM pg_class c WHERE c.relnamespace = "
                                "current_schema()::regnamespace AND c.relkind IN ('i', 'r') "
                                "UNION ALL SELECT t.tgname::text FROM pg_trigger t JOIN pg_class c "
                                "ON c.oid = t.tgrelid WHERE c.relnamespace = current_schema()::regnamespace "
                                "AND NOT t.tgisinternal AND t.tgenabled <> 'D'")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'table', 'trigger')"));
    if (!st.isValid()) {
        *rc = st.prepareCode();
        return std::nullopt;
    }
    QSet<QString> names;
    int step;
    while ((step = st.step()) == sql::Row)
        names.insert(QString::fromUtf8(st.columnText(0)).toLower());
    // The loop also ends on an error, and a list cut short would make tallies look absent; only
    // Done means that all names were read.
    if (step != sql::Done) {
        *rc = step;
        return std::nullopt;
    }
    const auto has = [&](const QString& name) { return names.contains(name.toLower()); };
    Tallies t;
    t.codeIndexes = has(QLatin1String(schema::CodeCapitalsIndex)) && has(QLatin1String(schema::OtherCodesIndex));
    const bool rowTables = has(QLatin1String(schema::RowCounts)) && has(QLatin1String(schema::RowGaps));
    // A table counts as numbered only with both tally tables and its full set of triggers. With
    // one missing, some kind of change would go by unrecorded.
    for (const QString& table : schema::numberedTables()) {
        bool all = rowTables;
        for (const char* what : RowTriggers)
            all = all && has(triggerName(table, what));
        if (server)
            for (const char* what : ServerCountTriggers)
                all = all && has(triggerName(table, what));
        if (all)
            t.numbered << table;
    }
    const QString sales = QLatin1String(schema::Penjualan);
    t.takings = has(QLatin1String(schema::DailyTakings));
    for (const char* what : TakingsTriggers)
        t.takings = t.takings && has(triggerName(sales, what));
    // A server's takings kept row by row before: made again by upgrade, once a statement.
    if (server)
        t.takings = t.takings && !has(triggerName(sales, OldServerTakingsTrigger));
    t.earnings = has(QLatin1String(schema::EarningsByDay)) && has(QLatin1String(schema::EarningsByDayGoods))
        && has(QLatin1String(schema::EarningsToRecount));
    for (const QString& name : schema::earningsTriggerNames())
        t.earnings = t.earnings && has(name);
    return t;
}

std::optional<SaleColumns> ReadSaleColumns(sql::Connection* db, int* rc)
{
    *rc = sql::Ok;
    // The code and the amount are taken by position, whatever they are called. The date and the
    // operator are looked for by name from the third column on, the first match winning, and kept
    // in the database's own spelling. With either of them absent there is no result, though *rc
    // stays Ok.
    const QStringList columns = db->tableColumns(QLatin1String(schema::Penjualan), rc);
    if (*rc != sql::Ok || columns.size() < 2)
        return std::nullopt;
    SaleColumns c;
    c.code = columns[0];
    c.amount = columns[1];
    for (qsizetype i = 2; i < columns.size(); ++i) {
        if (c.date.isEmpty() && columns[i].compare(QLatin1String(schema::SaleSavedAt), Qt::CaseInsensitive) == 0)
            c.date = columns[i];
        else if (c.name.isEmpty() && columns[i].compare(QLatin1String(schema::SavedBy), Qt::CaseInsensitive) == 0)
            c.name = columns[i];
    }
    if (c.date.isEmpty() || c.name.isEmpty())
        return std::nullopt;
    return c;
}

std::optional<RowNumbers> ReadRowNumbers(sql::Connection* db, const QString& table, int* rc)
{
    *rc = sql::Ok;
    const QString t = q(table);
    // Each on its own: the lowest and highest number through the table's order of numbers.
    sql::Statement ends(db,
                        QStringLiteral("SELECT (SELECT Jumlah FROM JumlahBaris WHERE Tabel = ?1), "
                                       "(SELECT rowid FROM %1 ORDER BY rowid LIMIT 1), "
                                       "(SELECT rowid FROM %1 ORDER BY rowid DESC LIMIT 1)")
                            .arg(t));
    if (!ends.isValid()) {
        *rc = ends.prepareCode();
        return std::nullopt;
    }
    ends.bind(1, table);
    if (const int step = ends.step(); step != sql::Row) {
        *rc = step;
        return std::nullopt;
    }
    // The subquery gives NULL when the table was never counted, which is not the same as a count
    // of 0.
    if (ends.columnType(0) == sql::ValueType::Null)
        return std::nullopt;
    RowNumbers numbers;
    numbers.count = ends.columnInt64(0);
    // No lowest number means an empty table, and only a count of 0 fits that; low and high then
    // keep their defaults.
    if (ends.columnType(1) == sql::ValueType::Null)
        return numbers.count == 0 ? std::optional(numbers) : std::nullopt;
    numbers.low = ends.columnInt64(1);
    numbers.high = ends.columnInt64(2);
    // Gaps wholly below the lowest or above the highest row are passed over: deleting the last row
    // leaves one there, and it shifts no row's place.
    sql::Statement gaps(db,
                        QStringLiteral("SELECT Dari, Sampai FROM CelahBaris WHERE Tabel = ?1 AND Sampai >= ?2 AND "
                                       "Dari <= ?3 ORDER BY Dari LIMIT ?4"));
    if (!gaps.isValid()) {
        *rc = gaps.prepareCode();
        return std::nullopt;
    }
    gaps.bind(1, table);
    gaps.bind(2, numbers.low);
    gaps.bind(3, numbers.high);
    // Asking for one more than the limit tells a table with exactly 4096 gaps from one with more,
    // without reading them all.
    gaps.bind(4, MostGaps + 1);
    qint64 missing = 0;
    int step;
    int read = 0;
    while ((step = gaps.step()) == sql::Row) {
        ++read;
        // Cutting the gap to the table's range brings a gap that covers an end row onto that row,
        // where the test below catches it: with the lowest row 3, a gap 2-5 becomes 3-5 and starts
        // at the lowest number.
        const qint64 from = std::max(gaps.columnInt64(0), numbers.low);
        const qint64 to = std::min(gaps.columnInt64(1), numbers.high);
        // Gaps overlapping, or standing on the lowest or highest row, were not kept right.
        if (to < from || (!numbers.gaps.empty() && from <= numbers.gaps.back().second) || from == numbers.low
            || to == numbers.high)
            return std::nullopt;
        // Gaps side by side (two rows deleted one after the other) are one.
        if (!numbers.gaps.empty() && numbers.gaps.back().second + 1 == from)
            numbers.gaps.back().second = to;
        else
            numbers.gaps.emplace_back(from, to);
        missing += to - from + 1;
    }
    if (step != sql::Done) {
        *rc = step;
        return std::nullopt;
    }
    // The range less the missing numbers has to give the count. For rows 3, 6 and 9 the gaps 4-5
    // and 7-8 miss 4, and 9 - 3 + 1 - 4 = 3. Gaps are counted as read, before joining, so the
    // limit holds for the rows of CelahBaris.
    if (read > MostGaps || numbers.high - numbers.low + 1 - missing != numbers.count)
        return std::nullopt;
    // No row stands in a gap: one written there past the triggers (a number given by hand, a
    // server's number handed out again) would make every row after it stand one place further.
    if (!numbers.gaps.empty()) {
        // The sum above cannot show this. If row 7 is written past the triggers, the count stays 3
        // and the gap stays 7-8, and both still agree with each other. Only a look into the table
        // for a row inside a gap finds it.
        sql::Statement filled(db,
                              QStringLiteral("SELECT 1 FROM CelahBaris AS g WHERE g.Tabel = ?1 AND g.Sampai >= ?2 AND "
                                             "g.Dari <= ?3 AND EXISTS (SELECT 1 FROM %1 WHERE rowid >= g.Dari AND "
                                             "rowid <= g.Sampai) LIMIT 1")
                                  .arg(t));
        if (!filled.isValid()) {
            *rc = filled.prepareCode();
            return std::nullopt;
        }
        filled.bind(1, table);
        filled.bind(2, numbers.low);
        filled.bind(3, numbers.high);
        step = filled.step();
        if (step == sql::Row)
            return std::nullopt;
        if (step != sql::Done) {
            *rc = step;
            return std::nullopt;
        }
    }
    return numbers;
}

std::optional<bool> TakingsAgree(sql::Connection* db, const SaleColumns& sale, int* rc)
{
    // The count to compare with is taken only after it has passed ReadRowNumbers' own checks;
    // without it there is no answer, neither yes nor no.
    const auto numbers = ReadRowNumbers(db, QLatin1String(schema::Penjualan), rc);
    if (!numbers)
        return std::nullopt;
    const QString sales = q(schema::Penjualan);
    // SQLite sorts NULL first, then numbers, text and bytes. A date below '' is thus a number and
    // one from x'' on is bytes, and both can be found as ranges of an index. The server's two
    // zeros keep the statement at four columns.
    const QString date = q(sale.date);
    // Through the index on the date: the undated sales, and on a file the dates stored as a
    // number or as bytes, which no day's takings hold.
    const QString others = db->engine() == sql::Engine::Postgres
        ? QStringLiteral("0, 0")
        : QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 < ''), (SELECT count(*) FROM %1 WHERE %2 >= x'')")
              .arg(sales, date);
    sql::Statement st(db,
                      QStringLiteral("SELECT (SELECT coalesce(sum(Jumlah), 0) FROM TotalHarian), "
                                     "(SELECT count(*) FROM %1 WHERE %2 IS NULL), %3")
                          .arg(sales, date, others));
    if (!st.isValid()) {
        *rc = st.prepareCode();
        return std::nullopt;
    }
    if (const int step = st.step(); step != sql::Row) {
        *rc = step;
        return std::nullopt;
    }
    // Each sale must be in exactly one of the four: takings of 40, 2 undated, 1 dated by a number
    // and none by bytes agree with a count of 43. Amounts are not compared.
    return st.columnInt64(0) + st.columnInt64(1) + st.columnInt64(2) + st.columnInt64(3) == numbers->count;
}

// Answers from the program's own names without asking a database, for SQL written before the table
// can be looked at; ReadSaleColumns is for one that exists.
SaleColumns FreshSaleColumns()
{
    const QStringList known = schema::columnsOf(QLatin1String(schema::Penjualan));
    return {known.value(0), known.value(1), QLatin1String(schema::SaleSavedAt), QLatin1String(schema::SavedBy)};
}

} // namespace dorva
