// Returns against a saved sale, through the window as the shop takes goods back: the sale's
// code scanned off its receipt, the quantities typed, "Simpan Retur". Never more than was
// sold less what earlier returns took back; the stock goes back up, the money given back is
// its share of what the sale took; a cashier needs the owner's approval; the return receipt
// is read back from its PDF.

#include "Fixture.h"
#include "WindowTests.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "entry/Returns.h"
#include "entry/ShopSettings.h"
#include "entry/Takings.h"
#include "till/FRetur.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Drives the returns window and SaveReturn() against a database that init() rebuilds for each
// test, then checks the grid, the labels, the tables and the receipts. A window test runs in a
// fixed order: open() sets m_window, chooseSale() fills the grid, type() writes quantities into
// its rows, and a click on CmdSimpan saves. Message boxes are collected in m_boxes, so an empty
// list after a click means that nothing was refused. The operator, the clock and the current
// fixture are global state, set in init() and taken down in cleanup().
class TstReturns final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these by name: initTestCase() runs once, init() and cleanup() run around each
    // test function and again around each row of a data table.
    void initTestCase();
    void init();
    void cleanup();

    void twoItemsOfYesterdaysReceiptComeBack();
    void theReturnReceiptGoesToTheTillsPrinter();
    // Qt Test pairs this with moreThanIsLeftIsRefused() by the _data suffix; renaming only one of
    // the two breaks the link.
    void moreThanIsLeftIsRefused_data();
    void moreThanIsLeftIsRefused();
    void shareOfTheMoneyIsExactAndTheLastTakesTheRest();
    void unknownOrUnsavedSaleIsTold();
    void cashierNeedsTheOwner();
    void takingsShowSalesLessReturns();

private:
    FRetur* open();
    // Scans like a keyboard scanner does: the code's characters, then Return. The field is emptied
    // first because keyClicks() adds to the text already there, which matters when a test chooses
    // a second sale.
    void chooseSale(const QString& code)
    {
        m_window->TxtKodeJual->setText(QString());
        QTest::keyClicks(m_window->TxtKodeJual, code);
        QTest::keyClick(m_window->TxtKodeJual, Qt::Key_Return);
    }
    // Sets the cell's text directly, without opening an editor. The row must already exist, so
    // chooseSale() has to have succeeded first; item() gives null for a missing cell.
    void type(int row, const QString& qty) { m_window->GrdRetur->item(row, FRetur::ColRetur)->setText(qty); }
    double stock(const QString& code) const
    {
        return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
    }
    qlonglong returns() const { return m_fx->scalar("SELECT COUNT(*) FROM Retur").toLongLong(); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    // startWindowTests() is handed the address of this list once for the whole run, so tests clear
    // it and never replace it.
    QList<ui::ShownBox> m_boxes;
    // Not owned here: ui::Windows opens and unloads the window, and cleanup() nulls the pointer so
    // that no test reaches the previous one's window.
    FRetur* m_window = nullptr;
};

void TstReturns::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1000, 700);
}

void TstReturns::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    setLoggedInOperator("bos", Role::Owner);
    // The clock stands still on the day after the sale, so the saved return time can be compared
    // exactly and sale and return fall on different days for the takings.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0)); });
    m_fx->addGoods("BRG-001", "Sabun Mandi", 2500, 10);
    m_fx->addGoods("BRG-002", "Teh Celup", 1000, 20);
    m_fx->addGoods("BRG-003", "Gula Pasir", 10000, 5);
    // Yesterday's sale: 3 Sabun, 2 Teh, and Gula 3 for 10.000 (a price the shop gave).
    m_fx->exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES "
               "('J-001', 19500, '2024-03-05 14:30:00', 'bos')");
    // The lines add up to the sale's 19500: 7500 + 2000 + 10000. Gula took 10000 for 3 although
    // its list price is 10000 each, so money back worked out from the list price would show up as
    // wrong. These inserts leave the stock as addGoods() set it, and the tests count up from 10,
    // 20 and 5.
    m_fx->exec("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES "
               "('J-001', 'BRG-001', 3, 7500), ('J-001', 'BRG-002', 2, 2000), ('J-001', 'BRG-003', 3, 10000)");
    // A sale still open at a till: no lines of it come back.
    m_fx->exec("INSERT INTO DetailPenjualan (KodeJual, KodeBarang, Qty, Total) VALUES ('J-002', 'BRG-001', 1, 2500)");
    m_boxes.clear();
}

