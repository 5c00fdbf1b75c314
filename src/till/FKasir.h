#pragma once

#include "records/DataSource.h"
#include "ui/Form.h"
#include "ui/LineEntry.h"

#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace dorva {

class FBayar;
class FQty;

// The till: a sale made at the counter by scanning. The scan field always has the focus;
// each scan adds its goods to the sale at once (the same goods again add to their line),
// with the stock taken off in the same transaction; a line can be changed or taken back
// before payment, the whole sale cancelled, and the sale paid in cash with the change shown.
// Every action has its key, shown on its button.
class FKasir final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FKasir)

public:
    explicit FKasir(QWidget* parent = nullptr);
    ~FKasir() override;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_lowStockMarks = false; // the file keeps the goods' least stock
    bool txtScan_KeyDown(int key);
    void txtScan_Return();
    void txtScan_Change();
    void CmdCariNama_Click();
    void CmdQty_Click();
    void CmdHapus_Click();
    void CmdBayar_Click();
    void CmdBatal_Click();
    void CmdCetakUlang_Click();
    void CmdKeluar_Click();
    void FQty_Accepted();
    void FBayar_Accepted();
    // The goods found, sold in the scanned quantity; the field is then ready for the next scan.
    void sell(const ui::TillGoods& goods, qlonglong qty);
    // Fills the list of names with the goods whose name begins so and shows it; false (the
    // list hidden) when there are none or they could not be read.
    bool listNames(const QString& start);
    // Tells beside the field that nothing bears what was scanned, with a sound.
    void notFound(const QString& scanned);
    void FKasir_ReceiptFailed(const QString& code, const QString& why);
    // Does act at once for an owner (and on a file without roles); for a cashier once an
    // owner has approved what in the window of approval, with that approval in force.
    void withOwner(const QString& what, std::function<void()> act);
    // The line at this grid row still shows these goods (nothing has moved meanwhile).
    bool lineStillShows(qint64 line, const QString& goodsCode);

    DataSource ADOBarang;
    DataSource ADOJual;
    DataSource ADODJual;
    DataSource ADOHapus; // the lines taken back
    DataSource m_goodsList;
    ui::LineEntry m_entry;
    QPointer<FQty> m_qty;
    QPointer<FBayar> m_bayar;

    QLabel* Label1;
    QLineEdit* txtKode;
    QLabel* Label2;
    QLineEdit* txtScan;
    QLabel* lblPesan;
    QLabel* lblStok; // goods at or under their least stock
    QTableView* GRID;
    QListWidget* lstCari;
    QLabel* Label3;
    QLineEdit* txtTotalBayar;
    QPushButton* CmdCariNama;
    QPushButton* CmdQty;
    QPushButton* CmdHapus;
    QPushButton* CmdBayar;
    QPushButton* CmdBatal;
    QPushButton* CmdCetakUlang;
    QPushButton* CmdKeluar;
};

} // namespace dorva
