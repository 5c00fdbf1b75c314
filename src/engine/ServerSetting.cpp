/*
 * Turns a DORVA.conf, or a connection string given directly, into a ServerSetting, and opens the
 * connection it names. Both ways of making a setting put a refusal in its problem text and leave
 * conninfo empty. connectToServer looks at problem first, so a refused setting ends there with its
 * own message and no connection is tried.
 */
#include "engine/ServerSetting.h"

#include "engine/postgres/Postgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dorva {

QString serverSettingFile(const QString& databasePath)
{
    // Only the folder of the path counts and the database need not exist: /toko/DORVA.mdb gives
    // /toko/DORVA.conf.
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("DORVA.conf"));
}

std::unique_ptr<sql::Connection> connectToServer(const ServerSetting& setting, QString* error)
{
    if (!setting.problem.isEmpty()) {
        *error = setting.problem;
        return nullptr;
    }
    int code = sql::Ok;
    QString problem;
    auto c = sql::connectServer(setting.conninfo, &code, &problem);
    if (!c) {
        // A setting made by serverSettingOf has no file, so the hint to look at one is left out of
        // the messages.
        const QString look = setting.file.isEmpty() ? QString() : QStringLiteral(", atau periksa %1").arg(setting.file);
        if (code == sql::NotFound)
            *error = QStringLiteral("Database %1 belum ada. Minta pengurus server membuatnya (createdb)%2.")
                         .arg(setting.name, look);
        else if (code == sql::Auth)
            *error = QStringLiteral("Login ke database %1 ditolak: %2. Periksa ~/.pgpass%3.")
                         .arg(setting.name, problem, look);
        else
            *error = QStringLiteral("Server database %1 tidak bisa dihubungi: %2. Periksa jaringan dan servernya%3.")
                         .arg(setting.name, problem, look);
        return nullptr;
    }
    c->setBusyTimeout(sql::busyTimeoutMs());
    return c;
}

ServerSetting serverSettingOf(const QString& conninfo)
{
    ServerSetting s;
    s.name = sql::serverName(conninfo);
    if (sql::namesPassword(conninfo))
        s.problem = QStringLiteral("Kata sandi server tidak boleh ditulis di perintah; simpan di ~/.pgpass.");
    else
        s.conninfo = conninfo;
    return s;
}

std::optional<ServerSetting> readServerSetting(const QString& settingsFile)
{
    ServerSetting s;
    s.file = settingsFile;
    QFile f(s.file);
    // A missing file gives nothing at all, while one that exists but cannot be opened gives a
    // setting with a problem, so callers can tell the two apart.
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        s.problem = QStringLiteral("File pengaturan %1 tidak bisa dibaca. Periksa hak akses file.").arg(s.file);
        return s;
    }
    QString conninfo;
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(f.readLine(qint64(64) * 1024)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        // Without a '=' eq is -1 and left(-1) is the whole line, so a bare "postgresql" would pass
        // the key comparison; the eq test refuses it.
        if (eq < 0 || key.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) != 0) {
            s.problem = QStringLiteral("File pengaturan %1 baris %2 tidak dikenal: \"%3\". Yang dikenal hanya "
                                       "\"postgresql = ...\".")
                            .arg(s.file)
                            .arg(lineNo)
                            .arg(line.left(80));
            return s;
        }
        // Only the first '=' splits the line: "postgresql = host=a dbname=b" leaves "host=a
        // dbname=b". A later postgresql line replaces an earlier one, even with an empty value.
        conninfo = line.mid(eq + 1).trimmed();
    }
    if (conninfo.isEmpty()) {
        s.problem =
            QStringLiteral("File pengaturan %1 tidak menyebut server database (\"postgresql = ...\").").arg(s.file);
        return s;
    }
    // Set before the password check, so a setting refused there still carries its name.
    s.name = sql::serverName(conninfo);
    if (sql::namesPassword(conninfo)) {
        s.problem = QStringLiteral("File pengaturan %1 memuat kata sandi server. Hapus kata sandi dari file itu dan "
                                   "simpan di ~/.pgpass pengguna komputer kasir.")
                        .arg(s.file);
        return s;
    }
    s.conninfo = conninfo;
    return s;
}

} // namespace dorva
