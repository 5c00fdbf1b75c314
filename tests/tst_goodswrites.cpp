// The goods window's changes and deletes measured against what other copies of the program
// did meanwhile, and against what the file holds: driven through the real widgets, read back
// through a connection of the test's own.

#include "goods/FBarang.h"

#include "database/Database.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <tuple>
#include <utility>

using namespace dorva;
using dorva::ui::BoxStyle;
using dorva::ui::ShownBox;

class TstGoodsWrites final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::Fixture> m_shop;
    std::unique_ptr<QMainWindow> m_main;
    QList<ShownBox> m_boxes;
    int m_answer = ui::BoxOk;

    // A fresh file with the given goods ("Barang n", n × 1000, stock 9 + n), the goods window open.
    FBarang* open(const QStringList& codes)
    {
        m_shop->makeFresh();
        for (int i = 0; i < codes.size(); ++i)
            m_shop->addGoods(codes[i], QStringLiteral("Barang %1").arg(i + 1), 1000 * (i + 1), 10 + i);
        m_shop->enter();
        return show();
    }
    FBarang* show()
    {
        FBarang* f = ui::Windows::show<FBarang>();
        if (f && f->outer())
            (void)QTest::qWaitForWindowExposed(f->outer());
        return f;
    }
    // The file's rows as "value|value|..." texts, numbers without a trailing ".0".
    QStringList fileRows(const QString& sql)
    {
        QStringList out;
        for (const QVariantList& row : m_shop->rows(sql)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull()                             ? QStringLiteral("null")
                              : v.typeId() == QMetaType::QString ? v.toString()
                                                                 : QString::number(v.toDouble()));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    qint64 goodsRows() { return m_shop->scalar(QStringLiteral("SELECT COUNT(*) FROM Barang")).toLongLong(); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void typeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static QString mode(FBarang* f) { return f->CmdTambah->text() + QLatin1Char('/') + f->CmdUbah->text(); }

private slots:
    void initTestCase()
    {
        ui::installFailureBoxes();
        Database::setBusyTimeoutMs(100);
        ui::MessageBoxService::setAnswerer([this](const ShownBox& box) {
            m_boxes << box;
            return box.style == BoxStyle::QuestionYesNo || box.style == BoxStyle::YesNo ? m_answer : ui::BoxOk;
        });
    }
    void init()
    {
        m_boxes.clear();
        m_answer = ui::BoxOk;
        m_shop = std::make_unique<test::Fixture>();
        m_main = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea(m_main.get());
        m_main->setCentralWidget(area);
        m_main->resize(1100, 760);
        ui::Windows::setMdiArea(area);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void cleanup()
    {
        ui::Windows::unloadAll();
        ui::Windows::setMdiArea(nullptr);
        m_main.reset();
        m_shop.reset();
    }

    void goodsSoldSinceShownAreChangedWhenShownAgain();
    void recordReplacedBehindTheWindowIsLeftAlone_data();
    void recordReplacedBehindTheWindowIsLeftAlone();
    void emptyNumberFieldsAreStoredAsZero_data();
    void emptyNumberFieldsAreStoredAsZero();
    void nameStoredInAnotherEncodingIsKept_data();
    void nameStoredInAnotherEncodingIsKept();
};

void TstGoodsWrites::goodsSoldSinceShownAreChangedWhenShownAgain()
{
    FBarang* f = open({QStringLiteral("BRG-001"), QStringLiteral("BRG-002")});
    QVERIFY(f);
    // A sale in another window takes the stock down after this window read it: the record is
    // no longer as this window shows it, so a change made here is refused.
    m_shop->exec(QStringLiteral("UPDATE Barang SET Stok = 3 WHERE KodeBarang = 'BRG-001'"));
    QCOMPARE(f->txtStok->text(), QStringLiteral("10"));
    click(f->CmdUbah);
    typeOver(f->TxtNama, QStringLiteral("Sabun Batang"));
    click(f->CmdUbah);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().text.contains(QStringLiteral("sudah diubah atau dihapus")),
             qPrintable(m_boxes.first().text));
    const QStringList before = {"BRG-001|Barang 1|1000|3", "BRG-002|Barang 2|2000|11"};
    const QString all = QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok FROM Barang ORDER BY rowid");
    QCOMPARE(fileRows(all), before);

    // Opened again, the window shows the stock the sale left, and the change writes only what
    // was changed.
    ui::Windows::unloadAll();
    m_boxes.clear();
    f = show();
    QVERIFY(f);
    QCOMPARE(f->txtStok->text(), QStringLiteral("3"));
    click(f->CmdUbah);
    typeOver(f->TxtNama, QStringLiteral("Sabun Batang"));
    click(f->CmdUbah);
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    QCOMPARE(fileRows(all), (QStringList{"BRG-001|Sabun Batang|1000|3", "BRG-002|Barang 2|2000|11"}));
    QCOMPARE(f->DataGrid1->model()->index(0, 1).data().toString(), QStringLiteral("Sabun Batang"));
}

// Other copies of the program change or replace the last goods while this window shows them:
// a change or a delete acts on the record as it was shown, in every column, or on nothing.
void TstGoodsWrites::recordReplacedBehindTheWindowIsLeftAlone_data()
{
    QTest::addColumn<QStringList>("elsewhere");
    QTest::addColumn<QString>("left"); // the last goods in the file afterwards
    QTest::addColumn<bool>("deleting");

    const QList<std::tuple<const char*, QStringList, const char*>> cases = {
        // Deleted by one copy, then new goods saved by another: on a file they get the same
        // code and the same row number.
        {"freed row number taken by new goods",
         {"DELETE FROM Barang WHERE KodeBarang = 'BRG-008'",
          "INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) VALUES ('BRG-008', 'Kecap Manis', 9900, 7)"},
         "BRG-008|Kecap Manis|9900|7"},
        {"another code and name",
         {"UPDATE Barang SET KodeBarang = 'BRG-XYZ', NamaBarang = 'Lain' WHERE KodeBarang = 'BRG-008'"},
         "BRG-XYZ|Lain|8000|17"},
        {"another price",
         {"UPDATE Barang SET HargaBarang = 8500 WHERE KodeBarang = 'BRG-008'"},
         "BRG-008|Barang 8|8500|17"},
    };
    for (const auto& [name, sql, left] : cases) {
        QTest::addRow("%s, Ubah", name) << sql << QString::fromLatin1(left) << false;
        QTest::addRow("%s, Hapus", name) << sql << QString::fromLatin1(left) << true;
    }
}

void TstGoodsWrites::recordReplacedBehindTheWindowIsLeftAlone()
{
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, left);
    QFETCH(bool, deleting);
    QStringList codes;
    for (int i = 1; i <= 8; ++i)
        codes << QStringLiteral("BRG-%1").arg(i, 3, 10, QLatin1Char('0'));
    FBarang* f = open(codes);
    QVERIFY(f);
    click(f->CmdLast);
    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-008"));
    const qint64 shownRow =
        m_shop->scalar(QStringLiteral("SELECT rowid FROM Barang WHERE KodeBarang = 'BRG-008'")).toLongLong();
    for (const QString& sql : elsewhere)
        m_shop->exec(sql);
    if (!m_shop->onServer() && left.startsWith(QLatin1String("BRG-008|Kecap")))
        QCOMPARE(m_shop->scalar(QStringLiteral("SELECT rowid FROM Barang WHERE KodeBarang = 'BRG-008'")).toLongLong(),
                 shownRow);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Barang 8"));

    if (deleting) {
        m_answer = ui::BoxYes;
        click(f->CmdHapus);
        QCOMPARE(m_boxes.size(), 2); // the question, then what went wrong
    } else {
        click(f->CmdUbah);
        typeOver(f->TxtNama, QStringLiteral("Minyak Goreng"));
        click(f->CmdUbah);
        QCOMPARE(m_boxes.size(), 1);
    }
    QCOMPARE(m_boxes.last().title, QStringLiteral("Perhatian"));
    QVERIFY2(m_boxes.last().text.contains(QStringLiteral("sudah diubah atau dihapus")),
             qPrintable(m_boxes.last().text));
    QVERIFY(m_boxes.last().text.endsWith(deleting ? QStringLiteral("Data tidak dihapus.")
                                                  : QStringLiteral("Data tidak disimpan.")));
    const QStringList rows =
        fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok FROM Barang ORDER BY rowid"));
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows.first(), QStringLiteral("BRG-001|Barang 1|1000|10"));
    QCOMPARE(rows.last(), left);
}

