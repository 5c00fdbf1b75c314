// The till, the barcodes and the shop's settings on a shop with roles: a cashier sells at the
// till alone; taking a line back, fewer of a line and cancelling the sale ask an owner's
// approval, right, wrong, a cashier's own password and given up; each is recorded once, in
// the transaction of what it records; a reprint of a receipt that went out asks too; the
// barcode and settings windows are the owner's, through the window and the data room.

#include "Fixture.h"
#include "WindowTests.h"
#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Password.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "goods/FBarcode.h"
#include "records/DataSource.h"
#include "reports/ProgramFolder.h"
#include "settings/FPengaturan.h"
#include "till/FBayar.h"
#include "till/FCetakUlang.h"
#include "till/FKasir.h"
#include "till/FQty.h"
#include "till/TillPrint.h"
#include "ui/FPersetujuan.h"
#include "ui/Windows.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

// Plays a cashier and an owner at the till and checks each action three ways: the boxes shown, the
// rows of the sale and stock tables, and the history kept in Riwayat. init gives each test a new
// shop with the operators bos and kasir, two goods and a fixed computer and time, and logs the
// cashier in; a test for the owner logs in anew before opening a window. Approvals go through
// answer, which fills in the window the till has opened. takeBoxes empties m_boxes as it reads, so
// later checks see just what came since. The refusals are tested through the windows and again by
// writing to the data directly.
class TstTillRoles final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cashierSellsAtTheTillAlone();
    void tillActionsAsTheRoleMay_data();
    void tillActionsAsTheRoleMay();
    void removalStandsOrFallsWithItsRecord_data();
    void removalStandsOrFallsWithItsRecord();
    void cashierRefusedOnTheTillsTablesInTheDataRoom();
    void reprintAsTheRoleMay();
    void barcodesAndSettingsAreTheOwners_data();
    void barcodesAndSettingsAreTheOwners();

