/*
 * Builds a shop database for one test and gives the test a way to fill, query and lock it. A
 * database starts as an SQLite file written by a script; on a server run, moveToServer() then
 * copies the shop's file into a new database and opens m_server. From that moment serverFor()
 * sends each call for that name to m_server, while calls for other names open the file anew.
 * Outside tryExec(), a refused statement ends the test program through qFatal. The destructor
 * gives back locks, working folder and server databases, in that order.
 */
#include "Fixture.h"

#include "admin/store/ServerShop.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"

#include <QDir>
#include <QtTest>

#include <sqlite3.h>

namespace dorva::test {

namespace {

// Creates the file when it does not exist, so a query on a mistyped name meets an empty database,
// not a failed open. The caller closes the connection.
sqlite3* openFile(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        qFatal("fixture: cannot open %s", qPrintable(path));
    }
    // A lock held by another connection is waited for up to five seconds before the statement
    // fails as busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// SQLite numbers parameters from 1 while the list counts from 0, hence i + 1. Kinds other than
// null, double and the two integer types go in as text, so a bool arrives as the word true or
// false.
void bindAll(sqlite3_stmt* st, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; t is gone at the end
            // of this branch, before the statement is stepped.
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

// The kind follows the value stored in this row, not the column's declared type, so one column may
// give a number in one row and a text in the next.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    }
}

QString serverBase()
{
    return qEnvironmentVariable("DORVA_TEST_PG");
}

std::unique_ptr<sql::Connection> connectOrDie(const QString& conninfo)
{
    int code = 0;
    QString problem;
    auto c = sql::connectServer(conninfo, &code, &problem);
    if (!c)
        qFatal("fixture: no server (%s): %s", qPrintable(conninfo), qPrintable(problem));
    return c;
}

// A database of the test's own on the run's server, in the server's words.
QString newDatabase(const char* kind, QStringList* made)
{
    // Shared by all kinds and fixtures of the process, and joined with the process id so that test
    // programs running side by side do not collide: if process 4711 makes a "t" and then an "e",
    // they are dorva_t_4711_1 and dorva_e_4711_2.
    static int count = 0;
    const QString name =
        QStringLiteral("dorva_%1_%2_%3").arg(QLatin1String(kind)).arg(QCoreApplication::applicationPid()).arg(++count);
    if (const QString error = CreateServerDatabase(serverBase(), name); !error.isEmpty())
        qFatal("fixture: %s", qPrintable(error));
    *made << name;
    return ServerDatabase(serverBase(), name);
}

} // namespace

bool Fixture::serverRun()
{
    return qEnvironmentVariable("DORVA_TEST_ENGINE") == QLatin1String("postgresql");
}

bool Fixture::serverFor(const QString& name) const
{
    // m_server stays null until the copy is done, so before that even DORVA.mdb is treated as a
    // file.
    return m_server && name.compare(QLatin1String("DORVA.mdb"), Qt::CaseInsensitive) == 0;
}

void Fixture::moveToServer(const QString& name)
{
    // The make functions call this for whatever name they were given; on a file run, or for
    // another name, the finished file is left as it is.
    if (!serverRun() || name.compare(QLatin1String("DORVA.mdb"), Qt::CaseInsensitive) != 0)
        return;
    if (serverBase().isEmpty())
        qFatal("fixture: DORVA_TEST_ENGINE=postgresql needs DORVA_TEST_PG (scripts/test starts a server)");
    m_conninfo = newDatabase("t", &m_databases);
    if (const QString error = MoveShopToServer(path(name), m_conninfo, "the shop's database for this test");
        !error.isEmpty())
        qFatal("fixture: %s", qPrintable(error));
    // Opened only after the copy has succeeded, because serverFor() answers true from here on.
    m_server = connectOrDie(m_conninfo);
    // The shop entered already is named again, now on the server.
    if (!m_oldCwd.isEmpty())
        ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
}

QString Fixture::emptyDatabase()
{
    // Successive calls give kosong1.mdb, kosong2.mdb and so on.
    if (!serverRun())
        return path(QStringLiteral("kosong%1.mdb").arg(++m_emptyFiles));
    return newDatabase("e", &m_databases);
}

Fixture::Fixture()
{
    if (!m_dir.isValid())
        qFatal("fixture: no temporary folder");
}

Fixture::~Fixture()
{
    // A held lock has its own connection, which must be closed before the folder or the server
    // database under it goes away.
    unlock();
    if (!m_oldCwd.isEmpty()) {
        // The old folder is restored while the temporary one still exists: m_dir is a member, so
        // it removes its folder only after this body has run.
        QDir::setCurrent(m_oldCwd);
        ShopDatabase::nameProgram({});
    }
    m_server.reset();
    // Connections the program still keeps to them are ended by the server.
    for (const QString& name : std::as_const(m_databases))
        DropServerDatabase(serverBase(), name);
}

QString Fixture::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString Fixture::makeFresh(const QString& name)
{
    execScriptOnFile(schema::freshSchemaSql(), name);
    moveToServer(name);
    return path(name);
}

QString Fixture::makeCurrent(const QString& name)
{
    execScriptOnFile(schema::freshSchemaSql() + FreshFileAdditionsSql(), name);
    moveToServer(name);
    // The copy to the server takes the shop's tables; what a shop made now carries beyond
    // them for the till is added there as dorva-admin upgrade adds it.
    if (serverFor(name)) {
        QStringList added;
        if (const QString error = UpgradeFile(ShopDatabase::at(path(name)), &added); !error.isEmpty())
            qFatal("fixture: %s", qPrintable(error));
    }
    return path(name);
}

QString Fixture::makeHandMade(const QString& name)
{
    // In the file SQLite goes by type affinity: the length in VARCHAR(3) is not enforced,
    // HargaBarang as TEXT stores a price bound as the double 5000 as the text 5000.0, and KodeJual
    // without a type keeps a value as it was bound.
    execScriptOnFile(QStringLiteral("CREATE TABLE Operator (Username VARCHAR(25), Password VARCHAR(25), Catatan TEXT);"
                                    "CREATE TABLE Barang (KodeBarang CHAR(7), NamaBarang VARCHAR(50), HargaBarang TEXT,"
                                    " Stok VARCHAR(3), Lokasi TEXT);"
                                    "CREATE TABLE Penjualan (KodeJual, TotalBayar FLOAT, Kasir TEXT);"
                                    "CREATE TABLE DetailPenjualan (KodeJual TEXT, KodeBarang TEXT, Qty DOUBLE,"
                                    " Total CURRENCY, Catatan TEXT);"),
                     name);
    moveToServer(name);
    return path(name);
}

void Fixture::execScript(const QString& sql, const QString& name)
{
    if (serverFor(name)) {
        if (m_server->exec(sql) != SQLITE_OK)
            qFatal("fixture: %s", qPrintable(m_server->errorMessage()));
        return;
    }
    execScriptOnFile(sql, name);
}

// Goes to the file whatever serverFor() says, since the make functions need the file written
// before it is copied.
void Fixture::execScriptOnFile(const QString& sql, const QString& name)
{
    sqlite3* db = openFile(path(name));
    char* err = nullptr;
    // Stops at the first statement that fails.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        sqlite3_close(db);
        qFatal("fixture: %s", qPrintable(msg));
    }
    sqlite3_close(db);
}

