#pragma once

// The shop's database on a PostgreSQL server, through libpq.

#include "engine/Sql.h"

#include <QString>

#include <memory>

namespace dorva::sql {

// A connection to the server that conninfo names (a libpq connection string, URI or
// "service=..."). Null with *code and *problem set when the server cannot be reached or
// refuses the login.
std::unique_ptr<Connection> connectServer(const QString& conninfo, int* code, QString* problem);

// How many round trips to a server, and connections to one, this thread has made so far (a
// statement sent and answered is one; a connection made or made again is one): what the
// benchmark prints beside each action on a server. Those made ahead on a thread of their own
// are not the window's.
struct ServerTraffic {
    qint64 roundTrips = 0;
    qint64 connections = 0;
};
ServerTraffic serverTraffic();

// "dorva di server 192.168.1.10:5432": the database and server conninfo names, for messages.
QString serverName(const QString& conninfo);

// Whether the text names a password itself (which never belongs in a shop's settings).
bool namesPassword(const QString& conninfo);

// The key of the one lock every write on the server takes first: writes wait for each
// other exactly as they do on the file.
constexpr int WriterLockClass = 0x444f5256; // "DORV"
constexpr int WriterLockObject = 1;

} // namespace dorva::sql
