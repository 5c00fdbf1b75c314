// The till's receipts as they leave the program: after a payment to the printer this till's
// settings name (a file standing in for the device, read back as ESC/POS bytes), a printer
// that fails while the sale stays saved, the reprint, and the receipt saved as a PDF through
// the reprint window. Driven with the keys, as at the counter.

#include "Fixture.h"
#include "WindowTests.h"
#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "reports/ProgramFolder.h"
#include "till/FBayar.h"
#include "till/FCetakUlang.h"
#include "till/FKasir.h"
#include "ui/Windows.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

class TstTillPrint final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiptPrintedAfterPayment_data();
    void receiptPrintedAfterPayment();
    void printerThatFailsLeavesTheSaleSavedAndReprintable_data();
    void printerThatFailsLeavesTheSaleSavedAndReprintable();
    void receiptSavedAsPdf();

private:
    // Null until FKasir has been shown; scan, message, key and scanIn dereference it, so
    // sellAndPay has to come first.
    FKasir* window() const { return ui::Windows::instance<FKasir>(); }
    QLineEdit* scan() const { return window()->findChild<QLineEdit*>(QStringLiteral("txtScan")); }
    QString message() const { return window()->findChild<QLabel*>(QStringLiteral("lblPesan"))->text(); }
    void key(Qt::Key k) { QTest::keyClick(scan(), k); }
    void scanIn(const QString& keys)
    {
        QTest::keyClicks(scan(), keys);
        QTest::keyClick(scan(), Qt::Key_Return);
    }
    // The basket every test sells: 1 x 14.500 and 2 x 1.500, paid with 20.000.
    void sellAndPay();
    void setPrinter(const QString& printer, int paper = 58, bool afterPayment = true, bool drawer = false);
    // Just a path: a test that wants a working printer must create the file itself.
    QString device() const { return m_dir->filePath(QStringLiteral("lp0")); }
    // Empty both for a device without bytes and for one that does not exist.
    QByteArray printed() const;

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

