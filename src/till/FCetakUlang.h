#pragma once

#include "ui/Form.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// "Cetak Ulang Struk": the receipt of a saved sale printed again, by its code (the last sale
// paid at this till first). Enter prints, F5 saves it as a PDF; the window then closes, and
// Esc closes it unprinted. A cashier's reprint of a receipt that went out already asks for an
// owner's approval first.
class FCetakUlang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FCetakUlang)

public:
    explicit FCetakUlang(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtKode;
    QPushButton* CmdCetak;
    QPushButton* CmdPdf;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString codeTyped();
    void CmdCetak_Click();
    void CmdPdf_Click();
    // Does act at once where no approval is needed (an owner, a file without roles, the
    // receipt still owed to its customer); for a cashier once an owner approved it.
    void withOwner(const QString& code, std::function<void()> act);
    void print(const QString& code);
    void savePdf(const QString& code);
};

} // namespace dorva
