/*
 * Gives a process that drives windows its surroundings: a way to be asked to stop, filtered
 * messages, simulated mouse and keys, and a workspace whose message boxes are answered by code.
 * Both stop requests end in g_stop, which stopped() reports and pause() checks between rounds of
 * events. A Desk installs its answerer before it shows the workspace, and a box that is no known
 * question is noted in shown, so that a role can later ask boxesSince() what came up.
 */
#include "Desk.h"

#include "sales/FPenjualan.h"
#include "ui/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace dorva::stress {

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onTerm(int)
{
    g_stop = 1;
}

} // namespace

void stopOnTerm()
{
    struct sigaction sa = {};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
}

bool stopped()
{
    if (g_stop)
        return true;
    // The timeout of 0 makes this a mere look. Input that did arrive is read and dropped; end of
    // file, an error or a hangup sets g_stop, which then stays set.
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 0) > 0) {
        char buf[64];
        if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) || ::read(0, buf, sizeof buf) <= 0)
            g_stop = 1;
    }
    return g_stop;
}

void printFigures(const QJsonObject& figures)
{
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

void quietOffscreen()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && !message.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
}

void settle()
{
    // processEvents() alone does not carry out deleteLater() here, so those deletions are sent by
    // hand first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !stopped()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

void click(QWidget* form, const char* name)
{
    QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
}

void typeOver(QLineEdit* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

Desk::Desk(std::function<int(const ui::ShownBox&)> ask, std::function<const void*()> window)
{
    ui::installFailureBoxes();
    ui::Windows::setEndProgram([] {});
    if (!window)
        window = [] { return static_cast<const void*>(ui::Windows::instance<FPenjualan>()); };
    ui::MessageBoxService::setAnswerer([this, ask = std::move(ask),
                                        window = std::move(window)](const ui::ShownBox& box) {
        if (box.text == QLatin1String("Yakin untuk menyimpan") || box.text == QLatin1String("Yakin Untuk Menghapus"))
            return ui::BoxYes;
        if (ask)
            if (const int answer = ask(box); answer != 0)
                return answer;
        ++boxes;
        shown << std::make_pair(box.text, window());
        if (firstBoxes.size() < 3 && !firstBoxes.contains(box.text))
            firstBoxes << box.text;
        std::fprintf(stderr, "box: %s\n", box.text.toUtf8().constData());
        return ui::BoxOk;
    });
    m_area.resize(1000, 700);
    ui::Windows::setMdiArea(&m_area);
    m_area.show();
}

Desk::~Desk()
{
    // Windows may still raise boxes while they close, so the answerer goes after them, yet before
    // the members it writes to are destroyed.
    ui::Windows::unloadAll();
    settle();
    ui::MessageBoxService::clearAnswerer();
}

void Desk::into(QJsonObject& figures) const
{
    figures.insert(QStringLiteral("boxes"), boxes);
    figures.insert(QStringLiteral("firstBoxes"), QJsonValue::fromVariant(firstBoxes));
}

// boxes and shown grow together, so a value of boxes noted earlier serves as from: with 5 shown
// and from 3, entries 3 and 4 are looked at. first is left untouched when the result is 0.
int Desk::boxesSince(int from, const void* window, QString* first) const
{
    int n = 0;
    for (qsizetype i = from; i < shown.size(); ++i)
        if (!window || shown[i].second == window) {
            if (n++ == 0)
                *first = shown[i].first;
        }
    return n;
}

} // namespace dorva::stress
