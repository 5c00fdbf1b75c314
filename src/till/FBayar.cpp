/*
 * Asks for the cash handed over for one sale and works out the change. Every way of giving an
 * amount, typing or a button or its key, ends as text in txtDibayar, whose change signal refreshes
 * the change shown. CmdBayar_Click then reads that same text again and checks it against the
 * amount payable before the dialog is accepted. The dialog saves nothing itself: its caller reads
 * tendered() once the dialog is accepted.
 */
#include "till/FBayar.h"

#include "common/Amounts.h"
#include "common/Cash.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva {

namespace {

// Returns a changed copy, so the dialog's base font keeps its own size for the labels and buttons.
QFont sized(const QFont& base, int points, bool bold)
{
    QFont f(base);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

} // namespace

// The amount payable is copied here and not changed afterwards, so the total shown, the
// exact-amount button and the final check all use the same figure.
FBayar::FBayar(const QVariant& payable, QWidget* till)
    : QDialog(till)
    , m_payable(payable)
{
    setObjectName(QStringLiteral("FBayar"));
    setWindowTitle(QStringLiteral("Bayar"));
    ui::setClientTwips(this, 6240, 3600);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    txtTotalBayar = ui::makeTextBox(this, "txtTotalBayar", true);
    txtTotalBayar->setFont(sized(font, 16, true));
    txtTotalBayar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total is for reading only; without a focus policy a click or Tab cannot take the typing
    // away from txtDibayar.
    txtTotalBayar->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(txtTotalBayar, 1680, 180, 4320, 540);
    txtDibayar = ui::makeTextBox(this, "txtDibayar", false);
    txtDibayar->setFont(sized(font, 16, true));
    txtDibayar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::placeTwips(txtDibayar, 1680, 840, 4320, 540);

    CmdUangPas = ui::makeButton(this, "CmdUangPas", QStringLiteral("F5 Uang Pas"));
    ui::placeTwips(CmdUangPas, 240, 1500, 1380, 405);
    Cmd20000 = ui::makeButton(this, "Cmd20000", QStringLiteral("F6 20.000"));
    ui::placeTwips(Cmd20000, 1680, 1500, 1380, 405);
    Cmd50000 = ui::makeButton(this, "Cmd50000", QStringLiteral("F7 50.000"));
    ui::placeTwips(Cmd50000, 3120, 1500, 1380, 405);
    Cmd100000 = ui::makeButton(this, "Cmd100000", QStringLiteral("F8 100.000"));
    ui::placeTwips(Cmd100000, 4560, 1500, 1440, 405);

    txtKembali = ui::makeTextBox(this, "txtKembali", true);
    txtKembali->setFont(sized(font, 24, true));
    txtKembali->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtKembali->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(txtKembali, 1680, 2040, 4320, 780);

    CmdBayar = ui::makeButton(this, "CmdBayar", QStringLiteral("Enter Bayar"));
    ui::placeTwips(CmdBayar, 3120, 3000, 1380, 405);
    CmdBatal = ui::makeButton(this, "CmdBatal", QStringLiteral("Esc Batal"));
    ui::placeTwips(CmdBatal, 4560, 3000, 1440, 405);

    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Total Bayar"), txtTotalBayar);
    ui::placeLabelTwips(Label1, 240, 345);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Dibayar"), txtDibayar);
    ui::placeLabelTwips(Label2, 240, 1005);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Kembali"), txtKembali);
    ui::placeLabelTwips(Label3, 240, 2325);

    // The amount is typed; every button has its key, so the typing never loses the focus.
    for (QPushButton* b : {CmdUangPas, Cmd20000, Cmd50000, Cmd100000, CmdBayar, CmdBatal})
        b->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(txtDibayar);

    txtTotalBayar->setText(CashText(m_payable));

    // textChanged also fires when the program sets the text, so the amounts given by the buttons
    // refresh the change with no call of their own.
    connect(txtDibayar, &QLineEdit::textChanged, this, &FBayar::txtDibayar_Change);
    connect(txtDibayar, &QLineEdit::returnPressed, this, &FBayar::CmdBayar_Click);
    connect(CmdUangPas, &QPushButton::clicked, this, &FBayar::CmdUangPas_Click);
    connect(Cmd20000, &QPushButton::clicked, this, &FBayar::Cmd20000_Click);
    connect(Cmd50000, &QPushButton::clicked, this, &FBayar::Cmd50000_Click);
    connect(Cmd100000, &QPushButton::clicked, this, &FBayar::Cmd100000_Click);
    connect(CmdBayar, &QPushButton::clicked, this, &FBayar::CmdBayar_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &FBayar::CmdBatal_Click);
}

// The function keys get here because the line edit has no use for them and passes them up to the
// dialog. Other keys go to QDialog, where Esc rejects the dialog just as CmdBatal does.
void FBayar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: CmdUangPas_Click(); return;
    case Qt::Key_F6: Cmd20000_Click(); return;
    case Qt::Key_F7: Cmd50000_Click(); return;
    case Qt::Key_F8: Cmd100000_Click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void FBayar::txtDibayar_Change()
{
    // The change as the amount is typed; none while the amount does not read or falls short.
    const auto given = TypedCash(txtDibayar->text());
    const auto change = given ? ExactDifference(*given, m_payable) : std::nullopt;
    // The double is used only to test the sign; the text is made from the exact difference. With
    // 37.500 payable, 50.000 typed gives a change of 12.500, while 20.000 gives -17.500 and leaves
    // the box empty.
    txtKembali->setText(change && change->toDouble() >= 0 ? CashText(*change) : QString());
}

// Replaces whatever was typed instead of adding to it: F7 after F6 means 50.000, not 70.000. The
// text is left selected, so the next digit typed replaces it too.
void FBayar::giveAmount(const QVariant& amount)
{
    txtDibayar->setText(CashText(amount));
    txtDibayar->selectAll();
    txtDibayar->setFocus();
}

void FBayar::CmdUangPas_Click()
{
    giveAmount(m_payable);
}

void FBayar::Cmd20000_Click()
{
    // The amount is passed as a whole number, which a QVariant holds exactly.
    giveAmount(qlonglong(20000));
}

void FBayar::Cmd50000_Click()
{
    giveAmount(qlonglong(50000));
}

void FBayar::Cmd100000_Click()
{
    giveAmount(qlonglong(100000));
}

// Reads the text afresh and does not rely on the change box, which is empty both for an unreadable
// amount and for one that is too small; here each gets its own message. An amount equal to the
// total passes with a change of 0.
void FBayar::CmdBayar_Click()
{
    const QString typed = txtDibayar->text().trimmed();
    const auto given = TypedCash(typed);
    if (!given) {
        ui::MsgBox(typed.isEmpty() ? QStringLiteral("Tulis dulu uang yang dibayar, misalnya 50.000 atau 50000.")
                                   : QStringLiteral("Uang yang dibayar \"%1\" tidak terbaca. Tulis misalnya 50.000 "
                                                    "atau 50000.")
                                         .arg(typed),
                   ui::BoxStyle::InformationOk);
        txtDibayar->selectAll();
        txtDibayar->setFocus();
        return;
    }
    const auto change = ExactDifference(*given, m_payable);
    // A difference that could not be worked out is refused like a short amount, so the dialog is
    // never accepted here without a known change.
    if (!change || change->toDouble() < 0) {
        ui::MsgBox(QStringLiteral("Uang yang dibayar kurang dari total bayar."), ui::BoxStyle::InformationOk);
        txtDibayar->selectAll();
        txtDibayar->setFocus();
        return;
    }
    // Must come before accept(): that call emits accepted, and the slot connected to it reads
    // tendered() straight away.
    m_tendered = *given;
    accept();
}

// Leaves m_tendered null, as no amount was taken.
void FBayar::CmdBatal_Click()
{
    reject();
}

} // namespace dorva
