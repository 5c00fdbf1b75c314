#include "reports/CR.h"

#include "database/ShopDatabase.h"
#include "reports/ProgramFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindow.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFileInfo>

namespace dorva::reports {

CR::CR(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CR"));
}

CR::~CR()
{
    for (const QPointer<ReportWindow>& w : m_windows)
        delete w.data();
}

QList<ReportWindow*> CR::windows() const
{
    QList<ReportWindow*> open;
    for (const QPointer<ReportWindow>& w : m_windows)
        if (w)
            open << w.data();
    return open;
}

void CR::setDataFiles(int index, const QString& file)
{
    if (index < 0 || index > 255)
        return;
    while (m_dataFiles.size() <= index)
        m_dataFiles << QString();
    m_dataFiles[index] = file;
}

QString CR::dataFiles(int index) const
{
    return m_dataFiles.value(index);
}

void CR::setParameterFields(int index, const QString& field)
{
    if (index < 0 || index > 255)
        return;
    while (m_parameters.size() <= index)
        m_parameters << QString();
    m_parameters[index] = field;
}

QString CR::parameterFields(int index) const
{
    return m_parameters.value(index);
}

void CR::setReportFileName(const QString& file)
{
    m_reportFile = file;
}

void CR::setSelectionFormula(const QString& formula)
{
    m_selection = formula;
}

void CR::discardSavedData()
{
    m_report.reset();
}

void CR::setWindowState(int state)
{
    m_windowState = state;
}

void CR::setWindowTitle(const QString& title)
{
    m_title = title;
}

namespace {

// The report reads the shop's database the program named when its data file is that one;
// another file is named here, once for the report.
ShopDatabase databaseOf(const QString& file)
{
    ShopDatabase program = ShopDatabase::program();
    if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()) == program.absolutePath())
        return program;
    return ShopDatabase::at(file);
}

} // namespace

bool CR::setAction(int action)
{
    if (action != 1)
        return false;
    QString error;
    bool nothingSelected = false;
    auto report = produceReport(
        {dataFiles(0), templateFile(m_reportFile), m_selection, m_parameters, {}, databaseOf(dataFiles(0))}, &error,
        &nothingSelected);
    if (!report) {
        // An empty message means the data source has already shown what is wrong. A
        // selection that keeps nothing is no failure: the box only tells so.
        if (!error.isEmpty())
            ui::MsgBox(error, nothingSelected ? ui::BoxStyle::InformationOk : ui::BoxStyle::CriticalOk);
        return false;
    }
    m_report = report;
    auto* window = new ReportWindow(report, m_title);
    m_window = window;
    m_windows.removeAll(nullptr);
    m_windows << window;
    switch (m_windowState) {
    case 2:
        // The whole free screen even where no window manager maximises it.
        ui::maximiseOnScreen(window);
        window->show();
        break;
    case 1: window->showMinimized(); break;
    default: window->show(); break;
    }
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace dorva::reports
