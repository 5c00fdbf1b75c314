/*
 * Writes what each till was told as lines of JSON, and after a run holds those ledgers against the
 * shop's database. checkLedgers first gathers the entries of all tills, then reads the sales and
 * their lines in one transaction, and only then compares. Entries are tallied under the same keys
 * as the database rows: code, goods and quantity for a line, the sale code for a sale. Where the
 * two sides differ, a figure goes up and a violation with a readable text is added. The rows are
 * judged whoever made them, so sales from outside the given ledgers are reported too.
 */
#include "Ledger.h"

#include "common/Conversions.h"
#include "engine/Sql.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace dorva::stress {

// Opens for appending, so lines already in the file are kept. With an empty path no file is
// opened, and write() does nothing while there is none.
LedgerWriter::LedgerWriter(const QString& path)
{
    if (!path.isEmpty())
        m_file = std::fopen(QFile::encodeName(path).constData(), "a");
}

LedgerWriter::~LedgerWriter()
{
    if (m_file)
        std::fclose(m_file);
}

// Compact JSON has no line breaks, and those inside strings are escaped, so one entry is exactly
// one line; checkLedgers splits the file on that.
void LedgerWriter::write(const QJsonObject& entry)
{
    if (!m_file)
        return;
    std::fprintf(m_file, "%s\n", QJsonDocument(entry).toJson(QJsonDocument::Compact).constData());
    // Written out at once: what a till was told stays on record however it ends.
    std::fflush(m_file);
}

// Wall-clock time rather than time since start, because entries of different processes are
// compared with the times of the disturbances.
qint64 LedgerWriter::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

namespace {

// One ledger line and the till it came from. The getters never fail: a missing field reads as 0,
// false or empty text, so a line that could not be parsed has an empty kind and matches none of
// the checks.
struct Entry {
    int till = 0;
    QJsonObject o;
    QString e() const { return o.value(QStringLiteral("e")).toString(); }
    QString code() const { return o.value(QStringLiteral("code")).toString(); }
    bool ok() const { return o.value(QStringLiteral("ok")).toBool(); }
    int boxes() const { return o.value(QStringLiteral("boxes")).toInt(); }
    QString box() const { return o.value(QStringLiteral("box")).toString(); }
    // Stored as a double in JSON and turned back into whole milliseconds here.
    qint64 t0() const { return qint64(o.value(QStringLiteral("t0")).toDouble()); }
    qint64 t1() const { return qint64(o.value(QStringLiteral("t1")).toDouble()); }
    QString line() const
    {
        return QStringLiteral("%1 \u00d7 %2").arg(o.value(QStringLiteral("qty")).toInt()).arg(goods());
    }
    QString goods() const { return o.value(QStringLiteral("goods")).toString(); }
};

QString text(const sql::Statement& st, int column)
{
    const QByteArrayView t = st.columnText(column);
    return QString::fromUtf8(t.data(), t.size());
}

// Joins the three parts with a control character that must not occur in a code, so that
// checkLedgers can split the key again into code, goods and quantity. Two lines with the same
// three parts share one key and are told apart only by their count.
QString lineKey(const QString& code, const QString& goods, qint64 qty)
{
    return code + QLatin1Char('\x1f') + goods + QLatin1Char('\x1f') + QString::number(qty);
}

QString told(const Entry& e)
{
    return e.boxes() > 0 ? QStringLiteral("told \"%1\"").arg(e.box()) : QStringLiteral("no message");
}

} // namespace

