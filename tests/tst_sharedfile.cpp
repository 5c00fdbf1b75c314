// Several tills on one DORVA.mdb at once, as a shop runs them: tills started together on a
// file made by hand (not yet in write-ahead mode) each open their sales window with the goods
// and without a box, and the write-ahead log stays small while tills write back to back and
// another copy reads without a pause.

#include "Fixture.h"
#include "database/Database.h"
#include "engine/Sql.h"
#include "records/DataSource.h"
#include "sales/FPenjualan.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

using namespace dorva;
using dorva::test::Fixture;

namespace {

const char* const TillRole = "--till";

// One till, started by the test in the shop folder: gets ready, waits for the word on its
// standard input so that every till opens at the same moment, opens the sales window as the
// cashier does and prints what it found as one JSON line.
int runTill(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList boxes;
    ui::installFailureBoxes();
    ui::Windows::setEndProgram([] {});
    ui::MessageBoxService::setAnswerer([&boxes](const ui::ShownBox& box) {
        boxes << box.text;
        return ui::BoxOk;
    });
    QMdiArea area;
    area.resize(900, 600);
    ui::Windows::setMdiArea(&area);
    area.show();
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    std::printf("opening\n");
    std::fflush(stdout);
    FPenjualan* window = ui::Windows::show<FPenjualan>();
    QCoreApplication::processEvents();
    auto* goods = window ? window->findChild<QComboBox*>(QStringLiteral("CmbKodeBarang")) : nullptr;
    const QJsonObject found{{"goods", goods ? goods->count() : -1}, {"boxes", QJsonArray::fromStringList(boxes)}};
    std::printf("%s\n", QJsonDocument(found).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    ui::Windows::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::MessageBoxService::clearAnswerer();
    return 0;
}

const char* const WriterRole = "--writer";
constexpr int Goods = 6000;
constexpr qint64 Stock = 100000;
// The bound the log keeps to, however long the tills write.
constexpr qint64 LogBound = qint64(16) * 1024 * 1024;

// Goods enough for the table to take some sixty pages.
void fillGoods(Fixture& f)
{
    QString goods = QStringLiteral("BEGIN;");
    for (int i = 1; i <= Goods; ++i)
        goods += QStringLiteral("INSERT INTO Barang VALUES ('BRG-%1', 'Barang nomor %1 untuk toko', %2, %3);")
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(i * 100)
                     .arg(Stock);
    f.execScript(goods + QStringLiteral("COMMIT;"));
}

// One till that writes back to back, started by the test in the shop folder: each action
// reads what its window shows, then takes stock off twenty goods records in one write, as
// "Tambah" does, and goes back to waiting for a moment. Prints how many of its writes were
// committed.
int runWriter(int argc, char** argv, int writes)
{
    QCoreApplication app(argc, argv);
    // A till that always finds the write lock taken by one that takes it again at once
    // waits long: a write is never turned away here for waiting.
    Database::setBusyTimeoutMs(60000);
    DataSource goods;
    goods.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    if (!goods.refresh())
        return 4;
    // Durability is not what is measured: the commits need not wait for the disk.
    sql::exec(Database::ifOpen(QStringLiteral("DORVA.mdb"))->writer(), QStringLiteral("PRAGMA synchronous=OFF"));
    int committed = 0;
    for (int w = 0; w < writes; ++w) {
        // The window reads the goods afresh; that read is under way while the write waits
        // for its turn.
        if (!goods.refresh() || !goods.moveTo((w * 37) % Goods))
            break;
        WriteTransaction tx(goods);
        bool ok = tx.isActive();
        for (int k = 0; k < 20 && ok; ++k)
            ok = goods.moveTo((w * 37 + k * 293) % Goods) && goods.subtractFromField(3, 1);
        if (!ok || !tx.commit())
            break;
        ++committed;
        // Back to waiting, for as long as a key takes to press.
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    std::printf("%d\n", committed);
    std::fflush(stdout);
    return 0;
}

// Reads the goods over and over in short read transactions with no pause between them, on a
// connection of its own, as the other tills' windows do all day.
class EndlessReader final {
public:
    explicit EndlessReader(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        sqlite3_busy_timeout(m_db, 5000);
        m_thread = std::thread([this] { run(); });
        // The first read has begun before the writes do.
        while (m_reads.load() == 0 && m_failures.load() == 0)
            std::this_thread::yield();
    }
    ~EndlessReader()
    {
        stop();
        sqlite3_close(m_db);
    }
    EndlessReader(const EndlessReader&) = delete;
    EndlessReader& operator=(const EndlessReader&) = delete;

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    long reads() const { return m_reads.load(); }
    long failures() const { return m_failures.load(); }

private:
    void run()
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT count(*), sum(Stok) FROM Barang", -1, &st, nullptr);
        while (!m_stop) {
            bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
            ok = ok && sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
            ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
            ++(ok ? m_reads : m_failures);
        }
        sqlite3_finalize(st);
    }

    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_reads{0};
    std::atomic<long> m_failures{0};
};

} // namespace

class TstSharedFile final : public QObject {
    Q_OBJECT

private slots:
    void tillsStartedTogetherOnHandMadeFile_data();
    void tillsStartedTogetherOnHandMadeFile();
    void logStaysSmallUnderEndlessReads();
    void logStaysSmallWhileTillsReadAsTheyWrite();
};

// Eight tills started at the same moment on a file made with the sqlite3 tool, still in its
// rollback journal: each one's opening turns the file into write-ahead mode or finds it so,
// and waits its turn for that change as for any lock, also while another program writes the
// file just then. No box, and every window has the goods.
void TstSharedFile::tillsStartedTogetherOnHandMadeFile_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("otherWriter");
    QTest::newRow("tills alone") << 6 << false;
    QTest::newRow("another program writing as they open") << 1 << true;
}

