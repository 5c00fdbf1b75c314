#include "admin/store/AdminStore.h"

#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/sqlite/SqliteFile.h"

#include <QFile>
#include <QFileInfo>

namespace dorva {

namespace {

// A statement's first step, or why it could not be prepared.
int step(sql::Statement& st)
{
    return st.isValid() ? st.step() : st.prepareCode();
}

// The shop's settings for every connection: wait for another copy of the program rather
// than fail at once, and a written row survives a power cut.
int applySettings(sql::Connection* db)
{
    db->setBusyTimeout(Database::busyTimeoutMs());
    return db->exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"));
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

} // namespace

AdminStore::AdminStore(QString path, QString name, sql::Connection* db)
    : m_path(std::move(path))
    , m_name(std::move(name))
    , m_db(db)
{
}

AdminStore::~AdminStore()
{
    delete m_db;
}

bool AdminStore::databaseThere(const ShopDatabase& shop)
{
    const QFileInfo info(shop.path());
    return shop.onServer() || info.exists() || info.isSymLink();
}

bool AdminStore::onServer() const
{
    return m_db->engine() == sql::Engine::Postgres;
}

bool AdminStore::fileOnly(const QString& command)
{
    if (!onServer())
        return true;
    fail(QStringLiteral("Perintah %1 hanya untuk file DORVA.mdb; database %2 dikelola dengan alat server "
                        "(pg_dump, pg_restore).")
             .arg(command, m_name));
    return false;
}

namespace {

// The tables on a server: one database of the shop's, made by the server's owner.
QString createOnServer(const ServerSetting& server)
{
    QString problem;
    auto db = connectToServer(server, &problem);
    if (!db)
        return problem;
    for (const QString& table : schema::tableNames()) {
        int rc = sql::Ok;
        if (!db->tableColumns(table, &rc).isEmpty())
            return QStringLiteral("Database %1 sudah memiliki tabel %2; init tidak menimpa data yang ada.")
                .arg(server.name, table);
        if (rc != sql::Ok)
            return sql::describeError(db.get(), rc, server.name);
    }
    int rc = db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (rc == sql::Ok)
        rc = db->exec(schema::serverSchemaSql());
    if (rc == sql::Ok)
        rc = db->exec(QStringLiteral("COMMIT"));
    if (rc != sql::Ok) {
        QString message =
            QStringLiteral("Database baru tidak dapat dibuat. ") + sql::describeError(db.get(), rc, server.name);
        db->exec(QStringLiteral("ROLLBACK"));
        return message;
    }
    return {};
}

} // namespace

QString AdminStore::create(const QString& path)
{
    return create(ShopDatabase::at(path));
}

QString AdminStore::create(const ShopDatabase& shop)
{
    const QString& path = shop.path();
    if (shop.onServer())
        return createOnServer(shop.server());
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return QStringLiteral("File %1 sudah ada; init tidak menimpa file yang ada.").arg(path);

    // The file is made here, exclusively, so that a file appearing meanwhile is not taken
    // over; SQLite then fills the empty file without ever being asked to create one.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                return QStringLiteral("File %1 sudah ada; init tidak menimpa file yang ada.").arg(path);
            return QStringLiteral("File %1 tidak dapat dibuat (%2).").arg(path, file.errorString());
        }
    }

    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> db = sql::openFile(path, {}, &rc);
    if (rc == sql::Ok)
        rc = applySettings(db.get());
    if (rc == sql::Ok) {
        // The four tables, then all that dorva-admin upgrade adds to an older file.
        const QString script = QStringLiteral("BEGIN IMMEDIATE;\n") + schema::freshSchemaSql() + FreshFileAdditionsSql()
            + QStringLiteral("COMMIT;\n");
        rc = db->exec(script);
    }
    if (rc != sql::Ok) {
        QString message = QStringLiteral("Database baru tidak dapat dibuat. ") + sql::describeError(db.get(), rc, path);
        // Removed while still open, then closed.
        removeWithCompanions(path);
        return message;
    }
    rc = sql::closeFile(std::move(db));
    if (rc != sql::Ok)
        return sql::describeError(nullptr, rc, path);
    return {};
}

std::unique_ptr<AdminStore> AdminStore::open(const QString& path, QString* error)
{
    return open(ShopDatabase::at(path), error);
}

