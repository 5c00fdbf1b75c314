// What the database keeps so that no window counts or walks a table (database/Tallies.h): the
// row numbers follow every write, whoever makes it; the goods search, the pick lists, the grid
// and the sale report find what they found before, on a shop with them and on the same shop
// without; the day's takings are the sales' own, written by several tills, by hand, past the
// triggers, and after a restore.

#include "Fixture.h"
#include "WindowTests.h"

#include "admin/store/AdminStore.h"
#include "common/Conversions.h"
#include "database/Database.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "database/Tallies.h"
#include "engine/ShopTables.h"
#include "engine/Sql.h"
#include "entry/Takings.h"
#include "goods/FBarang.h"
#include "records/DataSource.h"
#include "records/DataSourceListModel.h"
#include "reports/FLPenjualan.h"
#include "reports/ProgramFolder.h"
#include "sales/FPenjualan.h"
#include "ui/RecordWindowView.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace dorva;
using dorva::test::Fixture;

namespace {

bool server()
{
    return Fixture::serverRun();
}

// The same shop without any of it: a file or a server shop as an older program left it.
void dropTallies(Fixture& f)
{
    const bool pg = f.onServer();
    const auto q = [pg](const char* name) {
        return pg ? QStringLiteral("\"%1\"").arg(QLatin1String(name)) : QLatin1String(name);
    };
    f.execScript(schema::dropTriggersSql(pg)
                 + QStringLiteral("DROP INDEX IF EXISTS %1; DROP INDEX IF EXISTS %2; DROP TABLE IF EXISTS %3; "
                                  "DROP TABLE IF EXISTS %4; DROP TABLE IF EXISTS %5;")
                       .arg(q(schema::CodeCapitalsIndex), q(schema::OtherCodesIndex), q(schema::RowCounts),
                            q(schema::RowGaps), q(schema::DailyTakings)));
}

Tallies talliesOf(const QString& path)
{
    const auto db = Database::open(path);
    if (!db)
        return {};
    return db->tallies();
}

// The row numbers as the database keeps them, read through a connection of the program's.
std::optional<RowNumbers> keptNumbers(const QString& path, const QString& table)
{
    const auto db = Database::open(path);
    sql::Connection* c = db ? db->openConnection() : nullptr;
    if (!c)
        return std::nullopt;
    int rc = sql::Ok;
    auto numbers = ReadRowNumbers(c, table, &rc);
    db->giveBack(c);
    return numbers;
}

// The same worked out from the rows themselves.
RowNumbers truth(Fixture& f, const QString& table)
{
    RowNumbers n;
    const auto rows = f.rows(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table));
    n.count = rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qint64 r = rows[i].value(0).toLongLong();
        if (i == 0)
            n.low = r;
        else if (r > n.high + 1)
            n.gaps.emplace_back(n.high + 1, r - 1);
        n.high = r;
    }
    return n;
}

QString numbersText(const RowNumbers& n)
{
    QStringList gaps;
    for (const auto& [from, to] : n.gaps)
        gaps << QStringLiteral("%1-%2").arg(from).arg(to);
    return QStringLiteral("%1 rows, %2..%3, gaps %4").arg(n.count).arg(n.low).arg(n.high).arg(gaps.join(' '));
}

QString lineText(const TakingsLine& line)
{
    return QStringLiteral("%1: %2, %3").arg(line.label).arg(line.sales).arg(valueText(line.amount));
}

// Everything the report shows of the takings, as text.
QString takingsText(const QString& path, const QDate& from, const QDate& to)
{
    QString error;
    const auto t = ReadTakings(path, from, to, &error);
    if (!t)
        return QStringLiteral("none: ") + error;
    QStringList out;
    for (const TakingsLine& d : t->days)
        out << lineText(d);
    out << "--";
    for (const TakingsLine& o : t->operators)
        out << lineText(o);
    out << lineText(t->total) << lineText(t->undated);
    return out.join('\n');
}

void fillGoods(Fixture& f, int n)
{
    f.execScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
                                "SELECT 'BRG-' || i, 'Barang ' || i, i * 10, 100 FROM n;")
                     .arg(n));
}

} // namespace

