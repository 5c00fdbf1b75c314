// The shop's settings window driven with the keyboard: what is typed is read back from the
// database as the receipts will read it, for this till and for another.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Computer.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "settings/FPengaturan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Each test drives the settings window on a database of its own. Input goes in as key and mouse
// events, message boxes land in m_boxes, and the outcome is checked in the file as well as on the
// screen.
class TstPengaturan final : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole class, so the tests share the MDI area while init() renews the
    // database. m_boxes is handed over by address and has to stay the same object.
    void initTestCase() { m_area = test::startWindowTests(&m_boxes, 900, 600); }
    void init();
    void cleanup();

    void laidOut();
    void typedSettingsAreSavedForTheShopAndThisTill();
    void badPrinterIsRefusedAndNothingWritten_data();
    void badPrinterIsRefusedAndNothingWritten();
    void aFileNotMadeReadyIsTold();

private:
    // A failure stops the whole run: QVERIFY returns without a value, so it cannot be used in a
    // function that returns a pointer.
    FPengaturan* open()
    {
        auto* f = ui::Windows::show<FPengaturan>();
        if (!f)
            qFatal("the settings window did not open");
        return f;
    }
    // Reads the file as the named till would, so one test can look at kasir-1 and kasir-2 without
    // changing the computer it runs as.
    ShopSettings readAs(const QString& computer)
    {
        QString error;
        const auto s = ReadShopSettings(ShopDatabase::at(m_fx->path()), computer, &error);
        if (!s)
            qFatal("settings not read: %s", qPrintable(error));
        return *s;
    }
    // Keys go where the window's focus stands.
    static QWidget* focused() { return ui::Windows::instance<FPengaturan>()->focusWidget(); }
    // The focus is looked up anew for each key, so a row of tab() and type() calls walks the real
    // tab order. A field out of order gets the wrong text, and the comparisons show it.
    static void tab() { QTest::keyClick(focused(), Qt::Key_Tab); }
    static void type(const QString& text) { QTest::keyClicks(focused(), text); }
    // Hands over the boxes so far and leaves the list empty, so the next check counts just the new
    // ones.
    QList<ui::ShownBox> takeBoxes() { return std::exchange(m_boxes, {}); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstPengaturan::init()
{
    Database::setBusyTimeoutMs(5000);
    // Set before a window opens, because the group title shows this name and the till's own
    // settings are read back under it.
    setThisComputerForTesting(QStringLiteral("kasir-1"));
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    // A failed check leaves its test early, so boxes it did not take may still be here.
    m_boxes.clear();
}

void TstPengaturan::cleanup()
{
    ui::Windows::unloadAll();
    // Carries out pending deleteLater() calls now, so no window waiting for deletion outlives the
    // fixture, which goes last.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setThisComputerForTesting(QString());
    m_fx.reset();
}

void TstPengaturan::laidOut()
{
    auto* f = open();
    QCOMPARE(f->windowTitle(), QStringLiteral("Pengaturan Toko"));
    QCOMPARE(f->FrmKasir->title(), QStringLiteral("Kasir ini (kasir-1)"));
    const QList<std::pair<QLabel*, QString>> labels = {{f->Label1, "Nama Toko"},
                                                       {f->Label2, "Alamat"},
                                                       {f->Label3, "Catatan Nota"},
                                                       {f->Label4, "Printer"},
                                                       {f->Label5, "Lebar Kertas"}};
    for (const auto& [label, caption] : labels) {
        QCOMPARE(label->text(), caption);
        // A label's shortcut key moves the focus to its buddy, so a label without one is of no use
        // from the keyboard.
        QVERIFY(label->buddy());
    }
    QVERIFY(f->LblContoh->text().contains(QStringLiteral("host:9100")) || f->LblContoh->text().contains(":9100"));
    QCOMPARE(f->ChkCetak->text(), QStringLiteral("Cetak Otomatis"));
    QCOMPARE(f->ChkLaci->text(), QStringLiteral("Buka Laci"));
    // A till never set: the defaults.
    QCOMPARE(f->CmbLebar->currentText(), QStringLiteral("58 mm"));
    QVERIFY(f->ChkCetak->isChecked());
    QVERIFY(!f->ChkLaci->isChecked());
    // The typing test depends on this: its first text goes wherever the focus stands after
    // opening.
    QCOMPARE(focused(), f->TxtNamaToko);
    QVERIFY(m_boxes.isEmpty());
}

void TstPengaturan::typedSettingsAreSavedForTheShopAndThisTill()
{
    auto* f = open();
    type(QStringLiteral("Toko Maju Jaya"));
    tab();
    type(QStringLiteral("Jl. Merdeka 17"));
    // Return starts a new line in the address, which gives the \n in the expected value.
    QTest::keyClick(f->TxtAlamat, Qt::Key_Return);
    type(QStringLiteral("Bandung"));
    tab();
    // Tab has to leave the multi-line address instead of putting a tab character into it.
    QCOMPARE(focused(), f->TxtCatatan);
    type(QStringLiteral("Terima kasih"));
    tab();
    type(QStringLiteral("192.168.1.50:9100"));
    tab();
    QCOMPARE(focused(), f->CmbLebar);
    // One step down from the default 58 mm selects 80 mm, which is saved as the number 80.
    QTest::keyClick(f->CmbLebar, Qt::Key_Down);
    tab();
    // Space flips a check box. Printing starts on and goes off, the drawer starts off and goes on,
    // so a setting that fell back to its default would be noticed.
    QTest::keyClick(f->ChkCetak, Qt::Key_Space);
    tab();
    QTest::keyClick(f->ChkLaci, Qt::Key_Space);
    tab();
    QCOMPARE(focused(), f->CmdSimpan);
    QTest::keyClick(f->CmdSimpan, Qt::Key_Space);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Pengaturan toko disimpan."));

    ShopSettings expected;
    expected.shopName = QStringLiteral("Toko Maju Jaya");
    expected.address = QStringLiteral("Jl. Merdeka 17\nBandung");
    expected.footer = QStringLiteral("Terima kasih");
    expected.printer = QStringLiteral("192.168.1.50:9100");
    expected.paperWidth = 80;
    expected.printAfterPayment = false;
    expected.openDrawer = true;
    QCOMPARE(readAs(QStringLiteral("kasir-1")), expected);
    // Another till of the shop prints the same header on its own printer (none yet).
    ShopSettings other = readAs(QStringLiteral("kasir-2"));
    QCOMPARE(other.shopName, expected.shopName);
    QCOMPARE(other.address, expected.address);
    QCOMPARE(other.printer, QString());

    // Opened again, the window shows what was saved.
    ui::Windows::unloadAll();
    // The old window has to be really gone before open(), or the fields could show what was typed
    // instead of what was read from the file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = open();
    QCOMPARE(f->TxtAlamat->toPlainText(), expected.address);
    QCOMPARE(f->TxtPrinter->text(), expected.printer);
    QCOMPARE(f->CmbLebar->currentText(), QStringLiteral("80 mm"));
    QVERIFY(!f->ChkCetak->isChecked() && f->ChkLaci->isChecked());
}

void TstPengaturan::badPrinterIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("refusal");
    // The refusal is a part of the message, matched with contains(). 91000 lies above the range
    // and 0 below it, and the first row also expects the port to be quoted as typed.
    QTest::newRow("a port past 65535") << "192.168.1.50:91000"
                                       << "port \"91000\" harus angka 1 sampai 65535";
    QTest::newRow("a port of 0") << "printer:0"
                                 << "harus angka 1 sampai 65535";
    QTest::newRow("a queue with a blank") << "queue:struk kasir"
                                          << "hanya boleh berisi huruf";
    QTest::newRow("a device not from /") << "usb/lp0"
                                         << "tidak dikenal";
}