// "goods" is the number of goods a full list should show, and "disturbed" the times when the
// server or a till's way to it was cut. The result holds the counts and one violation for each
// kind of mismatch found on a line or sale. If the database can't be opened, the result has only
// the violations found so far and nothing is compared.
LedgerFigures checkLedgers(const Shop& shop, const QMap<int, QString>& ledgers, const QList<Disturbance>& disturbed,
                           int goods)
{
    LedgerFigures f;
    auto violation = [&f](Violation::Kind kind, const QString& text, const QString& subject) {
        f.violations << Violation{kind, text, subject};
    };
    QList<Entry> entries;
    for (auto it = ledgers.cbegin(); it != ledgers.cend(); ++it) {
        QFile file(it.value());
        if (!file.open(QIODevice::ReadOnly)) {
            // A missing ledger is reported and the other tills are still read. What that till did
            // then has no entry to match, so its rows in the database can show up as violations
            // below.
            violation(Violation::Other, QStringLiteral("till %1 left no ledger (%2)").arg(it.key()).arg(it.value()),
                      {});
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                entries << Entry{it.key(), QJsonDocument::fromJson(line).object()};
    }

    // The database as it stands, read in one transaction.
    QString error;
    const auto db = openShopDatabase(shop.path, 30000, &error);
    if (!db) {
        violation(Violation::Integrity, QStringLiteral("the database cannot be opened: %1").arg(error), {});
        return f;
    }
    // Kept as text and as a list: text, to compare with the amount exactly as the window showed
    // it, and a list, so that a code saved twice keeps both amounts.
    QMap<QString, QStringList> saved; // sale code → its TotalBayar as the window would show it, each row
    QMap<QString, qint64> written; // code, goods, quantity → lines
    // Both queries run inside one transaction, so the lines and the sales belong to the same state
    // of the database.
    db->exec(QStringLiteral("BEGIN"));
    {
        sql::Statement st(db.get(), QStringLiteral("SELECT KodeJual, TotalBayar FROM Penjualan"));
        // A missing amount is kept as the word "null", so a report does not show it as 0.
        while (st.isValid() && st.step() == sql::Row)
            saved[text(st, 0)] << (st.columnType(1) == sql::ValueType::Null ? QStringLiteral("null")
                                                                            : NumberToText(st.columnDouble(1)));
    }
    {
        sql::Statement st(db.get(), QStringLiteral("SELECT KodeJual, KodeBarang, Qty FROM DetailPenjualan"));
        while (st.isValid() && st.step() == sql::Row)
            ++written[lineKey(text(st, 0), text(st, 1), st.columnInt64(2))];
    }
    db->exec(QStringLiteral("COMMIT"));

    auto disturbedDuring = [&disturbed](const Entry& e) {
        // The two spans overlap when each begins before the other ends, touching ends included. An
        // action from 1000 to 1500 meets a disturbance from 1400 to 2000, as 1000 <= 2000 and 1500
        // >= 1400. Till 0 in a disturbance stands for all tills.
        return std::any_of(disturbed.cbegin(), disturbed.cend(), [&e](const Disturbance& d) {
            return (d.till == 0 || d.till == e.till) && e.t0() <= d.to && e.t1() >= d.from;
        });
    };
    // A list without all the shop's goods is told, and only while the server or the till's
    // way to it was away: once it is back, the next window or pick reads again.
    auto noGoods = [&](const Entry& e, const QString& what) {
        // Both must hold to be excused: a short list without a message is reported even during a
        // disturbance.
        if (e.boxes() > 0 && disturbedDuring(e))
            return;
        ++f.emptyLists;
        violation(Violation::EmptyList,
                  QStringLiteral("till %1, sale %2: %3, %4%5")
                      .arg(e.till)
                      .arg(e.code(), what, told(e),
                           disturbedDuring(e) ? QString() : QStringLiteral(", with nothing disturbed")),
                  QStringLiteral("%1 %2 %3").arg(e.till).arg(e.t0()).arg(what));
    };

    // Keyed like "written", so the counts can be set side by side.
    QMap<QString, qint64> added, refused; // code, goods, quantity → "Tambah" taken, told failed
    QMap<QString, QList<Entry>> savedOk; // sale code → the saves told done
    QMap<QString, qint64> saveFailed;
    // sale code → the tills that had lines under it, and how: lines taken, the sale saved, a
    // window opened on lines already there
    QMap<QString, QMap<int, QSet<QString>>> workedOn;
    // Sorts each entry into the tallies by its kind; kinds not named here are passed over.
    for (const Entry& e : std::as_const(entries)) {
        const QString kind = e.e();
        if (kind == QLatin1String("open")) {
            ++f.opens;
            if (e.boxes() > 0)
                ++f.opensTold;
            const int shown = e.o.value(QStringLiteral("goods")).toInt();
            if (shown < goods)
                noGoods(
                    e,
                    QStringLiteral("a sales window opened with %1 of the %2 goods in its list").arg(shown).arg(goods));
            // Opening on an empty sale is no work on it, so only a window that found lines counts
            // the till as one of those sharing the code.
            if (const int lines = e.o.value(QStringLiteral("lines")).toInt(); lines > 0)
                workedOn[e.code()][e.till].insert(QStringLiteral("opened on %1 lines").arg(lines));
        } else if (kind == QLatin1String("pick")) {
            if (!e.o.value(QStringLiteral("found")).toBool())
                noGoods(e, QStringLiteral("picking %1 brought no goods up").arg(e.goods()));
        } else if (kind == QLatin1String("add")) {
            // The same key the database rows get, with the quantity as a number in both.
            const QString key = lineKey(e.code(), e.goods(), e.o.value(QStringLiteral("qty")).toInt());
            if (e.ok()) {
                ++f.addsOk;
                ++added[key];
                workedOn[e.code()][e.till].insert(QStringLiteral("lines taken"));
            } else {
                ++f.addsFailed;
                ++refused[key];
                // A box makes an action "not ok" even if the window did its work. These stay among
                // the failed ones and are also counted apart.
                if (e.o.value(QStringLiteral("done")).toBool())
                    ++f.addsDoneWithBox;
            }
        } else if (kind == QLatin1String("save")) {
            if (e.ok()) {
                ++f.savesOk;
                savedOk[e.code()] << e;
                workedOn[e.code()][e.till].insert(QStringLiteral("saved"));
            } else {
                ++f.savesFailed;
                ++saveFailed[e.code()];
                if (e.o.value(QStringLiteral("done")).toBool())
                    ++f.savesDoneWithBox;
            }
        }
    }

    // Lines: what the database holds of each code, goods and quantity against what the tills
    // were told.
    QSet<QString> keys;
    // Keys from both sides are needed: those only in the database were written untold, those only
    // in "added" were lost. A key found only among the refused needs no check, since nothing was
    // taken and nothing written.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        keys.insert(it.key());
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        keys.insert(it.key());
    for (const QString& key : std::as_const(keys)) {
        const QStringList part = key.split(QLatin1Char('\x1f'));
        const QString line = QStringLiteral("sale %1, %2 \u00d7 %3").arg(part[0], part[2], part[1]);
        // value() gives 0 for a key that is missing on one side.
        const qint64 inDb = written.value(key), ok = added.value(key), failed = refused.value(key);
        if (inDb > ok) {
            // Rows beyond those taken are first put down to presses told as failed, and only the
            // rest count as written twice. With 5 rows, 2 taken and 1 refused, the surplus is 3:
            // toldFailed is min(3, 1) = 1 and twice is 2.
            const qint64 toldFailed = std::min(inDb - ok, failed);
            const qint64 twice = inDb - ok - toldFailed;
            f.linesToldFailedWritten += toldFailed;
            f.linesWrittenTwice += twice;
            if (toldFailed > 0)
                violation(Violation::Told,
                          QStringLiteral("%1: \"Tambah\" told as failed %2 times, written %3 times (taken %4)")
                              .arg(line)
                              .arg(failed)
                              .arg(inDb)
                              .arg(ok),
                          QStringLiteral("line ") + key);
            if (twice > 0)
                violation(Violation::Duplicate,
                          QStringLiteral("%1: written %2 times, \"Tambah\" pressed %3 times")
                              .arg(line)
                              .arg(inDb)
                              .arg(ok + failed),
                          QStringLiteral("line ") + key);
        } else if (inDb < ok) {
            // Fewer rows than taken: 3 taken and 1 in the database makes 2 lost. Refused presses
            // play no part here.
            f.lost += ok - inDb;
            violation(
                Violation::Told,
                QStringLiteral("%1: taken by the window %2 times, the database holds %3").arg(line).arg(ok).arg(inDb),
                QStringLiteral("lost ") + key);
        }
    }

    // Sales: each saved once, by a till that was told so, at the amount it showed.
    QSet<QString> codes;
    // Sales from both sides again, so a sale saved without a till being told and one told but not
    // saved both come up.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        codes.insert(it.key());
    for (auto it = savedOk.cbegin(); it != savedOk.cend(); ++it)
        codes.insert(it.key());
    for (const QString& code : std::as_const(codes)) {
        const QStringList rows = saved.value(code);
        const QList<Entry> toldSaved = savedOk.value(code);
        // One report covers both signs, two rows under a code or two tills told "saved" for it,
        // even when the other side shows just one.
        if (rows.size() > 1 || toldSaved.size() > 1) {
            ++f.salesSavedTwice;
            violation(Violation::Duplicate,
                      QStringLiteral("sale %1 saved %2 times, told saved %3 times")
                          .arg(code)
                          .arg(rows.size())
                          .arg(toldSaved.size()),
                      code);
        }
        if (!rows.isEmpty() && toldSaved.isEmpty()) {
            ++f.salesToldFailedSaved;
            violation(Violation::Told,
                      QStringLiteral("sale %1: \"Simpan\" told as failed %2 times, yet it is saved (TotalBayar %3)")
                          .arg(code)
                          .arg(saveFailed.value(code))
                          .arg(rows.first()),
                      QStringLiteral("sale ") + code);
        }
        if (rows.isEmpty() && !toldSaved.isEmpty()) {
            // Lost sales and lost lines go into the same figure.
            ++f.lost;
            violation(Violation::Told,
                      QStringLiteral("sale %1: told saved by till %2, not in the database")
                          .arg(code)
                          .arg(toldSaved.first().till),
                      QStringLiteral("sale ") + code);
        }
        for (const Entry& e : toldSaved) {
            // A window with no lines shows an empty amount payable, and saves 0.
            QString shown = e.o.value(QStringLiteral("total")).toString();
            if (shown.isEmpty())
                shown = NumberToText(0);
            // Any of the rows may match, since a code saved twice is reported above. A sale with
            // no row is skipped, having been counted as lost already.
            if (!rows.isEmpty() && !rows.contains(shown)) {
                ++f.otherAmount;
                violation(Violation::Told,
                          QStringLiteral("sale %1: till %2 showed %3 and was told saved; TotalBayar is %4")
                              .arg(code)
                              .arg(e.till)
                              .arg(shown, rows.join(QStringLiteral(", "))),
                          QStringLiteral("amount ") + code);
            }
        }
    }

    for (auto it = workedOn.cbegin(); it != workedOn.cend(); ++it) {
        // A code is shared once two tills had lines under it or saved it, whether or not at the
        // same time.
        if (it.value().size() < 2)
            continue;
        ++f.codesShared;
        QStringList tills;
        for (auto t = it.value().cbegin(); t != it.value().cend(); ++t) {
            // A set has no fixed order, so its entries are sorted to give the same text on each
            // run.
            QStringList how(t.value().cbegin(), t.value().cend());
            how.sort();
            tills << QStringLiteral("till %1 (%2)").arg(t.key()).arg(how.join(QStringLiteral(", ")));
        }
        violation(Violation::Shared,
                  QStringLiteral("sale %1 worked on by %2").arg(it.key(), tills.join(QStringLiteral(" and "))),
                  QStringLiteral("shared ") + it.key());
    }
    return f;
}

} // namespace dorva::stress
