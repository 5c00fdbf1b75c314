/*
 * Delivers a receipt to a device file, a network port, a CUPS queue through lp, or the system's
 * printing, and tells how it went as a PrintOutcome. printReceipt lays the receipt out and passes
 * it to printReceiptText, which either hands the text to the system's printing or turns it into
 * ESC/POS bytes for sendToPrinter. These calls block, so runInBackground puts them on a detached
 * thread and lets the result or a timer, whichever comes first, reach done. Problems found before
 * a thread is needed go through handLater, so done is not called from inside the caller's own
 * call.
 */
#include "reports/ReceiptPrinter.h"

#include "entry/ShopSettings.h"
#include "reports/EscPos.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorva::reports {

namespace {

// Past its limit a print is given up; the outcome is handed over at the latest this much
// later, for what cannot be timed from inside (looking up a host's name).
constexpr int kBackstopMs = 1000;

// The reason is set between a colon and a full stop, so callers pass it without closing
// punctuation of its own.
PrintOutcome failed(const QString& why)
{
    return {false, QStringLiteral("Printer tidak dapat dihubungi: %1.").arg(why)};
}

// Writes the number with a decimal comma and no needless zeros: 5000 gives "5", 2500 gives "2,5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits until fd can take more bytes or the deadline passes; false on the deadline.
bool waitWritable(int fd, const QDeadlineTimer& deadline)
{
    while (true) {
        // Zero means the deadline has passed. A deadline without end gives -1, which poll takes as
        // no time limit.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // Waits in slices of at most a second, which also keeps the value within int; with 2500 ms
        // left the waits are 1000, 1000 and 500. A slice that ends with nothing ready goes round
        // and reads the remaining time again.
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        // poll also returns a positive count for an error or a hang-up, so true only means that
        // the next call on fd will not wait; the caller must still check that call's result.
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // the write that follows says what is wrong
    }
}

// Writes every byte before the deadline; an errno value, or ETIMEDOUT when time ran out.
int writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline, bool socket)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // send works on sockets only, hence write for a device. MSG_NOSIGNAL turns a connection
        // closed by the printer into EPIPE, where the default SIGPIPE would end the whole program.
        const ssize_t n = socket ? ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL)
                                 : ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A call may take only part of the bytes: if 1000 of 3000 are taken, the next round starts
        // at byte 1000.
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        // Reached when fd is full for now; the same bytes are offered again once it can take more.
        if (!waitWritable(fd, deadline))
            return ETIMEDOUT;
    }
    return 0;
}

PrintOutcome toDevice(const QString& path, const QByteArray& bytes, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    const QByteArray name = path.toLocal8Bit();
    struct stat st { };
    // The path must exist already. open below has no O_CREAT, so a mistyped name is reported and
    // does not become a new file.
    if (::stat(name.constData(), &st) != 0)
        return failed(errno == ENOENT
                          ? QStringLiteral("%1 tidak ada (printer belum dipasang atau belum dinyalakan?)").arg(path)
                          : QStringLiteral("%1: %2").arg(path, systemError(errno)));
    if (S_ISDIR(st.st_mode))
        return failed(QStringLiteral("%1 adalah folder, bukan printer").arg(path));
    // Never waiting: a device that takes nothing (a printer off or out of paper) is given up
    // when the time is out, not waited on for ever.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the messages may change errno.
        const int e = errno;
        if (e == EACCES || e == EPERM)
            return failed(QStringLiteral("%1 tidak boleh ditulis oleh pengguna ini (printer USB: masukkan pengguna "
                                         "ke grup lp, lalu keluar dan masuk lagi)")
                              .arg(path));
        // The device node is there, but nothing answers behind it.
        if (e == ENXIO || e == ENODEV)
            return failed(QStringLiteral("%1 tidak tersambung ke printer").arg(path));
        return failed(QStringLiteral("%1: %2").arg(path, systemError(e)));
    }
    const int e = writeAll(fd, bytes, deadline, false);
    ::close(fd);
    // Bytes taken before the time ran out are not called back, so a failure here can still leave
    // part of a receipt on paper.
    if (e == ETIMEDOUT)
        return failed(QStringLiteral("%1 tidak menerima nota dalam %2 detik (printer mati, kertasnya habis atau "
                                     "tutupnya terbuka?)")
                          .arg(path, seconds(limitMs)));
    if (e != 0)
        return failed(QStringLiteral("%1: %2").arg(path, systemError(e)));
    return {true, {}};
}

