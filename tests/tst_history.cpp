// The owner's report of the record of what happened (Laporan > Riwayat): one day's rows in
// the order they were written, all or one operator's, all or one kind; refused to a cashier
// on the menu, in the window and in the reading itself.

#include "Fixture.h"
#include "WindowTests.h"
#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Session.h"
#include "database/ShopDatabase.h"
#include "entry/HistoryRead.h"
#include "reports/FLRiwayat.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "ui/Windows.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// The records of a report: text lines whose first cell is a row number, the number left off.
QStringList recordLines(const QString& text)
{
    QStringList out;
    // The leading digits and tab mark a record, so headings and the criteria line are passed over.
    // A form feed ends a line as well as a newline does, or a record that starts a page would stay
    // joined to the text before it.
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+\\t"));
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\n\\f]"))))
        if (numbered.match(line).hasMatch())
            out << line.section(QLatin1Char('\t'), 1).trimmed();
    // For example "1", tab, "08:00:00", tab, "login" loses its first cell and begins at the time.
    // The trimming also drops tabs at the end, so a row with an empty last cell compares equal to
    // an expected row that stops earlier.
    return out;
}

} // namespace

// Each test gets a new database, template folder, clock and owner login from init, drives the
// report through its window, and compares the printed text. Message boxes collect in m_boxes, and
// a test must take those it expects before the next step that looks at them.
class TstHistory final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneDayFilteredAsChosen_data();
    void oneDayFilteredAsChosen();
    void cashierIsRefused();

private:
    // Never returns null: a window that fails to open ends the whole run, so callers use the
    // pointer unchecked.
    FLRiwayat* openReport();
    // "Cetak": the report's text, or empty when no report window opened.
    QString print(FLRiwayat* form);
    // Hands over the texts and leaves the list empty, so the next comparison sees only boxes shown
    // after this call. The list object itself stays where it is, which matters because its address
    // was given away in initTestCase.
    QStringList takeBoxes()
    {
        QStringList texts;
        for (const ui::ShownBox& b : std::exchange(m_boxes, {}))
            texts << b.text;
        return texts;
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
};

void TstHistory::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1100, 760);
}

void TstHistory::init()
{
    // The fixture must be current and entered before operators and rows are added, since all of
    // them go into its database.
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_fx->addOperator("bos", QStringLiteral("x"), "pemilik");
    m_fx->addOperator("kasir", QStringLiteral("x"), "kasir");
    // Two days of a shop, written out of order of time the way two tills may.
    const QList<QVariantList> rows = {
        {"2024-03-04 17:00:00", "login", "bos", QVariant(), "KANTOR", QVariant()},
        {"2024-03-05 08:00:00", "login", "kasir", QVariant(), "KASIR-1", QVariant()},
        {"2024-03-05 09:15:00", "baris dihapus", "kasir", "bos", "KASIR-1",
         "Baris BRG-001 dari J-001 (Qty 2, Total 500)"},
        {"2024-03-05 09:10:00", "login gagal", "siapa", QVariant(), "KASIR-2", QVariant()},
        {"2024-03-05 09:15:00", "persetujuan", "kasir", "bos", "KASIR-1", "hapus baris BRG-001 dari J-001"},
        {"2024-03-05 12:00:00", "barang diubah", "bos", QVariant(), "KANTOR", "Barang BRG-002"},
        {"2024-03-06 00:00:00", "login", "kasir", QVariant(), "KASIR-1", QVariant()},
    };
    // The order of this list is the order of writing. The 09:10 row goes in after a 09:15 one, and
    // two rows share 09:15:00, so the expected lists show time first and writing order for a tie.
    // The rows of 4 March 17:00 and of 6 March 00:00 lie just outside the day; the second would
    // slip in if midnight were counted as its end.
    for (const QVariantList& r : rows)
        m_fx->exec("INSERT INTO Riwayat (Waktu, Jenis, Username, Penyetuju, Komputer, Keterangan) VALUES (?, ?, ?, ?, "
                   "?, ?)",
                   r);
    // QFile::copy refuses to write over an existing file, so any template already in the fixture's
    // folder has to go first.
    QFile::remove(m_fx->path("Riwayat.rpt"));
    QVERIFY(QFile::copy(QFINDTESTDATA("../src/reports/templates/Riwayat.rpt"), m_fx->path("Riwayat.rpt")));
    reports::setProgramFolderForTesting(m_fx->dir());
    // The date box is expected to open on this day, 5 March, which is also the day most rows
    // belong to.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(18, 0, 0)); });
    setLoggedInOperator("bos", Role::Owner);
    m_boxes.clear();
}

void TstHistory::cleanup()
{
    // Windows go first and the fixture last, because an open window may still use the database.
    // Deferred deletions are sent by hand, as no event loop runs here to carry them out.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setClockForTesting({});
    setLoggedInOperator(QString());
    reports::setProgramFolderForTesting({});
    m_fx.reset();
}

FLRiwayat* TstHistory::openReport()
{
    auto* f = ui::Windows::show<FLRiwayat>();
    if (!f)
        qFatal("the report window did not open");
    return f;
}

QString TstHistory::print(FLRiwayat* form)
{
    QTest::mouseClick(form->cmdCetak, Qt::LeftButton);
    // A box still waiting from an earlier step would also make this return empty, so callers take
    // the boxes before printing.
    if (!m_boxes.isEmpty() || !form->CR.window())
        return {};
    return form->CR.report()->text();
}

