/*
 * Asks for a first and a last day and runs the daily sales report for them. Both boxes start at
 * today, so pressing the button at once reports today alone. The button checks the order of the
 * days, then sets the data file, template, parameters and window of the report object before it
 * gives the action.
 */
#include "reports/FLPenjualanHarian.h"

#include "common/Clock.h"
#include "reports/ProgramFolder.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace dorva {

namespace {

// Both day boxes are made here so that they show and take dates alike; the name becomes the object
// name.
QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

FLPenjualanHarian::FLPenjualanHarian(QWidget* parent)
    : ui::Form(true, parent)
    , dtpDari(dateBox(this, "dtpDari"))
    , dtpSampai(dateBox(this, "dtpSampai"))
    , cmdCetak(ui::makeButton(this, "cmdCetak", QStringLiteral("Cetak")))
    , CR(this)
{
    setObjectName(QStringLiteral("FLPenjualanHarian"));
    setWindowTitle(QStringLiteral("Laporan Penjualan Harian"));
    ui::setClientTwips(this, 3495, 2070);

    // Laid out as the sale report window, a second row for the last day.
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Dari Tanggal"), dtpDari);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Sampai Tanggal"), dtpSampai);
    QFont labelFont(QStringLiteral("Courier New"));
    // The hint has Qt look for another fixed-width font where Courier New is not installed.
    labelFont.setStyleHint(QFont::TypeWriter);
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    for (QLabel* label : {Label1, Label2})
        label->setFont(labelFont);
    ui::placeLabelTwips(Label1, 240, 240);
    ui::placeLabelTwips(Label2, 240, 720);
    ui::placeTwips(dtpDari, 1800, 240, 1455, 315);
    ui::placeTwips(dtpSampai, 1800, 720, 1455, 315);
    ui::placeTwips(cmdCetak, 1080, 1320, 1335, 495);

    setTabOrder(dtpDari, dtpSampai);
    setTabOrder(dtpSampai, cmdCetak);
    setFocusProxy(dtpDari);

    connect(cmdCetak, &QPushButton::clicked, this, &FLPenjualanHarian::cmdCetak_Click);
}

void FLPenjualanHarian::Form_Load()
{
    // Today's takings unless other days are chosen.
    const QDate today = CurrentDateTime().date();
    // One reading of the clock serves both boxes, so they hold the same day even around midnight.
    dtpDari->setDate(today);
    dtpSampai->setDate(today);
}

void FLPenjualanHarian::cmdCetak_Click()
{
    const QDate from = dtpDari->date();
    const QDate to = dtpSampai->date();
    // Equal days pass and give a report of one day. A reversed range is refused before the report
    // object is touched.
    if (to < from) {
        ui::MsgBox(QStringLiteral("Tanggal Sampai tidak boleh lebih awal dari tanggal Dari"),
                   ui::BoxStyle::InformationOk);
        dtpSampai->setFocus();
        return;
    }
    const QString folder = reports::programFolder();
    CR.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    CR.setReportFileName(folder + QStringLiteral("/PenjualanHarian.rpt"));
    // Each parameter is one string, its name and value joined by a semicolon, and is set by its
    // position: the first day at 0, the last at 1.
    CR.setParameterFields(0, QStringLiteral("Dari;") + StoredDate(from));
    CR.setParameterFields(1, QStringLiteral("Sampai;") + StoredDate(to));
    CR.discardSavedData();
    CR.setWindowState(2);
    CR.setWindowTitle(QStringLiteral("Laporan Penjualan Harian"));
    // The action comes last, once the files, the parameters and the window are set.
    CR.setAction(1);
}

} // namespace dorva
