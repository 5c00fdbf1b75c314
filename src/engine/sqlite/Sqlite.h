#pragma once

// What only the embedded file has: its log beside it and the SQLite handle itself.

#include <QString>

#include <sqlite3.h>

namespace dorva::sql {

// The -wal and -shm beside the file, as SQLite names them.
QString walPath(const QString& path);
QString shmPath(const QString& path);

// Removes the -wal (only when empty) and the -shm of the file, the ones named, when no
// connection of any process holds the file: checked and done under an exclusive lock on the
// file itself, which every connection that reads through the log would hold a share of.
// Returns false, and leaves everything, when the file is in use or cannot be locked.
bool removeUnusedLog(const QString& path, bool wal, bool shm);

// Whether an SQLite failure is the disk running out of room.
bool isDiskFull(sqlite3* db, int code);

} // namespace dorva::sql
