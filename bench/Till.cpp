// The till window (Kasir) as a cashier meets it: codes and barcodes sent key by key as a
// scanner sends them, through the window system to whatever control has the focus, each
// timed until the line and the amount payable are painted; the payment (F12, the cash typed,
// Enter) until the next sale stands ready and its receipt is at the printer (a file standing
// in for it), and the receipt saved as a PDF; beside each the longest the window went without
// taking an event.

#include "Bench.h"
#include "Drive.h"

#include "app/FUtama.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "records/DataSource.h"
#include "reports/EscPos.h"
#include "sales/FPenjualan.h"
#include "till/FBayar.h"
#include "till/FKasir.h"
#include "till/TillPrint.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QThread>
#include <QWindow>
#include <QtTest>

namespace dorva::bench {

namespace {

FUtama* mainWindow()
{
    auto* main = ui::Windows::instance<FUtama>();
    if (!main) {
        std::fprintf(stderr, "the main window is not open\n");
        std::exit(2);
    }
    return main;
}

// The control that has the keyboard must be this one, as the cashier expects it to be.
void expectFocus(QWidget* control, const char* when)
{
    QWidget* has = QApplication::focusWidget();
    if (has != control) {
        std::fprintf(stderr, "%s: the keys go to %s, not to %s\n", when,
                     has ? has->objectName().toUtf8().constData() : "no control",
                     control->objectName().toUtf8().constData());
        std::exit(2);
    }
}

// One key as a keyboard or a scanner sends it: to the window that has the keyboard, and
// there to the control with the focus, handled at once.
void sendKey(Qt::Key key)
{
    QWindow* w = QGuiApplication::focusWindow();
    if (!w) {
        std::fprintf(stderr, "no window has the keyboard\n");
        std::exit(2);
    }
    QTest::keyClick(w, key);
    QCoreApplication::processEvents();
}

void sendText(const QString& text)
{
    for (const QChar c : text) {
        QWindow* w = QGuiApplication::focusWindow();
        if (!w) {
            std::fprintf(stderr, "no window has the keyboard\n");
            std::exit(2);
        }
        QTest::keyClick(w, c.toLatin1());
        QCoreApplication::processEvents();
    }
}

struct TillTimed {
    double ms = 0;
    double freeze = 0; // the longest the window's thread took no event meanwhile
};

// The keys, then Enter (or the key given), until a pass of the event loop finds nothing left
// to do: the grid and the amount payable painted.
TillTimed scanMs(const QString& keys, Qt::Key last = Qt::Key_Return)
{
    GapWatch gaps;
    QElapsedTimer t;
    t.start();
    sendText(keys);
    sendKey(last);
    settle();
    return {sinceMs(t), gaps.longestMs()};
}

struct Till {
    FKasir* window = nullptr;
    QLineEdit* scan = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* total = nullptr;
    QTableView* grid = nullptr;
    QListWidget* names = nullptr;

    int rows() const { return grid->model() ? grid->model()->rowCount() : 0; }
    // The quantity the grid shows on the line of this goods; 0 when there is none.
    qlonglong shownQty(const QString& goods) const
    {
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; m && r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == goods)
                return m->index(r, 2).data().toString().toLongLong();
        return 0;
    }
};

Till tillShown()
{
    Till t;
    t.window = ui::Windows::instance<FKasir>();
    if (!t.window) {
        std::fprintf(stderr, "the till window did not open\n");
        std::exit(2);
    }
    t.scan = child<QLineEdit>(t.window, "txtScan");
    t.code = child<QLineEdit>(t.window, "txtKode");
    t.total = child<QLineEdit>(t.window, "txtTotalBayar");
    t.grid = child<QTableView>(t.window, "GRID");
    t.names = child<QListWidget>(t.window, "lstCari");
    return t;
}

double openTillMs(FUtama* main)
{
    QElapsedTimer t;
    t.start();
    main->MenuTKasir->trigger();
    settle();
    const double ms = sinceMs(t);
    expectFocus(tillShown().scan, "the till just opened");
    return ms;
}

// The main window has the keyboard, as after the login.
void activate(FUtama* main)
{
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main)) {
        std::fprintf(stderr, "the main window did not become active\n");
        std::exit(2);
    }
}

// A scan of one goods, checked: the field emptied for the next scan and the goods' line
// showing that much more.
TillTimed scanChecked(const Till& till, const QString& typed, const QString& goods, qlonglong qty = 1)
{
    expectFocus(till.scan, "before a scan");
    const qlonglong before = till.shownQty(goods);
    const TillTimed t = scanMs(typed);
    if (!till.scan->text().isEmpty() || till.shownQty(goods) != before + qty) {
        std::fprintf(stderr, "the scan of %s did not show its line (field \"%s\", quantity %lld, was %lld)\n",
                     typed.toUtf8().constData(), till.scan->text().toUtf8().constData(), till.shownQty(goods), before);
        std::exit(2);
    }
    expectFocus(till.scan, "after a scan");
    return t;
}

