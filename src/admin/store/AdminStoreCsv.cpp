// Tables in and out as CSV, for a shop that keeps its goods list in a spreadsheet or moves
// over from its old Access file.
#include "admin/store/AdminStore.h"
#include "admin/store/ImportBatch.h"

#include "common/Barcode.h"
#include "common/Csv.h"
#include "database/History.h"
#include "database/Schema.h"
#include "engine/Sql.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace dorva {

namespace {

// Access keeps a text column to 50 characters unless told otherwise, and the goods window
// takes a name of 50: a longer text would not survive a trip back.
constexpr int MaxText = 50;

// Pieces of about this size go to the writer.
constexpr qsizetype PieceSize = 1 << 16;

int step(sql::Statement& st)
{
    return st.isValid() ? st.step() : st.prepareCode();
}

bool isOperator(const QString& table)
{
    return table.compare(QLatin1String(schema::Operator), Qt::CaseInsensitive) == 0;
}

QString refusedOperator()
{
    return QStringLiteral("Tabel Operator tidak dipindahkan lewat CSV: password tidak pernah keluar dari "
                          "database. Tambahkan operator dengan \"dorva-admin operator add NAMA\".");
}

// The columns that hold codes: never empty; in Barang and Penjualan also never repeated.
bool isCodeColumn(const QString& table, int position)
{
    if (table == QLatin1String(schema::DetailPenjualan))
        return position == 0 || position == 1;
    return position == 0;
}

bool isUniqueCode(const QString& table, int position)
{
    return position == 0 && (table == QLatin1String(schema::Barang) || table == QLatin1String(schema::Penjualan));
}

QString at(qint64 row, int column, const QString& name)
{
    return QStringLiteral("baris %1, kolom %2 (%3)").arg(row).arg(column).arg(name);
}

QString shown(const QString& text)
{
    constexpr int Longest = 40;
    return QLatin1Char('"') + (text.size() > Longest ? text.left(Longest) + QStringLiteral("...") : text)
        + QLatin1Char('"');
}

// "A", "A dan B", "A, B dan C".
QString listed(const QStringList& names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" dan ") + names.last();
}

constexpr char16_t ByteOrderMark = 0xFEFF;

// What a number field that does not read says, in the notation the file was said to use.
QString notANumber(const QString& where, const QString& text, csv::Notation notation)
{
    const QString head = QStringLiteral("%1: %2 bukan angka").arg(where, shown(text));
    switch (notation) {
    case csv::Notation::Point:
        return head
            + QStringLiteral(" (dengan --angka c titik adalah tanda desimal dan angka ditulis tanpa pemisah "
                             "ribuan, misalnya 14500 atau 14.5).");
    case csv::Notation::Indonesian:
        return head
            + QStringLiteral(" (dengan --angka id titik memisahkan ribuan dan koma adalah tanda desimal, "
                             "misalnya 14.500 atau 1.234.567,5).");
    case csv::Notation::Unstated: break;
    }
    QString why = head + QStringLiteral(". Tulis angka tanpa pemisah ribuan, dengan titik sebagai tanda desimal");
    if (csv::readNumber(text, csv::Notation::Indonesian).number)
        why += QStringLiteral(", atau bila file ini menulis angka cara Indonesia (titik pemisah ribuan, koma "
                              "tanda desimal) impor dengan --angka id");
    return why + QLatin1Char('.');
}

QString ambiguous(const QString& where, const QString& text)
{
    const auto point = csv::parseNumber(text);
    const auto grouped = csv::readNumber(text, csv::Notation::Indonesian).number;
    auto plain = [](const csv::Number& n) {
        return n.isInteger ? QString::number(n.integer) : QString::number(n.real, 'g', QLocale::FloatingPointShortest);
    };
    // Both read, by the shape isAmbiguous checks; shown as the other notation would write them.
    const QString thousands = grouped ? plain(*grouped) : text;
    const QString decimal = point ? plain(*point).replace(QLatin1Char('.'), QLatin1Char(',')) : text;
    return QStringLiteral("%1: %2 bisa dibaca %3 (titik pemisah ribuan) atau %4 (titik tanda desimal). Sebutkan "
                          "cara file ini menulis angka: --angka id bila titik memisahkan ribuan dan koma adalah "
                          "tanda desimal, --angka c bila titik adalah tanda desimal.")
        .arg(where, shown(text), thousands, decimal);
}

