/*
 * Makes and drops whole PostgreSQL databases, and turns a shop kept in a file into one kept on a
 * server. Making and dropping go through a short-lived connection to the server's maintenance
 * database. The move sets the file aside, copies it, removes it and only then writes the setting
 * file, so a failed copy leaves no setting behind.
 */
#include "admin/store/ServerShop.h"

#include "admin/store/ShopCopy.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"

#include <QFile>

#include <memory>

namespace dorva {

namespace {

// The server's own database, where databases are made and dropped.
std::unique_ptr<sql::Connection> maintenance(const QString& server, QString* error)
{
    // PostgreSQL does not drop the database a connection is working in, so the work is done from
    // another one.
    auto admin = connectToServer(serverSettingOf(ServerDatabase(server, QStringLiteral("postgres"))), error);
    // "does not exist, skipping" is no news here.
    if (admin)
        admin->exec(QStringLiteral("SET client_min_messages = warning"));
    return admin;
}

} // namespace

QString ServerDatabase(const QString& server, const QString& name)
{
    // The name goes in unquoted, so it must hold no spaces.
    return server + QStringLiteral(" dbname=") + name;
}

QString CreateServerDatabase(const QString& server, const QString& name)
{
    QString error;
    auto admin = maintenance(server, &error);
    if (!admin)
        return error;
    // The result is not looked at: if the old database is still there, the CREATE fails and its
    // message is returned. The two are sent separately because PostgreSQL takes neither inside a
    // transaction block.
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sql::quoteIdentifier(name)));
    if (admin->exec(QStringLiteral("CREATE DATABASE %1").arg(sql::quoteIdentifier(name))) != sql::Ok)
        return QStringLiteral("Database %1 tidak dapat dibuat: %2").arg(name, admin->errorMessage());
    return {};
}

QString DropServerDatabase(const QString& server, const QString& name)
{
    QString error;
    auto admin = maintenance(server, &error);
    if (!admin)
        return error;
    if (admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sql::quoteIdentifier(name)))
        != sql::Ok)
        return admin->errorMessage();
    return {};
}

QString WriteServerSetting(const QString& databasePath, const QString& conninfo, const QByteArray& comment)
{
    QFile conf(serverSettingFile(databasePath));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("File %1 tidak dapat ditulis.").arg(conf.fileName());
    conf.write("# " + comment + "\npostgresql = " + conninfo.toUtf8() + "\n");
    // QFile buffers what is written, so a full disk may show only at the flush.
    return conf.flush() ? QString() : QStringLiteral("File %1 tidak dapat ditulis.").arg(conf.fileName());
}

QString MoveShopToServer(const QString& path, const QString& conninfo, const QByteArray& comment)
{
    // The file stays aside until the copy is done, then goes: nothing opens it for the shop.
    const QString aside = path + QStringLiteral(".made");
    // QFile::rename does not overwrite, so a leftover of this name would stop the move.
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return QStringLiteral("File %1 tidak dapat dipindahkan.").arg(path);
    const ShopCopyResult copied = CopyShop(aside, conninfo);
    if (!copied.error.isEmpty())
        return copied.error;
    // The empty ending is the file itself, the others SQLite's companions to it. CopyShop has
    // closed its connections by now.
    for (const char* end : {"", "-wal", "-shm"})
        QFile::remove(aside + QLatin1String(end));
    return WriteServerSetting(path, conninfo, comment);
}

} // namespace dorva
