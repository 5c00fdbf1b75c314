// The shop's settings as the receipts read them: the shop's header for every till, each till's
// printer and paper its own, written in one transaction, refused whole when one of them cannot
// be kept; and the printer's text read as the tills will use it.

#include "Fixture.h"

#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "entry/ShopSettings.h"

#include <QtTest>

using namespace dorva;
using dorva::test::Fixture;

namespace {

// Checks that what WriteShopSettings stores comes back from ReadShopSettings, and that
// ParsePrinterSetting sorts a printer's text into kind, name and port. Each settings test has a
// Fixture of its own, whose file both calls reach through shopOf, and names its till by a string
// such as "kasir-1". Where a test must know what is really in the file, it asks the Pengaturan
// table in plain SQL, so that a mistake made alike by writer and reader still shows. The printer
// texts need no file.
ShopDatabase shopOf(const Fixture& f)
{
    return ShopDatabase::at(f.path());
}

// Ends the whole test program when the settings cannot be read, since QVERIFY returns without a
// value and cannot stand in a function that has to give one back. A test that expects the read to
// fail calls ReadShopSettings itself.
ShopSettings read(const Fixture& f, const QString& computer)
{
    QString error;
    const auto s = ReadShopSettings(shopOf(f), computer, &error);
    if (!s)
        qFatal("settings not read: %s", qPrintable(error));
    return *s;
}

// Paper, printing and drawer are all set against their defaults (80 for 58, false for true, true
// for false), so a setting lost on its way to the file cannot pass as one that was kept.
ShopSettings sample()
{
    ShopSettings s;
    s.shopName = QStringLiteral("Toko Maju Jaya");
    // A line break is accepted here and has to come back unchanged, unlike the tab that
    // refusedSettingsWriteNothing puts into the footer.
    s.address = QStringLiteral("Jl. Merdeka 17\nBandung");
    s.footer = QStringLiteral("Terima kasih");
    s.printer = QStringLiteral("queue:struk");
    s.paperWidth = 80;
    s.printAfterPayment = false;
    s.openDrawer = true;
    return s;
}

} // namespace