PrintOutcome toNetwork(const QString& host, quint16 port, const QByteArray& bytes, int limitMs)
{
    // One deadline covers the lookup, connecting and writing. getaddrinfo cannot be interrupted by
    // it, but the time it uses is missing from the later steps.
    const QDeadlineTimer deadline(limitMs);
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted; naming the stream type keeps the list from
    // repeating an address for other socket types.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0)
        return failed(
            QStringLiteral("nama %1 tidak dikenal (%2)").arg(host, QString::fromLocal8Bit(gai_strerror(lookup))));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    // Keeps the reason of the latest address that failed. If the first refuses and the second is
    // unreachable, the message speaks of the second.
    int lastError = ECONNREFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and the deadline, not the system's much
        // longer connect timeout, decides when to stop.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int e = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            e = errno;
            // The connection is still being made. The socket becomes writable when the attempt
            // ends, whether well or badly, so SO_ERROR must be read: it puts 0 in e on success, or
            // the error of the attempt.
            if (e == EINPROGRESS) {
                e = waitWritable(fd, deadline) ? 0 : ETIMEDOUT;
                socklen_t len = sizeof(e);
                if (e == 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0)
                    e = errno;
            }
        }
        if (e == 0)
            e = writeAll(fd, bytes, deadline, true);
        // Done once the printer has taken every byte, not when they lie in this computer.
        while (e == 0) {
            int unsent = 0;
            // SIOCOUTQ gives the bytes still in the socket's send queue. If it cannot be asked,
            // the successful writes count as enough.
            if (::ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent == 0)
                break;
            if (deadline.hasExpired())
                e = ETIMEDOUT;
            else
                ::usleep(2000);
        }
        ::close(fd);
        if (e == 0)
            return {true, {}};
        lastError = e;
        if (e == ETIMEDOUT)
            break; // the time is spent: no other address is tried
    }
    if (lastError == ETIMEDOUT)
        return failed(QStringLiteral("%1 tidak menjawab dalam %2 detik (printer mati atau tidak di jaringan ini?)")
                          .arg(where, seconds(limitMs)));
    if (lastError == ECONNREFUSED)
        return failed(QStringLiteral("%1 menolak sambungan (tidak ada printer di port itu)").arg(where));
    return failed(QStringLiteral("%1: %2").arg(where, systemError(lastError)));
}

PrintOutcome toQueue(const QString& queue, const QByteArray& bytes, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    QProcess lp;
    // The program and its arguments as they are: no shell reads them.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    // At least 1 ms is passed, because QProcess takes -1 as waiting without end.
    if (!lp.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime()))))
        return failed(
            QStringLiteral("perintah lp tidak dapat dijalankan (pasang paket cups-client): %1").arg(lp.errorString()));
    lp.write(bytes);
    // lp reads its standard input to the end, so it would not finish without this. The bytes
    // written above are still sent first.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())))) {
        lp.kill();
        // Gives the killed process a moment to be collected before lp is destroyed.
        lp.waitForFinished(1000);
        return failed(QStringLiteral("antrean cetak %1 tidak menjawab dalam %2 detik").arg(queue, seconds(limitMs)));
    }
    // The exit code means something only after a normal exit, so a crash is checked for first.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        // What lp said is folded onto one line and cut to 300 characters to fit in the message.
        const QString said = QString::fromLocal8Bit(lp.readAllStandardError()).simplified();
        return failed(QStringLiteral("antrean cetak %1 menolak nota%2")
                          .arg(queue, said.isEmpty() ? QString() : QStringLiteral(": ") + said.left(300)));
    }
    // Success means that lp accepted the job, not that the paper has come out.
    return {true, {}};
}

