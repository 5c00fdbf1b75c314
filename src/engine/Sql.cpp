/*
 * Holds what both engines share: preparing statements on a Connection, turning stored values into
 * QVariants, and turning result codes into the operator's words. A Statement keeps its prepare
 * code instead of reporting it, so callers must see isValid() before they bind, step or read a
 * column, which use the implementation unchecked. Error codes are sorted by their low byte, and
 * the connection's engine decides whether the words speak of a file or a server.
 */
#include "engine/Sql.h"

#include "engine/sqlite/Sqlite.h"

namespace dorva::sql {

Statement::Statement(Connection* db, const QString& text)
{
    if (!db) {
        // A null connection leaves the statement invalid with Misuse, just as exec() below answers
        // for one.
        m_prepareCode = sql::Misuse;
        return;
    }
    m_impl = db->prepare(text, &m_prepareCode);
}

void Statement::bindAll(const QVariantList& values, int first)
{
    // Parameters count from 1 while the list counts from 0: with first = 3, two values go to ?3
    // and ?4.
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values[i]);
}

QVariant Statement::column(int index) const
{
    switch (m_impl->type(index)) {
    case ValueType::Null: return {};
    case ValueType::Integer: return QVariant(qlonglong(m_impl->int64(index)));
    case ValueType::Float: return QVariant(m_impl->real(index));
    // The bytes are copied here, and by textValue below, because the view lasts only until the
    // next step.
    case ValueType::Blob: return m_impl->text(index).toByteArray();
    case ValueType::Text: break;
    }
    return textValue(m_impl->text(index));
}

QVariant textValue(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    // Registered once, before the first such value exists: every reading of it as text
    // (toString, a report, a grid) shows its UTF-8 reading.
    static const bool registered = QMetaType::registerConverter<StoredText, QString>(&StoredText::shown);
    Q_UNUSED(registered);
    return QVariant::fromValue(StoredText{bytes.toByteArray()});
}

std::optional<QByteArray> storedTextBytes(const QVariant& value)
{
    // The exact type is compared, not whether a conversion exists, so an ordinary QString or a
    // blob gives nothing.
    if (value.metaType() != QMetaType::fromType<StoredText>())
        return std::nullopt;
    return value.value<StoredText>().bytes;
}

namespace {
int g_busyTimeoutMs = 3000;
}

void setBusyTimeoutMs(int ms)
{
    // Only stores the number and touches no open connection; connectToServer hands it to each
    // connection it makes.
    g_busyTimeoutMs = ms;
}

int busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int exec(Connection* db, const QString& text)
{
    return db ? db->exec(text) : sql::Misuse;
}

bool isDiskFull(Connection* db, int code)
{
    // Extended codes keep their kind in the low byte, so this holds for plain Full and for its
    // extended forms.
    if ((code & 0xff) == sql::Full)
        return true;
    sqlite3* file = sqliteHandle(db);
    // With no SQLite handle to ask, any other code counts as not full.
    return file && isDiskFull(file, code);
}

namespace {

QString diskFullText(const QString& file)
{
    return QStringLiteral("Disk penuh: file database %1 tidak bisa ditulis. Kosongkan sebagian isi "
                          "disk, lalu coba lagi.")
        .arg(file);
}

// On a server the name is "database X di server Y"; the words fit a server, not a file.
QString describeServerError(Connection* db, int code, const QString& name)
{
    const QString native = db ? db->errorMessage() : QString();
    // The mask folds extended codes into their kind: IoErrShortRead is 522, and 522 & 0xff is 10,
    // IoErr.
    switch (code & 0xff) {
    case sql::Busy:
    case sql::Locked:
        return QStringLiteral("Database %1 sedang dikunci oleh program lain. Tunggu sebentar, lalu coba lagi.")
            .arg(name);
    case sql::ReadOnly:
        return QStringLiteral("Database %1 tidak bisa ditulis: login ini tidak punya hak menulis (%2).")
            .arg(name, native);
    case sql::Full:
        return QStringLiteral("Disk penuh: database %1 tidak bisa ditulis. Minta pengurus server mengosongkan "
                              "sebagian isi disk, lalu coba lagi.")
            .arg(name);
    case sql::CantOpen:
    case sql::IoErr:
        return QStringLiteral("Server database %1 tidak bisa dihubungi (%2). Periksa jaringan dan servernya, "
                              "lalu coba lagi.")
            .arg(name, native);
    case sql::Auth:
    case sql::Perm: return QStringLiteral("Login ke database %1 ditolak (%2).").arg(name, native);
    default: return QStringLiteral("Operasi pada database %1 gagal: %2").arg(name, native);
    }
}

} // namespace

QString describeError(Connection* db, int code, const QString& path)
{
    // A null connection falls through to the file's wording, with the engine's own message left
    // empty.
    if (db && db->engine() == Engine::Postgres)
        return describeServerError(db, code, path);
    const QString& file = path;
    const QString native = db ? db->errorMessage() : QString();
    switch (code & 0xff) {
    case sql::Busy:
    case sql::Locked:
        return QStringLiteral("File database %1 sedang dikunci oleh program lain. "
                              "Tunggu sebentar, lalu coba lagi.")
            .arg(file);
    case sql::ReadOnly:
        return QStringLiteral("File database %1 tidak bisa ditulis (hanya-baca). "
                              "Periksa hak akses file dan foldernya.")
            .arg(file);
    case sql::Full: return diskFullText(file);
    case sql::Corrupt:
    case sql::NotADb: return QStringLiteral("File %1 rusak atau bukan database SQLite.").arg(file);
    case sql::CantOpen: return QStringLiteral("File database %1 tidak bisa dibuka.").arg(file);
    case sql::IoErr:
        // The unmasked code is passed on, so the check can still tell which I/O error it was.
        if (isDiskFull(db, code))
            return diskFullText(file);
        return QStringLiteral("Gagal membaca atau menulis file database %1 (%2).").arg(file, native);
    // Constraint failures end here too: ConstraintUnique is 2067, its low byte 19 has no case, and
    // the engine's message carries the detail.
    default: return QStringLiteral("Operasi pada file database %1 gagal: %2").arg(file, native);
    }
}

} // namespace dorva::sql
