#include "database/TallyUpgrade.h"

#include "database/EarningsTallies.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"

namespace dorva {

// What the database lacks of the indexes, row numbers and takings that let the windows answer
// at once, and what it keeps that no longer agrees with its rows, worked out again. sale: the
// sale's columns as they are or will be after this upgrade (nothing: the sales stay undated).
QList<SchemaAddition> TallyAdditions(const TallyState& seen, const std::optional<SaleColumns>& sale, bool server)
{
    QList<SchemaAddition> additions;
    const Tallies kept = seen.tallies.value_or(Tallies());
    if (!kept.codeIndexes)
        additions << SchemaAddition{
            QStringLiteral("indeks %1 dan %2 (kode barang dicari tanpa membedakan huruf besar "
                           "dan kecil, tanpa membaca semua barang)")
                .arg(QLatin1String(schema::CodeCapitalsIndex), QLatin1String(schema::OtherCodesIndex)),
            schema::codeIndexesSql(server)};
    for (const QString& table : schema::numberedTables()) {
        if (!kept.keepsRowNumbers(table))
            additions << SchemaAddition{QStringLiteral("jumlah dan nomor baris tabel %1 (daftar dan tabel tahu letak "
                                                       "tiap baris tanpa menghitung semua baris)")
                                            .arg(table),
                                        schema::rowNumbersSql(table, server)};
        else if (seen.disagreeing.contains(table))
            additions << SchemaAddition{
                QStringLiteral("jumlah dan nomor baris tabel %1 dihitung ulang (tidak sesuai lagi dengan isinya)")
                    .arg(table),
                schema::recountRowNumbersSql(table, server)};
    }
    if (sale && !kept.takings)
        additions << SchemaAddition{QStringLiteral("tabel %1 (total penjualan per hari dan operator, untuk laporan "
                                                   "penjualan harian)")
                                        .arg(QLatin1String(schema::DailyTakings)),
                                    schema::takingsSql(*sale, server)};
    else if (sale && seen.takingsDisagree)
        additions << SchemaAddition{
            QStringLiteral("total penjualan per hari dihitung ulang (tidak sesuai lagi dengan penjualannya)"),
            schema::recountTakingsSql(*sale, server)};
    // What each day earned, over the returns and costs the back office has (or this upgrade adds).
    if (sale && !kept.earnings && seen.earningsNamesKnown)
        additions << SchemaAddition{
            QStringLiteral("tabel %1 dan %2 (laba kotor per hari dan per barang, untuk "
                           "laporan laba kotor)")
                .arg(QLatin1String(schema::EarningsByDay), QLatin1String(schema::EarningsByDayGoods)),
            (seen.saleCodeIndexed ? QString() : schema::saleCodeIndexSql()) + schema::earningsTalliesSql(server)};
    else if (sale && kept.earnings && seen.earningsDisagree)
        additions << SchemaAddition{
            QStringLiteral("laba kotor per hari dihitung ulang (tidak sesuai lagi dengan penjualan dan returnya)"),
            schema::recountEarningsSql(server)};
    return additions;
}

// Looks at what the database keeps of them, and whether it still agrees with the rows.
bool ObserveTallies(sql::Connection* db, TallyState* seen)
{
    int rc = sql::Ok;
    seen->tallies = ReadTallies(db, &rc);
    if (!seen->tallies)
        return false;
    seen->sale = ReadSaleColumns(db, &rc);
    if (rc != sql::Ok)
        return false;
    for (const QString& table : seen->tallies->numbered) {
        if (!ReadRowNumbers(db, table, &rc)) {
            if (rc != sql::Ok)
                return false;
            seen->disagreeing << table;
        }
    }
    if (seen->tallies->takings && seen->sale && seen->disagreeing.isEmpty()) {
        const auto agree = TakingsAgree(db, *seen->sale, &rc);
        if (rc != sql::Ok)
            return false;
        seen->takingsDisagree = agree == false;
    }
    const QStringList sales = db->tableColumns(QLatin1String(schema::Penjualan), &rc);
    if (rc != sql::Ok)
        return false;
    const QStringList lines = db->tableColumns(QLatin1String(schema::DetailPenjualan), &rc);
    if (rc != sql::Ok)
        return false;
    seen->earningsNamesKnown = EarningsNamesKnown(sales, lines);
    seen->saleCodeIndexed = db->hasIndexLeadingWith(QLatin1String(schema::Penjualan), sales.value(0));
    if (seen->tallies->earnings && seen->disagreeing.isEmpty()) {
        const auto agree = EarningsAgree(db, &rc);
        if (rc != sql::Ok)
            return false;
        seen->earningsDisagree = agree == false;
    }
    return true;
}

} // namespace dorva
