// The till at the counter: the Kasir window driven with keys as a barcode scanner and a
// cashier send them, each action and what the window showed written into the till's ledger.

#include "Desk.h"
#include "KasirLedger.h"
#include "Ledger.h"
#include "Roles.h"
#include "Shop.h"

#include "engine/Sql.h"
#include "till/FKasir.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <random>

namespace dorva::stress {

namespace {

// The goods a counter till can scan: each by its code, and by its barcode where it has one.
struct Scannable {
    // Type this when the barcode is empty or not picked; it is also the key under which the grid's
    // lines are looked up after a scan.
    QString code;
    QString barcode;
};

// Reads the goods once before the driving starts. When the database can't be opened the reason
// goes to stderr and the list comes back empty, and a statement that is not valid also leaves it
// empty; runKasir takes an empty list as the sign to end with 2.
QList<Scannable> readGoods(const QString& path)
{
    QList<Scannable> goods;
    QString error;
    const auto db = openShopDatabase(path, 30000, &error);
    if (!db) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.toUtf8().constData(), error.toUtf8().constData());
        return goods;
    }
    sql::Statement st(db.get(), QStringLiteral("SELECT KodeBarang, Barcode FROM Barang ORDER BY KodeBarang"));
    while (st.isValid() && st.step() == sql::Row) {
        const QByteArrayView code = st.columnText(0), barcode = st.columnText(1);
        // fromUtf8 copies the bytes, so the list stays usable once the statement and the database
        // handle are gone.
        goods << Scannable{QString::fromUtf8(code.data(), code.size()),
                           QString::fromUtf8(barcode.data(), barcode.size())};
    }
    return goods;
}

// An amount written as Indonesians write it: 125000 as "125.000".
QString withDots(qint64 amount)
{
    // The dots go in from the right, so an insertion never shifts a place still to be visited:
    // 1250000 has 7 digits, gets a dot at 4 ("1250.000") and then at 1 ("1.250.000"). With three
    // digits or fewer the loop does not run. Callers pass amounts of zero or more; a minus sign
    // would be counted as a digit.
    QString digits = QString::number(amount);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return digits;
}

// The sale's lines as the grid shows them: goods code -> quantity, and the sum of their totals.
struct Shown {
    // Quantities of the same goods are added up here, so two lines of 2 and 3 show as 5. Use this
    // for "how much of these goods", and "each" for "how many lines".
    QMap<QString, qint64> lines;
    QList<std::pair<QString, qint64>> each; // every line: its goods and quantity (a sale left by
                                            // the sales window may hold a goods twice)
    qint64 sum = 0;
    // The model's row count, equal to the size of "each" after readGrid.
    int rows = 0;
};

// Takes a picture of the grid by value, so one taken before an action can be compared with one
// taken after it. A grid without a model gives an empty picture. Call it after settle(), when the
// window has worked through the keys sent to it.
Shown readGrid(QTableView* grid)
{
    Shown s;
    const QAbstractItemModel* m = grid->model();
    if (!m)
        return s;
    // The columns are found by their header text; these numbers serve only for a header that is
    // not found.
    int kode = 0, qty = 2, total = 4;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString h = m->headerData(c, Qt::Horizontal).toString();
        if (h == QLatin1String("Kode"))
            kode = c;
        else if (h == QLatin1String("Qty"))
            qty = c;
        else if (h == QLatin1String("Total"))
            total = c;
    }
    s.rows = m->rowCount();
    for (int r = 0; r < s.rows; ++r) {
        const QString goods = m->index(r, kode).data().toString();
        const qint64 q = m->index(r, qty).data().toString().toLongLong();
        // operator[] starts goods not seen before at 0, so the first line of them simply sets the
        // quantity.
        s.lines[goods] += q;
        s.each.append({goods, q});
        s.sum += shownAmount(m->index(r, total).data().toString());
    }
    return s;
}

} // namespace

