#pragma once

#include <QByteArray>
#include <QString>

namespace dorva {

// Whole databases on a server, one for each shop of its own: the test run's fixtures, the
// benchmark and the stress program copy a fresh shop into one and drop it afterwards.
// server: the server in libpq's words, without a dbname. Each returns empty text when done,
// otherwise what went wrong.

// The server's words for one database on it.
QString ServerDatabase(const QString& server, const QString& name);

// A fresh, empty database of this name (one left over by an earlier run goes first).
QString CreateServerDatabase(const QString& server, const QString& name);
// The database gone, with every connection still open to it.
QString DropServerDatabase(const QString& server, const QString& name);

// DORVA.conf beside the shop's DORVA.mdb path, naming the database; comment is its first line.
QString WriteServerSetting(const QString& databasePath, const QString& conninfo, const QByteArray& comment);

// The shop made as a file at path moved into the database: copied, the file removed, and
// DORVA.conf written, so everything that opens path from now on works on the server.
QString MoveShopToServer(const QString& path, const QString& conninfo, const QByteArray& comment);

} // namespace dorva
