/*
 * A window with one button, which hands the report control its files and window settings and then
 * has it produce the goods report.
 */
#include "reports/FLBarang.h"

#include "reports/ProgramFolder.h"
#include "ui/Twips.h"

#include <QPushButton>

namespace dorva {

// CR is both a member and a child of this window. Members are destroyed before the QWidget base
// deletes its children, so CR has left the child list by then and is not deleted twice.
FLBarang::FLBarang(QWidget* parent)
    : ui::Form(true, parent)
    , cmdCetak(new QPushButton(QStringLiteral("Cetak"), this))
    , CR(this)
{
    setObjectName(QStringLiteral("FLBarang"));
    setWindowTitle(QStringLiteral("Laporan Master Barang"));
    ui::setClientTwips(this, 3150, 990);

    cmdCetak->setObjectName(QStringLiteral("cmdCetak"));
    cmdCetak->setAutoDefault(false);
    cmdCetak->setDefault(false);
    ui::placeTwips(cmdCetak, 960, 240, 1215, 495);
    setFocusProxy(cmdCetak);

    connect(cmdCetak, &QPushButton::clicked, this, &FLBarang::cmdCetak_Click);
}

void FLBarang::cmdCetak_Click()
{
    // The report reads the file beside the program, whatever folder the windows work in.
    const QString folder = reports::programFolder();
    CR.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    CR.setReportFileName(folder + QStringLiteral("/Barang.rpt"));
    CR.setWindowState(2);
    CR.setWindowTitle(QStringLiteral("Laporan Master Barang"));
    // The result can be ignored: setAction itself shows an error text it receives.
    CR.setAction(1);
}

} // namespace dorva
