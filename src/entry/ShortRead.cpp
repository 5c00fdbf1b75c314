/*
 * Holds a borrowed read connection for one transaction; the destructor ends it and returns the
 * connection.
 */
#include "entry/ShortRead.h"

#include "database/Database.h"
#include "engine/Sql.h"

namespace dorva {

ShortRead::ShortRead(const Database& database, sql::Connection* db)
    : m_database(database)
    , m_db(db)
{
}

ShortRead::~ShortRead()
{
    // After a failed BEGIN there is no transaction to end.
    if (m_open)
        sql::exec(m_db, QStringLiteral("COMMIT"));
    m_database.giveBack(m_db);
}

int ShortRead::begin()
{
    const int rc = sql::exec(m_db, QStringLiteral("BEGIN"));
    m_open = rc == sql::Ok;
    return rc;
}

} // namespace dorva