private:
    FKasir* till() const { return ui::Windows::instance<FKasir>(); }
    // Dereferences the till, so FKasir must be open; message and key depend on this too.
    QLineEdit* scan() const { return till()->findChild<QLineEdit*>(QStringLiteral("txtScan")); }
    QString message() const { return till()->findChild<QLabel*>(QStringLiteral("lblPesan"))->text(); }
    void key(Qt::Key k) { QTest::keyClick(scan(), k); }
    void scanIn(const QString& keys)
    {
        QTest::keyClicks(scan(), keys);
        QTest::keyClick(scan(), Qt::Key_Return);
    }
    // Finds the first visible W at any depth below the widget, or null. Null serves as an answer
    // too: the tests use it to show that no approval was asked, and a closed window awaiting
    // deletion does not count.
    template <class W> static W* shown(QWidget* under)
    {
        for (W* w : under->findChildren<W*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Answers the approval window open over under: the name and password typed, then "OK";
    // or "Batal" when cancel.
    static void answer(QWidget* under, const QString& name, const QString& password, bool cancel = false)
    {
        auto* f = shown<ui::FPersetujuan>(under);
        QVERIFY(f);
        // After a refused attempt the window is still open with its fields possibly filled, and
        // keyClicks would add to the old text.
        f->Text1->clear();
        f->Text2->clear();
        QTest::keyClicks(f->Text1, name);
        QTest::keyClicks(f->Text2, password);
        // On cancel the callers pass empty strings, so nothing is typed before "Batal" is clicked.
        QTest::mouseClick(cancel ? f->CmdBatal : f->CmdOK, Qt::LeftButton);
    }
    void payCash(const QString& amount)
    {
        key(Qt::Key_F12);
        auto* pay = shown<FBayar>(till());
        // A failed check leaves this helper but not the test that called it.
        QVERIFY(pay);
        QTest::keyClicks(pay->txtDibayar, amount);
        QTest::keyClick(pay->txtDibayar, Qt::Key_Return);
    }
    // Oldest row first. The tests address the columns by position: 0 the operator, 1 the approver,
    // 2 the computer, 3 the description.
    QList<QVariantList> history(const QString& kind)
    {
        return m_fx->rows(
            "SELECT Username, Penyetuju, Komputer, Keterangan FROM Riwayat WHERE Jenis = ? ORDER BY rowid", {kind});
    }
    // The rows of Riwayat but those of how the shop's database was made (a server's is copied).
    int recordedAtTheTill() const
    {
        return m_fx->scalar("SELECT count(*) FROM Riwayat WHERE Jenis NOT IN ('salin', 'upgrade')").toInt();
    }
    double stock(const QString& code) const
    {
        return m_fx->scalar("SELECT Stok FROM Barang WHERE KodeBarang = ?", {code}).toDouble();
    }
    // Covers the lines of all sales, not just the open one, so it suits tests with a single sale
    // in the table.
    QList<QVariantList> lines() const
    {
        return m_fx->rows("SELECT KodeBarang, Qty FROM DetailPenjualan ORDER BY KodeBarang");
    }
    QStringList takeBoxes()
    {
        QStringList texts;
        // The exchange leaves m_boxes empty, so the same box is never reported by two calls.
        for (const ui::ShownBox& b : std::exchange(m_boxes, {}))
            texts << b.text;
        return texts;
    }
    // Makes Riwayat refuse rows of this kind, as a program ended between a write and its
    // record would leave it.
    void refuseHistory(const QString& kind)
    {
        // PostgreSQL needs a trigger function for this, while SQLite can test the kind in the
        // trigger's WHEN. The kind is put into the text because a trigger's definition takes no
        // bound values. The trigger is not dropped: it stays for the rest of the test.
        if (m_fx->onServer())
            m_fx->execScript(QStringLiteral("CREATE FUNCTION tolak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                            "IF NEW.Jenis = '%1' THEN RAISE EXCEPTION 'ditolak'; END IF; RETURN NEW; "
                                            "END $$; CREATE TRIGGER tolak BEFORE INSERT ON Riwayat FOR EACH ROW "
                                            "EXECUTE FUNCTION tolak();")
                                 .arg(kind));
        else
            m_fx->execScript(QStringLiteral("CREATE TRIGGER tolak BEFORE INSERT ON Riwayat WHEN NEW.Jenis = '%1' "
                                            "BEGIN SELECT RAISE(ABORT, 'ditolak'); END;")
                                 .arg(kind));
    }
    // The sale every till test starts from: 3 x BRG-001 and 1 x BRG-002, the first line current.
    void openWithTwoLines()
    {
        // Stock is taken when a line is scanned, not at payment: after this 10 - 3 = 7 of BRG-001
        // and 20 - 1 = 19 of BRG-002 remain. The stock checks of the callers start from these
        // numbers.
        QVERIFY(ui::Windows::show<FKasir>());
        scanIn("3*BRG-001");
        scanIn("BRG-002");
        key(Qt::Key_Up);
        key(Qt::Key_Up);
    }
    QString device() const { return m_dir->filePath(QStringLiteral("lp0")); }
    // Also 0 when the file does not exist.
    qint64 printedSize() const { return QFile(device()).size(); }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    // The answer given to yes/no questions; its address is handed over once in initTestCase, and
    // init sets it back to yes.
    int m_yesNo = ui::BoxYes;
    // Shared by both operators, so bos and kasir have the same password. That lets a test offer a
    // correct password that belongs to the wrong role.
    QString m_hash;
};

void TstTillRoles::initTestCase()
{
    m_area = test::startWindowTests(&m_boxes, 1100, 760, &m_yesNo);
    m_hash = HashPassword(QStringLiteral("rahasia"));
}

void TstTillRoles::init()
{
    Database::setBusyTimeoutMs(5000);
    m_fx = std::make_unique<Fixture>();
    m_fx->makeCurrent();
    m_fx->enter();
    m_fx->addOperator("bos", m_hash, "pemilik");
    m_fx->addOperator("kasir", m_hash, "kasir");
    m_fx->addGoods("BRG-001", "Sabun", 2500, 10);
    m_fx->addGoods("BRG-002", "Teh", 3000, 20);
    // Gives BRG-001 a second way to be scanned. BRG-002 is left without a barcode, which the
    // barcode test relies on.
    m_fx->exec("UPDATE Barang SET Barcode = '8991000000011' WHERE KodeBarang = 'BRG-001'");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::copy(QFINDTESTDATA("../src/reports/templates/Nota.rpt"), m_dir->filePath("Nota.rpt")));
    reports::setProgramFolderForTesting(m_dir->path());
    // This name appears in the history rows and is the key under which this till's printer
    // settings are stored.
    setThisComputerForTesting(QStringLiteral("KASIR-1"));
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)); });
    // The starting role is the cashier; a test that needs the owner replaces it.
    setLoggedInOperator("kasir", Role::Cashier);
    m_boxes.clear();
    m_yesNo = ui::BoxYes;
}

