// Shelf labels: the shop's own EAN-13 barcodes and their check digits, the labels window
// driven as the owner drives it (a range of codes, scans, a purchase's goods), the barcodes
// written into the goods records with their record in Riwayat, and the PDF read back: its
// names and prices with pdftotext, its barcodes decoded by zbarimg from the page as printed.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Barcode.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/Labels.h"
#include "reports/FLabel.h"
#include "reports/Labels.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Each test gets its own Fixture, goods and output folder from init, with the owner logged in, so
// no test sees what another wrote. Tests of the window call open first, since savePdf and the
// clicks go through m_window; those of the barcode rules and of GiveShopBarcodes do without it.
class TstLabels final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ean13CheckDigits_data();
    void ean13CheckDigits();
    void shopBarcodes_data();
    void shopBarcodes();
    void shelfByCodeRangeGetsBarcodesAndReadsBack();
    void scannedGoodsAndCopiesOnSingleLabels();
    void printedThroughThePrintDialog_data();
    void printedThroughThePrintDialog();
    void goodsOfAPurchaseOnThirtyASheet();
    void serialGoesOnAfterTheHighestAndKeepsABarcodeGivenMeanwhile();
    void cashierWritesNoBarcode();
    void wrongNumberOfLabelsIsRefused();

private:
    FLabel* open();
    QString savePdf(const QString& name);
    static QString run(const QString& program, const QStringList& arguments);
    // The codes zbarimg reads off the PDF's pages, drawn at 300 dots an inch: each page's
    // once, all sorted.
    QStringList decoded(const QString& pdf);
    QVariant barcodeOf(const QString& code) const
    {
        return m_fx->scalar("SELECT Barcode FROM Barang WHERE KodeBarang = ?", {code});
    }
    // The goods and barcodes the tests set up with addGoods and exec leave no record in Riwayat,
    // so this count is the number of barcodes the program itself gave.
    qlonglong historyRows() const
    {
        return m_fx->scalar("SELECT COUNT(*) FROM Riwayat WHERE Jenis = 'barang diubah'").toLongLong();
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    std::unique_ptr<QTemporaryDir> m_out;
    QList<ui::ShownBox> m_boxes;
    // Not owned: Windows::unloadAll in cleanup takes the window down, and the pointer is cleared
    // after it.
    FLabel* m_window = nullptr;
};

void TstLabels::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstLabels::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_fx->addOperator("bos", QStringLiteral("x"), "pemilik");
    m_fx->addOperator("kasir", QStringLiteral("x"), "kasir");
    setLoggedInOperator("bos", Role::Owner);
    m_fx->addGoods("BRG-001", "Sabun Mandi Wangi", 2500, 10);
    m_fx->addGoods("BRG-002", "Teh Celup Melati Kotak Isi 25", 14500, 20);
    m_fx->addGoods("BRG-003", "Gula Pasir", 17500, 5);
    m_fx->addGoods("BRG-004", "Kopi Bubuk", 1250000, 5);
    // One goods has a maker's barcode and the other three have none, so one list of labels holds
    // both kinds.
    m_fx->exec("UPDATE Barang SET Barcode = '8992761111113' WHERE KodeBarang = 'BRG-001'");
    // Replacing the folder deletes the last test's files, so a test may take any PDF found in it
    // for its own.
    m_out = std::make_unique<QTemporaryDir>();
    m_boxes.clear();
}

void TstLabels::cleanup()
{
    // The order matters: the windows are unloaded and their deferred deletes delivered while the
    // database still stands, and the Fixture goes last.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = nullptr;
    setLoggedInOperator(QString());
    m_fx.reset();
}

FLabel* TstLabels::open()
{
    m_window = ui::Windows::show<FLabel>();
    // QVERIFY does not fit here: on failure it returns without a value, and this method returns
    // the window. qFatal stops the run instead of leaving the tests a null pointer.
    if (!m_window)
        qFatal("the labels window did not open");
    return m_window;
}

