/*
 * Takes goods back from a finished sale. Entering a sale code loads its lines into the grid,
 * typing in the last column works out the money to give back, and saving sends the typed
 * quantities to SaveReturn, after an owner's approval where that is needed. Grid rows and
 * m_sale.lines share one index, so both are always replaced together. The last saved return is
 * kept apart from the loaded sale, for the PDF.
 */
#include "till/FRetur.h"

#include "common/Amounts.h"
#include "common/Cash.h"
#include "common/Session.h"
#include "database/ShopDatabase.h"
#include "records/DataSource.h"
#include "till/ReturnPrint.h"
#include "ui/Controls.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include <iterator>

namespace dorva {

FRetur::FRetur(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FRetur"));
    setWindowTitle(QStringLiteral("Retur Penjualan"));
    ui::setClientTwips(this, 8655, 5775);

    TxtKodeJual = ui::makeTextBox(this, "TxtKodeJual");
    ui::placeTwips(TxtKodeJual, 1800, 240, 1695, 285);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Jual"), TxtKodeJual);
    ui::placeLabelTwips(Label1, 240, 240);
    LblPesan = new QLabel(this);
    LblPesan->setObjectName(QStringLiteral("LblPesan"));
    LblPesan->setWordWrap(true);
    ui::placeTwips(LblPesan, 3660, 180, 4755, 420);

    GrdRetur = new QTableWidget(0, 6, this);
    GrdRetur->setObjectName(QStringLiteral("GrdRetur"));
    GrdRetur->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Nama Barang"),
                                         QStringLiteral("Terjual"), QStringLiteral("Sudah Diretur"),
                                         QStringLiteral("Sisa"), QStringLiteral("Retur")});
    ui::fitColumns(GrdRetur, ColNama, {1200});
    // These triggers open an editor only on cells whose items are editable, and loading a sale
    // leaves that flag on the Retur column alone.
    GrdRetur->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    ui::placeTwips(GrdRetur, 240, 720, 8175, 3735);

    LblUang = new QLabel(this);
    LblUang->setObjectName(QStringLiteral("LblUang"));
    QFont big = LblUang->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    LblUang->setFont(big);
    ui::placeTwips(LblUang, 240, 4560, 8175, 420);

    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan Retur"));
    ui::placeTwips(CmdSimpan, 3840, 5160, 1575, 375);
    CmdPdf = ui::makeButton(this, "CmdPdf", QStringLiteral("Simpan PDF"));
    ui::placeTwips(CmdPdf, 5520, 5160, 1455, 375);
    // There is nothing to write until a return has been saved in this window; CmdSimpan_Click
    // enables it then.
    CmdPdf->setEnabled(false);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 7080, 5160, 1335, 375);

    QWidget* const order[] = {TxtKodeJual, GrdRetur, CmdSimpan, CmdPdf, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtKodeJual);

    connect(TxtKodeJual, &QLineEdit::returnPressed, this, &FRetur::TxtKodeJual_KeyPress);
    // This signal also comes from the program's own setItem calls while a sale is being loaded,
    // not just from typing, so the slot must cope with a half-filled grid.
    connect(GrdRetur, &QTableWidget::cellChanged, this, &FRetur::GrdRetur_CellChanged);
    connect(CmdSimpan, &QPushButton::clicked, this, &FRetur::CmdSimpan_Click);
    connect(CmdPdf, &QPushButton::clicked, this, &FRetur::CmdPdf_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FRetur::CmdKeluar_Click);
}

void FRetur::Form_Load()
{
    TxtKodeJual->setFocus();
}

// Loads the sale whose code is in the field. CmdSimpan_Click also calls it after a save, to read
// the sold, returned and remaining quantities afresh.
void FRetur::TxtKodeJual_KeyPress()
{
    const QString code = TxtKodeJual->text().trimmed();
    // The old sale goes before the new one is read, so an empty or unknown code leaves nothing
    // loaded and CmdSimpan_Click refuses to save.
    GrdRetur->setRowCount(0);
    m_sale = {};
    if (code.isEmpty())
        return;
    QString problem;
    const auto sale = ReadSaleForReturn(ShopDatabase::program(), code, &problem);
    if (!sale) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        TxtKodeJual->selectAll();
        return;
    }
    // Set before the rows are filled, since each setItem below runs GrdRetur_CellChanged, which
    // looks at m_sale.lines.
    m_sale = *sale;
    GrdRetur->setRowCount(int(sale->lines.size()));
    for (int row = 0; row < sale->lines.size(); ++row) {
        const ReturnableLine& l = sale->lines[row];
        const QStringList texts = {l.code,   l.name, valueText(l.sold), valueText(l.returned), valueText(l.left),
                                   QString()};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the Retur cell stays editable; the other five show what was read from the
            // database.
            if (c != ColRetur)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            GrdRetur->setItem(row, c, item);
        }
    }
    LblPesan->setText(QStringLiteral("Penjualan %1 %2, total Rp %3. Tulis jumlah yang dikembalikan di kolom Retur.")
                          .arg(code, sale->savedAt, CashText(sale->total)));
    LblUang->clear();
    // The cursor goes to the first Retur cell, so the quantity can be typed straight after Enter
    // or a scan.
    GrdRetur->setCurrentCell(0, ColRetur);
    GrdRetur->setFocus();
}

