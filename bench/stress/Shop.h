#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace dorva::stress {

// A shop's file for one run: goods BRG-001 ... with their stock as it stood at the start, so
// that every unit sold can be accounted for afterwards.
struct Shop {
    QString path;
    QMap<QString, qint64> initialStock;
};

// "keyed": as dorva-admin init makes it (keys, checked number columns). "handmade": as a shop
// makes it with the sqlite3 tool, without keys or indexes. Empty text when done.
QString makeShop(const QString& path, const QString& kind, int goods, Shop* out);

// One invariant found broken.
struct Violation {
    enum Kind {
        Integrity, // PRAGMA integrity_check
        Stock, // stock that its lines do not account for; goods missing or twice
        Total, // a saved TotalBayar that is not the sum of its lines
        Duplicate, // a sale code saved more than once
        Other, // a line of goods the shop never had, a quantity that is no number, a process
    };
    Kind kind;
    QString text;
    QString subject; // the goods or sale code it is about: one finding each, however often seen
};

// What the file holds after a run, read in one read transaction (so also while tills write).
struct Findings {
    QList<Violation> violations;
    qint64 lines = 0; // rows of DetailPenjualan
    qint64 sales = 0; // rows of Penjualan
    qint64 unsaved = 0; // sale codes with lines but no Penjualan row (a till left or was killed)
    qint64 purchaseLines = 0; // rows of DetailPembelian
    qint64 purchases = 0; // rows of Pembelian
};

// The invariants: the file passes PRAGMA integrity_check; for every goods code, the stock it
// started with less its stock now is the sum of Qty of its sale lines less that of its
// purchase lines, saved or not; every saved TotalBayar (TotalBeli) is the sum of Total of its
// lines; no sale or purchase code is saved twice; every goods code is there once, with a
// whole-number stock, and every line names one of them.
Findings checkShop(const Shop& shop);

} // namespace dorva::stress