// "Simpan PDF", the file's name given in the save dialog; the path written.
QString TstLabels::savePdf(const QString& name)
{
    const QString pdf = m_out->filePath(name);
    // Queued before the click, because the click does not come back until the save dialog closes:
    // the timer fires inside the dialog's own event loop and fills it in from there. If no file
    // dialog is active, nothing is accepted.
    QTimer::singleShot(0, this, [pdf] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(pdf);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(m_window->CmdPdf, Qt::LeftButton);
    // The name goes into the dialog without an extension, and the written file is expected with
    // one: "rak" is looked for as "rak.pdf".
    return pdf + QStringLiteral(".pdf");
}

QString TstLabels::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // False when the program cannot be started or takes longer than a minute. The empty text then
    // fails the caller's checks; the exit code is not looked at.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList TstLabels::decoded(const QString& pdf)
{
    const QString prefix = m_out->filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), pdf, prefix});
    QStringList pages = QDir(m_out->path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QStringList codes;
    for (const QString& page : pages) {
        const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), m_out->filePath(page)});
        codes << out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Left in the folder, these pages would be read again with those of the next PDF decoded
        // in the same test.
        QFile::remove(m_out->filePath(page));
    }
    // The order in which zbarimg finds the codes need not be that of the labels, so expected lists
    // are written sorted, CODE-128 before EAN-13.
    codes.sort();
    return codes;
}

void TstLabels::ean13CheckDigits_data()
{
    QTest::addColumn<QString>("first12");
    QTest::addColumn<QString>("check");
    QTest::newRow("a maker's code") << "400638133393"
                                    << "1";
    QTest::newRow("a shop in Indonesia") << "899276111111"
                                         << "3";
    QTest::newRow("a book") << "978030640615"
                            << "7";
    QTest::newRow("check digit 0") << "590123412345"
                                   << "7";
    QTest::newRow("all nines") << "999999999999"
                               << "4";
    // The digits count 1 and 3 times in turn from the left. 4 x 1 + 2 x 3 = 10 is a multiple of
    // ten already, so the digit is 0 and not 10.
    QTest::newRow("sum a multiple of ten") << "400000000002"
                                           << "0";
    QTest::newRow("the shop's seventh") << "200000000007"
                                        << "7";
    // 2 x 1 + 1 x 3 = 5, and 5 more makes ten: check digit 5.
    QTest::newRow("the shop's first") << "200000000001"
                                      << "5";
    // Anything but twelve digits has no check digit; the empty text stands for the null QChar the
    // function returns.
    QTest::newRow("eleven digits") << "20000000000"
                                   << "";
    QTest::newRow("a letter") << "20000000000A"
                              << "";
}

void TstLabels::ean13CheckDigits()
{
    QFETCH(QString, first12);
    QFETCH(QString, check);
    const QChar digit = Ean13CheckDigit(first12);
    // A null QChar made into a QString would be one character long and not equal to "", so it is
    // turned into an empty text first.
    QCOMPARE(digit.isNull() ? QString() : QString(digit), check);
    if (!check.isEmpty())
        QCOMPARE(BarcodeProblem(first12 + check), QString());
}

void TstLabels::shopBarcodes_data()
{
    QTest::addColumn<qlonglong>("serial");
    QTest::addColumn<QString>("barcode");
    // A shop barcode is 20, the serial in ten digits and the check digit: 20 0000000001 5 for
    // serial 1. The LL keeps the value in the column's own type, which QTest insists on.
    QTest::newRow("first") << 1LL << "2000000000015";
    QTest::newRow("second") << 2LL << "2000000000022";
    QTest::newRow("seventh") << 7LL << "2000000000077";
    // Ten nines after the 20 are the highest serial that fits. 2 + 5 x 9 + 5 x 27 = 182, so the
    // check digit is 8.
    QTest::newRow("last") << MaxShopBarcodeSerial << "2099999999998";
    QTest::newRow("none before the first") << 0LL << "";
    QTest::newRow("none past the last") << MaxShopBarcodeSerial + 1 << "";
}

void TstLabels::shopBarcodes()
{
    QFETCH(qlonglong, serial);
    QFETCH(QString, barcode);
    QCOMPARE(ShopBarcode(serial), barcode);
    if (barcode.isEmpty())
        return;
    QCOMPARE(ShopBarcodeSerial(barcode), serial);
    QCOMPARE(BarcodeProblem(barcode), QString());
    // A mistyped check digit, a weighing scale's prefix or another length is none of the
    // shop's own.
    QString wrong = barcode;
    // One more than the right digit, with 9 going round to 0: 2000000000015 becomes 2000000000016.
    wrong[12] = QChar('0' + (barcode[12].unicode() - '0' + 1) % 10);
    QCOMPARE(ShopBarcodeSerial(wrong), 0);
    QCOMPARE(ShopBarcodeSerial(QStringLiteral("21") + barcode.mid(2)), 0);
    QCOMPARE(ShopBarcodeSerial(barcode + QLatin1Char('0')), 0);
}