// Runs the work on a thread of its own and hands its outcome to done on context's thread,
// once: when the work ends, or a little after its limit when it has not.
void runInBackground(std::function<PrintOutcome()> work, int limitMs, QObject* context, PrintDone done)
{
    // Owned by context: when context is destroyed, the watcher, its timer and both connections go
    // too, and done is not called.
    auto* watcher = new QFutureWatcher<PrintOutcome>(context);
    // Shared, because finish is copied into two handlers; a plain bool would be a separate flag in
    // each, and done could run twice.
    auto handed = std::make_shared<bool>(false);
    auto finish = [watcher, handed, done = std::move(done)](const PrintOutcome& outcome) {
        if (*handed)
            return;
        *handed = true;
        // Not deleted directly, since finish runs inside a signal of the watcher or of its child
        // timer. It is scheduled before done, which might destroy context and the watcher with it.
        watcher->deleteLater();
        done(outcome);
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, finish] {
        const QFuture<PrintOutcome> future = watcher->future();
        // A future can end without a result, and there would then be nothing for result() to read.
        finish(future.resultCount() > 0 ? future.result() : failed(QStringLiteral("pencetakan berhenti")));
    });
    auto* backstop = new QTimer(watcher);
    backstop->setSingleShot(true);
    QObject::connect(backstop, &QTimer::timeout, watcher, [finish, limitMs] {
        finish(failed(QStringLiteral("tidak ada jawaban dalam %1 detik").arg(seconds(limitMs))));
    });
    QPromise<PrintOutcome> promise;
    // Set after the handlers are connected, so that a finish cannot be missed.
    watcher->setFuture(promise.future());
    // With a limit of 5000 ms the timer fires after 6000, leaving the sender time to report its
    // own, more exact reason first.
    backstop->start(limitMs + kBackstopMs);
    // Detached: a printer that never answers holds only this thread, which ends by its own
    // limit; whatever it says after the outcome was handed over is dropped.
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        promise.start();
        // The promise and the work were moved into this thread, so nothing here depends on context
        // or the watcher still existing.
        promise.addResult(work());
        promise.finish();
    }).detach();
}

// An outcome known at once, handed over after the caller's handler has returned, as every
// other outcome is.
void handLater(const PrintOutcome& outcome, QObject* context, PrintDone done)
{
    // The timer is tied to context, so nothing is called if context goes first.
    QTimer::singleShot(0, context, [outcome, done = std::move(done)] { done(outcome); });
}

} // namespace

bool parsePrinterSetting(const QString& setting, PrinterTarget* out, QString* error)
{
    // Read by the same rules as the settings window checks it with.
    const PrinterChoice choice = ParsePrinterSetting(setting);
    if (!choice.problem.isEmpty()) {
        if (error)
            *error = choice.problem;
        return false;
    }
    // Filled aside, so out stays untouched when the setting is refused; fields the kind does not
    // use keep their defaults.
    PrinterTarget t;
    switch (choice.kind) {
    case PrinterChoice::Kind::None: t.kind = PrinterTarget::None; break;
    case PrinterChoice::Kind::Device:
        t.kind = PrinterTarget::Device;
        t.path = choice.name;
        break;
    case PrinterChoice::Kind::Queue:
        t.kind = PrinterTarget::Queue;
        t.name = choice.name;
        break;
    case PrinterChoice::Kind::System:
        t.kind = PrinterTarget::System;
        t.name = choice.name;
        break;
    case PrinterChoice::Kind::Network:
        t.kind = PrinterTarget::Network;
        t.host = choice.name;
        t.port = quint16(choice.port);
        break;
    }
    *out = t;
    return true;
}

PrintOutcome sendToPrinter(const PrinterTarget& target, const QByteArray& bytes, int limitMs)
{
    switch (target.kind) {
    case PrinterTarget::Device: return toDevice(target.path, bytes, limitMs);
    case PrinterTarget::Network: return toNetwork(target.host, target.port, bytes, limitMs);
    case PrinterTarget::Queue: return toQueue(target.name, bytes, limitMs);
    case PrinterTarget::System:
        return {false, QStringLiteral("Printer sistem tidak menerima perintah printer nota (ESC/POS).")};
    case PrinterTarget::None: break;
    }
    return {false, QStringLiteral("Printer nota belum diatur: isi pengaturan Printer.")};
}

