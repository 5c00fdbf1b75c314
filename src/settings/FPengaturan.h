#pragma once

#include "ui/Form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dorva {

// The shop's settings, set once: the receipt's header and closing line for the whole shop,
// and this till's printer, paper, printing after payment and cash drawer (see ShopSettings.h).
class FPengaturan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPengaturan)

public:
    explicit FPengaturan(QWidget* parent = nullptr);

    QGroupBox* FrmToko;
    QLabel* Label1;
    QLineEdit* TxtNamaToko;
    QLabel* Label2;
    QPlainTextEdit* TxtAlamat;
    QLabel* Label3;
    QPlainTextEdit* TxtCatatan;
    QGroupBox* FrmKasir;
    QLabel* Label4;
    QLineEdit* TxtPrinter;
    QLabel* LblContoh;
    QLabel* Label5;
    QComboBox* CmbLebar;
    QCheckBox* ChkCetak;
    QCheckBox* ChkLaci;
    QPushButton* CmdSimpan;
    QPushButton* CmdKeluar;

protected:
    void Form_Load() override;

private:
    void CmdSimpan_Click();
    void CmdKeluar_Click();
};

} // namespace dorva
