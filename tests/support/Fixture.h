#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

namespace dorva::test {

// A shop folder of its own for one test: DORVA.mdb files made the way the program makes
// them, or the way a shop might with the sqlite3 tool, and a second connection to read the
// file back or to lock it.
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
    QVariant scalar(const QString& sql, const QVariantList& values = {},
                    const QString& name = QStringLiteral("DORVA.mdb"));
    // All rows of a query, each row's values in order.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {},
                             const QString& name = QStringLiteral("DORVA.mdb"));

    void addOperator(const QString& user, const QVariant& storedPassword);
    void addGoods(const QString& code, const QString& name, double price, double stock);
    void addSale(const QString& code, double total);
    void addLine(const QString& saleCode, const QString& goodsCode, double qty, double total);

    // Makes the shop folder the working folder for the rest of the test.
    void enter();

    // Holds a write lock on the file from a second connection until unlock().
    void lock(const QString& name = QStringLiteral("DORVA.mdb"));
    void unlock();

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    sqlite3* m_locker = nullptr;
};

} // namespace dorva::test
