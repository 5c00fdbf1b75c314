#pragma once

#include "database/SchemaUpgrade.h"
#include "database/Tallies.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace dorva {

// What a database keeps that lets the windows answer at once (Tallies.h, EarningsTallies.h),
// as an upgrade finds it.
struct TallyState {
    std::optional<Tallies> tallies; // nothing: a database made now
    std::optional<SaleColumns> sale; // the sale's columns once it is dated
    QStringList disagreeing; // tables whose row numbers no longer agree with their rows
    bool takingsDisagree = false;
    bool earningsDisagree = false;
    // The sales and their lines named as the kept figures of each day's earnings are written by,
    // and the sales found by their code through an index (as in a database made now).
    bool earningsNamesKnown = true;
    bool saleCodeIndexed = true;
};

// Looks at what the database keeps of them, and whether it still agrees with the rows; false
// when it cannot be read.
bool ObserveTallies(sql::Connection* db, TallyState* seen);

// What the database lacks of them, and what it keeps that no longer agrees with its rows,
// worked out again. sale: the sale's columns as they are or will be after this upgrade
// (nothing: the sales stay undated).
QList<SchemaAddition> TallyAdditions(const TallyState& seen, const std::optional<SaleColumns>& sale, bool server);

} // namespace dorva
