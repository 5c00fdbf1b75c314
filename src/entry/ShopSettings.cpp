/*
 * Reads, checks and writes the receipt settings of a shop and its tills, stored as rows of name,
 * till and value. Reading lays a till's rows over the shop's and starts from the defaults of
 * ShopSettings. Writing first runs the same checks a caller can ask for alone, then needs
 * permission, then puts every row and a history entry into one transaction. The printer text is
 * stored as typed and taken apart by a parser, which the checks use to find out whether it names
 * anything usable. Problems travel back as message texts, and an empty text means success.
 */
#include "entry/ShopSettings.h"

#include "common/Computer.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "engine/Sql.h"
#include "records/Access.h"
#include "records/DataSource.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace dorva {

namespace {

// The settings' names in the table, for the whole shop and for one till.
const QString kShopName = QStringLiteral("NamaToko");
const QString kAddress = QStringLiteral("AlamatToko");
const QString kFooter = QStringLiteral("CatatanNota");
const QString kPrinter = QStringLiteral("Printer");
const QString kPaperWidth = QStringLiteral("LebarKertas");
const QString kPrintAfterPayment = QStringLiteral("CetakOtomatis");
const QString kOpenDrawer = QStringLiteral("BukaLaci");

// How long the receipt's texts may be: a name over a few lines of the narrowest paper, an
// address and a closing line of a few lines each.
constexpr int MaxNameLength = 100;
constexpr int MaxTextLength = 300;
constexpr int MaxPrinterLength = 255;

// Ends several refusals as their last argument. A form added to ParsePrinterSetting has to be
// named here too, or the operator is not told of it.
const QString kForms = QStringLiteral("Tulis salah satu bentuk ini: alamat perangkat (/dev/usb/lp0), antrean printer "
                                      "(queue:NAMA), printer jaringan (host:9100, misalnya 192.168.1.50:9100), "
                                      "printer sistem (system:NAMA), atau kosongkan bila kasir ini tanpa printer.");

// The kind stays None, the same as for a till without a printer, so a caller has to look at
// problem to tell the two apart.
PrinterChoice refused(const QString& why)
{
    PrinterChoice c;
    c.problem = why;
    return c;
}

// With lines set, "\n" is the one control character let through; a tab or "\r" is still refused.
// The test goes by UTF-16 unit, and half of a surrogate pair does not count as printable, so
// characters such as emoji are refused as well. An empty text passes.
bool printable(const QString& text, bool lines)
{
    for (const QChar c : text) {
        if (lines && c == QLatin1Char('\n'))
            continue;
        if (!c.isPrint())
            return false;
    }
    return true;
}

// Expects a text with at least one colon in it. The last colon parts host from port, so
// "[::1]:9100" gives the host "[::1]" and the port "9100".
PrinterChoice network(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = text.left(colon);
    const QString port = text.mid(colon + 1);
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // Checks the brackets and the characters between them, not whether they form a valid address.
    // Without brackets "::1:9100" is refused, since its host "::1" does not fit the name pattern
    // either.
    static const QRegularExpression v6(QStringLiteral("^\\[[0-9A-Fa-f:.]{2,45}\\]$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (host.isEmpty() || !(name.match(host).hasMatch() || v6.match(host).hasMatch()))
        return refused(QStringLiteral("Printer \"%1\": \"%2\" bukan nama atau alamat komputer yang benar. %3")
                           .arg(text, host, kForms));
    // The pattern comes before toInt, which would also take a sign. Anything but one to five
    // digits becomes 0 and falls to the range check below, as does 99999.
    const int number = digits.match(port).hasMatch() ? port.toInt() : 0;
    if (number < 1 || number > 65535)
        return refused(QStringLiteral("Printer \"%1\": port \"%2\" harus angka 1 sampai 65535 (printer struk "
                                      "jaringan biasanya 9100).")
                           .arg(text, port));
    PrinterChoice c;
    c.kind = PrinterChoice::Kind::Network;
    // The brackets only served to part the address from the port: "[::1]" has 5 characters, and
    // the 3 from position 1 are "::1".
    c.name = host.startsWith(QLatin1Char('[')) ? host.mid(1, host.size() - 2) : host;
    c.port = number;
    return c;
}

} // namespace

// An empty text is a valid choice of no printer, so it returns without a problem. The forms are
// then tried in a fixed order: path, queue, system printer, and host with port last.
PrinterChoice ParsePrinterSetting(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.size() > MaxPrinterLength)
        return refused(QStringLiteral("Isian Printer terlalu panjang (%1 karakter, paling banyak %2).")
                           .arg(text.size())
                           .arg(MaxPrinterLength));
    // Has to come before the patterns further down: their "$" also matches just before a closing
    // line break, which this check has ruled out by then.
    if (!printable(text, false) || text.trimmed() != text)
        return refused(QStringLiteral("Isian Printer berisi spasi di awal atau akhir, atau karakter yang tidak bisa "
                                      "dicetak. %1")
                           .arg(kForms));
    PrinterChoice c;
    // Tried first, so that a device path may hold a colon without being read as a host and port.
    if (text.startsWith(QLatin1Char('/'))) {
        // A device by its whole path; never one reached through "..".
        if (text.split(QLatin1Char('/')).contains(QStringLiteral("..")) || text.endsWith(QLatin1Char('/'))
            || text.contains(QStringLiteral("//")))
            return refused(QStringLiteral("Printer \"%1\" bukan alamat perangkat yang lengkap dan langsung, misalnya "
                                          "/dev/usb/lp0.")
                               .arg(text));
        c.kind = PrinterChoice::Kind::Device;
        c.name = text;
        return c;
    }
    // "Queue:struk" and "queue:struk" mean the same. The mid(6) and mid(7) below cut off exactly
    // the length of the prefix asked for here.
    const auto prefixed = [&](const char* prefix) {
        return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    if (prefixed("queue:")) {
        // Handed to the printing system as the queue's name: never something it could take for
        // one of its options.
        static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,126}$"));
        // The name keeps its own upper and lower case. It may have up to 127 characters, one for
        // the first and 126 after it.
        const QString queue = text.mid(6);
        if (!safe.match(queue).hasMatch())
            return refused(QStringLiteral("Nama antrean printer \"%1\" hanya boleh berisi huruf, angka, titik, garis "
                                          "bawah dan tanda minus (tidak di awal), misalnya queue:struk.")
                               .arg(queue));
        c.kind = PrinterChoice::Kind::Queue;
        c.name = queue;
        return c;
    }
    if (prefixed("system:")) {
        // Only a blank name is refused, because a system printer's name may contain spaces and
        // signs that a queue's may not. It is kept exactly as typed after the colon.
        const QString printer = text.mid(7);
        if (printer.trimmed().isEmpty())
            return refused(QStringLiteral("Sebutkan nama printer sistem sesudah \"system:\", misalnya "
                                          "system:EPSON_TM-T82."));
        c.kind = PrinterChoice::Kind::System;
        c.name = printer;
        return c;
    }
    // Must stay below the two prefixes: "queue:struk" has a colon too and would be read as the
    // host "queue" with the port "struk".
    if (text.contains(QLatin1Char(':')))
        return network(text);
    // What is left has neither a leading slash nor a colon, such as "lp0" typed without its path.
    return refused(QStringLiteral("Printer \"%1\" tidak dikenal. %2").arg(text, kForms));
}

// Tells the first problem found, not all of them: lengths first, then characters, paper and
// printer. Lengths count UTF-16 units, line breaks included.
QString ShopSettingsProblem(const ShopSettings& s)
{
    const auto tooLong = [](const QString& field, const QString& text, int most) {
        return QStringLiteral("Isian %1 panjangnya %2 karakter, paling banyak %3.")
            .arg(field)
            .arg(text.size())
            .arg(most);
    };
    if (s.shopName.size() > MaxNameLength)
        return tooLong(QStringLiteral("Nama Toko"), s.shopName, MaxNameLength);
    if (s.address.size() > MaxTextLength)
        return tooLong(QStringLiteral("Alamat"), s.address, MaxTextLength);
    if (s.footer.size() > MaxTextLength)
        return tooLong(QStringLiteral("Catatan Nota"), s.footer, MaxTextLength);
    if (!printable(s.shopName, false))
        return QStringLiteral("Isian Nama Toko berisi karakter yang tidak bisa dicetak.");
    if (!printable(s.address, true))
        return QStringLiteral("Isian Alamat berisi karakter yang tidak bisa dicetak.");
    if (!printable(s.footer, true))
        return QStringLiteral("Isian Catatan Nota berisi karakter yang tidak bisa dicetak.");
    if (s.paperWidth != 58 && s.paperWidth != 80)
        return QStringLiteral("Lebar Kertas harus 58 atau 80 mm, bukan %1.").arg(s.paperWidth);
    // Empty for a till without a printer as well as for a usable one, so both can be saved.
    return ParsePrinterSetting(s.printer).problem;
}

std::optional<ShopSettings> ReadShopSettings(const ShopDatabase& shop, QString* error)
{
    return ReadShopSettings(shop, ThisComputer(), error);
}

// On failure the reason is written through error without a test for null, so callers must pass a
// string.
std::optional<ShopSettings> ReadShopSettings(const ShopDatabase& shop, const QString& computer, QString* error)
{
    const FailureCapture capture; // told as a value, never in a box of its own
    const auto db = Database::open(shop);
    sql::Connection* c = db ? db->openConnection() : nullptr;
    // Covers both a database that did not open and a connection that was not given; the capture
    // holds the reason for either.
    if (!c) {
        *error = capture.text();
        return std::nullopt;
    }
    // Set up only once there is a connection. Locals go in reverse order, so the statement made
    // further down is gone before the connection is given back, and db is released after that.
    const auto giveBack = qScopeGuard([&] { db->giveBack(c); });
    int rc = sql::Ok;
    // No columns can mean a missing table or a failed read, and rc tells which: only the first is
    // answered with the advice to upgrade.
    if (c->tableColumns(QLatin1String(schema::Settings), &rc).isEmpty()) {
        *error = rc != sql::Ok ? sql::describeError(c, rc, db->name())
                               : QStringLiteral("%1 belum memiliki tabel Pengaturan. Siapkan dulu dengan perintah "
                                                "\"dorva-admin upgrade\"; data yang ada tidak berubah.")
                                     .arg(db->where());
        return std::nullopt;
    }
    // The shop's rows first, then this till's over them.
    sql::Statement st(c,
                      QStringLiteral("SELECT Nama, Nilai FROM Pengaturan WHERE Komputer = '' OR Komputer = ?1 "
                                     "ORDER BY Komputer"));
    if (!st.isValid()) {
        *error = sql::describeError(c, st.prepareCode(), db->name());
        return std::nullopt;
    }
    st.bind(1, computer);
    // Starts from the defaults, so a setting without a row keeps its own: 58 mm paper, printing
    // after payment, drawer shut.
    ShopSettings s;
    // The empty Komputer sorts before every till's name, so a later row replaces an earlier one:
    // with LebarKertas 58 for the shop and 80 for the till, the result is 80. An unknown name is
    // passed over, and so is a paper width or switch with an unexpected value, which leaves what
    // was there before. The printer text is not checked here.
    while ((rc = st.step()) == sql::Row) {
        const QString name = st.column(0).toString();
        const QString value = st.column(1).toString();
        if (name == kShopName)
            s.shopName = value;
        else if (name == kAddress)
            s.address = value;
        else if (name == kFooter)
            s.footer = value;
        else if (name == kPrinter)
            s.printer = value;
        else if (name == kPaperWidth && (value == QLatin1String("58") || value == QLatin1String("80")))
            s.paperWidth = value.toInt();
        else if (name == kPrintAfterPayment && (value == QLatin1String("1") || value == QLatin1String("0")))
            s.printAfterPayment = value == QLatin1String("1");
        else if (name == kOpenDrawer && (value == QLatin1String("1") || value == QLatin1String("0")))
            s.openDrawer = value == QLatin1String("1");
    }
    // The loop also ends on an error. Settings read halfway are not returned, since they would
    // look like defaults.
    if (rc != sql::Done) {
        *error = sql::describeError(c, rc, db->name());
        return std::nullopt;
    }
    return s;
}

namespace {
// The settings as their rows hold them: the shop's three first, then the till's.
QList<std::pair<QString, QString>> settingsRows(const ShopSettings& s)
{
    // Must write the very texts ReadShopSettings accepts, "1" and "0"; another word for yes would
    // be passed over when read.
    const auto yes = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {{kShopName, s.shopName},
            {kAddress, s.address},
            {kFooter, s.footer},
            {kPrinter, s.printer},
            {kPaperWidth, QString::number(s.paperWidth)},
            {kPrintAfterPayment, yes(s.printAfterPayment)},
            {kOpenDrawer, yes(s.openDrawer)}};
}
} // namespace

QString WriteShopSettings(const ShopDatabase& shop, const ShopSettings& settings)
{
    return WriteShopSettings(shop, ThisComputer(), settings);
}

QString WriteShopSettings(const ShopDatabase& shop, const QString& computer, const ShopSettings& s)
{
    // Checked before the database is touched, so a refused text costs no lock.
    if (QString problem = ShopSettingsProblem(s); !problem.isEmpty())
        return problem;
    // The till's rows are told from the shop's by Komputer alone. With an empty name this till's
    // printer and paper would be written as the settings of every till.
    if (computer.isEmpty())
        return QStringLiteral("Nama komputer kasir ini tidak diketahui, jadi printernya tidak bisa disimpan. %1")
            .arg(QLatin1String(schema::NotSaved));
    // The shop's settings are the owner's, whichever window asks.
    if (QString refused = RefusedWrite(QLatin1String(schema::Settings), WriteKind::Change); !refused.isEmpty())
        return refused + QLatin1Char(' ') + QLatin1String(schema::NotSaved);
    // Wanted only for the history. If it cannot be read the write still goes on, and the entry has
    // an empty text for the values before.
    QString unread;
    const std::optional<ShopSettings> before = ReadShopSettings(shop, computer, &unread);
    // Has to exist before the transaction is begun, so that a failure to begin it can be returned
    // as text.
    const FailureCapture capture;
    DataSource anchor;
    anchor.setDatabase(shop);
    anchor.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Settings)));
    WriteTransaction tx(anchor);
    const auto db = tx.isActive() ? Database::open(shop) : nullptr;
    if (!db)
        return capture.text();
    sql::Connection* w = db->writer();
    const QList<std::pair<QString, QString>> rows = settingsRows(s);
    // The 3 is the number of shop-wide rows at the head of settingsRows. A new shop-wide setting
    // has to go among those and raise the number in both calls, or it is saved for one till only.
    const QList<std::pair<QString, QString>> whole = rows.mid(0, 3);
    const QList<std::pair<QString, QString>> till = rows.mid(3);
    // Each setting changed where it is and added where it is not: one row per name and till,
    // also on a table made without its key. The write lock is held, so no other till adds the
    // same row meanwhile.
    sql::Statement change(w, QStringLiteral("UPDATE Pengaturan SET Nilai = ?3 WHERE Nama = ?1 AND Komputer = ?2"));
    sql::Statement add(w, QStringLiteral("INSERT INTO Pengaturan (Nama, Komputer, Nilai) VALUES (?1, ?2, ?3)"));
    const auto failed = [&](int rc) {
        return sql::describeError(w, rc, db->name()) + QLatin1Char(' ') + QLatin1String(schema::NotSaved);
    };
    // Both statements are checked before the first row is written.
    if (!change.isValid())
        return failed(change.prepareCode());
    if (!add.isValid())
        return failed(add.prepareCode());
    // Both statements number their values alike, ?1 name, ?2 till, ?3 value, so one list serves
    // either. Each is used again for every row and must be reset first.
    const auto put = [&](const QString& name, const QString& where, const QString& value) -> QString {
        change.reset();
        change.bindAll({name, where, value});
        if (const int rc = change.step(); rc != sql::Done)
            return failed(rc);
        // An update counts the row it matched even when the value stays the same, so saving
        // unchanged settings adds no second row.
        if (w->changes() > 0)
            return {};
        add.reset();
        add.bindAll({name, where, value});
        if (const int rc = add.step(); rc != sql::Done)
            return failed(rc);
        return {};
    };
    // An error on any row returns before the commit, so the rows already put are not committed.
    for (const auto& [name, value] : whole)
        if (QString e = put(name, QString(), value); !e.isEmpty())
            return e;
    for (const auto& [name, value] : till)
        if (QString e = put(name, computer, value); !e.isEmpty())
            return e;
    // Recorded with the settings before and after, in the same write.
    const auto values = [&](const ShopSettings& v) {
        // Built from settingsRows again, so the history names the settings just as the table does,
        // and a setting added there is recorded too.
        QStringList names;
        QVariantList all;
        for (const auto& [name, value] : settingsRows(v)) {
            names << name;
            all << value;
        }
        return RecordValues(names, all);
    };
    // The commit is tried only once the history entry is in; if that fails, the settings are not
    // committed either.
    if (!anchor.recordHistory({QLatin1String(history::SettingsChanged),
                               {},
                               {},
                               QStringLiteral("Pengaturan toko dan kasir %1").arg(computer),
                               before ? values(*before) : QString(),
                               values(s)})
        || !tx.commit())
        return capture.text();
    return {};
}

} // namespace dorva