void TstSharedFile::tillsStartedTogetherOnHandMadeFile()
{
    QFETCH(int, rounds);
    QFETCH(bool, otherWriter);
    constexpr int Tills = 8;
    QStringList trouble;
    int windows = 0;
    for (int round = 1; round <= rounds; ++round) {
        Fixture f;
        f.makeHandMade();
        f.addGoods("BRG-001", "Sabun", 2500, 100);
        f.addGoods("BRG-002", "Teh", 1000, 100);
        f.addGoods("BRG-003", "Gula", 14500, 100);
        QCOMPARE(f.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        std::vector<std::unique_ptr<QProcess>> tills;
        for (int i = 0; i < Tills; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(f.dir());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(TillRole)});
            QVERIFY(p->waitForStarted(30000));
            tills.push_back(std::move(p));
        }
        auto nextLine = [](QProcess& p) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(60000))
                    return QByteArray();
            return p.readLine().trimmed();
        };
        for (auto& p : tills)
            QCOMPARE(nextLine(*p), QByteArray("ready"));
        // The other program's write holds the file's reserved lock: reading goes on, the
        // change of journal mode has to wait for it.
        sqlite3* other = nullptr;
        if (otherWriter) {
            QCOMPARE(sqlite3_open_v2(f.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // Its commit waits for the tills' reads of the moment, as any program's would.
            sqlite3_busy_timeout(other, 10000);
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Barang SET Stok = Stok", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        for (auto& p : tills) {
            p->write("go\n");
            p->waitForBytesWritten(10000);
        }
        if (other) {
            for (auto& p : tills)
                QCOMPARE(nextLine(*p), QByteArray("opening"));
            // Long enough for every till to come to the change of mode, well within the time
            // a till waits for a lock.
            QTest::qWait(300);
            QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        }
        for (auto& p : tills) {
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            QByteArray out = p->readAllStandardOutput().trimmed();
            out = out.mid(out.lastIndexOf('\n') + 1);
            const QJsonObject found = QJsonDocument::fromJson(out).object();
            ++windows;
            const QStringList boxes = found.value("boxes").toVariant().toStringList();
            if (found.value("goods").toInt() != 3 || !boxes.isEmpty())
                trouble << QStringLiteral("round %1: %2 goods, boxes: %3")
                               .arg(round)
                               .arg(found.value("goods").toInt())
                               .arg(boxes.join(QStringLiteral(" | ")));
        }
        if (const QString mode = f.scalar("PRAGMA journal_mode").toString(); mode != QLatin1String("wal"))
            trouble << QStringLiteral("round %1: the file was left in journal mode %2").arg(round).arg(mode);
    }
    QVERIFY2(trouble.isEmpty(),
             qPrintable(QStringLiteral("%1 findings over %2 windows: %3")
                            .arg(trouble.size())
                            .arg(windows)
                            .arg(trouble.join(QStringLiteral("; ")))));
}