void TstReturns::cleanup()
{
    ui::Windows::unloadAll();
    // Deferred deletes wait for an event loop, and none runs between tests. Sending them here
    // destroys the windows while the fixture they worked on still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window = nullptr;
    setLoggedInOperator(QString());
    setClockForTesting({});
    // Goes last, after the windows are gone and the operator and clock have been put back.
    m_fx.reset();
}

FRetur* TstReturns::open()
{
    m_window = ui::Windows::show<FRetur>();
    // QVERIFY would only return from this helper and let the caller go on with a null window;
    // qFatal ends the run instead.
    if (!m_window)
        qFatal("the returns window did not open");
    return m_window;
}

void TstReturns::twoItemsOfYesterdaysReceiptComeBack()
{
    open();
    chooseSale("J-001");
    QCOMPARE(m_window->GrdRetur->rowCount(), 3);
    QCOMPARE(m_window->GrdRetur->item(0, FRetur::ColSisa)->text(), "3");
    // A third of the line's 7500 is 2500, and the label follows as soon as the cell changes.
    type(0, "1"); // one Sabun
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 2.500");
    type(1, "1"); // one Teh
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 3.500");
    // One of "3 for 10.000" has no exact share; more than was sold is no share either.
    type(2, "1");
    // 10000 / 3 is not a whole amount, so the line stays out of the sum and is named instead: 2500
    // + 1000 = 3500.
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 3.500 (belum termasuk BRG-003)");
    type(2, "4");
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 3.500 (belum termasuk BRG-003)");
    type(2, "3"); // all of it: what the sale took
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 13.500");
    // An empty cell means that the line is not coming back, so its 10000 leaves the sum and no
    // DetailRetur row is expected for it below.
    type(2, "");
    QCOMPARE(m_window->LblUang->text(), "Uang kembali Rp 3.500");
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 0);
    QCOMPARE(m_window->LblUang->text(), "Retur R-0001: uang kembali Rp 3.500");
    QCOMPARE(stock("BRG-001"), 11.0);
    QCOMPARE(stock("BRG-002"), 21.0);
    QCOMPARE(m_fx->rows("SELECT KodeRetur, KodeJual, TotalRetur, TanggalRetur, Username FROM Retur"),
             (QList<QVariantList>{{"R-0001", "J-001", 3500, "2024-03-06 10:00:00", "bos"}}));
    QCOMPARE(m_fx->rows("SELECT KodeBarang, Qty, Total FROM DetailRetur ORDER BY KodeBarang"),
             (QList<QVariantList>{{"BRG-001", 1, 2500}, {"BRG-002", 1, 1000}}));
    QCOMPARE(m_fx->scalar("SELECT Keterangan FROM Riwayat WHERE Jenis = 'retur'").toString(),
             "R-0001 dari J-001: BRG-001 x 1, BRG-002 x 1, uang kembali 3500");
    // Shown again as it is now: what earlier returns took.
    QCOMPARE(m_window->GrdRetur->item(0, FRetur::ColDiretur)->text(), "1");
    QCOMPARE(m_window->GrdRetur->item(0, FRetur::ColSisa)->text(), "2");

    // The return receipt, as a PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("retur");
    // The click on CmdPdf does not return while the file dialog is open, so the answer is queued
    // beforehand and runs inside the dialog's own event loop. The name is chosen without a suffix,
    // and the file is read back with ".pdf" added.
    QTimer::singleShot(0, this, [pdf] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(m_window->CmdPdf, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QProcess text;
    // Needs pdftotext on the path; if it cannot start, waitForFinished() returns false and the
    // test fails. The final "-" sends the text to standard output.
    text.start("pdftotext", {"-layout", pdf + ".pdf", "-"});
    QVERIFY(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"RETUR PENJUALAN", "R-0001", "J-001", "Sabun Mandi", "2.500", "UANG KEMBALI", "3.500"})
        QVERIFY2(out.contains(QLatin1String(expected)), qPrintable(expected + ("\n" + out)));
}

