/*
 * Logs in through the real login form, triggers entries of the main window's menu and checks which
 * child windows open, come to the front or go away. The menu depends on what the shop's file can
 * record, so a test that needs another kind of file prepares it before logging in. init() makes a
 * plain shop and puts a recorder in place of message boxes and a counter in place of the program's
 * end, and cleanup() takes them away again after the windows are closed. Windows are looked up
 * through the shared registry in Windows, which therefore has to be emptied between tests.
 */
#include "Fixture.h"
#include "app/FLogin.h"
#include "app/FUtama.h"
#include "goods/FBarang.h"
#include "reports/FLBarang.h"
#include "reports/FLPenjualan.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace dorva;
using namespace dorva::ui;

namespace {

// deleteLater() takes effect in an event loop, and most tests here run none. Without this call
// closed windows would still exist when a test checks that they are gone, or when the shop is
// removed.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The menu as the user sees it: "name caption" per entry, submenus indented.
void describe(const QList<QAction*>& actions, const QString& indent, QStringList& out)
{
    for (QAction* a : actions) {
        // A separator is written as "-", so its place in the menu is compared too. Each level adds
        // two spaces: MenuLTBeli, inside MenuLTrans inside MenuLap, gets four.
        out << QStringLiteral("%1%2 %3").arg(indent, a->objectName(), a->isSeparator() ? "-" : a->text());
        if (a->menu())
            describe(a->menu()->actions(), indent + QStringLiteral("  "), out);
    }
}

// Searches by object name at any depth. Gives null when the menu has no such entry, so callers
// that trigger it at once must know that it is there.
QAction* entry(FUtama* main, const char* name)
{
    return main->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class TstMainWindow final : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Fixture> m_shop;
    QList<ShownBox> m_boxes;
    // How often the program was asked to end. Counted by the function set in init(), which
    // theProgramEnds() replaces.
    int m_ended = 0;

    // Gives null if the login was refused. The name and password must be those init() added, and a
    // test that changes the shop has to add them again. It also works after a logout, because the
    // login form then comes back with empty fields.
    FUtama* logIn()
    {
        FLogin* login = Windows::show<FLogin>();
        QTest::keyClicks(login->Text1, QStringLiteral("kasir"));
        QTest::keyClicks(login->Text2, QStringLiteral("rahasia"));
        QTest::mouseClick(login->Command1, Qt::LeftButton);
        return Windows::instance<FUtama>();
    }

private slots:
    void initTestCase()
    {
        installFailureBoxes();
        // Only the tests that run the event loop let the last window end the program.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        m_shop = std::make_unique<test::Fixture>();
        // A shop without purchase tables or dates of sales. layoutAndMenu() and
        // purchasesDoNothing() rely on that.
        m_shop->makeFresh();
        m_shop->addOperator(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        m_shop->enter();
        m_boxes.clear();
        m_ended = 0;
        // Answers in place of the user, so a box cannot hold up the test, and keeps the box for
        // checking. A test that expects no message checks that the list is still empty.
        MessageBoxService::setAnswerer([this](const ShownBox& box) {
            m_boxes << box;
            return BoxOk;
        });
        // Exit is counted instead of carried out, so the test goes on and can check the number.
        Windows::setEndProgram([this] { ++m_ended; });
    }

    void cleanup()
    {
        // Windows first, while the shop, the answerer and the counter are still there for whatever
        // closing them sets off. The two functions hold this object and are taken away afterwards.
        Windows::unloadAll();
        flushDeletes();
        MessageBoxService::clearAnswerer();
        Windows::setEndProgram({});
        // theProgramEnds() turns this on. It is turned off here because a failed check leaves the
        // test at once and would skip a reset at its end.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_shop.reset();
    }

    void layoutAndMenu()
    {
        FUtama* main = logIn();
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("DORVA"));
        // Tested as a bit, since the state can hold others beside it, such as active.
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QVERIFY(!main->isMdiChild());
        // Child windows are placed in the area the registry knows, so it has to be the one of this
        // main window.
        QCOMPARE(Windows::mdiArea(), main->MdiArea);
        QCOMPARE(main->MdiArea->background().color(), main->palette().color(QPalette::Dark));

        QStringList menu;
        describe(main->MenuBar->actions(), QString(), menu);
        // Compared whole, so an entry added, renamed or moved fails here. A plain shop has neither
        // the day's takings nor the entries for the till.
        const QStringList expected{
            "MenuFile File",
            "  MenuLogout Logout",
            "  MenuGaris1 -",
            "  MenuExit Exit",
            "MenuMaster Master",
            "  MenuBarang Barang",
            "MenuTraksaksi Transaksi",
            "  MenuTPembelian Pembelian",
            "  MenuTPenjualan Penjualan",
            "MenuLap Laporan",
            "  MenuLBarang Barang",
            "  MenuLTrans Transaksi",
            "    MenuLTBeli Pembelian",
            "    MenuLTJual Penjualan",
        };
        QCOMPARE(menu, expected);
        // The purchase entries are enabled as well, although on this shop they do nothing.
        for (QAction* a : main->findChildren<QAction*>())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(main->findChild<QMenu*>(QStringLiteral("MenuLTrans")), main->MenuLTrans);
    }

    // Maximised by its own doing, not only by a window manager: before it is shown it already
    // covers the screen's free area (a desktop without a window manager leaves it there).
    // Restored, its client area below the menu bar has the design size.
    void opensMaximisedOverTheFreeScreen()
    {
        // Made directly, without login or registry, so that its state can be seen before it is
        // shown.
        FUtama main;
        QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QVERIFY(!main.isVisible());
        QVERIFY(main.windowState() & Qt::WindowMaximized);
        QCOMPARE(main.geometry(), screen->availableGeometry());

        main.show();
        // The window system shows a window in its own time, so positions are compared once it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.frameGeometry(), screen->availableGeometry());
        QCOMPARE(main.MdiArea->y(), main.MenuBar->height());
        QCOMPARE(main.MdiArea->height(), main.height() - main.MenuBar->height());

        main.showNormal();
        // The area comes to 448 by 338, with the height of the menu bar on top of that. Restoring
        // may take a moment, hence the repeated comparison.
        QTRY_COMPARE(main.MdiArea->size(), QSize(6720 / 15, 5070 / 15));
        QCOMPARE(main.MdiArea->y(), main.MenuBar->height());
        QCOMPARE(main.size(), main.designSize());
    }

    void entriesOpenTheirWindowOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        // The window is named as its meta-object gives it, with the namespace.
        QTest::newRow("Master > Barang") << "MenuBarang"
                                         << "dorva::FBarang";
        QTest::newRow("Transaksi > Penjualan") << "MenuTPenjualan"
                                               << "dorva::FPenjualan";
        QTest::newRow("Laporan > Barang") << "MenuLBarang"
                                          << "dorva::FLBarang";
        QTest::newRow("Laporan > Transaksi > Penjualan") << "MenuLTJual"
                                                         << "dorva::FLPenjualan";
    }
    void entriesOpenTheirWindowOnce()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        FUtama* main = logIn();
        QAction* action = main->findChild<QAction*>(entry);
        QVERIFY(action);
        action->trigger();
        // One window after one trigger, so first() below is sure to be the window this entry
        // opened.
        QCOMPARE(main->MdiArea->subWindowList().size(), 1);
        QMdiSubWindow* sub = main->MdiArea->subWindowList().first();
        QCOMPARE(sub->widget()->metaObject()->className(), window.toLatin1());
        QVERIFY(sub->isVisible());

