#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dorva {

class ShopDatabase;

// One row of the record of what happened (Riwayat) as the owner reads it.
struct HistoryLine {
    QString time; // Waktu as stored, "2024-03-05 14:30:00"
    QString kind; // Jenis
    QString user; // Username
    QString approvedBy; // Penyetuju
    QString computer; // Komputer
    QString detail; // Keterangan
    QString before; // Sebelum
    QString after; // Sesudah
};

// The kinds of row the program writes, in the order the owner's window offers them.
QStringList HistoryKinds();

// The rows of one day, in the order they were written, through the index on the time; only
// the operator's (Username) where user is given, only of one kind where kind is. The owner's
// to read, whichever window asks: nothing for anyone else, *error then says so. Nothing too
// when the database keeps no record or cannot be read (*error says why, or it was told).
std::optional<QList<HistoryLine>> ReadHistory(const ShopDatabase& shop, const QDate& day, const QString& user,
                                              const QString& kind, QString* error);

} // namespace dorva
