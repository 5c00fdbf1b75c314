/*
 * Turns rows queued by add() into multi-row INSERT statements that write() sends under a
 * savepoint. The caller adds rows until full() says so, calls write(), repeats, and writes once
 * more for the remainder. A full batch and a single row have prepared statements; other sizes get
 * one when needed. When a batch is refused, the single-row statement tries its rows in turn until
 * one fails.
 */
#include "admin/store/ImportBatch.h"

#include <algorithm>

namespace dorva {

namespace {

// Well under what either engine takes in one statement.
constexpr int MostValues = 8000;

} // namespace

// The initializers run in the header's order: insertText() needs m_table and m_columns, and
// m_whole needs m_rows. With 40 columns a batch is 8000 / 40 = 200 rows; with 10 it would be 800
// and is held to 256.
ImportBatch::ImportBatch(sql::Connection* db, const QString& table, const QStringList& columns)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
    , m_rows(std::max(1, std::min(MostRows, MostValues / std::max(1, int(columns.size())))))
    , m_whole(db, insertText(m_rows))
    , m_one(std::make_unique<sql::Statement>(db, insertText(1)))
{
}

bool ImportBatch::isValid() const
{
    return m_whole.isValid() && m_one->isValid();
}

// Placeholders are numbered through the whole statement: two rows of two columns give
// (?1,?2),(?3,?4), matching the flat order of m_values.
QString ImportBatch::insertText(int rows) const
{
    QStringList quoted;
    for (const QString& c : m_columns)
        quoted << sql::quoteIdentifier(c);
    QStringList tuples;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        QStringList marks;
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            marks << QStringLiteral("?%1").arg(++n);
        tuples << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(sql::quoteIdentifier(m_table), quoted.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
}

void ImportBatch::add(qint64 line, QVariantList values)
{
    m_lines.push_back(line);
    // The values join one flat list, so each row must bring exactly one value per column.
    m_values.append(std::move(values));
}

bool ImportBatch::write()
{
    if (m_lines.empty())
        return true;
    const int rows = int(m_lines.size());
    const auto done = [&] {
        m_lines.clear();
        m_values.clear();
        return true;
    };
    // A last batch shorter than the others has a statement of its own.
    sql::Statement shorter;
    sql::Statement* st = &m_whole;
    if (rows < m_rows) {
        if (rows == 1) {
            st = m_one.get();
        } else {
            shorter = sql::Statement(m_db, insertText(rows));
            if (!shorter.isValid()) {
                m_reason = m_db->errorMessage();
                return false;
            }
            st = &shorter;
        }
    }
    if (sql::exec(m_db, QStringLiteral("SAVEPOINT dorva_impor")) != sql::Ok) {
        m_reason = m_db->errorMessage();
        return false;
    }
    st->reset();
    st->bindAll(m_values);
    if (st->step() == sql::Done) {
        st->reset();
        if (sql::exec(m_db, QStringLiteral("RELEASE SAVEPOINT dorva_impor")) != sql::Ok) {
            m_reason = m_db->errorMessage();
            return false;
        }
        return done();
    }
    // Taken now, before the rollback can replace the connection's message.
    m_reason = m_db->errorMessage();
    st->reset();
    // Undone to the batch's start, then row by row to find the one refused.
    if (sql::exec(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT dorva_impor")) != sql::Ok)
        return false;
    const qsizetype width = m_columns.size();
    for (int r = 0; r < rows; ++r) {
        m_one->reset();
        // With three columns, row 2 takes the values from 6 to 8.
        m_one->bindAll(m_values.mid(r * width, width));
        if (m_one->step() != sql::Done) {
            m_refused = m_lines[size_t(r)];
            m_reason = m_db->errorMessage();
            m_one->reset();
            return false;
        }
    }
    m_one->reset();
    // Every row alone was taken: what the database refused was the batch itself.
    return false;
}

void ImportBatch::finish()
{
    m_whole.reset();
    m_one->reset();
}

} // namespace dorva
