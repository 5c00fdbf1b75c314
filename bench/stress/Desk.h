#pragma once

// What every role that drives windows shares: stopping when asked, waiting as a user does,
// finding and pressing controls, and the desk the windows stand on, whose boxes are answered
// and counted.

#include "ui/MessageBox.h"

#include <QJsonObject>
#include <QList>
#include <QMdiArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

class QLineEdit;

namespace dorva::stress {

// SIGTERM asks the process to stop, as closing its standard input does.
void stopOnTerm();
// The run asks a process to stop by closing its standard input: a request that waits for
// the process however early it comes, and one that also comes when the run itself dies.
bool stopped();
// The process's figures, one JSON line on stdout.
void printFigures(const QJsonObject& figures);
// The offscreen platform says so whenever a window is raised; that is no finding.
void quietOffscreen();

void settle();
// Waits as a user between two actions, the windows answering events meanwhile.
void pause(int ms);

template <class T> T* child(QWidget* form, const char* name)
{
    T* c = form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) {
        std::fprintf(stderr, "control %s not found\n", name);
        std::exit(3);
    }
    return c;
}

void click(QWidget* form, const char* name);
// Types over what a field holds, as a user selects it all first.
void typeOver(QLineEdit* field, const QString& text);

// The windows live in a workspace, as in the main window; every box is answered here: the
// save and delete questions with Yes, a question the role knows (ask gives its answer, 0 for
// one it does not know) as the role says, every other box (a failure) with OK, counted.
class Desk final {
public:
    // window: the window a box counts against (the sales window open then, by default).
    explicit Desk(std::function<int(const ui::ShownBox&)> ask = {}, std::function<const void*()> window = {});
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    void into(QJsonObject& figures) const;

    // The boxes shown since the first of them, from `from` on, while this window was the open
    // one (any window: null); the text of the first.
    int boxesSince(int from, const void* window, QString* first) const;

    int boxes = 0;
    QStringList firstBoxes;
    QList<std::pair<QString, const void*>> shown; // every box but the questions, and the window open then

private:
    QMdiArea m_area;
};

} // namespace dorva::stress
