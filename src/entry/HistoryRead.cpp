/*
 * Fetches the history rows of one day for the owner, optionally narrowed to one operator or one
 * kind. ReadHistory checks the right to read first, then opens the database, begins a short read,
 * makes sure the table exists and only then runs the query. Failures travel two ways: conditions
 * explained here go into *error, while engine errors go through reportFailure and leave *error
 * empty.
 */
#include "entry/HistoryRead.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/ShortRead.h"

namespace dorva {

QStringList HistoryKinds()
{
    QStringList kinds;
    for (const char* kind :
         {history::Login,        history::LoginFailed,     history::GoodsAdded,      history::GoodsChanged,
          history::GoodsDeleted, history::LineRemoved,     history::LineReduced,     history::SaleCancelled,
          history::Approval,     history::ApprovalRefused, history::Reprint,         history::PurchaseSaved,
          history::StockCounted, history::GoodsReturned,   history::SettingsChanged, history::OperatorChanged,
          history::Import,       history::Backup,          history::Restore,         history::Upgrade,
          history::Copy})
        kinds << QLatin1String(kind);
    return kinds;
}

std::optional<QList<HistoryLine>> ReadHistory(const ShopDatabase& shop, const QDate& day, const QString& user,
                                              const QString& kind, QString* error)
{
    error->clear();
    // The record is the owner's to read: it tells who did what at which till.
    if (!MayActAsOwner()) {
        *error = QStringLiteral("Hanya pemilik yang boleh melihat riwayat.");
        return std::nullopt;
    }
    const auto database = Database::open(shop);
    if (!database)
        return std::nullopt;
    sql::Connection* db = database->openConnection();
    if (!db)
        return std::nullopt;
    // Declared after the database and before the statement, so on every return the statement is
    // destroyed first, then the read, then the database.
    ShortRead read(*database, db);
    const auto failed = [&](int rc) -> std::optional<QList<HistoryLine>> {
        reportFailure(sql::describeError(db, rc, database->name()));
        return std::nullopt;
    };
    if (const int rc = read.begin(); rc != sql::Ok)
        return failed(rc);
    int rc = sql::Ok;
    const QStringList columns = db->tableColumns(QLatin1String(schema::History), &rc);
    if (rc != sql::Ok)
        return failed(rc);
    // An absent table shows as no columns with rc still Ok, which keeps it apart from a failed
    // read.
    if (columns.isEmpty()) {
        *error = QStringLiteral("%1 belum mencatat riwayat: tabel Riwayat belum ada. Tambahkan dengan perintah "
                                "\"dorva-admin upgrade\"; data yang ada tidak berubah.")
                     .arg(database->name());
        return std::nullopt;
    }
    // A day is every time stored from its date up to the next day's.
    QString text = QStringLiteral("SELECT Waktu, Jenis, Username, Penyetuju, Komputer, Keterangan, Sebelum, Sesudah "
                                  "FROM Riwayat WHERE Waktu >= ?1 AND Waktu < ?2");
    if (!user.isEmpty())
        text += QStringLiteral(" AND Username = ?3");
    // Kind takes the first free number: ?4 when an operator is given too, ?3 when it stands alone.
    // The bindings below count the same way and must change with this.
    if (!kind.isEmpty())
        text += user.isEmpty() ? QStringLiteral(" AND Jenis = ?3") : QStringLiteral(" AND Jenis = ?4");
    // Rows stamped with the same time fall back on rowid, so their order is stable.
    text += QStringLiteral(" ORDER BY Waktu, rowid");
    sql::Statement st(db, text);
    if (!st.isValid())
        return failed(st.prepareCode());
    st.bind(1, StoredDate(day));
    st.bind(2, StoredDate(day.addDays(1)));
    int next = 3;
    if (!user.isEmpty())
        st.bind(next++, user);
    if (!kind.isEmpty())
        st.bind(next, kind);
    QList<HistoryLine> lines;
    while ((rc = st.step()) == sql::Row) {
        const auto at = [&](int i) { return st.column(i).toString(); };
        // Filled by position: the SELECT list and the fields of HistoryLine must keep the same
        // order.
        lines << HistoryLine{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)};
    }
    // The loop stops on an error as well as at the end; rows gathered before an error are dropped,
    // so a partial day is not shown as a whole one.
    if (rc != sql::Done)
        return failed(rc);
    return lines;
}

} // namespace dorva
