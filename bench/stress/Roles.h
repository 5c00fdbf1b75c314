#pragma once

#include <QString>

namespace dorva::stress {

// What one process of a run does. Each works on DORVA.mdb in its working folder, prints its
// figures as one JSON line on stdout when it ends, and nothing else there.
struct RoleOptions {
    QString role; // till, kasir, buyer, counter, goods, viewer, raw
    int id = 0;
    quint64 seed = 1;
    int lines = 0; // till, raw: lines to write; kasir: scans (0: until stopped)
    double seconds = 0; // till, kasir: stop after this long (0: no limit)
    QString path; // raw: the shop's DORVA.mdb (the server its DORVA.conf names, if there is one)
    int pace = 0; // kasir: about this many ms before each action, as a cashier takes (0: none)
    QString ledger; // till, kasir: where it records what its window told it (see Ledger.h); empty: nowhere
};

// A till: opens the sales window through the window registry, picks goods in its list,
// types quantities, presses "Tambah" a few times, then "Simpan" answered Yes (now and then
// "Keluar"), over and over, as a cashier does. SIGTERM ends it after the sale in hand.
int runTill(const RoleOptions& o, int argc, char** argv);

// A till at the counter: opens the Kasir window through the window registry and scans goods
// codes and barcodes into its scan field as a scanner sends them (the keys, then Return), a
// quantity typed first now and then ("3*CODE"), goods already on the sale again; now and then
// takes a line back (Del, answered Yes) or cancels the sale (Esc, answered Yes); pays (F12,
// an amount at least the total typed as Indonesians write it, Return); over and over. Every
// action and what the window showed go into its ledger (see KasirLedger.h).
int runKasir(const RoleOptions& o, int argc, char** argv);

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