class TstTallies final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rowNumbersFollowEveryWrite_data();
    void rowNumbersFollowEveryWrite();
    void positionsAsCounted();
    void searchFindsAsTheWalk_data();
    void searchFindsAsTheWalk();
    void longListsAndGridsHoldAWindow_data();
    void longListsAndGridsHoldAWindow();
    void saleReportFindsTheTypedCode_data();
    void saleReportFindsTheTypedCode();
    void takingsAreTheSalesOwn();
    void takingsAfterARestore();
    void upgradeAddsAndRecounts();

private:
    QList<ui::ShownBox> m_boxes;
    std::unique_ptr<QMdiArea> m_area;
};

void TstTallies::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstTallies::cleanup()
{
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reports::setProgramFolderForTesting({});
    m_boxes.clear();
}

void TstTallies::rowNumbersFollowEveryWrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("rows added") << "INSERT INTO Barang (KodeBarang) VALUES ('X-1'), ('X-2');";
    QTest::newRow("rows deleted in the middle")
        << "DELETE FROM Barang WHERE KodeBarang IN ('BRG-3', 'BRG-4', 'BRG-7');";
    QTest::newRow("the first and the last deleted") << "DELETE FROM Barang WHERE KodeBarang IN ('BRG-1', 'BRG-10');";
    QTest::newRow("the last deleted, then rows added")
        << "DELETE FROM Barang WHERE KodeBarang IN ('BRG-9', 'BRG-10'); "
           "INSERT INTO Barang (KodeBarang) VALUES ('X-1'), ('X-2'), ('X-3');";
    QTest::newRow("everything deleted") << "DELETE FROM Barang;";
    QTest::newRow("everything deleted, then one added")
        << "DELETE FROM Barang; INSERT INTO Barang (KodeBarang) VALUES ('X');";
    QTest::newRow("a number given by hand, far on and back")
        << "INSERT INTO Barang (KodeBarang, rowid) VALUES ('X-50', 50); DELETE FROM Barang WHERE KodeBarang = 'BRG-5'; "
           "INSERT INTO Barang (KodeBarang, rowid) VALUES ('X-5', 5), ('X-30', 30), ('X-0', -3);";
    QTest::newRow("a number moved by hand")
        << "DELETE FROM Barang WHERE KodeBarang = 'BRG-6'; UPDATE Barang SET rowid = 40 WHERE KodeBarang = 'BRG-2'; "
           "UPDATE Barang SET rowid = 6 WHERE KodeBarang = 'BRG-8';";
    QTest::newRow("written and rolled back, then written")
        << "DELETE FROM Barang WHERE KodeBarang = 'BRG-6'; BEGIN; INSERT INTO Barang (KodeBarang) VALUES ('X-1'), "
           "('X-2'); "
           "ROLLBACK; INSERT INTO Barang (KodeBarang) VALUES ('X-3');";
}

void TstTallies::rowNumbersFollowEveryWrite()
{
    QFETCH(QString, sql);
    Fixture f;
    f.makeCurrent();
    fillGoods(f, 10);
    f.execScript(sql);
    const auto kept = keptNumbers(f.path(), "Barang");
    QVERIFY(kept);
    QCOMPARE(numbersText(*kept), numbersText(truth(f, "Barang")));
    // A row written past the triggers makes them disagree: the table is counted again.
    f.execScript(schema::dropTriggersSql(f.onServer()) + "INSERT INTO Barang (KodeBarang) VALUES ('PAST');");
    QVERIFY(!keptNumbers(f.path(), "Barang"));
}

