#pragma once

#include "goods/GoodsMode.h"
#include "records/DataSource.h"
#include "ui/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dorva {

// The goods master: the table Barang as a grid beside the detail fields of the current
// goods record; moving, finding by code, adding, changing and deleting goods.
class FBarang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FBarang)

public:
    explicit FBarang(QWidget* parent = nullptr);

    // A record still being added or changed when the window closes is dropped, so nothing
    // half-typed reaches the file and no phantom row is left in the grid.
    void Form_Unload() override;

    QTableView* DataGrid1;
    QGroupBox* FrmCari;
    QLineEdit* TxtCari;
    QPushButton* CmdCari;
    QGroupBox* FrmData;
    QLabel* Label1;
    QLineEdit* TxtKode;
    QLabel* Label2;
    QLineEdit* TxtNama;
    QLabel* Label3;
    QLineEdit* TxtHarga;
    QLabel* Label4;
    QLineEdit* txtStok;
    QGroupBox* FrmNavigasi;
    QPushButton* CmdFirst;
    QPushButton* CmdPrior;
    QPushButton* CmdNext;
    QPushButton* CmdLast;
    QGroupBox* FrmOperator;
    QPushButton* CmdTambah;
    QPushButton* CmdUbah;
    QPushButton* CmdHapus;

    DataSource Adodc1; // Barang, the window's own snapshot; never refreshed while open
    DataSource Adodc2; // Barang sorted by code, read only by GenerateKode

protected:
    void Form_Load() override;

private:
    void CmdCari_Click();
    void CmdFirst_Click();
    void CmdPrior_Click();
    void CmdNext_Click();
    void CmdLast_Click();
    void CmdTambah_Click();
    void CmdUbah_Click();
    void CmdHapus_Click();
    void TxtHarga_Change(const QString& text);
    void GenerateKode();

    void setMode(GoodsMode mode);
    void saveEntry();
    bool hasCurrentRecord();
};

} // namespace dorva
