#pragma once

#include "Shop.h"

#include <QList>
#include <QMap>
#include <QString>

namespace dorva::stress {

// What a till at the counter (the Kasir window) was told, one JSON line an action, in the
// same ledger form as the sales window's tills (see Ledger.h: "e", "code", "boxes", "box",
// "t0", "t1", and "ok" beside "done"):
//   open    the window opened: "lines" in its grid, "total" shown (the amount payable)
//   scan    a code or barcode typed into the scan field and Return: "typed", "goods" (the
//           goods it names), "qty", "done" (the field emptied for the next scan and the
//           goods' line shows that much more), "line" (the line's quantity shown after),
//           "sum" (of the lines' totals shown after), "total" shown after
//   unknown a code no goods bear: "typed", "done" (told beside the field, the lines as they were)
//   remove  Del, answered Yes: "goods" and "qty" of the line gone from the grid, "done"
//           (that one line gone, the others as they were)
//   cancel  Esc, answered Yes: "lines" the grid held, "goods" each of them [goods, qty], "done"
//           (the grid empty)
//   pay     F12, the amount typed, Return: "total" shown, "tendered" (the amount handed
//           over), "change" (shown in the payment box), "fresh" (the sale began on no
//           lines: none taken up from another till), "done" (the window moved on to the next
//           sale)
//   leave   "Keluar" with no lines on the sale
// Amounts are whole rupiahs, as the window shows them ("12.500" is 12500).

// The counter tills' ledgers held against the database at the end of a run.
struct KasirFigures {
    qint64 scansOk = 0, scansFailed = 0;
    qint64 removedOk = 0, cancelledOk = 0;
    qint64 paidOk = 0, paidFailed = 0;
    qint64 toldPaidWrong = 0; // a sale told paid that is missing or saved with other amounts
    qint64 paidToldFailed = 0; // a payment told as failed, yet the sale is saved
    qint64 removalsMissing = 0; // a line told taken back with no record of it
    qint64 removalsUntold = 0; // a record of a line taken back that no till was told of
    qint64 goodsTwice = 0; // a sale begun and paid at one counter till with two lines of one goods
    qint64 codesShared = 0; // a sale code two counter tills scanned under at the same time
    qint64 totalsShownWrong = 0; // an amount payable shown that is not the sum of the lines shown
    QList<qint64> scanMs; // each scan taken: from its first key until the window had nothing left to do
    QList<qint64> payMs; // each payment told done: from F12 until the next sale stood ready
    QList<Violation> violations;
};

// ledgers: till id -> its ledger file. killed: processes were killed during the run, so an
// action may be done in the database without its till having told it.
KasirFigures checkKasirLedgers(const Shop& shop, const QMap<int, QString>& ledgers, bool killed);

// A whole amount as the till window shows it ("12.500"); -1 for anything else.
qint64 shownAmount(const QString& text);

} // namespace dorva::stress
