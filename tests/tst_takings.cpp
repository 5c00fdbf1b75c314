// When and by whom each sale is saved, and the day's takings printed from it: the windows
// driven as the shop drives them, with the clock stood at known moments.

#include "Fixture.h"

#include "app/FLogin.h"
#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/SchemaUpgrade.h"
#include "reports/FLPenjualanHarian.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindow.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// The days are of March 2024, in which the 4th is a Monday; the weekday names expected in the
// report rest on that.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// The rows of a report that are records: text lines whose first cell is a row number.
QStringList recordLines(const QString& text)
{
    QStringList out;
    // A record starts with digits and a tab, as "1\tSenin\t04/03/2024"; a line such as "Total: 6
    // penjualan" does not match. Splitting at the form feed too keeps the first record of a new
    // page from sticking to the last line before it.
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+\\t"));
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\n\\f]"))))
        if (numbered.match(line).hasMatch())
            out << line;
    return out;
}

} // namespace

// init() makes the fixture but no tables, because the kind of database is what some tests vary:
// they call makeCurrent(), makeFresh() or makeHandMade() themselves before a window opens. Sales
// come in through the windows with logIn() and sell(), or by SQL where a test needs times and gaps
// of its own; openReport(), typeDate() and print() then give the report as text.
class TstTakings final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedSaleCarriesTimeAndOperator_data();
    void savedSaleCarriesTimeAndOperator();
    void windowAsLaidOutOpensOnToday();
    void reportSumsDaysAndOperators();
    void reportOfDaysWithoutSales();
    void reportOnFileWithoutDates_data();
    void reportOnFileWithoutDates();
    void reversedRangeAsksAgain();

private:
    FUtama* logIn(const QString& user);
    void sell(const QString& goods, const QString& qty);
    FLPenjualanHarian* openReport();
    void typeDate(QDateEdit* box, const QString& digits);
    QString print(FLPenjualanHarian* form);

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstTakings::initTestCase()
{
    ui::installFailureBoxes();
    // Without this, closing the last window of a test would ask the application to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Boxes are answered at once in place of the user, questions with Yes and others with OK, and
    // noted in m_boxes, so that a sale can be saved without stopping at its question.
    ui::MessageBoxService::setAnswerer([this](const ui::ShownBox& box) {
        m_boxes << box;
        return box.style == ui::BoxStyle::YesNo ? ui::BoxYes : ui::BoxOk;
    });
    // A window that ends the program would otherwise take the test run with it.
    ui::Windows::setEndProgram([] {});
}

void TstTakings::init()
{
    m_fx = std::make_unique<Fixture>();
    m_boxes.clear();
}

void TstTakings::cleanup()
{
    // Report windows are top-level widgets, so they are sought and deleted apart from the
    // program's own windows. The fixture goes last, since openReport() has put the program folder
    // inside it and the windows work on its database.
    ui::Windows::unloadAll();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reports::ReportWindow*>(w))
            delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_area.reset();
    setClockForTesting({});
    setLoggedInOperator(QString());
    reports::setProgramFolderForTesting({});
    m_fx.reset();
}

FUtama* TstTakings::logIn(const QString& user)
{
    // The password typed is the one the tests give their operators through addOperator(). The
    // result is null if the login did not lead to the main window, so callers check it.
    auto* login = ui::Windows::show<FLogin>();
    QTest::keyClicks(login->Text1, user);
    QTest::keyClicks(login->Text2, QStringLiteral("rahasia"));
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ui::Windows::instance<FUtama>();
}

