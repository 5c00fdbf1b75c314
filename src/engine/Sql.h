#pragma once

// The data room's one way to the shop's database, whichever engine holds it: the embedded
// SQLite file or a PostgreSQL server the tills share. Statements are written once, in
// SQLite's words (?N parameters, rowid for the row's own number, IS ? for a comparison that
// holds for two nulls); the server's connection translates them. Result codes are the same
// numbers on both engines (sql::Result), and nothing above the engine names either engine.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstddef>
#include <memory>
#include <optional>

namespace dorva::sql {

// What a statement, a prepare or an exec comes back with, on either engine: the numbers the
// file has always given (SQLite's), so a code stored or compared anywhere keeps its meaning.
// An extended code carries its kind in its low byte (code & 0xff): a duplicate key is a
// ConstraintUnique, and a Constraint.
enum Result : int {
    Ok = 0,
    Error = 1,
    Perm = 3,
    Abort = 4,
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    NotFound = 12,
    Full = 13,
    CantOpen = 14,
    Constraint = 19,
    Misuse = 21,
    Auth = 23,
    NotADb = 26,
    Row = 100,
    Done = 101,
    // The extended codes the shop's code tells apart.
    IoErrShortRead = IoErr | (2 << 8),
    IoErrShmSize = IoErr | (19 << 8),
    ConstraintCheck = Constraint | (1 << 8),
    ConstraintNotNull = Constraint | (5 << 8),
    ConstraintPrimaryKey = Constraint | (6 << 8),
    ConstraintUnique = Constraint | (8 << 8),
};

enum class Engine { Sqlite, Postgres };
enum class ValueType { Null, Integer, Float, Text, Blob };

// Text a file holds in bytes that are not UTF-8 (a name written by another program in its own
// encoding), kept as it was stored: bound again on the file it is the same bytes, so a record
// read with it is found again as it was read, and what is written back is what was there. It
// reads as text (QVariant::toString) in its UTF-8 reading, each byte that is not UTF-8 a
// replacement character, and a server is given that reading. Every other text is read as a
// QString.
struct StoredText {
    QByteArray bytes;
    QString shown() const { return QString::fromUtf8(bytes); }
    friend bool operator==(const StoredText& a, const StoredText& b) { return a.bytes == b.bytes; }
};
// The value read for these bytes of text: a QString, or a StoredText when they are not UTF-8.
QVariant textValue(QByteArrayView bytes);
// The bytes of a StoredText value; nothing for any other value.
std::optional<QByteArray> storedTextBytes(const QVariant& value);

// One prepared statement of one engine.
class StatementImpl {
public:
    virtual ~StatementImpl() = default;
    virtual void bind(int index, const QVariant& value) = 0;
    virtual int step() = 0;
    virtual void reset() = 0;
    virtual ValueType type(int index) const = 0;
    virtual qint64 int64(int index) const = 0;
    virtual double real(int index) const = 0;
    // The value's UTF-8 text (a blob's bytes), valid until the next step.
    virtual QByteArrayView text(int index) const = 0;
    virtual int columnCount() = 0;
    virtual QString columnName(int index) = 0;
};

// One connection to the shop's database.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;
    // Null with *code set when the text cannot be prepared.
    virtual std::unique_ptr<StatementImpl> prepare(const QString& text, int* code) = 0;
    // Runs SQL text without results; several statements allowed. "BEGIN" starts a read that
    // sees one state of the database, "BEGIN IMMEDIATE" a write that waits for no other.
    virtual int exec(const QString& text) = 0;
    virtual qint64 changes() const = 0;
    virtual qint64 lastInsertRowid() const = 0;
    virtual QString errorMessage() const = 0;
    virtual int errorCode() const = 0; // the extended code of the last failure
    virtual bool inTransaction() const = 0;
    // False while a COMMIT whose answer was lost with the server's session could not yet be
    // looked up there: whether it was carried out is not known.
    virtual bool outcomeKnown() const { return true; }
    // How many writes told as not known yet were found saved later, when the server could be
    // asked again: a window then shows them as the database holds them.
    virtual qint64 writesFoundSavedLate() const { return 0; }
    // Whether the connection can still be used, told without a round trip: a server that
    // ended the session (a restart, an administrator) has said so or closed its end. A file
    // is always there.
    virtual bool stillThere() { return true; }
    // The table's columns in their order, without the engine's own row number; empty when
    // there is no such table (*code tells a failure apart).
    virtual QStringList tableColumns(const QString& table, int* code) = 0;
    // Whether an index (not a partial one) has this column first.
    virtual bool hasIndexLeadingWith(const QString& table, const QString& column) = 0;
    virtual void setBusyTimeout(int ms) = 0;
};

// A prepared statement that finalizes itself.
class Statement final {
public:
    Statement() = default;
    Statement(Connection* db, const QString& text);

    bool isValid() const { return m_impl != nullptr; }
    int prepareCode() const { return m_prepareCode; }

    void bind(int index, const QVariant& value) { m_impl->bind(index, value); }
    void bindAll(const QVariantList& values, int first = 1);
    // Row, Done or an error code.
    int step() { return m_impl->step(); }
    void reset() { m_impl->reset(); }
    QVariant column(int index) const;
    ValueType columnType(int index) const { return m_impl->type(index); }
    qint64 columnInt64(int index) const { return m_impl->int64(index); }
    double columnDouble(int index) const { return m_impl->real(index); }
    QByteArrayView columnText(int index) const { return m_impl->text(index); }
    int columnCount() const { return m_impl->columnCount(); }
    QString columnName(int index) const { return m_impl->columnName(index); }

private:
    std::unique_ptr<StatementImpl> m_impl;
    int m_prepareCode = Ok;
};

// How long a statement waits for another copy of the program to finish writing, on either
// engine.
void setBusyTimeoutMs(int ms);
int busyTimeoutMs();

QString quoteIdentifier(const QString& name);
// Runs SQL text without results; returns the result code.
int exec(Connection* db, const QString& text);

// The operator's words for what went wrong with the database named.
QString describeError(Connection* db, int code, const QString& name);

// Whether the failure is the disk running out of room: the file says so for a write that does
// not fit, but calls it an I/O error where it grows its index of the log; errno then tells.
bool isDiskFull(Connection* db, int code);

} // namespace dorva::sql
