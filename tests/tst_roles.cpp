// The roles on a shop that has them: what a cashier and an owner may do, through the windows
// and through the data room directly; the wait after wrong passwords, across a restart and
// across tills; the owner's approval; and the record of what happened, written with what it
// records or not at all.

#include "Fixture.h"
#include "WindowTests.h"
#include "app/FLogin.h"
#include "app/FUtama.h"
#include "common/Clock.h"
#include "common/Computer.h"
#include "common/Session.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Password.h"
#include "database/SchemaUpgrade.h"
#include "entry/Login.h"
#include "entry/Takings.h"
#include "goods/FBarang.h"
#include "purchases/FPembelian.h"
#include "records/DataSource.h"
#include "reports/FLPembelian.h"
#include "reports/FLPenjualanHarian.h"
#include "reports/ProgramFolder.h"
#include "sales/FPenjualan.h"
#include "ui/FPersetujuan.h"
#include "ui/Windows.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using dorva::test::Fixture;

namespace {

const QString Salah = QStringLiteral("Username dan Password Salah");
const QDateTime Start(QDate(2024, 3, 5), QTime(9, 0, 0));

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TstRoles final : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<QMdiArea> m_area;
    QList<ui::ShownBox> m_boxes;
    int m_yesNo = ui::BoxYes;
    QDateTime m_now;
    QString m_hash; // "rahasia", hashed once for every operator

    QStringList takeBoxes()
    {
        QStringList texts;
        for (const ui::ShownBox& b : std::as_const(m_boxes))
            texts << b.text;
        m_boxes.clear();
        return texts;
    }
    FLogin* attempt(const QString& user, const QString& password)
    {
        FLogin* login = ui::Windows::show<FLogin>();
        login->Text1->clear();
        login->Text2->clear();
        QTest::keyClicks(login->Text1, user);
        QTest::keyClicks(login->Text2, password);
        QTest::mouseClick(login->Command1, Qt::LeftButton);
        return login;
    }
    FUtama* logIn(const QString& user)
    {
        attempt(user, QStringLiteral("rahasia"));
        return ui::Windows::instance<FUtama>();
    }
    // Everything gone: windows, data sources and the database they held; the program started anew.
    void restart()
    {
        ui::Windows::unloadAll();
        flushDeletes();
        setLoggedInOperator(QString());
    }
    QList<QVariantList> history(const QString& kind)
    {
        return m_fx->rows(
            "SELECT Username, Penyetuju, Komputer, Keterangan FROM Riwayat WHERE Jenis = ? ORDER BY rowid", {kind});
    }
    QVariant goods(const char* column, const QString& code = QStringLiteral("BRG-001"))
    {
        return m_fx->scalar(QStringLiteral("SELECT %1 FROM Barang WHERE KodeBarang = ?").arg(QLatin1String(column)),
                            {code});
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void typeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Makes Riwayat refuse rows of this kind, as a program ended between a write and its
    // record would leave it: the write must then not stand either.
    void refuseHistory(const QString& kind)
    {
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

private slots:
    void initTestCase()
    {
        m_area = test::startWindowTests(&m_boxes, 1100, 760, &m_yesNo);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_hash = HashPassword(QStringLiteral("rahasia"));
    }
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        m_fx->makeCurrent();
        m_fx->enter();
        m_fx->addOperator("bos", m_hash, "pemilik");
        m_fx->addOperator("kasir", m_hash, "kasir");
        m_fx->addGoods("BRG-001", "Sabun", 250, 10);
        m_fx->addGoods("BRG-002", "Teh", 100, 20);
        m_now = Start;
        setClockForTesting([this] { return m_now; });
        setThisComputerForTesting(QStringLiteral("KASIR-1"));
        ui::Windows::setEndProgram([] {});
        m_boxes.clear();
        m_yesNo = ui::BoxYes;
    }
    void cleanup()
    {
        restart();
        setClockForTesting({});
        setThisComputerForTesting({});
        m_fx.reset();
    }

    void menuAsTheRoleMay_data();
    void menuAsTheRoleMay();
    void goodsWindowAsTheRoleMay_data();
    void goodsWindowAsTheRoleMay();
    void cashierSells();
    void ownersWindowsOpenedAnotherWay();
    void cashierRefusedInTheDataRoom();
    void approvalLetsTheCashierDoOneThing();
    void historyIsNeverChangedThroughTheDataRoom();
    void goodsChangesRecordedWithBeforeAndAfter();
    void recordStandsOrFallsWithWhatItRecords_data();
    void recordStandsOrFallsWithWhatItRecords();
    void wrongPasswordsMakeTheNameWait();
    void waitHoldsAcrossRestartAndTills();
    void approvalWindow_data();
    void approvalWindow();
    void approvalsWaitAfterWrongPasswords();
    void fileWithoutRolesAsToday();
};

// The main window's entries: the cashier's greyed where they are the owner's, and refused
// with words when chosen another way.
void TstRoles::menuAsTheRoleMay_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("owner");
    QTest::newRow("pemilik") << "bos" << true;
    QTest::newRow("kasir") << "kasir" << false;
}

