/*
 * Drives the login window by keys and clicks against a shop file made for the test, then checks
 * which window is open, which box was shown and what the Operator table holds. init puts recorders
 * in place of the message boxes and of the program's end, so m_boxes and m_ended tell what the
 * window did and no box waits for a hand. Printed messages are gathered as well, and
 * verifyNothingPrinted searches them and the boxes for a password. The tests make the file
 * themselves, because one of them needs it to be absent at first. cleanup takes the windows down
 * before the file goes.
 */
#include "Fixture.h"
#include "app/FLogin.h"
#include "app/FUtama.h"
#include "database/Database.h"
#include "database/Password.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace dorva;
using namespace dorva::ui;

namespace {

// The text for a refused name or password. Tests of other failures check that their box says
// something else, so a missing or locked file does not pass for a wrong password.
const QString salah = QStringLiteral("Username dan Password Salah");

// Every message the program printed while a test ran: no password may be among them.
QStringList printed;
// Takes the place of Qt's message handler from initTestCase on, so qDebug, qWarning and the like
// end up in the list instead of on the console.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    printed << message;
}

// A window given to deleteLater lives on until the event loop delivers the delete. This delivers
// those waiting for all objects at once, so a test can check that the window is gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TstLogin final : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Fixture> m_shop;
    QList<ShownBox> m_boxes;
    int m_ended = 0;

    // Windows::show may hand back the window left open by an earlier failed attempt, with its old
    // text still in the fields, so both are cleared before typing. After a successful login the
    // window returned is already on its way out: hold it in a QPointer.
    FLogin* attempt(const QString& user, const QString& password)
    {
        FLogin* login = Windows::show<FLogin>();
        login->Text1->clear();
        login->Text2->clear();
        QTest::keyClicks(login->Text1, user);
        QTest::keyClicks(login->Text2, password);
        QTest::mouseClick(login->Command1, Qt::LeftButton);
        return login;
    }

    void verifyNothingPrinted(const QString& secret)
    {
        // Every text contains the empty one, so an empty password would fail the check below on
        // the first message.
        if (secret.isEmpty())
            return;
        // A failure here leaves only this helper, not the test that called it, but the test is
        // still marked as failed.
        for (const QString& line : std::as_const(printed))
            QVERIFY2(!line.contains(secret), "a password was printed");
        for (const ShownBox& box : std::as_const(m_boxes))
            QVERIFY2(!box.text.contains(secret), "a password was shown");
    }