// An empty number field is stored as 0 whichever way it came to be empty: left as the new
// record had it, emptied by the user, or shown empty by goods the file holds without a price
// or a stock.
void TstGoodsWrites::emptyNumberFieldsAreStoredAsZero_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("price"); // null: not touched; empty: typed, then erased
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("saved");

    QTest::newRow("adding, stock left empty") << true << "3500" << QString() << "BRG-002|Minyak Goreng|3500|0";
    QTest::newRow("adding, price and stock left empty")
        << true << QString() << QString() << "BRG-002|Minyak Goreng|0|0";
    QTest::newRow("adding, stock erased") << true << "3500"
                                          << ""
                                          << "BRG-002|Minyak Goreng|3500|0";
    QTest::newRow("changing goods without price and stock")
        << false << QString() << QString() << "BRG-001|Minyak Goreng|0|0";
    QTest::newRow("changing, price typed, stock left empty")
        << false << "1500" << QString() << "BRG-001|Minyak Goreng|1500|0";
    QTest::newRow("changing, price erased") << false << "" << QString() << "BRG-001|Minyak Goreng|0|0";
}

void TstGoodsWrites::emptyNumberFieldsAreStoredAsZero()
{
    QFETCH(bool, adding);
    QFETCH(QString, price);
    QFETCH(QString, stock);
    QFETCH(QString, saved);
    // Goods a shop's own file holds without a price or a stock.
    m_shop->makeFresh();
    m_shop->exec(QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
                                "VALUES ('BRG-001', 'Barang 1', NULL, NULL)"));
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    QCOMPARE(f->TxtHarga->text(), QString());
    QPushButton* save = adding ? f->CmdTambah : f->CmdUbah;
    click(save);
    typeOver(f->TxtNama, QStringLiteral("Minyak Goreng"));
    for (const auto& [box, typed] : {std::pair{f->TxtHarga, price}, std::pair{f->txtStok, stock}}) {
        if (typed.isNull())
            continue;
        typeOver(box, typed.isEmpty() ? QStringLiteral("9") : typed);
        if (typed.isEmpty())
            typeOver(box, typed);
    }
    click(save);
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
    QCOMPARE(mode(f), QStringLiteral("Tambah/Ubah"));
    // Read back as the file holds it: a number, not an empty value.
    const QStringList rows =
        fileRows(QStringLiteral("SELECT KodeBarang, NamaBarang, HargaBarang, Stok FROM Barang ORDER BY KodeBarang"));
    QCOMPARE(rows.size(), adding ? 2 : 1);
    QCOMPARE(rows.last(), saved);
    if (adding)
        QCOMPARE(rows.first(), QStringLiteral("BRG-001|Barang 1|null|null"));
    QCOMPARE(f->txtStok->text(), QStringLiteral("0"));
}