void TstRoles::menuAsTheRoleMay()
{
    QFETCH(QString, user);
    QFETCH(bool, owner);
    FUtama* main = logIn(user);
    QVERIFY(main);
    QCOMPARE(LoggedInRole(), owner ? Role::Owner : Role::Cashier);
    for (QAction* a : {main->MenuBarang, main->MenuTPenjualan, main->MenuLBarang, main->MenuLTJual, main->MenuLogout})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    struct Entry {
        QAction* action;
        void (FUtama::*click)();
        const char* refusal;
    };
    for (const Entry& e : {Entry{main->MenuTPembelian, &FUtama::MenuTPembelian_Click, "mencatat pembelian"},
                           Entry{main->MenuLTBeli, &FUtama::MenuLTBeli_Click, "melihat laporan pembelian"},
                           Entry{main->MenuLTHarian, &FUtama::MenuLTHarian_Click, "melihat penjualan harian"}}) {
        QVERIFY(e.action);
        QCOMPARE(e.action->isEnabled(), owner);
        (main->*e.click)();
        if (owner) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
        } else {
            QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh %1.").arg(e.refusal)});
        }
    }
    QCOMPARE(ui::Windows::instance<FPembelian>() != nullptr, owner);
}

// The goods window: the owner adds, changes and deletes; the cashier looks, finds the buttons
// greyed, and a press that gets through anyway writes nothing.
void TstRoles::goodsWindowAsTheRoleMay_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refusal");
    for (const char* action : {"tambah", "ubah", "hapus"}) {
        QTest::addRow("pemilik %s", action) << "bos" << action << QString();
        QTest::addRow("kasir %s", action)
            << "kasir" << action
            << (QLatin1String(action) == QLatin1String("tambah")
                    ? "Hanya pemilik yang boleh menambah barang. Data tidak disimpan."
                    : QLatin1String(action) == QLatin1String("ubah")
                    ? "Hanya pemilik yang boleh mengubah data barang. Data tidak disimpan."
                    : "Hanya pemilik yang boleh menghapus barang. Data tidak dihapus.");
    }
}

void TstRoles::goodsWindowAsTheRoleMay()
{
    QFETCH(QString, user);
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    const bool owner = refusal.isEmpty();
    QVERIFY(logIn(user));
    auto* f = ui::Windows::show<FBarang>();
    QVERIFY(f);
    QCOMPARE(f->TxtKode->text(), QStringLiteral("BRG-001"));
    for (QPushButton* b : {f->CmdTambah, f->CmdUbah, f->CmdHapus})
        QCOMPARE(b->isEnabled(), owner);
    const QList<QVariantList> before = m_fx->rows("SELECT * FROM Barang ORDER BY rowid");
    // The buttons pressed as a window that forgot to grey them would let them be.
    const auto press = [](QPushButton* b) {
        b->setEnabled(true);
        click(b);
    };
    if (action == QLatin1String("tambah")) {
        press(f->CmdTambah);
        QTest::keyClicks(f->TxtNama, QStringLiteral("Gula"));
        press(f->CmdTambah);
    } else if (action == QLatin1String("ubah")) {
        press(f->CmdUbah);
        typeOver(f->TxtHarga, QStringLiteral("1"));
        press(f->CmdUbah);
    } else {
        press(f->CmdHapus);
    }
    if (owner) {
        QVERIFY2(m_boxes.size() <= 1, qPrintable(takeBoxes().join('\n'))); // "Yakin Untuk Menghapus"
        QVERIFY(m_fx->rows("SELECT * FROM Barang ORDER BY rowid") != before);
    } else {
        QStringList boxes = takeBoxes();
        boxes.removeAll(QStringLiteral("Yakin Untuk Menghapus"));
        QCOMPARE(boxes, QStringList{refusal});
        QCOMPARE(m_fx->rows("SELECT * FROM Barang ORDER BY rowid"), before);
    }
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Riwayat WHERE Jenis LIKE 'barang%'").toInt(), owner ? 1 : 0);
}

