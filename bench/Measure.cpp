// The user's actions on one data set, through the real windows, each timed until the program
// has nothing left to do; and beside them the raw floors of the same work.

#include "Bench.h"
#include "Drive.h"
#include "Floors.h"

#include "app/FLogin.h"
#include "app/FUtama.h"
#include "common/RecordCode.h"
#include "database/ShopDatabase.h"
#include "engine/ServerSetting.h"
#include "goods/FBarang.h"
#include "records/DataSource.h"
#include "reports/CR.h"
#include "reports/FLBarang.h"
#include "reports/FLPenjualan.h"
#include "reports/Layout.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindow.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <map>

namespace dorva::bench {

bool QuickRun = false;
const QString Operator = QStringLiteral("kasir");
const QString Secret = QStringLiteral("rahasia-bench");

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

// A menu entry chosen, until the window it opens is painted.
double menuMs(QAction* entry)
{
    QElapsedTimer t;
    t.start();
    entry->trigger();
    settle();
    return sinceMs(t);
}

// Picks a code from a pick-only list without timing it (to prepare another action).
void pickQuietly(QComboBox* combo, int row)
{
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

// Opens the list, brings the item into view and clicks it, as a user does.
Timed chooseFromList(QComboBox* combo, int row)
{
    const Timed opening = timed([&] { click(combo); });
    QAbstractItemView* view = combo->view();
    if (!view->isVisible()) {
        std::fprintf(stderr, "the goods list did not open\n");
        std::exit(2);
    }
    // The user takes a moment to find the item; the list ignores a click that follows its
    // opening at once, as a double click would.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QString wanted = combo->itemText(row);
    const Timed choosing = timed([&] {
        const QModelIndex item = combo->model()->index(row, combo->modelColumn());
        view->scrollTo(item, QAbstractItemView::PositionAtCenter);
        settle();
        const QPoint at = view->visualRect(item).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    });
    if (combo->currentText() != wanted || view->isVisible()) {
        std::fprintf(stderr, "the click did not choose %s\n", wanted.toUtf8().constData());
        std::exit(2);
    }
    return plus(opening, choosing);
}

// Presses the scroll bar's handle, drags it to the middle of its groove (or a little below)
// and lets go.
Timed dragToMiddle(QScrollBar* bar, int below)
{
    // The bar's own description of itself, as QScrollBar makes it for its style.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    settle();
    const QPoint to(handle.center().x(), groove.center().y() + below);
    const Timed t = timed([&] {
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    });
    if (bar->value() < bar->maximum() / 4) {
        std::fprintf(stderr, "the scroll bar did not move\n");
        std::exit(2);
    }
    return t;
}

void closeReportWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reports::ReportWindow*>(w) && w->isVisible())
            w->close();
    settle();
}

// Waits until the report window's print or save has ended; false when it failed.
bool waitForJob(reports::ReportWindow* window)
{
    if (!window->job())
        return false;
    bool done = false;
    QEventLoop loop;
    QObject::connect(window, &reports::ReportWindow::jobFinished, &loop, [&](bool ok) {
        done = ok;
        loop.quit();
    });
    loop.exec();
    return done;
}

// The goods report's pages as the program lays them out, for the raw drawing.
PagePlan planOf(const reports::ReportLayout& layout)
{
    PagePlan plan;
    plan.paper = layout.pageLayout();
    for (int p = 0; p < layout.pageCount(); ++p)
        plan.rowsOnPage << layout.rowsOn(p);
    plan.font = layout.font(reports::PageItem::Normal);
    std::map<double, QList<double>> rows; // baseline -> the cells' x of a record's row
    const int sample = layout.pageCount() > 1 ? 1 : 0;
    for (const reports::PageItem& item : layout.layoutPage(sample))
        if (item.style == reports::PageItem::Normal)
            rows[item.baseline.y()] << item.baseline.x();
    QList<double> tops;
    for (const auto& [y, cells] : rows)
        if (cells.size() >= 5) {
            tops << y;
            if (plan.columnX.isEmpty())
                plan.columnX = cells;
        }
    plan.top = tops.value(0);
    plan.rowHeight = tops.size() > 1 ? tops[1] - tops[0] : 200;
    return plan;
}

