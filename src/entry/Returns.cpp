/*
 * Takes goods of a sale back: shows what can still be returned, works out the money for it, and
 * saves the return. readSale does the adding up for both paths, on a short read for display and
 * again on the writer when saving, because the figures shown may be out of date by then.
 * SaveReturn then writes the return's lines, the stock, the costs where they are kept, the
 * return's own row and the history in one transaction. Amounts go through the Exact helpers, and a
 * result that cannot be had exactly refuses the return instead of being rounded.
 */
#include "entry/Returns.h"

#include "common/Amounts.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/Earnings.h"
#include "entry/ShortRead.h"
#include "records/Access.h"
#include "records/DataSource.h"

#include <QMap>

namespace dorva {

namespace {

// What readSale gives when the sale's numbers cannot be added up exactly.
constexpr int kNotExact = -1000;

QString q(const QString& name)
{
    return sql::quoteIdentifier(name);
}

QString q(const char* name)
{
    return sql::quoteIdentifier(QLatin1String(name));
}

// Reads the sale and what came back of it on db (a read, or the writer inside its write).
// sql::Ok, sql::Done when there is no such saved sale, otherwise the engine's code.
int readSale(sql::Connection* db, const QString& saleCode, SaleForReturn* sale)
{
    const QStringList head = schema::columnsOf(QLatin1String(schema::Penjualan));
    const QStringList lines = schema::columnsOf(QLatin1String(schema::DetailPenjualan));
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    const QStringList ret = schema::columnsOf(QLatin1String(schema::Returns));
    const QStringList retLines = schema::columnsOf(QLatin1String(schema::ReturnLines));
    {
        sql::Statement st(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(q(head[1]), q(schema::Penjualan), q(head[0])));
        if (!st.isValid())
            return st.prepareCode();
        st.bind(1, saleCode);
        const int rc = st.step();
        // No row comes back as Done, which is passed on as it is and tells the callers that the
        // sale does not exist.
        if (rc != sql::Row)
            return rc;
        sale->saleCode = saleCode;
        sale->total = st.column(0);
    }
    {
        // Where the file keeps it.
        sql::Statement st(db,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                              .arg(q(schema::SaleSavedAt), q(schema::Penjualan), q(head[0])));
        // On a file without this column the statement does not prepare. That is no error here:
        // savedAt stays empty and the reading goes on.
        if (st.isValid()) {
            st.bind(1, saleCode);
            if (st.step() == sql::Row)
                sale->savedAt = valueText(st.column(0));
        }
    }
    // The left join keeps sold goods that have since been deleted from the goods table; they are
    // listed without a name.
    sql::Statement st(db,
                      QStringLiteral("SELECT d.%1, b.%2, d.%3, d.%4 FROM %5 d LEFT JOIN %6 b ON b.%7 = d.%1 "
                                     "WHERE d.%8 = ?1 ORDER BY d.%1")
                          .arg(q(lines[1]), q(goods[1]), q(lines[2]), q(lines[3]), q(schema::DetailPenjualan),
                               q(schema::Barang), q(goods[0]), q(lines[0])));
    if (!st.isValid())
        return st.prepareCode();
    st.bind(1, saleCode);
    int rc;
    // Goods code to its place in sale->lines. A place stays right while the list grows, where a
    // pointer to an element might not.
    QMap<QString, int> at;
    while ((rc = st.step()) == sql::Row) {
        const QString code = valueText(st.column(0));
        const auto qty = ExactNumber(st.column(2));
        // A line without an amount counts as 0 money; its quantity still counts.
        const auto amount = ExactNumber(st.column(3).isNull() ? QVariant(0) : st.column(3));
        if (!qty || !amount)
            return kNotExact;
        if (!at.contains(code)) {
            at.insert(code, int(sale->lines.size()));
            sale->lines << ReturnableLine{
                code, valueText(st.column(1)), qlonglong(0), qlonglong(0), qlonglong(0), qlonglong(0), {}};
        }
        // Several lines of the same goods become one: 2 for 10000 and 1 for 5000 give sold 3,
        // amount 15000. Returns are recorded by goods code, so they can be set against the goods
        // as a whole but not against a single line.
        ReturnableLine& line = sale->lines[at.value(code)];
        const auto sold = ExactSum(line.sold, *qty);
        const auto took = ExactSum(line.amount, *amount);
        if (!sold || !took)
            return kNotExact;
        line.sold = *sold;
        line.amount = *took;
    }
    if (rc != sql::Done)
        return rc;
    // Adds up all earlier returns of this sale, reached through the return's own row, since the
    // return's lines do not carry the sale code.
    sql::Statement back(db,
                        QStringLiteral("SELECT l.%1, l.%2, l.%3 FROM %4 l JOIN %5 r ON r.%6 = l.%7 WHERE r.%8 = ?1")
                            .arg(q(retLines[1]), q(retLines[2]), q(retLines[3]), q(schema::ReturnLines),
                                 q(schema::Returns), q(ret[0]), q(retLines[0]), q(ret[1])));
    if (!back.isValid())
        return back.prepareCode();
    back.bind(1, saleCode);
    while ((rc = back.step()) == sql::Row) {
        const int i = at.value(valueText(back.column(0)), -1);
        // Returned goods that the sale does not list have nothing to be set against and are passed
        // over.
        if (i < 0)
            continue;
        ReturnableLine& line = sale->lines[i];
        const auto returned = ExactSum(line.returned, back.column(1));
        const auto money = ExactSum(line.returnedAmount, back.column(2));
        if (!returned || !money)
            return kNotExact;
        line.returned = *returned;
        line.returnedAmount = *money;
    }
    if (rc != sql::Done)
        return rc;
    // Worked out last, once both sums are complete: 5 sold and 2 returned leave 3.
    for (ReturnableLine& line : sale->lines) {
        const auto left = ExactDifference(line.sold, line.returned);
        if (!left)
            return kNotExact;
        line.left = *left;
    }
    return sql::Ok;
}

QString notFound(const QString& saleCode)
{
    return QStringLiteral("Penjualan %1 tidak ada atau belum disimpan.").arg(saleCode);
}

QString notExact(const QString& saleCode)
{
    return QStringLiteral("Jumlah di penjualan %1 tidak bisa dihitung dengan tepat.").arg(saleCode);
}

} // namespace

std::optional<SaleForReturn> ReadSaleForReturn(const ShopDatabase& shop, const QString& saleCode, QString* problem)
{
    const FailureCapture capture;
    const auto database = Database::open(shop);
    sql::Connection* db = database ? database->openConnection() : nullptr;
    if (!db) {
        *problem = capture.text();
        return std::nullopt;
    }
    SaleForReturn sale;
    int rc;
    {
        ShortRead read(*database, db);
        rc = read.begin();
        if (rc == sql::Ok)
            rc = readSale(db, saleCode, &sale);
    }
    // Done and kNotExact are readSale's own answers, so they are sorted out before the remaining
    // codes are described as engine errors.
    if (rc == sql::Done) {
        *problem = notFound(saleCode);
        return std::nullopt;
    }
    if (rc == kNotExact) {
        *problem = notExact(saleCode);
        return std::nullopt;
    }
    if (rc != sql::Ok) {
        *problem = sql::describeError(db, rc, database->name());
        return std::nullopt;
    }
    return sale;
}

std::optional<QVariant> ReturnShare(const ReturnableLine& line, qlonglong qty)
{
    // Above 0 when more is asked than is left, exactly 0 when this takes the rest. A quantity
    // under 1 has no share.
    const auto over = ExactDifference(qty, line.left);
    if (qty < 1 || !over || over->toDouble() > 0)
        return std::nullopt;
    // Its share of what the sale took; the last of it takes what is left of the money.
    if (over->toDouble() == 0)
        return ExactDifference(line.amount, line.returnedAmount);
    // Multiplied before dividing, so fewer shares fail to come out exactly: for 3 of 6 sold at
    // 10000, 10000 / 6 has no finite decimal, but 30000 / 6 is 5000. With 4 sold for 10000,
    // returning 1 gives 2500, and the remaining 3 then take 10000 - 2500 = 7500 by the branch
    // above, so the parts add up to what the sale took.
    if (const auto product = ExactProduct(line.amount, qty))
        return ExactQuotient(*product, line.sold);
    return std::nullopt;
}

ReturnOutcome SaveReturn(const ShopDatabase& shop, const QString& saleCode, const QList<ReturnRequest>& requests)
{
    ReturnOutcome out;
    // Builds a fresh outcome, so a refusal never carries the lines or the return code already put
    // into out.
    const auto refuse = [&](const QString& why) {
        ReturnOutcome refused;
        refused.problem = why;
        return refused;
    };
    const QString notSaved = QLatin1String(schema::NotSaved);
    QList<ReturnRequest> asked;
    // Goods left at 0 are dropped, so a caller may pass the whole list of the sale. One negative
    // quantity refuses the whole return.
    for (const ReturnRequest& r : requests) {
        if (r.qty < 0)
            return refuse(QStringLiteral("Jumlah retur %1 tidak boleh kurang dari 0. %2").arg(r.goodsCode, notSaved));
        if (r.qty > 0)
            asked << r;
    }
    if (asked.isEmpty())
        return refuse(QStringLiteral("Tulis jumlah barang yang dikembalikan. %1").arg(notSaved));
    if (QString refused = RefusedWrite(QLatin1String(schema::Returns), WriteKind::Add); !refused.isEmpty())
        return refuse(refused + QLatin1Char(' ') + notSaved);

    // The goods come back at the cost their sale recorded, where the database keeps costs.
    const bool keepsCosts = ReadFileExtensions(shop).earnings;
    const FailureCapture capture;
    // Opens the transaction on the shop's database and later writes the history row in it. The
    // refusals below return without a commit, so a return refused halfway through its goods is not
    // saved in part.
    DataSource anchor;
    anchor.setDatabase(shop);
    anchor.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Returns)));
    WriteTransaction tx(anchor);
    const auto db = tx.isActive() ? Database::open(shop) : nullptr;
    if (!db)
        return refuse(capture.text());
    sql::Connection* w = db->writer();
    const auto failed = [&](int rc) {
        return refuse(sql::describeError(w, rc, db->name()) + QLatin1Char(' ') + notSaved);
    };
    // What is left of the sale, read under the write lock: two tills taking back the same
    // goods at once cannot both have them.
    SaleForReturn sale;
    if (const int rc = readSale(w, saleCode, &sale); rc != sql::Ok)
        return rc == sql::Done ? refuse(notFound(saleCode) + QLatin1Char(' ') + notSaved)
            : rc == kNotExact  ? refuse(notExact(saleCode) + QLatin1Char(' ') + notSaved)
                               : failed(rc);
    // This loop checks and prices the goods before the first insert; what it puts into out.lines
    // is what the second loop writes.
    QVariant total = qlonglong(0);
    for (const ReturnRequest& r : std::as_const(asked)) {
        // Points into sale.lines, which is not changed after readSale, so the pointer stays good
        // through this pass.
        const ReturnableLine* line = nullptr;
        for (const ReturnableLine& l : std::as_const(sale.lines))
            if (l.code == r.goodsCode)
                line = &l;
        if (!line)
            return refuse(
                QStringLiteral("Barang %1 tidak ada di penjualan %2. %3").arg(r.goodsCode, saleCode, notSaved));
        const auto over = ExactDifference(r.qty, line->left);
        if (!over || over->toDouble() > 0)
            return refuse(QStringLiteral("Retur %1 %2 sebanyak %3 lebih dari yang tersisa: terjual %4, sudah diretur "
                                         "%5, tersisa %6. %7")
                              .arg(line->code, line->name)
                              .arg(r.qty)
                              .arg(valueText(line->sold), valueText(line->returned), valueText(line->left), notSaved));
        // May fail even though the quantity is allowed, when the share of the money has no exact
        // value. Taking back all that is left needs no division, hence the advice in the message.
        const std::optional<QVariant> amount = ReturnShare(*line, r.qty);
        if (!amount)
            return refuse(QStringLiteral("Uang kembali untuk %1 sebanyak %2 tidak bisa dihitung dengan tepat; retur "
                                         "barang ini sekaligus. %3")
                              .arg(line->code)
                              .arg(r.qty)
                              .arg(notSaved));
        const auto sum = ExactSum(total, *amount);
        if (!sum)
            return refuse(notExact(saleCode) + QLatin1Char(' ') + notSaved);
        total = *sum;
        out.lines << ReturnedLine{line->code, line->name, r.qty, *amount};
    }

    const QStringList ret = schema::columnsOf(QLatin1String(schema::Returns));
    const QStringList retLines = schema::columnsOf(QLatin1String(schema::ReturnLines));
    const QStringList goods = schema::columnsOf(QLatin1String(schema::Barang));
    // The next code after the highest there is, under the write lock.
    qlonglong number = 0;
    {
        // The range holds the codes that begin with "R-", because '.' is the character right after
        // '-'. Sorting by length first puts R-10000 above R-9999, which text order alone would
        // not.
        sql::Statement st(w,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= 'R-' AND %1 < 'R.' ORDER BY length(%1) DESC, "
                                         "%1 DESC LIMIT 1")
                              .arg(q(ret[0]), q(schema::Returns)));
        if (!st.isValid())
            return failed(st.prepareCode());
        const int rc = st.step();
        if (rc == sql::Row)
            number = valueText(st.column(0)).mid(2).toLongLong();
        else if (rc != sql::Done)
            return failed(rc);
    }
    // Four digits at least, more when needed: R-0007 is followed by R-0008, R-9999 by R-10000.
    // With no return yet, number is 0 and the first code is R-0001.
    out.returnCode = QStringLiteral("R-%1").arg(number + 1, 4, 10, QLatin1Char('0'));
    out.when = StoredDateTime(CurrentDateTime());
    out.moneyBack = total;
    const QString who = LoggedInOperator();
    sql::Statement head(w,
                        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?1, ?2, ?3, ?4, ?5)")
                            .arg(q(schema::Returns), q(ret[0]), q(ret[1]), q(ret[2]), q(ret[3]), q(ret[4])));
    sql::Statement line(
        w,
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?1, ?2, ?3, ?4)")
            .arg(q(schema::ReturnLines), q(retLines[0]), q(retLines[1]), q(retLines[2]), q(retLines[3])));
    sql::Statement stockNow(
        w, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(q(goods[3]), q(schema::Barang), q(goods[0])));
    // Matches the old stock with IS because that also holds for null; with = a null stock would
    // match no row and the goods would not be added.
    sql::Statement stockUp(w,
                           QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2 AND %2 IS ?3")
                               .arg(q(schema::Barang), q(goods[3]), q(goods[0])));
    // The four statements are prepared once and tested together, before the first of them writes.
    for (sql::Statement* st : {&head, &line, &stockNow, &stockUp})
        if (!st->isValid())
            return failed(st->prepareCode());
    QStringList said;
    for (const ReturnedLine& l : std::as_const(out.lines)) {
        // The statements are run again for each goods, so each is reset before its new values are
        // bound.
        line.reset();
        line.bindAll({out.returnCode, l.code, l.qty, l.amount});
        if (const int rc = line.step(); rc != sql::Done)
            return failed(rc);
        stockNow.reset();
        stockNow.bind(1, l.code);
        int rc = stockNow.step();
        // Goods may be gone from the table although the sale still lists them. With no stock to
        // add to, the whole return is refused, the goods handled before this one included.
        if (rc == sql::Done)
            return refuse(
                QStringLiteral("Barang %1 sudah dihapus; stoknya tidak bisa dikembalikan. %2").arg(l.code, notSaved));
        if (rc != sql::Row)
            return failed(rc);
        // A null stock counts as 0 for the sum, but the null itself is kept, since stockUp
        // compares with the value as stored.
        const QVariant stock = stockNow.column(0);
        const auto after = ExactSum(stock.isNull() ? QVariant(0) : stock, l.qty);
        if (!after)
            return refuse(QStringLiteral("Stok %1 tidak bisa ditambah dengan tepat. %2").arg(l.code, notSaved));
        stockUp.reset();
        stockUp.bindAll({*after, l.code, stock});
        if ((rc = stockUp.step()) != sql::Done)
            return failed(rc);
        if (keepsCosts) {
            // The cost is given back in relation to the whole quantity the sale sold of these
            // goods, which the return's line does not hold, so it is looked up in the sale again.
            QVariant sold;
            for (const ReturnableLine& r : std::as_const(sale.lines))
                if (r.code == l.code)
                    sold = r.sold;
            if ((rc = GiveBackReturnCost(w, out.returnCode, saleCode, l.code, l.qty, sold)) != sql::Ok)
                return failed(rc);
        }
        // Collects the words for the history, such as "A1 x 2", joined by commas below.
        said << QStringLiteral("%1 x %2").arg(l.code).arg(l.qty);
    }
    // The return's own row comes after its lines and their costs: the day's figures are added
    // up from them as it is written.
    head.bindAll({out.returnCode, saleCode, total, out.when, who.isEmpty() ? QVariant() : QVariant(who)});
    if (const int rc = head.step(); rc != sql::Done)
        return failed(rc);
    HistoryEntry entry;
    entry.kind = QLatin1String(history::GoodsReturned);
    entry.detail = QStringLiteral("%1 dari %2: %3, uang kembali %4")
                       .arg(out.returnCode, saleCode, said.join(QStringLiteral(", ")), valueText(total));
    // The history row is the last write before the commit. If either fails, the captured text
    // becomes the problem and the return code in out is not handed out.
    if (!anchor.recordHistory(entry) || !tx.commit())
        return refuse(capture.text());
    return out;
}

} // namespace dorva