// Every record stands where counting puts it, on a shop that keeps its row numbers and on the
// same shop without them; the first counts nothing.
void TstTallies::positionsAsCounted()
{
    Fixture kept, counted;
    for (Fixture* f : {&kept, &counted}) {
        f->makeCurrent();
        fillGoods(*f, 700);
        f->execScript("DELETE FROM Barang WHERE KodeBarang IN ('BRG-1', 'BRG-2', 'BRG-300', 'BRG-301', 'BRG-555', "
                      "'BRG-700');");
    }
    dropTallies(counted);
    DataSource a, b;
    for (auto [ds, f] : {std::pair{&a, &kept}, std::pair{&b, &counted}}) {
        ds->setDatabasePath(f->path());
        ds->setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds->refresh());
    }
    QVERIFY(a.recordCountWithoutCounting().has_value());
    QVERIFY(!b.recordCountWithoutCounting().has_value());
    QCOMPARE(a.recordCount(), b.recordCount());
    for (qint64 p : {0, 1, 255, 256, 297, 298, 299, 550, 552, 690, 693}) {
        QCOMPARE(a.valueAt(p, 0).toString(), b.valueAt(p, 0).toString());
        QVERIFY(a.moveTo(p) && b.moveTo(p));
        QCOMPARE(a.fieldText(0), b.fieldText(0));
    }
    for (const char* code : {"BRG-3", "BRG-299", "BRG-302", "BRG-556", "BRG-699"}) {
        QVERIFY(a.findFirst(0, code, Comparison::Exact) && b.findFirst(0, code, Comparison::Exact));
        QCOMPARE(a.position(), b.position());
    }
    QVERIFY(a.moveLast() && b.moveLast());
    QCOMPARE(a.position(), b.position());
    QCOMPARE(a.fieldText(0), "BRG-699");
    // A record this source deletes leaves the others at their places.
    QVERIFY(a.moveTo(400) && b.moveTo(400));
    QVERIFY(a.deleteCurrent() && b.deleteCurrent());
    for (qint64 p : {399, 400, 401, 690})
        QCOMPARE(a.valueAt(p, 0).toString(), b.valueAt(p, 0).toString());
}

void TstTallies::searchFindsAsTheWalk_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("made by init") << "current";
    QTest::newRow("made by hand") << "handmade";
}

// The goods window's search by capitals, through the index over the codes in capitals where
// there is one and by the walk where there is none: the same record, or the same end.
void TstTallies::searchFindsAsTheWalk()
{
    QFETCH(QString, file);
    const QStringList codes = {"BRG-001", "brg-002", "Brg-003", "BRG-001", "ſtok",  "ıtem",     "Straße", "ÄPFEL",
                               "äpfel",   "KODE-1",  "kode-1",  "TAB\tX",  "12345", "brg-0010", "x",      "BRG-099"};
    Fixture indexed, walked;
    for (Fixture* f : {&indexed, &walked}) {
        if (file == "current")
            f->makeCurrent();
        else
            f->makeHandMade();
        for (const QString& c : codes) {
            if (file == "current" && f->rows("SELECT 1 FROM Barang WHERE KodeBarang = ?", {c}).size() > 0)
                continue; // a key there
            f->exec("INSERT INTO Barang (KodeBarang, NamaBarang) VALUES (?, 'x')", {c});
        }
        if (file == "handmade" && !f->onServer())
            f->execScript("INSERT INTO Barang (KodeBarang, NamaBarang) VALUES (12345, 'n'), (NULL, 'n'), (1.5, 'n');");
    }
    if (file == "current") {
        dropTallies(walked);
    } else if (!indexed.onServer()) {
        indexed.execScript(schema::codeIndexesSql(false));
    } else {
        dropTallies(walked);
    }
    QVERIFY(talliesOf(indexed.path()).codeIndexes);
    QVERIFY(!talliesOf(walked.path()).codeIndexes);

    DataSource a, b;
    for (auto [ds, f] : {std::pair{&a, &indexed}, std::pair{&b, &walked}}) {
        ds->setDatabasePath(f->path());
        ds->setRecordSource(RecordSource::wholeTable("Barang"));
        QVERIFY(ds->refresh());
    }
    const QStringList wanted = {"brg-001", "BRG-002", "bRG-003", "STOK",     "ITEM",   "STRASSE",
                                "äpfel",   "ÄPFEL",   "Kode-1",  "tab\tx",   "12345",  "1.5",
                                "1,5",     "",        "X",       "BRG-0010", "brg-xyz"};
    const auto compareAll = [&](const char* when) {
        for (const QString& text : wanted) {
            const bool found = a.findFirst(0, text, Comparison::Capitals);
            QCOMPARE(b.findFirst(0, text, Comparison::Capitals), found);
            const QString what = QStringLiteral("%1 %2").arg(when, text);
            if (found) {
                QVERIFY2(a.position() == b.position(), qPrintable(what));
                QCOMPARE(a.fieldText(0), b.fieldText(0));
            } else {
                QVERIFY2(a.isEOF() && b.isEOF(), qPrintable(what));
            }
        }
    };
    compareAll("as made");
    // After a change and a deletion through the data sources themselves.
    for (DataSource* ds : {&a, &b}) {
        QVERIFY(ds->findFirst(0, "kode-1", Comparison::Exact));
        QVERIFY(ds->setField(0, "BRG-XYZ"));
        QVERIFY(ds->update());
        QVERIFY(ds->findFirst(0, "BRG-001", Comparison::Exact));
        QVERIFY(ds->deleteCurrent());
        QVERIFY(ds->addNew());
        QVERIFY(ds->setField(0, "ıtem-2"));
        QVERIFY(ds->update());
    }
    compareAll("after a change");
    QVERIFY(a.findFirst(0, "brg-xyz", Comparison::Capitals));
    QVERIFY(a.findFirst(0, "ITEM-2", Comparison::Capitals));
}