namespace {

// The printed text of ESC/POS bytes: the commands the receipt uses taken out, one string a line.
QStringList textLines(QByteArray bytes)
{
    // The lengths are given because some commands contain a zero byte, at which a plain C string
    // would end. A command missing here would leave its bytes in a line and falsify the width
    // check.
    const QList<QByteArray> commands = {
        QByteArray("\x1b\x40", 2),     QByteArray("\x1b\x74\x00", 3), QByteArray("\x1b\x45\x01", 3),
        QByteArray("\x1b\x45\x00", 3), QByteArray("\x1d\x21\x01", 3), QByteArray("\x1d\x21\x00", 3),
        QByteArray("\x1b\x64\x04", 3), QByteArray("\x1d\x56\x01", 3), QByteArray("\x1b\x70\x00\x19\xfa", 5)};
    for (const QByteArray& command : commands)
        bytes.replace(command, QByteArray());
    // Latin-1 turns each byte into one character, so a line's size is the number of bytes printed
    // on it.
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // Drops the empty lines at the end only; blank lines within the receipt stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TstTillPrint::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstTillPrint::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_dir = std::make_unique<QTemporaryDir>();
    // The program's folder with the receipt's template in it, as a shop folder has.
    QVERIFY(QFile::copy(QFINDTESTDATA("../src/reports/templates/Nota.rpt"), m_dir->filePath("Nota.rpt")));
    reports::setProgramFolderForTesting(m_dir->path());
    // With these prices the basket comes to 14.500 + 2 x 1.500 = 17.500, and 20.000 leaves 2.500
    // change; the tests expect exactly these amounts.
    m_fx->addGoods("BRG-003", "Telur Ayam", 1500, 100);
    m_fx->addGoods("BRG-004", "Gula Pasir", 14500, 20);
    setLoggedInOperator("kasir1");
    // Fixed so that the receipt's date and time can be compared: 05/03/2024 and 14:30.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)); });
    m_boxes.clear();
}

void TstTillPrint::cleanup()
{
    // The windows go first, while the database and folder they may use still exist. Sending the
    // deferred deletions at once keeps them from waiting for a later event loop.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setClockForTesting({});
    setLoggedInOperator(QString());
    reports::setProgramFolderForTesting({});
    m_fx.reset();
    m_dir.reset();
}

void TstTillPrint::setPrinter(const QString& printer, int paper, bool afterPayment, bool drawer)
{
    ShopSettings s;
    s.shopName = QStringLiteral("Toko Maju Jaya");
    s.address = QStringLiteral("Jl. Pasar Baru 7");
    s.footer = QStringLiteral("Barang yang dibeli tidak dapat ditukar");
    s.printer = printer;
    s.paperWidth = paper;
    s.printAfterPayment = afterPayment;
    s.openDrawer = drawer;
    // WriteShopSettings answers with an error text, empty when the settings were written. A failed
    // comparison leaves setPrinter only, and the calling test goes on.
    QCOMPARE(WriteShopSettings(ShopDatabase::program(), s), QString());
}

void TstTillPrint::sellAndPay()
{
    // A second call in the same test reuses the open till, so its sale gets the next number,
    // J-002.
    if (!window())
        ui::Windows::show<FKasir>();
    scanIn("BRG-004");
    scanIn("2*BRG-003");
    key(Qt::Key_F12);
    // Only a visible payment window counts, so a closed one still among the till's children cannot
    // receive the keys.
    FBayar* pay = nullptr;
    for (FBayar* d : window()->findChildren<FBayar*>())
        if (d->isVisible())
            pay = d;
    // If payment did not open, the till's message and the first box tell why; value(0) yields an
    // empty box when there is none.
    QVERIFY2(pay, qPrintable(message() + m_boxes.value(0).text));
    QTest::keyClicks(pay->txtDibayar, "20.000");
    QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
}

QByteArray TstTillPrint::printed() const
{
    QFile f(device());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TstTillPrint::receiptPrintedAfterPayment_data()
{
    QTest::addColumn<int>("paper");
    // Characters on a full line: 32 on 58 mm paper, 48 on 80 mm.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawer");
    QTest::newRow("58 mm") << 58 << 32 << false;
    QTest::newRow("80 mm, the drawer opened") << 80 << 48 << true;
}

void TstTillPrint::receiptPrintedAfterPayment()
{
    QFETCH(int, paper);
    QFETCH(int, width);
    QFETCH(bool, drawer);
    // The temporary QFile closes at the end of the statement, before the program opens the same
    // path.
    QFile(device()).open(QIODevice::WriteOnly); // the device is there, empty
    setPrinter(device(), paper, true, drawer);
    sellAndPay();
    // Polls, since the bytes may arrive after the payment keys have returned.
    QTRY_VERIFY2(!printed().isEmpty(), qPrintable(message()));
    const QByteArray bytes = printed();
    QVERIFY(bytes.startsWith(QByteArray("\x1b\x40", 2)));
    QCOMPARE(bytes.contains(QByteArray("\x1d\x56\x01", 3)), true); // cut
    // The drawer command must be the last thing sent. Without a drawer, the next check looks for
    // its first two bytes anywhere, so a variant with other parameters is caught too.
    QCOMPARE(bytes.endsWith(QByteArray("\x1b\x70\x00\x19\xfa", 5)), drawer);
    QCOMPARE(bytes.contains(QByteArray("\x1b\x70", 2)), drawer);

    const QStringList lines = textLines(bytes);
    // The amount in words has 34 characters and the footer 38, so neither fits on a line of 32;
    // joining the lines with single spaces makes them searchable again.
    const QString all = lines.join(QLatin1Char(' ')).simplified(); // words wrap on narrow paper
    for (const char* expected :
         {"Toko Maju Jaya", "Jl. Pasar Baru 7", "J-001", "05/03/2024", "14:30", "kasir1", "Gula Pasir", "Telur Ayam",
          "17.500", "20.000", "2.500", "tujuh belas ribu lima ratus rupiah", "Barang yang dibeli tidak dapat ditukar"})
        QVERIFY2(all.contains(QLatin1String(expected), Qt::CaseInsensitive), qPrintable(expected + ("\n" + all)));
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, int(line.size()));
    // Equality checks both sides: no line runs over the paper, and at least one fills it.
    QCOMPARE(longest, width);
    QVERIFY2(message().startsWith(QStringLiteral("J-001 dibayar")), qPrintable(message()));
    QVERIFY(m_boxes.isEmpty());

    // Printing off: the next sale is saved and nothing goes to the printer.
    QFile(device()).open(QIODevice::WriteOnly | QIODevice::Truncate);
    setPrinter(device(), paper, false, drawer);
    sellAndPay();
    // That nothing was printed can only be seen by giving a late print time to show up.
    QTest::qWait(300);
    QCOMPARE(printed(), QByteArray());
    QCOMPARE(m_fx->scalar("SELECT Dibayar FROM Penjualan WHERE KodeJual = 'J-002'").toLongLong(), 20000);
}

void TstTillPrint::printerThatFailsLeavesTheSaleSavedAndReprintable_data()
{
    QTest::addColumn<QString>("printer");
    QTest::newRow("a device that is not there") << "/tidak-ada/usb/lp0";
    QTest::newRow("a network printer nobody listens on") << "127.0.0.1:1";
    QTest::newRow("a queue with a name CUPS does not give") << "queue:a b";
}

void TstTillPrint::printerThatFailsLeavesTheSaleSavedAndReprintable()
{
    QFETCH(QString, printer);
    // The settings window refuses a printer text it cannot read; one in the file is read anyway.
    if (printer.startsWith(QLatin1String("queue:")))
        m_fx->exec("INSERT INTO Pengaturan VALUES ('Printer', ?, ?)", {ThisComputer(), printer});
    else
        setPrinter(printer);
    sellAndPay();
    // Waits for the message, because a printer can fail some time after the sale is saved.
    QTRY_VERIFY2(message().contains(QStringLiteral("tidak tercetak")), qPrintable(message()));
    QVERIFY2(message().contains(QStringLiteral("F9")), qPrintable(message()));
    QVERIFY(m_boxes.isEmpty()); // no box in the cashier's way
    QCOMPARE(m_fx->rows("SELECT TotalBayar, Dibayar, Kembali, Username FROM Penjualan WHERE KodeJual = 'J-001'"),
             (QList<QVariantList>{{17500, 20000, 2500, "kasir1"}}));
    // The till has already moved on to the next sale, with the scan field focused, so a failed
    // print does not hold up the queue.
    QCOMPARE(window()->findChild<QLineEdit*>(QStringLiteral("txtKode"))->text(), QStringLiteral("J-002"));
    QCOMPARE(window()->focusWidget(), scan());

    // The printer back: F9 and Enter print the sale again.
    m_fx->exec("DELETE FROM Pengaturan WHERE Nama = 'Printer'");
    QFile(device()).open(QIODevice::WriteOnly);
    setPrinter(device());
    key(Qt::Key_F9);
    auto* reprint = ui::Windows::instance<FCetakUlang>();
    QVERIFY(reprint);
    // F9 offers the sale just made, although the till itself now shows J-002.
    QCOMPARE(reprint->txtKode->text(), QStringLiteral("J-001"));
    QTest::keyClick(reprint->txtKode, Qt::Key_Return);
    QTRY_VERIFY(!printed().isEmpty());
    QVERIFY(textLines(printed()).join('\n').contains(QStringLiteral("J-001")));
    QVERIFY(m_boxes.isEmpty());
}

void TstTillPrint::receiptSavedAsPdf()
{
    setPrinter(QString()); // no printer: a reprint says so, the PDF needs none
    sellAndPay();
    key(Qt::Key_F9);
    auto* reprint = ui::Windows::instance<FCetakUlang>();
    QVERIFY(reprint);
    QTest::keyClick(reprint->txtKode, Qt::Key_Return);
    QTRY_COMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.contains(QStringLiteral("belum diatur")), qPrintable(m_boxes[0].text));
    m_boxes.clear();

