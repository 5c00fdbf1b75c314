#pragma once

#include <QString>

namespace dorva {

namespace sql {
class Connection;
}

class Database;

// One short read on a read connection of its own, ended however the reading ends, and the
// connection given back for the next one: what a report or a lookup of the till reads in.
class ShortRead final {
public:
    ShortRead(const Database& database, sql::Connection* db);
    ~ShortRead();
    ShortRead(const ShortRead&) = delete;
    ShortRead& operator=(const ShortRead&) = delete;

    // BEGIN: every statement after it sees one state of the database. The result code.
    int begin();

private:
    const Database& m_database;
    sql::Connection* m_db;
    bool m_open = false;
};

} // namespace dorva
