#pragma once

#include <QString>

namespace dorva::stress {

// What one process of a run does. Each works on DORVA.mdb in its working folder, prints its
// figures as one JSON line on stdout when it ends, and nothing else there.
struct RoleOptions {
    QString role; // till, buyer, counter, goods, viewer, raw
    int id = 0;
    quint64 seed = 1;
    int lines = 0; // till, raw: lines to write (0: until stopped)
    double seconds = 0; // till: stop after this long (0: no limit)
    QString path; // raw: the shop's DORVA.mdb (the server its DORVA.conf names, if there is one)
    QString ledger; // till: where it records what its window told it (see Ledger.h); empty: nowhere
};

// A till: opens the sales window through the window registry, picks goods in its list,
// types quantities, presses "Tambah" a few times, then "Simpan" answered Yes (now and then
// "Keluar"), over and over, as a cashier does. SIGTERM ends it after the sale in hand.
int runTill(const RoleOptions& o, int argc, char** argv);

// A buyer: the purchase window in the same way, goods coming in: picks goods, types a price
// and a quantity, "Tambah" a few times, then "Simpan" answered Yes, over and over.
int runBuyer(const RoleOptions& o, int argc, char** argv);
// A counter: the stock count window, goods taken by their code, a counted quantity near the
// stock shown typed beside it, "Simpan"; the same goods sold and bought meanwhile.
int runCounter(const RoleOptions& o, int argc, char** argv);

// The goods window: now and then finds a goods record, "Ubah", a new name or price,
// "Simpan". Never the stock.
int runGoodsWindow(const RoleOptions& o, int argc, char** argv);

// The goods, sales and sale-report windows standing open, idle, until SIGTERM.
int runViewer(const RoleOptions& o, int argc, char** argv);

// The same writes as "Tambah" straight through the database connection (SQLite, or libpq on
// a server): a line and its stock reduction in one BEGIN IMMEDIATE transaction, no windows.
int runRaw(const RoleOptions& o, int argc, char** argv);

} // namespace dorva::stress