void TstLabels::shelfByCodeRangeGetsBarcodesAndReadsBack()
{
    open();
    QTest::keyClicks(m_window->TxtDari, "BRG-001");
    QTest::keyClicks(m_window->TxtSampai, "BRG-003");
    // Return in the second field reads the range, both ends included: BRG-001 to BRG-003 gives
    // three rows.
    QTest::keyClick(m_window->TxtSampai, Qt::Key_Return);
    QCOMPARE(m_window->GrdLabel->rowCount(), 3);
    QCOMPARE(m_window->GrdLabel->item(1, FLabel::ColHarga)->text(), "Rp 14.500");
    // Listing the goods gives them no barcode yet; that happens when the labels are saved below.
    QCOMPARE(m_window->GrdLabel->item(1, FLabel::ColBarcode)->text(), "");

    const QString pdf = savePdf("rak");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // The goods without a barcode got the shop's first two, in the order of their codes; the
    // maker's barcode stays; one record each in Riwayat; goods outside the range untouched.
    QCOMPARE(barcodeOf("BRG-001").toString(), "8992761111113");
    QCOMPARE(barcodeOf("BRG-002").toString(), "2000000000015");
    QCOMPARE(barcodeOf("BRG-003").toString(), "2000000000022");
    QVERIFY(barcodeOf("BRG-004").toString().isEmpty());
    QCOMPARE(historyRows(), 2);
    QCOMPARE(m_window->GrdLabel->item(2, FLabel::ColBarcode)->text(), "2000000000022");

    QVERIFY(QFile::exists(pdf));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    for (const char* expected :
         {"Sabun Mandi Wangi", "Rp 2.500", "Teh Celup Melati", "Rp 14.500", "Gula Pasir", "Rp 17.500", "2000000000015"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + ("\n" + text)));
    QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages: +1\\b")));
    QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Page size: +595")));
    QCOMPARE(decoded(pdf), (QStringList{"EAN-13:2000000000015", "EAN-13:2000000000022", "EAN-13:8992761111113"}));

    // Saved again: nothing more written.
    savePdf("rak2");
    QCOMPARE(historyRows(), 2);
}

void TstLabels::scannedGoodsAndCopiesOnSingleLabels()
{
    // Not an EAN-13, so it is printed as Code 128, as the decoded list at the end shows.
    m_fx->exec("UPDATE Barang SET Barcode = 'TOKO-000123' WHERE KodeBarang = 'BRG-004'");
    open();
    // By barcode, by code, the same goods scanned again (one label more), a code not there.
    for (const char* scan : {"8992761111113", "BRG-004", "8992761111113", "BRG-999"}) {
        // Nothing is cleared here between scans: the window has to do away with the old text
        // itself after Return, or the next code would be typed on to it.
        QTest::keyClicks(m_window->TxtScan, scan);
        QTest::keyClick(m_window->TxtScan, Qt::Key_Return);
    }
    QVERIFY(m_window->LblPesan->text().contains("BRG-999"));
    QCOMPARE(m_window->GrdLabel->rowCount(), 2);
    QCOMPARE(m_window->GrdLabel->item(0, FLabel::ColJumlah)->text(), "2");
    QCOMPARE(m_window->GrdLabel->item(1, FLabel::ColHarga)->text(), "Rp 1.250.000");
    m_window->CmbKertas->setCurrentIndex(2);
    const QString pdf = savePdf("satu");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(historyRows(), 0);
    const QString info = run("pdfinfo", {pdf});
    // This paper takes one label a page: two of BRG-001 and one of BRG-004 make three pages, and
    // BRG-001 is decoded twice.
    QVERIFY2(info.contains(QRegularExpression("Pages: +3\\b")), qPrintable(info));
    // 50 x 30 mm is 141.7 x 85 points.
    QVERIFY2(info.contains(QRegularExpression("Page size: +14[12](\\.\\d+)? x 85")), qPrintable(info));
    QVERIFY(run("pdftotext", {pdf, "-"}).contains("Rp 1.250.000"));
    QCOMPARE(decoded(pdf), (QStringList{"CODE-128:TOKO-000123", "EAN-13:8992761111113", "EAN-13:8992761111113"}));
}

