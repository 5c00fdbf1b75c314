#pragma once

#include <QString>
#include <QTextStream>

namespace dorva {

class ShopDatabase;

// dorva-admin upgrade [FILE]: adds to an older file what a file made by init carries (the
// date and operator of each sale, the date index, the purchase tables), in one transaction,
// and says what it added. A file that has it all is left alone. Returns the exit code.
int runUpgrade(const ShopDatabase& shop, QTextStream& out, QTextStream& err);

} // namespace dorva
