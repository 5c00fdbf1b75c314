/*
 * A small window that takes a sale's code and has its receipt printed. It opens with the last paid
 * sale filled in. Enter in the field and the button run the same step, which closes the window
 * once reprintReceipt reports success and otherwise leaves it open for another code.
 */
#include "sales/FCetakUlang.h"

#include "sales/TillPrint.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva {

FCetakUlang::FCetakUlang(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FCetakUlang"));
    setWindowTitle(QStringLiteral("Cetak Ulang Struk"));
    ui::setClientTwips(this, 4320, 1080);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    txtKode = ui::makeTextBox(this, "txtKode", false);
    ui::placeTwips(txtKode, 1200, 360, 1455, 285);
    CmdCetak = ui::makeButton(this, "CmdCetak", QStringLiteral("Enter Cetak"));
    ui::placeTwips(CmdCetak, 2820, 315, 1260, 375);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Jual"), txtKode);
    ui::placeLabelTwips(Label1, 240, 405);
    QWidget::setTabOrder(txtKode, CmdCetak);
    setFocusProxy(txtKode);

    connect(txtKode, &QLineEdit::returnPressed, this, &FCetakUlang::CmdCetak_Click);
    connect(CmdCetak, &QPushButton::clicked, this, &FCetakUlang::CmdCetak_Click);
}

void FCetakUlang::Form_Load()
{
    txtKode->setText(lastPaidSale());
    // The proposed code is selected so that typing replaces it, while Enter alone accepts it.
    txtKode->selectAll();
    txtKode->setFocus();
}

void FCetakUlang::keyPressEvent(QKeyEvent* event)
{
    // Esc ends here and is not passed on; other keys go to the base form.
    if (event->key() == Qt::Key_Escape) {
        ui::Windows::unloadForm(this);
        return;
    }
    ui::Form::keyPressEvent(event);
}

void FCetakUlang::CmdCetak_Click()
{
    const QString code = txtKode->text().trimmed();
    // Spaces alone count as empty, since the text is trimmed first.
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode penjualan yang struknya dicetak ulang."), ui::BoxStyle::InformationOk);
        txtKode->setFocus();
        return;
    }
    if (reprintReceipt(this, code)) {
        ui::Windows::unloadForm(this);
        return;
    }
    // After a failure the code stays, selected, to be corrected or typed over.
    txtKode->selectAll();
    txtKode->setFocus();
}

} // namespace dorva
