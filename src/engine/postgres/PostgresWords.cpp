/*
 * Puts what libpq reports into the terms the rest of the program uses. codeOfState turns an
 * SQLSTATE into a result code, and messageOf takes such a code to decide which SQLite-style
 * message to build from the error's fields. serverName and namesPassword both read a connection
 * text through parse, which leaves the syntax to libpq, and free the options themselves.
 */
#include "engine/postgres/PostgresWords.h"

#include "engine/postgres/Postgres.h"

#include <QRegularExpression>

#include <cstring>

namespace dorva::sql {

namespace pg {

namespace {

// A field the server did not send becomes an empty string.
QString field(const PGresult* r, int code)
{
    const char* v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

// Options of conninfo as libpq reads it (a string, a URI or a service), or nullptr.
PQconninfoOption* parse(const QString& conninfo)
{
    // libpq allocates the error text, so it is freed here even though it is not used. The caller
    // frees the options with PQconninfoFree.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (error)
        PQfreemem(error);
    return options;
}

} // namespace

// Full states are compared before the prefixes of their class, or the prefix would swallow them:
// 23505 gives ConstraintUnique, while 23503 falls through to "23" and gives Constraint.
int codeOfState(const char* state)
{
    if (!state)
        return sql::IoErr; // no answer from the server at all
    const QByteArray s(state);
    if (s == "40001" || s == "40P01" || s == "55P03" || s == "57014" || s == "55006")
        return sql::Busy;
    if (s == "23505")
        return sql::ConstraintUnique;
    if (s == "23502")
        return sql::ConstraintNotNull;
    if (s == "23514" || s.startsWith("22"))
        return sql::ConstraintCheck;
    if (s.startsWith("23"))
        return sql::Constraint;
    if (s == "53100")
        return sql::Full;
    // 53100 has already returned Full, so this takes the rest of its class.
    if (s.startsWith("53"))
        return sql::NoMem;
    if (s.startsWith("08") || s.startsWith("57P"))
        return sql::IoErr;
    if (s.startsWith("28"))
        return sql::Auth;
    if (s == "42501" || s == "25006")
        return sql::ReadOnly;
    return sql::Error;
}

// The server's reasons for a refused key or empty field in SQLite's own shape
// ("UNIQUE constraint failed: Barang.KodeBarang"), which the windows read the column from.
QString messageOf(const PGresult* r, int code)
{
    const QString table = field(r, PG_DIAG_TABLE_NAME);
    if (code == sql::ConstraintUnique) {
        // From "Key ("KodeBarang")=(A1) already exists." this captures KodeBarang. For a key of
        // several columns it captures the first only, as it stops at a comma, a quote or a
        // bracket. Without a match the message ends after the dot.
        static thread_local const QRegularExpression key(QStringLiteral("Key \\(\"?([^)\",]+)"));
        const auto m = key.match(field(r, PG_DIAG_MESSAGE_DETAIL));
        return QStringLiteral("UNIQUE constraint failed: %1.%2").arg(table, m.hasMatch() ? m.captured(1) : QString());
    }
    if (code == sql::ConstraintNotNull)
        return QStringLiteral("NOT NULL constraint failed: %1.%2").arg(table, field(r, PG_DIAG_COLUMN_NAME));
    return field(r, PG_DIAG_MESSAGE_PRIMARY);
}

} // namespace pg

QString serverName(const QString& conninfo)
{
    QString db, host, port;
    if (PQconninfoOption* options = pg::parse(conninfo)) {
        // The array ends at an entry without a keyword; options the text leaves out have no value.
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val)
                continue;
            const QByteArray k(o->keyword);
            if (k == "dbname")
                db = QString::fromUtf8(o->val);
            else if (k == "host" || (k == "hostaddr" && host.isEmpty()))
                host = QString::fromUtf8(o->val);
            else if (k == "port")
                port = QString::fromUtf8(o->val);
            else if (k == "service" && db.isEmpty())
                db = QStringLiteral("layanan ") + QString::fromUtf8(o->val);
        }
        PQconninfoFree(options);
    }
    // The defaults are filled in after the loop, so "service=toko" gives "layanan toko di server
    // localhost", and text that cannot be parsed gives "(bawaan) di server localhost".
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    if (!port.isEmpty())
        host += QLatin1Char(':') + port;
    if (db.isEmpty())
        db = QStringLiteral("(bawaan)");
    return QStringLiteral("%1 di server %2").arg(db, host);
}

bool namesPassword(const QString& conninfo)
{
    bool found = false;
    if (PQconninfoOption* options = pg::parse(conninfo)) {
        // An empty password does not count as one. Going through the parser also finds a password
        // written inside a URI.
        for (PQconninfoOption* o = options; o->keyword; ++o)
            found = found || (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val);
        PQconninfoFree(options);
    }
    return found;
}

} // namespace dorva::sql