void TstTallies::longListsAndGridsHoldAWindow_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("row numbers kept") << true;
    QTest::newRow("counted") << false;
}

// A table longer than a window: the sales window's goods list and the goods window's grid
// choose what they chose before, with the keys and the search, at either end and in the middle.
void TstTallies::longListsAndGridsHoldAWindow()
{
    QFETCH(bool, kept);
    const int n = int(RecordWindow::GridSize) + 4500;
    Fixture f;
    f.makeCurrent();
    fillGoods(f, n);
    if (!kept)
        dropTallies(f);
    f.enter();
    const QString last = QStringLiteral("BRG-%1").arg(n);

    auto* sales = ui::Windows::show<FPenjualan>();
    auto* goods = sales->findChild<QComboBox*>("CmbKodeBarang");
    QVERIFY(goods);
    if (kept)
        QCOMPARE(goods->count(), int(RecordWindow::ListSize));
    goods->setFocus();
    QTest::keyClick(goods, Qt::Key_End);
    QCOMPARE(goods->currentText(), last);
    QCOMPARE(sales->findChild<QLineEdit*>("txtNama")->text(), QStringLiteral("Barang %1").arg(n));
    QTest::keyClick(goods, Qt::Key_Up);
    QCOMPARE(goods->currentText(), QStringLiteral("BRG-%1").arg(n - 1));
    QTest::keyClick(goods, Qt::Key_Home);
    QCOMPARE(goods->currentText(), "BRG-1");
    // Typed key by key, as a cashier types: to the end of the table and back near its start.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(goods, QStringLiteral("BRG-%1").arg(n - 2));
    QCOMPARE(goods->currentText(), QStringLiteral("BRG-%1").arg(n - 2));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(goods, "BRG-77");
    QCOMPARE(goods->currentText(), "BRG-77");
    const int row = goods->findText(QStringLiteral("BRG-%1").arg(n / 2));
    QVERIFY(row >= 0);
    QCOMPARE(goods->itemText(row), QStringLiteral("BRG-%1").arg(n / 2));
    ui::Windows::unload<FPenjualan>();

    // The goods window: the last record and back to the first, the search, a deletion.
    auto* window = ui::Windows::show<FBarang>();
    QTableView* grid = window->DataGrid1;
    window->CmdLast->click();
    QCOMPARE(window->TxtKode->text(), last);
    QCOMPARE(grid->currentIndex().data().toString(), last);
    window->CmdPrior->click();
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("BRG-%1").arg(n - 1));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(window->TxtKode->text(), "BRG-1");
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(window->TxtKode->text(), last);
    QTest::keyClicks(window->TxtCari, QStringLiteral("brg-%1").arg(n - 100));
    window->CmdCari->click();
    QCOMPARE(window->TxtKode->text(), QStringLiteral("BRG-%1").arg(n - 100));
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("BRG-%1").arg(n - 100));
    window->CmdNext->click();
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("BRG-%1").arg(n - 99));
    // The operator drags the scroll bar to the end of what the grid holds and lets go: the
    // grid holds the records after them too, and shows what it showed.
    QScrollBar* bar = grid->verticalScrollBar();
    window->CmdFirst->click();
    bar->setSliderDown(true);
    bar->setValue(bar->maximum());
    const QPoint low(2, 4);
    const QString shown = grid->indexAt(low).data().toString();
    QVERIFY(!shown.isEmpty());
    bar->setSliderDown(false);
    // The same record at the top, or the next where the end of the grid stood half a row off.
    const int before = shown.mid(4).toInt();
    const int now = grid->indexAt(low).data().toString().mid(4).toInt();
    QVERIFY2(now == before || now == before + 1, qPrintable(QStringLiteral("%1 then %2").arg(before).arg(now)));
    QVERIFY(bar->value() < bar->maximum());
    QVERIFY(grid->model()->index(0, 0).data().toString() != "BRG-1");
    QCOMPARE(window->TxtKode->text(), "BRG-1");
    QVERIFY(m_boxes.isEmpty());
}