std::unique_ptr<AdminStore> AdminStore::open(const ShopDatabase& shop, QString* error)
{
    const QString& path = shop.path();
    // The same open rules as the program's own: an existing SQLite file, writable, with
    // the four tables.
    *error = Database::checkFile(shop);
    if (!error->isEmpty())
        return nullptr;
    if (shop.onServer()) {
        const ServerSetting* server = &shop.server();
        auto c = connectToServer(*server, error);
        if (!c)
            return nullptr;
        return std::unique_ptr<AdminStore>(new AdminStore(path, server->name, c.release()));
    }
    int rc = sql::Ok;
    std::unique_ptr<sql::Connection> db = sql::openFile(path, {}, &rc);
    if (rc == sql::Ok && sql::isReadOnly(db.get()))
        rc = sql::ReadOnly;
    if (rc == sql::Ok)
        rc = applySettings(db.get());
    if (rc != sql::Ok) {
        *error = sql::describeError(db.get(), rc, path);
        return nullptr;
    }
    return std::unique_ptr<AdminStore>(new AdminStore(path, path, db.release()));
}

bool AdminStore::exec(const char* statement)
{
    const int rc = m_db->exec(QString::fromUtf8(statement));
    if (rc != sql::Ok)
        m_error = sql::describeError(m_db, rc, m_name);
    return rc == sql::Ok;
}

void AdminStore::fail(const QString& what)
{
    m_error = what;
}

void AdminStore::failFromDb(const QString& what)
{
    m_error = what.isEmpty() ? sql::describeError(m_db, m_db->errorCode(), m_name)
                             : what + QLatin1Char(' ') + sql::describeError(m_db, m_db->errorCode(), m_name);
}

std::optional<bool> AdminStore::hasOperator(const QString& name)
{
    sql::Statement st(m_db, QStringLiteral("SELECT 1 FROM Operator WHERE Username = ?1 COLLATE BINARY LIMIT 1"));
    st.bind(1, name);
    const int rc = step(st);
    if (rc != sql::Row && rc != sql::Done) {
        failFromDb({});
        return std::nullopt;
    }
    return rc == sql::Row;
}

std::optional<QStringList> AdminStore::operatorNames()
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT Username FROM Operator WHERE Username IS NOT NULL"
                                     " ORDER BY Username COLLATE BINARY"));
    QStringList names;
    int rc;
    while ((rc = step(st)) == sql::Row)
        names << st.column(0).toString();
    if (rc != sql::Done) {
        failFromDb({});
        return std::nullopt;
    }
    return names;
}