class TstShopSettings final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the 100 ms that one test sets does not carry
    // over to the next.
    void init() { Database::setBusyTimeoutMs(3000); }

    void aTillNeverSetKeepsTheDefaults()
    {
        Fixture f;
        f.makeCurrent();
        const ShopSettings s = read(f, QStringLiteral("kasir-1"));
        QCOMPARE(s, ShopSettings{});
        // The comparison above would still hold if a default were changed in the struct itself;
        // these lines pin the values.
        QCOMPARE(s.paperWidth, 58);
        QVERIFY(s.printAfterPayment);
        QVERIFY(!s.openDrawer);
    }

    // Two tills of one shop: the header is the shop's, the printer each till's own, and each
    // setting stays one row however often it is written.
    void eachTillSeesTheShopsHeaderAndItsOwnPrinter()
    {
        Fixture f;
        f.makeCurrent();
        const ShopSettings first = sample();
        QCOMPARE(WriteShopSettings(shopOf(f), QStringLiteral("kasir-1"), first), QString());
        QCOMPARE(read(f, QStringLiteral("kasir-1")), first);

        // This till has written nothing yet: its header comes from the rows kasir-1 wrote, the
        // rest from the defaults.
        ShopSettings second = read(f, QStringLiteral("kasir-2"));
        QCOMPARE(second.shopName, first.shopName);
        QCOMPARE(second.address, first.address);
        QCOMPARE(second.footer, first.footer);
        QCOMPARE(second.printer, QString());
        QCOMPARE(second.paperWidth, 58);
        QVERIFY(second.printAfterPayment && !second.openDrawer);

        second.shopName = QStringLiteral("Toko Maju Jaya 2");
        second.printer = QStringLiteral("192.168.1.50:9100");
        QCOMPARE(WriteShopSettings(shopOf(f), QStringLiteral("kasir-2"), second), QString());
        // The same write again finds its rows already there and has to replace them: the counts
        // below expect 4 rows for kasir-2, not 8.
        QCOMPARE(WriteShopSettings(shopOf(f), QStringLiteral("kasir-2"), second), QString());
        // The name belongs to the shop, so the last till to write it wins for both; nothing else
        // that kasir-1 reads may change, its printer included.
        ShopSettings firstNow = first;
        firstNow.shopName = second.shopName;
        QCOMPARE(read(f, QStringLiteral("kasir-1")), firstNow);
        QCOMPARE(read(f, QStringLiteral("kasir-2")), second);

        // Three settings of the shop, four of each till.
        QCOMPARE(f.rows("SELECT Komputer, count(*) FROM Pengaturan GROUP BY Komputer ORDER BY Komputer"),
                 (QList<QVariantList>{{"", 3}, {"kasir-1", 4}, {"kasir-2", 4}}));
        // Pins how a row looks in the file: paperWidth 80 is 80 under LebarKertas, and openDrawer
        // true is 1 under BukaLaci.
        QCOMPARE(
            f.scalar("SELECT Nilai FROM Pengaturan WHERE Nama = 'LebarKertas' AND Komputer = 'kasir-1'").toString(),
            QStringLiteral("80"));
        QCOMPARE(f.scalar("SELECT Nilai FROM Pengaturan WHERE Nama = 'BukaLaci' AND Komputer = 'kasir-1'").toString(),
                 QStringLiteral("1"));
    }

    // A value that the program does not know (written by hand) leaves the default.
    void aValueNotKnownKeepsTheDefault()
    {
        Fixture f;
        f.makeCurrent();
        // 76 is a number, but neither 58 nor 80. The read has to go on past it, because a failed
        // one would end the program in read().
        f.exec("INSERT INTO Pengaturan VALUES ('LebarKertas', 'kasir-1', '76'), ('CetakOtomatis', 'kasir-1', 'ya'), "
               "('Printer', '', '/dev/usb/lp0')");
        const ShopSettings s = read(f, QStringLiteral("kasir-1"));
        QCOMPARE(s.paperWidth, 58);
        QVERIFY(s.printAfterPayment);
        QCOMPARE(s.printer, QStringLiteral("/dev/usb/lp0")); // the shop's, where the till has none
    }

    // Each row starts from sample(), which is accepted as it stands, and spoils one field, so the
    // refusal can only come from that field.
    void refusedSettingsWriteNothing_data()
    {
        QTest::addColumn<ShopSettings>("settings");
        QTest::addColumn<QString>("refusal");
        ShopSettings s = sample();
        s.printer = QStringLiteral("host:0");
        QTest::newRow("a port of 0") << s << "port \"0\" harus angka 1 sampai 65535";
        s = sample();
        s.paperWidth = 76;
        QTest::newRow("paper of 76 mm") << s << "Lebar Kertas harus 58 atau 80 mm";
        s = sample();
        // One character past the limit of 100.
        s.shopName = QString(101, QLatin1Char('A'));
        QTest::newRow("a name too long") << s << "Nama Toko panjangnya 101 karakter, paling banyak 100";
        s = sample();
        s.footer = QStringLiteral("Terima\tkasih");
        QTest::newRow("a tab in the footer") << s << "Catatan Nota berisi karakter yang tidak bisa dicetak";
    }
    void refusedSettingsWriteNothing()
    {
        QFETCH(ShopSettings, settings);
        QFETCH(QString, refusal);
        Fixture f;
        f.makeCurrent();
        const QString error = WriteShopSettings(shopOf(f), QStringLiteral("kasir-1"), settings);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // Counts the whole table, not just the spoiled setting: the good ones beside it must be
        // held back too.
        QCOMPARE(f.scalar("SELECT count(*) FROM Pengaturan").toInt(), 0);
    }

    // Told as a value, not in a box of its own: the window that asked says it.
    void aDatabaseThatCannotBeWrittenIsToldAsAValue()
    {
        Fixture f;
        f.makeCurrent();
        // The write below waits this long for the lock before it gives up, so a short time keeps
        // the test quick.
        Database::setBusyTimeoutMs(100);
        takeLastFailure();
        // Reading works before the lock is taken, so the error that follows is due to the lock and
        // not to the file.
        QVERIFY(read(f, QStringLiteral("kasir-1")) == ShopSettings{});
        f.lock();
        const QString error = WriteShopSettings(shopOf(f), QStringLiteral("kasir-1"), sample());
        f.unlock();
        QVERIFY2(error.contains(QStringLiteral("dikunci")), qPrintable(error));
        QCOMPARE(f.scalar("SELECT count(*) FROM Pengaturan").toInt(), 0);
        QCOMPARE(lastFailure(), QString()); // nothing went to the program's boxes
        // With the lock gone the same write succeeds: the failed one left nothing behind that
        // stands in its way.
        QCOMPARE(WriteShopSettings(shopOf(f), QStringLiteral("kasir-1"), sample()), QString());
    }

    void aFileNotMadeReadyForTheTillSaysHow()
    {
        Fixture f;
        // Unlike makeCurrent, this leaves the file without the Pengaturan table.
        f.makeFresh();
        QString error;
        QVERIFY(!ReadShopSettings(shopOf(f), QStringLiteral("kasir-1"), &error));
        QVERIFY2(error.contains(QStringLiteral("belum memiliki tabel Pengaturan"))
                     && error.contains(QStringLiteral("dorva-admin upgrade")),
                 qPrintable(error));
        QVERIFY(!WriteShopSettings(shopOf(f), QStringLiteral("kasir-1"), sample()).isEmpty());
    }

    // A kind of -1 marks a text that must be refused; its port is then not compared.
    void printerTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name"); // or, refused, a part of the message
        QTest::addColumn<int>("port");
        using K = PrinterChoice::Kind;
        QTest::newRow("none") << "" << int(K::None) << "" << 0;
        QTest::newRow("a device") << "/dev/usb/lp0" << int(K::Device) << "/dev/usb/lp0" << 0;
        QTest::newRow("a queue") << "queue:struk_kasir-1" << int(K::Queue) << "struk_kasir-1" << 0;
        // A system printer's name may hold a blank.
        QTest::newRow("a system printer") << "system:EPSON TM-T82" << int(K::System) << "EPSON TM-T82" << 0;
        QTest::newRow("a host by its address") << "192.168.1.50:9100" << int(K::Network) << "192.168.1.50" << 9100;
        QTest::newRow("a host by its name")
            << "printer-dapur.lan:9100" << int(K::Network) << "printer-dapur.lan" << 9100;
        // The brackets keep the address's own colons apart from the one before the port, and are
        // not part of the name.
        QTest::newRow("IPv6") << "[fe80::1]:9100" << int(K::Network) << "fe80::1" << 9100;
        QTest::newRow("the highest port") << "host:65535" << int(K::Network) << "host" << 65535;
        QTest::newRow("a port past the highest") << "host:65536" << -1 << "1 sampai 65535" << 0;
        // The text ends in two letters O, not zeros.
        QTest::newRow("a port that is no number") << "host:91OO" << -1 << "port \"91OO\"" << 0;
        QTest::newRow("no port") << "host:" << -1 << "port \"\"" << 0;
        QTest::newRow("no host") << ":9100" << -1 << "bukan nama atau alamat komputer" << 0;
        QTest::newRow("a host with a blank") << "my host:9100" << -1 << "bukan nama atau alamat komputer" << 0;
        // A dash within the name is accepted above (struk_kasir-1); here it comes first, and a
        // blank follows.
        QTest::newRow("a queue taken for an option") << "queue:-o raw" << -1 << "hanya boleh berisi huruf" << 0;
        QTest::newRow("a queue with a semicolon") << "queue:a;rm" << -1 << "hanya boleh berisi huruf" << 0;
        QTest::newRow("an empty queue") << "queue:" << -1 << "hanya boleh berisi huruf" << 0;
        QTest::newRow("an empty system printer") << "system:" << -1 << "sesudah \"system:\"" << 0;
        QTest::newRow("a relative device") << "dev/usb/lp0" << -1 << "tidak dikenal" << 0;
        QTest::newRow("a device through ..") << "/dev/../etc/passwd" << -1 << "alamat perangkat yang lengkap" << 0;
        // Refused, not trimmed.
        QTest::newRow("a blank after it") << "/dev/usb/lp0 " << -1 << "spasi di awal atau akhir" << 0;
        QTest::newRow("a word alone") << "EPSON" << -1 << "queue:NAMA" << 0;
    }
    void printerTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, port);
        const PrinterChoice c = ParsePrinterSetting(text);
        // A refused text has the kind None as well, the same as an empty one; only the problem
        // text tells the two apart.
        if (kind < 0) {
            QVERIFY2(c.problem.contains(name), qPrintable(c.problem));
            QCOMPARE(int(c.kind), int(PrinterChoice::Kind::None));
            return;
        }
        QCOMPARE(c.problem, QString());
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.name, name);
        QCOMPARE(c.port, port);
    }
};

QTEST_GUILESS_MAIN(TstShopSettings)
#include "tst_shopsettings.moc"
