/*
 * Serves the windows that print a single entry: it fills their code box, then turns the code in it
 * into a selection and drives the report control with it.
 */
#include "reports/EntryReport.h"

#include "records/DataSource.h"
#include "reports/CR.h"
#include "reports/ProgramFolder.h"
#include "reports/Selection.h"
#include "ui/MessageBox.h"

#include <QComboBox>

namespace dorva::reports {

QFont codeLabelFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

void loadCodes(DataSource& codes, QComboBox* box)
{
    codes.refresh();
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void printEntry(CR& cr, QComboBox* box, const EntryReportKind& kind)
{
    // The box's text, not its chosen list entry, so a code typed by hand prints too. Whether such
    // an entry exists is not checked here.
    const QString code = box->currentText();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Isi Kode %1").arg(kind.header), ui::BoxStyle::InformationOk);
        box->setFocus();
        return;
    }
    const QString folder = programFolder();
    cr.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    cr.setReportFileName(folder + QLatin1Char('/') + kind.header + QStringLiteral(".rpt"));
    cr.setSelectionFormula(selectionFormula(kind.header, kind.codeColumn, code));
    cr.discardSavedData();
    cr.setWindowState(2);
    cr.setWindowTitle(QStringLiteral("Laporan Transaksi %1").arg(kind.header));
    // Last, since the action produces the report from the properties as they stand at this moment.
    cr.setAction(1);
}

} // namespace dorva::reports