void TstReturns::theReturnReceiptGoesToTheTillsPrinter()
{
    // A file stands in for the till's printer: the return's receipt reaches it as ESC/POS
    // bytes, written off the window's thread, and the window tells nothing went wrong.
    QTemporaryDir dir;
    const QString device = dir.filePath("lp0");
    // Creates an empty file; the temporary QFile closes it at the end of the statement. Starting
    // from size 0 is what lets the wait below tell that something was printed.
    QFile(device).open(QIODevice::WriteOnly);
    ShopSettings settings;
    settings.shopName = QStringLiteral("Toko Maju Jaya");
    settings.printer = device;
    settings.paperWidth = 58;
    QCOMPARE(WriteShopSettings(ShopDatabase::program(), settings), QString());
    open();
    chooseSale("J-001");
    type(1, "2"); // both Teh
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QFile printed(device);
    // The bytes arrive from another thread after the click has returned, so the size is polled for
    // up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(printed.size() > 0, 5000);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    QVERIFY(bytes.startsWith("\x1b@")); // the printer made ready first
    for (const char* expected : {"Toko Maju Jaya", "RETUR PENJUALAN", "R-0001", "J-001", "Teh Celup", "2.000"})
        QVERIFY2(bytes.contains(expected), expected);
    QCOMPARE(m_window->LblPesan->text(), "Retur R-0001 dari J-001 disimpan.");
}

void TstReturns::moreThanIsLeftIsRefused_data()
{
    // An empty "second" means that "first" is itself the refused quantity. Otherwise "first" is
    // saved and "second" is refused: with 3 sold and 2 returned, 1 is left, so another 2 is too
    // many.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("told");
    QTest::newRow("more than was sold") << "4"
                                        << ""
                                        << "terjual 3, sudah diretur 0, tersisa 3";
    QTest::newRow("more than is left after an earlier return") << "2"
                                                               << "2"
                                                               << "terjual 3, sudah diretur 2, tersisa 1";
    QTest::newRow("nothing typed") << ""
                                   << ""
                                   << "Tulis jumlah";
    QTest::newRow("not a number") << "dua"
                                  << ""
                                  << "tidak bisa dipakai";
}

void TstReturns::moreThanIsLeftIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, told);
    open();
    chooseSale("J-001");
    if (!second.isEmpty()) {
        type(0, first);
        QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 0);
        type(0, second);
    } else {
        type(0, first);
    }
    // Taken after any accepted first return, so the comparison covers the refused attempt alone.
    // In the two-step row that is 1 return and a stock of 12.
    const qlonglong before = returns();
    const double stockBefore = stock("BRG-001");
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].text.contains(told), qPrintable(m_boxes[0].text));
    QCOMPARE(returns(), before);
    QCOMPARE(stock("BRG-001"), stockBefore);
}

