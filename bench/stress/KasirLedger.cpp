/*
 * Compares what the counter tills said they did with what the shop's database holds. The ledgers,
 * one JSON object a line, are read first; then sales, records of removed lines and goods entered
 * twice are loaded into maps. One pass over the entries checks each scan and successful payment at
 * once and gathers the rest: failed payments, removals and the times each till spent on a code.
 * Those are judged after the pass, since they depend on later entries or on several tills. Counts,
 * timings and violations are returned together.
 */
#include "KasirLedger.h"

#include "engine/Sql.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace dorva::stress {

namespace {

// One ledger line and the till it came from. A line that does not parse, such as one cut short by
// a kill, leaves o empty: e() is then empty, matches no kind of action, and the entry counts for
// nothing. A missing number reads as 0, a missing amount as -1.
struct Told {
    int till = 0;
    QJsonObject o;
    QString e() const { return o.value(QStringLiteral("e")).toString(); }
    QString code() const { return o.value(QStringLiteral("code")).toString(); }
    bool ok() const { return o.value(QStringLiteral("ok")).toBool(); }
    qint64 number(const char* key) const { return qint64(o.value(QLatin1String(key)).toDouble()); }
    qint64 amount(const char* key) const { return shownAmount(o.value(QLatin1String(key)).toString()); }
};

QString text(const sql::Statement& st, int column)
{
    const QByteArrayView t = st.columnText(column);
    return QString::fromUtf8(t.data(), t.size());
}

// A money column as a whole number, -1 for null (the till's amounts are whole rupiahs here).
qint64 whole(const sql::Statement& st, int column)
{
    return st.columnType(column) == sql::ValueType::Null ? -1 : qint64(std::llround(st.columnDouble(column)));
}

// Joins the parts with a control character that keeps them apart, so the checks can get the code
// back with section() and all four with split(). Told and recorded removals must build their keys
// here alike, qty as a plain whole number, or they would never meet.
QString removalKey(const QString& code, const QString& goods, qint64 qty, const QString& kind)
{
    return QStringList{code, goods, QString::number(qty), kind}.join(QLatin1Char('\x1f'));
}

// -1 stands for a null column, as whole() returns it, and for a sale that was not found.
struct Saved {
    qint64 total = -1, tendered = -1, change = -1;
};

} // namespace

// Reads an amount as a window shows it, dots grouping the thousands: "15.000" gives 15000. Empty
// text, or text with anything that is no number in it, gives -1.
qint64 shownAmount(const QString& shown)
{
    QString digits = shown.trimmed();
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok && !digits.isEmpty() ? n : -1;
}