void TstTallies::saleReportFindsTheTypedCode_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("row numbers kept") << true;
    QTest::newRow("counted") << false;
}

// The sale report's field, clicked, typed into and left for "Cetak": the code typed, found
// however far down the sales, as the list found it before.
void TstTallies::saleReportFindsTheTypedCode()
{
    QFETCH(bool, kept);
    const int n = int(RecordWindow::GridSize) + 1000;
    Fixture f;
    f.makeCurrent();
    f.execScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO Penjualan (KodeJual, TotalBayar) SELECT 'J-' || i, i FROM n;")
                     .arg(n));
    if (!kept)
        dropTallies(f);
    f.enter();
    const QString templates = QFINDTESTDATA(QStringLiteral("../src/reports/templates/Penjualan.rpt"));
    QVERIFY(QFile::copy(templates, f.path("Penjualan.rpt")));
    reports::setProgramFolderForTesting(f.dir());
    auto* form = ui::Windows::show<FLPenjualan>();
    QWidget* area = form->window();
    area->activateWindow();
    QApplication::setActiveWindow(area);
    for (const QString& code :
         {QStringLiteral("J-%1").arg(n - 5), QStringLiteral("J-%1").arg(n / 2), QStringLiteral("J-7")}) {
        QLineEdit* field = form->cmbKode->lineEdit();
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, code);
        QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
        QCOMPARE(form->cmbKode->currentText(), code);
        // Chosen in the list too where the field's completion did not take it first.
        if (form->cmbKode->currentIndex() >= 0)
            QCOMPARE(form->cmbKode->itemText(form->cmbKode->currentIndex()), code);
        const int row = form->cmbKode->findText(code);
        QVERIFY2(row >= 0, qPrintable(code));
        QCOMPARE(form->cmbKode->itemText(row), code);
        QVERIFY2(form->CR.selectionFormula().contains(code), qPrintable(form->CR.selectionFormula()));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("dorva::reports::ReportWindow"))
                w->close();
    }
}

