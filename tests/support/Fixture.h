#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace dorva::sql {
class Connection;
}

namespace dorva::test {

// A shop folder of its own for one test: DORVA.mdb files made the way the program makes
// them, or the way a shop might with the sqlite3 tool, and a second connection to read the
// file back or to lock it.
//
// With DORVA_TEST_ENGINE=postgresql (and DORVA_TEST_PG naming the test run's server), the
// shop's DORVA.mdb is made on the server instead: the file is made as always, copied into a
// database of the fixture's own, and a DORVA.conf in the folder names that database. From
// then on every read, write and lock of DORVA.mdb here goes to the server. Files of other
// names stay files.
class Fixture final {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name = QStringLiteral("DORVA.mdb")) const;

    // A fresh database with the four tables, keys and index, as dorva-admin init made it
    // before sales were dated: what most tests run on.
    QString makeFresh(const QString& name = QStringLiteral("DORVA.mdb"));
    // A fresh database as dorva-admin init makes it now: the four tables, then the date and
    // operator of each sale and the purchase tables.
    QString makeCurrent(const QString& name = QStringLiteral("DORVA.mdb"));
    // A database made by hand: other declared types, an extra column after the known ones
    // in every table, no keys and no index.
    QString makeHandMade(const QString& name = QStringLiteral("DORVA.mdb"));
    // Runs SQL text (several statements allowed) on a file.
    void execScript(const QString& sql, const QString& name = QStringLiteral("DORVA.mdb"));
    // One statement with bound values.
    void exec(const QString& sql, const QVariantList& values = {}, const QString& name = QStringLiteral("DORVA.mdb"));
    // The same, without stopping the test when the database refuses it: the refusal's text
    // (empty when it was carried out).
    QString tryExec(const QString& sql, const QVariantList& values = {},
                    const QString& name = QStringLiteral("DORVA.mdb"));
    QVariant scalar(const QString& sql, const QVariantList& values = {},
                    const QString& name = QStringLiteral("DORVA.mdb"));
    // The table's column names in order, on the file or the server.
    QStringList columns(const QString& table, const QString& name = QStringLiteral("DORVA.mdb"));
    // All rows of a query, each row's values in order.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {},
                             const QString& name = QStringLiteral("DORVA.mdb"));

    void addOperator(const QString& user, const QVariant& storedPassword);
    // With a role ("pemilik", "kasir"), where the file has the column.
    void addOperator(const QString& user, const QVariant& storedPassword, const QString& role);
    void addGoods(const QString& code, const QString& name, double price, double stock);
    void addSale(const QString& code, double total);
    void addLine(const QString& saleCode, const QString& goodsCode, double qty, double total);

    // Makes the shop folder the working folder for the rest of the test.
    void enter();

    // Whether this run puts the shop's DORVA.mdb on the server.
    static bool serverRun();
    // Whether DORVA.mdb of this fixture is on the server now.
    bool onServer() const { return m_server != nullptr; }
    // The server database's libpq words, when onServer().
    QString conninfo() const { return m_conninfo; }
    // On a server run, a second database of the fixture's own with nothing in it, in libpq's
    // words; otherwise the path of a file not made yet. Either is gone with the fixture.
    QString emptyDatabase();

    // Holds a write lock on the file from a second connection until unlock().
    void lock(const QString& name = QStringLiteral("DORVA.mdb"));
    void unlock();

private:
    bool serverFor(const QString& name) const;
    void moveToServer(const QString& name);
    void execScriptOnFile(const QString& sql, const QString& name);

    QTemporaryDir m_dir;
    QString m_oldCwd;
    sqlite3* m_locker = nullptr;
    std::unique_ptr<sql::Connection> m_server;
    std::unique_ptr<sql::Connection> m_serverLocker;
    QStringList m_databases; // on the server, gone with the fixture
    int m_emptyFiles = 0;
    QString m_conninfo;
};

} // namespace dorva::test
