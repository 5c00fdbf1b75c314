#pragma once

#include "records/DataSource.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// The goods' barcodes, on a file made ready for the till: choose the goods (pick or type its
// code), scan or type its barcode, "Simpan". The barcode is written on the goods shown, only
// while they are still as shown; a barcode other goods carry is refused, and an empty one
// takes the barcode off. The goods window stays as it is.
class FBarcode final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FBarcode)

public:
    explicit FBarcode(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* CmbKodeBarang;
    QLabel* Label2;
    QLineEdit* TxtNama;
    QLabel* Label3;
    QLineEdit* TxtHarga;
    QLabel* Label4;
    QLineEdit* TxtBarcodeLama;
    QLabel* Label5;
    QLineEdit* TxtBarcode;
    QLabel* LblPesan;
    QPushButton* CmdSimpan;
    QPushButton* CmdKeluar;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CmbKodeBarang_Click();
    void CmbKodeBarang_KeyPress();
    void TxtBarcode_KeyPress();
    void CmdSimpan_Click();
    void CmdKeluar_Click();
    void clearChoice();

    DataSource ADOBarang; // read afresh at every choice; the barcode is written through it
    DataSource m_goodsList; // the codes as they stood when the window opened, for the pick list
    int m_barcodeColumn = -1; // Barang's Barcode, found by its name
    // The goods chosen, with the code, name, price and barcode they showed.
    RecordKey m_chosen;
    QString m_chosenCode;
};

} // namespace dorva
