#include "records/DataSourceParts.h"

#include "common/Conversions.h"
#include "database/Database.h"
#include "database/Schema.h"
#include "engine/Failure.h"

#include <cstring>

namespace dorva {

namespace {

bool isAscii(const char* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool asciiEquals(const char* a, const char* b, int n, Comparison how)
{
    if (how == Comparison::Exact)
        return std::memcmp(a, b, size_t(n)) == 0;
    for (int i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

} // namespace

bool DataSource::findFirst(int column, const QString& text, Comparison how)
{
    if (!ensureOpen())
        return false;
    dropPending();
    if (column < 0 || column >= m_snapshot->columnCount()) {
        reportFailure(QStringLiteral("Kolom ke-%1 tidak ada di tabel %2.").arg(column).arg(m_source.table));
        return false;
    }
    if (how == Comparison::Exact && m_snapshot->fastFindAllowed()) {
        bool trusted = false;
        if (auto row = m_snapshot->findExact(column, text, &trusted)) {
            m_cursor = Cursor::OnRow;
            m_current->valid = true;
            m_current->row = *row;
            emit currentMoved();
            return true;
        }
        if (trusted)
            return findInAppended(column, text, how);
    }
    if (how == Comparison::Capitals) {
        // The goods' codes in capitals, through their index where the file has it.
        bool trusted = false;
        if (auto row = m_snapshot->findCapitals(column, text, &trusted)) {
            m_cursor = Cursor::OnRow;
            m_current->valid = true;
            m_current->row = *row;
            emit currentMoved();
            return true;
        }
        if (trusted)
            return findInAppended(column, text, how);
    }
    const auto found = firstMatch(column, text, how);
    if (!found) {
        place(Cursor::After, 0);
        emit currentMoved();
        return false;
    }
    place(Cursor::At, *found);
    emit currentMoved();
    return true;
}

bool DataSource::findInAppended(int column, const QString& text, Comparison how)
{
    // None of the file's rows holds it: the records appended here, after them, may.
    const auto& appended = m_snapshot->appended();
    for (size_t i = 0; i < appended.size(); ++i) {
        if (valueEquals(appended[i].values.value(column), text, how)) {
            const auto count = m_snapshot->count();
            if (!count)
                return false;
            place(Cursor::At, *count - qint64(appended.size()) + qint64(i));
            emit currentMoved();
            return true;
        }
    }
    place(Cursor::After, 0);
    emit currentMoved();
    return false;
}

std::optional<qint64> DataSource::firstMatch(int column, const QString& text, Comparison how)
{
    // The walk from the first record, in the snapshot's order, in one pass over the column;
    // records this source changed are compared as they are now.
    std::optional<qint64> found;
    const QString wanted = how == Comparison::Capitals ? UpperText(text) : text;
    const QByteArray wantedBytes = wanted.toUtf8();
    const bool wantedAscii = isAscii(wantedBytes.constData(), int(wantedBytes.size()));
    const bool ok = m_snapshot->scanColumn(column, [&](qint64 pos, const sql::Statement& row, const QVariant* changed) {
        if (changed) {
            if (valueEquals(*changed, text, how)) {
                found = pos;
                return false;
            }
            return true;
        }
        const sql::ValueType type = row.columnType(0);
        if (type == sql::ValueType::Null)
            return true;
        if (type == sql::ValueType::Text && wantedAscii) {
            // Plain letters and digits, as codes are: compared byte by byte.
            const QByteArrayView t = row.columnText(0);
            const char* bytes = t.data();
            const int n = int(t.size());
            if (isAscii(bytes, n)) {
                if (n == wantedBytes.size() && asciiEquals(bytes, wantedBytes.constData(), n, how)) {
                    found = pos;
                    return false;
                }
                return true;
            }
        }
        const QString t = valueText(row.column(0));
        if ((how == Comparison::Capitals ? UpperText(t) : t) == wanted) {
            found = pos;
            return false;
        }
        return true;
    });
    if (!ok)
        return std::nullopt;
    if (found)
        return found;
    const auto count = m_snapshot->count();
    if (!count)
        return std::nullopt;
    const auto& appended = m_snapshot->appended();
    for (size_t i = 0; i < appended.size(); ++i)
        if (valueEquals(appended[i].values.value(column), text, how))
            return *count - qint64(appended.size()) + qint64(i);
    return std::nullopt;
}

QStringList DataSource::columnTexts(int column)
{
    QStringList texts;
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return texts;
    if (m_snapshot->countKnown())
        texts.reserve(m_snapshot->knownCount());
    // A pick list of a hundred thousand codes: text straight from the row.
    const bool ok = m_snapshot->scanColumn(column, [&](qint64, const sql::Statement& row, const QVariant* changed) {
        if (changed)
            texts << valueText(*changed);
        else if (row.columnType(0) == sql::ValueType::Text)
            texts << QString::fromUtf8(row.columnText(0));
        else
            texts << valueText(row.column(0));
        return true;
    });
    if (!ok)
        return {};
    for (const Row& r : m_snapshot->appended())
        texts << valueText(r.values.value(column));
    return texts;
}

int DataSource::longestText(int column)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return 0;
    return m_snapshot->longestText(column).value_or(0);
}

bool DataSource::contains(int column, const QString& text)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return false;
    bool trusted = false;
    if (m_snapshot->findExact(column, text, &trusted))
        return true;
    for (const Row& r : m_snapshot->appended())
        if (valueEquals(r.values.value(column), text, Comparison::Exact))
            return true;
    for (auto it = m_snapshot->modified().begin(); it != m_snapshot->modified().end(); ++it)
        if (valueEquals(it.value().value(column), text, Comparison::Exact))
            return true;
    if (trusted)
        return false;
    return firstMatch(column, text, Comparison::Exact).has_value();
}

QStringList DataSource::textsStartingWith(int column, const QString& prefix, int limit)
{
    QStringList texts;
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount() || limit <= 0)
        return texts;
    // Text sorts byte by byte, so everything that begins with the prefix lies between the
    // prefix and the prefix followed by the highest character there is.
    const QString upper = prefix + QString(QChar(0xDBFF)) + QString(QChar(0xDFFF));
    if (!m_snapshot->textsInRange(column, prefix, upper, limit, texts))
        return {};
    for (const Row& r : m_snapshot->appended()) {
        const QString t = valueText(r.values.value(column));
        if (texts.size() < limit && t.startsWith(prefix))
            texts << t;
    }
    return texts;
}

// --- Finding what is typed into a pick list --------------------------------------------------

namespace {

bool textMatches(const QString& value, const QString& wanted, TextMatch match, Qt::CaseSensitivity cs)
{
    return match == TextMatch::Whole ? value.compare(wanted, cs) == 0 : value.startsWith(wanted, cs);
}

// Every way of writing an ASCII text in small and capital letters, for a search that ignores
// capitals through an index that compares byte by byte; empty when there would be too many.
QStringList capitalVariants(const QString& text)
{
    QStringList variants{QString()};
    int letters = 0;
    for (const QChar c : text) {
        const bool letter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (c.unicode() >= 0x80)
            return {};
        if (!letter) {
            for (QString& v : variants)
                v += c;
            continue;
        }
        if (++letters > 8)
            return {};
        QStringList next;
        next.reserve(variants.size() * 2);
        for (const QString& v : variants) {
            next << v + c.toUpper();
            next << v + c.toLower();
        }
        variants = next;
    }
    return variants;
}

} // namespace

qint64 DataSource::positionOfText(int column, const QString& text, TextMatch match, Qt::CaseSensitivity cs, qint64 from)
{
    if (!ensureOpen() || column < 0 || column >= m_snapshot->columnCount())
        return -1;
    from = std::max<qint64>(0, from);

    // What is being typed into the current record is seen only record by record, as the grid
    // and the list show it; this source's own writes the one pass over the column shows too.
    if (!m_pending.isEmpty()) {
        const qint64 count = recordCount();
        for (qint64 pos = from; pos < count; ++pos)
            if (textMatches(valueText(valueAt(pos, column)), text, match, cs))
                return pos;
        return -1;
    }
    // The records appended here stand after the file's rows.
    auto inAppended = [&](qint64 baseCount) -> qint64 {
        const auto& appended = m_snapshot->appended();
        for (size_t i = 0; i < appended.size(); ++i) {
            const qint64 pos = baseCount + qint64(i);
            if (pos >= from && textMatches(valueText(appended[i].values.value(column)), text, match, cs))
                return pos;
        }
        return -1;
    };
    auto baseCount = [&]() -> std::optional<qint64> {
        if (m_snapshot->appended().empty())
            return 0; // nothing after the file's rows
        const auto count = m_snapshot->count();
        if (!count)
            return std::nullopt;
        return *count - qint64(m_snapshot->appended().size());
    };
    // Through the column's index: while the snapshot is the file's rows in their own order,
    // unchanged here, and the column holds only text (a number would compare otherwise).
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString col = sql::quoteIdentifier(m_snapshot->columns()[column]);
    const QString filter = m_source.filterColumn.isEmpty()
        ? QString()
        : QStringLiteral(" AND ") + sql::quoteIdentifier(m_source.filterColumn) + QStringLiteral(" = ?1");
    auto bindFilter = [&](sql::Statement& st) {
        if (!m_source.filterColumn.isEmpty())
            st.bind(1, m_source.filterValue);
    };
    auto hasIndex = [&] {
        // An index whose first column is this one, over every row.
        return m_conn->hasIndexLeadingWith(m_source.table, m_snapshot->columns()[column]);
    };
    const bool indexed =
        m_source.orderColumn.isEmpty() && !m_snapshot->hasOverlay() && !text.isEmpty() && hasIndex() && [&] {
            // A server's column holds values of its one type: text in a text column.
            if (m_conn->engine() == sql::Engine::Postgres)
                return true;
            sql::Statement st(m_conn,
                              QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE (") + col
                                  + QStringLiteral(" < '' OR ") + col + QStringLiteral(" >= x'')") + filter
                                  + QStringLiteral(" LIMIT 1"));
            if (!st.isValid())
                return false;
            bindFilter(st);
            return st.step() == sql::Done;
        }();
    const QStringList variants = cs == Qt::CaseInsensitive ? capitalVariants(text) : QStringList{text};
    if (indexed && !variants.isEmpty()) {
        // A row another copy added after the refresh lies past the snapshot: not one of its own.
        if (const auto pos = indexedPositionOfText(column, text, match, cs, from, variants);
            pos && *pos < recordCount())
            return *pos;
    }

    // The walk, from the first record, in one pass over the column.
    qint64 found = -1;
    const bool ok = m_snapshot->scanColumn(column, [&](qint64 pos, const sql::Statement& row, const QVariant* changed) {
        if (pos < from)
            return true;
        if (textMatches(valueText(changed ? *changed : row.column(0)), text, match, cs)) {
            found = pos;
            return false;
        }
        return true;
    });
    if (!ok || found >= 0)
        return found;
    const auto base = baseCount();
    return base ? inAppended(*base) : -1;
}

std::optional<qint64> DataSource::indexedPositionOfText(int column, const QString& text, TextMatch match,
                                                        Qt::CaseSensitivity cs, qint64 from,
                                                        const QStringList& variants)
{
    // While the snapshot is the file's rows in their own order, unchanged here: a row's
    // position follows from its rowid, and the rows from position from on are those from its
    // rowid on. Nothing found here (nullopt) leaves it to the walk.
    const QString table = sql::quoteIdentifier(m_source.table);
    const QString col = sql::quoteIdentifier(m_snapshot->columns()[column]);
    const bool filtered = !m_source.filterColumn.isEmpty();
    const QString filter = filtered
        ? QStringLiteral(" AND ") + sql::quoteIdentifier(m_source.filterColumn) + QStringLiteral(" = ?1")
        : QString();
    auto prepare = [&](const QString& sqlText) {
        sql::Statement st(m_conn, sqlText);
        if (st.isValid() && filtered)
            st.bind(1, m_source.filterValue);
        return st;
    };
    const qint64 appended = qint64(m_snapshot->appended().size());
    auto inAppended = [&](qint64 base) -> std::optional<qint64> {
        const auto& rows = m_snapshot->appended();
        for (qint64 i = 0; i < appended; ++i)
            if (base + i >= from && textMatches(valueText(rows[size_t(i)].values.value(column)), text, match, cs))
                return base + i;
        return -1;
    };
    auto baseCount = [&]() -> std::optional<qint64> {
        const auto count = m_snapshot->count();
        if (!count)
            return std::nullopt;
        return *count - appended;
    };

    qint64 fromRowid = std::numeric_limits<qint64>::min();
    if (from > 0) {
        const auto row = m_snapshot->at(from);
        if (!row)
            return -1;
        if (row->serial != 0) { // past the file's rows
            const auto base = baseCount();
            return base ? inAppended(*base) : std::nullopt;
        }
        fromRowid = row->rowid;
    }

    // The rows just after from, where what is typed stands most often: a short walk by key.
    constexpr int Near = 256;
    {
        sql::Statement st =
            prepare(QStringLiteral("SELECT rowid, ") + col + QStringLiteral(" FROM ") + table
                    + QStringLiteral(" WHERE rowid >= ?2") + filter + QStringLiteral(" ORDER BY rowid LIMIT ?3"));
        if (!st.isValid())
            return std::nullopt;
        st.bind(2, fromRowid);
        st.bind(3, Near);
        int k = 0;
        int rc;
        while ((rc = st.step()) == sql::Row) {
            if (textMatches(valueText(st.column(1)), text, match, cs))
                return from + k;
            fromRowid = st.columnInt64(0) + 1;
            ++k;
        }
        if (rc != sql::Done)
            return std::nullopt;
        if (k < Near) { // the file's rows are all seen
            const auto base = baseCount();
            return base ? inAppended(*base) : std::nullopt;
        }
    }

    // Further on, through the index: the smallest rowid among the texts that match. min(+rowid),
    // not min(rowid): a server reads min(rowid) off the rowid's own index, walking the table
    // from there until a row matches (at a million goods, 250 ms for the last code typed); so
    // both engines read only the index entries of the texts that match.
    std::optional<qint64> best;
    for (const QString& v : variants) {
        sql::Statement st;
        if (match == TextMatch::Whole) {
            st = prepare(QStringLiteral("SELECT min(+rowid) FROM ") + table + QStringLiteral(" WHERE ") + col
                         + QStringLiteral(" = ?2 AND +rowid >= ?3") + filter);
            st.bind(2, v);
        } else {
            // Text sorts byte by byte: what begins with v lies between v and v followed by
            // the highest character there is.
            st = prepare(QStringLiteral("SELECT min(+rowid) FROM ") + table + QStringLiteral(" WHERE ") + col
                         + QStringLiteral(" >= ?2 AND ") + col + QStringLiteral(" < ?4 AND +rowid >= ?3") + filter);
            st.bind(2, v);
            st.bind(4, v + QChar(0xDBFF) + QChar(0xDFFF));
        }
        if (!st.isValid())
            return std::nullopt;
        st.bind(3, fromRowid);
        if (st.step() != sql::Row)
            return std::nullopt;
        if (st.columnType(0) != sql::ValueType::Null) {
            const qint64 rowid = st.columnInt64(0);
            if (!best || rowid < *best)
                best = rowid;
        }
    }
    if (!best) {
        const auto base = baseCount();
        return base ? inAppended(*base) : std::nullopt;
    }
    // The row found must hold what was looked for (another collation would match more).
    {
        sql::Statement st = prepare(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ") + table
                                    + QStringLiteral(" WHERE rowid = ?2") + filter);
        if (!st.isValid())
            return std::nullopt;
        st.bind(2, *best);
        if (st.step() != sql::Row || !textMatches(valueText(st.column(0)), text, match, cs))
            return std::nullopt;
    }
    // Its position: from its row number where the file keeps the numbers, or where the rowids
    // run without a gap; else counted from the nearer end of the table.
    if (const auto position = m_snapshot->positionByNumber(*best))
        return *position;
    if (!filtered && m_snapshot->countKnown()) {
        // Each on its own: together SQLite would read every row for them.
        sql::Statement st = prepare(QStringLiteral("SELECT (SELECT min(rowid) FROM ") + table
                                    + QStringLiteral("), (SELECT max(rowid) FROM ") + table + QStringLiteral(")"));
        if (st.isValid() && st.step() == sql::Row) {
            const qint64 low = st.columnInt64(0), high = st.columnInt64(1);
            const qint64 base = m_snapshot->knownCount() - appended;
            if (high - low + 1 == base)
                return *best - low;
            if (*best - low > high - *best) {
                sql::Statement after =
                    prepare(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE rowid >= ?2"));
                after.bind(2, *best);
                if (after.isValid() && after.step() == sql::Row)
                    return base - after.columnInt64(0);
                return std::nullopt;
            }
        }
    }
    return m_snapshot->positionOfRowid(*best);
}

} // namespace dorva