// The code of the sale in the middle of the table: as many sales before it as after it, the
// most a list that counts its rows would count.
QString middleSaleCode(const QString& path)
{
    DataSource sales;
    sales.setDatabasePath(path);
    sales.setRecordSource(RecordSource::wholeTable(QStringLiteral("Penjualan")));
    if (sales.isEmpty())
        return {};
    sales.moveTo(sales.recordCount() / 2);
    return sales.fieldText(0);
}

// Codes of goods spread evenly over the table, the last of them the table's last record: what
// a cashier sells comes from anywhere in it, not from the start of the list.
QStringList goodsCodesAcross(const QString& path, int n)
{
    DataSource goods;
    goods.setDatabasePath(path);
    goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    const qint64 count = goods.recordCount();
    QStringList codes;
    for (int i = 1; i <= n && count > 0; ++i) {
        goods.moveTo(std::min(count - 1, count * i / n - 1));
        codes << goods.fieldText(0);
    }
    return codes;
}

// Chooses a code in a pick-only list without timing it (to prepare another action), as the
// list finds it.
void pickCodeQuietly(QComboBox* combo, const QString& code)
{
    const int row = combo->findText(code);
    if (row < 0) {
        std::fprintf(stderr, "the list has no %s\n", code.toUtf8().constData());
        std::exit(2);
    }
    pickQuietly(combo, row);
}

void measureLogin(int runs, Figures& f)
{
    QList<double> peaks;
    record(f, QStringLiteral("login"),
           medianTimed(
               runs,
               [] {
                   ui::Windows::unloadAll();
                   settle();
                   auto* login = ui::Windows::show<FLogin>();
                   settle();
                   login->Text1->setText(Operator);
                   login->Text2->setText(Secret);
                   settle();
                   // The peak of memory from here on is the password check's.
                   QFile clear(QStringLiteral("/proc/self/clear_refs"));
                   if (clear.open(QIODevice::WriteOnly))
                       clear.write("5");
               },
               [&] {
                   click(ui::Windows::instance<FLogin>()->Command1);
                   settle();
                   peaks << peakResidentMb();
               }));
    f[QStringLiteral("loginPeak")] = median(peaks);
    mainWindow();
}