void TstReturns::shareOfTheMoneyIsExactAndTheLastTakesTheRest()
{
    // Gula: 3 for 10.000. One of them is no exact share; all three come back for 10.000.
    const ReturnOutcome one = SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-003", 1}});
    QVERIFY2(one.problem.contains("sekaligus"), qPrintable(one.problem));
    const ReturnOutcome all = SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-003", 3}});
    QCOMPARE(all.problem, QString());
    QCOMPARE(all.moneyBack, QVariant(qlonglong(10000)));
    // Sabun comes back one by one: the shares add up to what the sale took.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-001", 1}}).moneyBack, QVariant(qlonglong(2500)));
    // All 3 sold are back by now, so a fourth is refused.
    QVERIFY(!SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-001", 1}}).problem.isEmpty());
    QCOMPARE(m_fx->scalar("SELECT SUM(Total) FROM DetailRetur WHERE KodeBarang = 'BRG-001'").toInt(), 7500);
    QCOMPARE(stock("BRG-001"), 13.0);
    // Four accepted returns, numbered without a gap: the refused Gula attempt came before R-0001
    // and used up no number.
    QCOMPARE(m_fx->rows("SELECT KodeRetur FROM Retur ORDER BY KodeRetur"),
             (QList<QVariantList>{{"R-0001"}, {"R-0002"}, {"R-0003"}, {"R-0004"}}));
}

void TstReturns::unknownOrUnsavedSaleIsTold()
{
    open();
    // J-009 appears in no table, while J-002 has a line but no Penjualan row. Both get the same
    // message and leave the grid empty.
    for (const char* code : {"J-009", "J-002"}) {
        chooseSale(code);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains("tidak ada atau belum disimpan"), qPrintable(m_boxes[0].text));
        QCOMPARE(m_window->GrdRetur->rowCount(), 0);
        m_boxes.clear();
    }
    // The refusal also holds in SaveReturn() itself, without the window's lookup in front of it.
    QVERIFY(!SaveReturn(ShopDatabase::program(), "J-002", {{"BRG-001", 1}}).problem.isEmpty());
    QCOMPARE(returns(), 0);
}

void TstReturns::cashierNeedsTheOwner()
{
    setLoggedInOperator("kasir", Role::Cashier);
    const ReturnOutcome alone = SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-002", 1}});
    QVERIFY2(alone.problem.contains("persetujuan pemilik"), qPrintable(alone.problem));
    {
        // The approval counts while this object lives, hence the inner block. The history row then
        // names the cashier as the one who did it and the owner as the one who approved.
        OwnerApproval approved("bos", "retur dari J-001");
        QCOMPARE(SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-002", 1}}).problem, QString());
    }
    QCOMPARE(m_fx->rows("SELECT Username, Penyetuju FROM Riwayat WHERE Jenis = 'retur'"),
             (QList<QVariantList>{{"kasir", "bos"}}));
    open();
    chooseSale("J-001");
    type(1, "1");
    QTest::mouseClick(m_window->CmdSimpan, Qt::LeftButton);
    // The approval no longer holds, so saving brings up the approval box as a child of the window.
    // Cancelling it must save nothing: still 1 return, and stock at 20 + 1.
    auto* box = m_window->findChild<ui::FPersetujuan*>();
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box->CmdBatal, Qt::LeftButton);
    QCOMPARE(returns(), 1);
    QCOMPARE(stock("BRG-002"), 21.0);
}

void TstReturns::takingsShowSalesLessReturns()
{
    QCOMPARE(SaveReturn(ShopDatabase::program(), "J-001", {{"BRG-001", 1}, {"BRG-002", 1}}).problem, QString());
    QString error;
    // The sale was yesterday, the return today: each day's range shows its own.
    const auto both = ReadTakings(ShopDatabase::program(), QDate(2024, 3, 5), QDate(2024, 3, 6), &error);
    QVERIFY2(both, qPrintable(error));
    // The sales total stays gross; returns are taken off only in net: 19500 - 3500 = 16000. One
    // return with two kinds of goods counts as 1.
    QCOMPARE(both->total.amount, QVariant(qlonglong(19500)));
    QCOMPARE(both->returns.sales, 1);
    QCOMPARE(both->returns.amount, QVariant(qlonglong(3500)));
    QCOMPARE(both->net, QVariant(qlonglong(16000)));
    const auto yesterday = ReadTakings(ShopDatabase::program(), QDate(2024, 3, 5), QDate(2024, 3, 5), &error);
    QVERIFY(yesterday);
    QCOMPARE(yesterday->returns.sales, 0);
    QCOMPARE(yesterday->net, QVariant(qlonglong(19500)));
    const auto today = ReadTakings(ShopDatabase::program(), QDate(2024, 3, 6), QDate(2024, 3, 6), &error);
    QVERIFY(today);
    // No sale falls on this day, so net goes below zero: 0 - 3500.
    QCOMPARE(today->net, QVariant(qlonglong(-3500)));
}

// Supplies main() with the application object the widgets need. The .moc include that follows is
// required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstReturns)
#include "tst_returns.moc"
