#pragma once

#include "engine/ServerSetting.h"

#include <QString>

#include <optional>

namespace dorva {

// Where the shop's data is: the DORVA.mdb file at a path, or, when a DORVA.conf stands in the
// shop folder beside where that file would be, the server and database it names. The value is
// made once, where the program, dorva-admin, a test or the benchmark learns which shop it
// serves (the settings file is read and checked then), and handed down from there to every
// window, data source, report, code hold and command; nothing below works it out again from
// a path.
class ShopDatabase final {
public:
    // No shop named yet.
    ShopDatabase() = default;

    // The shop's database at this path (relative paths are taken from the working folder
    // now). A file of another name than DORVA.mdb stays a file.
    static ShopDatabase at(const QString& path);

    // The shop the program serves, named once at start-up. Until it is named, the DORVA.mdb of
    // the working folder as it stands at each call.
    static ShopDatabase program();
    static void nameProgram(const ShopDatabase& shop);

    // The same database, named in messages by another path to the same file (the working
    // folder's "DORVA.mdb" for a shop folder that is the working folder).
    ShopDatabase namedAs(const QString& path) const;

    bool isNamed() const { return !m_path.isEmpty(); }
    // The shop's DORVA.mdb path as it was named ("DORVA.mdb" in the working folder), for
    // messages that name the file as the shop gave it.
    QString path() const { return m_given; }
    // The same made absolute when it was named: the database's identity in the program, also
    // when the settings file beside it names a server.
    QString absolutePath() const { return m_path; }
    bool onServer() const { return m_server.has_value(); }
    // The server the settings file names (its problem set when the file is refused); only
    // when onServer().
    const ServerSetting& server() const { return *m_server; }
    // The database as messages name it: the file, or "dorva di server ...".
    QString name() const { return onServer() ? m_server->name : m_path; }

    bool operator==(const ShopDatabase& other) const
    {
        return m_path == other.m_path && onServer() == other.onServer()
            && (!onServer() || m_server->conninfo == other.m_server->conninfo);
    }

private:
    QString m_given;
    QString m_path;
    std::optional<ServerSetting> m_server;
};

} // namespace dorva