// The takings as the sales hold them: several tills saving (the program's sales window, other
// connections), rows written and changed by hand, sales of other forms, and the kept sums of
// a day taken away by hand (found and worked out again).
void TstTallies::takingsAreTheSalesOwn()
{
    Fixture f, plain;
    f.makeCurrent();
    plain.makeCurrent();
    dropTallies(plain);
    f.addGoods("BRG-001", "Sabun", 2500, 100);
    f.enter();
    // The program's own sales, of today.
    for (int i = 0; i < 3; ++i) {
        auto* sales = ui::Windows::show<FPenjualan>();
        auto* goods = sales->findChild<QComboBox*>("CmbKodeBarang");
        goods->setCurrentIndex(0);
        emit goods->activated(0);
        sales->findChild<QLineEdit*>("txtQty")->setText(QString::number(i + 1));
        QTest::mouseClick(sales->findChild<QPushButton*>("CmdTambah"), Qt::LeftButton);
        QTest::mouseClick(sales->findChild<QPushButton*>("CmdSimpan"), Qt::LeftButton);
        ui::Windows::unload<FPenjualan>();
    }
    QCOMPARE(m_boxes.size(), 3);
    for (const ui::ShownBox& box : std::as_const(m_boxes))
        QCOMPARE(box.text, QStringLiteral("Yakin untuk menyimpan"));
    // Other tills', and rows written by hand: later changed, deleted, of other forms.
    const QList<QVariantList> others = {
        {"T2-1", 1000, "2024-03-04 08:00:00", "ani"},
        {"T2-2", 2500, "2024-03-04 12:30:00", "budi"},
        {"T3-1", 1250.5, "2024-03-05 10:00:00", "ani"},
        {"T3-2", 700, "2024-03-05 11:00:00", QVariant()},
        {"T3-3", 400, QVariant(), QVariant()},
        {"T3-4", 300, "05/03/2024", "ani"},
        {"T2-3", 900, "2024-03-06 09:00:00", "budi"},
        {"T2-4", 100, "2024-03-06 09:30:00", "ani"},
        {"T4-1", 5, "2024-03-07", "ani"},
    };
    for (const QVariantList& s : others)
        f.exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES (?, ?, ?, ?)", s);
    f.exec("UPDATE Penjualan SET TotalBayar = 950, Username = 'ani' WHERE KodeJual = 'T2-3'");
    f.exec("UPDATE Penjualan SET TanggalJual = '2024-03-04 18:00:00' WHERE KodeJual = 'T2-4'");
    f.exec("DELETE FROM Penjualan WHERE KodeJual = 'T4-1'");
    // And statements of many rows over several days and operators at once.
    f.exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES "
           "('T5-1', 10, '2024-03-10 19:00:00', 'ani'), ('T5-2', 20, '2024-03-11 19:00:00', 'budi'), "
           "('T5-3', NULL, '2024-03-11 19:30:00', 'budi'), ('T5-4', 40, '2024-03-12 08:00:00', 'ani'), "
           "('T5-5', 50, '2024-03-12 09:00:00', 'budi')");
    f.exec("UPDATE Penjualan SET TotalBayar = TotalBayar + 1 WHERE KodeJual LIKE 'T5-%'");
    f.exec("UPDATE Penjualan SET TanggalJual = '2024-03-13 10:00:00', Username = 'ani' WHERE KodeJual IN "
           "('T5-4', 'T5-2')");
    f.exec("DELETE FROM Penjualan WHERE KodeJual IN ('T5-1', 'T5-3')");
    // Kept by the statements themselves, before anything is worked out again: the days left
    // empty are gone, a sale moved is counted where it went.
    QCOMPARE(
        f.rows("SELECT Hari, Username, Jumlah, Lain FROM TotalHarian WHERE Hari BETWEEN '2024-03-10' AND '2024-03-31' "
               "ORDER BY Hari, Username"),
        (QList<QVariantList>{{"2024-03-12", "budi", 1, 0}, {"2024-03-13", "ani", 2, 0}}));
    QCOMPARE(f.scalar("SELECT sum(Total) FROM TotalHarian WHERE Hari BETWEEN '2024-03-10' AND '2024-03-31'").toDouble(),
             113.0);
    // The same sales in a shop that keeps no sums.
    for (const QVariantList& row : f.rows("SELECT KodeJual, TotalBayar, TanggalJual, Username FROM Penjualan"))
        plain.exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES (?, ?, ?, ?)", row);
    QVERIFY(talliesOf(f.path()).takings);
    QVERIFY(!talliesOf(plain.path()).takings);
    const QDate today = QDate::currentDate();
    const QList<std::pair<QDate, QDate>> ranges = {{{2024, 3, 4}, {2024, 3, 4}},
                                                   {{2024, 3, 4}, {2024, 3, 6}},
                                                   {{2024, 3, 6}, {2024, 3, 31}},
                                                   {{2020, 1, 1}, today},
                                                   {today, today}};
    for (const auto& [from, to] : ranges)
        QCOMPARE(takingsText(f.path(), from, to), takingsText(plain.path(), from, to));
    QVERIFY(takingsText(f.path(), QDate(2024, 3, 4), QDate(2024, 3, 4)).contains("2024-03-04: 3, 3600"));

    // The sums of a day taken away by hand, and another's changed: found, worked out again.
    f.execScript("DELETE FROM TotalHarian WHERE Hari = '2024-03-04'");
    for (const auto& [from, to] : ranges)
        QCOMPARE(takingsText(f.path(), from, to), takingsText(plain.path(), from, to));
    QCOMPARE(f.rows("SELECT Jumlah FROM TotalHarian WHERE Hari = '2024-03-04' ORDER BY Username"),
             (QList<QVariantList>{{2}, {1}}));
}