void TstTillRoles::cleanup()
{
    // Windows are closed and really deleted before the overrides, the database and the folder go,
    // so none of them outlives what it works on.
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setClockForTesting({});
    setThisComputerForTesting({});
    setLoggedInOperator(QString());
    reports::setProgramFolderForTesting({});
    m_fx.reset();
    m_dir.reset();
}

// Scans, the same goods again, a larger quantity and the payment: a cashier's alone, nobody
// asked, nothing recorded but the sale.
void TstTillRoles::cashierSellsAtTheTillAlone()
{
    QVERIFY(ui::Windows::show<FKasir>());
    scanIn("BRG-001");
    // The barcode of BRG-001: it must add to the line already there, giving one line of 2 instead
    // of two lines of 1.
    scanIn("8991000000011");
    scanIn("BRG-002");
    // F4 works on the current line, here BRG-002, the last one scanned; its quantity becomes 4,
    // replacing the 1.
    key(Qt::Key_F4);
    auto* qty = shown<FQty>(till());
    QVERIFY(qty);
    QTest::keyClicks(qty->txtQty, "4");
    QTest::keyClick(qty->txtQty, Qt::Key_Return);
    QCOMPARE(lines(), (QList<QVariantList>{{"BRG-001", 2}, {"BRG-002", 4}}));
    payCash("20.000");
    QVERIFY(!shown<ui::FPersetujuan>(till()));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
    // 2 x 2.500 + 4 x 3.000 = 17.000.
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar, Dibayar, Username FROM Penjualan"),
             (QList<QVariantList>{{"J-001", 17000, 20000, "kasir"}}));
    // 10 - 2 = 8 and 20 - 4 = 16: raising a quantity takes the difference from stock as well.
    QCOMPARE(stock("BRG-001"), 8.0);
    QCOMPARE(stock("BRG-002"), 16.0);
    QCOMPARE(recordedAtTheTill(), 0);
}

// Del, F4 to fewer and Esc, as an owner (nobody asked) and as a cashier whose approval is
// given, refused (a wrong password, the cashier's own) or given up: done exactly when an owner
// said so, recorded once with both names in the same transaction, and nothing otherwise.
void TstTillRoles::tillActionsAsTheRoleMay_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("approver"); // empty: no approval window
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("done");
    // Five rows for each of the three actions: removing the line, lowering its quantity and
    // cancelling the sale.
    for (const char* action : {"hapus", "kurang", "batal"}) {
        QTest::addRow("%s by the owner", action) << action << "bos"
                                                 << ""
                                                 << "" << true;
        QTest::addRow("%s approved", action) << action << "kasir"
                                             << "bos"
                                             << "rahasia" << true;
        QTest::addRow("%s, a wrong password", action) << action << "kasir"
                                                      << "bos"
                                                      << "salah" << false;
        // The password itself is right, so this row fails for the role alone.
        QTest::addRow("%s, the cashier's own", action) << action << "kasir"
                                                       << "kasir"
                                                       << "rahasia" << false;
        // An empty password beside a named approver marks the approval as given up: the test then
        // cancels the window without trying a password.
        QTest::addRow("%s given up", action) << action << "kasir"
                                             << "bos"
                                             << "" << false;
    }
}

