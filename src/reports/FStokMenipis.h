#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorva {

// Goods at or under their least stock, with what and when they were last bought for; and
// the least stock of one goods set: its code, the least stock (empty: none), "Simpan".
class FStokMenipis final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FStokMenipis)

public:
    explicit FStokMenipis(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtKode;
    QLabel* Label2;
    QLineEdit* TxtMinimum;
    QPushButton* CmdSimpan;
    QTableWidget* GrdStok;
    QLabel* LblPesan;
    QPushButton* CmdTampil;
    QPushButton* CmdKeluar;

    enum Column { ColKode, ColNama, ColStok, ColMinimum, ColHargaBeli, ColPembelian, ColTanggal };

protected:
    void Form_Load() override;

private:
    void CmdSimpan_Click();
    void CmdTampil_Click();
    void CmdKeluar_Click();
};

} // namespace dorva
