#pragma once

#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace dorva::ui {

// A window of the program. Form_Load() runs once, when the window is loaded, before it is
// first shown. Child windows live in the main window's MDI area.
class Form : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form)

public:
    explicit Form(bool mdiChild, QWidget* parent = nullptr);
    bool isMdiChild() const { return m_mdiChild; }
    // The sub-window that holds a child form (null for top-level forms).
    QMdiSubWindow* subWindow() const;
    // The outer frame of the window: for a child, its sub-window; else the form itself.
    QWidget* outer();

    // Runs before the form is unloaded, whatever the cause (unload, close box, logout). Ending
    // the program runs no handler at all.
    virtual void Form_Unload() { }

protected:
    friend class Windows;
    virtual void Form_Load() { }
    // The close box (or close()) unloads the window as unload would.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_mdiChild;
    bool m_unloaded = false; // Form_Unload has run; the form only waits to be deleted
};

} // namespace dorva::ui
