/*
 * Takes the code of a saved sale and sends its receipt to the printer or into a PDF. Both ways run
 * alike: codeTyped reads the code, withOwner decides whether an approval must come first, and
 * print or savePdf does the work. The work is passed on as a function because the approval may
 * arrive long after the click has returned. The window closes only when the receipt went out;
 * otherwise it stays with the code selected for another try.
 */
#include "till/FCetakUlang.h"

#include "common/Session.h"
#include "till/TillPrint.h"
#include "ui/Controls.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace dorva {

// Enter in the code field and a click on CmdCetak lead to the same slot, so both pass the same
// check for approval.
FCetakUlang::FCetakUlang(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FCetakUlang"));
    setWindowTitle(QStringLiteral("Cetak Ulang Struk"));
    ui::setClientTwips(this, 4680, 1320);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    txtKode = ui::makeTextBox(this, "txtKode", false);
    ui::placeTwips(txtKode, 1200, 360, 1455, 285);
    CmdCetak = ui::makeButton(this, "CmdCetak", QStringLiteral("Enter Cetak"));
    ui::placeTwips(CmdCetak, 2820, 315, 1620, 375);
    CmdPdf = ui::makeButton(this, "CmdPdf", QStringLiteral("F5 Simpan PDF"));
    ui::placeTwips(CmdPdf, 2820, 780, 1620, 375);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Jual"), txtKode);
    ui::placeLabelTwips(Label1, 240, 405);
    QWidget::setTabOrder(txtKode, CmdCetak);
    QWidget::setTabOrder(CmdCetak, CmdPdf);
    setFocusProxy(txtKode);

    connect(txtKode, &QLineEdit::returnPressed, this, &FCetakUlang::CmdCetak_Click);
    connect(CmdCetak, &QPushButton::clicked, this, &FCetakUlang::CmdCetak_Click);
    connect(CmdPdf, &QPushButton::clicked, this, &FCetakUlang::CmdPdf_Click);
}

// Before the first payment since the program started the last code is empty, and the field simply
// opens blank.
void FCetakUlang::Form_Load()
{
    txtKode->setText(lastPaidSale());
    txtKode->selectAll();
    txtKode->setFocus();
}

// Both keys return without calling the base class, so it does not handle them a second time.
void FCetakUlang::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ui::Windows::unloadForm(this);
        return;
    }
    if (event->key() == Qt::Key_F5) {
        CmdPdf_Click();
        return;
    }
    ui::Form::keyPressEvent(event);
}

// The code typed, or empty after telling the operator to type one.
QString FCetakUlang::codeTyped()
{
    QString code = txtKode->text().trimmed();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode penjualan yang struknya dicetak ulang."), ui::BoxStyle::InformationOk);
        txtKode->setFocus();
    }
    // An empty result tells the caller to stop: the message has been shown already.
    return code;
}

void FCetakUlang::CmdCetak_Click()
{
    const QString code = codeTyped();
    // The code is captured by value, as the field may have been edited by the time an approval
    // arrives.
    if (!code.isEmpty())
        withOwner(code, [this, code] { print(code); });
}

void FCetakUlang::CmdPdf_Click()
{
    const QString code = codeTyped();
    if (!code.isEmpty())
        withOwner(code, [this, code] { savePdf(code); });
}

// Either runs act before returning or leaves it with the approval window; callers therefore do
// nothing after this call.
void FCetakUlang::withOwner(const QString& code, std::function<void()> act)
{
    if (MayActAsOwner() || receiptOwed(code))
        return act();
    const QString what = QStringLiteral("cetak ulang struk %1").arg(code);
    auto* window = ui::FPersetujuan::request(what, this, [what, act = std::move(act)](const QString& owner) {
        // Lives until act has returned, so the whole of the work is done under the approval and
        // none of it after.
        const OwnerApproval approved(owner, what);
        act();
    });
    // A refused request drops act unrun and puts the operator back in the code field.
    connect(window, &QDialog::rejected, txtKode, qOverload<>(&QWidget::setFocus));
}

// Returns right after closing the window; the lines below are for a receipt that was not found or
// not handed on.
void FCetakUlang::print(const QString& code)
{
    if (reprintReceipt(code)) {
        ui::Windows::unloadForm(this);
        return;
    }
    txtKode->selectAll();
    txtKode->setFocus();
}

void FCetakUlang::savePdf(const QString& code)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan struk sebagai PDF"),
                                                QDir(folder).filePath(QStringLiteral("Struk %1.pdf").arg(code)),
                                                QStringLiteral("Berkas PDF (*.pdf)"));
    // The path is empty when the file dialog was cancelled; the window then stays open.
    if (!path.isEmpty()) {
        // A name typed as "Struk" becomes "Struk.pdf", while "STRUK.PDF" is kept, since case is
        // ignored.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (saveReceiptPdf(code, path)) {
            ui::Windows::unloadForm(this);
            return;
        }
    }
    txtKode->selectAll();
    txtKode->setFocus();
}

} // namespace dorva