// Plays one cashier until enough() says stop. The outer loop opens the window and the inner loop
// does one action at a time: draw it, send the keys, settle, read the grid again, and judge the
// result by comparing it with the picture "now" from before. Each action writes its ledger entry
// through record. Returns 2 when there are no goods to scan, 0 otherwise, however many actions
// were refused.
int runKasir(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    quietOffscreen();
    QApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    // Both ends are included. The draws come from the one seeded generator, so adding or removing
    // a pick shifts the choices that follow it for the same seed.
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    const QList<Scannable> goods = readGoods(QStringLiteral("DORVA.mdb"));
    if (goods.isEmpty())
        return 2;
    // "rows" is this till's net share of the sale lines left in the database: lines found under a
    // code are taken off, lines paid or left in hand are added. Taking up 3 lines, scanning 2 more
    // goods and paying gives -3 + 5 = 2. That way lines passed from till to till are counted once
    // over all the tills.
    int scans = 0, refusedScans = 0, unknown = 0, removed = 0, cancelled = 0, sales = 0, refusedPays = 0,
        shortRefused = 0, left = 0, rows = 0, refusedInARow = 0;
    // The limit on refusals in a row; a sale paid or a scan taken sets that count back to 0.
    const int giveUpAfter = 100;
    QElapsedTimer clock;
    clock.start();
    auto enough = [&] {
        // A limit of 0 for lines or seconds means no such limit. The limit on lines is held
        // against scans tried, refused ones included. Once true this stays true, so both loops end
        // on the same condition.
        return stopped() || (o.lines > 0 && scans >= o.lines) || (o.seconds > 0 && clock.elapsed() >= o.seconds * 1000)
            || refusedInARow >= giveUpAfter;
    };
    LedgerWriter ledger(o.ledger);
    // The questions the cashier means to answer Yes (taking a line back, cancelling the sale),
    // and the refusal of too little money when the cashier tries it on purpose.
    bool question = false, shortExpected = false;
    // What was really shown, counted apart from what was tried, so the figures can tell the two
    // apart.
    int questionsSeen = 0, shortSeen = 0;
    auto ask = [&](const ui::ShownBox& box) {
        if (question && (box.style == ui::BoxStyle::QuestionYesNo || box.style == ui::BoxStyle::YesNo)) {
            ++questionsSeen;
            return ui::BoxYes;
        }
        if (shortExpected && box.text == QLatin1String("Uang yang dibayar kurang dari total bayar.")) {
            ++shortSeen;
            return ui::BoxOk;
        }
        // Any other box gets no answer chosen here.
        return 0;
    };
    {
        Desk desk(ask, [] { return static_cast<const void*>(ui::Windows::instance<FKasir>()); });
        // Completes an entry and writes it. The end time is taken here, so call it after settle()
        // and before doing anything else. t0 and boxesBefore must be taken before the action's
        // first key, or boxes of an earlier action would be counted with this one.
        auto record = [&](QJsonObject entry, const QString& code, qint64 t0, int boxesBefore) {
            QString first;
            const int boxes = desk.boxesSince(boxesBefore, nullptr, &first);
            entry.insert(QStringLiteral("code"), code);
            entry.insert(QStringLiteral("boxes"), boxes);
            if (boxes > 0)
                entry.insert(QStringLiteral("box"), first);
            // "ok" is stricter than "done": the work must show in the window and no box may have
            // been counted. Entries without "done", such as open and leave, get no "ok", and
            // record returns false for them.
            if (entry.contains(QStringLiteral("done")))
                entry.insert(QStringLiteral("ok"), entry.value(QStringLiteral("done")).toBool() && boxes == 0);
            // JSON numbers are doubles, which hold milliseconds since 1970 exactly.
            entry.insert(QStringLiteral("t0"), double(t0));
            entry.insert(QStringLiteral("t1"), double(LedgerWriter::now()));
            ledger.write(entry);
            return entry.value(QStringLiteral("ok")).toBool();
        };
        while (!enough()) {
            qint64 t0 = LedgerWriter::now();
            int before = int(desk.shown.size());
            FKasir* f = ui::Windows::show<FKasir>();
            settle();
            auto* scan = child<QLineEdit>(f, "txtScan");
            auto* kode = child<QLineEdit>(f, "txtKode");
            auto* total = child<QLineEdit>(f, "txtTotalBayar");
            auto* message = child<QLabel>(f, "lblPesan");
            auto* grid = child<QTableView>(f, "GRID");
            Shown now = readGrid(grid);
            // Lines a till left unpaid under this code come back with it: counted once, here.
            rows -= int(now.each.size());
            // A sale begun on no lines is this till's alone: one line a goods, whatever it scans.
            bool fresh = now.rows == 0;
            record({{"e", "open"}, {"lines", now.rows}, {"total", total->text()}}, kode->text(), t0, before);
            // Without a sale code there is nothing to sell under. The window is closed and opened
            // again after a short wait, and the refusal counts toward giving up, so a shop that
            // stays unreachable does not keep the till here forever.
            if (kode->text().isEmpty()) {
                ++refusedInARow;
                click(f, "CmdKeluar");
                settle();
                pause(100);
                continue;
            }
            bool leave = false;
            while (!enough() && !leave) {
                // Read anew for each action, since a payment moves the window on to another code;
                // the entry must carry the code the action began under.
                const QString code = kode->text();
                // One draw out of 20 shares out the actions. With lines on the sale, 1 takes a
                // line back, 2 to 4 pay (2 cancels instead one time in three), 5 types an unknown
                // code one time in three, and the rest scan. With an empty grid 1 to 4 fall
                // through to a scan as well.
                const int action = pick(1, 20);
                // The cashier's own time: the next item taken up, the money counted.
                if (o.pace > 0) {
                    // A pace of 200 waits 100 to 300 ms. The stop is checked again afterwards, so
                    // no new action starts after a wait that used up the time.
                    pause(pick(o.pace / 2, o.pace * 3 / 2));
                    if (enough())
                        break;
                }
                // Taken after the pause, so the cashier's own time is not counted as the window's.
                t0 = LedgerWriter::now();
                before = int(desk.shown.size());
                if (action == 1 && !now.lines.isEmpty()) {
                    // A wrong line taken back: the cursor moved to it, Del, Yes.
                    for (int k = pick(0, now.rows); k > 0; --k)
                        QTest::keyClick(scan, pick(0, 1) ? Qt::Key_Up : Qt::Key_Down);
                    question = true;
                    QTest::keyClick(scan, Qt::Key_Delete);
                    settle();
                    question = false;
                    const Shown after = readGrid(grid);
                    // The line that went: the one of the lines before that the grid no longer shows.
                    QList<std::pair<QString, qint64>> left = after.each;
                    // Each line from before is struck off a copy of the lines after, and the one
                    // without a partner is the line that went. Before A×1, B×2, B×2 and after A×1,
                    // B×2 gives gone = B×2 with nothing left over. This works on single lines, so
                    // goods listed twice are told apart. Inside this branch "left" is that list,
                    // not the counter of windows closed.
                    std::pair<QString, qint64> gone;
                    for (const auto& line : std::as_const(now.each))
                        if (!left.removeOne(line))
                            gone = line;
                    // A line whose quantity changed would stay in "left", and a grid where nothing
                    // went leaves "gone" empty; either way the removal is not done.
                    const bool done = after.rows == now.rows - 1 && left.isEmpty() && !gone.first.isEmpty();
                    if (record({{"e", "remove"}, {"goods", gone.first}, {"qty", double(gone.second)}, {"done", done}},
                               code, t0, before))
                        ++removed;
                    now = after;
                } else if (action == 2 && !now.lines.isEmpty() && pick(1, 3) == 1) {
                    // The customer changes their mind: Esc, Yes, every line back.
                    QJsonArray lines;
                    // Collected from the picture before Esc, since afterwards the grid no longer
                    // shows what was cancelled.
                    for (const auto& [goods, qty] : std::as_const(now.each))
                        lines.append(QJsonArray{goods, double(qty)});
                    question = true;
                    QTest::keyClick(scan, Qt::Key_Escape);
                    settle();
                    question = false;
                    const Shown after = readGrid(grid);
                    if (record({{"e", "cancel"}, {"lines", now.rows}, {"goods", lines}, {"done", after.rows == 0}},
                               code, t0, before))
                        ++cancelled;
                    // A sale emptied by cancelling starts over with no lines, even if its first
                    // lines had come from another till.
                    fresh = after.rows == 0;
                    now = after;
                } else if (action <= 4 && !now.lines.isEmpty()) {
                    // Payment: F12, the amount handed over, Return.
                    const QString shownTotal = total->text();
                    // Read before F12, so the amount handed over is worked out from what the
                    // cashier saw on the sale. A text that is no whole amount gives -1 and the
                    // payment is recorded as not done.
                    const qint64 payable = shownAmount(shownTotal);
                    QTest::keyClick(scan, Qt::Key_F12);
                    settle();
                    auto* pay = f->findChild<QDialog*>(QStringLiteral("FBayar"));
                    if (!pay || !pay->isVisible() || payable < 0) {
                        record({{"e", "pay"}, {"total", shownTotal}, {"done", false}}, code, t0, before);
                        ++refusedPays;
                        continue;
                    }
                    auto* given = child<QLineEdit>(pay, "txtDibayar");
                    // The amount must be above 100 so that 100 less is still a positive sum: for
                    // 12500 the cashier types "12.400".
                    if (pick(1, 12) == 1 && payable > 100) {
                        // Too little first: refused with a message, the box stays for the next try.
                        shortExpected = true;
                        // Counts the tries; the refusals seen are in shortSeen. The figures print
                        // them as "shortTried" and "shortRefused".
                        ++shortRefused;
                        QTest::keyClicks(given, withDots(payable - 100));
                        QTest::keyClick(given, Qt::Key_Return);
                        settle();
                        shortExpected = false;
                        // The field is emptied, or the next amount would be typed onto the end of
                        // the short one.
                        QTest::keyClick(given, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClick(given, Qt::Key_Backspace);
                    }
                    qint64 tendered = payable;
                    // One way in six each for the exact amount, the 50000 key and the 100000 key.
                    // The last two are used only where they cover the amount; otherwise the draw
                    // falls to the typed amount below, so from here on the tendered sum is never
                    // less than the payable one.
                    const int how = pick(1, 6);
                    if (how == 1) {
                        QTest::keyClick(given, Qt::Key_F5); // the exact amount
                    } else if (how == 2 && payable <= 50000) {
                        tendered = 50000;
                        QTest::keyClick(given, Qt::Key_F7);
                    } else if (how == 3 && payable <= 100000) {
                        tendered = 100000;
                        QTest::keyClick(given, Qt::Key_F8);
                    } else {
                        const qint64 note = QList<qint64>{1000, 5000, 10000, 50000}.at(pick(0, 3));
                        // Rounds up to whole notes: 12500 with notes of 5000 gives (12500 + 4999)
                        // / 5000 = 3 notes, so 15000. An amount that is already a multiple stays
                        // as it is. It is then typed with dots or without, so both spellings are
                        // tried.
                        tendered = (payable + note - 1) / note * note;
                        QTest::keyClicks(given, pick(0, 1) ? withDots(tendered) : QString::number(tendered));
                    }
                    settle();
                    // Read before Return, while the payment box still stands open with this sale's
                    // change in it.
                    const QString change = child<QLineEdit>(pay, "txtKembali")->text();
                    QTest::keyClick(given, Qt::Key_Return);
                    settle();
                    // A new code in the window is the sign that the sale was closed and the next
                    // one begun.
                    const bool done = kode->text() != code;
                    if (record({{"e", "pay"},
                                {"total", shownTotal},
                                {"tendered", double(tendered)},
                                {"change", change},
                                {"fresh", fresh},
                                {"done", done}},
                               code, t0, before)) {
                        ++sales;
                        // "now" still holds the lines of the sale just paid; it must not be read
                        // again before this.
                        rows += int(now.each.size());
                        refusedInARow = 0;
                    } else {
                        ++refusedPays;
                        ++refusedInARow;
                        // Looked up again, because the box may have closed in the meantime. One
                        // still open is closed with Esc so that the next keys reach the sale.
                        if (auto* still = f->findChild<QDialog*>(QStringLiteral("FBayar")); still && still->isVisible())
                            QTest::keyClick(child<QLineEdit>(still, "txtDibayar"), Qt::Key_Escape);
                    }
                    settle();
                    now = readGrid(grid);
                    // The next sale's code may come with lines a till left unpaid under it.
                    if (done) {
                        rows -= int(now.each.size());
                        fresh = now.rows == 0;
                    }
                    // Now and then the cashier closes the window between customers.
                    leave = done && now.rows == 0 && pick(1, 8) == 1;
                } else if (action == 5 && pick(1, 3) == 1) {
                    // A code nobody has: a message beside the field, nothing else changes.
                    const QString typed = QStringLiteral("BRG-X%1").arg(pick(100, 999));
                    QTest::keyClicks(scan, typed);
                    QTest::keyClick(scan, Qt::Key_Return);
                    settle();
                    const Shown after = readGrid(grid);
                    // Both are needed: the message beside the field and the same quantity of each
                    // goods as before.
                    const bool told = message->text().contains(QLatin1String("tidak ditemukan"));
                    record({{"e", "unknown"}, {"typed", typed}, {"done", told && after.lines == now.lines}}, code, t0,
                           before);
                    ++unknown;
                    // Clears what is left of the code, so the next scan is not typed onto it.
                    QTest::keyClick(scan, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(scan, Qt::Key_Backspace);
                } else {
                    // A scan: a goods already on the sale now and then, a quantity typed first
                    // now and then, the barcode where the goods have one and the scanner reads it.
                    const Scannable* g = &goods[pick(0, int(goods.size()) - 1)];
                    if (!now.lines.isEmpty() && pick(1, 4) == 1) {
                        // Drawn from the goods, not the lines, so goods listed twice have no
                        // greater chance. If they are not in the list read at the start, the first
                        // draw stands.
                        const QString again = now.lines.keys().at(pick(0, int(now.lines.size()) - 1));
                        for (const Scannable& s : goods)
                            if (s.code == again)
                                g = &s;
                    }
                    const qint64 qty = pick(1, 5) == 1 ? pick(2, 5) : 1;
                    // The barcode is used two times in three where there is one. A quantity above
                    // 1 goes in front with a star, so 3 of a code is typed as "3*" and the code.
                    QString typed = !g->barcode.isEmpty() && pick(0, 2) > 0 ? g->barcode : g->code;
                    if (qty > 1)
                        typed = QStringLiteral("%1*%2").arg(qty).arg(typed);
                    QTest::keyClicks(scan, typed);
                    QTest::keyClick(scan, Qt::Key_Return);
                    settle();
                    const Shown after = readGrid(grid);
                    const qint64 line = after.lines.value(g->code);
                    // Goods not yet on the sale count as 0, so a first scan of 2 must show 2, and
                    // 3 more on a line of 2 must show 5.
                    const bool done = scan->text().isEmpty() && line == now.lines.value(g->code) + qty;
                    const bool ok = record({{"e", "scan"},
                                            {"typed", typed},
                                            {"goods", g->code},
                                            {"qty", double(qty)},
                                            {"done", done},
                                            {"line", double(line)},
                                            {"sum", double(after.sum)},
                                            {"total", total->text()}},
                                           code, t0, before);
                    // Counted whether taken or not; this is the number the limit on lines is held
                    // against.
                    ++scans;
                    if (ok) {
                        refusedInARow = 0;
                    } else {
                        ++refusedScans;
                        ++refusedInARow;
                        // A refused scan may leave its text in the field, which would spoil the
                        // next code typed.
                        QTest::keyClick(scan, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClick(scan, Qt::Key_Backspace);
                    }
                    now = after;
                }
            }
            if (leave) {
                // Recorded before the click, while the window and its code are still there to
                // read. The sale has no lines, so "rows" needs no change.
                t0 = LedgerWriter::now();
                before = int(desk.shown.size());
                record({{"e", "leave"}}, kode->text(), t0, before);
                click(f, "CmdKeluar");
                ++left;
                settle();
            } else {
                // The lines of the sale in hand stay in the database unpaid.
                rows += int(readGrid(grid).each.size());
            }
        }
        QJsonObject figures{{"role", "kasir"},
                            {"id", o.id},
                            {"scans", scans},
                            {"refusedScans", refusedScans},
                            {"unknown", unknown},
                            {"removed", removed},
                            {"cancelled", cancelled},
                            {"sales", sales},
                            {"refusedPays", refusedPays},
                            {"shortRefused", shortSeen},
                            {"shortTried", shortRefused},
                            {"questions", questionsSeen},
                            {"left", left},
                            {"rows", rows},
                            {"gaveUp", refusedInARow >= giveUpAfter},
                            {"seconds", clock.elapsed() / 1000.0}};
        // The desk adds its own figures to the object, so this has to come before printing and
        // while the desk still exists.
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

} // namespace dorva::stress
