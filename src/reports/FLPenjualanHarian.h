#pragma once

#include "reports/CR.h"
#include "ui/Form.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace dorva {

// Prints the day's takings (or those of a range of days) from the template
// PenjualanHarian.rpt beside the program: each day's sales and amount, each operator's, the
// total, and the sales saved without a date.
class FLPenjualanHarian final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLPenjualanHarian)

public:
    explicit FLPenjualanHarian(QWidget* parent = nullptr);

    QLabel* Label1;
    QDateEdit* dtpDari;
    QLabel* Label2;
    QDateEdit* dtpSampai;
    QPushButton* cmdCetak;
    reports::CR CR;

    void cmdCetak_Click();

protected:
    void Form_Load() override;
};

} // namespace dorva