void measureSales(const QString& path, int runs, Figures& f)
{
    FUtama* main = mainWindow();
    record(f, QStringLiteral("openSales"),
           medianTimed(
               runs,
               [] {
                   ui::Windows::unload<FPenjualan>();
                   settle();
               },
               [&] { main->MenuTPenjualan->trigger(); }));
    auto sales = [] { return ui::Windows::instance<FPenjualan>(); };
    QComboBox* goods = child<QComboBox>(sales(), "CmbKodeBarang");
    // The codes of the sale lines and of the choosing, from all over the table; the last of
    // them the table's last code.
    const QStringList across = goodsCodesAcross(path, 1000);

    // The list stands where an earlier line left it, anywhere in the table: opened there, a
    // code a little further on clicked.
    {
        Series choose;
        for (int i = 0; i < runs; ++i) {
            pickCodeQuietly(goods, across[across.size() * (i + 1) / (runs + 1)]);
            settle();
            choose.add(chooseFromList(goods, std::min(goods->count() - 1, goods->currentIndex() + 5)));
        }
        record(f, QStringLiteral("choose"), choose.result());
    }

    // The table's last code typed key by key into the closed list after a line was added: the
    // list is clicked (it opens) and closed again with Escape, as a user gives it the focus,
    // the keys go to what has the keyboard, and Tab leaves it for the next field.
    const QString code = across.last();
    {
        Series keys, leaving;
        double slowest = 0, mostTrips = -1;
        for (int i = 0; i < std::max(1, runs / 3); ++i) {
            // Typed as the next line of a sale: the line before it of goods from far in the
            // table (the list's window stands there), the list emptied by its "Tambah".
            pickCodeQuietly(goods, across[across.size() * 3 / 4 + i]);
            child<QLineEdit>(sales(), "txtQty")->setText(QStringLiteral("1"));
            settle();
            click(sales(), "CmdTambah");
            settle();
            if (goods->currentIndex() != -1) {
                std::fprintf(stderr, "\"Tambah\" did not empty the goods list\n");
                std::exit(2);
            }
            sales()->activateWindow();
            QApplication::setActiveWindow(sales());
            settle();
            click(goods);
            settle();
            QWidget* popup = QApplication::activePopupWidget();
            if (popup)
                QTest::keyClick(popup, Qt::Key_Escape);
            settle();
            if (QApplication::focusWidget() != goods || goods->view()->isVisible()) {
                std::fprintf(stderr, "a click and Escape did not leave the focus in the closed goods list\n");
                std::exit(2);
            }
            QTest::qWait(QApplication::keyboardInputInterval() + 50); // a fresh search
            for (const QChar c : code) {
                const Timed t = timed([&] { QTest::keyClicks(QApplication::focusWidget(), QString(c)); });
                keys.add(t);
                slowest = std::max(slowest, t.ms);
                mostTrips = std::max(mostTrips, t.trips);
            }
            if (goods->currentText() != code) {
                std::fprintf(stderr, "typing %s chose %s\n", code.toUtf8().constData(),
                             goods->currentText().toUtf8().constData());
                std::exit(2);
            }
            leaving.add(timed([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }));
            if (QApplication::focusWidget() == goods || goods->currentText() != code
                || child<QLineEdit>(sales(), "txtNama")->text().isEmpty()) {
                std::fprintf(stderr, "Tab did not leave the goods list on %s with its name shown\n",
                             code.toUtf8().constData());
                std::exit(2);
            }
        }
        // The slowest key, the longest gap of any key, the most round trips of any key.
        const Timed all = keys.result();
        record(f, QStringLiteral("typeCodeKey"), {slowest, all.gapMs, mostTrips, all.connections});
        f[QStringLiteral("typeCodeKeyMedian")] = all.ms;
        f[QStringLiteral("typeCodeFloor")] = rawIndexLookupMs(path, code, runs);
        record(f, QStringLiteral("leaveCodeList"), leaving.result());
    }

    QLineEdit* qty = child<QLineEdit>(sales(), "txtQty");
    record(f, QStringLiteral("typeQty"),
           medianTimed(
               runs,
               [&] {
                   qty->clear();
                   settle();
               },
               [&] { QTest::keyClick(qty, Qt::Key_2); }));
    record(f, QStringLiteral("tambah"),
           medianTimed(
               runs,
               [&] {
                   pickCodeQuietly(goods, across[across.size() / 2]);
                   qty->setText(QStringLiteral("1"));
                   settle();
               },
               [&] { click(sales(), "CmdTambah"); }));
    record(f, QStringLiteral("simpan"), medianTimed(runs, nullptr, [&] {
               expectBox(QStringLiteral("Yakin untuk menyimpan"), QMessageBox::Yes);
               click(sales(), "CmdSimpan");
           }));

    // A sale of a thousand lines: the first and the last "Tambah", the log it leaves, "Simpan".
    {
        QList<double> first, last;
        Timed lastLine;
        for (int line = 1; line <= 1000; ++line) {
            FPenjualan* s = sales();
            pickCodeQuietly(child<QComboBox>(s, "CmbKodeBarang"), across[line % across.size()]);
            child<QLineEdit>(s, "txtQty")->setText(QStringLiteral("1"));
            if (line == 1 || line == 1000) {
                settle();
                const Timed t = timed([&] { click(s, "CmdTambah"); });
                (line == 1 ? first : last) << t.ms;
                if (line == 1000)
                    lastLine = t;
            } else {
                click(s, "CmdTambah");
                if (line % 50 == 0)
                    settle();
            }
        }
        f[QStringLiteral("tambahLine1")] = median(first);
        record(f, QStringLiteral("tambahLine1000"), lastLine);
        f[QStringLiteral("tambahLine1000")] = median(last);
        if (!ShopDatabase::at(path).onServer())
            f[QStringLiteral("wal1000")] = QFileInfo(path + QStringLiteral("-wal")).size() / (1024.0 * 1024.0);
        expectBox(QStringLiteral("Yakin untuk menyimpan"), QMessageBox::Yes);
        record(f, QStringLiteral("simpan1000"), timed([&] { click(sales(), "CmdSimpan"); }));
    }

    // The sale code proposal alone, as the sales window makes it.
    {
        DataSource saleList;
        saleList.setDatabasePath(path);
        saleList.setRecordSource(RecordSource::wholeTable(QStringLiteral("Penjualan")));
        record(f, QStringLiteral("proposal"), medianTimed(runs, nullptr, [&] {
                   saleList.refresh();
                   QString lastCode;
                   const bool empty = saleList.isEmpty();
                   if (!empty) {
                       saleList.moveLast();
                       lastCode = saleList.fieldText(0);
                   }
                   ProposeRecordCode(saleCodeScheme(), empty ? nullptr : &lastCode,
                                     [&](const QString& c) { return saleList.contains(0, c); });
               }));
    }

    // The database work of one sale line through the data sources, and the same raw.
    {
        DataSource goodsSource, lines;
        goodsSource.setDatabasePath(path);
        lines.setDatabasePath(path);
        goodsSource.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
        lines.setRecordSource(RecordSource::where(QStringLiteral("DetailPenjualan"), QStringLiteral("KodeJual"),
                                                  QStringLiteral("J-BENCH")));
        goodsSource.findFirst(0, QStringLiteral("BRG-500"), Comparison::Exact);
        lines.refresh();
        f[QStringLiteral("tambahDb")] = medianMs(runs, nullptr, [&] {
            WriteTransaction tx(lines);
            lines.addNew();
            lines.setField(0, QStringLiteral("J-BENCH"));
            lines.setField(1, QStringLiteral("BRG-500"));
            lines.setField(2, 1);
            lines.setField(3, 100);
            if (!(lines.update() && goodsSource.subtractFromField(3, 1) && tx.commit()))
                std::fprintf(stderr, "line write failed\n");
        });
    }
    f[QStringLiteral("tambahRaw")] = rawLineWriteMs(path, runs);
}

