#pragma once

#include "common/Csv.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace dorva {

namespace sql {
class Connection;
}

class ShopDatabase;

// The reads and writes of dorva-admin on a shop's database file, and of the program's first
// start: making a fresh file, the sample goods, the operators who may log in, tables in and
// out as CSV, backups and their restore. Every value is bound; every failure comes back as a
// text that names the file.
class AdminStore final {
public:
    struct Goods {
        QString code;
        QString name;
        qint64 price = 0;
        qint64 stock = 0;
    };

    enum class Result {
        Done,
        Exists, // the operator is already there
        Missing, // no operator of that name
        NotEmpty, // Barang already holds goods
        Failed, // see error()
    };

    // Rows in each of the four tables, in their usual order.
    using Counts = QList<QPair<QString, qint64>>;

    ~AdminStore();
    AdminStore(const AdminStore&) = delete;
    AdminStore& operator=(const AdminStore&) = delete;

    // Makes a fresh database with the four tables at path. An existing file is never
    // touched. With a server named in DORVA.conf beside path, the tables are made in the
    // server's database instead, which must not hold them yet. Empty text when done,
    // otherwise what went wrong.
    static QString create(const ShopDatabase& shop);
    static QString create(const QString& path);

    // Whether there is a database for path at all: the file, or the server a DORVA.conf
    // beside it names (which is never made here on its own).
    static bool databaseThere(const ShopDatabase& shop);

    // Opens an existing file that passes the program's open rules (Database::checkFile);
    // null with *error set otherwise.
    static std::unique_ptr<AdminStore> open(const ShopDatabase& shop, QString* error);
    static std::unique_ptr<AdminStore> open(const QString& path, QString* error);

    QString path() const { return m_path; }
    // The file, or "dorva di server ...".
    QString name() const { return m_name; }
    bool onServer() const;
    QString error() const { return m_error; }

    std::optional<bool> hasOperator(const QString& name);
    // User names in order, rows without a name left out; nullopt on failure.
    std::optional<QStringList> operatorNames();
    // Whether Operator has its role column (Peran); nullopt on failure.
    std::optional<bool> hasRoles();
    // Each operator with its role as stored (empty on a file without roles), by name.
    std::optional<QList<QPair<QString, QString>>> operatorsWithRoles();
    // A new operator, with this role where the file keeps roles (the first operator of a
    // shop, and every operator added without one named, is its owner).
    Result addOperator(const QString& name, const QString& passwordHash,
                       const QString& role = QStringLiteral("pemilik"));
    Result setOperatorPassword(const QString& name, const QString& passwordHash);
    Result removeOperator(const QString& name);

    // Writes the goods into Barang only while it is empty, all or nothing. *existing gets
    // the number of goods already there when the table is not empty.
    Result addGoodsIntoEmpty(const QList<Goods>& goods, qint64* existing = nullptr);

    // The name of one of the four tables as the program writes it, whatever capitals were
    // typed; empty when there is no such table.
    static QString tableNamed(const QString& typed);

    // The table as CSV, header first, handed to write in pieces that each end a record. The
    // whole table is read in one go before anything is written, so a refusal leaves nothing
    // half written. Operator is refused: passwords never leave the file this way. Barang
    // carries its Barcode column last where the file has one.
    Result exportCsv(const QString& table, const std::function<void(QByteArrayView)>& write, qint64* rows);
    // Adds the rows of a CSV file to the table in one transaction. Every row is checked
    // first (codes present and not repeated, in the file or the table; numbers as numbers;
    // texts within the column's length); the first fault refuses the whole file and error()
    // names its row and column. Numbers are read in the given notation; when it is not
    // said, a number that reads two ways (14.500) is refused. Operator is refused. A goods
    // CSV may carry a Barcode column (by its name), on a file that has one: each barcode with
    // a right check digit (as BarcodeProblem says) and on no other goods, in the file or the table.
    Result importCsv(const QString& table, QByteArrayView csv, qint64* rows,
                     csv::Notation notation = csv::Notation::Unstated);

    // A consistent copy of the file at target, taken in one read while tills go on selling,
    // then checked with integrity_check and the row counts of the four tables. An existing
    // target is never overwritten; a copy that fails its check is removed again.
    Result backupTo(const QString& target, Counts* counts);

    // Reads a backup without writing to it: the four tables, integrity_check and row counts.
    static bool inspectBackup(const QString& backup, Counts* counts, QString* error);
    // Puts a backup in the place of file. The content there now is kept at keepAs first (a
    // checked copy, or the file itself moved aside when it is no database of the shop's).
    // Into a file the program can open the content is copied through the database engine, so
    // an open connection sees either the old or the restored content, never a mix.
    static bool restore(const QString& backup, const ShopDatabase& shop, const QString& keepAs, Counts* counts,
                        QString* error);

    // Adds a row to the record of what happened where the database keeps one, as done by
    // dorva-admin, in the transaction open on the store's connection (or on its own). False
    // with error() set when it could not be written.
    bool record(const QString& kind, const QString& detail);

    // The record of what happened on the days from .. to (either open), oldest first, each
    // row's eight columns handed to row as text. Refused on a database without Riwayat.
    Result readHistory(const std::optional<QDate>& from, const std::optional<QDate>& to,
                       const std::function<void(const QStringList&)>& row, qint64* rows);

private:
    AdminStore(QString path, QString name, sql::Connection* db);
    // False, with the reason in error(), on a server: the command works on a file only.
    bool fileOnly(const QString& command);
    // A password changed, or the operator removed (a null hash), with its record.
    Result changeOperator(const QString& name, const QString& passwordHash);
    QStringList columnNames(const QString& table, int count);
    // The file's name of the goods' Barcode column (empty when the table has none, or is not Barang).
    QString barcodeColumn(const QString& table);
    bool exec(const char* statement);
    void fail(const QString& what);
    void failFromDb(const QString& what);

    QString m_path;
    QString m_name;
    sql::Connection* m_db = nullptr;
    QString m_error;
};

} // namespace dorva
