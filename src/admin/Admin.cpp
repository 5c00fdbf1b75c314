/*
 * Carries out the shop's administration commands: creating, filling, upgrading, copying and
 * backing up its database, moving tables as CSV, keeping its operators and showing its history.
 * runAdmin passes the arguments to dispatch, which sorts options from plain words, refuses what
 * does not fit the command and calls the function that does the work. Those working on goods,
 * operators or history open an AdminStore through openStore and turn its answer into a message and
 * an exit code. Results are written to out, problems and prompts to err. A new password is read,
 * checked and hashed here, and the store is given the hash alone.
 */
#include "admin/Admin.h"

#include "admin/Commands.h"
#include "admin/Input.h"
#include "admin/Upgrade.h"
#include "admin/store/AdminStore.h"
#include "admin/store/ShopCopy.h"
#include "database/Password.h"
#include "database/ShopDatabase.h"

#include <QDate>
#include <QFile>

#include <csignal>
#include <optional>

#include <termios.h>
#include <unistd.h>

namespace dorva {

using admin::isStdin;
using admin::readStdinLine;

namespace {

// Relative, so it means the folder the program is run in. Used wherever a command's file is left
// out.
const QString DefaultFile = QStringLiteral("DORVA.mdb");

// A few goods to try the windows with; prices in rupiah.
const QList<AdminStore::Goods> DemoGoods = {
    {QStringLiteral("BRG-001"), QStringLiteral("Beras Pandan Wangi 5 kg"), 72000, 20},
    {QStringLiteral("BRG-002"), QStringLiteral("Minyak Goreng 2 liter"), 34000, 30},
    {QStringLiteral("BRG-003"), QStringLiteral("Gula Pasir 1 kg"), 17500, 40},
    {QStringLiteral("BRG-004"), QStringLiteral("Telur Ayam 1 kg"), 28000, 15},
    {QStringLiteral("BRG-005"), QStringLiteral("Teh Celup isi 25"), 7500, 50},
    {QStringLiteral("BRG-006"), QStringLiteral("Kopi Bubuk 200 gram"), 15000, 25},
    {QStringLiteral("BRG-007"), QStringLiteral("Mi Instan Goreng"), 3500, 120},
    {QStringLiteral("BRG-008"), QStringLiteral("Sabun Mandi Batang"), 4000, 60},
};

// Nothing inside the text is escaped; this is for messages to people, not for SQL.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Overwrites a password's characters before the string is dropped.
void forget(QString& secret)
{
    // Filled before it is cleared: clear() only lets go of the buffer, and the characters would
    // stay behind in memory.
    secret.fill(QChar(u'\0'));
    secret.clear();
}

// Echo off on the terminal for as long as it lives. A signal that ends the program while
// the password is being typed puts the terminal back first.
class HiddenInput final {
public:
    // The order matters: save the settings, install the handlers, then turn echo off. When the
    // settings cannot be read, echo is left as it is and m_active stays false.
    HiddenInput()
    {
        // s_saved has to be filled before a handler is in place, because onSignal writes it back
        // to the terminal.
        if (tcgetattr(STDIN_FILENO, &s_saved) != 0)
            return;
        termios quiet = s_saved;
        // Only echo is taken away. The other flags stay as they were, so the terminal still
        // delivers a whole line at Enter if it did so before.
        quiet.c_lflag &= tcflag_t(~ECHO);
        struct sigaction sa = {};
        sa.sa_handler = &HiddenInput::onSignal;
        sigemptyset(&sa.sa_mask);
        // Installed while echo is still on, so there is no moment in which a signal could end the
        // program and leave the terminal silent. The earlier handlers are kept for the destructor.
        for (int i = 0; i < SignalCount; ++i)
            sigaction(Signals[i], &sa, &m_previous[i]);
        // TCSAFLUSH throws away what was typed but not yet read, so keys struck before the prompt
        // do not become part of the password. m_active records that the change was accepted and
        // has to be undone.
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput()
    {
        // Echo comes back before the earlier handlers do; a signal arriving between the two steps
        // still runs onSignal, which sets the same settings once more.
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_saved);
        for (int i = 0; i < SignalCount; ++i)
            sigaction(Signals[i], &m_previous[i], nullptr);
    }
    // Not to be copied: a copy's destructor would put the terminal and the handlers back while the
    // first is still reading.
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    // Static, because sigaction takes a plain function that gets the signal's number and no
    // object.
    static void onSignal(int sig)
    {
        // Handlers may call only functions that are async-signal-safe; POSIX counts tcsetattr,
        // signal and raise among them. Streams or QString have no place here.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_saved);
        // With the default action back, raising the signal again ends the program by that signal,
        // so a parent process sees the true cause and not an ordinary exit. It takes effect when
        // the handler returns, as the signal is blocked until then.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }

    // Gives the size of both Signals and m_previous and bounds the loops, so it has to be raised
    // along with the list when a signal is added.
    static constexpr int SignalCount = 4;
    static constexpr int Signals[SignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    // Shared by the whole class so that onSignal can reach it. For that reason only one
    // HiddenInput may live at a time: a second one would save the silent settings over the real
    // ones.
    static inline termios s_saved = {};
    // The entry at index i belongs to Signals[i].
    struct sigaction m_previous[SignalCount] = {};
    bool m_active = false;
};

// The new password, or the reason there is none (then *problem is set).
std::optional<QString> readPassword(QTextStream& in, QTextStream& err, QString* problem)
{
    // There are three ways in: typed twice at a terminal, one line from standard input that is no
    // terminal, or one line from another stream. No value means that no line was read; an empty
    // line is a value and goes on to OperatorPasswordProblem.
    std::optional<QString> first;
    // The terminal is asked about only when in really reads standard input; for any other stream
    // it would say nothing about where the password comes from.
    if (isStdin(in) && ::isatty(STDIN_FILENO) == 1) {
        std::optional<QString> second;
        {
            // The inner block ends this object's life, and with it the silence, before the two
            // entries are compared.
            HiddenInput hidden;
            // Prompts go to err so that out holds results only, and are flushed because the read
            // that follows waits with the text otherwise still in the buffer.
            err << "Password: " << Qt::flush;
            first = readStdinLine();
            // The user's Enter is not echoed, so the line is ended here.
            err << "\n" << Qt::flush;
            // An empty or missing first entry is not asked for again; second then stays without a
            // value and the checks further down decide.
            if (first && !first->isEmpty()) {
                err << "Ulangi password: " << Qt::flush;
                second = readStdinLine();
                err << "\n" << Qt::flush;
            }
        }
        // Input that ends at the second prompt counts as a mismatch: first holds "abc", second has
        // no value, and nothing is changed. Both entries are wiped before leaving.
        if (first && !first->isEmpty() && (!second || *second != *first)) {
            forget(*first);
            if (second)
                forget(*second);
            *problem = QStringLiteral("Kedua password tidak sama; tidak ada yang diubah.");
            return std::nullopt;
        }
        // Equal to first, so it has served its purpose.
        if (second)
            forget(*second);
    } else if (isStdin(in)) {
        // A script or pipe gives the password once, without prompt or repetition.
        first = readStdinLine();
    } else {
        QString line;
        if (in.readLineInto(&line))
            first = line;
        // first shares its text with line at this point. Filling line makes it detach to a buffer
        // of its own, so first keeps the password.
        forget(line);
    }

    if (!first) {
        *problem = QStringLiteral("Tidak ada password yang dibaca.");
        return std::nullopt;
    }
    *problem = OperatorPasswordProblem(*first);
    // An empty text means the password is accepted, so *problem is empty whenever a password is
    // returned.
    if (!problem->isEmpty()) {
        forget(*first);
        return std::nullopt;
    }
    // From here the plain password is the caller's to wipe.
    return first;
}

// The stored form of a password read from in; nullopt after telling err why there is none.
std::optional<QString> readPasswordHash(QTextStream& in, QTextStream& err)
{
    QString problem;
    std::optional<QString> password = readPassword(in, err, &problem);
    if (!password) {
        err << problem << "\n";
        return std::nullopt;
    }
    // The plain text is needed up to this call and wiped right after it, before the result is
    // looked at, so the failing path does not keep it either.
    QString hash = HashPassword(*password);
    forget(*password);
    // An empty hash is how HashPassword reports failure; it must not go on to the store as an
    // operator's password.
    if (hash.isEmpty()) {
        err << "Password tidak dapat diamankan (libsodium gagal).\n";
        return std::nullopt;
    }
    return hash;
}

// Null once the reason has been written to err, so a caller has only to return AdminFailed.
std::unique_ptr<AdminStore> openStore(const ShopDatabase& shop, QTextStream& err)
{
    QString problem;
    auto store = AdminStore::open(shop, &problem);
    if (!store)
        err << problem << "\n";
    return store;
}

// For failures without a message of their own here. It needs the store still open, since the
// reason is kept in it.
int failed(AdminStore& store, QTextStream& err)
{
    err << store.error() << "\n";
    return AdminFailed;
}

// The database as the shop knows it: the file, or the server its DORVA.conf names.
QString shownName(const ShopDatabase& shop)
{
    return shop.onServer() ? shop.server().name : shop.path();
}

// create() answers with the problem as text, and an empty one means the database was made.
int cmdInit(const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    const QString problem = AdminStore::create(shop);
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return AdminFailed;
    }
    out << "Database baru dibuat: " << shownName(shop) << "\n";
    return AdminOk;
}

// The two places are passed on as typed and not through ShopDatabase::at, since either may be a
// .conf file or a server in libpq's words instead of a shop's file.
int cmdCopy(const QString& source, const QString& target, QTextStream& out, QTextStream& err)
{
    const ShopCopyResult result = CopyShop(source, target);
    if (!result.error.isEmpty()) {
        err << result.error << "\n";
        return AdminFailed;
    }
    out << "Data toko disalin, jumlah baris dan total angka sudah dicocokkan:\n";
    for (const auto& [table, rows] : result.rows)
        out << "  " << table << ": " << rows << " baris\n";
    return AdminOk;
}

// Whether Barang is empty is judged by the store within the same call that adds the goods, not
// asked beforehand. existing is needed only for the message when it was not.
int cmdDemo(const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    qint64 existing = 0;
    switch (store->addGoodsIntoEmpty(DemoGoods, &existing)) {
    case AdminStore::Result::Done:
        out << DemoGoods.size() << " barang contoh ditambahkan ke " << shownName(shop) << "\n";
        return AdminOk;
    case AdminStore::Result::NotEmpty:
        err << "Tabel Barang di " << shownName(shop) << " sudah berisi " << existing
            << " barang; demo hanya mengisi tabel Barang yang masih kosong.\n";
        return AdminFailed;
    // Any other result has its reason in store.error().
    default: return failed(*store, err);
    }
}

// Checks run from cheap to costly: the name, the database, whether the name is taken, whether
// roles are known, and only then the password. A bad name is a usage error (2); the failures after
// it give 1.
int cmdAdd(const QString& name, const std::optional<QString>& role, const ShopDatabase& shop, QTextStream& in,
           QTextStream& out, QTextStream& err)
{
    const QString problem = OperatorNameProblem(name);
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return AdminUsage;
    }
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    // Asked before the password, so nobody types one for nothing; checked again on writing.
    const auto exists = store->hasOperator(name);
    // hasOperator has three answers: no value when the question itself failed, otherwise true or
    // false. The optional has to be tested before it is read.
    if (!exists)
        return failed(*store, err);
    if (*exists) {
        err << "Operator " << quoted(name) << " sudah ada di " << shownName(shop) << ".\n";
        return AdminFailed;
    }
    const auto roles = store->hasRoles();
    if (!roles)
        return failed(*store, err);
    // A role asked for by name is refused where it could not be kept, instead of being dropped
    // unnoticed. Without --peran the command goes on in such a database.
    if (role && !*roles) {
        err << shownName(shop) << " belum mengenal peran operator. Jalankan \"dorva-admin upgrade\" lebih dulu; "
            << "operator yang sudah ada menjadi pemilik.\n";
        return AdminFailed;
    }
    const auto hash = readPasswordHash(in, err);
    if (!hash)
        return AdminFailed;
    // pemilik is passed on even to a database without roles; the message below names a role only
    // where there are some.
    const QString given = role.value_or(QStringLiteral("pemilik"));
    switch (store->addOperator(name, *hash, given)) {
    case AdminStore::Result::Done:
        out << "Operator " << quoted(name) << " ditambahkan ke " << shownName(shop);
        if (*roles)
            out << " sebagai " << given;
        out << "\n";
        return AdminOk;
    // Possible in spite of the question above, as another process may have added the same name
    // while the password was being typed.
    case AdminStore::Result::Exists:
        err << "Operator " << quoted(name) << " sudah ada di " << shownName(shop) << ".\n";
        return AdminFailed;
    default: return failed(*store, err);
    }
}

// As in cmdAdd, the name is looked up before the password is asked for, here because it must
// exist.
int cmdPasswd(const QString& name, const ShopDatabase& shop, QTextStream& in, QTextStream& out, QTextStream& err)
{
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    const auto exists = store->hasOperator(name);
    if (!exists)
        return failed(*store, err);
    if (!*exists) {
        err << "Operator " << quoted(name) << " tidak ada di " << shownName(shop) << ".\n";
        return AdminFailed;
    }
    const auto hash = readPasswordHash(in, err);
    if (!hash)
        return AdminFailed;
    switch (store->setOperatorPassword(name, *hash)) {
    case AdminStore::Result::Done:
        out << "Password operator " << quoted(name) << " diganti di " << shownName(shop) << "\n";
        return AdminOk;
    // The operator can have been removed between the question above and the writing.
    case AdminStore::Result::Missing:
        err << "Operator " << quoted(name) << " tidak ada di " << shownName(shop) << ".\n";
        return AdminFailed;
    default: return failed(*store, err);
    }
}

// Needs no question beforehand, as nothing is typed that could be in vain; the removal itself
// reports a missing name. It does not ask for confirmation.
int cmdRemove(const QString& name, const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    switch (store->removeOperator(name)) {
    case AdminStore::Result::Done:
        out << "Operator " << quoted(name) << " dihapus dari " << shownName(shop) << "\n";
        return AdminOk;
    case AdminStore::Result::Missing:
        err << "Operator " << quoted(name) << " tidak ada di " << shownName(shop) << ".\n";
        return AdminFailed;
    default: return failed(*store, err);
    }
}

int cmdList(const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    const auto operators = store->operatorsWithRoles();
    if (!operators)
        return failed(*store, err);
    // Told on err, so a script reading out gets an empty list. Having no operators is not a
    // failure, and the exit code stays AdminOk.
    if (operators->isEmpty())
        err << "Belum ada operator di " << shownName(shop) << ".\n";
    // A file without roles lists the names alone, as always; with roles each name has its role.
    for (const auto& [name, role] : *operators) {
        out << name;
        // The tab is written only with a role, so a line without one is exactly the name.
        if (!role.isEmpty())
            out << "\t" << role;
        out << "\n";
    }
    return AdminOk;
}

// dorva-admin riwayat: the record of what happened, one row a line, the columns by tabs.
int cmdHistory(const ShopDatabase& shop, const std::optional<QDate>& from, const std::optional<QDate>& to,
               QTextStream& out, QTextStream& err)
{
    auto store = openStore(shop, err);
    if (!store)
        return AdminFailed;
    qint64 rows = 0;
    bool headed = false;
    const auto result = store->readHistory(
        from, to,
        [&](const QStringList& values) {
            // The heading waits for the first row, so a period without any leaves out empty.
            if (!headed)
                out << "Waktu\tJenis\tUsername\tPenyetuju\tKomputer\tKeterangan\tSebelum\tSesudah\n";
            headed = true;
            // A tab or line break inside a value would shift the columns or split the row, so each
            // becomes a blank: a value of "a", tab, "b" is shown as "a b". The values are const,
            // hence the copies.
            QStringList flat;
            for (const QString& v : values)
                flat << QString(v)
                            .replace(QLatin1Char('\t'), QLatin1Char(' '))
                            .replace(QLatin1Char('\n'), QLatin1Char(' '));
            out << flat.join(QLatin1Char('\t')) << "\n";
        },
        &rows);
    // Rows are written as they are read, so some may already be on out when reading fails; the
    // exit code tells whether the list is complete.
    if (result != AdminStore::Result::Done)
        return failed(*store, err);
    // The count goes to err and keeps the table on out free of any line that is not a row.
    err << rows << " baris riwayat dari " << shownName(shop) << "\n";
    return AdminOk;
}

// The problem comes first and the whole help after it, both on err. Returns the exit code so
// dispatch can leave with it directly.
int usageError(const QString& problem, QTextStream& err)
{
    err << "dorva-admin: " << problem << "\n\n" << adminUsage();
    return AdminUsage;
}

// Works in two passes. The first takes the options out, wherever they stand, and leaves the other
// arguments in words; the second takes the command from words, refuses options that belong to
// another command, and checks the number of words before anything is run.
int dispatch(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    QStringList words;
    // Set by "--", after which each argument is a plain word, so a file or an operator's name may
    // begin with a dash.
    bool optionsEnded = false;
    bool yes = false;
    std::optional<csv::Notation> notation;
    std::optional<QString> role;
    std::optional<QDate> from, to;
    // An option's value: after "=" or as the next argument.
    const auto valueOf = [&](qsizetype& i, const QString& option, QString* value) {
        // Expects that isOption has accepted the argument, so anything longer than the option's
        // name has "=" next. For "--peran=kasir" the name has 7 characters and the value starts at
        // 8, giving "kasir"; "--peran=" gives an empty value.
        const QString& a = args.at(i);
        if (a.size() > option.size()) {
            *value = a.mid(option.size() + 1);
            return true;
        }
        // The step of i is seen by the loop, which therefore does not read the value again as a
        // word. The next argument is taken whatever it looks like: in "--dari --sampai" the second
        // is read as the date and refused.
        if (i + 1 >= args.size())
            return false;
        *value = args.at(++i);
        return true;
    };
    const auto isOption = [](const QString& a, const char* option) {
        // The "=" is part of the comparison, so a longer word that merely begins with the name,
        // such as --perangkat, is not taken for --peran and ends as an unknown option.
        return a == QLatin1String(option) || a.startsWith(QLatin1String(option) + QLatin1Char('='));
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!optionsEnded && isOption(a, "--peran")) {
            QString value;
            // Compared as written, so "Kasir" is refused, whereas --angka takes capitals too.
            if (!valueOf(i, QStringLiteral("--peran"), &value)
                || (value != QLatin1String("kasir") && value != QLatin1String("pemilik")))
                return usageError(QStringLiteral("--peran perlu kasir atau pemilik."), err);
            role = value;
            continue;
        }
        if (!optionsEnded && (isOption(a, "--dari") || isOption(a, "--sampai"))) {
            const bool start = a.startsWith(QLatin1String("--dari"));
            QString value;
            // A missing value and a date that does not exist, such as 2024-02-30, both give an
            // invalid QDate and so share one message.
            const QDate day = valueOf(i, start ? QStringLiteral("--dari") : QStringLiteral("--sampai"), &value)
                ? QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))
                : QDate();
            if (!day.isValid())
                return usageError(QStringLiteral("%1 perlu tanggal TTTT-BB-HH (misalnya 2024-03-05).")
                                      .arg(start ? QStringLiteral("--dari") : QStringLiteral("--sampai")),
                                  err);
            (start ? from : to) = day;
            continue;
        }
        if (!optionsEnded && (a == QLatin1String("--angka") || a.startsWith(QLatin1String("--angka=")))) {
            QString value;
            // "--angka" is 7 characters long, so a longer argument has its value from position 8:
            // "--angka=id" gives "id". "--angka=" gives an empty value, which the comparison below
            // refuses.
            if (a.size() > 7)
                value = a.mid(8);
            else if (i + 1 < args.size())
                value = args.at(++i);
            else
                return usageError(QStringLiteral("--angka perlu id atau c."), err);
            value = value.toLower();
            if (value == QLatin1String("id"))
                notation = csv::Notation::Indonesian;
            else if (value == QLatin1String("c"))
                notation = csv::Notation::Point;
            else
                return usageError(QStringLiteral("--angka perlu id atau c, bukan \"%1\".").arg(value), err);
        } else if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (a == QLatin1String("-h") || a == QLatin1String("--help"))) {
            // Ends here before any command is run, even if one was already among the words.
            out << adminUsage();
            return AdminOk;
        } else if (!optionsEnded && (a == QLatin1String("-y") || a == QLatin1String("--yes"))) {
            yes = true;
        } else if (!optionsEnded && a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            // A lone "-" is no option by the length test and goes on as a word.
            return usageError(QStringLiteral("pilihan tidak dikenal: %1").arg(a), err);
        } else {
            words << a;
        }
    }
    if (words.isEmpty())
        return usageError(QStringLiteral("perintah belum diberikan."), err);

    const QString command = words.takeFirst();
    if (command == QLatin1String("help")) {
        out << adminUsage();
        return AdminOk;
    }

    // What is left after the command (and the operator's name) is the optional file.
    auto fileFrom = [&](int at, QString* file) {
        // at is the number of words that stand before the file. For import it is 2, TABEL and CSV:
        // three words give words.at(2) as the file, two give DefaultFile, and four are refused.
        if (words.size() > at + 1)
            return false;
        *file = words.size() > at ? words.at(at) : DefaultFile;
        return true;
    };
    QString file;
    // Options of another command are refused rather than ignored. This comes before the command's
    // own name is checked, so an unknown command with --yes gets this message.
    if (yes && command != QLatin1String("restore"))
        return usageError(QStringLiteral("--yes hanya untuk restore."), err);
    if (notation && command != QLatin1String("import"))
        return usageError(QStringLiteral("--angka hanya untuk import."), err);
    if ((from || to) && command != QLatin1String("riwayat"))
        return usageError(QStringLiteral("--dari dan --sampai hanya untuk riwayat."), err);
    // The action has not been taken from words yet, so it is still at 0. value(0) gives an empty
    // string when there is none, where at(0) would need the word to exist.
    if (role && (command != QLatin1String("operator") || words.value(0) != QLatin1String("add")))
        return usageError(QStringLiteral("--peran hanya untuk operator add."), err);

    if (command == QLatin1String("riwayat")) {
        if (!fileFrom(0, &file))
            return usageError(QStringLiteral("terlalu banyak argumen untuk riwayat."), err);
        if (file.isEmpty())
            return usageError(QStringLiteral("nama file tidak boleh kosong."), err);
        // The same day for both is allowed and asks for that one day.
        if (from && to && *from > *to)
            return usageError(QStringLiteral("--dari sesudah --sampai."), err);
        return cmdHistory(ShopDatabase::at(file), from, to, out, err);
    }
    auto noEmpty = [&](const QStringList& given) {
        for (const QString& g : given) {
            if (g.isEmpty())
                return false;
        }
        return true;
    };

    if (command == QLatin1String("export") || command == QLatin1String("import")) {
        // The words that must be there before the optional file: TABEL for export, TABEL and CSV
        // for import.
        const int fixed = command == QLatin1String("export") ? 1 : 2;
        if (words.size() < fixed)
            return usageError(command == QLatin1String("export") ? QStringLiteral("export perlu TABEL.")
                                                                 : QStringLiteral("import perlu TABEL dan CSV."),
                              err);
        if (!fileFrom(fixed, &file))
            return usageError(QStringLiteral("terlalu banyak argumen untuk %1.").arg(command), err);
        if (!noEmpty(words) || file.isEmpty())
            return usageError(QStringLiteral("nama tabel atau file tidak boleh kosong."), err);
        if (fixed == 1)
            return admin::exportTable(words.at(0), ShopDatabase::at(file), out, err);
        // Without --angka the notation goes on as Unstated instead of a guess, so the import can
        // refuse a number that reads two ways, such as 14.500.
        return admin::importTable(words.at(0), words.at(1), ShopDatabase::at(file),
                                  notation.value_or(csv::Notation::Unstated), out, err);
    }

    // fileFrom does not serve here, since for backup the optional file stands before the required
    // word.
    if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
        if (words.isEmpty() || words.size() > 2)
            return usageError(command == QLatin1String("backup") ? QStringLiteral("backup perlu [FILE] TUJUAN.")
                                                                 : QStringLiteral("restore perlu CADANGAN [FILE]."),
                              err);
        if (!noEmpty(words))
            return usageError(QStringLiteral("nama file tidak boleh kosong."), err);
        if (command == QLatin1String("backup")) {
            // The target is the last word: "backup a b" saves a to b, while "backup b" saves
            // DORVA.mdb to b. Taking it out first leaves words with the file or with nothing.
            const QString target = words.takeLast();
            return admin::backup(ShopDatabase::at(words.isEmpty() ? DefaultFile : words.at(0)), target, out, err);
        }
        // The other way round from backup: the saved copy comes first and the shop's file may
        // follow.
        const QString backupFile = words.takeFirst();
        return admin::restore(backupFile, ShopDatabase::at(words.isEmpty() ? DefaultFile : words.at(0)), yes, in, out,
                              err);
    }

    if (command == QLatin1String("copy")) {
        // Both places must be named; a copy has no default file on either side.
        if (words.size() != 2 || !noEmpty(words))
            return usageError(QStringLiteral("copy perlu ASAL dan TUJUAN."), err);
        return cmdCopy(words.at(0), words.at(1), out, err);
    }

    if (command == QLatin1String("init") || command == QLatin1String("demo") || command == QLatin1String("upgrade")) {
        if (!fileFrom(0, &file))
            return usageError(QStringLiteral("terlalu banyak argumen untuk %1.").arg(command), err);
        if (file.isEmpty())
            return usageError(QStringLiteral("nama file tidak boleh kosong."), err);
        // The shop's database is named here, once for the command.
        const ShopDatabase shop = ShopDatabase::at(file);
        if (command == QLatin1String("upgrade"))
            return runUpgrade(shop, out, err);
        return command == QLatin1String("init") ? cmdInit(shop, out, err) : cmdDemo(shop, out, err);
    }

    // The other commands have returned by now, so whatever is not operator is unknown.
    if (command != QLatin1String("operator"))
        return usageError(QStringLiteral("perintah tidak dikenal: %1").arg(command), err);
    if (words.isEmpty())
        return usageError(QStringLiteral("operator perlu add, passwd, remove atau list."), err);

    // Action and name are taken off the front one after the other, so that the optional file is at
    // 0 for each action.
    const QString action = words.takeFirst();
    if (action == QLatin1String("list")) {
        if (!fileFrom(0, &file))
            return usageError(QStringLiteral("terlalu banyak argumen untuk operator list."), err);
        if (file.isEmpty())
            return usageError(QStringLiteral("nama file tidak boleh kosong."), err);
        return cmdList(ShopDatabase::at(file), out, err);
    }
    // Checked before the name is asked for, so a mistyped action is reported as such and not as a
    // missing NAMA. It also leaves remove as the only case for the last line of this function.
    if (action != QLatin1String("add") && action != QLatin1String("passwd") && action != QLatin1String("remove"))
        return usageError(QStringLiteral("operator %1 tidak dikenal.").arg(action), err);
    if (words.isEmpty())
        return usageError(QStringLiteral("operator %1 perlu NAMA.").arg(action), err);
    const QString name = words.takeFirst();
    if (!fileFrom(0, &file))
        return usageError(QStringLiteral("terlalu banyak argumen untuk operator %1.").arg(action), err);
    if (file.isEmpty())
        return usageError(QStringLiteral("nama file tidak boleh kosong."), err);
    if (name.isEmpty())
        return usageError(QStringLiteral("nama operator tidak boleh kosong."), err);

    const ShopDatabase shop = ShopDatabase::at(file);
    if (action == QLatin1String("add"))
        return cmdAdd(name, role, shop, in, out, err);
    if (action == QLatin1String("passwd"))
        return cmdPasswd(name, shop, in, out, err);
    return cmdRemove(name, shop, out, err);
}

} // namespace

