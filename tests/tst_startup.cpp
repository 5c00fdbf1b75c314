// How the program starts installed system-wide: in the user's shop folder, made on the first
// start with a fresh file and a first operator, and reports that read that folder with the
// templates installed with the program, unless the shop keeps its own.
#include "app/FLogin.h"
#include "app/FOperatorPertama.h"
#include "app/FUtama.h"
#include "app/Start.h"
#include "common/Installation.h"
#include "database/Password.h"
#include "reports/CR.h"
#include "reports/FLBarang.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindow.h"
#include "support/Fixture.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dorva;
using dorva::test::Fixture;
using dorva::ui::ShownBox;

namespace {

// Runs StartProgram on throwaway folders and checks which window comes up, what is left in the
// shop folder and which report template is used. init names one temporary folder as the place of
// the installed templates and DORVA inside another as the shop folder, which is not there until a
// test or the program makes it. Boxes are answered with OK and gathered in m_boxes, and requests
// to end the program are counted in m_ended, so the tests run on by themselves. Windows, working
// folder and installation paths belong to the whole process, so cleanup puts them back after each
// test.
void copyTemplate(const QString& name, const QString& to, const QString& shopName)
{
    QFile from(QFINDTESTDATA(QStringLiteral("../src/reports/templates/") + name));
    // A failed QVERIFY leaves only this helper: the failure is recorded, but the caller goes on.
    QVERIFY(from.open(QIODevice::ReadOnly));
    QByteArray text = from.readAll();
    // The shop name printed on a report tells which copy of the template made it: "Toko Terpasang"
    // for the installed one, "Toko Sendiri" for the shop's own.
    text.replace("name = Toko DORVA", "name = " + shopName.toUtf8());
    QFile out(to + QLatin1Char('/') + name);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
}

// deleteLater waits for an event loop, and these tests run outside the application's own. Sending
// the deferred deletes by hand makes such windows really go before a test asks whether they are
// gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_Startup final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartMakesShopFolderAndAsksForOperator();
    void operatorWindowAsLaidOut();
    void refusedEntries_data();
    void refusedEntries();
    void cancelEndsProgram();
    void laterStartGoesToLogin();
    void shopOnServerStartsWithoutFile_data();
    void shopOnServerStartsWithoutFile();
    void accessFileInShopFolderPointsToTheMove();
    void shopFolderThatCannotBeMade();
    void shopFolderWhenNotInstalled();
    void shopTemplateBeforeInstalledOne();

private:
    // Only a path: a test that needs the folder beforehand makes it with mkpath.
    QString shop() const { return m_home->path() + QStringLiteral("/DORVA"); }
    FOperatorPertama* startFresh();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_shared;
    QString m_cwd;
    QList<ShownBox> m_boxes;
    int m_ended = 0;
};

void tst_Startup::initTestCase()
{
    ui::installFailureBoxes();
    // Taken once, before the first StartProgram, since a start can move the process into the shop
    // folder.
    m_cwd = QDir::currentPath();
}

void tst_Startup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_shared = std::make_unique<QTemporaryDir>();
    copyTemplate(QStringLiteral("Barang.rpt"), m_shared->path(), QStringLiteral("Toko Terpasang"));
    copyTemplate(QStringLiteral("Penjualan.rpt"), m_shared->path(), QStringLiteral("Toko Terpasang"));
    // Has to be set before a test calls StartProgram, which would otherwise work with the paths
    // that cleanup emptied.
    installation::setForTesting(m_shared->path(), shop());
    m_boxes.clear();
    m_ended = 0;
    ui::MessageBoxService::setAnswerer([this](const ShownBox& box) {
        m_boxes << box;
        return ui::BoxOk;
    });
    ui::Windows::setEndProgram([this] { ++m_ended; });
}

