#pragma once

#include "entry/Returns.h"
#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorva {

// Goods brought back from a saved sale: the sale's code typed or scanned off its receipt,
// the goods and how many of each come back, "Simpan Retur" (a cashier needs the owner's
// approval). The stock goes back, the money given back is shown and the return receipt
// printed; "Simpan PDF" keeps it as a file.
class FRetur final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FRetur)

public:
    explicit FRetur(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtKodeJual;
    QTableWidget* GrdRetur;
    QLabel* LblPesan;
    QLabel* LblUang;
    QPushButton* CmdSimpan;
    QPushButton* CmdPdf;
    QPushButton* CmdKeluar;

    enum Column { ColKode, ColNama, ColTerjual, ColDiretur, ColSisa, ColRetur };

protected:
    void Form_Load() override;

private:
    void TxtKodeJual_KeyPress();
    void GrdRetur_CellChanged(int row, int column);
    void CmdSimpan_Click();
    void CmdPdf_Click();
    void CmdKeluar_Click();

    SaleForReturn m_sale; // as shown
    ReturnOutcome m_last; // the last return saved here, for its receipt
    QString m_lastSale;
};

} // namespace dorva
