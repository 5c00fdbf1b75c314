#include "reports/FLPembelian.h"

#include "database/Schema.h"
#include "reports/CodePicker.h"
#include "reports/ProgramFolder.h"
#include "reports/Selection.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace dorva {

FLPembelian::FLPembelian(QWidget* parent)
    : ui::Form(true, parent)
    , cmbKode(new QComboBox(this))
    , cmdCetak(ui::makeButton(this, "cmdCetak", QStringLiteral("Cetak")))
    , ADODC(this)
    , CR(this)
{
    setObjectName(QStringLiteral("FLPembelian"));
    setWindowTitle(QStringLiteral("Laporan Transaksi Pembelian"));
    ui::setClientTwips(this, 3495, 1590);

    cmbKode->setObjectName(QStringLiteral("cmbKode"));
    ADODC.setObjectName(QStringLiteral("ADODC"));

    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Pembelian"), cmbKode);
    QFont labelFont(QStringLiteral("Courier New"));
    labelFont.setStyleHint(QFont::TypeWriter);
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    ui::placeLabelTwips(Label1, 240, 240);

    new reports::CodePicker(cmbKode, &ADODC);
    ui::placeTwips(cmbKode, 1800, 240, 1455, 315);
    ui::placeTwips(cmdCetak, 1080, 840, 1335, 495);

    setTabOrder(cmbKode, cmdCetak);
    setFocusProxy(cmbKode);

    ADODC.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Pembelian)));

    connect(cmdCetak, &QPushButton::clicked, this, &FLPembelian::cmdCetak_Click);
}

void FLPembelian::Form_Load()
{
    // The purchase codes as they stand now; a purchase saved later is listed when the window
    // is opened again.
    ADODC.refresh();
    cmbKode->setCurrentIndex(-1);
    cmbKode->setEditText(QString());
}

void FLPembelian::cmdCetak_Click()
{
    const QString code = cmbKode->currentText();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Isi Kode Pembelian"), ui::BoxStyle::InformationOk);
        cmbKode->setFocus();
        return;
    }
    const QString folder = reports::programFolder();
    CR.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    CR.setReportFileName(folder + QStringLiteral("/Pembelian.rpt"));
    CR.setSelectionFormula(reports::selectionFormula(QStringLiteral("Pembelian"), QStringLiteral("KodeBeli"), code));
    CR.discardSavedData();
    CR.setWindowState(2);
    CR.setWindowTitle(QStringLiteral("Laporan Transaksi Pembelian"));
    CR.setAction(1);
}

} // namespace dorva
