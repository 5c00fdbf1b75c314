#pragma once

#include "entry/StockCount.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace dorva {

// The stock count: goods of a shelf taken by a range of codes, or scanned one by one (each
// scan counts one more); the counted quantity typed beside the stock the program showed; the
// difference and its reason ("Alasan" of the line, or the one chosen below for every line
// without one). "Simpan" writes the differences as adjustments; a cashier needs the owner's
// approval for it.
class FStokOpname final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FStokOpname)

public:
    explicit FStokOpname(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtDari;
    QLabel* Label2;
    QLineEdit* TxtSampai;
    QPushButton* CmdAmbil;
    QLabel* Label3;
    QLineEdit* TxtScan;
    QTableWidget* GrdOpname;
    QLabel* Label4;
    QComboBox* CmbAlasan;
    QLabel* LblPesan;
    QPushButton* CmdHapus;
    QPushButton* CmdSimpan;
    QPushButton* CmdKeluar;

    enum Column { ColKode, ColNama, ColStok, ColDihitung, ColSelisih, ColAlasan };

protected:
    void Form_Load() override;

private:
    void CmdAmbil_Click();
    void TxtScan_KeyPress();
    void GrdOpname_Change(QTableWidgetItem* item);
    void CmdHapus_Click();
    void CmdSimpan_Click();
    void CmdKeluar_Click();

    // Adds the goods to the count (goods there already stay); the row of the first.
    int addGoods(const QList<CountGoods>& goods);

    QList<CountGoods> m_goods; // in the grid's order, each with the stock it showed
};

} // namespace dorva
