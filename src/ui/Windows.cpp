#include "ui/Windows.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QThread>

#include <utility>
#include <vector>

namespace dorva::ui {

namespace {

struct Registry {
    // In the order the windows were loaded.
    std::vector<std::pair<std::type_index, QPointer<Form>>> forms;
    QPointer<QMdiArea> area;
    std::function<void()> end;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void forget(Form* form)
{
    auto& forms = registry().forms;
    std::erase_if(forms, [form](const auto& entry) { return entry.second == form || entry.second.isNull(); });
}

constexpr Qt::WindowFlags childFrame =
    Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A single fixed border around the form's own size: the user cannot resize it.
void fitSubWindow(QMdiSubWindow* sub, Form* form)
{
    const QMargins frame = sub->contentsMargins();
    QSize size = form->size().grownBy(frame);
    if (!sub->isVisible()) {
        // Before the first show the frame is not laid out yet; the layout knows it.
        size = size.expandedTo(sub->minimumSizeHint());
    }
    sub->setFixedSize(size);
}

// The system menu of a window that cannot be resized offers no "Size". The menu is made with
// the sub-window, its entries named in the program's language; the entry is taken out of the
// menu (Qt keeps showing or hiding it as the window's state changes, so hiding would not last).
void dropSizeEntry(QMdiSubWindow* sub)
{
    QMenu* menu = sub->systemMenu();
    if (!menu)
        return;
    const QString size = QCoreApplication::translate("QMdiSubWindow", "&Size");
    for (QAction* action : menu->actions()) {
        if (action->text() == size)
            menu->removeAction(action);
    }
}

void bringToFront(Form* form)
{
    if (QMdiSubWindow* sub = form->subWindow()) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        sub->raise();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

// Whether this form holds the workspace of the child windows.
bool holdsMdiArea(Form* form)
{
    QMdiArea* area = registry().area;
    return area && form->isAncestorOf(area);
}

void unloadChildrenOf(Form* form)
{
    if (!holdsMdiArea(form))
        return;
    QMdiArea* area = registry().area;
    const auto subs = area->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        if (auto* child = qobject_cast<Form*>(sub->widget()))
            Windows::unloadForm(child);
    }
    // The workspace goes with its window; a new main window brings its own.
    registry().area = nullptr;
}

} // namespace

Form* Windows::find(std::type_index type)
{
    auto& forms = registry().forms;
    std::erase_if(forms, [](const auto& entry) { return entry.second.isNull(); });
    for (const auto& [t, form] : forms) {
        if (t == type)
            return form;
    }
    return nullptr;
}

Form* Windows::showForm(std::type_index type, const std::function<Form*()>& make)
{
    if (Form* loaded = find(type)) {
        bringToFront(loaded);
        return loaded;
    }

    Form* form = make();
    registry().forms.emplace_back(type, form);
    QMdiSubWindow* sub = nullptr;
    if (form->isMdiChild() && registry().area) {
        sub = new QMdiSubWindow(nullptr, childFrame);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWidget(form);
        registry().area->addSubWindow(sub);
        fitSubWindow(sub, form);
        dropSizeEntry(sub);
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        if (form->isMdiChild()) {
            // No main window to live in (a window tried on its own): a fixed frame of its own.
            form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                 | Qt::WindowCloseButtonHint);
        }
    }

    // The window exists with its frame, so Load may place it, but the user sees it only after.
    form->Form_Load();
    if (find(type) != form)
        return nullptr; // it unloaded itself while loading

    if (sub)
        fitSubWindow(sub, form);
    form->outer()->show();
    bringToFront(form);
    return form;
}

void Windows::unloadForm(Form* form)
{
    if (!form || form->m_unloaded)
        return;
    unloadChildrenOf(form);
    form->m_unloaded = true;
    form->Form_Unload();
    forget(form);
    // Hidden now and deleted once the handler that asked for it has returned: a window may
    // unload itself from one of its own buttons.
    QWidget* outer = form->outer();
    outer->hide();
    outer->deleteLater();
}

void Windows::closedByUser(Form* form)
{
    unloadChildrenOf(form);
    form->m_unloaded = true;
    form->Form_Unload();
    forget(form);
    // WA_DeleteOnClose on the outer frame deletes it; a child closed on its own (not through
    // its sub-window's close box) takes the sub-window with it.
    form->outer()->deleteLater();
}

void Windows::setMdiArea(QMdiArea* area)
{
    registry().area = area;
}

QMdiArea* Windows::mdiArea()
{
    return registry().area;
}

void Windows::endProgram()
{
    if (registry().end) {
        registry().end();
        return;
    }
    // At once: no Load or Unload handler runs any more.
    auto forms = std::exchange(registry().forms, {});
    registry().area = nullptr;
    for (auto& [type, form] : forms) {
        if (!form)
            continue;
        form->m_unloaded = true;
        form->outer()->hide();
        form->outer()->deleteLater();
    }
    // Leaves the running event loop, so exec() returns; with none running (before exec, or
    // in a test) there is nothing to leave, and exit() would only spoil the next loop.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void Windows::setEndProgram(std::function<void()> end)
{
    registry().end = std::move(end);
}

void Windows::unloadAll()
{
    // Newest first, so a child goes before the window that holds it.
    while (true) {
        auto& forms = registry().forms;
        std::erase_if(forms, [](const auto& entry) { return entry.second.isNull(); });
        if (forms.empty())
            return;
        Form* last = forms.back().second;
        if (last->m_unloaded)
            forget(last);
        else
            unloadForm(last);
    }
}

} // namespace dorva::ui