void TstTillRoles::tillActionsAsTheRoleMay()
{
    QFETCH(QString, action);
    QFETCH(QString, user);
    QFETCH(QString, approver);
    QFETCH(QString, password);
    QFETCH(bool, done);
    // Logged in before the till opens, so the whole sale belongs to this operator.
    setLoggedInOperator(user, user == QLatin1String("bos") ? Role::Owner : Role::Cashier);
    openWithTwoLines();
    if (action == QLatin1String("hapus")) {
        key(Qt::Key_Delete);
    } else if (action == QLatin1String("kurang")) {
        key(Qt::Key_F4);
        auto* qty = shown<FQty>(till());
        QVERIFY(qty);
        // Lowers the 3 of BRG-001 to 1.
        QTest::keyClicks(qty->txtQty, "1");
        QTest::keyClick(qty->txtQty, Qt::Key_Return);
    } else {
        key(Qt::Key_Escape);
    }
    QStringList boxes = takeBoxes(); // the question "Hapus baris ...?" / "Batalkan penjualan ...?"
    // Lowering a quantity asks no question of its own; the other two ask one, which is answered
    // yes.
    QCOMPARE(boxes.size(), action == QLatin1String("kurang") ? 0 : 1);
    ui::FPersetujuan* window = shown<ui::FPersetujuan>(till());
    // The approval window must be there exactly for the rows that name an approver, so it may not
    // trouble the owner either.
    QCOMPARE(window != nullptr, !approver.isEmpty());
    if (window) {
        QVERIFY2(message().startsWith(QStringLiteral("Perlu persetujuan pemilik")), qPrintable(message()));
        // True for the wrong password and for the cashier's own, not for the approval given up.
        const bool refused = !done && !password.isEmpty();
        if (!password.isEmpty())
            answer(till(), approver, password);
        if (refused) {
            QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Nama atau password pemilik salah.")});
            // A refusal leaves the window open for another try, which is why the test still has to
            // cancel it below.
            QVERIFY(window->isVisible());
        }
        if (!done)
            answer(till(), {}, {}, true);
        QVERIFY(!shown<ui::FPersetujuan>(till()));
    }
    QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
    // However it ended, the keys go back to the scan field and the next scan can follow.
    QCOMPARE(till()->focusWidget(), scan());

    const char* kind = action == QLatin1String("hapus") ? history::LineRemoved
        : action == QLatin1String("kurang")             ? history::LineReduced
                                                        : history::SaleCancelled;
    const QList<QVariantList> untouched{{"BRG-001", 3}, {"BRG-002", 1}};
    const QList<QVariantList> after = action == QLatin1String("hapus") ? QList<QVariantList>{{"BRG-002", 1}}
        : action == QLatin1String("kurang") ? QList<QVariantList>{{"BRG-001", 1}, {"BRG-002", 1}}
                                            : QList<QVariantList>{};
    QCOMPARE(lines(), done ? after : untouched);
    // Removing the line or cancelling the sale returns all 3, giving 10; lowering to 1 returns 2,
    // giving 9; an action not done leaves 7.
    QCOMPARE(stock("BRG-001"), done && action != QLatin1String("kurang") ? 10.0 : done ? 9.0 : 7.0);
    QCOMPARE(stock("BRG-002"), done && action == QLatin1String("batal") ? 20.0 : 19.0);
    // A removed line gives one row in BarisDihapus and a cancelled sale one for each of its two
    // lines; a lowered quantity gives none, as the line still exists.
    const int removedLines = !done         ? 0
        : action == QLatin1String("hapus") ? 1
        : action == QLatin1String("batal") ? 2
                                           : 0;
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM BarisDihapus").toInt(), removedLines);

    // The record: the action once, naming the cashier and the owner who approved it; the
    // approval once beside it; a refused one as a refusal, and nothing for one given up.
    const QList<QVariantList> recorded = history(QLatin1String(kind));
    QCOMPARE(recorded.size(), done ? 1 : 0);
    const QList<QVariantList> approvals = history(QLatin1String(history::Approval));
    const bool approved = done && !approver.isEmpty();
    QCOMPARE(approvals.size(), approved ? 1 : 0);
    if (done) {
        // The approver is null when the owner acted alone, and bos when the cashier was given
        // approval.
        QCOMPARE(recorded[0].mid(0, 3), (QVariantList{user, approved ? QVariant("bos") : QVariant(), "KASIR-1"}));
        QVERIFY2(recorded[0][3].toString().contains("J-001"), qPrintable(recorded[0][3].toString()));
    }
    if (approved) {
        QCOMPARE(approvals[0].mid(0, 3), (QVariantList{"kasir", "bos", "KASIR-1"}));
        QVERIFY2(approvals[0][3].toString().contains("J-001"), qPrintable(approvals[0][3].toString()));
    }
    // A failed password attempt is recorded, a window merely cancelled is not.
    QCOMPARE(history(QLatin1String(history::ApprovalRefused)).size(), !done && !password.isEmpty() ? 1 : 0);
    // The total shows that no other kind of row was written: 2 for an approved action, 1 for the
    // owner's own, 1 for a refusal and 0 when given up.
    QCOMPARE(recordedAtTheTill(), int(recorded.size() + approvals.size()) + (!done && !password.isEmpty() ? 1 : 0));
    // An approval holds for the one action: the cashier must not be left with the owner's rights
    // afterwards.
    QVERIFY(!MayActAsOwner() || user == QLatin1String("bos"));
    if (done && action == QLatin1String("hapus")) {
        // What was taken back, as the line stood.
        const auto line = m_fx->scalar("SELECT Sebelum FROM Riwayat WHERE Jenis = 'baris dihapus'").toString();
        const QJsonObject values = QJsonDocument::fromJson(line.toUtf8()).object();
        QCOMPARE(values.value("KodeBarang").toString(), QStringLiteral("BRG-001"));
        QCOMPARE(values.value("Qty").toInt(), 3);
        // 3 x 2.500, the total the line had before it was removed.
        QCOMPARE(values.value("Total").toInt(), 7500);
    }
    if (done && action == QLatin1String("batal")) {
        const auto taken = m_fx->scalar("SELECT Sebelum FROM Riwayat WHERE Jenis = 'penjualan dibatalkan'").toString();
        // For a cancelled sale the earlier state is an array with one entry a line, unlike the
        // single object of a removed line.
        QCOMPARE(QJsonDocument::fromJson(taken.toUtf8()).array().size(), 2);
    }
}

