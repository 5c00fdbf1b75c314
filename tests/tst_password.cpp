/*
 * Checks how stored passwords are recognised, hashed and compared. Each _data function fills a
 * table and the test it is named after runs once per row, so a new case is usually a new row. The
 * tests rest on one split: text that starts with $argon2id$ or $argon2i$ is a hash and is verified
 * as one, while other text is compared literally. IsPasswordHash tells the two apart, and
 * PasswordMatches has to follow the same split.
 */
#include "database/Password.h"

#include <QtTest>

using namespace dorva;

class tst_Password final : public QObject {
    Q_OBJECT

private slots:
    void hashVerifies_data();
    void hashVerifies();
    void hashesAreSalted();
    void plainText_data();
    void plainText();
    void recognisesHashes_data();
    void recognisesHashes();
    void brokenHashMatchesNothing();
};

void tst_Password::hashVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("wrong");

    // The wrong guesses differ by a capital, a missing letter or a blank at one end, so trimming
    // or folding case before hashing would fail here.
    QTest::newRow("word") << "rahasia" << QStringList{"Rahasia", "rahasi", "rahasia ", " rahasia", ""};
    QTest::newRow("blanks inside") << "kata sandi toko" << QStringList{"katasanditoko", "kata sandi toko "};
    QTest::newRow("accents") << QStringLiteral("kopi-ü-ß") << QStringList{"kopi-u-s", QStringLiteral("kopi-Ü-ß")};
    // Catches a length limit: cut at 24 letters the shorter guess would match, cut at 25 the
    // longer one would.
    QTest::newRow("25 characters") << QString(25, QLatin1Char('a'))
                                   << QStringList{QString(24, QLatin1Char('a')), QString(26, QLatin1Char('a'))};
    QTest::newRow("empty") << "" << QStringList{" ", "a"};
}

void tst_Password::hashVerifies()
{
    QFETCH(QString, password);
    QFETCH(QStringList, wrong);

    const QString hash = HashPassword(password);
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(PasswordMatches(hash, password));
    for (const QString& w : wrong)
        QVERIFY2(!PasswordMatches(hash, w), qPrintable(w));
    // The hash itself typed in is not the password.
    QVERIFY(!PasswordMatches(hash, hash));
}

void tst_Password::hashesAreSalted()
{
    const QString a = HashPassword("rahasia");
    const QString b = HashPassword("rahasia");
    // Equal passwords give different strings, so a stored hash cannot be checked by hashing again
    // and comparing. PasswordMatches gets nothing but the hash and the password, so the salt has
    // to be read from the stored text.
    QVERIFY(a != b);
    QVERIFY(PasswordMatches(a, "rahasia"));
    QVERIFY(PasswordMatches(b, "rahasia"));
}

void tst_Password::plainText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same") << "admin"
                          << "admin" << true;
    QTest::newRow("last character differs") << "admin"
                                            << "admim" << false;
    QTest::newRow("first character differs") << "admin"
                                             << "bdmin" << false;
    QTest::newRow("capitals") << "admin"
                              << "Admin" << false;
    QTest::newRow("trailing blank typed") << "admin"
                                          << "admin " << false;
    QTest::newRow("trailing blank stored") << "admin "
                                           << "admin" << false;
    QTest::newRow("typed is a prefix") << "admin"
                                       << "adm" << false;
    QTest::newRow("stored is a prefix") << "adm"
                                        << "admin" << false;
    // A shorter text followed by zero bytes must not pass for the padded comparison.
    QTest::newRow("embedded zero") << "adm" << QString("adm") + QChar(u'\0') << false;
    // Empty stored text counts as plain text, so empty input matches it.
    QTest::newRow("both empty") << ""
                                << "" << true;
    QTest::newRow("empty stored") << ""
                                  << "a" << false;
    QTest::newRow("empty typed") << "a"
                                 << "" << false;
    QTest::newRow("accents same") << QStringLiteral("gula-é") << QStringLiteral("gula-é") << true;
    QTest::newRow("accent against plain letter") << QStringLiteral("gula-é") << "gula-e" << false;
    QTest::newRow("25 characters") << QString(25, QLatin1Char('z')) << QString(25, QLatin1Char('z')) << true;
    // Without the leading dollar this is plain text, so typing it exactly does match, unlike the
    // hash typed in hashVerifies.
    QTest::newRow("hash prefix lookalike") << "argon2id$abc"
                                           << "argon2id$abc" << true;
}

void tst_Password::plainText()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    // Makes sure the row is on the plain text side; otherwise the result below would say nothing
    // about literal comparison.
    QVERIFY(!IsPasswordHash(stored));
    QCOMPARE(PasswordMatches(stored, typed), matches);
}

void tst_Password::recognisesHashes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isHash");

    QTest::newRow("argon2id") << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA" << true;
    QTest::newRow("argon2i") << "$argon2i$v=19$m=32768,t=4,p=1$c2FsdA$aGFzaA" << true;
    // Recognition goes by the prefix alone: nothing follows it here, yet the text counts as a
    // hash. Whether it can be verified is for PasswordMatches to find out.
    QTest::newRow("argon2id prefix only") << "$argon2id$" << true;
    QTest::newRow("argon2d") << "$argon2d$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA" << false;
    QTest::newRow("bcrypt") << "$2y$10$abcdefghijklmnopqrstuv" << false;
    QTest::newRow("capitals") << "$ARGON2ID$v=19$" << false;
    QTest::newRow("leading blank") << " $argon2id$v=19$" << false;
    QTest::newRow("no leading dollar") << "argon2id$v=19$" << false;
    // The closing dollar is part of the prefix, so a longer name that merely begins with argon2id
    // is not taken for it.
    QTest::newRow("no trailing dollar") << "$argon2id" << false;
    QTest::newRow("plain word") << "rahasia" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Password::recognisesHashes()
{
    QFETCH(QString, stored);
    QFETCH(bool, isHash);
    QCOMPARE(IsPasswordHash(stored), isHash);
}

void tst_Password::brokenHashMatchesNothing()
{
    // A damaged hash is still a hash: it is never compared as plain text, so typing the
    // stored text itself does not log in.
    const QStringList broken = {"$argon2id$", "$argon2id$rusak", "$argon2i$v=19$m=1,t=1,p=1$$"};
    for (const QString& stored : broken) {
        QVERIFY(!PasswordMatches(stored, stored));
        QVERIFY(!PasswordMatches(stored, ""));
        // This is the tail of the second entry, so comparing just the part after the prefix would
        // be caught.
        QVERIFY(!PasswordMatches(stored, "rusak"));
    }
    // A cut-off real hash fails as well.
    const QString hash = HashPassword("rahasia");
    // The prefix survives the cut, so the text still counts as a hash, and one lost character is
    // enough to refuse the right password.
    QVERIFY(!PasswordMatches(hash.left(hash.size() - 1), "rahasia"));
}

QTEST_GUILESS_MAIN(tst_Password)
#include "tst_password.moc"