// A name a converted file keeps in Latin-1 bytes ("Caf\xE9 Susu") is shown with a replacement
// character; the record is the record as stored, so it can be changed and deleted, and its name
// keeps its bytes. Other bytes that read the same are not the record shown.
void TstGoodsWrites::nameStoredInAnotherEncodingIsKept_data()
{
    QTest::addColumn<QString>("elsewhere"); // SQL run by another copy after the window opened
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("left"); // the goods in the file afterwards: hex of the name, price

    QTest::newRow("Ubah the price") << QString() << false << false << "436166E92053757375|4500";
    QTest::newRow("Hapus") << QString() << true << false << "";
    QTest::newRow("other bytes elsewhere, Ubah")
        << "UPDATE Barang SET NamaBarang = CAST(X'436166E82053757375' AS TEXT) WHERE KodeBarang = 'BRG-002'" << false
        << true << "436166E82053757375|2000";
    QTest::newRow("other bytes elsewhere, Hapus")
        << "UPDATE Barang SET NamaBarang = CAST(X'436166E82053757375' AS TEXT) WHERE KodeBarang = 'BRG-002'" << true
        << true << "436166E82053757375|2000";
}

void TstGoodsWrites::nameStoredInAnotherEncodingIsKept()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, deleting);
    QFETCH(bool, refused);
    QFETCH(QString, left);
    if (test::Fixture::serverRun())
        QSKIP("a server database holds only UTF-8 text");
    m_shop->makeFresh();
    m_shop->addGoods(QStringLiteral("BRG-001"), QStringLiteral("Barang 1"), 1000, 10);
    m_shop->exec(QStringLiteral("INSERT INTO Barang (KodeBarang, NamaBarang, HargaBarang, Stok) "
                                "VALUES ('BRG-002', CAST(X'436166E92053757375' AS TEXT), 2000, 11)"));
    m_shop->enter();
    FBarang* f = show();
    QVERIFY(f);
    click(f->CmdNext);
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Caf\uFFFD Susu"));
    QCOMPARE(f->DataGrid1->model()->index(1, 1).data().toString(), QStringLiteral("Caf\uFFFD Susu"));
    if (!elsewhere.isEmpty())
        m_shop->exec(elsewhere);

    if (deleting) {
        m_answer = ui::BoxYes;
        click(f->CmdHapus);
    } else {
        click(f->CmdUbah);
        typeOver(f->TxtHarga, QStringLiteral("4500"));
        click(f->CmdUbah);
    }
    const int expectedBoxes = (deleting ? 1 : 0) + (refused ? 1 : 0);
    QCOMPARE(m_boxes.size(), expectedBoxes);
    if (refused)
        QVERIFY2(m_boxes.last().text.contains(QStringLiteral("sudah diubah atau dihapus")),
                 qPrintable(m_boxes.last().text));
    const QStringList rows =
        fileRows(QStringLiteral("SELECT hex(NamaBarang), HargaBarang FROM Barang WHERE KodeBarang = 'BRG-002'"));
    QCOMPARE(rows, left.isEmpty() ? QStringList{} : QStringList{left});
    QCOMPARE(goodsRows(), left.isEmpty() ? 1 : 2);
}

QTEST_MAIN(TstGoodsWrites)
#include "tst_goodswrites.moc"