// A record that cannot be written takes what it records with it: the line stays, its stock
// stays off, nothing is in the table of removed lines; also when it is the approval's record
// that fails.
void TstTillRoles::removalStandsOrFallsWithItsRecord_data()
{
    // The kind of history row the database will reject.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("cashier");
    QTest::addColumn<bool>("cancel");
    // The owner needs no approval, so here the removal's own record is the one that fails.
    QTest::newRow("the removal's") << "baris dihapus" << false << false;
    QTest::newRow("the approval's") << "persetujuan" << true << false;
    QTest::newRow("the cancelled sale's") << "penjualan dibatalkan" << true << true;
}

void TstTillRoles::removalStandsOrFallsWithItsRecord()
{
    QFETCH(QString, refused);
    QFETCH(bool, cashier);
    QFETCH(bool, cancel);
    // init has already logged the cashier in, so only the owner's row needs a login.
    if (!cashier)
        setLoggedInOperator("bos", Role::Owner);
    openWithTwoLines();
    // Set after the lines are scanned and before the key is pressed, so that just the action under
    // test meets the trigger.
    refuseHistory(refused);
    key(cancel ? Qt::Key_Escape : Qt::Key_Delete);
    if (cashier)
        answer(till(), "bos", "rahasia");
    // The question, then why nothing was written.
    const QStringList told = takeBoxes();
    // Two boxes: the question that was answered yes and the error that followed. One alone would
    // mean the failure went unreported.
    QVERIFY2(told.size() == 2, qPrintable(told.join('\n')));
    QCOMPARE(lines(), (QList<QVariantList>{{"BRG-001", 3}, {"BRG-002", 1}}));
    // Still 10 - 3: the stock given back was undone together with the removal.
    QCOMPARE(stock("BRG-001"), 7.0);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM BarisDihapus").toInt(), 0);
    // Zero also when the approval's row is the one rejected, so neither record may survive without
    // the other.
    QCOMPARE(recordedAtTheTill(), 0);
    // The failure must not leave the approval in force for the cashier.
    QVERIFY(!MayActAsOwner() || !cashier);
}

