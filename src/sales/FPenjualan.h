#pragma once

#include "records/DataSource.h"
#include "ui/Form.h"
#include "ui/LineEntry.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dorva {

// The sales window: one sale entered line by line. Each line is written, and its quantity
// taken off the goods' stock, as soon as it is added; the sale row with its amount payable
// is written only when the sale is saved (ui::LineEntry does both).
class FPenjualan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPenjualan)

public:
    explicit FPenjualan(QWidget* parent = nullptr);
    ~FPenjualan() override;

protected:
    void Form_Load() override;

private:
    void GenerateKode();
    void CmbKodeBarang_Click();
    void txtQty_Change();
    void CmdTambah_Click();
    void CmdSimpan_Click();
    void CmdKeluar_Click();
    // Closes this window and opens it afresh on the next sale code; touches no member.
    static void startNextSale(FPenjualan* done);

    DataSource ADOBarang;
    DataSource ADOJual;
    DataSource ADODJual;
    // The goods codes as they stood when the window opened: the pick list reads them from here
    // as it shows them, while ADOBarang is read afresh at every choice.
    DataSource m_goodsList;
    // The goods chosen and shown, with the price the line amount is worked out from; the
    // stock comes off this record or nothing is written.
    RecordKey m_chosen;
    QVariant m_chosenPrice;
    // The open sale: its held code, its lines, the amount payable.
    ui::LineEntry m_entry;

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtKode;
    QLabel* Label2;
    QComboBox* CmbKodeBarang;
    QLabel* Label3;
    QLineEdit* txtNama;
    QLabel* Label4;
    QLineEdit* txtHarga;
    QLabel* Label5;
    QLineEdit* txtQty;
    QLabel* Label6;
    QLineEdit* txtTotal;
    QPushButton* CmdTambah;
    QTableView* GRID;
    QLabel* Label7;
    QLineEdit* txtTotalBayar;
    QPushButton* CmdSimpan;
    QPushButton* CmdKeluar;
};

} // namespace dorva
