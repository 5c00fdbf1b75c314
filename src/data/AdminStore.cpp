/*
 * Creates a shop's SQLite file, opens an existing one, and reads and changes its operators and
 * goods. Opening looks at the first bytes, then lets SQLite open the file, then looks for the
 * tables and last applies the settings; only a file that passes all of this becomes a store, which
 * owns the connection from then on. Statements hold their own failures until they are stepped, and
 * describe() turns SQLite's codes into the operator's words. Before a store exists a problem is
 * handed back as text; afterwards it is kept in m_error beside the returned Result or empty
 * optional.
 */
#include "data/AdminStore.h"

#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace dorva {

namespace {

constexpr int BusyTimeoutMs = 3000;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// An Access (Jet 3/4) or ACE file starts with 00 01 00 00 and the engine's name.
bool isAccessFile(const QByteArray& head)
{
    // Four bytes and the fifteen of the name make 19. The length 4 is given because the literal
    // holds zero bytes, at which a plain C string would end.
    if (head.size() < 19 || !head.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return false;
    const QByteArray name = head.mid(4, 15);
    return name == "Standard Jet DB" || name == "Standard ACE DB";
}

// What is wrong with the file before SQLite looks at it; empty text when it may be opened.
QString headerProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("File database %1 tidak ditemukan.").arg(shown(path));
    if (info.isDir())
        return QStringLiteral("%1 adalah sebuah folder, bukan file database.").arg(shown(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("File database %1 tidak dapat dibaca (%2).").arg(shown(path), file.errorString());
    const QByteArray head = file.read(32);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return {};
    if (isAccessFile(head))
        return QStringLiteral("File %1 adalah database Microsoft Access. Ubah dulu menjadi database SQLite "
                              "sebelum dipakai DORVA.")
            .arg(shown(path));
    // SQLite itself would take an empty file for a new database, so it is refused here.
    if (head.isEmpty())
        return QStringLiteral("File %1 kosong, bukan database SQLite.").arg(shown(path));
    return QStringLiteral("File %1 bukan database SQLite.").arg(shown(path));
}

// The operator's words for what SQLite answered.
QString describe(sqlite3* db, int rc, const QString& path)
{
    // The low byte is the primary code; extended codes carry their detail above it: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("File %1 sedang dikunci oleh program lain. Coba lagi sebentar lagi.").arg(shown(path));
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("File %1 hanya dapat dibaca; perubahan tidak dapat disimpan.").arg(shown(path));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("File %1 rusak atau bukan database SQLite.").arg(shown(path));
    case SQLITE_FULL:
        return QStringLiteral("Disk penuh; file %1 tidak dapat ditulis.").arg(shown(path));
    case SQLITE_CANTOPEN:
        return QStringLiteral("File %1 tidak dapat dibuka.").arg(shown(path));
    default:
        return QStringLiteral("Gagal memakai file %1: %2.")
            .arg(shown(path), db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

// One prepared statement with bound values; finalized when it goes.
class Statement final {
public:
    // A failed prepare leaves m_st null and the code in m_rc; binds then do nothing and step()
    // returns that code.
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr); }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return m_rc == SQLITE_OK; }
    int rc() const { return m_rc; }

    void bind(int index, const QString& text)
    {
        if (!m_st)
            return;
        const QByteArray bytes = text.toUtf8();
        // bytes is gone when this returns, so SQLITE_TRANSIENT has SQLite take its own copy.
        keep(sqlite3_bind_text(m_st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    }
    void bind(int index, qint64 number)
    {
        if (m_st)
            keep(sqlite3_bind_int64(m_st, index, number));
    }

    // SQLITE_ROW, SQLITE_DONE or the failure.
    int step()
    {
        // A failed prepare or bind comes out here and the SQL is not run, so callers need to check
        // only step(). ROW and DONE let a loop go on.
        if (m_rc != SQLITE_OK && m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
            return m_rc;
        m_rc = sqlite3_step(m_st);
        return m_rc;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_st, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_st, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                 sqlite3_column_bytes(m_st, column));
    }

private:
    void keep(int rc)
    {
        if (rc != SQLITE_OK && m_rc == SQLITE_OK)
            m_rc = rc;
    }

    sqlite3_stmt* m_st = nullptr;
    int m_rc = SQLITE_OK;
};

// The four tables must be there; a name differing only in capitals is the same table.
QString tablesProblem(sqlite3* db, const QString& path)
{
    QStringList missing;
    for (const QString& table : schema::tableNames()) {
        Statement st(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
        st.bind(1, table);
        // No row means the table is not there and the search goes on, so that the message names
        // all that are missing; any other failure ends it at once.
        const int rc = st.step();
        if (rc == SQLITE_DONE)
            missing << table;
        else if (rc != SQLITE_ROW)
            return describe(db, rc, path);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("File %1 tidak memiliki tabel %2.").arg(shown(path), missing.join(QStringLiteral(", ")));
}

// The shop's settings for every connection: wait for another copy of the program rather
// than fail at once, and a written row survives a power cut.
int applySettings(sqlite3* db, bool forWriting)
{
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // A read-only connection leaves the journal mode alone, since switching it writes to the file.
    const char* sql = forWriting ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;" : "PRAGMA synchronous=FULL;";
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

} // namespace

AdminStore::AdminStore(QString path, sqlite3* db)
    : m_path(std::move(path))
    , m_db(db)
{
}

AdminStore::~AdminStore()
{
    sqlite3_close_v2(m_db);
}

QString AdminStore::create(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link, so one whose target is gone shows only through isSymLink().
    if (info.exists() || info.isSymLink())
        return QStringLiteral("File %1 sudah ada; init tidak menimpa file yang ada.").arg(shown(path));

    // The file is made here, exclusively, so that a file appearing meanwhile is not taken
    // over; SQLite then fills the empty file without ever being asked to create one.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // NewOnly fails for a file that came after the first look as well as for a folder that
            // cannot be written; looking again tells them apart.
            if (QFileInfo::exists(path))
                return QStringLiteral("File %1 sudah ada; init tidak menimpa file yang ada.").arg(shown(path));
            return QStringLiteral("File %1 tidak dapat dibuat (%2).").arg(shown(path), file.errorString());
        }
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The settings come before the schema, as the journal mode cannot be switched to WAL inside a
    // transaction.
    if (rc == SQLITE_OK)
        rc = applySettings(db, true);
    if (rc == SQLITE_OK) {
        const QByteArray sql = "BEGIN IMMEDIATE;\n" + schema::freshSchemaSql().toUtf8() + "COMMIT;\n";
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The message is built before the close, which ends the connection it is read from.
        const QString message = QStringLiteral("Database baru %1 tidak dapat dibuat: %2")
                                    .arg(shown(path), describe(db, rc, path));
        sqlite3_close_v2(db);
        // Only reached once the exclusive open above succeeded, so what is removed was made by
        // this call.
        removeWithCompanions(path);
        return message;
    }
    rc = sqlite3_close(db);
    if (rc != SQLITE_OK)
        return describe(nullptr, rc, path);
    return {};
}

QString AdminStore::checkFile(const QString& path)
{
    QString error;
    const auto store = open(path, false, &error);
    return store ? QString() : error;
}

std::unique_ptr<AdminStore> AdminStore::open(const QString& path, bool forWriting, QString* error)
{
    QString problem = headerProblem(path);
    if (!problem.isEmpty()) {
        *error = problem;
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags = forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // For a file it may not write, SQLite can open read-only although READWRITE was asked. Caught
    // here, it fails at opening instead of at the first change.
    if (rc == SQLITE_OK && forWriting && sqlite3_db_readonly(db, "main") == 1)
        rc = SQLITE_READONLY;
    // SQLite usually hands back a handle even when opening fails: it holds the message and still
    // has to be closed.
    if (rc != SQLITE_OK) {
        *error = describe(db, rc, path);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The tables are looked at before the settings are applied: switching to WAL writes
    // into the file, and a file that is not the shop's is left exactly as it was.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    problem = tablesProblem(db, path);
    if (problem.isEmpty()) {
        rc = applySettings(db, forWriting);
        if (rc != SQLITE_OK)
            problem = describe(db, rc, path);
    }
    if (!problem.isEmpty()) {
        *error = problem;
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<AdminStore>(new AdminStore(path, db));
}

// A failure replaces m_error and success leaves it, which is why callers that roll back after a
// failed COMMIT save the text first.
bool AdminStore::exec(const char* sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        m_error = describe(m_db, rc, m_path);
    return rc == SQLITE_OK;
}

void AdminStore::fail(const QString& what)
{
    m_error = what;
}

// Reads the connection's latest error, so it must be called before any further SQLite call, a
// ROLLBACK included.
void AdminStore::failFromDb(const QString& what)
{
    m_error = what.isEmpty() ? describe(m_db, sqlite3_errcode(m_db), m_path)
                             : what + QLatin1Char(' ') + describe(m_db, sqlite3_errcode(m_db), m_path);
}

// An empty optional is a failed lookup, not a missing name. BINARY overrides any collation of the
// column: "Budi" and "budi" are two operators.
std::optional<bool> AdminStore::hasOperator(const QString& name)
{
    Statement st(m_db, "SELECT 1 FROM Operator WHERE Username = ?1 COLLATE BINARY LIMIT 1");
    st.bind(1, name);
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        failFromDb({});
        return std::nullopt;
    }
    return rc == SQLITE_ROW;
}

std::optional<QStringList> AdminStore::operatorNames()
{
    Statement st(m_db, "SELECT Username FROM Operator WHERE Username IS NOT NULL ORDER BY Username COLLATE BINARY");
    QStringList names;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        names << st.text(0);
    if (rc != SQLITE_DONE) {
        failFromDb({});
        return std::nullopt;
    }
    return names;
}

AdminStore::Result AdminStore::addOperator(const QString& name, const QString& passwordHash)
{
    // The check and the insert in one write transaction: a file made by hand may have no
    // key on Username, and two operators of one name would make the login ambiguous.
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    // IMMEDIATE has held the write lock since before this look, so no other connection can add the
    // name ahead of the insert.
    const auto exists = hasOperator(name);
    if (!exists || *exists) {
        exec("ROLLBACK");
        return exists ? Result::Exists : Result::Failed;
    }
    Statement st(m_db, "INSERT INTO Operator (Username, Password) VALUES (?1, ?2)");
    st.bind(1, name);
    st.bind(2, passwordHash);
    if (st.step() != SQLITE_DONE) {
        failFromDb(QStringLiteral("Operator tidak dapat ditambahkan."));
        exec("ROLLBACK");
        return Result::Failed;
    }
    if (!exec("COMMIT")) {
        // A COMMIT refused because the file is busy leaves the transaction open, so it is rolled
        // back; the text is saved because a failing ROLLBACK would replace it.
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    return Result::Done;
}

AdminStore::Result AdminStore::setOperatorPassword(const QString& name, const QString& passwordHash)
{
    Statement st(m_db, "UPDATE Operator SET Password = ?2 WHERE Username = ?1 COLLATE BINARY");
    st.bind(1, name);
    st.bind(2, passwordHash);
    if (st.step() != SQLITE_DONE) {
        failFromDb(QStringLiteral("Password tidak dapat diganti."));
        return Result::Failed;
    }
    // Counts the rows matched, so setting the same hash again is still Done; 0 means nobody has
    // that exact name.
    return sqlite3_changes(m_db) > 0 ? Result::Done : Result::Missing;
}

// Each row with that exact name goes, so a file holding it twice loses both.
AdminStore::Result AdminStore::removeOperator(const QString& name)
{
    Statement st(m_db, "DELETE FROM Operator WHERE Username = ?1 COLLATE BINARY");
    st.bind(1, name);
    if (st.step() != SQLITE_DONE) {
        failFromDb(QStringLiteral("Operator tidak dapat dihapus."));
        return Result::Failed;
    }
    return sqlite3_changes(m_db) > 0 ? Result::Done : Result::Missing;
}

// Fills an empty goods table in one transaction: all of the list or none of it. With goods already
// there nothing is written, and their number goes to existing, which may be null. An empty list
// gives Done.
AdminStore::Result AdminStore::addGoodsIntoEmpty(const QList<Goods>& goods, qint64* existing)
{
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    {
        Statement count(m_db, "SELECT COUNT(*) FROM Barang");
        if (count.step() != SQLITE_ROW) {
            failFromDb({});
            exec("ROLLBACK");
            return Result::Failed;
        }
        if (count.integer(0) > 0) {
            if (existing)
                *existing = count.integer(0);
            exec("ROLLBACK");
            return Result::NotEmpty;
        }
    }
    for (const Goods& g : goods) {
        Statement st(m_db, "INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES (?1, ?2, ?3, ?4)");
        st.bind(1, g.code);
        st.bind(2, g.name);
        st.bind(3, g.price);
        st.bind(4, g.stock);
        // A failure at the third item takes the first two back as well; the message names the item
        // that failed.
        if (st.step() != SQLITE_DONE) {
            failFromDb(QStringLiteral("Barang %1 tidak dapat ditulis.").arg(g.code));
            exec("ROLLBACK");
            return Result::Failed;
        }
    }
    if (!exec("COMMIT")) {
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace dorva