void tst_Startup::cleanup()
{
    // Windows go first, while the answerer and the end handler are still in place for whatever
    // their closing may set off.
    ui::Windows::unloadAll();
    // Report windows that are still open are deleted here. The loop runs over a list of its own,
    // so deleting a widget does not disturb it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reports::ReportWindow*>(w))
            delete w;
    flushDeletes();
    ui::MessageBoxService::clearAnswerer();
    ui::Windows::setEndProgram({});
    installation::setForTesting({}, {});
    // The process has to leave the shop folder before m_home removes it, as some systems do not
    // let a working folder be deleted.
    QDir::setCurrent(m_cwd);
    m_home.reset();
    m_shared.reset();
}

// Gives null both when the start is refused and when it leads to another window, such as the
// login, so callers check the result first. It clears nothing itself, which lets cancelEndsProgram
// call it a second time on the same shop folder.
FOperatorPertama* tst_Startup::startFresh()
{
    if (!StartProgram())
        return nullptr;
    return ui::Windows::instance<FOperatorPertama>();
}

void tst_Startup::firstStartMakesShopFolderAndAsksForOperator()
{
    QVERIFY(!QFileInfo::exists(shop()));
    auto* form = startFresh();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!ui::Windows::instance<FLogin>());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // The shop folder is made, with a fresh file, and is where the windows work now.
    QCOMPARE(QDir::currentPath(), shop());
    // Used only for its queries: the file is passed with each one, so they read the shop's
    // DORVA.mdb and not a file of the fixture's own.
    Fixture check;
    const QString file = shop() + QStringLiteral("/DORVA.mdb");
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(form->Label4->text().contains(file));

    QTest::keyClicks(form->Text1, QStringLiteral("ani"));
    QTest::keyClicks(form->Text2, QStringLiteral("rahasia"));
    QTest::keyClicks(form->Text3, QStringLiteral("rahasia"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // Carries out a delete still pending for the window that has just saved, so that the next line
    // sees it gone.
    flushDeletes();
    QVERIFY(!ui::Windows::instance<FOperatorPertama>());

    // The operator is kept as argon2id, and logs in at the window that opened.
    const auto rows = check.rows("SELECT Username, Password FROM Operator", {}, file);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("ani"));
    // The first check shows that the password is not kept as typed, the second that the hash
    // belongs to it. A salted hash differs each time, so it cannot be compared with a fixed text.
    QVERIFY(IsPasswordHash(rows[0][1].toString()));
    QVERIFY(PasswordMatches(rows[0][1].toString(), QStringLiteral("rahasia")));

    // Saving has opened this window by itself; StartProgram is not called again.
    auto* login = ui::Windows::instance<FLogin>();
    QVERIFY(login && login->isVisible());
    QTest::keyClicks(login->Text1, QStringLiteral("ani"));
    QTest::keyClicks(login->Text2, QStringLiteral("rahasia"));
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(ui::Windows::instance<FUtama>());

    // The goods report reads the shop folder's file with the template installed with the
    // program: no other copy of the data anywhere.
    QCOMPARE(reports::programFolder(), shop());
    auto* goods = ui::Windows::show<FLBarang>();
    QTest::mouseClick(goods->cmdCetak, Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(goods->CR.dataFiles(0), file);
    QVERIFY(goods->CR.report());
    QVERIFY(goods->CR.report()->text().contains(QStringLiteral("Toko Terpasang")));
}

void tst_Startup::operatorWindowAsLaidOut()
{
    auto* form = startFresh();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Operator Pertama"));
    QCOMPARE(form->size(), QSize(336, 216));
    QCOMPARE(form->Label1->text(), QStringLiteral("Username"));
    QCOMPARE(form->Label2->text(), QStringLiteral("Password"));
    QCOMPARE(form->Label3->text(), QStringLiteral("Ulangi Password"));
    QCOMPARE(form->Command1->text(), QStringLiteral("Simpan"));
    QCOMPARE(form->Command2->text(), QStringLiteral("Batal"));
    QCOMPARE(form->Label1->buddy(), form->Text1);
    QCOMPARE(form->Label3->buddy(), form->Text3);
    for (QLineEdit* box : {form->Text1, form->Text2, form->Text3})
        QCOMPARE(box->maxLength(), 25);
    QCOMPARE(form->Text2->echoMode(), QLineEdit::Password);
    QCOMPARE(form->Text3->echoMode(), QLineEdit::Password);
    // In a dialog, Enter presses the default button, so neither flag may be set if Enter in a text
    // box is not to save.
    QVERIFY(!form->Command1->autoDefault() && !form->Command1->isDefault());
    // Every control inside the window, none over another.
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // geometry() is relative to the parent, so it can be held against the form's own rectangle
        // only for direct children.
        QVERIFY2(form->rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                     qPrintable(w->objectName() + " " + other->objectName()));
    }
    // The application has no focus widget while none of its windows is active; the form still
    // knows which of its controls would get the focus.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : form->focusWidget(), form->Text1);
    QWidget* order = form->Text1;
    for (QWidget* next : {static_cast<QWidget*>(form->Text2), static_cast<QWidget*>(form->Text3),
                          static_cast<QWidget*>(form->Command1), static_cast<QWidget*>(form->Command2)}) {
        // The next widget in the chain must be exactly this one, so a control slipped in between
        // would fail too: Text1, Text2, Text3, Command1, Command2.
        QCOMPARE(order->nextInFocusChain(), next);
        order = next;
    }
}

