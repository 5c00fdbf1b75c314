#pragma once

// Driving the real windows as a user does, and waiting until the user would see the result.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "Stats.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

class QAbstractButton;
class QComboBox;
class QTimer;

namespace dorva::bench {

// Watches every event the program takes: counts them, answers the message boxes and file
// dialogs the benchmark expects once they are painted, and stops on any other box.
void installWatcher();

// Runs the event loop until a pass over it finds nothing to do: every paint is done, every
// window deleted that was to go.
void settle();

// The next message box must bear this text; it is answered with this button once painted.
void expectBox(const QString& text, QMessageBox::StandardButton answer);
// Boxes shown that nobody expected (each one is answered with its default button).
int unexpectedBoxes();
// The next file dialog is answered with this file, once it is shown.
void expectSaveFile(const QString& path);

template <class T> T* child(QObject* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) {
        std::fprintf(stderr, "control %s not found\n", name);
        std::exit(2);
    }
    return c;
}

// A mouse click in the middle of a control, through the window system as a user's.
void click(QWidget* control);
void click(QWidget* window, const char* name);
double clickMs(QWidget* window, const char* name); // the click and everything it draws

double sinceMs(const QElapsedTimer& t);

// Clicks into a text field of the active window, so that it has the focus as a user's click
// gives it, and types text into it key by key; leaving it (a click elsewhere) then ends the
// editing as on a desktop.
void typeIntoField(QWidget* field, const QString& text);

// The longest the window's thread went without taking an event, while it runs.
class GapWatch final {
public:
    GapWatch();
    ~GapWatch();
    GapWatch(const GapWatch&) = delete;
    GapWatch& operator=(const GapWatch&) = delete;
    double longestMs() const;

private:
    QTimer* m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// An action timed until the windows are painted (action, then settle()), with the longest
// the window's thread went without taking an event meanwhile: a window frozen for half a
// second shows so even when the action itself returns at once.
struct Timed {
    double ms = -1;
    double gapMs = -1;
    // On a server: the round trips the action made, and the connections it made (none is the
    // goal: they are made ahead).
    double trips = -1;
    double connections = -1;
};
Timed timed(const std::function<void()>& action);
// A click on a control of the window, timed as above.
Timed clickTimed(QWidget* window, const char* name);
// Whether the actions timed from now on run on a server, whose round trips are counted.
void countServerTraffic(bool on);
// Timed actions gathered over runs: the median time and round trips, the longest gap, the
// most connections any of them made.
class Series final {
public:
    void add(const Timed& t);
    Timed result() const;
    QList<double> times() const { return m_times; }

private:
    QList<double> m_times, m_trips;
    double m_gap = -1;
    double m_connections = -1;
};
// Two parts of one action timed apart (a pause of the user's between them left out): their
// times and round trips added, the longer gap.
Timed plus(const Timed& a, const Timed& b);
// The median time over runs, and the longest gap of all of them.
Timed medianTimed(int runs, const std::function<void()>& prepare, const std::function<void()>& action);
// The figure under name and its longest gap under name + "Gap"; on a server its round trips
// and connections under name + "Trips" and name + "Connections".
void record(Figures& f, const QString& name, const Timed& t);

} // namespace dorva::bench