    // Opens the reprint window again and fetches its pointer anew, as the earlier one may no
    // longer be valid.
    key(Qt::Key_F9);
    reprint = ui::Windows::instance<FCetakUlang>();
    QVERIFY(reprint);
    // Given without an extension; the file is expected as struk.pdf, so the program has to add it.
    const QString pdf = m_dir->filePath(QStringLiteral("struk"));
    // Queued before F5 is pressed: the modal dialog runs its own event loop inside keyClick, and
    // only this timer can answer it there. A failed check inside the lambda leaves the lambda
    // only.
    QTimer::singleShot(0, this, [pdf] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->selectFile(pdf);
        // accept is protected in QFileDialog, so it is reached by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept"); // as the "Save" button does
    });
    QTest::keyClick(reprint->txtKode, Qt::Key_F5);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(!ui::Windows::instance<FCetakUlang>());
    QVERIFY(QFile::exists(pdf + ".pdf"));
    QProcess text;
    // The final "-" sends the text to standard output. waitForFinished also fails when the tool is
    // not installed.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf + ".pdf", QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Toko Maju Jaya", "J-001", "Gula Pasir", "17.500", "Kembali"})
        QVERIFY2(out.contains(QLatin1String(expected)), qPrintable(expected + ("\n" + out)));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf + ".pdf"});
    QVERIFY(info.waitForFinished());
    // 58 mm is 164.4 points.
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Page size: +164")),
             "the page is not 58 mm wide");
}

QTEST_MAIN(TstTillPrint)
#include "tst_tillprint.moc"
