#pragma once

#include "records/DataSource.h"
#include "reports/CR.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace dorva {

// Prints one sale, chosen from the list of sale codes or typed, from the template
// Penjualan.rpt beside the program.
class FLPenjualan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLPenjualan)

public:
    explicit FLPenjualan(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cmbKode;
    QPushButton* cmdCetak;
    DataSource ADODC;
    reports::CR CR;

    void cmdCetak_Click();

protected:
    void Form_Load() override;
};

} // namespace dorva