std::optional<bool> AdminStore::hasRoles()
{
    int rc = sql::Ok;
    const QStringList columns = m_db->tableColumns(QLatin1String(schema::Operator), &rc);
    if (rc != sql::Ok) {
        failFromDb({});
        return std::nullopt;
    }
    for (qsizetype i = schema::columnsOf(schema::Operator).size(); i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String(schema::OperatorRole), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QList<QPair<QString, QString>>> AdminStore::operatorsWithRoles()
{
    const auto roles = hasRoles();
    if (!roles)
        return std::nullopt;
    sql::Statement st(m_db,
                      *roles ? QStringLiteral("SELECT Username, Peran FROM Operator WHERE Username IS NOT NULL"
                                              " ORDER BY Username COLLATE BINARY")
                             : QStringLiteral("SELECT Username, '' FROM Operator WHERE Username IS NOT NULL"
                                              " ORDER BY Username COLLATE BINARY"));
    QList<QPair<QString, QString>> operators;
    int rc;
    while ((rc = step(st)) == sql::Row)
        operators << qMakePair(st.column(0).toString(), st.column(1).toString());
    if (rc != sql::Done) {
        failFromDb({});
        return std::nullopt;
    }
    return operators;
}

bool AdminStore::record(const QString& kind, const QString& detail)
{
    const auto kept = HasHistory(m_db);
    if (!kept) {
        failFromDb(QStringLiteral("Riwayat tidak dapat dibaca."));
        return false;
    }
    if (!*kept)
        return true;
    const int rc = AppendHistory(m_db, {kind, QLatin1String(history::AdminTool), {}, detail, {}, {}});
    if (rc != sql::Ok) {
        m_error = QStringLiteral("Riwayat tidak dapat ditulis. ") + sql::describeError(m_db, rc, m_name);
        return false;
    }
    return true;
}

AdminStore::Result AdminStore::addOperator(const QString& name, const QString& passwordHash, const QString& role)
{
    // The check and the insert in one write transaction: a file made by hand may have no
    // key on Username, and two operators of one name would make the login ambiguous.
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    const auto exists = hasOperator(name);
    if (!exists || *exists) {
        exec("ROLLBACK");
        return exists ? Result::Exists : Result::Failed;
    }
    const auto roles = hasRoles();
    if (!roles) {
        exec("ROLLBACK");
        return Result::Failed;
    }
    sql::Statement st(m_db,
                      *roles ? QStringLiteral("INSERT INTO Operator (Username, Password, Peran) VALUES (?1, ?2, ?3)")
                             : QStringLiteral("INSERT INTO Operator (Username, Password) VALUES (?1, ?2)"));
    st.bind(1, name);
    st.bind(2, passwordHash);
    if (*roles)
        st.bind(3, role);
    if (step(st) != sql::Done) {
        failFromDb(QStringLiteral("Operator tidak dapat ditambahkan."));
        exec("ROLLBACK");
        return Result::Failed;
    }
    if (!record(QLatin1String(history::OperatorChanged),
                *roles ? QStringLiteral("Operator %1 ditambahkan sebagai %2").arg(name, role)
                       : QStringLiteral("Operator %1 ditambahkan").arg(name))) {
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    if (!exec("COMMIT")) {
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    return Result::Done;
}

AdminStore::Result AdminStore::changeOperator(const QString& name, const QString& passwordHash)
{
    const bool removing = passwordHash.isNull();
    // The change and its record in one transaction.
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    sql::Statement st(m_db,
                      removing
                          ? QStringLiteral("DELETE FROM Operator WHERE Username = ?1 COLLATE BINARY")
                          : QStringLiteral("UPDATE Operator SET Password = ?2 WHERE Username = ?1 COLLATE BINARY"));
    st.bind(1, name);
    if (!removing)
        st.bind(2, passwordHash);
    if (step(st) != sql::Done) {
        failFromDb(removing ? QStringLiteral("Operator tidak dapat dihapus.")
                            : QStringLiteral("Password tidak dapat diganti."));
        exec("ROLLBACK");
        return Result::Failed;
    }
    if (m_db->changes() == 0) {
        exec("ROLLBACK");
        return Result::Missing;
    }
    bool ok = true;
    // A new password, or no operator any more: the name's wait after wrong passwords ends.
    int rc = sql::Ok;
    if (!m_db->tableColumns(QLatin1String(schema::FailedLogins), &rc).isEmpty()) {
        sql::Statement clear(m_db, QStringLiteral("DELETE FROM GagalLogin WHERE Username = ?1"));
        clear.bind(1, name);
        ok = step(clear) == sql::Done;
        if (!ok)
            failFromDb({});
    } else if (rc != sql::Ok) {
        failFromDb({});
        ok = false;
    }
    ok = ok
        && record(QLatin1String(history::OperatorChanged),
                  removing ? QStringLiteral("Operator %1 dihapus").arg(name)
                           : QStringLiteral("Password operator %1 diganti").arg(name));
    if (!ok || !exec("COMMIT")) {
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    return Result::Done;
}

AdminStore::Result AdminStore::setOperatorPassword(const QString& name, const QString& passwordHash)
{
    return changeOperator(name, passwordHash.isNull() ? QStringLiteral("") : passwordHash);
}

AdminStore::Result AdminStore::removeOperator(const QString& name)
{
    return changeOperator(name, QString());
}

AdminStore::Result AdminStore::addGoodsIntoEmpty(const QList<Goods>& goods, qint64* existing)
{
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    {
        sql::Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM Barang"));
        if (step(count) != sql::Row) {
            failFromDb({});
            exec("ROLLBACK");
            return Result::Failed;
        }
        if (count.columnInt64(0) > 0) {
            if (existing)
                *existing = count.columnInt64(0);
            exec("ROLLBACK");
            return Result::NotEmpty;
        }
    }
    for (const Goods& g : goods) {
        sql::Statement st(m_db,
                          QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok)"
                                         " VALUES (?1, ?2, ?3, ?4)"));
        st.bind(1, g.code);
        st.bind(2, g.name);
        st.bind(3, g.price);
        st.bind(4, g.stock);
        if (step(st) != sql::Done) {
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