// A cashier sells through the sales window: the line is written and the stock goes down.
void TstRoles::cashierSells()
{
    QVERIFY(logIn("kasir"));
    auto* f = ui::Windows::show<FPenjualan>();
    QVERIFY(f);
    auto* cmb = f->findChild<QComboBox*>(QStringLiteral("CmbKodeBarang"));
    QVERIFY(cmb);
    QTest::keyClick(cmb, Qt::Key_Home);
    QCOMPARE(cmb->currentText(), QStringLiteral("BRG-001"));
    QTest::keyClicks(f->findChild<QLineEdit*>(QStringLiteral("txtQty")), QStringLiteral("3"));
    click(f->findChild<QPushButton*>(QStringLiteral("CmdTambah")));
    click(f->findChild<QPushButton*>(QStringLiteral("CmdSimpan")));
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Yakin untuk menyimpan")});
    QCOMPARE(goods("Stok").toInt(), 7);
    QCOMPARE(m_fx->rows("SELECT KodeJual, TotalBayar, Username FROM Penjualan"),
             (QList<QVariantList>{{"J-001", 750, "kasir"}}));
}

// The owner's windows opened by a path that forgot to refuse a cashier: a purchase line is not
// written nor its stock brought in, and neither the day's takings nor a purchase is shown.
void TstRoles::ownersWindowsOpenedAnotherWay()
{
    m_fx->exec("INSERT INTO Pembelian (KodeBeli, TotalBeli) VALUES ('B-001', 500)");
    for (const char* name : {"PenjualanHarian.rpt", "Pembelian.rpt"}) {
        QFile::remove(m_fx->path(name));
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../src/reports/templates/") + name), m_fx->path(name)));
    }
    reports::setProgramFolderForTesting(m_fx->dir());
    QVERIFY(logIn("kasir"));
    auto* buy = ui::Windows::show<FPembelian>();
    QVERIFY(buy);
    QTest::keyClick(buy->findChild<QComboBox*>(QStringLiteral("CmbKodeBarang")), Qt::Key_Home);
    QTest::keyClicks(buy->findChild<QLineEdit*>(QStringLiteral("txtHarga")), QStringLiteral("200"));
    QTest::keyClicks(buy->findChild<QLineEdit*>(QStringLiteral("txtQty")), QStringLiteral("5"));
    click(buy->findChild<QPushButton*>(QStringLiteral("CmdTambah")));
    QStringList boxes = takeBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(QStringLiteral("Hanya pemilik yang boleh mencatat pembelian.")), qPrintable(boxes[0]));
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM DetailPembelian").toInt(), 0);
    QCOMPARE(goods("Stok").toInt(), 10);

    auto* takings = ui::Windows::show<FLPenjualanHarian>();
    QVERIFY(takings);
    click(takings->cmdCetak);
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh melihat penjualan harian.")});
    QVERIFY(!takings->CR.window());
    auto* purchase = ui::Windows::show<FLPembelian>();
    QVERIFY(purchase);
    purchase->cmbKode->setEditText(QStringLiteral("B-001"));
    click(purchase->cmdCetak);
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Hanya pemilik yang boleh melihat laporan pembelian.")});
    QVERIFY(!purchase->CR.window());
    reports::setProgramFolderForTesting({});
}

