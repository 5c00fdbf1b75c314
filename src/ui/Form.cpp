/*
 * Finds the outermost widget of a form and passes a user's close on to Windows.
 */
#include "ui/Form.h"

#include "ui/Windows.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace dorva::ui {

Form::Form(bool mdiChild, QWidget* parent)
    : QWidget(parent)
    , m_mdiChild(mdiChild)
{
}

QMdiSubWindow* Form::subWindow() const
{
    return m_mdiChild ? qobject_cast<QMdiSubWindow*>(parentWidget()) : nullptr;
}

QWidget* Form::outer()
{
    if (QMdiSubWindow* sub = subWindow())
        return sub;
    return this;
}

void Form::closeEvent(QCloseEvent* event)
{
    // Skipped once Form_Unload has run, so that closing does not report it again.
    if (!m_unloaded)
        Windows::closedByUser(this);
    event->accept();
}

} // namespace dorva::ui
