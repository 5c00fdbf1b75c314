#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva {

// The till's small box for a line's new quantity: the present one shown and selected, so
// the new one is simply typed over it. Enter takes a whole number from 1 up; Esc keeps the
// line as it is.
class FQty final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FQty)

public:
    FQty(const QString& line, const QString& qty, QWidget* till);

    // The quantity taken by Enter (0 before).
    qlonglong qty() const { return m_qty; }

    QLabel* lblBaris;
    QLabel* Label1;
    QLineEdit* txtQty;
    QPushButton* CmdOK;
    QPushButton* CmdBatal;

private:
    void CmdOK_Click();
    void CmdBatal_Click();

    qlonglong m_qty = 0;
};

} // namespace dorva