// The whole result is collected before returning, so no statement stays open that could hold a
// lock against the code under test.
QList<QVariantList> Fixture::rows(const QString& sql, const QVariantList& values, const QString& name)
{
    if (serverFor(name)) {
        sql::Statement st(m_server.get(), sql);
        st.bindAll(values);
        QList<QVariantList> out;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.column(i);
            out << row;
        }
        // The loop ends on an error as well as after the last row; only the code tells them apart,
        // so a result cut short is never returned.
        if (rc != SQLITE_DONE)
            qFatal("fixture: %s (%s)", qPrintable(m_server->errorMessage()), qPrintable(sql));
        return out;
    }
    // Each call on a file has a connection of its own, so a temporary table or a transaction left
    // open ends with the call. On the server the calls share m_server.
    sqlite3* db = openFile(path(name));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        qFatal("fixture: %s", qPrintable(msg));
    }
    bindAll(st, values);
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << columnValue(st, i);
        out << row;
    }
    // Copied before the connection closes, as the message belongs to it.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        qFatal("fixture: %s", qPrintable(msg));
    return out;
}

QStringList Fixture::columns(const QString& table, const QString& name)
{
    if (serverFor(name)) {
        int rc = SQLITE_OK;
        return m_server->tableColumns(table, &rc);
    }
    QStringList names;
    for (const QVariantList& row :
         rows(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}, name))
        names << row.value(0).toString();
    return names;
}