// Whatever asks, a cashier adds to the lines of a sale being made only: a saved sale's lines,
// fewer of a line, a line taken back, the record of removed lines, a barcode and the shop's
// settings are refused in the data room, nothing written.
void TstTillRoles::cashierRefusedOnTheTillsTablesInTheDataRoom()
{
    // What sets the two sales apart: J-001 gets a sale row as well as a line, J-002 a line alone,
    // as it stands before payment.
    m_fx->addSale("J-001", 2500);
    m_fx->addLine("J-001", "BRG-001", 1, 2500);
    m_fx->addLine("J-002", "BRG-001", 2, 5000); // a sale still being made
    // A snapshot of the six tables, each sorted by its first two columns so that two snapshots
    // compare row by row.
    const auto everything = [this] {
        QList<QVariantList> all;
        for (const char* t : {"Barang", "Penjualan", "DetailPenjualan", "BarisDihapus", "Pengaturan", "Riwayat"})
            all << m_fx->rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
        return all;
    };
    const auto before = everything();
    // Opens a source on one sale's lines when a code is given, otherwise on the whole table.
    const auto on = [](const char* table, const char* code = nullptr) {
        auto ds = std::make_unique<DataSource>();
        ds->setRecordSource(code ? RecordSource::where(table, "KodeJual", code)
                                 : RecordSource::wholeTable(QLatin1String(table)));
        return ds;
    };
    auto saved = on("DetailPenjualan", "J-001");
    auto open = on("DetailPenjualan", "J-002");
    auto barang = on("Barang");
    // One forbidden write: write returns true if it went through, and refusal is how the box shown
    // must begin.
    struct Case {
        const char* what;
        std::function<bool()> write;
        QString refusal;
    };
    const QString savedSale =
        QStringLiteral("Penjualan J-001 sudah disimpan; hanya pemilik yang boleh mengubah barisnya.");
    // Fields are set by position: in DetailPenjualan 0 is the sale, 1 the goods, 2 the quantity
    // and 3 the line's total. The lambdas hold references to saved, open and barang, so these must
    // live as long as the list.
    const QList<Case> refused = {
        {"more on a saved sale's line",
         [&] { return saved->moveFirst() && saved->setField(2, 2) && saved->setField(3, 5000) && saved->update(); },
         savedSale},
        {"a line added to a saved sale",
         [&] {
             // 1 x 3.000 of BRG-002, a line that is in order in itself, so the saved sale is the
             // reason for refusing it.
             return saved->addNew() && saved->setField(0, "J-001") && saved->setField(1, "BRG-002")
                 && saved->setField(2, 1) && saved->setField(3, 3000) && saved->update();
         },
         savedSale},
        {"fewer of a line", [&] { return open->moveFirst() && open->setField(2, 1) && open->update(); },
         QStringLiteral("Hanya pemilik yang boleh mengubah atau menghapus baris penjualan.")},
        {"another goods on a line", [&] { return open->moveFirst() && open->setField(1, "BRG-002") && open->update(); },
         QStringLiteral("Hanya pemilik yang boleh mengubah atau menghapus baris penjualan.")},
        {"a line taken back", [&] { return open->moveFirst() && open->deleteCurrent(); },
         QStringLiteral("Hanya pemilik yang boleh mengubah atau menghapus baris penjualan.")},
        {"a removed line recorded",
         [&] {
             auto removed = on("BarisDihapus");
             return removed->addNew() && removed->setField(0, "J-002") && removed->update();
         },
         QStringLiteral("Hanya pemilik yang boleh menghapus baris penjualan.")},
        {"its stock given back",
         [&] { return barang->moveFirst() && barang->addToField(barang->currentKey({0}), 3, 2); },
         QStringLiteral("Hanya pemilik yang boleh menambah stok barang.")},
        {"a barcode",
         [&] {
             // The barcode is addressed as the last column of Barang; a column added after it
             // would make this case write to the wrong field.
             return barang->moveFirst()
                 && barang->setFieldByKey(barang->currentKey({0}), barang->columnCount() - 1, "8991000000027");
         },
         QStringLiteral("Hanya pemilik yang boleh mengubah data barang.")},
    };
    for (const Case& c : refused) {
        // Drops the values a refused attempt left pending, so each case starts from the stored
        // row.
        saved->cancelPending();
        open->cancelPending();
        QVERIFY2(!c.write(), c.what);
        const QStringList boxes = takeBoxes();
        // A chain that stopped early, say at moveFirst, would also return false; exactly one box
        // with the expected words shows that the role was the reason.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(c.refusal), qPrintable(boxes.first()));
    }
    ShopSettings settings;
    settings.shopName = QStringLiteral("Toko Lain");
    // Here the refusal comes back as the returned text and no box is involved.
    QCOMPARE(WriteShopSettings(ShopDatabase::program(), settings),
             QStringLiteral("Hanya pemilik yang boleh mengubah pengaturan toko. Data tidak disimpan."));
    // Riwayat is part of the snapshot, so these refusals leave no history row either.
    QCOMPARE(everything(), before);

    // More of a line of the sale being made is the cashier's.
    QVERIFY(open->moveFirst() && open->setField(2, 3) && open->setField(3, 7500) && open->update());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
    // Raised from 2 to 3, with the total 3 x 2.500 = 7.500 set along with it.
    QCOMPARE(m_fx->scalar("SELECT Qty FROM DetailPenjualan WHERE KodeJual = 'J-002'").toInt(), 3);
}