// The program's writes, back to back, while another connection reads without ever pausing:
// no moment without a reader comes, yet the log is moved into the file and starts over, so
// it stays small however much is written. The reader is never turned away meanwhile.
void TstSharedFile::logStaysSmallUnderEndlessReads()
{
    Fixture f;
    f.makeFresh();
    fillGoods(f);
    const auto db = Database::open(f.path());
    QVERIFY(db);
    sql::Connection* writer = db->writer();
    // Durability is not what is measured here: the commits need not wait for the disk.
    QCOMPARE(sql::exec(writer, QStringLiteral("PRAGMA synchronous=OFF")), SQLITE_OK);
    const QString log = f.path() + QStringLiteral("-wal");
    qint64 largest = 0;
    // Three of them, each beginning its reads at other moments: at no instant is none of
    // them reading.
    EndlessReader first(f.path()), second(f.path()), third(f.path());
    for (int commit = 0; commit < 1000; ++commit) {
        QCOMPARE(sql::exec(writer, QStringLiteral("BEGIN IMMEDIATE")), SQLITE_OK);
        // One goods record in fifty: some sixty pages, every leaf of the table, so that the
        // 1,000 commits put over 200 MB through the log.
        sql::Statement take(writer, QStringLiteral("UPDATE Barang SET Stok = Stok - 1 WHERE rowid % 50 = ?1"));
        take.bind(1, commit % 50);
        QCOMPARE(take.step(), SQLITE_DONE);
        QCOMPARE(sql::exec(writer, QStringLiteral("COMMIT")), SQLITE_OK);
        largest = std::max(largest, QFileInfo(log).size());
    }
    for (EndlessReader* reader : {&first, &second, &third}) {
        reader->stop();
        QCOMPARE(reader->failures(), 0L);
        QVERIFY(reader->reads() > 0);
    }
    QVERIFY2(largest <= LogBound, qPrintable(QStringLiteral("largest -wal %1 bytes").arg(largest)));
    QCOMPARE(f.scalar("SELECT sum(Stok) FROM Barang").toLongLong(), Goods * Stock - qint64(1000) * 120);
}

// Three tills writing back to back, each with its window reading while its write waits for
// the others: a checkpoint that holds writes off to wait for the readers must not wait for
// a till that waits for it. The log stays small all the same.
void TstSharedFile::logStaysSmallWhileTillsReadAsTheyWrite()
{
    Fixture f;
    f.makeFresh();
    fillGoods(f);
    constexpr int Tills = 3;
    constexpr int Writes = 200;
    std::vector<std::unique_ptr<QProcess>> tills;
    for (int i = 0; i < Tills; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(f.dir());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(WriterRole), QString::number(Writes)});
        QVERIFY(p->waitForStarted(30000));
        tills.push_back(std::move(p));
    }
    const QString log = f.path() + QStringLiteral("-wal");
    qint64 largest = 0;
    for (auto& p : tills) {
        while (p->state() != QProcess::NotRunning) {
            p->waitForFinished(2);
            largest = std::max(largest, QFileInfo(log).size());
        }
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray::number(Writes));
    }
    // Some 12,000 pages (close to 50 MB) went through the log.
    QVERIFY2(largest <= LogBound, qPrintable(QStringLiteral("largest -wal %1 bytes").arg(largest)));
    QCOMPARE(f.scalar("SELECT sum(Stok) FROM Barang").toLongLong(), Goods * Stock - qint64(Tills) * Writes * 20);
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], TillRole) == 0) {
        int qtArgc = 1;
        return runTill(qtArgc, argv);
    }
    if (argc >= 3 && std::strcmp(argv[1], WriterRole) == 0) {
        int qtArgc = 1;
        return runWriter(qtArgc, argv, std::atoi(argv[2]));
    }
    QApplication app(argc, argv);
    TstSharedFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedfile.moc"
