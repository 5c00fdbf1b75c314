#include "records/Snapshot.h"

#include "database/Database.h"
#include "database/Tallies.h"
#include "engine/Failure.h"
#include "records/DataSource.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace dorva {

Snapshot::Snapshot(std::shared_ptr<Database> db, sql::Connection* conn, RecordSource source)
    : m_db(std::move(db))
    , m_conn(conn)
    , m_source(std::move(source))
    , m_ordered(!m_source.orderColumn.isEmpty())
{
}

Snapshot::~Snapshot()
{
    endRead();
}

bool Snapshot::beginRead()
{
    if (m_inTransaction)
        return true;
    const int rc = sql::exec(m_conn, QStringLiteral("BEGIN"));
    if (rc != sql::Ok) {
        fail(rc);
        return false;
    }
    m_inTransaction = true;
    // The read is let go as soon as the program waits for the user again: everything one
    // handler reads comes from one moment of the file, and no window keeps the write-ahead
    // log from starting over while it sits open. Without an event loop (the admin tool) the
    // read ends with the snapshot.
    // A snapshot read on another thread (a report written in the background) keeps its
    // read until it goes, which is soon.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        m_db->noteRead(this, [this] { endRead(); });
        m_noted = true;
        std::weak_ptr<int> alive = m_alive;
        QMetaObject::invokeMethod(
            app,
            [this, alive] {
                if (alive.lock())
                    endRead();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void Snapshot::endRead()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // Only a read of the window thread was noted: another thread's never touches the list.
    if (m_noted)
        m_db->forgetRead(this);
    m_noted = false;
    sql::exec(m_conn, QStringLiteral("COMMIT"));
}

void Snapshot::bindSource(sql::Statement& st) const
{
    st.bindAll(filterValues());
    st.bind(HighMarkParameter, m_high);
}

void Snapshot::fail(int code)
{
    reportFailure(sql::describeError(m_conn, code, m_db->name()));
}

QString Snapshot::fromClause() const
{
    // Rows added after the refresh, by anyone, lie above the high mark and stay out of view.
    QString s = QStringLiteral(" FROM ") + sql::quoteIdentifier(m_source.table) + QStringLiteral(" WHERE rowid <= ?")
        + QString::number(HighMarkParameter);
    if (!m_source.filterColumn.isEmpty())
        s += QStringLiteral(" AND ") + sql::quoteIdentifier(m_source.filterColumn) + QStringLiteral(" = ?1");
    return s;
}

QString Snapshot::orderClause(bool reverse) const
{
    const QString dir = reverse ? QStringLiteral(" DESC") : QString();
    if (m_ordered)
        return QStringLiteral(" ORDER BY ") + sql::quoteIdentifier(m_source.orderColumn) + dir
            + QStringLiteral(", rowid") + dir;
    return QStringLiteral(" ORDER BY rowid") + dir;
}

QVariantList Snapshot::filterValues() const
{
    if (m_source.filterColumn.isEmpty())
        return {};
    return {m_source.filterValue};
}

bool Snapshot::begin()
{
    if (!beginRead())
        return false;
    // The columns of the table in their own order; a table without rowid is not one of ours.
    sql::Statement probe(m_conn, QStringLiteral("SELECT *") + fromClause() + QStringLiteral(" LIMIT 0"));
    if (!probe.isValid()) {
        reportFailure(QStringLiteral("Tabel %1 tidak bisa dibaca dari %2: %3")
                          .arg(m_source.table, m_db->where(), m_conn->errorMessage()));
        return false;
    }
    for (int i = 0; i < probe.columnCount(); ++i)
        m_columns << probe.columnName(i);
    // A server answers the look at the columns only when it runs it: a table locked there
    // (a lock timeout) leaves no columns, told as what it is before anything else is read.
    if (m_columns.isEmpty()) {
        fail(m_conn->errorCode());
        return false;
    }
    // The snapshot holds the rows there are now: the highest row number marks its end.
    sql::Statement high(m_conn, QStringLiteral("SELECT max(rowid) FROM ") + sql::quoteIdentifier(m_source.table));
    if (!high.isValid()) {
        fail(high.prepareCode());
        return false;
    }
    const int rc = high.step();
    if (rc != sql::Row) {
        fail(rc);
        return false;
    }
    m_high = high.columnInt64(0);
    return fetchForward(0);
}

bool Snapshot::runPage(sql::Statement& st, std::vector<Row>& out)
{
    if (!st.isValid()) {
        fail(st.prepareCode());
        return false;
    }
    int rc;
    const int n = st.columnCount();
    while ((rc = st.step()) == sql::Row) {
        Row row;
        row.rowid = st.columnInt64(0);
        row.values.reserve(n - 1);
        for (int i = 1; i < n; ++i)
            row.values << st.column(i);
        out.push_back(std::move(row));
    }
    if (rc != sql::Done) {
        fail(rc);
        return false;
    }
    return true;
}

bool Snapshot::fetchForward(qint64 page)
{
    if (!beginRead())
        return false;
    // A page further on, where the file keeps the row numbers, is found by its first row's.
    if (m_baseCount < 0 && page > 0 && !m_forward.count(page - 1)) {
        bool failed = false;
        countByNumbers(&failed);
        if (failed)
            return false;
    }
    const QString select = QStringLiteral("SELECT rowid, *") + fromClause();
    const QString andOrWhere = QStringLiteral(" AND ");
    std::vector<Row> rows;
    bool fromStart = false;
    if (!m_ordered && m_forward.count(page - 1) && m_forward[page - 1].size() == size_t(PageSize)) {
        // Walking on: continue after the last row of the page before.
        sql::Statement st(m_conn,
                          select + andOrWhere + QStringLiteral("rowid > ?2") + orderClause(false)
                              + QStringLiteral(" LIMIT ?3"));
        bindSource(st);
        st.bind(2, m_forward[page - 1].back().rowid);
        st.bind(3, PageSize);
        if (!runPage(st, rows))
            return false;
        fromStart = true;
    } else if (!m_ordered && m_forward.count(page + 1) && !m_forward[page + 1].empty()) {
        sql::Statement st(m_conn,
                          select + andOrWhere + QStringLiteral("rowid < ?2") + orderClause(true)
                              + QStringLiteral(" LIMIT ?3"));
        bindSource(st);
        st.bind(2, m_forward[page + 1].front().rowid);
        st.bind(3, PageSize);
        if (!runPage(st, rows))
            return false;
        std::reverse(rows.begin(), rows.end());
    } else if (m_dense && m_baseCount >= 0) {
        // Rows numbered with known gaps: a page anywhere is found by its first row's number,
        // as fast in the middle of a million rows as at the start.
        const qint64 first = page * PageSize;
        const qint64 n = std::min(PageSize, m_baseCount - first);
        if (n <= 0) {
            m_forward[page] = {};
            return true;
        }
        sql::Statement st(m_conn,
                          select + andOrWhere + QStringLiteral("rowid >= ?2") + orderClause(false)
                              + QStringLiteral(" LIMIT ?3"));
        bindSource(st);
        const qint64 start = denseRowid(first);
        st.bind(2, start);
        st.bind(3, n);
        if (!runPage(st, rows))
            return false;
        if (qint64(rows.size()) != n || rows.front().rowid != start || rows.back().rowid != denseRowid(first + n - 1)) {
            // Another copy deleted rows meanwhile: count them out the slow way from now on.
            m_dense = false;
            return fetchForward(page);
        }
    } else if (m_baseCount >= 0 && m_baseCount - page * PageSize < page * PageSize) {
        // Nearer the end than the start: count back from the end.
        const qint64 first = page * PageSize;
        const qint64 n = std::min(PageSize, m_baseCount - first);
        if (n <= 0) {
            m_forward[page] = {};
            return true;
        }
        sql::Statement st(m_conn, select + orderClause(true) + QStringLiteral(" LIMIT ?2 OFFSET ?3"));
        bindSource(st);
        st.bind(2, n);
        st.bind(3, m_baseCount - first - n);
        if (!runPage(st, rows))
            return false;
        std::reverse(rows.begin(), rows.end());
    } else {
        sql::Statement st(m_conn, select + orderClause(false) + QStringLiteral(" LIMIT ?2 OFFSET ?3"));
        bindSource(st);
        st.bind(2, PageSize);
        st.bind(3, page * PageSize);
        if (!runPage(st, rows))
            return false;
        fromStart = rows.size() > 0 || page == 0;
    }
    if (fromStart && m_baseCount < 0 && rows.size() < size_t(PageSize))
        m_baseCount = page * PageSize + qint64(rows.size());
    m_forward[page] = std::move(rows);
    trimPages(m_forward, page);
    return true;
}

bool Snapshot::fetchReverse(qint64 page)
{
    if (!beginRead())
        return false;
    const QString select = QStringLiteral("SELECT rowid, *") + fromClause();
    const QString andOrWhere = QStringLiteral(" AND ");
    std::vector<Row> rows;
    if (!m_ordered && m_reverse.count(page - 1) && m_reverse[page - 1].size() == size_t(PageSize)) {
        sql::Statement st(m_conn,
                          select + andOrWhere + QStringLiteral("rowid < ?2") + orderClause(true)
                              + QStringLiteral(" LIMIT ?3"));
        bindSource(st);
        st.bind(2, m_reverse[page - 1].back().rowid);
        st.bind(3, PageSize);
        if (!runPage(st, rows))
            return false;
    } else {
        sql::Statement st(m_conn, select + orderClause(true) + QStringLiteral(" LIMIT ?2 OFFSET ?3"));
        bindSource(st);
        st.bind(2, PageSize);
        st.bind(3, page * PageSize);
        if (!runPage(st, rows))
            return false;
        if (rows.empty() && page > 0) {
            m_reverse[page] = {};
            return true;
        }
    }
    if (m_baseCount < 0 && rows.size() < size_t(PageSize))
        m_baseCount = page * PageSize + qint64(rows.size());
    m_reverse[page] = std::move(rows);
    trimPages(m_reverse, page);
    return true;
}

qint64 Snapshot::denseRowid(qint64 position) const
{
    qint64 rowid = m_lowRowid + position;
    for (const auto& [from, to] : m_denseGaps) {
        if (from <= rowid)
            rowid += to - from + 1;
        else
            break;
    }
    return rowid;
}

std::optional<qint64> Snapshot::densePosition(qint64 rowid) const
{
    if (rowid < m_lowRowid || rowid > m_high)
        return std::nullopt;
    qint64 missing = 0;
    for (const auto& [from, to] : m_denseGaps) {
        if (to < rowid)
            missing += to - from + 1;
        else if (from <= rowid)
            return std::nullopt;
        else
            break;
    }
    return rowid - m_lowRowid - missing;
}

bool Snapshot::numbersKept() const
{
    return !m_ordered && m_source.filterColumn.isEmpty() && m_db->tallies().keepsRowNumbers(m_source.table);
}

bool Snapshot::countWithoutCounting()
{
    if (m_baseCount >= 0)
        return true;
    bool failed = false;
    return beginRead() && countByNumbers(&failed);
}

bool Snapshot::countByNumbers(bool* failed)
{
    *failed = false;
    // Looked at once per snapshot: numbers that do not agree now do not agree a page later.
    if (!numbersKept() || m_numbersLooked)
        return false;
    m_numbersLooked = true;
    int rc = sql::Ok;
    const auto numbers = ReadRowNumbers(m_conn, m_source.table, &rc);
    if (!numbers) {
        if (rc != sql::Ok) {
            *failed = true;
            fail(rc);
        }
        return false;
    }
    // The rows up to the high mark: those added since the refresh stay out of view.
    const qint64 top = std::min(m_high, numbers->high);
    m_lowRowid = numbers->low;
    m_denseGaps.clear();
    qint64 missing = 0;
    for (const auto& [from, to] : numbers->gaps) {
        if (from > top)
            break;
        m_denseGaps.emplace_back(from, std::min(to, top));
        missing += std::min(to, top) - from + 1;
    }
    m_baseCount = top >= numbers->low ? top - numbers->low + 1 - missing : 0;
    m_dense = true;
    return true;
}

void Snapshot::trimPages(std::map<qint64, std::vector<Row>>& pages, qint64 keep)
{
    // A walk through a large table keeps only a window of pages in memory: the page farthest
    // from the one just read goes first, and the first page, where moves come back to, stays.
    constexpr size_t MaxPages = 96;
    while (pages.size() > MaxPages) {
        auto low = std::next(pages.begin());
        auto high = std::prev(pages.end());
        const bool dropHigh = low->first == keep || (high->first != keep && keep - low->first < high->first - keep);
        pages.erase(dropHigh ? high : low);
    }
}

bool Snapshot::ensureBaseCount()
{
    if (m_baseCount >= 0)
        return true;
    if (!beginRead())
        return false;
    // Where the file keeps the table's row numbers, nothing is counted.
    bool failed = false;
    if (countByNumbers(&failed))
        return true;
    if (failed)
        return false;
    // A whole table is counted through its narrowest index, less the rows added since the
    // refresh: counting up to the high mark would walk every row of the table itself, which
    // grows with each column a shop's file carries.
    const QString table = sql::quoteIdentifier(m_source.table);
    sql::Statement st(m_conn,
                      m_source.filterColumn.isEmpty()
                          ? QStringLiteral("SELECT (SELECT count(*) FROM %1) - (SELECT count(*) FROM %1 "
                                           "WHERE rowid > ?%2)")
                                .arg(table)
                                .arg(HighMarkParameter)
                          : QStringLiteral("SELECT count(*)") + fromClause());
    if (!st.isValid()) {
        fail(st.prepareCode());
        return false;
    }
    bindSource(st);
    const int rc = st.step();
    if (rc != sql::Row) {
        fail(rc);
        return false;
    }
    m_baseCount = st.columnInt64(0);
    if (!m_ordered && m_source.filterColumn.isEmpty() && m_baseCount > 0) {
        sql::Statement low(m_conn, QStringLiteral("SELECT min(rowid)") + fromClause());
        if (low.isValid()) {
            bindSource(low);
            if (low.step() == sql::Row) {
                m_lowRowid = low.columnInt64(0);
                m_dense = m_high - m_lowRowid + 1 == m_baseCount;
            }
        }
    }
    return true;
}

std::optional<qint64> Snapshot::count()
{
    if (!ensureBaseCount())
        return std::nullopt;
    return knownCount();
}

qint64 Snapshot::knownCount() const
{
    return m_baseCount + qint64(m_appended.size());
}

std::optional<Row> Snapshot::baseAt(qint64 base)
{
    if (base < 0 || (m_baseCount >= 0 && base >= m_baseCount))
        return std::nullopt;
    const qint64 page = base / PageSize;
    const size_t offset = size_t(base % PageSize);
    if (auto it = m_forward.find(page); it != m_forward.end())
        return offset < it->second.size() ? std::optional<Row>(it->second[offset]) : std::nullopt;
    if (m_baseCount >= 0) {
        const qint64 back = m_baseCount - 1 - base;
        if (auto it = m_reverse.find(back / PageSize);
            it != m_reverse.end() && size_t(back % PageSize) < it->second.size())
            return it->second[size_t(back % PageSize)];
    }
    if (!fetchForward(page))
        return std::nullopt;
    const auto fetched = m_forward.find(page);
    if (fetched != m_forward.end() && offset < fetched->second.size())
        return fetched->second[offset];
    if (m_baseCount < 0 && !ensureBaseCount())
        return std::nullopt;
    return std::nullopt;
}

std::optional<Row> Snapshot::baseFromEnd(qint64 back)
{
    if (back < 0)
        return std::nullopt;
    if (m_baseCount >= 0)
        return baseAt(m_baseCount - 1 - back);
    const qint64 page = back / PageSize;
    const size_t offset = size_t(back % PageSize);
    auto it = m_reverse.find(page);
    if (it == m_reverse.end()) {
        if (!fetchReverse(page))
            return std::nullopt;
        it = m_reverse.find(page);
    }
    if (it != m_reverse.end() && offset < it->second.size())
        return it->second[offset];
    return std::nullopt;
}

QVariantList Snapshot::valuesOf(const Row& row) const
{
    if (row.serial == 0 && row.rowid != 0) {
        if (auto it = m_modified.find(row.rowid); it != m_modified.end())
            return it.value();
    }
    return row.values;
}

std::optional<Row> Snapshot::at(qint64 position)
{
    if (position < 0)
        return std::nullopt;
    if (m_baseCount < 0) {
        if (auto row = baseAt(position))
            return row;
        if (m_baseCount < 0)
            return std::nullopt;
    }
    if (position >= m_baseCount) {
        const qint64 a = position - m_baseCount;
        if (a < qint64(m_appended.size()))
            return m_appended[size_t(a)];
        return std::nullopt;
    }
    return baseAt(position);
}

std::optional<Row> Snapshot::fromEnd(qint64 back)
{
    if (back < 0)
        return std::nullopt;
    if (back < qint64(m_appended.size()))
        return m_appended[m_appended.size() - 1 - size_t(back)];
    if (m_baseCount >= 0)
        return at(knownCount() - 1 - back);
    return baseFromEnd(back - qint64(m_appended.size()));
}

std::optional<qint64> Snapshot::positionByNumber(qint64 rowid)
{
    if (m_ordered || !m_source.filterColumn.isEmpty())
        return std::nullopt;
    if (m_baseCount < 0 && numbersKept() && !ensureBaseCount())
        return std::nullopt;
    if (!m_dense || m_baseCount < 0)
        return std::nullopt;
    return densePosition(rowid);
}

std::optional<qint64> Snapshot::positionOfRowid(qint64 rowid)
{
    if (!beginRead())
        return std::nullopt;
    if (m_ordered)
        return std::nullopt;
    if (const auto position = positionByNumber(rowid))
        return position;
    const QString andOrWhere = QStringLiteral(" AND ");
    sql::Statement st(m_conn,
                      QStringLiteral("SELECT count(*)") + fromClause() + andOrWhere + QStringLiteral("rowid < ?2"));
    if (!st.isValid()) {
        fail(st.prepareCode());
        return std::nullopt;
    }
    bindSource(st);
    st.bind(2, rowid);
    const int rc = st.step();
    if (rc != sql::Row) {
        fail(rc);
        return std::nullopt;
    }
    return st.columnInt64(0);
}

qint64 Snapshot::appendNew()
{
    Row row;
    row.serial = m_nextSerial++;
    for (int i = 0; i < columnCount(); ++i)
        row.values << QVariant();
    m_appended.push_back(row);
    return row.serial;
}

bool Snapshot::removeAppended(qint64 serial)
{
    auto it = std::find_if(m_appended.begin(), m_appended.end(), [&](const Row& r) { return r.serial == serial; });
    if (it == m_appended.end())
        return false;
    m_appended.erase(it);
    return true;
}

Row* Snapshot::appendedBySerial(qint64 serial)
{
    for (Row& r : m_appended) {
        if (r.serial == serial)
            return &r;
    }
    return nullptr;
}

void Snapshot::setRowValues(const Row& row, const QVariantList& values)
{
    if (row.serial != 0) {
        if (Row* r = appendedBySerial(row.serial))
            r->values = values;
        return;
    }
    m_modified.insert(row.rowid, values);
}

std::optional<QVariantList> Snapshot::modifiedValues(qint64 rowid) const
{
    if (auto it = m_modified.find(rowid); it != m_modified.end())
        return it.value();
    return std::nullopt;
}

void Snapshot::restoreModified(qint64 rowid, const std::optional<QVariantList>& values)
{
    if (values)
        m_modified.insert(rowid, *values);
    else
        m_modified.remove(rowid);
}

void Snapshot::removeDeleted(qint64 position)
{
    // Callers make the count known first, so positions map onto the file's rows.
    const qint64 visibleBase = m_baseCount;
    if (position >= visibleBase) {
        const size_t a = size_t(position - visibleBase);
        if (a < m_appended.size())
            m_appended.erase(m_appended.begin() + qint64(a));
        return;
    }
    // The row is gone from the file, so the snapshot's rows are the file's without it: the
    // pages that held it or lie beyond it (counted from either end) are read again as needed,
    // and every other record keeps its place.
    const auto row = baseAt(position);
    // Pages read from here on must see the file after the delete.
    endRead();
    // Its number is a gap now, known here: positions still map onto row numbers.
    if (m_dense && row) {
        const std::pair<qint64, qint64> gap(row->rowid, row->rowid);
        m_denseGaps.insert(std::upper_bound(m_denseGaps.begin(), m_denseGaps.end(), gap), gap);
    }
    const qint64 back = m_baseCount - 1 - position;
    m_forward.erase(m_forward.lower_bound(position / PageSize), m_forward.end());
    m_reverse.erase(m_reverse.lower_bound(back / PageSize), m_reverse.end());
    --m_baseCount;
    if (row)
        m_modified.remove(row->rowid);
}

} // namespace dorva
