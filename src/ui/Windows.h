#pragma once

#include "ui/Form.h"

#include <QPointer>

#include <functional>
#include <typeindex>

class QMdiArea;

namespace dorva::ui {

// One instance per window class. show() loads the window first when it is not loaded
// (Form_Load runs before it is shown) and otherwise brings it to the front; unload() closes
// it and forgets it, so the next show loads afresh.
class Windows final {
public:
    template <class F> static F* show()
    {
        return static_cast<F*>(showForm(typeid(F), [] { return new F(); }));
    }
    template <class F> static F* instance() { return static_cast<F*>(find(typeid(F))); }
    template <class F> static void unload() { unloadForm(find(typeid(F))); }

    static void unloadForm(Form* form);
    // The main window's workspace that child windows open in; unloading the main window
    // unloads every child in it first.
    static void setMdiArea(QMdiArea* area);
    static QMdiArea* mdiArea();

    // Ends the program at once, without further handlers. Tests replace what it does; an
    // empty function brings back the real end.
    static void endProgram();
    static void setEndProgram(std::function<void()> end);

    // Unloads every loaded window (tests, logout of the main window).
    static void unloadAll();

private:
    friend class Form;
    // The close box of a loaded form: unloads it as unload() would; Qt deletes it after.
    static void closedByUser(Form* form);
    static Form* showForm(std::type_index type, const std::function<Form*()>& make);
    static Form* find(std::type_index type);
};

} // namespace dorva::ui