void tst_Startup::refusedEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("focus");

    // The passwords are good and equal, so the name alone is at fault.
    QTest::newRow("no name") << ""
                             << "rahasia"
                             << "rahasia"
                             << "Nama operator tidak boleh kosong."
                             << "Text1";
    // Two empty passwords are equal, so comparing them would let this row through; it needs the
    // check for an empty one.
    QTest::newRow("no password") << "ani"
                                 << ""
                                 << ""
                                 << "Password tidak boleh kosong."
                                 << "Text2";
    // One letter apart. The focus goes to the repeated password, not the first.
    QTest::newRow("passwords differ") << "ani"
                                      << "rahasia"
                                      << "rahasya"
                                      << "Kedua password tidak sama."
                                      << "Text3";
}

void tst_Startup::refusedEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, box);
    QFETCH(QString, focus);

    auto* form = startFresh();
    QVERIFY(form);
    form->activateWindow();
    QTest::keyClicks(form->Text1, name);
    QTest::keyClicks(form->Text2, password);
    QTest::keyClicks(form->Text3, again);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, box);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
    // The very same window stays open, so the entries can be corrected.
    QCOMPARE(ui::Windows::instance<FOperatorPertama>(), form);
    // Asked of the form and not of the application, so the answer does not depend on the window
    // being active.
    QCOMPARE(form->focusWidget()->objectName(), focus);
    QVERIFY(!ui::Windows::instance<FLogin>());

    Fixture check;
    // The start has already made the file with its Operator table; the refused entry must not have
    // added a row.
    QCOMPARE(check.scalar("SELECT count(*) FROM Operator", {}, shop() + QStringLiteral("/DORVA.mdb")).toInt(), 0);
}

void tst_Startup::cancelEndsProgram()
{
    auto* form = startFresh();
    QVERIFY(form);
    // A name is typed first, to show that Batal keeps nothing of a half-filled window.
    QTest::keyClicks(form->Text1, QStringLiteral("ani"));
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    // The handler set in init only counts, so the test goes on running and can start the program
    // again below.
    QCOMPARE(m_ended, 1);
    QVERIFY(m_boxes.isEmpty());

    // The next start asks again: the file still has no operator.
    ui::Windows::unloadAll();
    flushDeletes();
    // Not null only if the operator window came up again.
    QVERIFY(startFresh());
}

