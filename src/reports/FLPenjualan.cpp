/*
 * Prints one sale whose code is picked or typed in a combo box. The constructor sets up the box,
 * its picker and a record source over the whole sale table; Form_Load then has the codes loaded,
 * and the button leaves the printing to the shared printEntry.
 */
#include "reports/FLPenjualan.h"

#include "database/Schema.h"
#include "reports/CodePicker.h"
#include "reports/EntryReport.h"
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

    Label1->setFont(reports::codeLabelFont());
    ui::placeLabelTwips(Label1, 240, 240);
    Label1->setBuddy(cmbKode);

    // Pick a code or type one, completed from the sale codes in the file.
    new reports::CodePicker(cmbKode, &ADODC);
    ui::placeTwips(cmbKode, 1800, 240, 1455, 315);

    // Qt lets a button inside a dialog answer the Enter key by default. With both settings off,
    // Enter in the code box does not press Cetak that way.
    cmdCetak->setAutoDefault(false);
    cmdCetak->setDefault(false);
    ui::placeTwips(cmdCetak, 1080, 840, 1335, 495);

    setTabOrder(cmbKode, cmdCetak);
    setFocusProxy(cmbKode);

    // The table must be named before Form_Load runs, since loadCodes receives ADODC as it was left
    // here.
    ADODC.setRecordSource(RecordSource::wholeTable(QString::fromLatin1(schema::Penjualan)));

    connect(cmdCetak, &QPushButton::clicked, this, &FLPenjualan::cmdCetak_Click);
}

void FLPenjualan::Form_Load()
{
    reports::loadCodes(ADODC, cmbKode);
}

void FLPenjualan::cmdCetak_Click()
{
    reports::printEntry(CR, cmbKode, {QStringLiteral("Penjualan"), QStringLiteral("KodeJual")});
}

} // namespace dorva