// A shop restored from its backup, and from a file an older program kept: the takings are its
// sales', with or without the sums, and dorva-admin upgrade adds the sums again.
void TstTallies::takingsAfterARestore()
{
    if (server())
        QSKIP("backups and restores are of a file");
    Fixture f, plain;
    f.makeCurrent();
    const auto sell = [&](Fixture& to, const QString& code, int amount, const QString& when) {
        to.exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES (?, ?, ?, 'ani')",
                {code, amount, when});
    };
    sell(f, "J-1", 100, "2024-03-04 08:00:00");
    sell(f, "J-2", 200, "2024-03-05 08:00:00");
    const QString backup = f.path("cadangan.mdb");
    {
        QString error;
        auto store = AdminStore::open(f.path(), &error);
        QVERIFY2(store, qPrintable(error));
        AdminStore::Counts counts;
        QCOMPARE(store->backupTo(backup, &counts), AdminStore::Result::Done);
    }
    sell(f, "J-3", 400, "2024-03-05 09:00:00");
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    QVERIFY(takingsText(f.path(), from, to).contains("2024-03-05: 2, 600"));
    AdminStore::Counts counts;
    QVERIFY(AdminStore::restore(backup, ShopDatabase::at(f.path()), f.path("sebelum.mdb"), &counts, nullptr));
    QVERIFY(takingsText(f.path(), from, to).contains("2024-03-05: 1, 200"));

    // A file from before the sums, restored: read from the sales, then upgraded.
    plain.makeCurrent();
    dropTallies(plain);
    sell(plain, "J-9", 900, "2024-03-05 09:00:00");
    QVERIFY(AdminStore::restore(plain.path(), ShopDatabase::at(f.path()), f.path("sebelum2.mdb"), &counts, nullptr));
    const QString read = takingsText(f.path(), from, to);
    QVERIFY2(read.contains("2024-03-05: 1, 900"), qPrintable(read));
    QVERIFY(!talliesOf(f.path()).takings);
    QStringList added;
    QCOMPARE(UpgradeFile(f.path(), &added), QString());
    QVERIFY(talliesOf(f.path()).takings);
    QCOMPARE(takingsText(f.path(), from, to), read);
}

// A shop made before any of it gets it from dorva-admin upgrade; what no longer agrees with the
// rows is worked out again there; a shop that has it all is left as it is.
void TstTallies::upgradeAddsAndRecounts()
{
    Fixture f;
    // A four-table file gets the sales' dates from it too; a server shop has them from its copy.
    if (server())
        f.makeCurrent();
    else
        f.makeFresh();
    fillGoods(f, 30);
    f.execScript("DELETE FROM Barang WHERE KodeBarang IN ('BRG-5', 'BRG-6');");
    f.addSale("J-1", 100);
    dropTallies(f);
    QStringList added;
    QCOMPARE(UpgradeFile(ShopDatabase::at(f.path()), &added), QString());
    const QString what = added.join('\n');
    for (const char* word : {"Barang_KodeBesar", "jumlah dan nomor baris tabel Barang",
                             "jumlah dan nomor baris tabel Penjualan", "TotalHarian"})
        QVERIFY2(what.contains(QLatin1String(word)), qPrintable(what));
    const Tallies t = talliesOf(f.path());
    QVERIFY(t.codeIndexes && t.takings && t.keepsRowNumbers("Barang") && t.keepsRowNumbers("Penjualan"));
    QCOMPARE(numbersText(*keptNumbers(f.path(), "Barang")), numbersText(truth(f, "Barang")));
    QCOMPARE(UpgradeFile(ShopDatabase::at(f.path()), &added), QString());
    QVERIFY2(added.isEmpty(), qPrintable(added.join('\n')));

    // A gap taken away by hand: the counts no longer agree, and upgrade works them out again.
    f.execScript("DELETE FROM CelahBaris;");
    QVERIFY(!keptNumbers(f.path(), "Barang"));
    QCOMPARE(UpgradeFile(ShopDatabase::at(f.path()), &added), QString());
    QVERIFY2(added.join('\n').contains("dihitung ulang"), qPrintable(added.join('\n')));
    QCOMPARE(numbersText(*keptNumbers(f.path(), "Barang")), numbersText(truth(f, "Barang")));
}

QTEST_MAIN(TstTallies)
#include "tst_tallies.moc"