// A code that is not there, typed in small letters: the slowest search there is without an
// index over the codes in capitals.
void searchNotThere(FBarang* goods)
{
    goods->TxtCari->setText(QStringLiteral("brg-xyz"));
    settle();
    expectBox(QStringLiteral("Data Tidak Ditemukan"), QMessageBox::Ok);
    click(goods, "CmdCari");
}

void measureGoods(const QString& path, int runs, Figures& f)
{
    FUtama* main = mainWindow();
    record(f, QStringLiteral("openGoods"),
           medianTimed(
               runs,
               [] {
                   ui::Windows::unload<FBarang>();
                   settle();
               },
               [&] { main->MenuBarang->trigger(); }));
    auto* goods = ui::Windows::instance<FBarang>();
    const qint64 rows = goods->DataGrid1->model()->rowCount();
    f[QStringLiteral("gridFloor")] = gridFirstPaintMs(rows, runs);

    // The search field takes seven characters, so the last of a hundred thousand codes cannot
    // be typed; a code that is not there walks the whole table, the slowest search there is.
    record(f, QStringLiteral("search"), medianTimed(runs, nullptr, [&] { searchNotThere(goods); }));
    f[QStringLiteral("searchFloor")] = rawCapitalsProbeMs(path, runs);
    f[QStringLiteral("scanFloor")] = rawCaseBlindScanMs(path, runs);
    {
        Series times;
        for (int i = 0; i < runs; ++i)
            for (const char* button : {"CmdFirst", "CmdNext", "CmdLast", "CmdPrior"})
                times.add(clickTimed(goods, button));
        record(f, QStringLiteral("navigation"), times.result());
    }
    {
        Series times;
        for (int i = 0; i < runs; ++i) {
            clickMs(goods, "CmdFirst");
            // Each time to rows not read before.
            times.add(dragToMiddle(goods->DataGrid1->verticalScrollBar(), 2 * i));
        }
        record(f, QStringLiteral("drag"), times.result());
        f[QStringLiteral("keysetFloor")] = rawKeysetPageMs(path, runs);
    }
    {
        Series times;
        for (int i = 0; i < runs; ++i) {
            const Timed adding = clickTimed(goods, "CmdTambah");
            goods->TxtNama->setText(QStringLiteral("Barang baru"));
            goods->TxtHarga->setText(QStringLiteral("1500"));
            goods->txtStok->setText(QStringLiteral("10"));
            settle();
            times.add(plus(adding, clickTimed(goods, "CmdTambah")));
        }
        record(f, QStringLiteral("goodsAdd"), times.result());
    }

    // After one change and after one deletion, the search walks a snapshot that holds this
    // window's own writes.
    clickMs(goods, "CmdFirst");
    clickMs(goods, "CmdUbah");
    goods->TxtNama->setText(QStringLiteral("Nama diubah"));
    settle();
    clickMs(goods, "CmdUbah");
    record(f, QStringLiteral("searchAfterUbah"), medianTimed(runs, nullptr, [&] { searchNotThere(goods); }));
    // "Hapus" of the second record, answered Yes, until the grid shows the one after it.
    record(f, QStringLiteral("hapus"),
           medianTimed(
               runs,
               [&] {
                   clickMs(goods, "CmdFirst");
                   clickMs(goods, "CmdNext");
               },
               [&] {
                   expectBox(QStringLiteral("Yakin Untuk Menghapus"), QMessageBox::Yes);
                   click(goods, "CmdHapus");
               }));
    record(f, QStringLiteral("searchAfterHapus"), medianTimed(runs, nullptr, [&] { searchNotThere(goods); }));
}

