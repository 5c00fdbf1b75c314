#pragma once

#include "records/DataSource.h"
#include "reports/CR.h"
#include "ui/Form.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace dorva {

// The owner's look at the record of what happened (Laporan > Riwayat): one day's rows from
// the template Riwayat.rpt beside the program, all of them or only one operator's, only one
// kind. A cashier is refused, here and by the reading itself.
class FLRiwayat final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLRiwayat)

public:
    explicit FLRiwayat(QWidget* parent = nullptr);

    QLabel* Label1;
    QDateEdit* dtpTanggal;
    QLabel* Label2;
    QComboBox* cmbOperator;
    QLabel* Label3;
    QComboBox* cmbJenis;
    QPushButton* cmdCetak;
    DataSource Adodc1; // the operators, for the list of names
    reports::CR CR;

    void cmdCetak_Click();

protected:
    void Form_Load() override;
};

} // namespace dorva
