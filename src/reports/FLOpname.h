#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorva {

// The count report: every adjustment the stock counts made from one day to another, each
// with its value at the goods' price then, and their sum.
class FLOpname final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLOpname)

public:
    explicit FLOpname(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtDari;
    QLabel* Label2;
    QLineEdit* TxtSampai;
    QPushButton* CmdTampil;
    QTableWidget* GrdLaporan;
    QLabel* LblTotal;
    QPushButton* CmdKeluar;

protected:
    void Form_Load() override;

private:
    void CmdTampil_Click();
    void CmdKeluar_Click();
};

} // namespace dorva
