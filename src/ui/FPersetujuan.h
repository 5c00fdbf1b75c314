#pragma once

#include "records/DataSource.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorva::ui {

// The owner's approval at the till: a small modal window that asks an owner's name and
// password for one thing a cashier may not do alone (taking a line back, cancelling a sale,
// reprinting a paid sale). Checked as a login is (entry/Login.h: Approve), counted against
// repeated wrong passwords, and recorded with both names.
class FPersetujuan final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPersetujuan)

public:
    // what: the thing to be approved, in words ("hapus baris BRG-001 dari J-007").
    explicit FPersetujuan(const QString& what, QWidget* parent = nullptr);

    // Opens the window over parent (modal to it) and returns at once; approved is called with
    // the owner's name once an owner's name and password were accepted, never when the cashier
    // gave up ("Batal", Esc, the close box). It then holds an OwnerApproval for that owner,
    // with what, while it does what was approved. The window goes when it closes.
    static FPersetujuan* request(const QString& what, QWidget* parent, std::function<void(const QString&)> approved);

    // The owner who approved, once "OK" was accepted.
    QString approvedBy() const { return m_owner; }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* CmdOK;
    QPushButton* CmdBatal;
    DataSource Adodc1;

    void CmdOK_Click();
    void CmdBatal_Click();

private:
    QString m_what;
    QString m_owner;
};

} // namespace dorva::ui
