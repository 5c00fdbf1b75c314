#pragma once

#include "records/DataSource.h"
#include "ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// The first window: a user name and password that match a row of Operator open the main
// window.
class FLogin final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLogin)

public:
    explicit FLogin(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command2;
    DataSource Adodc1;

    void Command1_Click();
    void Command2_Click();
};

} // namespace dorva
