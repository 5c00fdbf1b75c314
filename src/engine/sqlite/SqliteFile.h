#pragma once

// What only the embedded file has, in words that name no engine, for the rooms above: opening
// the file, its log beside it, the hooks the program's writer sets on it, a whole copy of it,
// its first bytes. Everything here works on a connection to a file (sql::Engine::Sqlite).

#include "engine/Sql.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dorva::sql {

// The -wal and -shm beside the file, as SQLite names them.
QString walPath(const QString& path);
QString shmPath(const QString& path);

// Removes the -wal (only when empty) and the -shm of the file, the ones named, when no
// connection of any process holds the file: checked and done under an exclusive lock on the
// file itself, which every connection that reads through the log would hold a share of.
// Returns false, and leaves everything, when the file is in use or cannot be locked.
bool removeUnusedLog(const QString& path, bool wal, bool shm);

// How a file is opened. It is never made: an absent file is a CantOpen.
struct FileOpening {
    // For reading and writing, or for reading only.
    bool write = true;
    // Named by a "file:" address with mode=rw or mode=ro, rather than by the path as it is.
    bool address = false;
    // Used by one thread at a time: the connection takes no lock of its own around each call.
    bool oneThread = false;
    // Every failure told with its extended code (ConstraintUnique, not only Constraint).
    bool extendedCodes = false;
};

// A connection to the file at path, with the outcome in *code. Given also when the opening
// failed (then only to read its error message and close it); null only when the engine could
// not even make a handle.
std::unique_ptr<Connection> openFile(const QString& path, const FileOpening& how, int* code);
// Closes the file now and tells the outcome (Busy while a statement of it is still open, and
// the file then stays open until the program ends).
int closeFile(std::unique_ptr<Connection> file);
// Whether the file could be opened only for reading (its rights, or the disk's).
bool isReadOnly(Connection* file);

// Called after every commit on the connection, with the length of the log in pages; what it
// returns is the commit's outcome (Ok). Replaces the engine's own checkpoint after a commit.
void setCommitHook(Connection* file, std::function<int(int pages)> hook);
// Called while a statement of the connection waits for a lock, with the number of times it was
// called before for that wait; true waits again (the handler has slept meanwhile), false gives
// up with Busy. Replaces the busy timeout.
void setBusyHandler(Connection* file, std::function<bool(int count)> wait);
// Moves the whole log into the file and makes the next write start it over from its beginning,
// waiting through whileBusy for the readers and the writer in the log instead of the
// connection's own handler, which then holds again.
int checkpointRestart(Connection* file, const std::function<bool(int count)>& whileBusy);

// The whole of from's database into to's, in one step. A writer on to's file (a till selling on
// the file being restored) is waited for as long as a statement waits (busyTimeoutMs()).
int copyDatabase(Connection* to, Connection* from);

// The first bytes of the file (fewer when it is shorter), read through the engine's own
// handle; nothing when it cannot be read.
std::optional<QByteArray> readFileHead(const QString& path, int bytes);

// Sleeps for ms milliseconds, as the engine waits between its own attempts.
void sleepMs(int ms);

} // namespace dorva::sql
