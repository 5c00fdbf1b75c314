#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// "Bayar": the cash the customer hands over for the till's sale, typed as Indonesians write
// it ("50.000" or "50000") or given by a key for the exact amount or a common note, and the
// change shown large. Enter takes the amount when it covers the amount payable; the till
// then saves the sale with it. Esc goes back to the sale unpaid.
class FBayar final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FBayar)

public:
    FBayar(const QVariant& payable, QWidget* till);

    // What was handed over, once Enter has taken it (null before).
    QVariant tendered() const { return m_tendered; }

    QLabel* Label1;
    QLineEdit* txtTotalBayar;
    QLabel* Label2;
    QLineEdit* txtDibayar;
    QPushButton* CmdUangPas;
    QPushButton* Cmd20000;
    QPushButton* Cmd50000;
    QPushButton* Cmd100000;
    QLabel* Label3;
    QLineEdit* txtKembali;
    QPushButton* CmdBayar;
    QPushButton* CmdBatal;

protected:
    // F5 to F8 give the amounts of their buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void txtDibayar_Change();
    void CmdUangPas_Click();
    void Cmd20000_Click();
    void Cmd50000_Click();
    void Cmd100000_Click();
    void CmdBayar_Click();
    void CmdBatal_Click();
    void giveAmount(const QVariant& amount);

    QVariant m_payable;
    QVariant m_tendered;
};

} // namespace dorva
