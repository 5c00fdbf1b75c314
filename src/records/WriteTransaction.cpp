/*
 * Holds one write on a database open, from construction until commit or rollback. The constructor
 * begins the transaction and marks it active only when every check has passed; after an early
 * return commit gives false and rollback does nothing. The depth kept in the database object
 * refuses a second transaction while one is open, and the undo steps kept there are run when the
 * write is given up.
 */
#include "records/DataSource.h"

#include "database/Database.h"
#include "database/Schema.h"
#include "engine/Failure.h"
#include "engine/Sql.h"

namespace dorva {

WriteTransaction::WriteTransaction(DataSource& anyOfTheFile)
{
    if (!anyOfTheFile.ensureOpen())
        return;
    m_db = anyOfTheFile.m_db;
    if (m_db->m_txDepth > 0) {
        reportFailure(QStringLiteral("Penulisan sebelumnya ke %1 belum selesai.").arg(m_db->where()));
        m_db.reset();
        return;
    }
    m_db->renewWriter();
    const int rc = sql::exec(m_db->writer(), QStringLiteral("BEGIN IMMEDIATE"));
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(m_db->writer(), rc, m_db->name()) + QLatin1Char(' ')
                      + QLatin1String(schema::NotSaved));
        m_db.reset();
        return;
    }
    // Asked after BEGIN IMMEDIATE, which in SQLite takes the write lock at once: no other
    // connection can then commit a change between this check and the writes that follow.
    if (const QString changed = m_db->changedSinceOpened(); !changed.isEmpty()) {
        sql::exec(m_db->writer(), QStringLiteral("ROLLBACK"));
        reportFailure(changed);
        m_db.reset();
        return;
    }
    m_db->m_txDepth = 1;
    m_active = true;
    m_failuresBefore = failuresReported();
}

WriteTransaction::~WriteTransaction()
{
    rollback();
}

bool WriteTransaction::commit()
{
    if (!m_active)
        return false;
    // The operator was told something failed on the way (a read the write relied on): the
    // write then reaches nothing, so that a failure told is always a write not made.
    if (failuresReported() != m_failuresBefore) {
        rollback();
        return false;
    }
    const int rc = sql::exec(m_db->writer(), QStringLiteral("COMMIT"));
    if (rc != sql::Ok) {
        // Told as not saved only when it is known that nothing was written.
        reportFailure(m_db->writer()->outcomeKnown()
                          ? sql::describeError(m_db->writer(), rc, m_db->name()) + QLatin1Char(' ')
                              + QLatin1String(schema::NotSaved)
                          : QStringLiteral("Belum bisa dipastikan apakah data sudah tersimpan di %1: %2. Jangan "
                                           "ulangi dulu; penulisan berikutnya memeriksanya lebih dulu.")
                                .arg(m_db->name(), m_db->writer()->errorMessage()));
        // The transaction still counts as active here, so rollback does its full work: it frees
        // the depth for the next write and runs the undo steps.
        rollback();
        return false;
    }
    m_db->m_txDepth = 0;
    m_db->m_undo.clear();
    m_active = false;
    return true;
}

void WriteTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    sql::exec(m_db->writer(), QStringLiteral("ROLLBACK"));
    m_db->m_txDepth = 0;
    // Taken out of the database object first, so a step that touches that list cannot disturb the
    // loop. The steps run newest first, each finding the state its own change left.
    auto undo = std::move(m_db->m_undo);
    m_db->m_undo.clear();
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
}

} // namespace dorva