// Whatever window or path asks, the data room refuses a cashier what is the owner's and
// writes nothing; what a sale needs goes through.
void TstRoles::cashierRefusedInTheDataRoom()
{
    m_fx->addSale("J-001", 250);
    m_fx->addLine("J-001", "BRG-001", 1, 250);
    setLoggedInOperator("kasir", Role::Cashier);
    const auto everything = [this] {
        QList<QVariantList> all;
        for (const char* t : {"Operator", "Barang", "Penjualan", "DetailPenjualan", "Pembelian", "Pengaturan"})
            all << m_fx->rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
        return all;
    };
    const auto before = everything();
    const auto on = [](const char* table) {
        auto ds = std::make_unique<DataSource>();
        ds->setRecordSource(RecordSource::wholeTable(QLatin1String(table)));
        return ds;
    };
    struct Case {
        const char* what;
        std::function<bool()> write;
        const char* refusal;
    };
    auto barang = on("Barang");
    auto lines = on("DetailPenjualan");
    auto sales = on("Penjualan");
    const QList<Case> refused = {
        {"price", [&] { return barang->setField(2, 1) && barang->update(); }, "mengubah data barang"},
        {"new goods", [&] { return barang->addNew() && barang->setField(0, "BRG-009") && barang->update(); },
         "menambah barang"},
        {"delete goods", [&] { return barang->moveFirst() && barang->deleteCurrent(); }, "menghapus barang"},
        {"stock in", [&] { return barang->addToField(barang->currentKey({0}), 3, 5); }, "menambah stok barang"},
        {"purchase",
         [&] {
             auto p = on("Pembelian");
             return p->addNew() && p->setField(0, "B-001") && p->setField(1, 100) && p->update();
         },
         "mencatat pembelian"},
        {"settings",
         [&] {
             auto s = on("Pengaturan");
             return s->addNew() && s->setField(0, "Kop") && s->setField(1, "") && s->setField(2, "x") && s->update();
         },
         "mengubah pengaturan toko"},
        {"operator",
         [&] {
             auto o = on("Operator");
             return o->findFirst(0, "kasir", Comparison::Exact) && o->setField(2, "pemilik") && o->update();
         },
         "mengubah data operator"},
        {"line removed", [&] { return lines->moveFirst() && lines->deleteCurrent(); },
         "mengubah atau menghapus baris penjualan"},
        {"sale changed", [&] { return sales->moveFirst() && sales->setField(1, 1) && sales->update(); },
         "mengubah atau menghapus penjualan yang sudah disimpan"},
    };
    for (const Case& c : refused) {
        barang->cancelPending();
        QVERIFY2(!c.write(), c.what);
        const QStringList boxes = takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Hanya pemilik yang boleh %1.").arg(c.refusal)),
                 qPrintable(boxes.first()));
    }
    QCOMPARE(everything(), before);
    QString error;
    QVERIFY(!ReadTakings(m_fx->path(), Start.date(), Start.date(), &error));
    QCOMPARE(error, QStringLiteral("Hanya pemilik yang boleh melihat penjualan harian."));

    // A sale's line, its stock and its header are the cashier's.
    barang->refresh();
    QVERIFY(barang->subtractFromField(barang->currentKey({0, 1, 2}), 3, 2));
    QVERIFY(lines->addNew() && lines->setField(0, "J-002") && lines->setField(1, "BRG-001") && lines->setField(2, 2)
            && lines->setField(3, 500) && lines->update());
    QVERIFY(sales->addNew() && sales->setField(0, "J-002") && sales->setField(1, 500) && sales->update());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(takeBoxes().join('\n')));
    QCOMPARE(goods("Stok").toInt(), 8);
}

// With an owner's approval in force a cashier may take a line back; the approval and the
// removal are recorded together, both naming the cashier and the owner.
void TstRoles::approvalLetsTheCashierDoOneThing()
{
    m_fx->addLine("J-001", "BRG-001", 1, 250);
    setLoggedInOperator("kasir", Role::Cashier);
    DataSource lines;
    lines.setRecordSource(RecordSource::where("DetailPenjualan", "KodeJual", "J-001"));
    QVERIFY(lines.moveFirst());
    {
        const OwnerApproval approved(QStringLiteral("bos"), QStringLiteral("hapus baris BRG-001 dari J-001"));
        QVERIFY(MayActAsOwner());
        WriteTransaction tx(lines);
        QVERIFY(tx.isActive());
        QVERIFY(lines.deleteCurrent());
        QVERIFY(RecordApproved(lines, {QLatin1String(history::LineRemoved), {}, {}, "BRG-001 dari J-001", {}, {}}));
        QVERIFY(tx.commit());
    }
    QVERIFY(!MayActAsOwner());
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM DetailPenjualan").toInt(), 0);
    QCOMPARE(history(history::Approval),
             (QList<QVariantList>{{"kasir", "bos", "KASIR-1", "hapus baris BRG-001 dari J-001"}}));
    QCOMPARE(history(history::LineRemoved), (QList<QVariantList>{{"kasir", "bos", "KASIR-1", "BRG-001 dari J-001"}}));
}

