#pragma once

#include "reports/ReportWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace dorva::reports {

class Report;

// The report control of the report windows. It is driven by setting its properties and
// then its action: the database file, the template, for one sale the record selection, the
// window state and title, and action 1, which produces the report and shows it in a report
// window of its own. It is never shown itself.
class CR final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CR)

public:
    explicit CR(QObject* parent = nullptr);
    ~CR() override;

    // The database file the report reads, at position 0 (the only position a report of
    // ours reads; the others are kept but not used).
    void setDataFiles(int index, const QString& file);
    QString dataFiles(int index) const;

    void setReportFileName(const QString& file);
    QString reportFileName() const { return m_reportFile; }

    // Replaces the record selection: {Table.Column} = 'text'. It is read when the report is
    // produced; a text that is not such a selection is refused then with a message.
    void setSelectionFormula(const QString& formula);
    QString selectionFormula() const { return m_selection; }

    // A value the report asks for, written "name;value" (the takings report: "Dari;2024-03-01"
    // and "Sampai;2024-03-31"). Read when the report is produced.
    void setParameterFields(int index, const QString& field);
    QString parameterFields(int index) const;

    // Lets go of the records of the report last produced, so nothing is held between
    // actions: the next action reads the file afresh (each one does) under the selection
    // that stands then. The windows shown keep their own records until they are closed.
    void discardSavedData();

    // 0 normal, 1 minimised, 2 maximised: how the report window opens.
    void setWindowState(int state);
    int windowState() const { return m_windowState; }
    void setWindowTitle(const QString& title);
    QString windowTitle() const { return m_title; }

    // 1: produce the report and show it. Any failure (template missing or unreadable,
    // selection unreadable, database missing or unreadable) is shown in a message box and no
    // window opens. Returns whether a window was shown.
    bool setAction(int action);

    // The report last produced and the window that shows it (tests look at both).
    std::shared_ptr<Report> report() const { return m_report; }
    ReportWindow* window() const { return m_window; }
    // The report windows this control opened that are still open. They close with it, when
    // the window that holds the control is unloaded (a logout leaves no report on screen).
    QList<ReportWindow*> windows() const;

private:
    QStringList m_dataFiles;
    QString m_reportFile;
    QString m_selection;
    QStringList m_parameters;
    int m_windowState = 0;
    QString m_title;
    std::shared_ptr<Report> m_report;
    QPointer<ReportWindow> m_window;
    QList<QPointer<ReportWindow>> m_windows;
};

} // namespace dorva::reports
