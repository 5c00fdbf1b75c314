#pragma once

#include "records/DataSource.h"
#include "ui/Form.h"
#include "ui/LineEntry.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dorva {

// The purchase window: goods coming in, entered line by line. Each line is written, and its
// quantity added to the goods' stock, as soon as it is added; the purchase row with its total,
// date and operator is written when the purchase is saved.
class FPembelian final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPembelian)

public:
    explicit FPembelian(QWidget* parent = nullptr);
    ~FPembelian() override;

protected:
    void Form_Load() override;

private:
    void GenerateKode();
    void CmbKodeBarang_Click();
    void txtHarga_Change();
    void txtQty_Change();
    void CmdTambah_Click();
    void CmdSimpan_Click();
    void CmdKeluar_Click();
    // The quantity times the purchase price typed now, exact; nothing without a price.
    std::optional<QVariant> lineAmount() const;
    void showLineAmount();
    // Closes this window and opens it afresh on the next purchase code; touches no member.
    static void startNextPurchase(FPembelian* done);

    DataSource ADOBarang;
    DataSource ADOBeli;
    DataSource ADODBeli;
    // The goods codes as they stood when the window opened, for the pick list.
    DataSource m_goodsList;
    // The goods chosen and shown: the stock goes onto this record or nothing is written.
    RecordKey m_chosen;
    // The open purchase: its held code, its lines, its total.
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
    QLineEdit* txtTotalBeli;
    QPushButton* CmdSimpan;
    QPushButton* CmdKeluar;
};

} // namespace dorva