private slots:
    void initTestCase()
    {
        installFailureBoxes();
        qInstallMessageHandler(keepMessage);
    }

    void init()
    {
        // This does not make the shop file yet; makeFresh or makeHandMade does so in the tests
        // that need one.
        m_shop = std::make_unique<test::Fixture>();
        m_shop->enter();
        m_boxes.clear();
        printed.clear();
        m_ended = 0;
        // Each box is noted and answered with OK at once; a real one would stop the test until
        // somebody closed it.
        MessageBoxService::setAnswerer([this](const ShownBox& box) {
            m_boxes << box;
            return BoxOk;
        });
        // Counted instead of carried out, so the Exit button does not end the test run.
        Windows::setEndProgram([this] { ++m_ended; });
    }

    void cleanup()
    {
        Windows::unloadAll();
        flushDeletes();
        // Only after the windows are gone, so a box shown while they unload is still answered and
        // the test does not hang.
        MessageBoxService::clearAnswerer();
        Windows::setEndProgram({});
        m_shop.reset();
    }

    void layout()
    {
        FLogin* login = Windows::show<FLogin>();
        QCOMPARE(login->windowTitle(), QStringLiteral("User Login"));
        QCOMPARE(login->size(), QSize(214, 130));
        // Equal smallest and largest sizes mean the window cannot be resized.
        QCOMPARE(login->minimumSize(), login->maximumSize());
        const Qt::WindowFlags flags = login->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        struct Place {
            const char* name;
            QRect geometry;
        };
        for (const Place& p : {Place{"Text1", {96, 16, 105, 25}}, Place{"Text2", {96, 48, 105, 25}},
                               Place{"Command1", {16, 80, 81, 33}}, Place{"Command2", {120, 80, 81, 33}}}) {
            // Found by object name, which has to be the same as the member's; the null check keeps
            // a wrong name from crashing the next line.
            auto* w = login->findChild<QWidget*>(QString::fromLatin1(p.name));
            QVERIFY2(w, p.name);
            QCOMPARE(w->geometry(), p.geometry);
        }
        QCOMPARE(login->Label1->text(), QStringLiteral("Username"));
        QCOMPARE(login->Label2->text(), QStringLiteral("Password"));
        QCOMPARE(login->Label1->pos(), QPoint(16, 16));
        QCOMPARE(login->Label2->pos(), QPoint(16, 48));
        for (QLabel* label : {login->Label1, login->Label2}) {
            // The labels take the size of their text in this font, so their size is compared with
            // the hint and not with fixed numbers.
            QCOMPARE(label->size(), label->sizeHint());
            QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(label->font().pointSizeF(), 9.75);
        }
        QCOMPARE(login->findChild<QLabel*>(QStringLiteral("Label1")), login->Label1);
        QCOMPARE(login->Label1->buddy(), login->Text1);
        QCOMPARE(login->Label2->buddy(), login->Text2);
        QCOMPARE(login->Command1->text(), QStringLiteral("Login"));
        QCOMPARE(login->Command2->text(), QStringLiteral("Exit"));
        QCOMPARE(login->Text1->maxLength(), 25);
        QCOMPARE(login->Text2->maxLength(), 25);
        QCOMPARE(login->Text1->echoMode(), QLineEdit::Normal);
        QCOMPARE(login->Text2->echoMode(), QLineEdit::Password);
        // What is typed shows as one "*" a character, whatever mark the desktop's style uses.
        QTest::keyClicks(login->Text2, QStringLiteral("rahasia"));
        QCOMPARE(login->Text2->displayText(), QStringLiteral("*******"));
        QCOMPARE(login->Text2->text(), QStringLiteral("rahasia"));
        login->Text2->clear();
        QVERIFY(login->Text1->text().isEmpty() && login->Text2->text().isEmpty());
        // A QPushButton in a dialog is autoDefault unless told otherwise, and Enter in a field
        // would then press it; keysDoNothing relies on this being off.
        for (QPushButton* b : {login->Command1, login->Command2})
            QVERIFY(!b->isDefault() && !b->autoDefault());
        QCOMPARE(login->Adodc1.objectName(), QStringLiteral("Adodc1"));
        // Nothing is read before the first attempt.
        QVERIFY(!login->Adodc1.isOpen());
    }

    void tabOrder()
    {
        FLogin* login = Windows::show<FLogin>();
        // Until the window is active the application has no focus widget, and the checks below
        // would compare with null.
        QVERIFY(QTest::qWaitForWindowActive(login));
        QCOMPARE(QApplication::focusWidget(), login->Text1);
        // Text1 stands last because Tab goes round from the last button to the first field.
        const QList<QWidget*> order{login->Text2, login->Command1, login->Command2, login->Text1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void typingIsCapped()
    {
        FLogin* login = Windows::show<FLogin>();
        QTest::keyClicks(login->Text1, QString(30, QLatin1Char('a')));
        QCOMPARE(login->Text1->text(), QString(25, QLatin1Char('a')));
    }

    void accepted_data()
    {
        QTest::addColumn<bool>("handMade");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("stored"); // as the file holds it; "hash:" makes a hash of the rest
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain-text password") << false << "kasir"
                                             << "rahasia"
                                             << "rahasia";
        QTest::newRow("hashed password") << false << "kasir"
                                         << "hash:rahasia"
                                         << "rahasia";
        QTest::newRow("blanks and capitals kept") << false << "Ani Rahma"
                                                  << "Buka Toko 1"
                                                  << "Buka Toko 1";
        // The hand-made file has a Catatan column besides, which must come through the password
        // upgrade unchanged.
        QTest::newRow("hand-made file") << true << "kasir"
                                        << "rahasia"
                                        << "rahasia";
        QTest::newRow("hand-made file, hashed") << true << "kasir"
                                                << "hash:rahasia"
                                                << "rahasia";
    }
    void accepted()
    {
        QFETCH(bool, handMade);
        QFETCH(QString, user);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        handMade ? m_shop->makeHandMade() : m_shop->makeFresh();
        const bool hashed = stored.startsWith(QStringLiteral("hash:"));
        // mid(5) drops the five characters of "hash:", so "hash:rahasia" is stored as the hash of
        // "rahasia".
        const QString kept = hashed ? HashPassword(stored.mid(5)) : stored;
        // A second operator with a plain-text password, to show that the upgrade changes the row
        // of the one who logged in and no other.
        m_shop->addOperator(QStringLiteral("admin"), QStringLiteral("lain"));
        m_shop->addOperator(user, kept);
        if (handMade) {
            m_shop->exec(QStringLiteral("UPDATE Operator SET Catatan = ? WHERE Username = ?"),
                         {QStringLiteral("shift pagi"), user});
        }

        // The QPointer turns null when the window is deleted, which is checked further down.
        QPointer<FLogin> login = attempt(user, typed);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
        QVERIFY(!Windows::instance<FLogin>());
        // The window is no longer registered but its delete is still waiting, so it may be asked
        // this until flushDeletes runs.
        QVERIFY(!login->isVisible());
        FUtama* main = Windows::instance<FUtama>();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        flushDeletes();
        QVERIFY(login.isNull());

        const QString now =
            m_shop->scalar(QStringLiteral("SELECT Password FROM Operator WHERE Username = ?"), {user}).toString();
        // Whatever was stored before, a hash stands there after login: a plain-text password is
        // replaced by one that the typed password matches.
        QVERIFY(IsPasswordHash(now));
        QVERIFY(PasswordMatches(now, typed));
        if (hashed)
            QCOMPARE(now, kept); // a hash is left as it is
        // The other operator and the extra column are untouched.
        QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Password FROM Operator WHERE Username = 'admin'")),
                 QVariant(QStringLiteral("lain")));
        if (handMade) {
            QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Catatan FROM Operator WHERE Username = ?"), {user}),
                     QVariant(QStringLiteral("shift pagi")));
        }
        verifyNothingPrinted(typed);
        // The stored hash must not show up in messages or boxes either.
        verifyNothingPrinted(now);
    }

    void rejected_data()
    {
        QTest::addColumn<bool>("handMade");
        QTest::addColumn<QVariant>("user"); // as stored; null for none; invalid for no row
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typedUser");
        QTest::addColumn<QString>("typedPassword");
        const QVariant kasir(QStringLiteral("kasir")), rahasia(QStringLiteral("rahasia"));
        // A null QString variant is valid but null, so it puts a row with NULL in the table, while
        // QVariant() is invalid and puts in no row.
        const QVariant none(QMetaType::fromType<QString>());
        QTest::newRow("empty table") << false << QVariant() << QVariant() << "kasir"
                                     << "rahasia";
        QTest::newRow("empty table, empty fields") << false << QVariant() << QVariant() << ""
                                                   << "";
        QTest::newRow("wrong password") << false << kasir << rahasia << "kasir"
                                        << "rahasia1";
        QTest::newRow("password in capitals") << false << kasir << rahasia << "kasir"
                                              << "RAHASIA";
        QTest::newRow("user name in capitals") << false << kasir << rahasia << "Kasir"
                                               << "rahasia";
        QTest::newRow("trailing blank") << false << kasir << rahasia << "kasir "
                                        << "rahasia";
        QTest::newRow("stored trailing blank") << false << QVariant(QStringLiteral("kasir ")) << rahasia << "kasir"
                                               << "rahasia";
        QTest::newRow("hashed, wrong password")
            << false << kasir << QVariant(HashPassword(QStringLiteral("rahasia"))) << "kasir"
            << "rahasi";
        // NULL is not the same as an empty text: an operator without a name is not found by
        // leaving the name empty, nor does a NULL password match an empty one in the next row.
        QTest::newRow("null user name") << true << none << rahasia << ""
                                        << "rahasia";
        QTest::newRow("null password") << true << kasir << none << "kasir"
                                       << "";
    }
    void rejected()
    {
        QFETCH(bool, handMade);
        QFETCH(QVariant, user);
        QFETCH(QVariant, stored);
        QFETCH(QString, typedUser);
        QFETCH(QString, typedPassword);
        handMade ? m_shop->makeHandMade() : m_shop->makeFresh();
        if (user.isValid())
            m_shop->exec(QStringLiteral("INSERT INTO Operator (Username, Password) VALUES (?, ?)"), {user, stored});

        FLogin* login = Windows::show<FLogin>();
        QTest::keyClicks(login->Text1, typedUser);
        QTest::keyClicks(login->Text2, typedPassword);
        // Twice: every attempt reads the table afresh and fails again.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTest::mouseClick(login->Command1, Qt::LeftButton);
            // One more box for each click: the second attempt is neither swallowed nor answered
            // twice.
            QCOMPARE(m_boxes.size(), attempt);
            QCOMPARE(m_boxes.last().text, salah);
            QCOMPARE(m_boxes.last().title, QStringLiteral("Perhatian"));
            QCOMPARE(m_boxes.last().style, BoxStyle::CriticalOk);
        }
        QCOMPARE(Windows::instance<FLogin>(), login);
        QVERIFY(login->isVisible());
        QVERIFY(!Windows::instance<FUtama>());
        QCOMPARE(login->Text1->text(), typedUser);
        QCOMPARE(login->Text2->text(), typedPassword);
        // Asked of the window and not of the application, so it holds even when the window is not
        // active.
        QCOMPARE(login->focusWidget(), login->Command1);
        // A failed attempt writes nothing.
        if (user.isValid()) {
            const QVariant now = m_shop->scalar(QStringLiteral("SELECT Password FROM Operator"));
            // Compared apart from the text, because toString gives an empty text for NULL and
            // would hide a NULL changed into "".
            QCOMPARE(now.isNull(), stored.isNull());
            QCOMPARE(now.toString(), stored.toString());
        }
        verifyNothingPrinted(typedPassword);
    }

    // A plain-text password whose upgrade the file refuses (another copy of the program is
    // writing): the box says so, and the operator is let in all the same.
    void upgradeRefusedStillLogsIn()
    {
        m_shop->makeFresh();
        m_shop->addOperator(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        const int wait = Database::busyTimeoutMs();
        // The default wait is kept and put back afterwards, since the setting belongs to the whole
        // program. 50 ms makes the locked file refuse the write soon.
        Database::setBusyTimeoutMs(50);
        // A wrong password first, while the file is free: its box is number one, and the box of
        // the refused upgrade has to differ from it.
        attempt(QStringLiteral("kasir"), QStringLiteral("salah"));
        QCOMPARE(m_boxes.size(), 1);
        m_shop->lock();
        // Under the lock the password can still be read and compared; it is the writing of the
        // hash that fails, so the plain text is still there at the end.
        attempt(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        m_shop->unlock();
        Database::setBusyTimeoutMs(wait);

        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(m_boxes[1].text != salah);
        QCOMPARE(m_boxes[1].style, BoxStyle::CriticalOk);
        QVERIFY(Windows::instance<FUtama>());
        QVERIFY(!Windows::instance<FLogin>());
        QCOMPARE(m_shop->scalar(QStringLiteral("SELECT Password FROM Operator")), QVariant(QStringLiteral("rahasia")));
        verifyNothingPrinted(QStringLiteral("rahasia"));
    }

    // Enter and Esc have no action of their own.
    void keysDoNothing()
    {
        m_shop->makeFresh();
        m_shop->addOperator(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        FLogin* login = Windows::show<FLogin>();
        QTest::keyClicks(login->Text1, QStringLiteral("kasir"));
        QTest::keyClicks(login->Text2, QStringLiteral("rahasia"));
        for (QWidget* w : {static_cast<QWidget*>(login->Text2), static_cast<QWidget*>(login->Text1)}) {
            // Key_Return is the main key and Key_Enter the one on the number pad; Qt reports them
            // apart, so both are tried.
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter);
            QTest::keyClick(w, Qt::Key_Escape);
        }
        QCOMPARE(Windows::instance<FLogin>(), login);
        QVERIFY(!Windows::instance<FUtama>());
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_ended, 0);
    }

    void exitEndsTheProgram()
    {
        // No shop file is made here: Exit has to work without one.
        FLogin* login = Windows::show<FLogin>();
        QTest::mouseClick(login->Command2, Qt::LeftButton);
        QCOMPARE(m_ended, 1);
        QVERIFY(m_boxes.isEmpty());
    }

    // No file: the failure is reported (not as a wrong password); once the file is there the
    // same window logs in.
    void missingFileThenPresent()
    {
        FLogin* login = attempt(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].text != salah);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("DORVA.mdb")), qPrintable(m_boxes[0].text));
        QCOMPARE(m_boxes[0].title, QStringLiteral("Perhatian"));
        QCOMPARE(m_boxes[0].style, BoxStyle::CriticalOk);
        QCOMPARE(Windows::instance<FLogin>(), login);
        QVERIFY(!QFile::exists(m_shop->path())); // never made by trying to open it

        m_shop->makeFresh();
        m_shop->addOperator(QStringLiteral("kasir"), QStringLiteral("rahasia"));
        // Clicked without typing again: the fields kept their text after the failure, and the file
        // is looked for anew at this attempt. The box count stays at one.
        QTest::mouseClick(login->Command1, Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(Windows::instance<FUtama>());
        QVERIFY(!Windows::instance<FLogin>());
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