// A receipt still owed to its customer (printing after payment off) goes out at the cashier's
// word; another copy asks an owner; the owner reprints without asking. Each copy is recorded.
void TstTillRoles::reprintAsTheRoleMay()
{
    QFile(device()).open(QIODevice::WriteOnly);
    // Written straight into the table, because WriteShopSettings would refuse the cashier who is
    // logged in. Both rows carry the computer's name, and '0' turns printing after payment off.
    m_fx->exec("INSERT INTO Pengaturan VALUES ('Printer', 'KASIR-1', ?), ('CetakOtomatis', 'KASIR-1', '0')",
               {device()});
    QVERIFY(ui::Windows::show<FKasir>());
    scanIn("BRG-002");
    payCash("5.000");
    // Allows a print that should not happen the time to appear before the size is checked.
    QTest::qWait(200);
    QCOMPARE(printedSize(), 0);
    QVERIFY(receiptOwed("J-001"));

    // F9 offers the last sale and Enter asks for its copy. A failed check inside ends the lambda
    // only, so the calls below look at the outcome themselves.
    const auto reprint = [this] {
        key(Qt::Key_F9);
        auto* f = ui::Windows::instance<FCetakUlang>();
        QVERIFY(f);
        QCOMPARE(f->txtKode->text(), QStringLiteral("J-001"));
        QTest::keyClick(f->txtKode, Qt::Key_Return);
    };
    reprint(); // owed: no approval
    // The window closes by itself once the copy is allowed.
    QVERIFY(!ui::Windows::instance<FCetakUlang>());
    QTRY_VERIFY(printedSize() > 0);
    // The device file grows with each copy, so the size before a reprint is the mark the next one
    // has to pass.
    qint64 size = printedSize();
    QVERIFY(!receiptOwed("J-001"));
    QCOMPARE(history(QLatin1String(history::Reprint)),
             (QList<QVariantList>{{"kasir", QVariant(), "KASIR-1", "Struk J-001 (belum tercetak setelah dibayar)"}}));

    // Another copy: the owner is asked; given up, nothing goes out.
    reprint();
    auto* f = ui::Windows::instance<FCetakUlang>();
    QVERIFY(f);
    answer(f, {}, {}, true);
    // Giving up the approval leaves the reprint window open, so f stays valid for the second Enter
    // below.
    QVERIFY(ui::Windows::instance<FCetakUlang>());
    QTest::qWait(200);
    QCOMPARE(printedSize(), size);
    // Still the one row from the owed copy: a copy that was not made is not recorded.
    QCOMPARE(history(QLatin1String(history::Reprint)).size(), 1);
    QTest::keyClick(f->txtKode, Qt::Key_Return);
    answer(f, "bos", "rahasia");
    QVERIFY(!ui::Windows::instance<FCetakUlang>());
    QTRY_VERIFY(printedSize() > size);
    size = printedSize();
    // The second copy names the approver and lacks the remark that the receipt had not been
    // printed.
    QCOMPARE(history(QLatin1String(history::Reprint)).value(1),
             (QVariantList{"kasir", "bos", "KASIR-1", "Struk J-001"}));
    QCOMPARE(history(QLatin1String(history::Approval)),
             (QList<QVariantList>{{"kasir", "bos", "KASIR-1", "cetak ulang struk J-001"}}));

    // Asked another way, without an approval: refused, nothing goes out.
    QVERIFY(!reprintReceipt("J-001"));
    // These calls go past the window, so the check has to sit in the printing functions too; the
    // PDF is refused in the same way and no file is left.
    QVERIFY2(takeBoxes().value(0).startsWith(QStringLiteral("Hanya pemilik yang boleh mencetak ulang struk J-001")),
             "no refusal");
    QVERIFY(!saveReceiptPdf("J-001", m_dir->filePath("struk.pdf")));
    QCOMPARE(takeBoxes().size(), 1);
    QVERIFY(!QFile::exists(m_dir->filePath("struk.pdf")));

    // The owner reprints without being asked.
    setLoggedInOperator("bos", Role::Owner);
    reprint();
    QVERIFY(!ui::Windows::instance<FCetakUlang>());
    QTRY_VERIFY(printedSize() > size);
    // Three copies: the owed one, the approved one and the owner's. The approvals stay at one, as
    // the owner needed none.
    QCOMPARE(history(QLatin1String(history::Reprint)).size(), 3);
    QCOMPARE(history(QLatin1String(history::Approval)).size(), 1);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
}

// The barcode and settings windows: greyed on the menu and refused with words for a cashier,
// their "Simpan" greyed, and pressed anyway nothing is written; the owner's writes are
// recorded with the values before and after.
void TstTillRoles::barcodesAndSettingsAreTheOwners_data()
{
    QTest::addColumn<bool>("owner");
    QTest::newRow("pemilik") << true;
    QTest::newRow("kasir") << false;
}

