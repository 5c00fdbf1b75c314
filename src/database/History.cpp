/*
 * Checks for the table that records what was done, and adds rows to it. AppendHistory fills in
 * what the caller left empty, such as the logged-in operator, and starts no transaction of its
 * own; RecordValues makes the JSON text meant for the entry's before and after.
 */
#include "database/History.h"

#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace dorva {

std::optional<bool> HasHistory(sql::Connection* db)
{
    int rc = sql::Ok;
    const QStringList columns = db->tableColumns(QLatin1String(schema::History), &rc);
    if (rc != sql::Ok)
        return std::nullopt;
    // The whole list must match in order, ignoring case, so a table with one column more gives
    // false, as does an empty list.
    return columns.join(QLatin1Char(','))
               .compare(schema::columnsOf(QLatin1String(schema::History)).join(QLatin1Char(',')), Qt::CaseInsensitive)
        == 0;
}

int AppendHistory(sql::Connection* db, const HistoryEntry& entry)
{
    sql::Statement st(db,
                      QStringLiteral("INSERT INTO Riwayat (Waktu, Jenis, Username, Penyetuju, Komputer, Keterangan, "
                                     "Sebelum, Sesudah) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    if (!st.isValid())
        return st.prepareCode();
    // Empty text goes in as NULL, so the table does not hold two kinds of nothing.
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    st.bind(1, StoredDateTime(CurrentDateTime()));
    st.bind(2, entry.kind);
    st.bind(3, orNull(entry.user.isEmpty() ? LoggedInOperator() : entry.user));
    st.bind(4, orNull(entry.approvedBy.isEmpty() ? ApprovingOwner() : entry.approvedBy));
    st.bind(5, orNull(ThisComputer()));
    st.bind(6, orNull(entry.detail));
    st.bind(7, orNull(entry.before));
    st.bind(8, orNull(entry.after));
    const int rc = st.step();
    return rc == sql::Done || rc == sql::Row ? sql::Ok : rc;
}

QString RecordValues(const QStringList& columns, const QVariantList& values)
{
    QJsonObject object;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // A value beyond the names is called by its index from 0: with two names, the third value
        // becomes kolom2.
        const QString name = columns.value(i, QStringLiteral("kolom%1").arg(i));
        if (v.isNull() || !v.isValid())
            object.insert(name, QJsonValue::Null);
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            object.insert(name, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            object.insert(name, v.toDouble());
        else
            object.insert(name, v.toString());
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace dorva
