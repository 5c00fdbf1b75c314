/*
 * Shows a small modal-style input for one till line: the constructor lays out the field with the
 * present quantity selected, and OK reads the text, keeps a valid number and closes with accept().
 * Cancelling closes with reject() and leaves the stored quantity alone, so a caller reads qty()
 * only after acceptance.
 */
#include "till/FQty.h"

#include "entry/Till.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva {

FQty::FQty(const QString& line, const QString& qty, QWidget* till)
    : QDialog(till)
{
    setObjectName(QStringLiteral("FQty"));
    setWindowTitle(QStringLiteral("Ubah Qty"));
    ui::setClientTwips(this, 4560, 1680);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    lblBaris = new QLabel(line, this);
    lblBaris->setObjectName(QStringLiteral("lblBaris"));
    ui::placeTwips(lblBaris, 240, 180, 4080, 285);
    txtQty = ui::makeTextBox(this, "txtQty", false);
    QFont big(font);
    big.setPointSize(14);
    txtQty->setFont(big);
    txtQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::placeTwips(txtQty, 1200, 540, 1335, 420);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Qty"), txtQty);
    ui::placeLabelTwips(Label1, 240, 630);
    CmdOK = ui::makeButton(this, "CmdOK", QStringLiteral("Enter OK"));
    ui::placeTwips(CmdOK, 1800, 1140, 1215, 375);
    CmdBatal = ui::makeButton(this, "CmdBatal", QStringLiteral("Esc Batal"));
    ui::placeTwips(CmdBatal, 3105, 1140, 1215, 375);
    // Neither button takes the focus, so a click on one leaves the cursor in txtQty and typing can
    // go on.
    CmdOK->setFocusPolicy(Qt::NoFocus);
    CmdBatal->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(txtQty);

    txtQty->setText(qty);
    txtQty->selectAll();

    connect(txtQty, &QLineEdit::returnPressed, this, &FQty::CmdOK_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FQty::CmdOK_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &FQty::CmdBatal_Click);
}

void FQty::CmdOK_Click()
{
    const auto qty = ReadTillQuantity(txtQty->text());
    if (!qty) {
        // The box stays open after a refusal, with the text selected again so that the next digits
        // replace it.
        ui::MsgBox(TillQuantityProblem(txtQty->text()) + QStringLiteral(" Untuk membuang baris, tekan Del."),
                   ui::BoxStyle::InformationOk);
        txtQty->selectAll();
        txtQty->setFocus();
        return;
    }
    // Stored before accept(), which emits accepted() at once: a slot connected to it may already
    // read qty().
    m_qty = *qty;
    accept();
}

void FQty::CmdBatal_Click()
{
    reject();
}

} // namespace dorva