// One line of the goods, saved at once, through the main window's menu.
void TstTakings::sell(const QString& goods, const QString& qty)
{
    ui::Windows::instance<FUtama>()->MenuTPenjualan->trigger();
    auto* sales = ui::Windows::instance<FPenjualan>();
    // A failed QVERIFY leaves this helper only; the test calling it goes on, with the failure
    // noted.
    QVERIFY(sales);
    auto* cmb = sales->findChild<QComboBox*>("CmbKodeBarang");
    // Chosen by keys as a user would: Home goes to the first entry, then one Down per place, none
    // for index 0. Goods not in the list give findText() -1, and the first entry stays chosen.
    QTest::keyClick(cmb, Qt::Key_Home);
    for (int i = 0; i < cmb->findText(goods); ++i)
        QTest::keyClick(cmb, Qt::Key_Down);
    QTest::keyClicks(sales->findChild<QLineEdit*>("txtQty"), qty);
    QTest::mouseClick(sales->findChild<QPushButton*>("CmdTambah"), Qt::LeftButton);
    // FPenjualan is looked up anew, so this does not rely on the pointer taken before "CmdTambah"
    // was pressed.
    QTest::mouseClick(ui::Windows::instance<FPenjualan>()->findChild<QPushButton*>("CmdSimpan"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstTakings::savedSaleCarriesTimeAndOperator_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("made by init") << "current" << true;
    QTest::newRow("made by hand, then upgraded") << "upgraded" << true;
    QTest::newRow("four tables") << "four tables" << false;
    QTest::newRow("made by hand, a Kasir column of its own") << "hand-made" << false;
}

void TstTakings::savedSaleCarriesTimeAndOperator()
{
    QFETCH(QString, file);
    QFETCH(bool, stamped);
    if (file == QLatin1String("current"))
        m_fx->makeCurrent();
    else if (file == QLatin1String("four tables"))
        m_fx->makeFresh();
    else
        m_fx->makeHandMade();
    if (file == QLatin1String("upgraded")) {
        if (m_fx->onServer())
            QSKIP("dorva-admin upgrade is for a file; a server's database is made whole by init or copy");
        QStringList added;
        QVERIFY(UpgradeFile(m_fx->path(), &added).isEmpty());
    }
    m_fx->enter();
    m_fx->addOperator("ani", "rahasia");
    m_fx->addOperator("budi", "rahasia");
    m_fx->addGoods("BRG-001", "Sabun", 250, 10);
    // Taken before the sales and compared after them: saving must not add the columns a file
    // lacks.
    const int columns = m_fx->columns("Penjualan").size();

    // Two operators sell on two days, so a time or a name kept from the first sale would show in
    // the second.
    setClockForTesting([] { return at(5, 14, 30); });
    QVERIFY(logIn("ani"));
    QCOMPARE(LoggedInOperator(), QStringLiteral("ani"));
    sell("BRG-001", "3");
    ui::Windows::instance<FUtama>()->MenuLogout->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(LoggedInOperator().isEmpty()); // nobody's name is kept after the logout
    setClockForTesting([] { return at(6, 8, 5, 9); });
    QVERIFY(logIn("budi"));
    sell("BRG-001", "1");
    QVERIFY2(m_boxes.size() == 2, qPrintable(m_boxes.value(1).text)); // the two questions, nothing else

    QCOMPARE(m_fx->columns("Penjualan").size(), columns);
    if (stamped) {
        QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar, TanggalJual, Username FROM Penjualan ORDER BY rowid"),
                 (QList<QVariantList>{{"J-001", 750, "2024-03-05 14:30:00", "ani"},
                                      {"J-002", 250, "2024-03-06 08:05:09", "budi"}}));
    } else {
        QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar FROM Penjualan ORDER BY rowid"),
                 (QList<QVariantList>{{"J-001", 750}, {"J-002", 250}}));
        // The shop's own Kasir column stays NULL: the program does not put the operator's name
        // there.
        if (file == QLatin1String("hand-made"))
            QCOMPARE(m_fx->scalar("SELECT COUNT(*) FROM Penjualan WHERE Kasir IS NOT NULL").toInt(), 0);
    }
}

FLPenjualanHarian* TstTakings::openReport()
{
    const QString from = QFINDTESTDATA(QStringLiteral("../src/reports/templates/PenjualanHarian.rpt"));
    // QFile::copy() does not overwrite, so a file already there would make it fail.
    QFile::remove(m_fx->path("PenjualanHarian.rpt"));
    if (!QFile::copy(from, m_fx->path("PenjualanHarian.rpt")))
        qFatal("no template");
    reports::setProgramFolderForTesting(m_fx->dir());
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 600);
    ui::Windows::setMdiArea(m_area.get());
    m_area->show();
    // The window takes its dates from the clock as it opens, so a test that counts on them sets
    // the clock before openReport().
    return ui::Windows::show<FLPenjualanHarian>();
}