void measureReports(const QString& work, const QString& path, int runs, Figures& f)
{
    FUtama* main = mainWindow();
    const QString typed = middleSaleCode(path);
    record(f, QStringLiteral("openSaleReport"),
           medianTimed(
               runs,
               [] {
                   ui::Windows::unload<FLPenjualan>();
                   settle();
               },
               [&] { main->MenuLTJual->trigger(); }));

    // A sale from the middle typed in, as the first "Cetak" after the window opened: the field is
    // clicked, the code typed, and "Cetak" clicked, which takes the focus from the field.
    {
        QList<double> times;
        double gap = 0, trips = -1, connections = -1;
        for (int i = 0; i < runs; ++i) {
            ui::Windows::unload<FLPenjualan>();
            settle();
            menuMs(main->MenuLTJual);
            auto* form = ui::Windows::instance<FLPenjualan>();
            typeIntoField(form->cmbKode->lineEdit(), typed);
            const Timed t = timed([&] { click(form, "cmdCetak"); });
            times << t.ms;
            gap = std::max(gap, t.gapMs);
            trips = std::max(trips, t.trips);
            connections = std::max(connections, t.connections);
            if (!form->CR.window() || !form->CR.selectionFormula().contains(typed)) {
                std::fprintf(stderr, "the sale report of %s did not open\n", typed.toUtf8().constData());
                std::exit(2);
            }
            closeReportWindows();
        }
        f[QStringLiteral("cetakAfterOpen")] = median(times);
        f[QStringLiteral("cetakAfterOpenGap")] = gap;
        if (trips >= 0) {
            f[QStringLiteral("cetakAfterOpenTrips")] = trips;
            f[QStringLiteral("cetakAfterOpenConnections")] = connections;
        }
    }
    // The sale report itself, of a code picked from the list.
    {
        auto* form = ui::Windows::instance<FLPenjualan>();
        record(f, QStringLiteral("saleReport"),
               medianTimed(
                   runs,
                   [&] {
                       closeReportWindows();
                       form->cmbKode->setCurrentIndex(form->cmbKode->findText(typed));
                       settle();
                   },
                   [&] { click(form, "cmdCetak"); }));
        closeReportWindows();
    }

    record(f, QStringLiteral("openGoodsReport"),
           medianTimed(
               runs,
               [] {
                   ui::Windows::unload<FLBarang>();
                   settle();
               },
               [&] { main->MenuLBarang->trigger(); }));
    auto* goodsReport = ui::Windows::instance<FLBarang>();
    record(f, QStringLiteral("goodsReport"),
           medianTimed(
               runs, [] { closeReportWindows(); }, [&] { click(goodsReport, "cmdCetak"); }));
    reports::ReportWindow* window = goodsReport->CR.window();
    const PagePlan plan = planOf(window->report()->layout());
    const int pages = window->report()->pageCount();

    if (QuickRun) {
        closeReportWindows();
        return;
    }
    // Every page with "next" (on the largest set, the first two thousand pages).
    {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("tbLaporan"));
        QWidget* next = bar->widgetForAction(window->cmdNext);
        const int paged = std::min(pages, 2000);
        QList<double> times;
        QElapsedTimer total;
        total.start();
        for (int p = 1; p < paged; ++p) {
            QElapsedTimer t;
            t.start();
            click(next);
            settle();
            times << sinceMs(t);
        }
        f[QStringLiteral("pagingTotal")] = sinceMs(total);
        f[QStringLiteral("pagingSlowest")] = maximum(times);
        f[QStringLiteral("pagingPages")] = paged;
        auto* view = window->findChild<reports::PageView*>();
        f[QStringLiteral("pagingFloor")] = rawPagesMs(path, plan, view->size(), view->scale(), paged);
        if (window->currentPage() != paged - 1) {
            std::fprintf(stderr, "paging stopped at page %d\n", window->currentPage() + 1);
            std::exit(2);
        }
    }
    f[QStringLiteral("pages")] = pages;

    // "Simpan PDF...": the file dialog answered, then the whole file written in the background.
    // Short reports are written several times, long ones once; each time beside its floor, so
    // both meet the machine as it is then.
    const int wholeRuns = pages < 200 ? std::max(runs, 9) : 1;
    QList<double> floors;
    {
        QList<double> times, gapsSeen, dialogs;
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("tbLaporan"));
        for (int i = 0; i < wholeRuns; ++i) {
            const QString pdf = QDir(work).filePath(QStringLiteral("barang-%1.pdf").arg(i));
            QFile::remove(pdf);
            expectSaveFile(pdf);
            QElapsedTimer t;
            t.start();
            click(bar->widgetForAction(window->cmdPdf));
            // The file is chosen and the job has started: from here the work is the program's.
            dialogs << sinceMs(t);
            t.restart();
            std::optional<GapWatch> gaps;
            gaps.emplace();
            const bool done = waitForJob(window);
            times << sinceMs(t);
            gapsSeen << gaps->longestMs();
            gaps.reset();
            if (!done || QFileInfo(pdf).size() < 1000) {
                std::fprintf(stderr, "the PDF was not written\n");
                std::exit(2);
            }
            settle();
            floors << rawPdfMs(path, plan, QDir(work).filePath(QStringLiteral("raw.pdf")));
        }
        f[QStringLiteral("pdf")] = median(times);
        f[QStringLiteral("pdfGap")] = maximum(gapsSeen);
        f[QStringLiteral("pdfDialog")] = median(dialogs);
    }
    // Printing every page, to a PDF printer standing in for the shop's.
    {
        QList<double> times, gapsSeen;
        for (int i = 0; i < wholeRuns; ++i) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QDir(work).filePath(QStringLiteral("cetak.pdf")));
            QElapsedTimer t;
            t.start();
            window->printTo(std::move(printer));
            std::optional<GapWatch> gaps;
            gaps.emplace();
            const bool done = waitForJob(window);
            times << sinceMs(t);
            gapsSeen << gaps->longestMs();
            gaps.reset();
            if (!done) {
                std::fprintf(stderr, "the report was not printed\n");
                std::exit(2);
            }
            settle();
            if (wholeRuns > 1)
                floors << rawPdfMs(path, plan, QDir(work).filePath(QStringLiteral("raw.pdf")));
        }
        f[QStringLiteral("print")] = median(times);
        f[QStringLiteral("printGap")] = maximum(gapsSeen);
    }
    f[QStringLiteral("pdfFloor")] = median(floors);
    closeReportWindows();
}

} // namespace

