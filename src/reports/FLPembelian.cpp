/*
 * Prints one purchase whose code is picked or typed in a combo box. The constructor ties the box
 * to a record source over the whole purchase table, Form_Load has the codes loaded into the box,
 * and the button passes the box and the report object to the shared printEntry.
 */
#include "reports/FLPembelian.h"

#include "database/Schema.h"
#include "reports/CodePicker.h"
#include "reports/EntryReport.h"
#include "ui/Controls.h"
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
    Label1->setFont(reports::codeLabelFont());
    ui::placeLabelTwips(Label1, 240, 240);

    // The picker gets the address of ADODC, a member and not a local, so the source is still there
    // after the constructor ends.
    new reports::CodePicker(cmbKode, &ADODC);
    ui::placeTwips(cmbKode, 1800, 240, 1455, 315);
    ui::placeTwips(cmdCetak, 1080, 840, 1335, 495);

    setTabOrder(cmbKode, cmdCetak);
    setFocusProxy(cmbKode);

    // Set here because Form_Load hands ADODC to loadCodes without naming a table itself.
    ADODC.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Pembelian)));

    connect(cmdCetak, &QPushButton::clicked, this, &FLPembelian::cmdCetak_Click);
}

void FLPembelian::Form_Load()
{
    reports::loadCodes(ADODC, cmbKode);
}

void FLPembelian::cmdCetak_Click()
{
    reports::printEntry(CR, cmbKode, {QStringLiteral("Pembelian"), QStringLiteral("KodeBeli")});
}

} // namespace dorva
