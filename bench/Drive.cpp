/*
 * Sends the benchmark's windows real mouse and key events and times what follows. One event filter
 * on the application, made on first use, counts events and answers message boxes and file dialogs.
 * settle() reads that count to tell when nothing is left to do, and timed() measures an action
 * together with the settle() after it. What a box or file dialog is to be answered with is held in
 * the same filter, so it must be set before the click that opens it. Figures that were not
 * measured are carried as -1 through Series, plus() and record().
 */
#include "Drive.h"
#include "Stats.h"

#include "engine/postgres/Postgres.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace dorva::bench {

namespace {

class Watcher final : public QObject {
public:
    qint64 events = 0;
    QString boxText;
    QMessageBox::StandardButton boxAnswer = QMessageBox::NoButton;
    bool boxExpected = false;
    int unexpected = 0;
    QString saveFile;
    QSet<QObject*> ignored; // the gap watches' own timers

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A GapWatch timer ticks about every millisecond; counted here, it could keep settle()
        // from finding a quiet pass.
        if (!ignored.contains(watched))
            ++events;
        if (event->type() == QEvent::Paint) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                answerLater(box);
        } else if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                chooseLater(dialog);
        }
        // The filter only looks on: each event still reaches its receiver.
        return false;
    }

    void answerLater(QMessageBox* box)
    {
        // A box may be painted several times. Only its first paint may answer it, since that paint
        // uses up the expectation and a second would count the same box as unexpected.
        if (box->property("dorvaBenchAnswered").toBool())
            return;
        box->setProperty("dorvaBenchAnswered", true);
        QMessageBox::StandardButton answer = boxAnswer;
        if (!boxExpected || box->text() != boxText) {
            std::fprintf(stderr, "unexpected box: %s\n", box->text().toUtf8().constData());
            ++unexpected;
            answer = box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
        }
        // An expectation serves one box, even when the box that came was another one.
        boxExpected = false;
        // After this paint is done: the user answers what is on screen.
        QPointer<QMessageBox> guard(box);
        QMetaObject::invokeMethod(
            box,
            [guard, answer] {
                if (!guard)
                    return;
                // A box without the wanted button is rejected, so that a caller waiting for it to
                // close goes on.
                if (QAbstractButton* b = guard->button(answer))
                    b->click();
                else
                    guard->reject();
            },
            Qt::QueuedConnection);
    }

    void chooseLater(QFileDialog* dialog)
    {
        // Taken and cleared, so one path answers one dialog; a dialog that finds no path is
        // rejected.
        const QString file = std::exchange(saveFile, QString());
        QPointer<QFileDialog> guard(dialog);
        QMetaObject::invokeMethod(
            dialog,
            [guard, file] {
                if (!guard)
                    return;
                if (file.isEmpty()) {
                    std::fprintf(stderr, "unexpected file dialog\n");
                    guard->reject();
                    return;
                }
                guard->selectFile(file);
                // accept() is protected in QFileDialog, so it is called by name.
                QMetaObject::invokeMethod(guard, "accept"); // as the "Save" button does
            },
            Qt::QueuedConnection);
    }
};

Watcher* watcher()
{
    static Watcher* w = nullptr;
    if (!w) {
        w = new Watcher;
        qApp->installEventFilter(w);
    }
    return w;
}

} // namespace