// Nobody changes or removes a row of Riwayat, not even the owner; and a row is written only
// with what it records.
void TstRoles::historyIsNeverChangedThroughTheDataRoom()
{
    setLoggedInOperator("bos", Role::Owner);
    DataSource ds;
    ds.setRecordSource(RecordSource::wholeTable("Barang"));
    QVERIFY(ds.moveFirst());
    QVERIFY(ds.setField(1, "Sabun Mandi") && ds.update());
    DataSource record;
    record.setRecordSource(RecordSource::wholeTable("Riwayat"));
    QVERIFY(record.moveLast());
    const int rows = m_fx->scalar("SELECT count(*) FROM Riwayat").toInt();
    QVERIFY(!(record.setField(1, "lain") && record.update()));
    QVERIFY(!record.deleteCurrent());
    QVERIFY(!record.recordHistory({QLatin1String(history::Import), {}, {}, "tanpa transaksi", {}, {}}));
    QCOMPARE(takeBoxes().size(), 3);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Riwayat").toInt(), rows);
}

// Each goods record added, changed and deleted in the goods window is recorded once, with who,
// where and its values before and after.
void TstRoles::goodsChangesRecordedWithBeforeAndAfter()
{
    QVERIFY(logIn("bos"));
    auto* f = ui::Windows::show<FBarang>();
    click(f->CmdUbah);
    typeOver(f->TxtHarga, QStringLiteral("300"));
    click(f->CmdUbah);
    click(f->CmdTambah);
    QTest::keyClicks(f->TxtNama, QStringLiteral("Gula"));
    click(f->CmdTambah);
    click(f->CmdLast);
    click(f->CmdHapus);
    QCOMPARE(takeBoxes(), QStringList{QStringLiteral("Yakin Untuk Menghapus")});
    const auto rows = m_fx->rows("SELECT Jenis, Username, Komputer, Keterangan, Sebelum, Sesudah, Waktu FROM Riwayat "
                                 "WHERE Jenis LIKE 'barang%' ORDER BY rowid");
    QCOMPARE(rows.size(), 3);
    const auto object = [](const QVariant& v) { return QJsonDocument::fromJson(v.toString().toUtf8()).object(); };
    QCOMPARE(rows[0].mid(0, 4), (QVariantList{"barang diubah", "bos", "KASIR-1", "Barang BRG-001"}));
    QCOMPARE(object(rows[0][4]).value("HargaBarang").toInt(), 250);
    QCOMPARE(object(rows[0][5]).value("HargaBarang").toInt(), 300);
    QCOMPARE(object(rows[0][5]).value("NamaBarang").toString(), QStringLiteral("Sabun"));
    QCOMPARE(rows[1].mid(0, 4), (QVariantList{"barang ditambah", "bos", "KASIR-1", "Barang BRG-003"}));
    QVERIFY(rows[1][4].isNull());
    QCOMPARE(object(rows[1][5]).value("NamaBarang").toString(), QStringLiteral("Gula"));
    QCOMPARE(rows[2].mid(0, 4), (QVariantList{"barang dihapus", "bos", "KASIR-1", "Barang BRG-003"}));
    QCOMPARE(object(rows[2][4]).value("KodeBarang").toString(), QStringLiteral("BRG-003"));
    QVERIFY(rows[2][5].isNull());
    QCOMPARE(rows[0][6].toString(), QStringLiteral("2024-03-05 09:00:00"));
}

// A record that cannot be written takes its write with it: the goods stay as they were, the
// purchase is not saved, and the login does not stand.
void TstRoles::recordStandsOrFallsWithWhatItRecords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("barang diubah") << "barang diubah";
    QTest::newRow("barang dihapus") << "barang dihapus";
    QTest::newRow("pembelian") << "pembelian";
    QTest::newRow("login") << "login";
}

