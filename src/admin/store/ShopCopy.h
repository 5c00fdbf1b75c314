#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace dorva {

// Moving a shop between its DORVA.mdb and a database server, either way. An end is named
// as the shop would: a file path (the file itself, whatever lies beside it), a settings
// file "….conf" with "postgresql = …", or the server in libpq's words ("host=… dbname=…",
// "postgresql://…", "service=…").
struct ShopCopyResult {
    QString error; // empty when done
    QList<QPair<QString, qint64>> rows; // rows copied per table
};

// Copies every table of the shop (the four, and the purchases and the till's where there are,
// with the goods' barcode and name indexes) from source
// to target in one transaction, row numbers kept, then compares the counts and the sums of
// the number columns on both sides before it commits. A target file must not exist yet; a
// target database must not hold the shop's tables with rows in them. The target's tables are
// made with the source's columns, keyed where the source is.
ShopCopyResult CopyShop(const QString& source, const QString& target);

} // namespace dorva
