#include "records/Snapshot.h"

// A snapshot's reads of one column: walking it, its longest text, a range of its texts, and
// finding a record by its value through the file's indexes.

#include "common/Conversions.h"
#include "database/Database.h"
#include "engine/ShopTables.h"
#include "records/DataSource.h"

namespace dorva {

bool Snapshot::scanColumn(int column, const std::function<bool(qint64, const sql::Statement&, const QVariant*)>& visit)
{
    if (!beginRead())
        return false;
    if (column < 0 || column >= columnCount())
        return false;
    // The column first, so visitors read it as column 0; the row number after it tells the
    // records deleted or changed here, which the walk passes over or shows as they are now.
    sql::Statement st(m_conn,
                      QStringLiteral("SELECT ") + sql::quoteIdentifier(m_columns[column]) + QStringLiteral(", rowid")
                          + fromClause() + orderClause(false));
    if (!st.isValid()) {
        fail(st.prepareCode());
        return false;
    }
    bindSource(st);
    const bool overlay = hasOverlay();
    qint64 position = 0;
    int rc;
    while ((rc = st.step()) == sql::Row) {
        const QVariant* changed = nullptr;
        if (overlay) {
            const qint64 rowid = st.columnInt64(1);
            if (auto it = m_modified.constFind(rowid); it != m_modified.constEnd())
                changed = &it.value()[column];
        }
        if (!visit(position++, st, changed))
            return true;
    }
    if (rc != sql::Done) {
        fail(rc);
        return false;
    }
    if (m_baseCount < 0)
        m_baseCount = position;
    return true;
}

std::optional<int> Snapshot::longestText(int column)
{
    if (!beginRead())
        return std::nullopt;
    if (column < 0 || column >= columnCount())
        return std::nullopt;
    // Counted in the bytes of the text's UTF-8: as many as the UTF-16 units a text box counts
    // or more (exact for plain letters and digits), without decoding a character.
    const QString col = sql::quoteIdentifier(m_columns[column]);
    const QString bytes = m_conn->engine() == sql::Engine::Postgres
        ? QStringLiteral("octet_length(CAST(") + col + QStringLiteral(" AS TEXT))")
        : QStringLiteral("length(CAST(") + col + QStringLiteral(" AS BLOB))");
    sql::Statement st(m_conn, QStringLiteral("SELECT max(") + bytes + QStringLiteral(")") + fromClause());
    if (!st.isValid()) {
        fail(st.prepareCode());
        return std::nullopt;
    }
    bindSource(st);
    const int rc = st.step();
    if (rc != sql::Row) {
        fail(rc);
        return std::nullopt;
    }
    int longest = int(st.columnInt64(0));
    const auto take = [&](const QVariant& value) {
        if (!value.isNull())
            longest = std::max(longest, int(valueText(value).size()));
    };
    for (const QVariantList& values : std::as_const(m_modified))
        take(values.value(column));
    for (const Row& r : m_appended)
        take(r.values.value(column));
    return longest;
}

bool Snapshot::textsInRange(int column, const QString& from, const QString& to, int limit, QStringList& texts)
{
    if (!beginRead())
        return false;
    if (column < 0 || column >= columnCount())
        return false;
    const QString col = sql::quoteIdentifier(m_columns[column]);
    const QString andOrWhere = QStringLiteral(" AND ");
    sql::Statement st(m_conn,
                      QStringLiteral("SELECT ") + col + fromClause() + andOrWhere + col + QStringLiteral(" >= ?2 AND ")
                          + col + QStringLiteral(" < ?3 ORDER BY ") + col + QStringLiteral(" LIMIT ?4"));
    if (!st.isValid()) {
        fail(st.prepareCode());
        return false;
    }
    bindSource(st);
    st.bind(2, from);
    st.bind(3, to);
    st.bind(4, limit);
    int rc;
    while ((rc = st.step()) == sql::Row)
        texts << valueText(st.column(0));
    if (rc != sql::Done) {
        fail(rc);
        return false;
    }
    return true;
}

bool Snapshot::fastFindAllowed() const
{
    return !m_ordered && !hasOverlay();
}

std::optional<Row> Snapshot::findExact(int column, const QString& text, bool* trusted)
{
    *trusted = false;
    if (column < 0 || column >= columnCount() || !beginRead())
        return std::nullopt;
    const QString andOrWhere = QStringLiteral(" AND ");
    sql::Statement st(m_conn,
                      QStringLiteral("SELECT rowid, *") + fromClause() + andOrWhere
                          + sql::quoteIdentifier(m_columns[column]) + QStringLiteral(" = ?2") + orderClause(false)
                          + QStringLiteral(" LIMIT 16"));
    if (!st.isValid())
        return std::nullopt;
    bindSource(st);
    st.bind(2, text);
    std::vector<Row> rows;
    if (!runPage(st, rows))
        return std::nullopt;
    for (const Row& row : rows) {
        if (valueEquals(valuesOf(row).value(column), text, Comparison::Exact)) {
            // The first candidate in table order that really holds the text: only a value
            // the index matched loosely (another collation) would make a walk necessary.
            *trusted = true;
            return row;
        }
    }
    // No candidate at all: text columns compare byte for byte, so there is none.
    *trusted = rows.empty();
    return std::nullopt;
}

std::optional<Row> Snapshot::findCapitals(int column, const QString& text, bool* trusted)
{
    *trusted = false;
    if (m_ordered || !m_source.filterColumn.isEmpty() || column != 0
        || m_source.table.compare(QLatin1String(schema::Barang), Qt::CaseInsensitive) != 0
        || !m_db->tallies().codeIndexes || column >= columnCount() || !beginRead())
        return std::nullopt;
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString col = sql::quoteIdentifier(m_columns[column]);
    const bool server = m_conn->engine() == sql::Engine::Postgres;
    std::optional<Row> best;
    const auto consider = [&](const Row& row) {
        if ((!best || row.rowid < best->rowid) && valueEquals(valuesOf(row).value(column), text, Comparison::Capitals))
            best = row;
    };
    // Codes of plain letters, digits and signs: their capitals as the index holds them are the
    // program's. Codes of any other character are few and each compared here. Both kinds of
    // candidate by their row numbers (at most so many of each), read whole in one statement.
    constexpr int MostPlain = 64;
    constexpr int MostOther = 1024;
    const QString odd = server ? QStringLiteral("%1 ~ '[^ -~]'").arg(col)
                               : QStringLiteral("(%1 GLOB '*[^ -~]*' OR typeof(%1) <> 'text')").arg(col);
    const auto indexed = [&](const char* index) {
        return server ? QString() : QStringLiteral(" INDEXED BY ") + QLatin1String(index);
    };
    QStringList shown;
    for (const QString& c : m_columns)
        shown << QStringLiteral("t.") + sql::quoteIdentifier(c);
    sql::Statement st(
        m_conn,
        QStringLiteral("SELECT c.k, t.rowid, %1 FROM %2 AS t JOIN (SELECT * FROM (SELECT 1 AS k, rowid AS r FROM %2%3 "
                       "WHERE upper(%4) = ?2 AND rowid <= ?%5 LIMIT ?3) AS a UNION ALL SELECT * FROM (SELECT 2, rowid "
                       "FROM %2%6 WHERE %7 AND rowid <= ?%5 LIMIT ?4) AS b) AS c ON t.rowid = c.r")
            .arg(shown.join(QStringLiteral(", ")), table, indexed(schema::CodeCapitalsIndex), col)
            .arg(HighMarkParameter)
            .arg(indexed(schema::OtherCodesIndex), odd));
    if (!st.isValid())
        return std::nullopt;
    st.bind(HighMarkParameter, m_high);
    st.bind(2, UpperText(text));
    st.bind(3, MostPlain + 1);
    st.bind(4, MostOther + 1);
    int plain = 0, other = 0, rc;
    while ((rc = st.step()) == sql::Row) {
        ++(st.columnInt64(0) == 1 ? plain : other);
        Row row;
        row.rowid = st.columnInt64(1);
        for (int i = 2; i < st.columnCount(); ++i)
            row.values << st.column(i);
        consider(row);
    }
    if (rc != sql::Done || plain > MostPlain || other > MostOther)
        return std::nullopt;
    // Records this data source changed, as they are now.
    for (auto it = m_modified.constBegin(); it != m_modified.constEnd(); ++it)
        if (it.key() <= m_high)
            consider(Row{it.key(), it.value(), 0});
    *trusted = true;
    return best;
}

} // namespace dorva
