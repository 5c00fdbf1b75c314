/*
 * Times bare SQL statements, plain painting and a plain table view, for the program's own figures
 * to be set beside. Each database function opens its own connection through openRaw(). The two
 * drawing functions time one whole pass, the opening included, with forEachPage() reading the rows
 * and drawRows() placing them. The others open and prepare first and take a median over the
 * repeated step alone. rawLineWriteMs() is the one that writes to the database.
 */
#include "Floors.h"

#include "Drive.h"
#include "Stats.h"

#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "engine/Sql.h"
#include "engine/postgres/Postgres.h"
#include "engine/sqlite/Sqlite.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>

#include <cstdio>

namespace dorva::bench {

namespace {

// The file opened with SQLite alone; or, where a DORVA.conf beside it names a server, a plain
// connection to that server, the same statements translated as the program's are.
std::unique_ptr<sql::Connection> openRaw(const QString& database, bool write = false)
{
    if (const ShopDatabase shop = ShopDatabase::at(database); shop.onServer()) {
        int code = 0;
        QString problem;
        auto c = sql::connectServer(shop.server().conninfo, &code, &problem);
        if (!c)
            std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return c;
    }
    sqlite3* db = nullptr;
    // Neither mode includes SQLITE_OPEN_CREATE, so a missing file is not made.
    sqlite3_open_v2(database.toUtf8().constData(), &db, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    return sql::wrapSqlite(db);
}

// Makes a copy, since SQLite keeps a column's bytes only until the statement's next step.
QString text(const sql::Statement& st, int column)
{
    return QString::fromUtf8(st.columnText(column));
}

// Reads the goods in table order and hands each page's rows' texts to draw.
template <class Draw> void forEachPage(sql::Connection* db, const PagePlan& plan, int pages, Draw draw)
{
    // One statement feeds all the pages, so each page goes on at the row where the last one ended.
    sql::Statement st(db,
                      QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok FROM Barang ORDER BY rowid"));
    qint64 number = 0;
    // 0 pages means the whole plan, and a larger number than the plan has is cut: 5 asked of a
    // plan of 3 gives 3.
    const int last = pages > 0 ? std::min<int>(pages, int(plan.rowsOnPage.size())) : int(plan.rowsOnPage.size());
    for (int p = 0; p < last; ++p) {
        QList<QStringList> rows;
        // The row count is tested before step(); the other way round, a full page would still
        // fetch a row, and the next page would miss it.
        for (qint64 r = 0; r < plan.rowsOnPage[p] && st.step() == SQLITE_ROW; ++r)
            rows << QStringList{QString::number(++number), text(st, 0), text(st, 1), text(st, 2), text(st, 3)};
        draw(p, rows);
    }
}

void drawRows(QPainter* painter, const PagePlan& plan, const QList<QStringList>& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        // This is the text's baseline: with top 1000 and rowHeight 200, the third row (r = 2)
        // stands at 1400.
        const double y = plan.top + r * plan.rowHeight;
        for (int c = 0; c < rows[r].size() && c < plan.columnX.size(); ++c)
            painter->drawText(QPointF(plan.columnX[c], y), rows[r][c]);
    }
}

} // namespace

double rawPdfMs(const QString& database, const PagePlan& plan, const QString& pdf)
{
    QElapsedTimer t;
    t.start();
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    {
        // Painter and writer live in a block of their own, so the file is finished before the
        // clock is read and its completion is part of the time.
        QPdfWriter writer(pdf);
        // At 1200 dots per inch one painter unit is 1/1200 inch, the unit of the plan's positions
        // and font.
        writer.setResolution(1200);
        writer.setPageLayout(plan.paper);
        QPainter painter(&writer);
        painter.setFont(plan.font);
        forEachPage(db, plan, 0, [&](int page, const QList<QStringList>& rows) {
            // The writer starts on a first page, so a new one is asked for only from the second
            // on.
            if (page > 0)
                writer.newPage();
            drawRows(&painter, plan, rows);
        });
    }
    return sinceMs(t);
}

double rawPagesMs(const QString& database, const PagePlan& plan, QSize pixels, double scale, int pages)
{
    QImage image(pixels, QImage::Format_RGB32);
    QElapsedTimer t;
    t.start();
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    forEachPage(db, plan, pages, [&](int, const QList<QStringList>& rows) {
        image.fill(Qt::white);
        // A new painter for each page has default settings, so hint, scale and font are set again
        // each time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Takes the plan's 1/1200 inch to pixels, the font included: at a scale of 0.08, 1200
        // units become 96 pixels.
        painter.scale(scale, scale);
        painter.setFont(plan.font);
        drawRows(&painter, plan, rows);
    });
    return sinceMs(t);
}

double rawIndexLookupMs(const QString& database, const QString& code, int runs)
{
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    sql::Statement st(db, QStringLiteral("SELECT rowid, * FROM Barang WHERE KodeBarang = ?1"));
    // At least 21 runs, whatever was asked: 5 becomes 21, 30 stays 30. Only reset, bind and the
    // one step are timed, not the preparing.
    const double ms = medianMs(std::max(runs, 21), nullptr, [&] {
        st.reset();
        st.bind(1, code);
        st.step();
    });
    st = {};
    return ms;
}

double rawCaseBlindScanMs(const QString& database, int runs)
{
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    sql::Statement st(db, QStringLiteral("SELECT KodeBarang FROM Barang ORDER BY rowid"));
    const QByteArray wanted("BRG-XYZ");
    int found = 0;
    const double ms = medianMs(runs, nullptr, [&] {
        st.reset();
        while (st.step() == SQLITE_ROW) {
            const QByteArrayView t = st.columnText(0);
            const char* s = t.data();
            const int n = int(t.size());
            // Codes of another length cannot match, and skipping them keeps the index below inside
            // both texts.
            if (n != wanted.size())
                continue;
            int i = 0;
            // Only a to z are raised, by 32: 'b' (98) becomes 'B' (66). The walk stops at the
            // first difference, so only a full match reaches i == n.
            while (i < n && (s[i] >= 'a' && s[i] <= 'z' ? char(s[i] - 32) : s[i]) == wanted[i])
                ++i;
            found += i == n;
        }
    });
    st = {};
    // found is never negative, so ms is what comes back; using it here keeps the optimiser from
    // dropping the comparisons.
    return found < 0 ? -1 : ms;
}

double rawCapitalsProbeMs(const QString& database, int runs)
{
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    // Through the index over the codes in capitals where the file has one.
    sql::Statement st(db,
                      QStringLiteral("SELECT rowid FROM Barang WHERE upper(KodeBarang) = ?1 ORDER BY rowid LIMIT 16"));
    int found = 0;
    const double ms = medianMs(runs, nullptr, [&] {
        st.reset();
        st.bind(1, QStringLiteral("BRG-XYZ"));
        while (st.step() == SQLITE_ROW)
            ++found;
    });
    st = {};
    return found < 0 ? -1 : ms;
}

double rawKeysetPageMs(const QString& database, int runs)
{
    const auto raw = openRaw(database);
    sql::Connection* db = raw.get();
    sql::Statement count(db, QStringLiteral("SELECT max(rowid) FROM Barang"));
    count.step();
    // Half the highest rowid, not half the row count: 100000 gives 50000, and the page starts at
    // the first record after it. An empty table gives 0.
    const qint64 middle = count.columnInt64(0) / 2;
    // Stepped once and not run to its end, it could hold its read open during the timed reads.
    count = {};
    sql::Statement st(db, QStringLiteral("SELECT rowid, * FROM Barang WHERE rowid > ?1 ORDER BY rowid LIMIT 256"));
    const double ms = medianMs(std::max(runs, 21), nullptr, [&] {
        st.reset();
        st.bind(1, middle);
        while (st.step() == SQLITE_ROW) { }
    });
    st = {};
    return ms;
}

double rawLineWriteMs(const QString& database, int runs)
{
    const auto raw = openRaw(database, true);
    sql::Connection* db = raw.get();
    if (db->engine() == sql::Engine::Sqlite) {
        sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    }
    sql::Statement insert(db, QStringLiteral("INSERT INTO DetailPenjualan VALUES (?1, ?2, ?3, ?4)"));
    sql::Statement stock(db, QStringLiteral("UPDATE Barang SET Stok = Stok - ?1 WHERE rowid = ?2"));
    const double ms = medianMs(runs, nullptr, [&] {
        // Takes SQLite's write lock at the start, so the transaction need not turn from reading to
        // writing midway.
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        insert.reset();
        insert.bindAll({QStringLiteral("J-RAW"), QStringLiteral("BRG-500"), 1, 100});
        insert.step();
        stock.reset();
        stock.bindAll({1, 500});
        stock.step();
        sql::exec(db, QStringLiteral("COMMIT"));
    });
    insert = {};
    stock = {};
    // The lines of this measurement are found by their own sale code; the stock taken off above is
    // not put back.
    sql::exec(db, QStringLiteral("DELETE FROM DetailPenjualan WHERE KodeJual = 'J-RAW'"));
    return ms;
}

namespace {
// Makes its texts on demand and stores none, so the time is the view's own. A valid parent has no
// rows or columns, as a flat table must answer.
class PlainModel final : public QAbstractTableModel {
public:
    explicit PlainModel(qint64 rows)
        : m_rows(int(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an empty value, which leaves font, colour and alignment to the view's
        // defaults.
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("BRG-%1").arg(index.row() + 1);
    }

private:
    int m_rows;
};
} // namespace

double gridFirstPaintMs(qint64 rows, int runs)
{
    PlainModel model(rows);
    // Each run makes and destroys its own view, so each paint is a first one; the model is shared
    // and outlives them.
    return medianMs(runs, nullptr, [&] {
        QTableView view;
        // With fixed heights the view need not measure rows by their contents.
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
        view.setModel(&model);
        view.resize(297, 193);
        view.show();
        settle();
    });
}

} // namespace dorva::bench