void TstTillRoles::barcodesAndSettingsAreTheOwners()
{
    QFETCH(bool, owner);
    setLoggedInOperator(owner ? "bos" : "kasir", owner ? Role::Owner : Role::Cashier);
    {
        // Lives in a block of its own so that the main window is gone before the two windows are
        // opened directly below.
        FUtama main;
        QVERIFY(main.MenuBarcode && main.MenuPengaturan && main.MenuTKasir && main.MenuLTCetakUlang);
        QCOMPARE(main.MenuBarcode->isEnabled(), owner);
        QCOMPARE(main.MenuPengaturan->isEnabled(), owner);
        QVERIFY(main.MenuTKasir->isEnabled() && main.MenuLTCetakUlang->isEnabled());
        // The handlers are called directly, since a greyed menu entry would not trigger them; this
        // reaches the refusal behind the greying.
        main.MenuBarcode_Click();
        main.MenuPengaturan_Click();
        const QStringList refusals{QStringLiteral("Hanya pemilik yang boleh mengubah barcode barang."),
                                   QStringLiteral("Hanya pemilik yang boleh mengubah pengaturan toko.")};
        QCOMPARE(takeBoxes(), owner ? QStringList() : refusals);
        QCOMPARE(ui::Windows::instance<FBarcode>() != nullptr, owner);
        // Closes what the owner's menu calls opened, so the windows shown next are new ones.
        ui::Windows::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A disabled button ignores clicks; enabling it by force tests what refuses the write beneath
    // the button.
    const auto pressAnyway = [](QPushButton* b) {
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // Shown without the menu, so the cashier gets the window as well, past the first refusal.
    auto* barcode = ui::Windows::show<FBarcode>();
    QVERIFY(barcode);
    QCOMPARE(barcode->CmdSimpan->isEnabled(), owner);
    QTest::keyClicks(barcode->CmbKodeBarang, "BRG-002");
    // Enter confirms the goods code before the barcode is typed.
    QTest::keyClick(barcode->CmbKodeBarang, Qt::Key_Return);
    QTest::keyClicks(barcode->TxtBarcode, "8991000000027");
    pressAnyway(barcode->CmdSimpan);
    // For the cashier the column must still be null, as init gave BRG-002 no barcode.
    QCOMPARE(m_fx->scalar("SELECT Barcode FROM Barang WHERE KodeBarang = 'BRG-002'"),
             owner ? QVariant("8991000000027") : QVariant());
    auto* settings = ui::Windows::show<FPengaturan>();
    QVERIFY(settings);
    QCOMPARE(settings->CmdSimpan->isEnabled(), owner);
    QTest::keyClicks(settings->TxtNamaToko, "Toko Maju");
    pressAnyway(settings->CmdSimpan);
    QCOMPARE(m_fx->scalar("SELECT Nilai FROM Pengaturan WHERE Nama = 'NamaToko'"),
             owner ? QVariant("Toko Maju") : QVariant());
    const QStringList saved{QStringLiteral("Pengaturan toko disimpan.")};
    const QStringList refused{
        QStringLiteral("Hanya pemilik yang boleh mengubah data barang. Data tidak disimpan."),
        QStringLiteral("Hanya pemilik yang boleh mengubah pengaturan toko. Data tidak disimpan.")};
    // The owner sees one box, since saving a barcode shows none; the cashier sees two refusals, in
    // the order the buttons were pressed.
    QCOMPARE(takeBoxes(), owner ? saved : refused);
    const auto rows = m_fx->rows(
        "SELECT Jenis, Username, Keterangan, Sebelum, Sesudah FROM Riwayat WHERE Jenis NOT IN ('salin', 'upgrade') "
        "ORDER BY rowid");
    // For the cashier these refusals leave no history row, and there is nothing further to
    // compare.
    if (!owner) {
        QCOMPARE(rows, QList<QVariantList>());
        return;
    }
    QCOMPARE(rows.size(), 2);
    const auto object = [](const QVariant& v) { return QJsonDocument::fromJson(v.toString().toUtf8()).object(); };
    QCOMPARE(rows[0].mid(0, 3), (QVariantList{"barang diubah", "bos", "Barang BRG-002"}));
    // isNull is false for a missing key, so the record must name Barcode with a null value, not
    // leave it out.
    QVERIFY(object(rows[0][3]).value("Barcode").isNull());
    QCOMPARE(object(rows[0][4]).value("Barcode").toString(), QStringLiteral("8991000000027"));
    QCOMPARE(rows[1].mid(0, 3), (QVariantList{"pengaturan", "bos", "Pengaturan toko dan kasir KASIR-1"}));
    // An empty string here covers a shop name that was absent, null or empty before the save.
    QCOMPARE(object(rows[1][3]).value("NamaToko").toString(), QString());
    QCOMPARE(object(rows[1][4]).value("NamaToko").toString(), QStringLiteral("Toko Maju"));
}

QTEST_MAIN(TstTillRoles)
#include "tst_tillroles.moc"
