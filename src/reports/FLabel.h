#pragma once

#include "entry/Labels.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorva {

// Shelf labels: goods taken by a range of codes, scanned one by one, or the goods of a
// purchase; each with how many labels it gets. "Simpan PDF" and "Cetak" first give goods
// without a barcode one of the shop's own (written into their goods record), then lay the
// labels out on the paper chosen.
class FLabel final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLabel)

public:
    explicit FLabel(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtDari;
    QLabel* Label2;
    QLineEdit* TxtSampai;
    QPushButton* CmdAmbil;
    QLabel* Label3;
    QLineEdit* TxtScan;
    QLabel* Label4;
    QLineEdit* TxtBeli;
    QPushButton* CmdBeli;
    QTableWidget* GrdLabel;
    QLabel* Label5;
    QComboBox* CmbKertas;
    QLabel* LblPesan;
    QPushButton* CmdHapus;
    QPushButton* CmdPdf;
    QPushButton* CmdCetak;
    QPushButton* CmdKeluar;

    enum Column { ColKode, ColNama, ColHarga, ColBarcode, ColJumlah };

protected:
    void Form_Load() override;

private:
    void CmdAmbil_Click();
    void TxtScan_KeyPress();
    void CmdBeli_Click();
    void CmdHapus_Click();
    void CmdPdf_Click();
    void CmdCetak_Click();
    void CmdKeluar_Click();

    // Adds the goods to the grid: those there already get one label more (scanned again) or
    // stay as they are (taken again by a range or purchase).
    void addGoods(const QList<LabelGoods>& goods, bool countAgain);
    // The grid's goods with their numbers of labels, each given a barcode where it had none;
    // nothing when a number of labels is wrong or the barcodes could not be written (told).
    std::optional<QList<LabelGoods>> goodsToPrint();

    QList<LabelGoods> m_goods; // in the grid's order
};

} // namespace dorva