void TstRoles::recordStandsOrFallsWithWhatItRecords()
{
    QFETCH(QString, kind);
    refuseHistory(kind);
    if (kind == QLatin1String("login")) {
        attempt("bos", "rahasia");
        QVERIFY(!ui::Windows::instance<FUtama>());
        QCOMPARE(LoggedInOperator(), QString());
        QCOMPARE(takeBoxes().size(), 1);
        QCOMPARE(history("login").size(), 0);
        return;
    }
    setLoggedInOperator("bos", Role::Owner);
    const auto before = m_fx->rows("SELECT * FROM Barang ORDER BY rowid");
    DataSource ds;
    ds.setRecordSource(RecordSource::wholeTable(kind == QLatin1String("pembelian") ? "Pembelian" : "Barang"));
    bool written;
    if (kind == QLatin1String("barang diubah"))
        written = ds.moveFirst() && ds.setField(2, 999) && ds.update();
    else if (kind == QLatin1String("barang dihapus"))
        written = ds.moveFirst() && ds.deleteCurrent();
    else
        written = ds.addNew() && ds.setField(0, "B-001") && ds.setField(1, 100) && ds.update();
    QVERIFY(!written);
    QCOMPARE(takeBoxes().size(), 1);
    QCOMPARE(m_fx->rows("SELECT * FROM Barang ORDER BY rowid"), before);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM Pembelian").toInt(), 0);
    QCOMPARE(history(kind).size(), 0);
}

// Five wrong passwords for a name make it wait 30 seconds, then twice as long at each further
// wrong one; while it waits not even the right password is looked at. A name that exists and
// one that does not are told exactly the same.
void TstRoles::wrongPasswordsMakeTheNameWait()
{
    QList<QStringList> told;
    for (const QString& name : {QStringLiteral("bos"), QStringLiteral("siapa")}) {
        m_now = Start;
        QStringList boxes;
        for (int i = 0; i < 5; ++i) {
            attempt(name, "salah");
            boxes << takeBoxes();
        }
        attempt(name, "rahasia"); // waits, whatever the password
        boxes << takeBoxes();
        QVERIFY(!ui::Windows::instance<FUtama>());
        m_now = Start.addSecs(29);
        attempt(name, "rahasia");
        boxes << takeBoxes();
        m_now = Start.addSecs(30);
        attempt(name, "salah");
        boxes << takeBoxes();
        told << boxes;
        QCOMPARE(m_fx->rows("SELECT Jumlah, Sampai FROM GagalLogin WHERE Username = ?", {name}),
                 (QList<QVariantList>{{6, "2024-03-05 09:01:30"}}));
        QCOMPARE(history("login gagal").size(), name == QLatin1String("bos") ? 6 : 12);
    }
    QCOMPARE(told[0], told[1]);
    const QString wait30 = WaitMessage(30);
    QCOMPARE(told[0],
             (QStringList{Salah, Salah, Salah, Salah, Salah + "\n\n" + wait30, wait30, WaitMessage(1),
                          Salah + "\n\n" + WaitMessage(60)}));
    // Once the wait is over the right password logs in as before, and the count starts afresh.
    m_now = Start.addSecs(90);
    QVERIFY(logIn("bos"));
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM GagalLogin WHERE Username = 'bos'").toInt(), 0);
    QCOMPARE(history("login"), (QList<QVariantList>{{"bos", QVariant(), "KASIR-1", QVariant()}}));
    QCOMPARE(WaitAfterFailures(4), 0);
    QCOMPARE(WaitAfterFailures(7), 120);
    QCOMPARE(WaitAfterFailures(40), 900);
}

// The wait is kept in the shop's database: the program started again, on another till, waits
// as well; and what another till counted holds here at once.
void TstRoles::waitHoldsAcrossRestartAndTills()
{
    for (int i = 0; i < 5; ++i)
        attempt("bos", "salah");
    takeBoxes();
    restart();
    setThisComputerForTesting(QStringLiteral("KASIR-2"));
    m_now = Start.addSecs(10);
    attempt("bos", "rahasia");
    QCOMPARE(takeBoxes(), QStringList{WaitMessage(20)});
    QVERIFY(!ui::Windows::instance<FUtama>());

    // Another till's five wrong passwords for the cashier, as that till wrote them.
    m_fx->exec("INSERT INTO GagalLogin (Username, Jumlah, Sampai) VALUES ('kasir', 5, '2024-03-05 09:01:00')");
    attempt("kasir", "rahasia");
    QCOMPARE(takeBoxes(), QStringList{WaitMessage(50)});
    m_now = Start.addSecs(60);
    QVERIFY(logIn("kasir"));
    QCOMPARE(history("login gagal").value(0).value(2).toString(), QStringLiteral("KASIR-1"));
    QCOMPARE(history("login").value(0).value(2).toString(), QStringLiteral("KASIR-2"));
}