// Digits typed into the box from its day on, as the shop types 04032024.
void TstTakings::typeDate(QDateEdit* box, const QString& digits)
{
    box->setFocus();
    // With the day section chosen, a full section passes the typing on to the next: 04032024 goes
    // in as 04, 03 and 2024.
    box->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(box, digits);
}

QString TstTakings::print(FLPenjualanHarian* form)
{
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // An empty result stands for no report. It also comes when m_boxes still holds a box from an
    // earlier step, so a test that prints twice relies on the first print showing none.
    if (!m_boxes.isEmpty() || !form->CR.window())
        return {};
    return form->CR.report()->text();
}

void TstTakings::windowAsLaidOutOpensOnToday()
{
    m_fx->makeCurrent();
    setClockForTesting([] { return at(5, 23, 59); });
    auto* form = openReport();
    QCOMPARE(form->subWindow()->windowTitle(), QStringLiteral("Laporan Penjualan Harian"));
    QCOMPARE(form->size(), QSize(ui::twips(3495), ui::twips(2070)));
    QCOMPARE(form->Label1->text(), QStringLiteral("Dari Tanggal"));
    QCOMPARE(form->Label2->text(), QStringLiteral("Sampai Tanggal"));
    QCOMPARE(form->Label1->buddy(), form->dtpDari);
    QCOMPARE(form->Label2->buddy(), form->dtpSampai);
    QCOMPARE(form->cmdCetak->text(), QStringLiteral("Cetak"));
    QCOMPARE(form->dtpDari->geometry(), QRect(120, 16, 97, 21));
    QCOMPARE(form->cmdCetak->geometry(), QRect(72, 88, 89, 33));
    QCOMPARE(form->dtpDari->date(), QDate(2024, 3, 5));
    QCOMPARE(form->dtpSampai->date(), QDate(2024, 3, 5));
    QCOMPARE(form->dtpDari->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    const QList<QWidget*> order = {form->dtpDari, form->dtpSampai, form->cmdCetak};
    QWidget* w = form->dtpDari;
    for (int i = 1; i < order.size(); ++i) {
        // The focus chain also holds widgets that take no focus and the inner parts of a date box,
        // whose parent is the box itself; both are passed over. The chain is a ring, so a wrong
        // order ends at another widget and fails the comparison.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || w->parentWidget() == order[i - 1]);
        QCOMPARE(w, order[i]);
    }
}

void TstTakings::reportSumsDaysAndOperators()
{
    m_fx->makeCurrent();
    // Three days and two operators, entered out of the order of time, with sales just
    // outside the days asked for and two sales from before dates were kept.
    const QList<QVariantList> sales = {
        {"J-001", 400, QVariant(), QVariant()},        {"J-005", 1250.5, "2024-03-05 00:00:00", "budi"},
        {"J-002", 1000, "2024-03-04 08:00:00", "ani"}, {"J-003", 2500, "2024-03-04 12:30:00", "budi"},
        {"J-009", 7777, "2024-03-07 00:00:00", "ani"}, {"J-004", 500, "2024-03-04 23:59:59", "ani"},
        {"J-000", 999, "2024-03-03 23:59:59", "ani"},  {"J-007", 300, "2024-03-06 09:00:00", "ani"},
        {"J-006", 750, "2024-03-05 17:00:00", "budi"}, {"J-008", 600, QVariant(), QVariant()},
    };
    // The edges are exact: J-004 in the last second of the 4th and J-005 in the first of the 5th
    // fall on different days, while J-000 and J-009 miss the range by one second. An invalid
    // QVariant goes in as NULL.
    for (const QVariantList& s : sales)
        m_fx->exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES (?, ?, ?, ?)", s);

    setClockForTesting([] { return at(6, 18, 0); });
    auto* form = openReport();
    // The last date is not typed and stays at 6 March, today by the clock.
    typeDate(form->dtpDari, "04032024");
    QCOMPARE(form->dtpDari->date(), QDate(2024, 3, 4));
    const QString text = print(form);
    QVERIFY2(!text.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(form->CR.window()->windowTitle(), QStringLiteral("Laporan Penjualan Harian"));
    QVERIFY(form->CR.window()->isMaximized());
    // By day: the 4th has 1000 + 2500 + 500 = 4.000, the 5th 1250,5 + 750 = 2.000,5 and the 6th
    // 300.
    QCOMPARE(recordLines(text),
             (QStringList{
                 "1\tSenin\t04/03/2024\t3\t4.000",
                 "2\tSelasa\t05/03/2024\t2\t2.000,5",
                 "3\tRabu\t06/03/2024\t1\t300",
             }));
    // The same six sales split by operator: ani 1000 + 500 + 300 = 1.800, budi 2500 + 1250,5 + 750
    // = 4.500,5, together 6.300,5. J-001 and J-008 have no date, so their 400 + 600 stand apart.
    for (const char* line :
         {"Tanggal 04/03/2024 s.d. 06/03/2024", "Total: 6 penjualan, 6.300,5", "ani: 3 penjualan, 1.800",
          "budi: 3 penjualan, 4.500,5", "tidak termasuk total di atas): 2 penjualan, 1.000"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
    QVERIFY(!text.contains("Tidak ada penjualan"));

    // One day alone: the day's takings.
    typeDate(form->dtpDari, "05032024");
    typeDate(form->dtpSampai, "05032024");
    const QString oneDay = print(form);
    QCOMPARE(recordLines(oneDay), QStringList{"1\tSelasa\t05/03/2024\t2\t2.000,5"});
    QVERIFY2(oneDay.contains("Total: 2 penjualan, 2.000,5"), qPrintable(oneDay));
    QVERIFY(oneDay.contains("budi: 2 penjualan, 2.000,5"));
    // Both sales of the 5th are budi's, and an operator without sales in the range gets no line.
    QVERIFY(!oneDay.contains("ani:"));
}

void TstTakings::reportOfDaysWithoutSales()
{
    m_fx->makeCurrent();
    m_fx->exec("INSERT INTO Penjualan (KodeJual, TotalBayar, TanggalJual, Username) VALUES ('J-001', 500, '2024-03-01 "
               "10:00:00', 'ani')");
    setClockForTesting([] { return at(5, 9, 0); });
    auto* form = openReport();
    // A range without sales still gives a report, not a box; the one sale, four days earlier, must
    // not slip in.
    const QString text = print(form);
    QVERIFY2(!text.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(recordLines(text).isEmpty());
    QVERIFY(text.contains("Tidak ada penjualan pada tanggal ini."));
    QVERIFY(text.contains("Total: 0 penjualan, 0"));
    QVERIFY(!text.contains("tanpa tanggal")); // none to count apart
}

void TstTakings::reportOnFileWithoutDates_data()
{
    QTest::addColumn<bool>("handMade");
    QTest::newRow("four tables") << false;
    QTest::newRow("made by hand") << true;
}

void TstTakings::reportOnFileWithoutDates()
{
    QFETCH(bool, handMade);
    if (handMade)
        m_fx->makeHandMade();
    else
        m_fx->makeFresh();
    m_fx->addSale("J-001", 500);
    auto* form = openReport();
    // There are no dates to sum by, so a box takes the place of the report and names the upgrade.
    QVERIFY(print(form).isEmpty());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    QVERIFY2(m_boxes[0].text.contains("tidak mencatat tanggal penjualan")
                 && m_boxes[0].text.contains("dorva-admin upgrade"),
             qPrintable(m_boxes[0].text));
    QVERIFY(!form->CR.window());
    // Asking for the report leaves the table as it was: two columns, or three with Kasir.
    QCOMPARE(m_fx->columns("Penjualan").size(), handMade ? 3 : 2);
}

void TstTakings::reversedRangeAsksAgain()
{
    m_fx->makeCurrent();
    setClockForTesting([] { return at(5, 9, 0); });
    auto* form = openReport();
    // The first date stays at 5 March, so the last, 4 March, comes before it.
    typeDate(form->dtpSampai, "04032024");
    QVERIFY(print(form).isEmpty());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::InformationOk);
    QVERIFY(!form->CR.window());
    // The focus goes back to the date just typed, ready to be corrected.
    QCOMPARE(form->focusWidget(), form->dtpSampai);
}

QTEST_MAIN(TstTakings)
#include "tst_takings.moc"