        // Another window in front, then the same entry again: the first comes to the front.
        QAction* other = entry == QLatin1String("MenuBarang") ? main->MenuLBarang : main->MenuBarang;
        // The other entry is Master > Barang, or Laporan > Barang when the first is the one under
        // test, so the two are never the same.
        other->trigger();
        QCOMPARE(main->MdiArea->subWindowList().size(), 2);
        QVERIFY(main->MdiArea->activeSubWindow() != sub);
        action->trigger();
        // Still two: the entry found its open window and made it active instead of opening a
        // third.
        QCOMPARE(main->MdiArea->subWindowList().size(), 2);
        QCOMPARE(main->MdiArea->activeSubWindow(), sub);
        QVERIFY(m_boxes.isEmpty());
    }

    // With neither purchase tables nor dates of sales the two entries stay silent. Once the file
    // has the dates, they answer with a box, as purchaseEntriesSayHowToAddTheirTables() checks.
    void purchasesDoNothing()
    {
        FUtama* main = logIn();
        entry(main, "MenuTPembelian")->trigger();
        entry(main, "MenuLTBeli")->trigger();
        QVERIFY(main->MdiArea->subWindowList().isEmpty());
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_ended, 0);
        QCOMPARE(Windows::instance<FUtama>(), main);
        QVERIFY(!Windows::instance<FLogin>());
    }

    void logoutClosesEverything()
    {
        FUtama* main = logIn();
        main->MenuBarang->trigger();
        main->MenuTPenjualan->trigger();
        // A QPointer turns null when its object is deleted, which shows whether the windows are
        // really gone and not merely out of the registry.
        QPointer<Form> goods = Windows::instance<FBarang>();
        QPointer<Form> sales = Windows::instance<FPenjualan>();
        QPointer<FUtama> oldMain = main;

        main->MenuLogout->trigger();
        // The registry forgets the windows at once, but their deletion may still be pending, so
        // the pointers are checked after flushDeletes().
        QVERIFY(!Windows::instance<FUtama>());
        QVERIFY(!Windows::instance<FBarang>());
        QVERIFY(!Windows::instance<FPenjualan>());
        FLogin* login = Windows::instance<FLogin>();
        QVERIFY(login);
        QVERIFY(login->isVisible());
        QVERIFY(login->Text1->text().isEmpty());
        QVERIFY(login->Text2->text().isEmpty());
        flushDeletes();
        QVERIFY(goods.isNull() && sales.isNull() && oldMain.isNull());

        // After the next login the windows open afresh in the new main window.
        FUtama* again = logIn();
        QVERIFY(again);
        again->MenuBarang->trigger();
        QCOMPARE(again->MdiArea->subWindowList().size(), 1);
        // The new goods window must sit in the new area. One still tied to the old main window
        // would fail here.
        QCOMPARE(Windows::instance<FBarang>()->subWindow()->mdiArea(), again->MdiArea);
        QVERIFY(m_boxes.isEmpty());
    }

    void exitEndsTheProgram()
    {
        FUtama* main = logIn();
        main->MenuBarang->trigger();
        main->MenuExit->trigger();
        // Exactly once, even with a child window open.
        QCOMPARE(m_ended, 1);
    }

    // Under the running program: Exit leaves the event loop with every window gone, the
    // close box of the last window ends it too, and logging out does not.
    void theProgramEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Exit") << "exit" << true;
        QTest::newRow("close box of the main window") << "close" << true;
        QTest::newRow("logout") << "logout" << false;
    }
    // Here the event loop really runs, so the ways of ending are told apart by its result: 0 when
    // the program ended, 5 when it went on and the test had to stop it.
    void theProgramEnds()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        FUtama* main = logIn();
        main->MenuBarang->trigger();
        // Takes the counter away so that Exit ends the loop for real. Otherwise exec() would not
        // return in that row.
        Windows::setEndProgram({});
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Runs as soon as the loop does. Triggered before exec(), a request to quit would have no
        // loop to end.
        QTimer::singleShot(0, main, [main, how] {
            if (how == QLatin1String("exit")) {
                main->MenuExit->trigger();
            } else if (how == QLatin1String("close")) {
                main->close(); // Qt ends the loop once the last window is gone
            } else {
                main->MenuLogout->trigger();
                // Reached only because the program goes on.
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(5); }, Qt::QueuedConnection);
            }
        });
        const int result = QApplication::exec();
        // A call still queued for the application would otherwise be delivered in a later test.
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        QCOMPARE(result, ends ? 0 : 5);
        // Closing the main window lets Qt see the last window go. Exit ends the loop without that
        // signal, and after a logout the login window is still open.
        QCOMPARE(lastClosed.size(), how == QLatin1String("close") ? 1 : 0);
        // The login window is there after a logout and in neither of the other two rows.
        QCOMPARE(bool(Windows::instance<FLogin>()), !ends);
        QVERIFY(!Windows::instance<FUtama>());
        QVERIFY(!Windows::instance<FBarang>());
    }

    // A file made by dorva-admin init now (or upgraded) also records purchases and the dates
    // of sales: its menu has the day's takings, and the purchase entries open their windows.
    void menuOfAFileThatRecordsDatesAndPurchases_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("Transaksi > Pembelian") << "MenuTPembelian"
                                               << "dorva::FPembelian";
        QTest::newRow("Laporan > Transaksi > Pembelian") << "MenuLTBeli"
                                                         << "dorva::FLPembelian";
        QTest::newRow("Laporan > Transaksi > Penjualan Harian") << "MenuLTHarian"
                                                                << "dorva::FLPenjualanHarian";
        QTest::newRow("Master > Barcode") << "MenuBarcode"
                                          << "dorva::FBarcode";
        QTest::newRow("Master > Pengaturan Toko") << "MenuPengaturan"
                                                  << "dorva::FPengaturan";
        QTest::newRow("Master > Label Harga") << "MenuLabel"
                                              << "dorva::FLabel";
        QTest::newRow("Transaksi > Retur Penjualan") << "MenuTRetur"
                                                     << "dorva::FRetur";
        QTest::newRow("Transaksi > Stok Opname") << "MenuTOpname"
                                                 << "dorva::FStokOpname";
        QTest::newRow("Laporan > Transaksi > Stok Opname") << "MenuLTOpname"
                                                           << "dorva::FLOpname";
        QTest::newRow("Laporan > Stok Menipis") << "MenuLStokMenipis"
                                                << "dorva::FStokMenipis";
        // Made now, a file is prepared for the till too.
        QTest::newRow("Transaksi > Kasir") << "MenuTKasir"
                                           << "dorva::FKasir";
        QTest::newRow("Laporan > Transaksi > Cetak Ulang Struk") << "MenuLTCetakUlang"
                                                                 << "dorva::FCetakUlang";
        // It keeps the record of what happened too.
        QTest::newRow("Laporan > Riwayat") << "MenuLRiwayat"
                                           << "dorva::FLRiwayat";
    }
    void menuOfAFileThatRecordsDatesAndPurchases()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        // Replaces the shop from init() before any window is open. The new fixture is made before
        // the old one is destroyed, and the operator has to be added again because this is another
        // shop.
        m_shop = std::make_unique<test::Fixture>();
        m_shop->makeCurrent();
        m_shop->addOperator(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        m_shop->enter();
        FUtama* main = logIn();
        QVERIFY(main);
        QStringList menu;
        describe(main->MenuLTrans->actions(), QString(), menu);
        // Both menus are compared in full for each row, whichever entry the row opens.
        QCOMPARE(menu,
                 (QStringList{"MenuLTBeli Pembelian", "MenuLTJual Penjualan", "MenuLTHarian Penjualan Harian",
                              "MenuLTCetakUlang Cetak Ulang Struk", "MenuLTOpname Stok Opname"}));
        menu.clear();
        describe(main->MenuMaster->actions(), QString(), menu);
        QCOMPARE(menu,
                 (QStringList{"MenuBarang Barang", "MenuBarcode Barcode", "MenuPengaturan Pengaturan Toko",
                              "MenuLabel Label Harga"}));
        QAction* action = main->findChild<QAction*>(entry);
        // Looked up as a pointer first: an entry missing from the menu fails here instead of
        // crashing at trigger().
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QCOMPARE(main->MdiArea->subWindowList().size(), 1);
        QCOMPARE(main->MdiArea->subWindowList().first()->widget()->metaObject()->className(), window.toLatin1());
        action->trigger(); // comes to the front, not twice
        QCOMPARE(main->MdiArea->subWindowList().size(), 1);
        QVERIFY(m_boxes.isEmpty());
    }

    // Dates of sales but no purchase tables: the purchase entries say what is missing and how
    // to add it, and open nothing.
    void purchaseEntriesSayHowToAddTheirTables()
    {
        // Done before the login, since the main window is made there and its menu follows what the
        // file has. Two columns on Penjualan are enough for the day's takings to appear.
        m_shop->execScript(QStringLiteral("ALTER TABLE Penjualan ADD COLUMN TanggalJual TEXT;"
                                          "ALTER TABLE Penjualan ADD COLUMN Username TEXT;"));
        FUtama* main = logIn();
        // The menu members stay null for entries the file does not support, so they can be tested
        // like this. Code that uses them has to allow for null.
        QVERIFY(main->MenuLTHarian);
        // Nothing of the till on a file not made ready for it.
        QVERIFY(!main->MenuBarcode && !main->MenuPengaturan && !main->MenuLabel);
        QCOMPARE(main->MenuMaster->actions().size(), 1);
        for (const char* name : {"MenuTPembelian", "MenuLTBeli"}) {
            entry(main, name)->trigger();
            // One box per entry. The list is emptied at the end of each round, so the count starts
            // from zero for the second entry too.
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].style, BoxStyle::InformationOk);
            QVERIFY2(m_boxes[0].text.contains(QStringLiteral("Pembelian"))
                         && m_boxes[0].text.contains("dorva-admin upgrade"),
                     qPrintable(m_boxes[0].text));
            m_boxes.clear();
        }
        QVERIFY(main->MdiArea->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
