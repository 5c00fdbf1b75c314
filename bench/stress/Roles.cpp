/*
 * Plays the people and programs that load the shop during a stress run, one function for each
 * role, each the body of a process of its own. Most roles work the shop's real windows offscreen,
 * typing and clicking as a user would, and judge an action by what the window shows afterwards;
 * the raw role writes with SQL instead. Random choices come from a generator seeded by the
 * options, so a seed repeats the same draws, though timing decides how far they get. A Desk, made
 * after the application and gone before it, gathers the message boxes shown meanwhile. At the end
 * its findings join the role's counts in one set of printed figures.
 */
#include "Roles.h"

#include "Desk.h"
#include "Ledger.h"
#include "Shop.h"

#include "goods/FBarang.h"
#include "goods/FStokOpname.h"
#include "purchases/FPembelian.h"
#include "reports/FLPenjualan.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include "engine/Sql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>
#include <random>

namespace dorva::stress {

// Sells in rounds: open the sales window, add one to five lines, then save, or leave about once in
// ten. Giving up is not an error of the process: it still returns 0, and the figures say so under
// gaveUp.
int runTill(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    // Comes before the QApplication, because Qt settles on its display platform while that object
    // is being built.
    quietOffscreen();
    QApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    int lines = 0, refusedLines = 0, sales = 0, left = 0, refusedSaves = 0, openFailed = 0;
    // A till whose lines are all turned down gives up rather than try for ever.
    int refusedInARow = 0;
    const int giveUpAfter = 100;
    QElapsedTimer clock;
    clock.start();
    // A limit of 0 or less is switched off: 0 lines and 60 seconds sell for a minute. It is asked
    // between lines as well as between sales, so the last sale may have fewer lines than were
    // drawn for it and is still saved or left in the usual way.
    auto enough = [&] {
        return stopped() || (o.lines > 0 && lines >= o.lines) || (o.seconds > 0 && clock.elapsed() >= o.seconds * 1000)
            || refusedInARow >= giveUpAfter;
    };
    LedgerWriter ledger(o.ledger);
    // With a ledger the server may be away for a while: a cashier turned down waits a moment
    // before trying again.
    auto refused = [&] {
        if (!o.ledger.isEmpty())
            pause(100);
    };
    // And now and then the cashier stops a while, talking to a customer, with the window open:
    // the server may go and come back meanwhile, and the next press finds the window's
    // connection gone.
    auto chat = [&] {
        // Without a ledger the test stops at its first half and draws nothing from the generator,
        // so the choices for a given seed do not depend on these pauses.
        if (!o.ledger.isEmpty() && pick(1, 6) == 1)
            pause(pick(300, 2500));
    };
    {
        Desk desk;
        // One entry of the ledger: what was done under which sale code, and the boxes shown
        // meanwhile.
        // meanwhile (for a save, those of its own window: the next sale's window opens in it).
        // Any box but the questions tells of a failure: an action counts as told done only when
        // the window did it without one.
        auto record = [&](QJsonObject entry, const QString& code, qint64 t0, int boxesBefore,
                          const void* window = nullptr) {
            QString first;
            // boxesBefore is how many boxes the desk had shown when the action began, so the boxes
            // of earlier actions are not counted again. The window, when given, narrows the count
            // to the boxes of that one window.
            const int boxes = desk.boxesSince(boxesBefore, window, &first);
            entry.insert(QStringLiteral("code"), code);
            entry.insert(QStringLiteral("boxes"), boxes);
            if (boxes > 0)
                entry.insert(QStringLiteral("box"), first);
            // Entries for lines and saves carry "done" and get an "ok"; those for opening and
            // picking do not. A line the window took while it showed one box is done but not ok.
            if (entry.contains(QStringLiteral("done")))
                entry.insert(QStringLiteral("ok"), entry.value(QStringLiteral("done")).toBool() && boxes == 0);
            entry.insert(QStringLiteral("t0"), double(t0));
            // The end time is taken here, so record has to be called right after the action,
            // before any pause. JSON numbers are doubles, which hold a clock in milliseconds
            // exactly.
            entry.insert(QStringLiteral("t1"), double(LedgerWriter::now()));
            ledger.write(entry);
            return boxes;
        };
        // A sale saved opens the next sale's window inside its "Simpan": the boxes that window
        // showed while it opened are its own, not the save's.
        int openedDuringSave = -1;
        qint64 saveStarted = 0;
        while (!enough()) {
            // A window that opened during the last save is recorded from that save's start. If the
            // save began with 4 boxes shown, the count starts at 4 again and takes in the new
            // window's boxes alone; otherwise time and count start now.
            qint64 t0 = openedDuringSave >= 0 ? saveStarted : LedgerWriter::now();
            int before = openedDuringSave >= 0 ? openedDuringSave : int(desk.shown.size());
            FPenjualan* f = ui::Windows::show<FPenjualan>();
            const void* openWindow = openedDuringSave >= 0 ? f : nullptr;
            openedDuringSave = -1;
            settle();
            auto* goods = child<QComboBox>(f, "CmbKodeBarang");
            auto* qty = child<QLineEdit>(f, "txtQty");
            auto* kode = child<QLineEdit>(f, "txtKode");
            auto* totalBayar = child<QLineEdit>(f, "txtTotalBayar");
            const QAbstractItemModel* grid = child<QTableView>(f, "GRID")->model();
            // Written before the list is looked at, so that a window without goods gets into the
            // ledger too.
            record({{"e", "open"},
                    {"goods", goods->count()},
                    {"lines", grid ? grid->rowCount() : 0},
                    {"total", totalBayar->text()}},
                   kode->text(), t0, before, openWindow);
            if (goods->count() == 0) {
                // The file could not be read (told in a box): leave and come back.
                ++openFailed;
                // Counted as a refusal so that a till that never gets its goods comes to an end: a
                // hundred such openings, with a pause of 100 ms each, take at least ten seconds.
                ++refusedInARow;
                click(f, "CmdKeluar");
                settle();
                pause(100);
                continue;
            }
            const int wanted = pick(1, 5);
            for (int k = 0; k < wanted && !enough(); ++k) {
                const int g = pick(0, goods->count() - 1);
                t0 = LedgerWriter::now();
                before = int(desk.shown.size());
                goods->setCurrentIndex(g);
                // Setting the index from code does not make a combo box send activated, which Qt
                // keeps for a choice by the user, so it is sent by hand.
                emit goods->activated(g);
                const QString picked = goods->currentText();
                // A pick that brought up a name leaves no entry; one is written when the name
                // stays empty. The line is tried all the same.
                if (child<QLineEdit>(f, "txtNama")->text().isEmpty())
                    record({{"e", "pick"}, {"goods", picked}, {"found", false}}, kode->text(), t0, before);
                const int n = pick(1, 9);
                typeOver(qty, QString::number(n));
                chat();
                // Taken after the chat, so the time spent talking does not count as part of the
                // action.
                t0 = LedgerWriter::now();
                before = int(desk.shown.size());
                const QString code = kode->text();
                click(f, "CmdTambah");
                settle();
                // An accepted line clears the entry; a refused one keeps it (told in a box).
                const bool taken = goods->currentIndex() == -1 && qty->text().isEmpty();
                record({{"e", "add"}, {"goods", picked}, {"qty", n}, {"done", taken}}, code, t0, before);
                if (taken) {
                    ++lines;
                    // One line taken starts the row afresh: after 99 refusals and a success it
                    // takes another hundred to give up.
                    refusedInARow = 0;
                } else {
                    ++refusedLines;
                    ++refusedInARow;
                    refused();
                }
            }
            // Leaving closes the window without "Simpan". In the other nine cases out of ten
            // "Simpan" is pressed even when no line of this sale was taken.
            if (pick(1, 10) == 1) {
                click(f, "CmdKeluar");
                ++left;
            } else {
                chat();
                // Code and total are read before the click, because a save that works moves on to
                // the next sale and they could not be read afterwards.
                const QString code = kode->text();
                const QString shown = totalBayar->text();
                t0 = LedgerWriter::now();
                before = int(desk.shown.size());
                click(f, "CmdSimpan");
                FPenjualan* now = ui::Windows::instance<FPenjualan>();
                // Saved means that the window is gone, is another one, or is the same one showing
                // a new code. The pointers are compared first: a missing window differs from f, so
                // its code is not asked for.
                const bool saved = now != f || child<QLineEdit>(now, "txtKode")->text() != code;
                // After a save f may no longer exist. It serves here as a mark to tell the boxes
                // of its window by and is not used as a window.
                record({{"e", "save"}, {"total", shown}, {"done", saved}}, code, t0, before, f);
                if (saved) {
                    ++sales;
                    // Needed just for a new window. If the same window went on under a new code,
                    // the next opening is recorded with its own time and its own count of boxes.
                    if (now && now != f) {
                        openedDuringSave = before;
                        saveStarted = t0;
                    }
                } else {
                    // Refused (told in a box): the cashier gives up this sale code.
                    ++refusedSaves;
                    // Reached only when the window is still f with the same code, so f can be
                    // clicked. A refused save does not add to the refusals in a row.
                    click(f, "CmdKeluar");
                    refused();
                }
            }
            settle();
        }
        QJsonObject figures{{"role", "till"},
                            {"id", o.id},
                            {"lines", lines},
                            {"refusedLines", refusedLines},
                            {"sales", sales},
                            {"left", left},
                            {"refusedSaves", refusedSaves},
                            {"openFailed", openFailed},
                            {"gaveUp", refusedInARow >= giveUpAfter},
                            {"seconds", clock.elapsed() / 1000.0}};
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

// Works like the till, with purchases in place of sales and without a ledger or pauses between
// presses. It gives up after 100 refusals in a row, openings without goods among them.
int runBuyer(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    quietOffscreen();
    QApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    int lines = 0, refusedLines = 0, purchases = 0, refusedSaves = 0, refusedInARow = 0;
    QElapsedTimer clock;
    clock.start();
    auto enough = [&] {
        return stopped() || (o.lines > 0 && lines >= o.lines) || (o.seconds > 0 && clock.elapsed() >= o.seconds * 1000)
            || refusedInARow >= 100;
    };
    {
        Desk desk;
        while (!enough()) {
            FPembelian* f = ui::Windows::show<FPembelian>();
            settle();
            auto* goods = child<QComboBox>(f, "CmbKodeBarang");
            if (goods->count() == 0) {
                ++refusedInARow;
                click(f, "CmdKeluar");
                settle();
                pause(100);
                continue;
            }
            const int wanted = pick(1, 4);
            int added = 0;
            for (int k = 0; k < wanted && !enough(); ++k) {
                const int g = pick(0, goods->count() - 1);
                goods->setCurrentIndex(g);
                emit goods->activated(g);
                // Prices run from 50 to 2000 in steps of 50, and quantities from 1 to 20.
                typeOver(child<QLineEdit>(f, "txtHarga"), QString::number(50 * pick(1, 40)));
                typeOver(child<QLineEdit>(f, "txtQty"), QString::number(pick(1, 20)));
                click(f, "CmdTambah");
                settle();
                // The window clears the entry when it takes a line, so an entry still filled in
                // means a refusal.
                if (goods->currentIndex() == -1 && child<QLineEdit>(f, "txtQty")->text().isEmpty()) {
                    ++lines;
                    ++added;
                    refusedInARow = 0;
                } else {
                    ++refusedLines;
                    ++refusedInARow;
                }
            }
            // A purchase with no line taken is left, not saved, so it counts neither as a purchase
            // nor as a refused save.
            if (added == 0) {
                click(f, "CmdKeluar");
                settle();
                continue;
            }
            const QString code = child<QLineEdit>(f, "txtKode")->text();
            click(f, "CmdSimpan");
            FPembelian* now = ui::Windows::instance<FPembelian>();
            // The same test as for a sale. The last branch is reached when the window is still f,
            // so clicking it there is valid.
            if (now != f || child<QLineEdit>(now, "txtKode")->text() != code) {
                ++purchases;
            } else {
                ++refusedSaves;
                click(f, "CmdKeluar");
            }
            settle();
        }
        QJsonObject figures{{"role", "buyer"},
                            {"id", o.id},
                            {"lines", lines},
                            {"refusedLines", refusedLines},
                            {"purchases", purchases},
                            {"refusedSaves", refusedSaves},
                            {"gaveUp", refusedInARow >= 100},
                            {"seconds", clock.elapsed() / 1000.0}};
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

// Takes stock again and again: fetch a short range of goods, type in amounts near those shown, and
// save. The line limit applies to goods counted, not to counts, and is looked at between counts,
// so the last one may go past it by up to two goods.
int runCounter(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    quietOffscreen();
    QApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    int counted = 0, counts = 0, refusedCounts = 0, refusedInARow = 0;
    QElapsedTimer clock;
    clock.start();
    auto enough = [&] {
        return stopped() || (o.lines > 0 && counted >= o.lines)
            || (o.seconds > 0 && clock.elapsed() >= o.seconds * 1000) || refusedInARow >= 100;
    };
    {
        Desk desk;
        while (!enough()) {
            FStokOpname* f = ui::Windows::show<FStokOpname>();
            settle();
            auto* grid = child<QTableWidget>(f, "GrdOpname");
            // A shelf of one to three goods next to each other.
            const int first = pick(1, 18);
            // The first number is 1 to 18 and the last at most two higher, so the range stays
            // within BRG-001 to BRG-020. A first of 7 and a draw of 2 give BRG-007 to BRG-009; the
            // zeros keep the codes in number order when compared as text.
            typeOver(child<QLineEdit>(f, "TxtDari"), QStringLiteral("BRG-%1").arg(first, 3, 10, QLatin1Char('0')));
            typeOver(child<QLineEdit>(f, "TxtSampai"),
                     QStringLiteral("BRG-%1").arg(first + pick(0, 2), 3, 10, QLatin1Char('0')));
            click(f, "CmdAmbil");
            settle();
            // Kept from before the save, because a save that works empties the grid.
            const int rows = grid->rowCount();
            for (int r = 0; r < rows; ++r) {
                const qlonglong shown = grid->item(r, FStokOpname::ColStok)->text().toLongLong();
                // A count is off by at most three and never below zero: 5 shown and a draw of 2
                // give 7, while 2 shown and a draw of -3 give 0.
                grid->item(r, FStokOpname::ColDihitung)->setText(QString::number(std::max(0LL, shown + pick(-3, 3))));
            }
            click(f, "CmdSimpan");
            settle();
            // An empty grid proves a save only if it had rows before; a fetch that brought nothing
            // would look the same and counts as refused.
            if (rows > 0 && grid->rowCount() == 0) {
                ++counts;
                counted += rows;
                refusedInARow = 0;
            } else {
                ++refusedCounts;
                ++refusedInARow;
            }
            click(f, "CmdKeluar");
            settle();
        }
        QJsonObject figures{{"role", "counter"},
                            {"id", o.id},
                            {"counted", counted},
                            {"counts", counts},
                            {"refusedCounts", refusedCounts},
                            {"gaveUp", refusedInARow >= 100},
                            {"seconds", clock.elapsed() / 1000.0}};
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

// Changes names and prices in one goods window that stays open between edits. It has no limit of
// lines or time and does not give up on refusals: it runs until it is stopped.
int runGoodsWindow(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    quietOffscreen();
    QApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    int edits = 0, refused = 0, reopened = 0;
    QElapsedTimer clock;
    clock.start();
    {
        Desk desk;
        FBarang* f = ui::Windows::show<FBarang>();
        settle();
        while (!stopped()) {
            pause(pick(30, 300));
            // The stop may come during the pause, and then no new edit is begun.
            if (stopped())
                break;
            // The row count is also the highest number drawn for a code below, so with no rows
            // there is nothing to draw from and the window is opened afresh.
            const int count = f->DataGrid1->model() ? f->DataGrid1->model()->rowCount() : 0;
            if (count == 0) {
                ui::Windows::unload<FBarang>();
                settle();
                f = ui::Windows::show<FBarang>();
                ++reopened;
                continue;
            }
            typeOver(f->TxtCari, QStringLiteral("BRG-%1").arg(pick(1, count), 3, 10, QLatin1Char('0')));
            click(f, "CmdCari");
            // One button does both steps: the first press turns its caption from "Ubah" to
            // "Simpan" and opens the entry, the next one saves and turns it back. The caption is
            // therefore what tells whether a press worked.
            click(f, "CmdUbah");
            if (f->CmdUbah->text() != QLatin1String("Simpan")) {
                ++refused;
                continue;
            }
            if (pick(0, 1) == 0)
                typeOver(f->TxtNama, QStringLiteral("Barang %1 edisi %2").arg(f->TxtKode->text()).arg(pick(1, 9999)));
            else
                typeOver(f->TxtHarga, QString::number(100 * pick(1, 60)));
            // Five presses at most, with 50 ms before each but the first, so a refused save waits
            // 200 ms in all besides the presses themselves. The loop ends as soon as the caption
            // changes.
            for (int attempt = 0; attempt < 5 && f->CmdUbah->text() == QLatin1String("Simpan"); ++attempt) {
                if (attempt > 0)
                    pause(50);
                click(f, "CmdUbah");
            }
            if (f->CmdUbah->text() == QLatin1String("Ubah")) {
                ++edits;
            } else {
                // Still refused: closing the window drops the change; open it afresh.
                ++refused;
                ui::Windows::unload<FBarang>();
                settle();
                // f is taken anew from show, as the pointer from before the unload must not be
                // used again.
                f = ui::Windows::show<FBarang>();
                ++reopened;
            }
            settle();
        }
        QJsonObject figures{{"role", "goods"},    {"id", o.id},           {"edits", edits},
                            {"refused", refused}, {"reopened", reopened}, {"seconds", clock.elapsed() / 1000.0}};
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

// Opens the goods, sales and sales report windows and presses nothing in them until it is stopped.
// Its figures hold no counts of its own, just what the desk gathered.
int runViewer(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    quietOffscreen();
    QApplication app(argc, argv);
    {
        Desk desk;
        ui::Windows::show<FBarang>();
        ui::Windows::show<FPenjualan>();
        ui::Windows::show<FLPenjualan>();
        settle();
        while (!stopped())
            pause(100);
        QJsonObject figures{{"role", "viewer"}, {"id", o.id}};
        desk.into(figures);
        printFigures(figures);
    }
    return 0;
}

// Writes sale lines straight into the tables, one transaction for each, with no windows and so no
// more than a QCoreApplication. Returns 2 when the database cannot be opened or the writes cannot
// be prepared, otherwise 0.
int runRaw(const RoleOptions& o, int argc, char** argv)
{
    stopOnTerm();
    QCoreApplication app(argc, argv);
    std::mt19937_64 rng(o.seed);
    auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    // The program's own settings for a connection: on a file its log and its syncing, on a
    // server the same wait for the writer's lock.
    QString error;
    const auto conn = openShopDatabase(o.path, 3000, &error);
    if (!conn) {
        std::fprintf(stderr, "cannot open %s: %s\n", o.path.toUtf8().constData(), error.toUtf8().constData());
        return 2;
    }
    sql::Connection* db = conn.get();
    // These settings exist in SQLite alone. With the write-ahead log, FULL makes each commit wait
    // until the log has been synced.
    if (db->engine() == sql::Engine::Sqlite)
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"));
    QList<qint64> rowids;
    QStringList codes;
    {
        // In a block of its own so that the read is finished before the first write transaction
        // begins. The two lists are filled together: index g means the same goods in both.
        sql::Statement st(db, QStringLiteral("SELECT rowid, KodeBarang FROM Barang"));
        while (st.isValid() && st.step() == sql::Row) {
            rowids << st.columnInt64(0);
            const QByteArrayView code = st.columnText(1);
            // Copied at once, because the text belongs to the statement and does not outlast its
            // next step.
            codes << QString::fromUtf8(code.data(), code.size());
        }
    }
    sql::Statement insert(
        db, QStringLiteral("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES (?1, ?2, ?3, ?4)"));
    sql::Statement stock(db, QStringLiteral("UPDATE Barang SET Stok = Stok - ?1 WHERE rowid = ?2"));
    if (!insert.isValid() || !stock.isValid()) {
        std::fprintf(stderr, "cannot prepare the writes: %s\n", db->errorMessage().toUtf8().constData());
        return 2;
    }
    int lines = 0, busy = 0;
    QElapsedTimer clock;
    clock.start();
    // A busy database does not end the loop, however often it happens; a stop, the line limit or a
    // shop without goods does.
    while (!stopped() && (o.lines <= 0 || lines < o.lines) && !rowids.isEmpty()) {
        const int g = pick(0, int(rowids.size()) - 1);
        const int q = pick(1, 9);
        const QString sale = QStringLiteral("R%1-%2").arg(o.id).arg(lines / 3 + 1);
        // IMMEDIATE makes SQLite take the write lock here, so a wait for another writer falls at
        // the start and not between the two writes. When it fails no transaction is open, and
        // there is nothing to roll back.
        if (db->exec(QStringLiteral("BEGIN IMMEDIATE")) != sql::Ok) {
            ++busy;
            continue;
        }
        insert.reset();
        // The same quantity goes into the line and comes off the stock, so the two stay in step;
        // the amount is 100 for each piece.
        insert.bindAll({sale, codes[g], q, q * 100});
        stock.reset();
        stock.bindAll({q, rowids[g]});
        // The chain stops at its first failure. The count of changes belongs to the stock update,
        // the last write, and is asked before the commit: if the goods row is gone it is 0 and the
        // line is not kept.
        const bool ok = insert.step() == sql::Done && stock.step() == sql::Done && db->changes() == 1
            && db->exec(QStringLiteral("COMMIT")) == sql::Ok;
        if (ok) {
            ++lines;
        } else {
            ++busy;
            // Takes back both writes, so no line stays without its stock change.
            db->exec(QStringLiteral("ROLLBACK"));
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    printFigures({{"role", "raw"}, {"id", o.id}, {"lines", lines}, {"busy", busy}, {"seconds", seconds}});
    return 0;
}

} // namespace dorva::stress
