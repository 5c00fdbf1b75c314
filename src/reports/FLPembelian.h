#pragma once

#include "records/DataSource.h"
#include "reports/CR.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace dorva {

// Prints one purchase, chosen from the list of purchase codes or typed, from the template
// Pembelian.rpt beside the program, as the sale report window prints one sale.
class FLPembelian final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLPembelian)

public:
    explicit FLPembelian(QWidget* parent = nullptr);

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