// The money to give back as the quantities are typed, before anything is saved: what the
// owner approves is in sight.
void FRetur::GrdRetur_CellChanged(int row, int column)
{
    if (column != ColRetur || row >= m_sale.lines.size())
        return;
    // The total is built anew from all rows at each change, so correcting or emptying a cell needs
    // no subtraction. With shares of 4000 and 2500 it goes from 0 to 4000 to 6500.
    QVariant total = qlonglong(0);
    QStringList open;
    bool any = false;
    for (int r = 0; r < m_sale.lines.size(); ++r) {
        // The item can be null here: while a sale is being loaded, the rows further down have no
        // cells yet.
        const QTableWidgetItem* item = GrdRetur->item(r, ColRetur);
        const QString typed = item ? item->text().trimmed() : QString();
        if (typed.isEmpty())
            continue;
        any = true;
        bool ok = false;
        const qlonglong qty = typed.toLongLong(&ok);
        // A text that is no whole number, or is longer than six characters, gets no share. Its
        // line is then named as not included, and the other lines still count.
        const auto share = ok && typed.size() <= 6 ? ReturnShare(m_sale.lines[r], qty) : std::nullopt;
        // When no sum comes back, total keeps its former value and the line joins those left out.
        const auto sum = share ? ExactSum(total, *share) : std::nullopt;
        if (sum)
            total = *sum;
        else
            open << m_sale.lines[r].code;
    }
    if (!any) {
        LblUang->clear();
        return;
    }
    QString text = QStringLiteral("Uang kembali Rp %1").arg(CashText(total));
    if (!open.isEmpty())
        text += QStringLiteral(" (belum termasuk %1)").arg(open.join(QStringLiteral(", ")));
    LblUang->setText(text);
}

void FRetur::CmdSimpan_Click()
{
    if (m_sale.saleCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis atau scan kode penjualannya dulu, lalu Enter."), ui::BoxStyle::InformationOk);
        TxtKodeJual->setFocus();
        return;
    }
    QList<ReturnRequest> requests;
    for (int row = 0; row < m_sale.lines.size(); ++row) {
        const QString typed = GrdRetur->item(row, ColRetur)->text().trimmed();
        // An empty cell means that nothing of this line comes back, so it makes no request.
        if (typed.isEmpty())
            continue;
        bool ok = false;
        const qlonglong qty = typed.toLongLong(&ok);
        // The length is counted in characters after trimming: 999999 passes, while 1234567 and
        // 0000012 are refused, as are 2,5 and -1. The first bad cell stops the whole save before
        // anything is written.
        if (!ok || qty < 0 || typed.size() > 6) {
            ui::MsgBox(QStringLiteral("Jumlah retur %1 \"%2\" tidak bisa dipakai. Tulis bilangan bulat.")
                           .arg(m_sale.lines[row].code, typed),
                       ui::BoxStyle::InformationOk);
            GrdRetur->setCurrentCell(row, ColRetur);
            GrdRetur->setFocus();
            return;
        }
        requests << ReturnRequest{m_sale.lines[row].code, qty};
    }
    const QString saleCode = m_sale.saleCode;
    // The sale code and requests are captured by value, because the approval window may run this
    // after CmdSimpan_Click has returned. What gets saved is what was typed when the button was
    // pressed, even if the grid has changed since.
    const auto save = [this, saleCode, requests](const QString&) {
        const ReturnOutcome outcome = SaveReturn(ShopDatabase::program(), saleCode, requests);
        // On a problem the grid keeps its typed quantities, and m_last still holds the return
        // saved before, if there was one.
        if (!outcome.problem.isEmpty()) {
            ui::MsgBox(outcome.problem, ui::BoxStyle::InformationOk);
            return;
        }
        m_last = outcome;
        m_lastSale = saleCode;
        CmdPdf->setEnabled(true);
        // Shown again as it is now, with the money given back.
        TxtKodeJual_KeyPress();
        // Both labels are written after the reload, which clears LblUang and puts its own text in
        // LblPesan.
        LblUang->setText(
            QStringLiteral("Retur %1: uang kembali Rp %2").arg(outcome.returnCode, CashText(outcome.moneyBack)));
        LblPesan->setText(QStringLiteral("Retur %1 dari %2 disimpan.").arg(outcome.returnCode, saleCode));
        // Printing comes last, when the return is already saved; a failed print only replaces the
        // message, and the receipt can still be had through CmdPdf.
        printReturnReceipt(this, saleCode, outcome, [this](const QString& why) {
            LblPesan->setText(QStringLiteral("Struk retur tidak tercetak: %1").arg(why));
        });
    };
    // Someone who may act as owner saves at once; otherwise save is handed to the approval window
    // as the action to run.
    if (MayActAsOwner())
        save(QString());
    else
        ui::FPersetujuan::request(QStringLiteral("retur dari %1").arg(saleCode), this, save);
}

void FRetur::CmdPdf_Click()
{
    if (m_last.returnCode.isEmpty())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Simpan struk retur sebagai PDF"),
                                     QDir(folder).filePath(QStringLiteral("Retur %1.pdf").arg(m_last.returnCode)),
                                     QStringLiteral("Berkas PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The dialog may give back a name typed without its ending: "Retur A" becomes "Retur A.pdf",
    // while "Retur A.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    // Written from the kept outcome and its sale code, not from the grid, so it still gives the
    // last saved return after another sale has been loaded.
    if (!saveReturnReceiptPdf(m_lastSale, m_last, path, &error))
        ui::MsgBox(error, ui::BoxStyle::InformationOk);
}

void FRetur::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
