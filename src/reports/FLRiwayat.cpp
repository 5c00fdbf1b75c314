/*
 * Runs the history report for one day, narrowed by operator and by kind if wished. The kinds are
 * listed in the constructor, but the operators are read only in Form_Load, after the check that
 * the user may act as owner. A user who may not gets a message and a disabled print button. The
 * print method turns the two filter boxes into report parameters, where an empty value stands for
 * all.
 */
#include "reports/FLRiwayat.h"

#include "common/Clock.h"
#include "common/Session.h"
#include "database/Schema.h"
#include "entry/HistoryRead.h"
#include "reports/ProgramFolder.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace dorva {

namespace {

// Both the entry shown in the filter boxes and the text chosen() compares with, so the two cannot
// drift apart.
const QString Everyone = QStringLiteral("(semua)");

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Keeps a name typed into the editable operator box from being added to its list on Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// What a filter box holds: nothing for all of them.
QString chosen(const QComboBox* box)
{
    // " kasir1 " gives "kasir1". A box left blank gives an empty text too, and so means the same
    // as "(semua)".
    const QString text = box->currentText().trimmed();
    return text == Everyone ? QString() : text;
}

} // namespace

FLRiwayat::FLRiwayat(QWidget* parent)
    : ui::Form(true, parent)
    , dtpTanggal(new QDateEdit(this))
    , cmbOperator(comboBox(this, "cmbOperator", true))
    , cmbJenis(comboBox(this, "cmbJenis", false))
    , cmdCetak(ui::makeButton(this, "cmdCetak", QStringLiteral("Cetak")))
    , Adodc1(this)
    , CR(this)
{
    setObjectName(QStringLiteral("FLRiwayat"));
    setWindowTitle(QStringLiteral("Laporan Riwayat"));
    ui::setClientTwips(this, 4335, 2550);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpTanggal->setCalendarPopup(true);
    Adodc1.setObjectName(QStringLiteral("Adodc1"));

    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Tanggal"), dtpTanggal);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Operator"), cmbOperator);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Jenis"), cmbJenis);
    ui::placeLabelTwips(Label1, 240, 240);
    ui::placeLabelTwips(Label2, 240, 720);
    ui::placeLabelTwips(Label3, 240, 1200);
    ui::placeTwips(dtpTanggal, 1320, 240, 1455, 315);
    ui::placeTwips(cmbOperator, 1320, 720, 2775, 315);
    ui::placeTwips(cmbJenis, 1320, 1200, 2775, 315);
    ui::placeTwips(cmdCetak, 1320, 1800, 1335, 495);

    cmbJenis->addItem(Everyone);
    cmbJenis->addItems(HistoryKinds());
    setTabOrder(dtpTanggal, cmbOperator);
    setTabOrder(cmbOperator, cmbJenis);
    setTabOrder(cmbJenis, cmdCetak);
    setFocusProxy(dtpTanggal);

    connect(cmdCetak, &QPushButton::clicked, this, &FLRiwayat::cmdCetak_Click);
}

void FLRiwayat::Form_Load()
{
    dtpTanggal->setDate(CurrentDateTime().date());
    // The window stays open, but the early return leaves the operator list empty and the disabled
    // button keeps the report from being started here.
    if (!MayActAsOwner()) {
        ui::MsgBox(QStringLiteral("Hanya pemilik yang boleh melihat riwayat."), ui::BoxStyle::InformationOk);
        cmdCetak->setEnabled(false);
        return;
    }
    // The shop's operators and the admin tool; any other name (one typed at a failed login)
    // can be typed into the box.
    cmbOperator->addItem(Everyone);
    Adodc1.setRecordSource(RecordSource::wholeTable(QString::fromLatin1(schema::Operator)));
    // When the operators cannot be read, the list still gets "(semua)" and the admin tool, and a
    // name can be typed.
    if (Adodc1.refresh()) {
        while (!Adodc1.isEOF()) {
            cmbOperator->addItem(Adodc1.fieldText(0));
            // A failed move ends the loop; without this the same operator could be added again
            // without end.
            if (!Adodc1.moveNext())
                break;
        }
    }
    cmbOperator->addItem(QStringLiteral("dorva-admin"));
    // Starts at "(semua)", the first entry added.
    cmbOperator->setCurrentIndex(0);
}

void FLRiwayat::cmdCetak_Click()
{
    const QString folder = reports::programFolder();
    CR.setDataFiles(0, folder + QStringLiteral("/DORVA.mdb"));
    CR.setReportFileName(folder + QStringLiteral("/Riwayat.rpt"));
    CR.setParameterFields(0, QStringLiteral("Tanggal;") + StoredDate(dtpTanggal->date()));
    // With "(semua)" chosen the parameter is just "Operator;", a name with nothing after the
    // semicolon. The kind below works the same way.
    CR.setParameterFields(1, QStringLiteral("Operator;") + chosen(cmbOperator));
    CR.setParameterFields(2, QStringLiteral("Jenis;") + chosen(cmbJenis));
    CR.discardSavedData();
    CR.setWindowState(2);
    CR.setWindowTitle(QStringLiteral("Laporan Riwayat"));
    CR.setAction(1);
}

} // namespace dorva
