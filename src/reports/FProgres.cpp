/*
 * Shows one report job's progress in a dialog over its report window and lets the user ask the job
 * to stop. The job's progress signal feeds job_Progress, while the button, Esc and the close box
 * all lead to ReportJob::cancel. Cancelling is a request, so the dialog stays up while the job
 * still says it is running. The job is held by plain pointer and must outlive the dialog's use.
 */
#include "reports/FProgres.h"

#include "reports/ReportJob.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace dorva::reports {

FProgres::FProgres(ReportJob* job, QWidget* reportWindow)
    : QDialog(reportWindow)
    , m_job(job)
{
    setObjectName(QStringLiteral("FProgres"));
    const bool pdf = job->kind() == ReportJob::Kind::Pdf;
    setWindowTitle(pdf ? QStringLiteral("Simpan PDF") : QStringLiteral("Cetak"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::setClientTwips(this, 4800, 1500);

    lblProgres = new QLabel(QStringLiteral("Menyiapkan laporan..."), this);
    lblProgres->setObjectName(QStringLiteral("lblProgres"));
    ui::placeTwips(lblProgres, 240, 180, 4320, 285);
    barProgres = new QProgressBar(this);
    barProgres->setObjectName(QStringLiteral("barProgres"));
    barProgres->setRange(0, 0); // busy until the page count is known
    barProgres->setTextVisible(false);
    ui::placeTwips(barProgres, 240, 540, 4320, 285);
    lblProgres->setBuddy(barProgres);
    cmdBatal = ui::makeButton(this, "cmdBatal", QStringLiteral("Batal"));
    ui::placeTwips(cmdBatal, 3465, 960, 1095, 375);
    setFocusProxy(cmdBatal);

    connect(cmdBatal, &QPushButton::clicked, this, &FProgres::cmdBatal_Click);
    connect(job, &ReportJob::progress, this, &FProgres::job_Progress);
}

void FProgres::job_Progress(int done, int count)
{
    // Progress that arrives after a cancel would otherwise overwrite "Membatalkan...".
    if (m_job->isCancelled())
        return;
    if (barProgres->maximum() != count)
        barProgres->setRange(0, count);
    barProgres->setValue(done);
    // The page in work follows those done: 3 of 10 done shows page 4, and 10 of 10 stays at 10.
    const int page = std::min(done + 1, count);
    lblProgres->setText(m_job->kind() == ReportJob::Kind::Pdf
                            ? QStringLiteral("Menyimpan halaman %1 dari %2").arg(page).arg(count)
                            : QStringLiteral("Mencetak halaman %1 dari %2").arg(page).arg(count));
}

void FProgres::cmdBatal_Click()
{
    m_job->cancel();
    cmdBatal->setEnabled(false);
    lblProgres->setText(QStringLiteral("Membatalkan..."));
}

void FProgres::reject()
{
    // Closing now would hide a job that is still working, so only the request is passed on.
    if (m_job->isRunning()) {
        cmdBatal_Click();
        return;
    }
    QDialog::reject();
}

} // namespace dorva::reports