void TstHistory::oneDayFilteredAsChosen_data()
{
    // The columns are operator, kind and the records expected, without their row numbers. Two tabs
    // in a row stand for the empty approver cell of a login.
    QTest::addColumn<QString>("user"); // typed into the operator box; empty leaves "(semua)"
    QTest::addColumn<QString>("kind"); // chosen in the kind box; empty leaves "(semua)"
    QTest::addColumn<QStringList>("expected");
    const QString login = QStringLiteral("08:00:00\tlogin\tkasir\t\tKASIR-1");
    const QString failed = QStringLiteral("09:10:00\tlogin gagal\tsiapa\t\tKASIR-2");
    const QString approval =
        QStringLiteral("09:15:00\tpersetujuan\tkasir\tbos\tKASIR-1\thapus baris BRG-001 dari J-001");
    const QString removal =
        QStringLiteral("09:15:00\tbaris dihapus\tkasir\tbos\tKASIR-1\tBaris BRG-001 dari J-001 (Qty 2, Total 500)");
    const QString change = QStringLiteral("12:00:00\tbarang diubah\tbos\t\tKANTOR\tBarang BRG-002");
    QTest::newRow("the whole day") << ""
                                   << "" << QStringList{login, failed, removal, approval, change};
    // The cashier also logged in at midnight on 6 March; that row must stay out although the name
    // matches.
    QTest::newRow("the cashier's") << "kasir"
                                   << "" << QStringList{login, removal, approval};
    QTest::newRow("lines taken back") << ""
                                      << "baris dihapus" << QStringList{removal};
    QTest::newRow("the cashier's logins") << "kasir"
                                          << "login" << QStringList{login};
    // No operator "siapa" was added, so this name can be reached only by typing it, not by
    // choosing from the list.
    QTest::newRow("a name typed at a failed login") << "siapa"
                                                    << "" << QStringList{failed};
    QTest::newRow("nothing of the kind") << "bos"
                                         << "pembelian" << QStringList{};
}

void TstHistory::oneDayFilteredAsChosen()
{
    QFETCH(QString, user);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    FUtama main;
    QVERIFY(main.MenuLRiwayat && main.MenuLRiwayat->isEnabled());
    main.MenuLRiwayat->trigger();
    // The menu entry must have opened the window by itself; this only looks it up and gives null
    // if nothing was opened.
    auto* f = ui::Windows::instance<FLRiwayat>();
    QVERIFY(f);
    QCOMPARE(f->dtpTanggal->date(), QDate(2024, 3, 5));
    QCOMPARE(f->cmbOperator->currentText(), QStringLiteral("(semua)"));
    QVERIFY(f->cmbOperator->findText("kasir") >= 0 && f->cmbOperator->findText("dorva-admin") >= 0);
    if (!user.isEmpty()) {
        // Selecting the text first makes the typed name replace "(semua)" instead of being added
        // to it.
        f->cmbOperator->lineEdit()->selectAll();
        QTest::keyClicks(f->cmbOperator, user);
    }
    if (!kind.isEmpty()) {
        // Above 0 and not merely found: the kind has to stand after the first entry of the box.
        QVERIFY(f->cmbJenis->findText(kind) > 0);
        f->cmbJenis->setCurrentIndex(f->cmbJenis->findText(kind));
    }
    const QString text = print(f);
    QVERIFY2(!text.isEmpty(), qPrintable(takeBoxes().join('\n')));
    QCOMPARE(recordLines(text), expected);
    // With "kasir" and "login" the line reads "Tanggal 05/03/2024, operator: kasir, jenis: login".
    // Passing both values in one arg call keeps a percent sign in the first from being taken as a
    // place for the second.
    QVERIFY2(text.contains(QStringLiteral("Tanggal 05/03/2024, operator: %1, jenis: %2")
                               .arg(user.isEmpty() ? QStringLiteral("semua operator") : user,
                                    kind.isEmpty() ? QStringLiteral("semua") : kind)),
             qPrintable(text));
    // Compared both ways: the sentence must appear when no record is expected and must be absent
    // when there is one.
    QCOMPARE(text.contains(QStringLiteral("Tidak ada riwayat pada tanggal ini.")), expected.isEmpty());
}

// A cashier finds the entry greyed and is told when it is chosen anyway; the window opened by
// another way refuses, and so does the reading asked directly.
void TstHistory::cashierIsRefused()
{
    // The role changes before the main window is built, so the menu is made for a cashier.
    setLoggedInOperator("kasir", Role::Cashier);
    {
        FUtama main;
        QVERIFY(main.MenuLRiwayat);
        QVERIFY(!main.MenuLRiwayat->isEnabled());
        // Called directly, because triggering a disabled QAction does nothing and the refusal
        // behind it would go untested.
        main.MenuLRiwayat_Click();
        QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh melihat riwayat.")});
        QVERIFY(!ui::Windows::instance<FLRiwayat>());
    }
    auto* f = openReport();
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh melihat riwayat.")});
    QVERIFY(!f->cmdCetak->isEnabled());
    // Enabled by hand so that the click reaches its handler, which must refuse on its own and not
    // lean on the greyed button.
    f->cmdCetak->setEnabled(true);
    QCOMPARE(print(f), QString());
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh melihat riwayat.")});
    QVERIFY(!f->CR.window());
    QString error;
    // No operator and no kind are given, so the refusal can come only from who is logged in. The
    // reason arrives in error, not in a box.
    QVERIFY(!ReadHistory(ShopDatabase::program(), QDate(2024, 3, 5), {}, {}, &error));
    QCOMPARE(error, QStringLiteral("Hanya pemilik yang boleh melihat riwayat."));
}

QTEST_MAIN(TstHistory)
#include "tst_history.moc"
