#pragma once

#include "database/ShopDatabase.h"
#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// Asks for the first operator of a shop whose file has none yet, so that a shop installed
// from the package can log in without a terminal. "Simpan" adds the operator and opens the
// login window; "Batal" ends the program, which asks again at its next start.
class FOperatorPertama final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FOperatorPertama)

public:
    explicit FOperatorPertama(QWidget* parent = nullptr);

    // The shop's database the operator is written to.
    void setDatabase(const ShopDatabase& shop);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

private:
    ShopDatabase m_shop;
};

} // namespace dorva