// Shown on out by help and on err after a usage error. Commands, options and exit codes are
// described here by hand, so a change in dispatch has to be carried over into this text.
QString adminUsage()
{
    return QStringLiteral(
        "Pemakaian: dorva-admin PERINTAH [ARGUMEN] [FILE]\n"
        "\n"
        "Mengelola file database toko DORVA (SQLite). FILE bawaan: DORVA.mdb di folder kerja.\n"
        "Bila di samping DORVA.mdb ada DORVA.conf (\"postgresql = ...\"), init, demo, upgrade dan\n"
        "operator bekerja pada database di server itu.\n"
        "ASAL/TUJUAN copy: path file .mdb, file pengaturan .conf, atau server dengan kata-kata libpq\n"
        "(\"host=... dbname=... user=...\", \"postgresql://...\", \"service=...\"), tanpa kata sandi.\n"
        "\n"
        "Perintah:\n"
        "  init [FILE]                  membuat database baru yang kosong (file yang ada tidak ditimpa)\n"
        "  demo [FILE]                  mengisi tabel Barang yang masih kosong dengan barang contoh\n"
        "  upgrade [FILE]               menambahkan ke file lama tanggal dan operator penjualan serta\n"
        "                               tabel pembelian, peran operator (yang sudah ada menjadi\n"
        "                               pemilik) dan riwayat (data yang ada tidak berubah); di\n"
        "                               server: juga tabel KodeDipegang bila belum ada\n"
        "  operator add NAMA [--peran kasir|pemilik] [FILE]\n"
        "                               menambah operator; password ditanyakan; tanpa --peran\n"
        "                               operator baru adalah pemilik\n"
        "  operator passwd NAMA [FILE]  mengganti password operator\n"
        "  operator remove NAMA [FILE]  menghapus operator\n"
        "  operator list [FILE]         menampilkan nama operator dan perannya (tanpa password)\n"
        "  riwayat [--dari TTTT-BB-HH] [--sampai TTTT-BB-HH] [FILE]\n"
        "                               menampilkan riwayat: login, perubahan barang, pembelian,\n"
        "                               persetujuan, impor, cadangan, restore, upgrade dan copy\n"
        "  export TABEL [FILE]          menulis tabel sebagai CSV (UTF-8) ke keluaran standar\n"
        "  import TABEL CSV [FILE]      menambah isi file CSV ke tabel; satu kesalahan menolak seluruh file\n"
        "  backup [FILE] TUJUAN         membuat cadangan yang utuh, juga saat kasir sedang menjual\n"
        "  restore CADANGAN [FILE]      mengembalikan cadangan; isi lama disimpan di sampingnya\n"
        "  copy ASAL TUJUAN             menyalin seluruh data toko dari file ke server PostgreSQL atau\n"
        "                               sebaliknya, dalam satu transaksi, lalu mencocokkan hasilnya;\n"
        "                               tujuan harus belum berisi data\n"
        "  --angka id|c                 cara file CSV yang diimpor menulis angka: id = titik pemisah\n"
        "                               ribuan dan koma tanda desimal (14.500 = empat belas ribu lima\n"
        "                               ratus); c = titik tanda desimal, tanpa pemisah ribuan\n"
        "                               (14.500 = empat belas koma lima)\n"
        "  -y, --yes                    restore tanpa bertanya (untuk skrip)\n"
        "  -h, --help                   menampilkan bantuan ini\n"
        "\n"
        "Password dibaca dari terminal tanpa ditampilkan (dua kali, harus sama), atau satu baris\n"
        "dari masukan standar bila bukan terminal. Nama dan password paling banyak 25 karakter.\n"
        "Password disimpan sebagai argon2id, tidak pernah sebagai teks biasa.\n"
        "\n"
        "TABEL: Barang, Penjualan atau DetailPenjualan. Tabel Operator tidak dipindahkan lewat CSV,\n"
        "karena password tidak pernah keluar dari database. Baris pertama CSV berisi nama kolom.\n"
        "Tanpa --angka, angka ditulis tanpa pemisah ribuan dengan titik sebagai tanda desimal, dan\n"
        "angka yang bisa dibaca dua cara (titik lalu tepat tiga angka, seperti 14.500) ditolak\n"
        "dengan baris dan kolomnya. File dari dorva-admin export selalu terbaca tanpa --angka.\n"
        "CSV Barang boleh memuat kolom Barcode bila file sudah disiapkan untuk kasir (upgrade);\n"
        "barcode yang sudah dipakai barang lain atau angka pemeriksanya salah ditolak.\n"
        "\n"
        "Kode keluar: 0 berhasil, 1 gagal (masalah file, nama sudah ada atau tidak ada,\n"
        "password ditolak, CSV ditolak, restore dibatalkan), 2 pemakaian salah.\n");
}

// The streams come from the caller, so input need not be the terminal; readPassword tells the
// cases apart. dispatch returns from many places, and flushing here covers them all.
int runAdmin(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const int code = dispatch(args, in, out, err);
    out.flush();
    err.flush();
    return code;
}

} // namespace dorva