void measureSet(const QString& dataSet, const QString& work, const QString& set, int runs, Figures& f)
{
    Q_UNUSED(set);
    const QString path = QDir(work).filePath(QStringLiteral("DORVA.mdb"));
    // The first times, each in a fresh process on a copy just made.
    const QString typed = middleSaleCode(dataSet);
    for (const QString& what : {QStringLiteral("FPenjualan"), QStringLiteral("FBarang"), QStringLiteral("FLBarang"),
                                QStringLiteral("FLPenjualan"), QStringLiteral("Cetak")})
        record(f, QStringLiteral("first") + what, firstTime(what, dataSet, work, typed));
    const QString scanned = goodsCodeToScan(dataSet);
    for (const QString& what : {QStringLiteral("FKasir"), QStringLiteral("Scan")})
        record(f, QStringLiteral("first") + what, firstTime(what, dataSet, work, scanned));

    QDir::setCurrent(work);
    // The shop the program serves, named once, as the program names it at start-up.
    ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
    reports::setProgramFolderForTesting(work);
    measureLogin(runs, f);
    measureSales(path, runs, f);
    measureGoods(path, runs, f);
    measureReports(work, path, runs, f);
    measureTill(path, work, runs, f);

    // Every window open at once.
    FUtama* main = mainWindow();
    for (QAction* entry : {main->MenuTPenjualan, main->MenuBarang, main->MenuLBarang, main->MenuLTJual})
        menuMs(entry);
    f[QStringLiteral("memory")] = residentMb();
    ui::Windows::unloadAll();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    settle();
}

} // namespace dorva::bench