// The approval window on its own: an owner's name and password approve; a wrong password, a
// cashier's own, or a name that is nobody's are refused in the same words; "Batal" gives up.
void TstRoles::approvalWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("approved");
    QTest::newRow("owner") << "bos"
                           << "rahasia" << false << true;
    QTest::newRow("wrong password") << "bos"
                                    << "salah" << false << false;
    QTest::newRow("cashier") << "kasir"
                             << "rahasia" << false << false;
    QTest::newRow("nobody") << "siapa"
                            << "rahasia" << false << false;
    QTest::newRow("batal") << "bos"
                           << "rahasia" << true << false;
}

void TstRoles::approvalWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, cancel);
    QFETCH(bool, approved);
    setLoggedInOperator("kasir", Role::Cashier);
    ui::FPersetujuan f(QStringLiteral("hapus baris BRG-001 dari J-001"));
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Persetujuan Pemilik"));
    QCOMPARE(f.Text2->echoMode(), QLineEdit::Password);
    QTest::keyClicks(f.Text1, name);
    QTest::keyClicks(f.Text2, password);
    click(cancel ? f.CmdBatal : f.CmdOK);
    QCOMPARE(f.result(), approved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(f.isVisible(), !approved && !cancel);
    QCOMPARE(f.approvedBy(), approved ? QStringLiteral("bos") : QString());
    QCOMPARE(takeBoxes(), approved || cancel ? QStringList() : QStringList{"Nama atau password pemilik salah."});
    const QString what = QStringLiteral("hapus baris BRG-001 dari J-001");
    const QList<QVariantList> refusal{
        {"kasir", QVariant(), "KASIR-1", QStringLiteral("%1 (nama pemilik yang diketik: %2)").arg(what, name)}};
    // An approval given is recorded with what it approves (nothing here): never on its own.
    QCOMPARE(history("persetujuan"), QList<QVariantList>());
    QCOMPARE(history("persetujuan ditolak"), approved || cancel ? QList<QVariantList>() : refusal);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM GagalLogin").toInt(), approved || cancel ? 0 : 1);
    QVERIFY(!MayActAsOwner());
}

// Wrong owner's passwords at the till count as failed logins do.
void TstRoles::approvalsWaitAfterWrongPasswords()
{
    setLoggedInOperator("kasir", Role::Cashier);
    DataSource operators;
    operators.setRecordSource(RecordSource::wholeTable("Operator"));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Approve(operators, "bos", "salah", "batal J-001").outcome, LoginResult::Outcome::Refused);
    const LoginResult waiting = Approve(operators, "bos", "rahasia", "batal J-001");
    QCOMPARE(waiting.outcome, LoginResult::Outcome::Waiting);
    QCOMPARE(waiting.waitSeconds, 30);
    m_now = Start.addSecs(30);
    const LoginResult approved = Approve(operators, "bos", "rahasia", "batal J-001");
    QCOMPARE(approved.outcome, LoginResult::Outcome::Accepted);
    QCOMPARE(approved.name, QStringLiteral("bos"));
    QCOMPARE(history("persetujuan ditolak").size(), 5);
    QCOMPARE(m_fx->scalar("SELECT count(*) FROM GagalLogin").toInt(), 0);
}

// A file with the four tables only: no wait, no record, every operator may do everything.
void TstRoles::fileWithoutRolesAsToday()
{
    m_fx = std::make_unique<Fixture>();
    m_fx->makeFresh();
    m_fx->enter();
    m_fx->addOperator("ani", m_hash);
    for (int i = 0; i < 7; ++i)
        attempt("ani", "salah");
    QCOMPARE(takeBoxes(), QStringList(7, Salah));
    FUtama* main = logIn("ani");
    QVERIFY(main);
    QCOMPARE(LoggedInRole(), Role::Everyone);
    QVERIFY(MayActAsOwner());
    QVERIFY(!ReadFileExtensions(m_fx->path()).roles);
    QCOMPARE(m_fx->columns("Operator"), (QStringList{"Username", "Password"}));
    auto* f = ui::Windows::show<FBarang>();
    QVERIFY(f->CmdTambah->isEnabled() && f->CmdUbah->isEnabled() && f->CmdHapus->isEnabled());
}

QTEST_MAIN(TstRoles)
#include "tst_roles.moc"
