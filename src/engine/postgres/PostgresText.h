#pragma once

// Statements in the server's words: what the program writes once, in SQLite's, translated
// for PostgreSQL (src/data/Postgres.cpp runs them).

#include <QByteArray>
#include <QString>

#include <vector>

namespace dorva::sql::pg {

// One statement in the server's words: $N parameters numbered in order of first use (the
// server wants every number it is given to be used), the hidden row number column for
// rowid, IS NOT DISTINCT FROM for IS.
struct Translation {
    QByteArray text;
    std::vector<int> parameters; // server parameter k+1 → our parameter number
    bool hidesKey = false; // SELECT * also brings dorva_id: dropped from the result
    bool returnsKey = false; // INSERT: the new row's number comes back
};

// One statement translated; statement: an INSERT run as a statement returns its new row.
Translation translate(const QString& sqlite, bool statement = true);
// The same, kept per thread for the statements that come again and again.
const Translation& translated(const QString& sqlite);

} // namespace dorva::sql::pg
