#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dorva::reports {

class ReportJob;

// How far a long report job has come, with "Batal" to stop it. It blocks only the report
// window it belongs to, and closes itself when the job has ended.
class FProgres final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FProgres)

public:
    FProgres(ReportJob* job, QWidget* reportWindow);

    QLabel* lblProgres;
    QProgressBar* barProgres;
    QPushButton* cmdBatal;

    void cmdBatal_Click();

protected:
    // The close box and Esc ask the job to stop, as "Batal" does; the window closes once it has.
    void reject() override;

private:
    void job_Progress(int done, int count);
    ReportJob* m_job;
};

} // namespace dorva::reports