void TstLabels::printedThroughThePrintDialog_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("size"); // as pdfinfo gives the page, in points
    QTest::newRow("A4 3x8") << 0 << "595(\\.\\d+)? x 84[12]";
    QTest::newRow("a single label, 50x30 mm") << 2 << "14[12](\\.\\d+)? x 85";
}

// "Cetak" through the print dialog, the printer that writes a file chosen in it as an operator
// chooses it: the page the labels were laid out for is the page printed.
void TstLabels::printedThroughThePrintDialog()
{
    QFETCH(int, paper);
    QFETCH(QString, size);
    open();
    QTest::keyClicks(m_window->TxtScan, "8992761111113");
    QTest::keyClick(m_window->TxtScan, Qt::Key_Return);
    m_window->CmbKertas->setCurrentIndex(paper);
    const QString pdf = m_out->filePath("cetak.pdf");
    // Shows that the print dialog really opened, for the timer below returns quietly when it finds
    // none.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        auto* printers = dialog->findChild<QComboBox*>("printers");
        auto* file = dialog->findChild<QLineEdit*>("filename");
        // These object names belong to Qt's own print dialog on Unix. Where either is not found,
        // the dialog is accepted as it stands.
        if (printers && file) {
            printers->setCurrentIndex(printers->count() - 1); // the printer that writes a PDF
            file->setText(pdf);
        }
        dialog->accept();
    });
    QTest::mouseClick(m_window->CmdCetak, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(m_window->LblPesan->text(), "Label dikirim ke printer.");
    QVERIFY(QFile::exists(pdf));
    const QString info = run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Page size: +" + size)), qPrintable(info));
    const QString text = run("pdftotext", {pdf, "-"});
    QVERIFY2(text.contains("Sabun Mandi Wangi") && text.contains("Rp 2.500"), qPrintable(text));
    QCOMPARE(decoded(pdf), QStringList{"EAN-13:8992761111113"});
}

void TstLabels::goodsOfAPurchaseOnThirtyASheet()
{
    m_fx->exec("INSERT INTO Pembelian (KodeBeli, TotalBeli, TanggalBeli, Username) VALUES "
               "('B-001', 30000, '2024-03-05 09:00:00', 'bos')");
    // BRG-003 stands on two lines and before BRG-002, so the rows checked below show that goods
    // are merged and put in the order of their codes.
    m_fx->exec("INSERT INTO DetailPembelian (KodeBeli, KodeBarang, Qty, HargaBeli, Total) VALUES "
               "('B-001', 'BRG-003', 1, 15000, 15000), ('B-001', 'BRG-002', 1, 12000, 12000), "
               "('B-001', 'BRG-003', 1, 3000, 3000)");
    open();
    QTest::keyClicks(m_window->TxtBeli, "B-009");
    QTest::keyClick(m_window->TxtBeli, Qt::Key_Return);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes[0].text.contains("B-009"));
    m_boxes.clear();
    m_window->TxtBeli->clear();
    QTest::keyClicks(m_window->TxtBeli, "B-001");
    QTest::keyClick(m_window->TxtBeli, Qt::Key_Return);
    // Each goods once, whatever the lines.
    QCOMPARE(m_window->GrdLabel->rowCount(), 2);
    QCOMPARE(m_window->GrdLabel->item(0, FLabel::ColKode)->text(), "BRG-002");
    // 31 labels of one goods: two sheets of 30.
    m_window->GrdLabel->item(0, FLabel::ColJumlah)->setText("30");
    // 30 labels of BRG-002 and one of BRG-003 make 31, one more than a sheet of this paper holds,
    // so the last stands alone on page two.
    m_window->CmbKertas->setCurrentIndex(1);
    const QString pdf = savePdf("beli");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages: +2\\b")));
    // zbarimg tells a code once a page however often it stands there: the text counts them.
    QCOMPARE(decoded(pdf), (QStringList{"EAN-13:2000000000015", "EAN-13:2000000000022"}));
    const QString text = run("pdftotext", {pdf, "-"});
    QCOMPARE(text.count("2000000000015"), 30);
    QCOMPARE(text.count("Rp 14.500"), 30);
    QCOMPARE(text.count("2000000000022"), 1);
}