PrintOutcome printOnSystem(const QString& printerName, const ReceiptText& text)
{
    // An empty name means the default printer, and that may be empty too when the system has none.
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (name.isEmpty())
        return {false,
                QStringLiteral("Tidak ada printer sistem bawaan: tulis namanya di pengaturan Printer "
                               "(system:NAMA).")};
    if (QPrinterInfo::printerInfo(name).isNull())
        return {false, QStringLiteral("Printer sistem %1 tidak ada.").arg(name)};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    // Coordinates start at the paper's edge, not inside the printer's margins.
    printer.setFullPage(true);
    printer.setPageLayout(receiptPageLayout(text));
    printer.setDocName(QStringLiteral("Nota"));
    QPainter painter;
    if (!painter.begin(&printer))
        return {false, QStringLiteral("Nota tidak dapat dicetak ke printer sistem %1.").arg(name)};
    // The printer's resolution is passed on so that the receipt is scaled to its dots.
    paintReceipt(&painter, text, printer.resolution());
    // Ending the painter closes the print job, so a failure can still show up here after all the
    // drawing.
    if (!painter.end())
        return {false, QStringLiteral("Nota tidak dapat dicetak ke printer sistem %1.").arg(name)};
    return {true, {}};
}

void sendToPrinterInBackground(const QString& setting, const QByteArray& bytes, int limitMs, QObject* context,
                               PrintDone done)
{
    PrinterTarget target;
    QString error;
    if (!parsePrinterSetting(setting, &target, &error))
        return handLater({false, error}, context, std::move(done));
    // The lambda holds its own copies, since the caller's may be gone when the thread runs. The
    // limit is given twice: for the sender's own deadline and for the backstop.
    runInBackground([target, bytes, limitMs] { return sendToPrinter(target, bytes, limitMs); }, limitMs, context,
                    std::move(done));
}

void printReceiptText(const QString& setting, const ReceiptText& text, bool openDrawer, int limitMs, QObject* context,
                      PrintDone done)
{
    PrinterTarget target;
    QString error;
    if (!parsePrinterSetting(setting, &target, &error))
        return handLater({false, error}, context, std::move(done));
    // Called only for its "not set" message: for None, sendToPrinter returns at once without using
    // the bytes or the limit.
    if (target.kind == PrinterTarget::None)
        return handLater(sendToPrinter(target, {}, 0), context, std::move(done));
    // Raises zero and negative limits to 1 ms; -1 would otherwise make a deadline that never ends.
    const int limit = std::max(1, limitMs);
    // printOnSystem takes no limit of its own, so here the limit bounds only the wait for an
    // outcome. openDrawer has no effect on this path.
    if (target.kind == PrinterTarget::System) {
        runInBackground([name = target.name, text] { return printOnSystem(name, text); }, limit, context,
                        std::move(done));
        return;
    }
    const QByteArray bytes = escPosReceipt(text, openDrawer);
    runInBackground([target, bytes, limit] { return sendToPrinter(target, bytes, limit); }, limit, context,
                    std::move(done));
}

void printReceipt(const ReceiptPrintJob& job, QObject* context, PrintDone done)
{
    PrinterTarget target;
    QString error;
    if (!parsePrinterSetting(job.printer, &target, &error))
        return handLater({false, error}, context, std::move(done));
    // Checked before the layout, so a shop without a printer hears of that and not of a problem
    // with its template.
    if (target.kind == PrinterTarget::None)
        return handLater(sendToPrinter(target, {}, 0), context, std::move(done));
    ReceiptText text;
    const QString file = job.templateFile.isEmpty() ? receiptTemplateFile() : job.templateFile;
    if (!layoutReceipt(job.receipt, file, &text, &error))
        return handLater({false, error}, context, std::move(done));
    printReceiptText(job.printer, text, job.openDrawer, job.limitMs, context, std::move(done));
}

} // namespace dorva::reports
