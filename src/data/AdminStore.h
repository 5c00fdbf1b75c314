#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3;

namespace dorva {

// The few reads and writes of dorva-admin on a shop's database file: making a fresh file,
// the sample goods, and the operators who may log in. Every value is bound; every failure
// comes back as a text that names the file.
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
        Exists,   // the operator is already there
        Missing,  // no operator of that name
        NotEmpty, // Barang already holds goods
        Failed,   // see error()
    };

    ~AdminStore();
    AdminStore(const AdminStore&) = delete;
    AdminStore& operator=(const AdminStore&) = delete;

    // Makes a fresh database with the four tables at path. An existing file is never
    // touched. Empty text when done, otherwise what went wrong.
    static QString create(const QString& path);

    // Opens an existing file that passes the program's open rules (Database::checkFile);
    // null with *error set otherwise.
    static std::unique_ptr<AdminStore> open(const QString& path, QString* error);

    QString path() const { return m_path; }
    QString error() const { return m_error; }

    std::optional<bool> hasOperator(const QString& name);
    // User names in order, rows without a name left out; nullopt on failure.
    std::optional<QStringList> operatorNames();
    Result addOperator(const QString& name, const QString& passwordHash);
    Result setOperatorPassword(const QString& name, const QString& passwordHash);
    Result removeOperator(const QString& name);

    // Writes the goods into Barang only while it is empty, all or nothing. *existing gets
    // the number of goods already there when the table is not empty.
    Result addGoodsIntoEmpty(const QList<Goods>& goods, qint64* existing = nullptr);

private:
    AdminStore(QString path, sqlite3* db);
    bool exec(const char* statement);
    void fail(const QString& what);
    void failFromDb(const QString& what);

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_error;
};

} // namespace dorva
