/*
 * Turns a statement written in SQLite's dialect into PostgreSQL text, along with what the caller
 * needs to bind parameters and read the result. The scan in translate copies quoted parts as they
 * stand, renumbers parameters and quotes names it finds in knownNames. A second pass of patterns
 * over the finished text then handles IS, COLLATE BINARY and the hidden row number. translated
 * puts a cache for each thread in front of it, so a repeated statement costs one lookup.
 */
#include "engine/postgres/PostgresText.h"

#include "engine/ShopTables.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <map>

namespace dorva::sql::pg {

namespace {

// The shop's tables and columns are made on the server with their names in double quotes,
// as the program writes them; a name written bare in a statement is put in quotes too, so
// the server does not fold it to small letters.
const QHash<QString, QString>& knownNames()
{
    // Maps a name in small letters to its exact spelling. It is built once, on the first call, and
    // only read afterwards, so threads can share it without a lock.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n;
        QStringList tables = schema::tableNames() + schema::purchaseTableNames() + schema::tillTableNames()
            + schema::roleTableNames() + schema::backOfficeTableNames() + schema::earningsTableNames();
        for (const QString& t : std::as_const(tables)) {
            // insert replaces an earlier entry, so a column found in several tables takes one
            // slot; if its spelling differed between them, the last one would win.
            n.insert(t.toLower(), t);
            for (const QString& c : schema::columnsOf(t))
                n.insert(c.toLower(), c);
        }
        for (const char* c : {schema::SaleSavedAt, schema::SavedBy, schema::GoodsBarcode, schema::SaleTendered,
                              schema::SaleChange, schema::OperatorRole, schema::GoodsMinimum})
            n.insert(QString::fromLatin1(c).toLower(), QString::fromLatin1(c));
        return n;
    }();
    return names;
}

} // namespace

// With Barang and KodeBarang among the known names, "SELECT rowid, * FROM Barang WHERE KodeBarang
// IS ?2" becomes SELECT dorva_id, * FROM "Barang" WHERE "KodeBarang" IS NOT DISTINCT FROM $1, with
// parameters {2} and hidesKey set.
Translation translate(const QString& sqlite, bool statement)
{
    Translation t;
    QString out;
    out.reserve(sqlite.size() + 32);
    // From our parameter number to the server's, so that a number used twice is sent once.
    std::map<int, int> numbers;
    int highest = 0;
    const qsizetype n = sqlite.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sqlite[i];
        // Quoted text is taken whole, so a ? or a table's name inside a literal is not rewritten
        // by this scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sqlite[j] == c) {
                    // A doubled quote is a quote inside the text, not its end: 'it''s' is one
                    // literal.
                    if (j + 1 < n && sqlite[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // If the closing quote is missing, j is n here; mid stops at the end of the text and
            // the loop ends.
            out += QStringView(sqlite).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < n && sqlite[j].isDigit())
                ++j;
            // A bare ? takes one more than the highest number so far, as in SQLite: "?3, ?" means
            // our parameters 3 and 4, sent as $1 and $2.
            const int ours = j > i + 1 ? QStringView(sqlite).mid(i + 1, j - i - 1).toInt() : highest + 1;
            highest = std::max(highest, ours);
            auto it = numbers.find(ours);
            // The first use of a number gives it the next server number. "?2, ?1, ?2" becomes "$1,
            // $2, $1" with parameters {2, 1}.
            if (it == numbers.end()) {
                t.parameters.push_back(ours);
                it = numbers.emplace(ours, int(t.parameters.size())).first;
            }
            out += QLatin1Char('$') + QString::number(it->second);
            i = j;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n && (sqlite[j].isLetterOrNumber() || sqlite[j] == QLatin1Char('_')))
                ++j;
            const QStringView word = QStringView(sqlite).mid(i, j - i);
            const QString lower = word.toString().toLower();
            if (lower == QLatin1String("rowid")) {
                // The lookup of known names comes before the test for mixed letters, so a name
                // written in other capitals still gets the spelling it was made with.
                out += QLatin1String("dorva_id");
            } else if (const auto known = knownNames().constFind(lower); known != knownNames().constEnd()) {
                out += QLatin1Char('"') + *known + QLatin1Char('"');
            } else if (word.toString() != word.toString().toUpper() && word.toString() != lower) {
                // Capitals and small letters together: a name of the shop's own ("Lokasi"),
                // never one of the words of the language, which are written in capitals.
                out += QLatin1Char('"') + word.toString() + QLatin1Char('"');
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    // These patterns look for $N, so they can run only after the parameters are renumbered. IS
    // NULL and IS NOT NULL do not match and stay as they are.
    static thread_local const QRegularExpression isNot(QStringLiteral("\\bIS\\s+NOT\\s+(\\$\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression is(QStringLiteral("\\bIS\\s+(\\$\\d+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression binary(QStringLiteral("\\s+COLLATE\\s+BINARY\\b"),
                                                        QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression star(QStringLiteral("^\\s*SELECT\\s+(dorva_id\\s*,\\s*)?\\*\\s"),
                                                      QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s"),
                                                        QRegularExpression::CaseInsensitiveOption);
    out.replace(isNot, QStringLiteral("IS DISTINCT FROM \\1"));
    out.replace(is, QStringLiteral("IS NOT DISTINCT FROM \\1"));
    out.replace(binary, QString());
    // Matched after the scan, when rowid already reads dorva_id; that is why the pattern allows
    // for that name before the star.
    t.hidesKey = star.match(out).hasMatch();
    // An INSERT with a RETURNING of its own keeps it, and returnsKey stays false.
    if (statement && insert.match(out).hasMatch() && !out.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        out += QLatin1String(" RETURNING dorva_id");
        t.returnsKey = true;
    }
    t.text = out.toUtf8();
    return t;
}

// The same statements come again and again (a page, a lookup): each thread keeps the
// translations it made last.
const Translation& translated(const QString& sqlite)
{
    constexpr int Kept = 512;
    thread_local QHash<QString, Translation> made;
    if (const auto it = made.constFind(sqlite); it != made.constEnd())
        return *it;
    // A full cache is emptied whole rather than entry by entry; statements still in use are simply
    // translated again.
    if (made.size() >= Kept)
        made.clear();
    // A new entry can move or clear the others, so a returned reference holds only until this
    // thread next asks for a statement not yet kept.
    return *made.insert(sqlite, translate(sqlite));
}

} // namespace dorva::sql::pg
