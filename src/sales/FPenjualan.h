#pragma once

#include "data/DataSource.h"
#include "ui/Form.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dorva {

// The sales window: one sale entered line by line. Each line is written, and its quantity
// taken off the goods' stock, as soon as it is added; the sale row with its amount payable
// is written only when the sale is saved.
class FPenjualan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPenjualan)

public:
    explicit FPenjualan(QWidget* parent = nullptr);
    ~FPenjualan() override;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GenerateKode();
    // The goods codes of the pick list, read again when they could not be read before (the
    // server was away, a table locked): never an empty list as if the shop had no goods.
    void listGoods();
    void CmbKodeBarang_Click();
    void txtQty_Change();
    void CmdTambah_Click();
    void CmdSimpan_Click();
    void CmdKeluar_Click();
    // The open sale's lines as the file holds them now, added up exactly; nothing when one
    // of them cannot be read as a number (told already).
    std::optional<QVariant> linesTotal();
    // Tells that the lines the file holds add up to another amount than the one shown, and
    // shows that amount from now on.
    void showLinesInFile(const QVariant& total);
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
    // The amount payable so far, exact.
    QVariant m_totalBayar = qlonglong(0);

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