// The goods the runs scan: spread over the whole list, by code, by barcode and by name.
struct Goods {
    QString code, name, barcode;
};

QList<Goods> goodsToScan(const QString& path, int count)
{
    DataSource source;
    source.setDatabasePath(path);
    source.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    const qint64 n = source.recordCount();
    QList<Goods> goods;
    for (int i = 0; i < count && n > 0; ++i) {
        const qint64 at = (n - 1) * (i + 1) / (count + 1);
        goods << Goods{source.valueAt(at, 0).toString(), source.valueAt(at, 1).toString(),
                       source.valueAt(at, 4).toString()};
        if (goods.last().barcode.isEmpty()) {
            std::fprintf(stderr, "the goods %s have no barcode: make the data set again\n",
                         goods.last().code.toUtf8().constData());
            std::exit(2);
        }
    }
    return goods;
}

// The shop's settings for the run: this till prints after each payment on a 58 mm printer, a
// file standing in for it (a device that takes the receipt's ESC/POS bytes).
void printOnFile(const QString& printer)
{
    QFile(printer).open(QIODevice::WriteOnly | QIODevice::Truncate);
    ShopSettings s;
    s.shopName = QStringLiteral("Toko Sumber Rejeki");
    s.address = QStringLiteral("Jl. Pasar Baru 12\nBandung");
    s.footer = QStringLiteral("Terima kasih atas kunjungan Anda");
    s.printer = printer;
    s.paperWidth = 58;
    s.printAfterPayment = true;
    if (const QString error = WriteShopSettings(ShopDatabase::program(), s); !error.isEmpty()) {
        std::fprintf(stderr, "the till's settings: %s\n", error.toUtf8().constData());
        std::exit(2);
    }
}

// Whether the printer's file has grown past from and ends with a receipt's cut.
bool receiptPrinted(const QString& printer, qint64 from)
{
    QFile f(printer);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= from)
        return false;
    f.seek(f.size() - reports::escpos::PartialCut.size());
    return f.read(reports::escpos::PartialCut.size()) == reports::escpos::PartialCut;
}

struct Payment {
    TillTimed all; // F12 until the receipt is at the printer
    double box = 0; // F12 until the payment box is painted
    double saved = 0; // the cash typed and Enter, until the next sale stands ready
    double printed = 0; // from then until the receipt's last byte is at the printer
};

