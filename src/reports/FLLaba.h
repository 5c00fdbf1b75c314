#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorva {

// What earns: from one day to another, each day's and each goods' sales, returns, cost of the
// goods sold (less that of the goods returned) and gross profit, and their totals. A cost not
// known shows as "?", with the lines it is missing for.
class FLLaba final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLLaba)

public:
    explicit FLLaba(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* TxtDari;
    QLabel* Label2;
    QLineEdit* TxtSampai;
    QPushButton* CmdTampil;
    QLabel* Label3;
    QTableWidget* GrdHarian;
    QLabel* Label4;
    QTableWidget* GrdBarang;
    QLabel* LblTotal;
    QPushButton* CmdKeluar;

protected:
    void Form_Load() override;

private:
    void CmdTampil_Click();
    void CmdKeluar_Click();
};

} // namespace dorva
