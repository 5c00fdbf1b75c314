#pragma once

#include "common/Csv.h"

#include <QString>
#include <QTextStream>

namespace dorva {
class ShopDatabase;
}

namespace dorva::admin {

// The commands that carry a shop's data in and out of its file. Each returns an AdminExit.

// The table as CSV on out; what was done on err, so out holds nothing but the CSV.
int exportTable(const QString& table, const ShopDatabase& shop, QTextStream& out, QTextStream& err);
// Numbers in the CSV are read in the notation given (--angka).
int importTable(const QString& table, const QString& csvFile, const ShopDatabase& shop, csv::Notation notation,
                QTextStream& out, QTextStream& err);
int backup(const ShopDatabase& shop, const QString& target, QTextStream& out, QTextStream& err);
// Asks on err and reads the answer from in, unless yes is given.
int restore(const QString& backupFile, const ShopDatabase& shop, bool yes, QTextStream& in, QTextStream& out,
            QTextStream& err);

// The name a restore gives the content it replaces: beside the file, with the moment in it.
QString keptName(const QString& file);

} // namespace dorva::admin
