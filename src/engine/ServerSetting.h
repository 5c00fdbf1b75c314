#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

// A shop whose tills share a database server names it once, in DORVA.conf in the shop
// folder beside where DORVA.mdb would be:
//
//     postgresql = host=192.168.1.10 dbname=dorva user=kasir
//
// in libpq's own words (a connection string, a postgresql:// address or "service=..." from
// pg_service.conf). The server's password never stands in it: libpq takes it from the
// operator's ~/.pgpass, or the server trusts the till by its own rules.
struct ServerSetting {
    QString conninfo; // empty when the file is refused
    QString file; // the settings file's path
    QString name; // "dorva di server 192.168.1.10", for messages
    QString problem; // why the file cannot be used, in the operator's words
};

// The server a settings file names; nothing when there is no such file. The one place that
// reads a DORVA.conf: the shop's database is named from it once (ShopDatabase::at).
std::optional<ServerSetting> readServerSetting(const QString& settingsFile);
// A server named directly, in libpq's words.
ServerSetting serverSettingOf(const QString& conninfo);

// A connection to the server the setting names, waiting for other writers as long as the
// program's busy timeout; null with *error in the operator's words (the server and the
// database named, and what to look at) when it cannot be had.
std::unique_ptr<sql::Connection> connectToServer(const ServerSetting& setting, QString* error);

// The settings file's name in a shop folder.
QString serverSettingFile(const QString& databasePath);

} // namespace dorva