void tst_Startup::laterStartGoesToLogin()
{
    QVERIFY(QDir().mkpath(shop()));
    Fixture made;
    made.makeFresh();
    made.addOperator(QStringLiteral("ani"), HashPassword(QStringLiteral("rahasia")));
    made.addGoods(QStringLiteral("BRG-001"), QStringLiteral("Beras"), 72000, 20);
    // The file is made in the fixture's folder and copied in before the start, which must then
    // find the shop already set up.
    QVERIFY(QFile::copy(made.path(), shop() + QStringLiteral("/DORVA.mdb")));

    QVERIFY(StartProgram());
    QVERIFY(!ui::Windows::instance<FOperatorPertama>());
    auto* login = ui::Windows::instance<FLogin>();
    QVERIFY(login && login->isVisible());
    QCOMPARE(QDir::currentPath(), shop());
    Fixture check;
    const QString file = shop() + QStringLiteral("/DORVA.mdb");
    // The goods and the single operator are the ones copied in: the start has not put a fresh file
    // over them.
    QCOMPARE(check.rows("SELECT KodeBarang FROM Barang", {}, file), (QList<QVariantList>{{"BRG-001"}}));
    QCOMPARE(check.scalar("SELECT count(*) FROM Operator", {}, file).toInt(), 1);
}

void tst_Startup::shopOnServerStartsWithoutFile_data()
{
    QTest::addColumn<bool>("withOperator");
    QTest::newRow("operator there") << true;
    QTest::newRow("no operator yet") << false;
}

// A shop whose tills share a server has DORVA.conf in its folder and no DORVA.mdb: the
// program goes to the server's database, and makes no file of its own beside it.
void tst_Startup::shopOnServerStartsWithoutFile()
{
    QFETCH(bool, withOperator);
    // Without a server there is nothing to connect to. The skip is met again for each data row.
    if (!Fixture::serverRun())
        QSKIP("runs with DORVA_TEST_ENGINE=postgresql");
    QVERIFY(QDir().mkpath(shop()));
    Fixture made;
    made.makeCurrent();
    if (withOperator)
        made.addOperator(QStringLiteral("ani"), HashPassword(QStringLiteral("rahasia")));
    QVERIFY(made.onServer());
    // Only the settings file is copied. It leads the program to the fixture's own database, so the
    // count at the end looks at the same data the program used.
    QVERIFY(QFile::copy(made.path(QStringLiteral("DORVA.conf")), shop() + QStringLiteral("/DORVA.conf")));

    QVERIFY(StartProgram());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    // Exactly one of the two windows is open, depending on whether the database has an operator.
    QCOMPARE(bool(ui::Windows::instance<FLogin>()), withOperator);
    QCOMPARE(bool(ui::Windows::instance<FOperatorPertama>()), !withOperator);
    QVERIFY(!QFileInfo::exists(shop() + QStringLiteral("/DORVA.mdb")));
    QCOMPARE(made.scalar("SELECT count(*) FROM Operator").toInt(), withOperator ? 1 : 0);
}

void tst_Startup::accessFileInShopFolderPointsToTheMove()
{
    QVERIFY(QDir().mkpath(shop()));
    QFile access(shop() + QStringLiteral("/DORVA.mdb"));
    QVERIFY(access.open(QIODevice::WriteOnly));
    // The length 4 has to be given: the first byte is a zero, at which a plain C string would end.
    access.write(QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(2048, '\0'));
    access.close();
    const QByteArray before = QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(2048, '\0');

    // The start itself succeeds and leads to the login window; the message is looked for after a
    // login has been tried.
    QVERIFY(StartProgram());
    auto* login = ui::Windows::instance<FLogin>();
    QVERIFY(login);
    QTest::keyClicks(login->Text1, QStringLiteral("ani"));
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    QVERIFY(!m_boxes.isEmpty());
    QVERIFY2(m_boxes[0].text.contains(QStringLiteral("Microsoft Access"))
                 && m_boxes[0].text.contains(QStringLiteral("mdb-export"))
                 && m_boxes[0].text.contains(QStringLiteral("Pindah dari file Access")),
             qPrintable(m_boxes[0].text));
    QVERIFY(access.open(QIODevice::ReadOnly));
    // The refused file must stay the same byte for byte, since the shop still has to export its
    // goods and sales from it.
    QCOMPARE(access.readAll(), before);
}

