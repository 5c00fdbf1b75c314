#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class ShopDatabase;

// Goods brought back from a saved sale: never more of a goods than the sale sold less what
// earlier returns took back; the stock goes back up and the money given back is recorded.

// One goods of the sale, with what was sold and what earlier returns took back.
struct ReturnableLine {
    QString code;
    QString name; // the goods' name now (empty when they are gone)
    QVariant sold; // the sale's quantity of it
    QVariant amount; // what the sale took for it
    QVariant returned; // brought back already
    QVariant returnedAmount; // and the money given back for it
    QVariant left; // sold - returned
};

struct SaleForReturn {
    QString saleCode;
    QString savedAt; // the sale's date and time, where the file keeps it
    QVariant total;
    QList<ReturnableLine> lines; // in the order of the goods' codes
};

// The saved sale of this code with what can still come back of it. Nothing with *problem
// saying why: no such saved sale, or the database cannot be read.
std::optional<SaleForReturn> ReadSaleForReturn(const ShopDatabase& shop, const QString& saleCode, QString* problem);

struct ReturnRequest {
    QString goodsCode;
    qlonglong qty = 0;
};

struct ReturnedLine {
    QString code;
    QString name;
    qlonglong qty = 0;
    QVariant amount; // money given back for them
};

struct ReturnOutcome {
    QString problem; // empty when saved
    QString returnCode; // R-0001, ...
    QString when;
    QList<ReturnedLine> lines;
    QVariant moneyBack;
};

// The money given back for qty of a goods of the sale: its share of what the sale took for it,
// or, when the last of it comes back, what is left of that. Nothing when qty is not between
// one and what is left, or when the share cannot be written exactly (one of "3 for 10.000").
std::optional<QVariant> ReturnShare(const ReturnableLine& line, qlonglong qty);

// Writes the return in one transaction after checking, under the write lock, that each
// quantity is at least one and at most what is left of the sale: a Retur row, a DetailRetur
// row a goods, the stock of each goods up by its quantity, and a Riwayat row. The money given
// back for a goods is its share of what the sale took (the rest of it when the last of the
// goods comes back). The owner's, or a cashier's with the owner's approval.
ReturnOutcome SaveReturn(const ShopDatabase& shop, const QString& saleCode, const QList<ReturnRequest>& requests);

} // namespace dorva
