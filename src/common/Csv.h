#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>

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
    // The bytes must outlive the reader. A UTF-8 byte-order mark as the file's first three
    // bytes is skipped; anywhere else U+FEFF is a character of its field and stays in it.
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
    // QString::fromUtf8 would drop a U+FEFF that begins a field.
    QStringDecoder m_decoder;
};

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included), or -1 when all of it is sound.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

// Appends one field of UTF-8 text, in quotes when it needs them; an empty text is written
// as "" so that it reads back as a text, not as no value.
void appendText(QByteArray* out, QByteArrayView utf8);
// Appends a number as the shortest digits that read back as the same value. A value whose
// shortest digits would look like grouped thousands (1.125) gets a fourth decimal (1.1250),
// so that an import without --angka takes it as it was.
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

// How a file writes its numbers.
enum class Notation {
    // Not said: "." is the decimal point, and a number that an Indonesian spreadsheet would
    // write the same way for a value a thousand times larger is refused (see isAmbiguous).
    Unstated,
    // "." is the decimal point, no grouping: 14.500 is fourteen and a half (--angka c).
    Point,
    // "." groups thousands, "," is the decimal mark: 14.500 is fourteen thousand five
    // hundred, 1.234.567,5 a million and more (--angka id).
    Indonesian,
};

// Whether the text reads as two different numbers: a whole part of one to three digits (no
// leading zero), a "." and exactly three digits, nothing else ("14.500", "-1.000"). "14.5",
// "0.500", "1234.500" and "1.234.567" each show which way they are written.
bool isAmbiguous(const QString& text);

// The number in the file's notation. With Notation::Indonesian a "." must part groups of
// three digits after a first group of one to three; a "," may follow with the decimals.
struct NumberText {
    std::optional<Number> number;
    // Refused because the notation was not said and the text is ambiguous.
    bool ambiguous = false;
};
NumberText readNumber(const QString& text, Notation notation);

inline constexpr QByteArrayView LineEnd = "\r\n";

} // namespace dorva::csv
