#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace dorva::csv {

// Comma-separated text as spreadsheets and mdb-export write it: UTF-8, records ended by a
// line break (CRLF, LF or CR), a field that holds a comma, a double quote or a line break
// put in double quotes with its own quotes doubled.

struct Field {
    QString text;
    // Written in double quotes: "" is an empty text, while a field with nothing in it at
    // all stands for no value.
    bool quoted = false;
};

// Where a file stops being readable: its record (the header is 1) and field (from 1).
struct Fault {
    qint64 row = 0;
    int column = 0;
    QString what;
};

class Reader final {
public:
    // The bytes must outlive the reader. A UTF-8 byte-order mark at the start is skipped.
    explicit Reader(QByteArrayView bytes);

    // Whether there is nothing but a byte-order mark.
    bool isEmpty() const;

    // The next record; false at the end of the file or at a fault (see fault()).
    bool next(QList<Field>* fields);
    const std::optional<Fault>& fault() const { return m_fault; }
    // The record last read, counted from 1.
    qint64 row() const { return m_row; }

private:
    bool readField(Field* field, bool* recordEnds);
    bool failAt(int column, const QString& what);

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    qint64 m_row = 0;
    std::optional<Fault> m_fault;
    QByteArray m_scratch;
};

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included), or -1 when all of it is sound.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

// Appends one field of UTF-8 text, in quotes when it needs them; an empty text is written
// as "" so that it reads back as a text, not as no value.
void appendText(QByteArray* out, QByteArrayView utf8);
// Appends a number as the shortest digits that read back as the same value.
void appendNumber(QByteArray* out, qint64 number);
void appendNumber(QByteArray* out, double number);

// Reads a number field: optional "-", digits, an optional "." with digits, an optional
// exponent. Whole numbers within 64 bits come back as integers. No grouping, no blanks.
struct Number {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
};
std::optional<Number> parseNumber(const QString& text);

inline constexpr QByteArrayView LineEnd = "\r\n";

} // namespace dorva::csv