// The QApplication must exist already, because the filter is installed on it.
void installWatcher()
{
    watcher();
    // Qt's own file dialog, the one a shop without a desktop's dialogs sees.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// Ends after two passes in a row that add no event: counts of 10, 14, 14, 14 give quiet 0, 1, 2.
// Deferred deletions are sent by hand, as processEvents() may leave them waiting for an outer
// loop. A timer not yet due is not waited for.
void settle()
{
    Watcher* w = watcher();
    for (int quiet = 0; quiet < 2;) {
        const qint64 before = w->events;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = w->events == before ? quiet + 1 : 0;
    }
}

void expectBox(const QString& text, QMessageBox::StandardButton answer)
{
    watcher()->boxText = text;
    watcher()->boxAnswer = answer;
    watcher()->boxExpected = true;
}

int unexpectedBoxes()
{
    return watcher()->unexpected;
}

void expectSaveFile(const QString& path)
{
    watcher()->saveFile = path;
}

void click(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void click(QWidget* window, const char* name)
{
    click(child<QWidget>(window, name));
}

double sinceMs(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void typeIntoField(QWidget* field, const QString& text)
{
    QWidget* window = field->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    settle();
    click(field);
    settle();
    // Without the focus, leaving the field later would not end its editing, so the run stops here
    // with code 2.
    if (!field->hasFocus()) {
        std::fprintf(stderr, "a click did not give the focus to %s\n", field->objectName().toUtf8().constData());
        std::exit(2);
    }
    QTest::keyClicks(field, text);
    settle();
}

double clickMs(QWidget* window, const char* name)
{
    QWidget* control = child<QWidget>(window, name);
    QElapsedTimer t;
    t.start();
    click(control);
    settle();
    return sinceMs(t);
}

GapWatch::GapWatch()
    : m_timer(new QTimer)
{
    watcher()->ignored.insert(m_timer);
    m_timer->setInterval(1);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_since.start();
    // Each tick measures the time since the tick before. If the thread is held for 500 ms, the
    // next tick comes late and finds about 500.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        m_longest = std::max(m_longest, sinceMs(m_since));
        m_since.restart();
    });
    m_timer->start();
}

GapWatch::~GapWatch()
{
    // Taken out before the timer is deleted, or a later object at the same address would go
    // uncounted.
    watcher()->ignored.remove(m_timer);
    delete m_timer;
}

double GapWatch::longestMs() const
{
    // A wait still going on when it is read counts too.
    return std::max(m_longest, sinceMs(m_since));
}

namespace {
bool g_countTraffic = false;
}

void countServerTraffic(bool on)
{
    g_countTraffic = on;
}

// The traffic is read outside the timed stretch, before the clock starts and after both times are
// taken. Without traffic counting, trips and connections keep their -1.
Timed timed(const std::function<void()>& action)
{
    std::optional<GapWatch> gaps;
    gaps.emplace();
    const sql::ServerTraffic before = sql::serverTraffic();
    QElapsedTimer t;
    t.start();
    action();
    settle();
    Timed result{sinceMs(t), gaps->longestMs()};
    gaps.reset();
    const sql::ServerTraffic after = sql::serverTraffic();
    if (g_countTraffic) {
        result.trips = double(after.roundTrips - before.roundTrips);
        result.connections = double(after.connections - before.connections);
    }
    return result;
}

void Series::add(const Timed& t)
{
    m_times << t.ms;
    m_gap = std::max(m_gap, t.gapMs);
    // A -1 among the counts would pull the median of the trips down.
    if (t.trips >= 0)
        m_trips << t.trips;
    m_connections = std::max(m_connections, t.connections);
}

Timed Series::result() const
{
    if (m_times.isEmpty())
        return {};
    return {median(m_times), m_gap, m_trips.isEmpty() ? -1 : median(m_trips), m_connections};
}

Timed plus(const Timed& a, const Timed& b)
{
    // An unknown part makes the sum unknown: 3 and -1 give -1, not 2.
    const auto sum = [](double x, double y) { return x < 0 || y < 0 ? -1 : x + y; };
    return {a.ms + b.ms, std::max(a.gapMs, b.gapMs), sum(a.trips, b.trips), sum(a.connections, b.connections)};
}

Timed clickTimed(QWidget* window, const char* name)
{
    QWidget* control = child<QWidget>(window, name);
    return timed([control] { click(control); });
}

Timed medianTimed(int runs, const std::function<void()>& prepare, const std::function<void()>& action)
{
    Series s;
    for (int i = 0; i < runs; ++i) {
        // Runs off the clock, but events it leaves pending are handled in the action's settle()
        // and timed with it, so it should settle for itself.
        if (prepare)
            prepare();
        s.add(timed(action));
    }
    return s.result();
}

void record(Figures& f, const QString& name, const Timed& t)
{
    f[name] = t.ms;
    f[name + QStringLiteral("Gap")] = t.gapMs;
    if (t.trips >= 0) {
        f[name + QStringLiteral("Trips")] = t.trips;
        f[name + QStringLiteral("Connections")] = t.connections;
    }
}

} // namespace dorva::bench