void tst_Startup::shopFolderThatCannotBeMade()
{
    // A file where the folder should be.
    QFile blocker(m_home->path() + QStringLiteral("/DORVA"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!StartProgram());
    QCOMPARE(m_boxes.size(), 1);
    // The box has to name the folder, so the user can see what stands in the way.
    QVERIFY2(m_boxes[0].text.contains(shop()), qPrintable(m_boxes[0].text));
    QCOMPARE(m_boxes[0].style, ui::BoxStyle::CriticalOk);
    QVERIFY(!ui::Windows::instance<FLogin>());
    // A start that failed leaves the working folder where it was.
    QCOMPARE(QDir::currentPath(), m_cwd);
}

void tst_Startup::shopFolderWhenNotInstalled()
{
    // From a shop folder or the build folder: the login window, nothing made, the working
    // folder kept, and the reports read beside the program as before.
    installation::setForTesting({}, {});
    // Empty paths replace those from init and stand for a program that is not installed.
    QVERIFY(!installation::isSystemWide());
    QVERIFY(StartProgram());
    QVERIFY(ui::Windows::instance<FLogin>());
    QVERIFY(!ui::Windows::instance<FOperatorPertama>());
    QCOMPARE(QDir::currentPath(), m_cwd);
    // The path init had named is still known here through shop(), and nothing may have been made
    // there.
    QVERIFY(!QFileInfo::exists(shop()));
    QCOMPARE(reports::programFolder(), QCoreApplication::applicationDirPath());
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Barang.rpt");
    // The name comes back unchanged, although m_shared holds an installed Barang.rpt.
    QCOMPARE(reports::templateFile(beside), beside);
}

void tst_Startup::shopTemplateBeforeInstalledOne()
{
    QVERIFY(QDir().mkpath(shop()));
    const QString named = shop() + QStringLiteral("/Barang.rpt");
    // The shop has no such file yet, so its name leads to the installed template.
    QCOMPARE(reports::templateFile(named), m_shared->path() + QStringLiteral("/Barang.rpt"));
    copyTemplate(QStringLiteral("Barang.rpt"), shop(), QStringLiteral("Toko Sendiri"));
    // The same name now gives another answer, because the file is there: the choice is made at
    // each call and not remembered.
    QCOMPARE(reports::templateFile(named), named);
    // A name found nowhere comes back as it was, so the message names the shop's file.
    const QString missing = shop() + QStringLiteral("/Lain.rpt");
    QCOMPARE(reports::templateFile(missing), missing);

    Fixture made;
    made.makeFresh();
    made.addGoods(QStringLiteral("BRG-001"), QStringLiteral("Beras"), 72000, 20);
    QVERIFY(QFile::copy(made.path(), shop() + QStringLiteral("/DORVA.mdb")));
    reports::CR control;
    control.setDataFiles(0, shop() + QStringLiteral("/DORVA.mdb"));
    control.setReportFileName(named);
    control.setWindowState(2);
    QVERIFY(control.setAction(1));
    QVERIFY(control.report()->text().contains(QStringLiteral("Toko Sendiri")));
    QFile::remove(named);
    // The control still has the shop's file name, but that file is gone. The second run falls back
    // to the installed template, so the choice is made anew at each run and not when the name is
    // set.
    QVERIFY(control.setAction(1));
    QVERIFY(control.report()->text().contains(QStringLiteral("Toko Terpasang")));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