void TstLabels::serialGoesOnAfterTheHighestAndKeepsABarcodeGivenMeanwhile()
{
    // The shop gave serial 41 before; a longer text and a scale's code in the range count
    // for nothing.
    m_fx->exec("UPDATE Barang SET Barcode = '2000000000411' WHERE KodeBarang = 'BRG-001'");
    m_fx->addGoods("BRG-010", "Timbangan", 1000, 1);
    m_fx->addGoods("BRG-011", "Panjang", 1000, 1);
    // Sixteen digits. Taken by its first twelve it would carry the highest serial there is, and
    // none would be left to give.
    m_fx->exec("UPDATE Barang SET Barcode = '2099999999999123' WHERE KodeBarang = 'BRG-010'");
    m_fx->exec("UPDATE Barang SET Barcode = '2012345678905' WHERE KodeBarang = 'BRG-011'");
    // 27 + 3 x 20 = 87, so the right digit would be 3. Were the code counted all the same, its
    // serial would be 1234567890, and the next goods would not get 42.
    QCOMPARE(ShopBarcodeSerial("2012345678905"), 0); // its check digit is not the right one
    // The functions are called without the window, so that the database can be changed between
    // reading the list and giving the barcodes.
    auto goods = GoodsInCodeRange(ShopDatabase::program(), "BRG-002", "BRG-004");
    QVERIFY(goods);
    QCOMPARE(goods->size(), 3);
    // BRG-003 is given a barcode at another till after the list was read.
    m_fx->exec("UPDATE Barang SET Barcode = '4006381333931' WHERE KodeBarang = 'BRG-003'");
    // An empty text means success. BRG-003 had no barcode in the list, but the one it got
    // meanwhile stays and uses up no serial, so BRG-004 follows BRG-002 directly with 43.
    QCOMPARE(GiveShopBarcodes(ShopDatabase::program(), *goods), QString());
    QCOMPARE(barcodeOf("BRG-002").toString(), ShopBarcode(42));
    QCOMPARE(barcodeOf("BRG-003").toString(), "4006381333931");
    QCOMPARE(barcodeOf("BRG-004").toString(), ShopBarcode(43));
    // The caller's list is brought up to date too, with the barcode found as well as with those
    // given, so labels made from it agree with the records.
    QCOMPARE(goods->at(1).barcode, "4006381333931");
    QCOMPARE(goods->at(2).barcode, ShopBarcode(43));
    QCOMPARE(historyRows(), 2);
}

void TstLabels::cashierWritesNoBarcode()
{
    setLoggedInOperator("kasir", Role::Cashier);
    auto goods = GoodsInCodeRange(ShopDatabase::program(), "BRG-001", "BRG-004");
    QVERIFY(goods);
    // The refusal comes from the function itself, not from the window, and leaves table, list and
    // Riwayat as they were.
    const QString refused = GiveShopBarcodes(ShopDatabase::program(), *goods);
    QVERIFY2(refused.contains("Hanya pemilik"), qPrintable(refused));
    QVERIFY(barcodeOf("BRG-002").toString().isEmpty());
    QVERIFY(goods->at(1).barcode.isEmpty());
    QCOMPARE(historyRows(), 0);
}

void TstLabels::wrongNumberOfLabelsIsRefused()
{
    open();
    QTest::mouseClick(m_window->CmdPdf, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes[0].text.contains("Belum ada barang"));
    m_boxes.clear();
    QTest::keyClicks(m_window->TxtScan, "BRG-002");
    QTest::keyClick(m_window->TxtScan, Qt::Key_Return);
    // 0 and 101 are refused, while 1, 2 and 30 labels of a goods are saved in other tests. Words
    // and an empty cell are refused the same way, with one box each time.
    for (const char* wrong : {"0", "101", "dua", ""}) {
        m_window->GrdLabel->item(0, FLabel::ColJumlah)->setText(wrong);
        QTest::mouseClick(m_window->CmdPdf, Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains("Jumlah Label"), qPrintable(m_boxes[0].text));
        m_boxes.clear();
    }
    // The number is checked before anything is written: no barcode is given and no file made.
    QVERIFY(barcodeOf("BRG-002").toString().isEmpty());
    QVERIFY(QDir(m_out->path()).entryList({"*.pdf"}).isEmpty());
}

QTEST_MAIN(TstLabels)
#include "tst_labels.moc"
