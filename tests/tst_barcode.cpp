// The goods' barcodes window driven as the shop drives it: type the goods' code, Enter, scan
// the barcode (the scanner ends it with Enter); the barcodes are read back from the database.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Barcode.h"
#include "database/Database.h"
#include "goods/FBarcode.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Each window test starts from a new database with three goods and no window open. It opens the
// window itself, drives it with keys and clicks, then checks the fields and the focus, the message
// boxes collected, and the Barcode column. The window area and the list of boxes live through the
// whole run.
class TstBarcode final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkDigits_data();
    void checkDigits();
    void laidOutForTheKeyboard();
    void scannedBarcodeIsSavedOnTheGoodsChosen();
    void barcodeOfOtherGoodsIsRefusedNamingThem();
    void wrongCheckDigitIsRefused_data();
    void wrongCheckDigitIsRefused();
    void emptyBarcodeTakesItOff();
    void goodsChangedSinceShownAreNotWritten();
    void nothingIsWrittenWithoutGoodsChosen();

private:
    FBarcode* open();
    void choose(const QString& code);
    void scan(const QString& barcode);
    // Goes past the window straight to the table, so a test sees what was really written. Goods
    // without a barcode compare equal to QVariant().
    QVariant barcodeOf(const QString& code) const
    {
        return m_fx->scalar("SELECT Barcode FROM Barang WHERE KodeBarang = ?", {code});
    }
    // Hands over the boxes and empties the list in one go, so a later isEmpty() speaks only of
    // boxes shown since.
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    FBarcode* m_window = nullptr;
};

void TstBarcode::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 900, 600);
}

// BRG-001 alone carries a barcode. The tests count on that, and on there being three goods, so a
// change here reaches the numbers they expect.
void TstBarcode::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_fx->addGoods("BRG-001", "Sabun", 2500, 10);
    m_fx->addGoods("BRG-002", "Teh", 1000, 20);
    m_fx->addGoods("BRG-003", "Gula", 17500, 5);
    m_fx->exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-001'");
    m_boxes.clear();
}

void TstBarcode::cleanup()
{
    // The order matters: the windows are unloaded while their database is still there, and their
    // deferred deletions are delivered by hand rather than left for a later event loop. Only then
    // may the fixture go.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = nullptr;
    m_fx.reset();
}

FBarcode* TstBarcode::open()
{
    m_window = ui::Windows::show<FBarcode>();
    // qFatal rather than QVERIFY, which returns without a value and so cannot stand in a function
    // that returns a pointer.
    if (!m_window)
        qFatal("the barcode window did not open");
    return m_window;
}

// The code typed into the closed list, then Enter, which goes on to the barcode.
void TstBarcode::choose(const QString& code)
{
    // A closed list gathers quickly typed keys into one search text. The codes share BRG-00, so
    // the last digit decides.
    QTest::keyClicks(m_window->CmbKodeBarang, code);
    QCOMPARE(m_window->CmbKodeBarang->currentText(), code);
    QTest::keyClick(m_window->CmbKodeBarang, Qt::Key_Return);
    // A QCOMPARE that fails here returns from choose() only; the calling test is marked failed but
    // goes on.
    QCOMPARE(m_window->focusWidget(), m_window->TxtBarcode);
}

// As a scanner sends it: the digits, then Enter.
void TstBarcode::scan(const QString& barcode)
{
    // The keys are added to what the field holds, so each scan in these tests begins with an empty
    // one.
    QTest::keyClicks(m_window->TxtBarcode, barcode);
    QTest::keyClick(m_window->TxtBarcode, Qt::Key_Return);
}

void TstBarcode::checkDigits_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("refusal"); // empty: kept
    // The twelve digits before the last are weighted 1, 3, 1, 3 and so on: 4 + 18 + 3 + 24 + 1 + 9
    // + 3 + 9 + 9 + 9 = 89, and 1 brings that to the next ten.
    QTest::newRow("EAN-13") << "4006381333931"
                            << "";
    QTest::newRow("EAN-13 of a shop in Indonesia") << "8992761111113"
                                                   << "";
    // With eight or twelve digits the weights begin with 3: 9638507 gives 27 + 6 + 9 + 8 + 15 + 0
    // + 21 = 86, so the check digit is 4.
    QTest::newRow("EAN-8") << "96385074"
                           << "";
    QTest::newRow("UPC-A") << "036000291452"
                           << "";
    QTest::newRow("EAN-13, check digit 0") << "5000000000000"
                                           << "seharusnya 5, bukan 0";
    QTest::newRow("EAN-13, one digit mistyped") << "4006381333921"
                                                << "EAN-13";
    QTest::newRow("EAN-8 wrong") << "96385075"
                                 << "EAN-8";
    QTest::newRow("UPC-A wrong") << "036000291453"
                                 << "UPC-A";
    QTest::newRow("eleven digits: the shop's own") << "12345678901"
                                                   << "";
    QTest::newRow("letters and digits") << "TOKO-000123"
                                        << "";
    QTest::newRow("fourteen digits") << "40063813339310"
                                     << "";
    QTest::newRow("longer than kept") << QString(MaxBarcodeLength + 1, QLatin1Char('7')) << "paling banyak 50";
    // The literal is split after \x01 because a hex escape takes in all the hex digits that follow
    // it, and 381333931 would become part of it.
    QTest::newRow("a control character") << "4006\x01"
                                            "381333931"
                                         << "tidak bisa dicetak";
}

