#pragma once

// The SQLite handle itself, for the engine and for the tests and tools that look at a file
// directly. Nothing above the engine includes this; the rooms above use SqliteFile.h.

#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QString>

#include <cstddef>
#include <memory>

#include <sqlite3.h>

namespace dorva::sql {

// A connection over an open SQLite handle, which it closes when deleted, unless borrowed.
std::unique_ptr<Connection> wrapSqlite(sqlite3* db);
std::unique_ptr<Connection> borrowSqlite(sqlite3* db);
// The SQLite handle under a connection to a file; null on a server (and for null).
sqlite3* sqliteHandle(const Connection* db);

// The same as the forms on a Connection, on a file's own handle.
int exec(sqlite3* db, const QString& text);
QString describeError(sqlite3* db, int code, const QString& path);
inline QString describeError(std::nullptr_t, int code, const QString& path)
{
    return describeError(static_cast<Connection*>(nullptr), code, path);
}

// Whether an SQLite failure is the disk running out of room.
bool isDiskFull(sqlite3* db, int code);

} // namespace dorva::sql
