/*
 * Reads the history entries of an optional span of days and hands them to the caller one at a
 * time, oldest first, as eight strings in the order of the SELECT.
 */
#include "admin/store/AdminStore.h"

#include "common/Clock.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"

namespace dorva {

AdminStore::Result AdminStore::readHistory(const std::optional<QDate>& from, const std::optional<QDate>& to,
                                           const std::function<void(const QStringList&)>& row, qint64* rows)
{
    *rows = 0;
    int rc = sql::Ok;
    // An empty column list has two causes, told apart by rc: a failed query gives the database's
    // own message, a table that is absent gives the advice to upgrade.
    if (m_db->tableColumns(QLatin1String(schema::History), &rc).isEmpty()) {
        if (rc != sql::Ok)
            failFromDb({});
        else
            fail(QStringLiteral("%1 belum memiliki tabel Riwayat. Tambahkan dengan perintah \"dorva-admin "
                                "upgrade\"; data yang ada tidak berubah.")
                     .arg(m_name));
        return Result::Failed;
    }
    // The days through the index on the time: a text from the first day's start to before the
    // day after the last.
    sql::Statement st(m_db,
                      QStringLiteral("SELECT Waktu, Jenis, Username, Penyetuju, Komputer, Keterangan, Sebelum, Sesudah "
                                     "FROM Riwayat WHERE Waktu >= ?1 AND Waktu < ?2 ORDER BY Waktu, rowid"));
    if (!st.isValid()) {
        failFromDb({});
        return Result::Failed;
    }
    st.bind(1, from ? StoredDate(*from) : QString());
    // The upper bound is exclusive, so the day after the last keeps that whole day in. Without a
    // last day, the text 9999 sorts after times starting with a smaller four-digit year.
    st.bind(2, to ? StoredDate(to->addDays(1)) : QStringLiteral("9999"));
    while ((rc = st.step()) == sql::Row) {
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << st.column(i).toString();
        row(values);
        // Counted after delivery, so when a later step fails the count still tells how many
        // entries the caller received.
        ++*rows;
    }
    if (rc != sql::Done) {
        failFromDb({});
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace dorva