void TstBarcode::checkDigits()
{
    QFETCH(QString, barcode);
    QFETCH(QString, refusal);
    const QString problem = BarcodeProblem(barcode);
    // A row without refusal text needs an exact comparison, since contains() with nothing to find
    // is true of any problem.
    if (refusal.isEmpty())
        QCOMPARE(problem, QString());
    else
        QVERIFY2(problem.contains(refusal), qPrintable(problem));
}

void TstBarcode::laidOutForTheKeyboard()
{
    auto* f = open();
    QCOMPARE(f->windowTitle(), QStringLiteral("Barcode Barang"));
    const QList<std::pair<QLabel*, QString>> labels = {{f->Label1, "Kode Barang"},
                                                       {f->Label2, "Nama Barang"},
                                                       {f->Label3, "Harga"},
                                                       {f->Label4, "Barcode Sekarang"},
                                                       {f->Label5, "Barcode"}};
    for (const auto& [label, caption] : labels) {
        QCOMPARE(label->text(), caption);
        QVERIFY(label->buddy());
    }
    for (QLineEdit* locked : {f->TxtNama, f->TxtHarga, f->TxtBarcodeLama})
        QVERIFY(locked->isReadOnly());
    QVERIFY(!f->TxtBarcode->isReadOnly());
    QCOMPARE(f->CmdSimpan->text(), QStringLiteral("Simpan"));
    QCOMPARE(f->CmdKeluar->text(), QStringLiteral("Keluar"));
    QCOMPARE(f->CmbKodeBarang->count(), 3);
    QCOMPARE(f->CmbKodeBarang->currentIndex(), -1);
    QCOMPARE(m_window->focusWidget(), f->CmbKodeBarang);
    QWidget* w = f->CmbKodeBarang;
    QStringList order;
    // The focus chain is a ring that also passes widgets Tab skips. Seven tab stops are expected;
    // with fewer, names would come round again and the comparison would fail. The read-only fields
    // are stops too.
    while (order.size() < 7) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(order,
             (QStringList{"CmbKodeBarang", "TxtNama", "TxtHarga", "TxtBarcodeLama", "TxtBarcode", "CmdSimpan",
                          "CmdKeluar"}));
    QVERIFY(m_boxes.isEmpty());
}

void TstBarcode::scannedBarcodeIsSavedOnTheGoodsChosen()
{
    auto* f = open();
    choose(QStringLiteral("BRG-002"));
    QCOMPARE(f->TxtNama->text(), QStringLiteral("Teh"));
    QCOMPARE(f->TxtHarga->text(), QStringLiteral("1000"));
    QCOMPARE(f->TxtBarcodeLama->text(), QString());
    scan(QStringLiteral("4006381333931"));
    QCOMPARE(barcodeOf("BRG-002").toString(), QStringLiteral("4006381333931"));
    QCOMPARE(barcodeOf("BRG-003"), QVariant());
    QVERIFY2(f->LblPesan->text().contains(QStringLiteral("4006381333931 disimpan untuk BRG-002")),
             qPrintable(f->LblPesan->text()));
    // Ready for the next goods: everything emptied, the focus on the code.
    QCOMPARE(f->TxtBarcode->text(), QString());
    QCOMPARE(f->TxtNama->text(), QString());
    QCOMPARE(f->CmbKodeBarang->currentIndex(), -1);
    QCOMPARE(m_window->focusWidget(), f->CmbKodeBarang);

    // The barcode typed first, the goods after: the same.
    QTest::keyClicks(f->TxtBarcode, QStringLiteral(" TOKO-3 "));
    // Without goods chosen, Enter saves nothing and shows no box. It moves the focus to the code
    // and keeps the typed barcode, so that choosing BRG-003 and pressing Enter once more saves it,
    // without its outer spaces.
    QTest::keyClick(f->TxtBarcode, Qt::Key_Return);
    QCOMPARE(m_window->focusWidget(), f->CmbKodeBarang);
    QCOMPARE(barcodeOf("BRG-003"), QVariant());
    choose(QStringLiteral("BRG-003"));
    QTest::keyClick(f->TxtBarcode, Qt::Key_Return);
    QCOMPARE(barcodeOf("BRG-003").toString(), QStringLiteral("TOKO-3"));

    // Shown when the goods are chosen again.
    choose(QStringLiteral("BRG-002"));
    QCOMPARE(f->TxtBarcodeLama->text(), QStringLiteral("4006381333931"));
    QVERIFY(m_boxes.isEmpty());
}