KasirFigures checkKasirLedgers(const Shop& shop, const QMap<int, QString>& ledgers, bool killed)
{
    KasirFigures f;
    auto violation = [&f](Violation::Kind kind, const QString& what, const QString& subject) {
        f.violations << Violation{kind, what, subject};
    };
    // Entries stay in file order within each till, which the stretches of work below rely on. The
    // tills follow one another and are not merged by time.
    QList<Told> entries;
    for (auto it = ledgers.cbegin(); it != ledgers.cend(); ++it) {
        QFile file(it.value());
        if (!file.open(QIODevice::ReadOnly)) {
            // A missing ledger is itself a finding, and the other tills are still checked.
            violation(Violation::Other,
                      QStringLiteral("counter till %1 left no ledger (%2)").arg(it.key()).arg(it.value()), {});
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                entries << Told{it.key(), QJsonDocument::fromJson(line).object()};
    }

    QString error;
    const auto db = openShopDatabase(shop.path, 30000, &error);
    // With no database there is nothing to compare with, so the counts stay at their defaults and
    // only the violations found so far go back.
    if (!db) {
        violation(Violation::Integrity, QStringLiteral("the database cannot be opened: %1").arg(error), {});
        return f;
    }
    QMap<QString, Saved> saved;
    QMap<QString, qint64> removals; // code, goods, qty, kind -> records
    QMap<QString, QSet<QString>> twice; // sale code -> goods with more than one line
    db->exec(QStringLiteral("BEGIN"));
    {
        sql::Statement st(db.get(), QStringLiteral("SELECT KodeJual, TotalBayar, Dibayar, Kembali FROM Penjualan"));
        while (st.isValid() && st.step() == sql::Row)
            saved.insert(text(st, 0), Saved{whole(st, 1), whole(st, 2), whole(st, 3)});
    }
    {
        sql::Statement st(db.get(), QStringLiteral("SELECT KodeJual, KodeBarang, Qty, Jenis FROM BarisDihapus"));
        // Records are counted, not just noted: the same goods in the same quantity may be taken
        // back from one sale more than once.
        while (st.isValid() && st.step() == sql::Row)
            ++removals[removalKey(text(st, 0), text(st, 1), st.columnInt64(2), text(st, 3))];
    }
    {
        sql::Statement st(db.get(),
                          QStringLiteral("SELECT KodeJual, KodeBarang FROM DetailPenjualan "
                                         "GROUP BY KodeJual, KodeBarang HAVING count(*) > 1"));
        while (st.isValid() && st.step() == sql::Row)
            twice[text(st, 0)].insert(text(st, 1));
    }
    db->exec(QStringLiteral("COMMIT"));

    QMap<QString, qint64> toldRemoved; // code, goods, qty, kind -> told taken back
    QMap<QString, int> paidOk; // sale code -> payments told done
    QMap<QString, int> payFailed;
    QSet<QString> freshPaid; // sales begun on no lines and paid at one counter till
    // sale code -> the stretches of time a till worked on it: from its first action on the
    // code to its last before its window opened again or moved to another code. A till
    // killed on a code and started again may come back to it later, after another till had
    // the code meanwhile: two stretches, not one from the first to the last.
    struct Stint {
        int till = 0;
        qint64 t0 = 0, t1 = 0;
    };
    QMap<QString, QList<Stint>> worked;
    QMap<int, std::pair<QString, qsizetype>> working; // till -> the code of its stint under way, its index
    for (const Told& e : std::as_const(entries)) {
        const QString kind = e.e();
        const QString code = e.code();
        // A newly opened window ends the stretch under way, even if the till goes on with the same
        // code.
        if (kind == QLatin1String("open"))
            working.remove(e.till);
        if (kind == QLatin1String("scan") || kind == QLatin1String("remove") || kind == QLatin1String("cancel")
            || kind == QLatin1String("pay")) {
            const qint64 t0 = e.number("t0"), t1 = e.number("t1");
            const auto under = working.constFind(e.till);
            if (under != working.cend() && under->first == code) {
                // The stretch is found by its index, which stays good because the lists in worked
                // are only appended to; a pointer could be left dangling when a list grows.
                Stint& st = worked[code][under->second];
                st.t0 = std::min(st.t0, t0);
                st.t1 = std::max(st.t1, t1);
            } else {
                worked[code].append(Stint{e.till, t0, t1});
                working.insert(e.till, {code, worked[code].size() - 1});
            }
        }
        if (kind == QLatin1String("scan")) {
            ++(e.ok() ? f.scansOk : f.scansFailed);
            if (e.ok())
                f.scanMs << e.number("t1") - e.number("t0");
            // An amount that cannot be read is -1 and so differs from any sum of real lines. Shown
            // as "15.000" over lines that sum to 15000, it passes.
            if (e.ok() && e.amount("total") != e.number("sum")) {
                ++f.totalsShownWrong;
                violation(Violation::Total,
                          QStringLiteral("sale %1 at counter till %2: the amount payable shown is %3, its lines "
                                         "shown sum to %4")
                              .arg(code)
                              .arg(e.till)
                              .arg(e.o.value(QStringLiteral("total")).toString())
                              .arg(e.number("sum")),
                          QStringLiteral("shown ") + code);
            }
        } else if (kind == QLatin1String("remove") && e.ok()) {
            ++f.removedOk;
            ++toldRemoved[removalKey(code, e.o.value(QStringLiteral("goods")).toString(), e.number("qty"),
                                     QStringLiteral("baris"))];
        } else if (kind == QLatin1String("cancel") && e.ok()) {
            ++f.cancelledOk;
            // Cancelling takes back every line of the sale, so each [goods, qty] pair counts as a
            // removal of its own, under "batal" where a single line has "baris".
            for (const QJsonValue& line : e.o.value(QStringLiteral("goods")).toArray()) {
                const QJsonArray pair = line.toArray();
                ++toldRemoved[removalKey(code, pair.at(0).toString(), qint64(pair.at(1).toDouble()),
                                         QStringLiteral("batal"))];
            }
        } else if (kind == QLatin1String("pay")) {
            // A failed payment is only counted here: a later try may succeed, perhaps in another
            // till's ledger, so it is judged once all entries are read.
            if (!e.ok()) {
                ++f.paidFailed;
                ++payFailed[code];
                continue;
            }
            ++f.paidOk;
            ++paidOk[code];
            f.payMs << e.number("t1") - e.number("t0");
            if (e.o.value(QStringLiteral("fresh")).toBool())
                freshPaid.insert(code);
            const Saved s = saved.value(code);
            const qint64 total = e.amount("total"), tendered = e.number("tendered"), change = e.amount("change");
            // All three figures must match what was saved. A sale shown at "15.000", handed 20000,
            // with "5.000" change needs TotalBayar 15000, Dibayar 20000 and Kembali 5000. The
            // contains() test comes first because value() gives a missing sale as three times -1.
            if (!saved.contains(code) || s.total != total || s.tendered != tendered || s.change != change) {
                ++f.toldPaidWrong;
                violation(Violation::Told,
                          saved.contains(code)
                              ? QStringLiteral("sale %1 told paid by counter till %2 at %3, handed %4, change %5; "
                                               "saved at %6, Dibayar %7, Kembali %8")
                                    .arg(code)
                                    .arg(e.till)
                                    .arg(total)
                                    .arg(tendered)
                                    .arg(change)
                                    .arg(s.total)
                                    .arg(s.tendered)
                                    .arg(s.change)
                              : QStringLiteral("sale %1 told paid by counter till %2, not in the database")
                                    .arg(code)
                                    .arg(e.till),
                          QStringLiteral("paid ") + code);
            }
        }
    }
    // A code with a successful payment as well is left out, since that payment explains why the
    // sale is saved. What remains was told as failed every time and is in the database all the
    // same.
    for (auto it = payFailed.cbegin(); it != payFailed.cend(); ++it)
        if (saved.contains(it.key()) && !paidOk.contains(it.key())) {
            ++f.paidToldFailed;
            violation(Violation::Told,
                      QStringLiteral("sale %1: payment told as failed %2 times, yet it is saved")
                          .arg(it.key())
                          .arg(it.value()),
                      QStringLiteral("paid ") + it.key());
        }

    // Every line told taken back has its record, and (with nobody killed) no record is untold.
    QSet<QString> keys;
    for (auto it = toldRemoved.cbegin(); it != toldRemoved.cend(); ++it)
        keys.insert(it.key());
    // Records of sales no counter till worked on come from elsewhere and are passed over; the code
    // is the key's first section.
    for (auto it = removals.cbegin(); it != removals.cend(); ++it)
        if (worked.contains(it.key().section(QLatin1Char('\x1f'), 0, 0)))
            keys.insert(it.key());
    for (const QString& key : std::as_const(keys)) {
        const QStringList part = key.split(QLatin1Char('\x1f'));
        const qint64 told = toldRemoved.value(key), records = removals.value(key);
        // The key's order is code, goods, qty, kind, while the text puts the quantity before the
        // goods: "sale J1, 2 × B7 (baris)".
        const QString line = QStringLiteral("sale %1, %2 \u00d7 %3 (%4)").arg(part[0], part[2], part[1], part[3]);
        // Told twice with one record adds 1 to removalsMissing, whether or not tills were killed.
        // The reverse is forgiven after kills, since a till may die between making the record and
        // writing its ledger line.
        if (records < told) {
            f.removalsMissing += told - records;
            violation(Violation::Told,
                      QStringLiteral("%1: told taken back %2 times, %3 records").arg(line).arg(told).arg(records),
                      QStringLiteral("removed ") + key);
        } else if (records > told && !killed) {
            f.removalsUntold += records - told;
            violation(Violation::Told,
                      QStringLiteral("%1: %2 records of it taken back, told %3 times").arg(line).arg(records).arg(told),
                      QStringLiteral("removed ") + key);
        }
    }

    for (auto it = worked.cbegin(); it != worked.cend(); ++it) {
        const QString& code = it.key();
        // A sale another window began may hold a goods twice (the sales window adds a line a
        // "Tambah"); one begun at the counter never does.
        if (twice.contains(code) && freshPaid.contains(code)) {
            ++f.goodsTwice;
            violation(Violation::Duplicate,
                      QStringLiteral("sale %1 of the till window holds more than one line of %2")
                          .arg(code, QStringList(twice.value(code).values()).join(QStringLiteral(", "))),
                      QStringLiteral("twice ") + code);
        }
        // Two counter tills at work on one code at the same time.
        const QList<Stint>& stints = it.value();
        // Starting b after a takes each pair once. Because every overlapping pair is counted, one
        // code can add more than 1 to codesShared.
        for (qsizetype a = 0; a < stints.size(); ++a)
            for (qsizetype b = a + 1; b < stints.size(); ++b) {
                const Stint &x = stints[a], &y = stints[b];
                // Two stretches overlap when each begins no later than the other ends, the ends
                // included: 100 to 200 and 200 to 300 clash, 100 to 200 and 201 to 300 do not.
                // Times from different tills are compared directly, so they must come from the
                // same clock. Stretches of one till are never held against each other.
                if (x.till != y.till && x.t0 <= y.t1 && y.t0 <= x.t1) {
                    ++f.codesShared;
                    violation(Violation::Shared,
                              QStringLiteral("sale %1 worked on by counter tills %2 and %3 at once")
                                  .arg(code)
                                  .arg(x.till)
                                  .arg(y.till),
                              QStringLiteral("shared ") + code);
                }
            }
    }
    return f;
}

} // namespace dorva::stress
