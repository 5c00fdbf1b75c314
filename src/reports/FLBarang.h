#pragma once

#include "reports/CR.h"
#include "ui/Form.h"

class QPushButton;

namespace dorva {

// Prints the goods list: every Barang record, from the template Barang.rpt beside the program.
class FLBarang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLBarang)

public:
    explicit FLBarang(QWidget* parent = nullptr);

    QPushButton* cmdCetak;
    reports::CR CR;

    void cmdCetak_Click();
};

} // namespace dorva
