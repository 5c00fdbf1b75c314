#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// "Cetak Ulang Struk": the receipt of a saved sale printed again, by its code (the last sale
// paid at this till first). Enter prints; the window then closes, and Esc closes it unprinted.
class FCetakUlang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FCetakUlang)

public:
    explicit FCetakUlang(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtKode;
    QPushButton* CmdCetak;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CmdCetak_Click();
};

} // namespace dorva