// F12, the cash the customer hands over typed (the amount payable rounded up to a thousand),
// Enter: the sale saved, the next one ready, its receipt printed in the background.
Payment pay(const Till& till, const QString& printer)
{
    expectFocus(till.scan, "before the payment");
    const QString code = till.code->text();
    QString payable = till.total->text();
    payable.remove(QLatin1Char('.'));
    const qlonglong cash = (payable.toLongLong() + 999) / 1000 * 1000;
    const qint64 printedBefore = QFileInfo(printer).size();
    Payment p;
    GapWatch gaps;
    QElapsedTimer t;
    t.start();
    sendKey(Qt::Key_F12);
    settle();
    p.box = sinceMs(t);
    auto* box = till.window->findChild<FBayar*>();
    if (!box || !box->isVisible()) {
        std::fprintf(stderr, "F12 did not show the payment box\n");
        std::exit(2);
    }
    expectFocus(box->txtDibayar, "the payment box");
    sendText(QString::number(cash));
    sendKey(Qt::Key_Return);
    settle();
    // The box gone, the desktop gives the keyboard back to the window beneath it, as a window
    // manager does (the offscreen screen leaves no window active).
    if (!QGuiApplication::focusWindow()) {
        till.window->window()->activateWindow();
        settle();
    }
    p.saved = sinceMs(t) - p.box;
    if (till.code->text() == code || till.rows() != 0) {
        std::fprintf(stderr, "the payment of %s did not bring the next sale\n", code.toUtf8().constData());
        std::exit(2);
    }
    expectFocus(till.scan, "after the payment");
    const double ready = sinceMs(t);
    QElapsedTimer limit;
    limit.start();
    while (!receiptPrinted(printer, printedBefore)) {
        if (limit.elapsed() > 10000) {
            std::fprintf(stderr, "the receipt of %s did not reach the printer: %s\n", code.toUtf8().constData(),
                         child<QLabel>(till.window, "lblPesan")->text().toUtf8().constData());
            std::exit(2);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    p.printed = sinceMs(t) - ready;
    settle();
    p.all = {ready + p.printed, gaps.longestMs()};
    return p;
}

} // namespace

void measureTill(const QString& path, const QString& work, int runs, Figures& f)
{
    FUtama* main = mainWindow();
    // The sales window and the till are never open together.
    ui::Windows::unload<FPenjualan>();
    settle();
    activate(main);
    f[QStringLiteral("openTill")] = medianMs(
        runs,
        [] {
            ui::Windows::unload<FKasir>();
            settle();
        },
        [&] { openTillMs(main); });
    const Till till = tillShown();
    const QString printer = QDir(work).filePath(QStringLiteral("printer-nota"));
    printOnFile(printer);

    // Each run a customer: three goods scanned first, then the timed scans (a code, a
    // barcode, goods already on the sale, a name), then the payment.
    const QList<Goods> goods = goodsToScan(path, 8 * runs);
    QList<double> code, codeFreeze, barcode, barcodeFreeze, again, againFreeze, names, namesFreeze, payAll, payFreeze,
        payBox, paySaved, payPrinted, pdf;
    for (int run = 0; run < runs; ++run) {
        const Goods* g = &goods[8 * run];
        for (int i = 0; i < 3; ++i)
            scanChecked(till, g[i].code, g[i].code);
        TillTimed t = scanChecked(till, g[3].code, g[3].code);
        code << t.ms;
        codeFreeze << t.freeze;
        t = scanChecked(till, g[4].barcode, g[4].code);
        barcode << t.ms;
        barcodeFreeze << t.freeze;
        t = scanChecked(till, g[1].barcode, g[1].code);
        again << t.ms;
        againFreeze << t.freeze;
        // The start of a name typed, Enter: neither a code nor a barcode, the list of the
        // names that begin so shown; Enter again sells the first.
        const QString start = g[5].name.left(g[5].name.size() - 1).toLower();
        t = scanMs(start);
        if (!till.names->isVisible() || till.names->count() == 0) {
            std::fprintf(stderr, "typing \"%s\" showed no list of names\n", start.toUtf8().constData());
            std::exit(2);
        }
        expectFocus(till.scan, "the list of names");
        names << t.ms;
        namesFreeze << t.freeze;
        const int rowsBefore = till.rows();
        scanMs({});
        if (till.names->isVisible() || till.rows() != rowsBefore + 1) {
            std::fprintf(stderr, "Enter in the list of names sold nothing\n");
            std::exit(2);
        }
        const QString paid = till.code->text();
        const Payment p = pay(till, printer);
        payAll << p.all.ms;
        payFreeze << p.all.freeze;
        payBox << p.box;
        paySaved << p.saved;
        payPrinted << p.printed;
        // The paid sale's receipt saved as a PDF, as the reprint window's F5 does.
        QElapsedTimer clock;
        clock.start();
        if (!saveReceiptPdf(paid, QDir(work).filePath(QStringLiteral("struk-%1.pdf").arg(run)))) {
            std::fprintf(stderr, "the receipt of %s was not saved as a PDF\n", paid.toUtf8().constData());
            std::exit(2);
        }
        pdf << sinceMs(clock);
    }
    f[QStringLiteral("scanCode")] = median(code);
    f[QStringLiteral("scanCodeFreeze")] = maximum(codeFreeze);
    f[QStringLiteral("scanBarcode")] = median(barcode);
    f[QStringLiteral("scanBarcodeFreeze")] = maximum(barcodeFreeze);
    f[QStringLiteral("scanAgain")] = median(again);
    f[QStringLiteral("scanAgainFreeze")] = maximum(againFreeze);
    f[QStringLiteral("scanName")] = median(names);
    f[QStringLiteral("scanNameFreeze")] = maximum(namesFreeze);
    f[QStringLiteral("pay")] = median(payAll);
    f[QStringLiteral("payFreeze")] = maximum(payFreeze);
    f[QStringLiteral("payBox")] = median(payBox);
    f[QStringLiteral("paySaved")] = median(paySaved);
    f[QStringLiteral("payPrinted")] = median(payPrinted);
    f[QStringLiteral("receiptPdf")] = median(pdf);
    ui::Windows::unload<FKasir>();
    settle();
}

QString goodsCodeToScan(const QString& path)
{
    return goodsToScan(path, 1).value(0).code;
}

double firstTillMs(FUtama* main, bool scan, const QString& code)
{
    activate(main);
    if (!scan)
        return openTillMs(main);
    openTillMs(main);
    const Till till = tillShown();
    return scanChecked(till, code, code).ms;
}

} // namespace dorva::bench
