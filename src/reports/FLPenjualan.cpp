#include "reports/FLPenjualan.h"

#include "database/Schema.h"
#include "reports/CodePicker.h"
#include "reports/ProgramFolder.h"
#include "reports/Selection.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace dorva {

FLPenjualan::FLPenjualan(QWidget* parent)
    : ui::Form(true, parent)
    , Label1(new QLabel(QStringLiteral("Kode Penjualan"), this))
    , cmbKode(new QComboBox(this))
    , cmdCetak(new QPushButton(QStringLiteral("Cetak"), this))
    , ADODC(this)
    , CR(this)
{
    setObjectName(QStringLiteral("FLPenjualan"));
    setWindowTitle(QStringLiteral("Laporan Transaksi Penjualan"));
    ui::setClientTwips(this, 3495, 1590);

    Label1->setObjectName(QStringLiteral("Label1"));
    cmbKode->setObjectName(QStringLiteral("cmbKode"));
    cmdCetak->setObjectName(QStringLiteral("cmdCetak"));
    ADODC.setObjectName(QStringLiteral("ADODC"));

    QFont labelFont(QStringLiteral("Courier New"));
    labelFont.setStyleHint(QFont::TypeWriter);
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    ui::placeLabelTwips(Label1, 240, 240);
    Label1->setBuddy(cmbKode);

    // Pick a code or type one, completed from the sale codes in the file.
    new reports::CodePicker(cmbKode, &ADODC);
    ui::placeTwips(cmbKode, 1800, 240, 1455, 315);

    cmdCetak->setAutoDefault(false);
    cmdCetak->setDefault(false);
    ui::placeTwips(cmdCetak, 1080, 840, 1335, 495);

    setTabOrder(cmbKode, cmdCetak);
    setFocusProxy(cmbKode);

    ADODC.setRecordSource(RecordSource::wholeTable(QString::fromLatin1(schema::Penjualan)));

    connect(cmdCetak, &QPushButton::clicked, this, &FLPenjualan::cmdCetak_Click);
}

void FLPenjualan::Form_Load()
{
    // The sale codes as they stand now, in table order (what a walk over every record reads);
    // a sale saved later is listed when the window is opened again.
    ADODC.refresh();
    cmbKode->setCurrentIndex(-1);
    cmbKode->setEditText(QString());
}

void FLPenjualan::cmdCetak_Click()
{
    const QString code = cmbKode->currentText();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Isi Kode Penjualan"), ui::BoxStyle::InformationOk);
        cmbKode->setFocus();
        return;
    }
    const QString folder = reports::programFolder();
    CR.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    CR.setReportFileName(folder + QStringLiteral("/Penjualan.rpt"));
    // The code goes into the selection as one quoted text, its own quotes doubled; the
    // report reads it back and looks the sale up with the code as a bound value.
    CR.setSelectionFormula(reports::selectionFormula(QStringLiteral("Penjualan"), QStringLiteral("KodeJual"), code));
    CR.discardSavedData();
    CR.setWindowState(2);
    CR.setWindowTitle(QStringLiteral("Laporan Transaksi Penjualan"));
    CR.setAction(1);
}

} // namespace dorva