bool isGoods(const QString& table)
{
    return table == QLatin1String(schema::Barang);
}

} // namespace

QString AdminStore::barcodeColumn(const QString& table)
{
    // After the known columns of Barang, on a file made ready for the till, wherever the
    // shop's own columns leave it.
    if (!isGoods(table))
        return {};
    int rc = sql::Ok;
    const QStringList columns = m_db->tableColumns(table, &rc);
    for (qsizetype i = schema::columnsOf(table).size(); i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String(schema::GoodsBarcode), Qt::CaseInsensitive) == 0)
            return columns[i];
    return {};
}

QString AdminStore::tableNamed(const QString& typed)
{
    for (const QString& name : schema::tableNames()) {
        if (name.compare(typed, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

QStringList AdminStore::columnNames(const QString& table, int count)
{
    // The file's own names at the known positions: a table made by hand may name its columns
    // otherwise, and the program goes by position.
    int rc = sql::Ok;
    QStringList names = m_db->tableColumns(table, &rc).mid(0, count);
    if (rc != sql::Ok)
        failFromDb({});
    if (names.size() < count) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Tabel %1 di %2 tidak memiliki %3 kolom.")
                          .arg(table, (onServer() ? QStringLiteral("database ") : QStringLiteral("file ")) + m_name)
                          .arg(count);
        return {};
    }
    return names;
}

AdminStore::Result AdminStore::exportCsv(const QString& typed, const std::function<void(QByteArrayView)>& write,
                                         qint64* rows)
{
    m_error.clear();
    const QString table = tableNamed(typed);
    if (isOperator(table)) {
        fail(refusedOperator());
        return Result::Failed;
    }
    QStringList known = schema::columnsOf(table);
    QStringList names = columnNames(table, int(known.size()));
    if (names.isEmpty())
        return Result::Failed;
    // The goods' barcodes go along where the file keeps them, so that the export imports back.
    if (const QString barcode = barcodeColumn(table); !barcode.isEmpty()) {
        known << QLatin1String(schema::GoodsBarcode);
        names << barcode;
    }

    QStringList quoted;
    for (const QString& n : names)
        quoted << sql::quoteIdentifier(n);
    sql::Statement st(
        m_db, QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), sql::quoteIdentifier(table)));
    QList<QByteArray> pieces;
    QByteArray piece;
    piece.reserve(PieceSize + 1024);
    for (int c = 0; c < known.size(); ++c) {
        if (c > 0)
            piece.append(',');
        csv::appendText(&piece, known.at(c).toUtf8());
    }
    piece.append(csv::LineEnd);

    qint64 row = 1;
    int rc;
    while ((rc = step(st)) == sql::Row) {
        ++row;
        for (int c = 0; c < known.size(); ++c) {
            if (c > 0)
                piece.append(',');
            switch (st.columnType(c)) {
            case sql::ValueType::Null: break;
            case sql::ValueType::Integer: csv::appendNumber(&piece, st.columnInt64(c)); break;
            case sql::ValueType::Float: csv::appendNumber(&piece, st.columnDouble(c)); break;
            case sql::ValueType::Text: {
                const QByteArrayView text = st.columnText(c);
                if (csv::firstInvalidUtf8(text) >= 0) {
                    fail(QStringLiteral("Tabel %1 tidak dapat diekspor: %2 berisi teks yang bukan UTF-8.")
                             .arg(table, at(row, c + 1, known.at(c))));
                    return Result::Failed;
                }
                csv::appendText(&piece, text);
                break;
            }
            default:
                fail(QStringLiteral("Tabel %1 tidak dapat diekspor: %2 berisi data biner, bukan teks atau angka.")
                         .arg(table, at(row, c + 1, known.at(c))));
                return Result::Failed;
            }
        }
        piece.append(csv::LineEnd);
        if (piece.size() >= PieceSize) {
            pieces << piece;
            piece.clear();
            piece.reserve(PieceSize + 1024);
        }
    }
    if (rc != sql::Done) {
        failFromDb(QStringLiteral("Tabel %1 tidak dapat dibaca.").arg(table));
        return Result::Failed;
    }
    pieces << piece;
    for (const QByteArray& p : pieces)
        write(p);
    if (rows)
        *rows = row - 1;
    return Result::Done;
}

AdminStore::Result AdminStore::importCsv(const QString& typed, QByteArrayView bytes, qint64* rows,
                                         csv::Notation notation)
{
    m_error.clear();
    const QString table = tableNamed(typed);
    if (isOperator(table)) {
        fail(refusedOperator());
        return Result::Failed;
    }
    const QStringList known = schema::columnsOf(table);
    const int width = int(known.size());
    QString header = known.join(QLatin1Char(','));

    csv::Reader reader(bytes);
    if (reader.isEmpty()) {
        fail(QStringLiteral("file CSV kosong; baris pertamanya harus berisi nama kolom: %1.").arg(header));
        return Result::Failed;
    }
    auto readerFault = [&] {
        const csv::Fault& f = *reader.fault();
        fail(QStringLiteral("baris %1, kolom %2: %3.").arg(f.row).arg(f.column).arg(f.what));
        return Result::Failed;
    };

    // The header names the columns, in any order; each known column exactly once. A name
    // the table lacks is named with its place, and so is every column the header leaves out.
    QList<csv::Field> fields;
    if (!reader.next(&fields))
        return readerFault();
    QList<int> positionOf(fields.size(), -1); // CSV column -> table position
    QList<int> columnOf(width, -1); // table position -> CSV column
    int barcodeAt = -1; // the CSV column of the goods' barcodes, when there is one
    for (int c = 0; c < fields.size(); ++c) {
        QString name = fields.at(c).text.trimmed();
        // A header is no data: a second byte-order mark (a file saved twice) is let go.
        if (name.startsWith(QChar(ByteOrderMark)))
            name = name.mid(1).trimmed();
        qsizetype p = -1;
        for (qsizetype k = 0; k < known.size() && p < 0; ++k) {
            if (known.at(k).compare(name, Qt::CaseInsensitive) == 0)
                p = k;
        }
        if (p < 0 && isGoods(table) && name.compare(QLatin1String(schema::GoodsBarcode), Qt::CaseInsensitive) == 0) {
            if (barcodeAt >= 0) {
                fail(QStringLiteral("baris 1, kolom %1: kolom %2 tertulis dua kali (juga di kolom %3).")
                         .arg(c + 1)
                         .arg(QLatin1String(schema::GoodsBarcode))
                         .arg(barcodeAt + 1));
                return Result::Failed;
            }
            barcodeAt = c;
            continue;
        }
        if (p < 0) {
            fail(name.isEmpty() ? QStringLiteral("baris 1, kolom %1: nama kolom kosong; tabel %2 memerlukan %3 kolom: "
                                                 "%4.")
                                      .arg(c + 1)
                                      .arg(table)
                                      .arg(width)
                                      .arg(header)
                                : QStringLiteral("baris 1, kolom %1: %2 bukan kolom tabel %3; tabel %3 memerlukan %4 "
                                                 "kolom: %5.")
                                      .arg(QString::number(c + 1), shown(fields.at(c).text), table,
                                           QString::number(width), header));
            return Result::Failed;
        }
        if (columnOf[p] >= 0) {
            fail(QStringLiteral("baris 1, kolom %1: kolom %2 tertulis dua kali (juga di kolom %3).")
                     .arg(c + 1)
                     .arg(known.at(p))
                     .arg(columnOf[p] + 1));
            return Result::Failed;
        }
        positionOf[c] = int(p);
        columnOf[p] = c;
    }
    QStringList missing;
    for (int p = 0; p < width; ++p) {
        if (columnOf[p] < 0)
            missing << known.at(p);
    }
    if (!missing.isEmpty()) {
        fail(QStringLiteral("baris 1: kolom %1 tidak ada; tabel %2 memerlukan %3 kolom: %4.")
                 .arg(listed(missing), table)
                 .arg(width)
                 .arg(header));
        return Result::Failed;
    }

    QStringList names = columnNames(table, width);
    if (names.isEmpty())
        return Result::Failed;
    if (barcodeAt >= 0) {
        const QString barcode = barcodeColumn(table);
        if (barcode.isEmpty()) {
            fail(QStringLiteral("baris 1, kolom %1: tabel Barang di %2 %3 belum memiliki kolom Barcode. Siapkan dulu "
                                "dengan perintah \"dorva-admin upgrade\", atau buang kolom Barcode dari file CSV.")
                     .arg(barcodeAt + 1)
                     .arg(onServer() ? QStringLiteral("database") : QStringLiteral("file"), m_name));
            return Result::Failed;
        }
        names << barcode;
        header += QLatin1Char(',') + QLatin1String(schema::GoodsBarcode);
    }
    const int fieldCount = width + (barcodeAt >= 0 ? 1 : 0);
    if (!exec("BEGIN IMMEDIATE"))
        return Result::Failed;
    auto refuse = [&](const QString& why) {
        exec("ROLLBACK");
        fail(why);
        return Result::Failed;
    };

    // Codes already in the table, read once: a table made by hand may have no key on them.
    QSet<QString> inTable;
    if (isUniqueCode(table, 0)) {
        sql::Statement st(m_db,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
                              .arg(sql::quoteIdentifier(names.at(0)), sql::quoteIdentifier(table)));
        // Decoded as the CSV's fields are, so that a code beginning with U+FEFF is compared
        // with that character in it.
        QStringDecoder decode(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        int rc;
        while ((rc = step(st)) == sql::Row) {
            if (st.columnType(0) == sql::ValueType::Text)
                inTable.insert(decode.decode(st.columnText(0)));
            else
                inTable.insert(st.column(0).toString());
        }
        if (rc != sql::Done) {
            failFromDb(QStringLiteral("Tabel %1 tidak dapat dibaca.").arg(table));
            const QString e = m_error;
            return refuse(e);
        }
    }
    QHash<QString, qint64> inFile;
    // Barcodes already on goods, read once, with the goods that carry them; and those of the
    // CSV, with their lines.
    QHash<QString, QString> barcodeInTable;
    QHash<QString, qint64> barcodeInFile;
    if (barcodeAt >= 0) {
        sql::Statement st(m_db,
                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IS NOT NULL AND %1 <> ''")
                              .arg(sql::quoteIdentifier(names.at(width)), sql::quoteIdentifier(names.at(0)),
                                   sql::quoteIdentifier(table)));
        int rc;
        while ((rc = step(st)) == sql::Row)
            barcodeInTable.insert(st.column(0).toString(), st.column(1).toString());
        if (rc != sql::Done) {
            failFromDb(QStringLiteral("Tabel %1 tidak dapat dibaca.").arg(table));
            const QString e = m_error;
            return refuse(e);
        }
    }

    ImportBatch batch(m_db, table, names);
    if (!batch.isValid()) {
        failFromDb(QStringLiteral("Tabel %1 tidak dapat ditulis.").arg(table));
        const QString e = m_error;
        return refuse(e);
    }
    // The rows go to the database a batch at a time; a batch the database refuses is tried
    // again row by row, so that the refused row is named.
    auto flush = [&]() -> bool {
        if (batch.write())
            return true;
        const QString why = batch.refusedRow() > 0
            ? QStringLiteral("baris %1: database menolak baris ini (%2).").arg(batch.refusedRow()).arg(batch.reason())
            : QStringLiteral("Tabel %1 tidak dapat ditulis (%2).").arg(table, batch.reason());
        refuse(why);
        return false;
    };

    qint64 added = 0;
    while (reader.next(&fields)) {
        const qint64 row = reader.row();
        QVariantList values(names.size());
        if (fields.size() != fieldCount)
            return refuse(QStringLiteral("baris %1: ada %2 kolom, seharusnya %3 (%4).")
                              .arg(row)
                              .arg(fields.size())
                              .arg(fieldCount)
                              .arg(header));
        // Left to right, so the fault named is the first one a reader of the row meets.
        for (int c = 0; c < fieldCount; ++c) {
            if (c == barcodeAt) {
                // As the barcode window keeps it: without blanks around it, empty for none, its
                // check digit right, on no other goods.
                const QString barcode = fields.at(c).text.trimmed();
                const QString where = at(row, c + 1, QLatin1String(schema::GoodsBarcode));
                if (barcode.isEmpty()) {
                    values[width] = QVariant();
                    continue;
                }
                if (const QString problem = BarcodeProblem(barcode); !problem.isEmpty())
                    return refuse(QStringLiteral("%1: %2").arg(where, problem));
                if (const auto there = barcodeInTable.constFind(barcode); there != barcodeInTable.constEnd())
                    return refuse(QStringLiteral("%1: barcode %2 sudah dipakai barang %3 di tabel %4.")
                                      .arg(where, barcode, *there, table));
                if (const auto seen = barcodeInFile.constFind(barcode); seen != barcodeInFile.constEnd())
                    return refuse(
                        QStringLiteral("%1: barcode %2 sudah ada di baris %3.").arg(where, barcode).arg(*seen));
                barcodeInFile.insert(barcode, row);
                values[width] = barcode;
                continue;
            }
            const int p = positionOf[c];
            const csv::Field& f = fields.at(c);
            auto where = [&] { return at(row, c + 1, known.at(p)); };
            const bool none = f.text.isEmpty() && !f.quoted;
            if (schema::isNumberColumn(table, p)) {
                if (f.text.isEmpty()) {
                    values[p] = QVariant();
                    continue;
                }
                const csv::NumberText read = csv::readNumber(f.text, notation);
                if (read.ambiguous)
                    return refuse(ambiguous(where(), f.text));
                const auto& number = read.number;
                if (!number)
                    return refuse(notANumber(where(), f.text, notation));
                if (number->isInteger)
                    values[p] = qlonglong(number->integer);
                else
                    values[p] = number->real;
                continue;
            }
            if (isCodeColumn(table, p) && f.text.isEmpty())
                return refuse(QStringLiteral("%1: kode tidak boleh kosong.").arg(where()));
            if (f.text.size() > MaxText)
                return refuse(QStringLiteral("%1: panjangnya %2 karakter, paling banyak %3.")
                                  .arg(where())
                                  .arg(f.text.size())
                                  .arg(MaxText));
            if (isUniqueCode(table, p)) {
                if (inTable.contains(f.text))
                    return refuse(QStringLiteral("%1: kode %2 sudah ada di tabel %3.").arg(where(), f.text, table));
                if (const auto seen = inFile.constFind(f.text); seen != inFile.constEnd())
                    return refuse(QStringLiteral("%1: kode %2 sudah ada di baris %3.").arg(where(), f.text).arg(*seen));
                inFile.insert(f.text, row);
            }
            if (none)
                values[p] = QVariant();
            else
                values[p] = f.text;
        }
        batch.add(row, std::move(values));
        if (batch.full() && !flush())
            return Result::Failed;
        ++added;
    }
    if (!reader.fault() && !flush())
        return Result::Failed;
    if (reader.fault()) {
        exec("ROLLBACK");
        return readerFault();
    }
    batch.finish();
    // The import and its record together.
    if (!record(QLatin1String(history::Import), QStringLiteral("%1 baris diimpor ke tabel %2").arg(added).arg(table))) {
        const QString e = m_error;
        exec("ROLLBACK");
        fail(e);
        return Result::Failed;
    }
    if (!exec("COMMIT")) {
        const QString e = m_error;
        return refuse(e);
    }
    if (rows)
        *rows = added;
    return Result::Done;
}

} // namespace dorva