QString Fixture::tryExec(const QString& sql, const QVariantList& values, const QString& name)
{
    if (serverFor(name)) {
        sql::Statement st(m_server.get(), sql);
        if (!st.isValid())
            return m_server->errorMessage();
        st.bindAll(values);
        int rc;
        // Rows are stepped over unread: an error may still come after the first of them, and only
        // SQLITE_DONE means the statement was carried out.
        while ((rc = st.step()) == SQLITE_ROW) { }
        return rc == SQLITE_DONE ? QString() : m_server->errorMessage();
    }
    sqlite3* db = openFile(path(name));
    sqlite3_stmt* st = nullptr;
    QString error;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        bindAll(st, values);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Also reached when the prepare failed; st is null then, which sqlite3_finalize accepts.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return error;
}

void Fixture::exec(const QString& sql, const QVariantList& values, const QString& name)
{
    rows(sql, values, name);
}

QVariant Fixture::scalar(const QString& sql, const QVariantList& values, const QString& name)
{
    const auto r = rows(sql, values, name);
    // For a file, no row and a stored NULL both give an invalid QVariant, so a test that must tell
    // them apart uses rows().
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

void Fixture::addOperator(const QString& user, const QVariant& storedPassword)
{
    // An operator of the tests is an owner where the file has roles: it may do all it always could.
    addOperator(user, storedPassword, QStringLiteral("pemilik"));
}

void Fixture::addOperator(const QString& user, const QVariant& storedPassword, const QString& role)
{
    // Without the column, as in the file makeHandMade() writes, the role is silently left out.
    if (columns(QStringLiteral("Operator")).contains(QStringLiteral("Peran")))
        exec(QStringLiteral("INSERT INTO Operator (Username, Password, Peran) VALUES (?, ?, ?)"),
             {user, storedPassword, role});
    else
        exec(QStringLiteral("INSERT INTO Operator (Username, Password) VALUES (?, ?)"), {user, storedPassword});
}

void Fixture::addGoods(const QString& code, const QString& name, double price, double stock)
{
    exec(QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES (?, ?, ?, ?)"),
         {code, name, price, stock});
}

void Fixture::addSale(const QString& code, double total)
{
    exec(QStringLiteral("INSERT INTO Penjualan (KodeJual, TotalBayar) VALUES (?, ?)"), {code, total});
}

void Fixture::addLine(const QString& saleCode, const QString& goodsCode, double qty, double total)
{
    // Nothing here adjusts the goods' stock or the sale's TotalBayar; a test that needs them to
    // agree sets them itself.
    exec(QStringLiteral("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES (?, ?, ?, ?)"),
         {saleCode, goodsCode, qty, total});
}

void Fixture::enter()
{
    // Only the first call remembers the folder. A second would record the temporary one, and the
    // destructor would return to a folder about to be removed.
    if (m_oldCwd.isEmpty())
        m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    // The shop the program serves is named as the program names it at start-up: the working
    // folder's DORVA.mdb, or the server beside it.
    ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
}

void Fixture::lock(const QString& name)
{
    // A fixture holds one lock at a time: locking a second name releases the first.
    unlock();
    if (serverFor(name)) {
        // The lock every write on the server takes first, held as another till would.
        m_serverLocker = connectOrDie(m_conninfo);
        if (m_serverLocker->exec(QStringLiteral("BEGIN IMMEDIATE")) != SQLITE_OK)
            qFatal("fixture: cannot lock %s", qPrintable(m_conninfo));
        return;
    }
    m_locker = openFile(path(name));
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement.
    // With a rollback journal it shuts out readers too, so rows() on this file would fail after
    // its wait; in WAL mode reading goes on.
    if (sqlite3_exec(m_locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("fixture: cannot lock %s", qPrintable(name));
}

// Does nothing when no lock is held, and leaves both lockers null, so lock() and the destructor
// call it without asking.
void Fixture::unlock()
{
    if (m_serverLocker) {
        m_serverLocker->exec(QStringLiteral("ROLLBACK"));
        m_serverLocker.reset();
    }
    if (!m_locker)
        return;
    sqlite3_exec(m_locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_locker);
    m_locker = nullptr;
}

} // namespace dorva::test