void TstPengaturan::badPrinterIsRefusedAndNothingWritten()
{
    QFETCH(QString, printer);
    QFETCH(QString, refusal);
    auto* f = open();
    type(QStringLiteral("Toko Maju"));
    // Sent straight to the field without moving the focus, which stays in the shop name. Finding
    // it in TxtPrinter at the end therefore shows that the refusal put it there.
    QTest::keyClicks(f->TxtPrinter, printer);
    QTest::mouseClick(f->CmdSimpan, Qt::LeftButton);
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Perhatian"));
    QVERIFY2(boxes[0].text.contains(refusal), qPrintable(boxes[0].text));
    // The shop name was valid, but it is not saved either: one bad field holds back the whole
    // form.
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Pengaturan").toInt(), 0);
    // Back in the printer's field, the text as typed, for the mend.
    QCOMPARE(focused(), f->TxtPrinter);
    QCOMPARE(f->TxtPrinter->text(), printer);
}

void TstPengaturan::aFileNotMadeReadyIsTold()
{
    // Replaces the fixture from init() with one set up by makeFresh() instead of makeCurrent(),
    // before the window opens and reads its settings.
    m_fx = std::make_unique<Fixture>();
    m_fx->makeFresh();
    m_fx->enter();
    auto* f = open();
    const auto boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("dorva-admin upgrade")), qPrintable(boxes[0].text));
    // The window still opens after the message, but with saving switched off.
    QVERIFY(!f->CmdSimpan->isEnabled());
}

QTEST_MAIN(TstPengaturan)
#include "tst_pengaturan.moc"
