/*
 * Turns what is typed or scanned at the till into a code and quantity, looks goods up by barcode
 * or by the start of their name, and records a line taken off a sale. Reading the text touches no
 * database, so a mistyped quantity is answered with a message before anything is opened. Both
 * lookups go through one helper that opens the database, begins a short read and reports a failing
 * result code. Their callers get nothing after a failure and an empty result when no goods match,
 * and the two must be kept apart. The removed line is written through a data source the caller
 * supplies and keeps.
 */
#include "entry/Till.h"

#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/Entry.h"
#include "entry/ShortRead.h"
#include "records/DataSource.h"

#include <QRegularExpression>

namespace dorva {

namespace {

const QRegularExpression& digitsOnly()
{
    // Built once, on the first call, and shared after that. A sign, a decimal point, an inner
    // space or an empty text does not match, so "-3" and "1.5" are refused before any conversion.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits;
}

// Small letters a to z in capitals, the rest as it is: what upper() does on both engines
// for the shop's names, so the typed start meets the index.
QString asciiCapitals(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// Runs the lookup on a read of its own; false after a told failure.
template <typename Body> bool lookUp(const ShopDatabase& shop, Body body)
{
    const auto database = Database::open(shop);
    if (!database)
        return false;
    sql::Connection* db = database->openConnection();
    if (!db)
        return false;
    ShortRead read(*database, db);
    int rc = read.begin();
    if (rc == sql::Ok)
        rc = body(db);
    // Anything but Ok is told as a failure, so a body must turn Row and Done into Ok itself before
    // it returns.
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(db, rc, database->name()));
        return false;
    }
    return true;
}

} // namespace

std::optional<qlonglong> ReadTillQuantity(const QString& text)
{
    const QString t = text.trimmed();
    // The length is checked before converting, so toLongLong cannot overflow. Leading zeros count
    // towards the six: "000012" is read as 12, but "0000012" is refused.
    if (!digitsOnly().match(t).hasMatch() || t.size() > 6)
        return std::nullopt;
    const qlonglong qty = t.toLongLong();
    if (qty < 1 || qty > MaxTillQuantity)
        return std::nullopt;
    return qty;
}

QString TillQuantityProblem(const QString& typed)
{
    return QStringLiteral("Jumlah \"%1\" tidak bisa dipakai. Tulis bilangan bulat dari 1 sampai %2.")
        .arg(typed.trimmed())
        .arg(MaxTillQuantity);
}

// The first star splits the text: "3*KODE" gives quantity 3 and code "KODE", and "2*A*B" gives
// code "A*B". Without a star the whole text is the code and the quantity keeps its default. After
// a bad quantity the code is already filled in, so problem has to be looked at first.
ScanRequest ReadScan(const QString& text)
{
    ScanRequest request;
    const QString t = text.trimmed();
    const qsizetype star = t.indexOf(QLatin1Char('*'));
    if (star < 0) {
        request.code = t;
        return request;
    }
    const QString qty = t.left(star);
    request.code = t.mid(star + 1).trimmed();
    if (const auto n = ReadTillQuantity(qty)) {
        request.qty = *n;
    } else {
        request.problem = TillQuantityProblem(qty) + QStringLiteral(" Contoh: 3*KODE menambah 3.");
        return request;
    }
    if (request.code.isEmpty())
        request.problem =
            QStringLiteral("Sesudah %1* tulis atau scan kode barangnya, misalnya %1*KODE.").arg(qty.trimmed());
    return request;
}

std::optional<QString> FindGoodsCodeByBarcode(const ShopDatabase& shop, const QString& barcode)
{
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QString column = sql::quoteIdentifier(QLatin1String(schema::GoodsBarcode));
    QString code;
    // The barcode's index holds only the goods that have one: the query says so, or it would
    // read every goods record.
    const bool ok = lookUp(shop, [&](sql::Connection* db) {
        sql::Statement st(
            db,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 AND %3 IS NOT NULL AND %3 <> '' LIMIT 1")
                .arg(sql::quoteIdentifier(goods[0]), sql::quoteIdentifier(QLatin1String(schema::Barang)), column));
        if (!st.isValid())
            return st.prepareCode();
        st.bind(1, barcode);
        const int rc = st.step();
        if (rc == sql::Row)
            code = valueText(st.column(0));
        // Done means no goods carry this barcode, which is an answer and not a failure: code stays
        // empty.
        return rc == sql::Row || rc == sql::Done ? sql::Ok : rc;
    });
    if (!ok)
        return std::nullopt;
    return code;
}

std::optional<QList<GoodsMatch>> FindGoodsByName(const ShopDatabase& shop, const QString& start, int limit)
{
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QString name = QStringLiteral("upper(%1)").arg(sql::quoteIdentifier(goods[1]));
    // For "gu" the range starts at "GU", so "Gula", compared as "GULA", falls inside it. An empty
    // start takes in every name that is not null, up to the limit.
    const QString from = asciiCapitals(start);
    // Text sorts byte by byte: every name that begins with the start lies between the start
    // and the start followed by the highest character there is.
    const QString to = from + QChar(0xDBFF) + QChar(0xDFFF);
    QList<GoodsMatch> found;
    const bool ok = lookUp(shop, [&](sql::Connection* db) {
        sql::Statement st(db,
                          QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 >= ?1 AND %5 < ?2 ORDER BY %5 LIMIT ?3")
                              .arg(sql::quoteIdentifier(goods[0]), sql::quoteIdentifier(goods[1]),
                                   sql::quoteIdentifier(goods[2]), sql::quoteIdentifier(QLatin1String(schema::Barang)),
                                   name));
        if (!st.isValid())
            return st.prepareCode();
        st.bind(1, from);
        st.bind(2, to);
        st.bind(3, limit);
        int rc;
        while ((rc = st.step()) == sql::Row)
            found << GoodsMatch{valueText(st.column(0)), valueText(st.column(1)), st.column(2)};
        // Only Done means the list was read to its end; after another code the rows gathered so
        // far are dropped.
        return rc == sql::Done ? sql::Ok : rc;
    });
    if (!ok)
        return std::nullopt;
    return found;
}

bool RecordRemovedLine(DataSource& removed, const QVariantList& line, const QString& kind)
{
    const QStringList names = schema::columnsOf(QLatin1String(schema::RemovedLines));
    const QString who = LoggedInOperator();
    // These values pair by position with the names from the schema, so a column added or moved
    // there needs the same change here. A line with fewer than four values leaves the rest null.
    const QVariantList values = {line.value(0),  line.value(1),
                                 line.value(2),  line.value(3),
                                 kind,           who.isEmpty() ? QVariant() : QVariant(who),
                                 ThisComputer(), StoredDateTime(CurrentDateTime())};
    if (!removed.addNew())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        // The column is looked up by name, so the table's own column order does not matter.
        const int column = FindColumn(removed, names[i]);
        if (column < 0) {
            removed.cancelPending();
            reportFailure(QStringLiteral("Tabel %1 tidak punya kolom %2; baris tidak dihapus.")
                              .arg(QLatin1String(schema::RemovedLines), names[i]));
            return false;
        }
        removed.setField(column, values[i]);
    }
    if (removed.update())
        return true;
    // The new record is still pending after a failed update; it is dropped so that the caller's
    // data source is not left in the middle of an addition.
    removed.cancelPending();
    return false;
}

} // namespace dorva