void TstBarcode::barcodeOfOtherGoodsIsRefusedNamingThem()
{
    auto* f = open();
    choose(QStringLiteral("BRG-002"));
    // init() gave this barcode to BRG-001, and its check digit is right, so the refusal expected
    // here is about the double use alone.
    scan(QStringLiteral("8992761111113"));
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("\"8992761111113\" sudah dipakai"))
                 && boxes[0].text.contains(QStringLiteral("BRG-001 (Sabun)"))
                 && boxes[0].text.contains(QStringLiteral("Data tidak disimpan")),
             qPrintable(boxes[0].text));
    QCOMPARE(barcodeOf("BRG-002"), QVariant());
    QCOMPARE(barcodeOf("BRG-001").toString(), QStringLiteral("8992761111113"));
    // The barcode stays, for another goods or another try.
    QCOMPARE(f->TxtBarcode->text(), QStringLiteral("8992761111113"));
    QCOMPARE(m_window->focusWidget(), f->TxtBarcode);
    // The goods that carry it may keep it.
    QTest::keyClick(f->CmbKodeBarang, Qt::Key_Home);
    QCOMPARE(f->CmbKodeBarang->currentText(), QStringLiteral("BRG-001"));
    // The barcode kept in the field is now saved on its own owner: the search for double use must
    // leave out the goods being saved.
    QTest::mouseClick(f->CmdSimpan, Qt::LeftButton);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(barcodeOf("BRG-001").toString(), QStringLiteral("8992761111113"));
}

void TstBarcode::wrongCheckDigitIsRefused_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("EAN-13") << "4006381333932"
                            << "sebagai EAN-13 angka terakhirnya (angka pemeriksa) seharusnya 1, bukan 2";
    QTest::newRow("EAN-8") << "96385070"
                           << "sebagai EAN-8 angka terakhirnya (angka pemeriksa) seharusnya 4, bukan 0";
    QTest::newRow("UPC-A") << "036000291450"
                           << "sebagai UPC-A angka terakhirnya (angka pemeriksa) seharusnya 2, bukan 0";
}

void TstBarcode::wrongCheckDigitIsRefused()
{
    QFETCH(QString, barcode);
    QFETCH(QString, refusal);
    open();
    choose(QStringLiteral("BRG-002"));
    scan(barcode);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(refusal), qPrintable(boxes[0].text));
    QCOMPARE(barcodeOf("BRG-002"), QVariant());
    QCOMPARE(m_window->focusWidget(), m_window->TxtBarcode);
}

void TstBarcode::emptyBarcodeTakesItOff()
{
    auto* f = open();
    choose(QStringLiteral("BRG-001"));
    QCOMPARE(f->TxtBarcodeLama->text(), QStringLiteral("8992761111113"));
    // Enter on an empty field with goods chosen is a real save: it clears the column instead of
    // asking for a barcode.
    QTest::keyClick(f->TxtBarcode, Qt::Key_Return);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(barcodeOf("BRG-001"), QVariant());
    QVERIFY2(f->LblPesan->text().contains(QStringLiteral("dihapus")), qPrintable(f->LblPesan->text()));
    // And then it is free for other goods.
    choose(QStringLiteral("BRG-002"));
    scan(QStringLiteral("8992761111113"));
    QCOMPARE(barcodeOf("BRG-002").toString(), QStringLiteral("8992761111113"));
}

void TstBarcode::goodsChangedSinceShownAreNotWritten()
{
    auto* f = open();
    choose(QStringLiteral("BRG-001"));
    // Another till gives the goods another barcode meanwhile.
    m_fx->exec("UPDATE Barang SET Barcode = 'TOKO-1' WHERE KodeBarang = 'BRG-001'");
    // The window still shows 8992761111113 as the present barcode, while the row holds TOKO-1. The
    // save has to notice the difference and write nothing, or the other till's change would be
    // lost.
    scan(QStringLiteral("4006381333931"));
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("sudah diubah atau dihapus")), qPrintable(boxes[0].text));
    QCOMPARE(barcodeOf("BRG-001").toString(), QStringLiteral("TOKO-1"));
    // Chosen again, shown as it is now, and then written.
    QTest::keyClick(f->CmbKodeBarang, Qt::Key_Down);
    // Going to BRG-002 and back makes the choice really change, so the goods are read again. The
    // refused barcode is still in the field and is what gets saved below.
    QTest::keyClick(f->CmbKodeBarang, Qt::Key_Up);
    QCOMPARE(f->CmbKodeBarang->currentText(), QStringLiteral("BRG-001"));
    QCOMPARE(f->TxtBarcodeLama->text(), QStringLiteral("TOKO-1"));
    QTest::mouseClick(f->CmdSimpan, Qt::LeftButton);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(barcodeOf("BRG-001").toString(), QStringLiteral("4006381333931"));
}

void TstBarcode::nothingIsWrittenWithoutGoodsChosen()
{
    auto* f = open();
    QTest::keyClicks(f->TxtBarcode, QStringLiteral("4006381333931"));
    // The button answers differently from Enter: with no goods chosen it shows a box, where Enter
    // just moves the focus.
    QTest::mouseClick(f->CmdSimpan, Qt::LeftButton);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("Pilih dulu barang")), qPrintable(boxes[0].text));
    // The one counted is BRG-001's, from init().
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Barang WHERE Barcode IS NOT NULL").toInt(), 1);
}

QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
