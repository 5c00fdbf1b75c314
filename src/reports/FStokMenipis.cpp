/*
 * Lists the goods whose stock has reached their minimum, and sets or removes the minimum of one
 * goods by its code. The constructor builds the form and connects it, and Form_Load fills the grid
 * through CmdTampil_Click. Saving goes through ReadMinimum and WriteGoodsMinimum and then reloads
 * the same way, so the list reflects the change at once. Both paths share the message label
 * LblPesan, which makes the order of their steps matter.
 */
#include "reports/FStokMenipis.h"

#include "common/Cash.h"
#include "database/ShopDatabase.h"
#include "entry/LowStock.h"
#include "records/DataSource.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <iterator>

namespace dorva {

FStokMenipis::FStokMenipis(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FStokMenipis"));
    setWindowTitle(QStringLiteral("Stok Menipis"));
    ui::setClientTwips(this, 11775, 6135);

    TxtKode = ui::makeTextBox(this, "TxtKode");
    ui::placeTwips(TxtKode, 1560, 240, 1455, 285);
    TxtMinimum = ui::makeTextBox(this, "TxtMinimum");
    TxtMinimum->setMaxLength(9);
    ui::placeTwips(TxtMinimum, 4560, 240, 1095, 285);
    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan Minimum"));
    ui::placeTwips(CmdSimpan, 5820, 210, 1815, 345);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Barang"), TxtKode);
    ui::placeLabelTwips(Label1, 240, 240);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Stok Minimum"), TxtMinimum);
    ui::placeLabelTwips(Label2, 3180, 240);

    GrdStok = new QTableWidget(0, 7, this);
    GrdStok->setObjectName(QStringLiteral("GrdStok"));
    GrdStok->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Nama Barang"), QStringLiteral("Stok"),
                                        QStringLiteral("Minimum"), QStringLiteral("Harga Beli Terakhir"),
                                        QStringLiteral("Pembelian"), QStringLiteral("Tanggal Beli")});
    ui::fitColumns(GrdStok, ColNama, {1200, 0, 0, 0, 1300, 1200, 2000});
    GrdStok->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdStok->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui::placeTwips(GrdStok, 240, 720, 11295, 4575);

    LblPesan = new QLabel(this);
    LblPesan->setObjectName(QStringLiteral("LblPesan"));
    ui::placeTwips(LblPesan, 240, 5460, 8055, 375);
    CmdTampil = ui::makeButton(this, "CmdTampil", QStringLiteral("Tampilkan"));
    ui::placeTwips(CmdTampil, 8880, 5460, 1215, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 10320, 5460, 1215, 375);

    // Tab follows this array, not the order in which the controls were made: each neighbouring
    // pair is linked, so six controls take five calls. A control added to the form belongs here
    // too, at its place in the sequence.
    QWidget* const order[] = {TxtKode, TxtMinimum, CmdSimpan, GrdStok, CmdTampil, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtKode);

    // Enter in the minimum field saves just as the button does, so code, minimum and Enter can be
    // typed without the mouse.
    connect(TxtMinimum, &QLineEdit::returnPressed, this, &FStokMenipis::CmdSimpan_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &FStokMenipis::CmdSimpan_Click);
    connect(CmdTampil, &QPushButton::clicked, this, &FStokMenipis::CmdTampil_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FStokMenipis::CmdKeluar_Click);
}

void FStokMenipis::Form_Load()
{
    CmdTampil_Click();
    TxtKode->setFocus();
}

void FStokMenipis::CmdSimpan_Click()
{
    const QString code = TxtKode->text().trimmed();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode barangnya dulu."), ui::BoxStyle::InformationOk);
        TxtKode->setFocus();
        return;
    }
    QString problem;
    // There are two kinds of "nothing" here. No result at all means the text was refused and
    // problem says why; a result holding a null value is a valid answer that takes the minimum
    // away.
    const auto minimum = ReadMinimum(TxtMinimum->text(), &problem);
    if (!minimum) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        TxtMinimum->setFocus();
        TxtMinimum->selectAll();
        return;
    }
    // The returned text is the reason for a refusal, and empty means written. On refusal both
    // fields keep what was typed, so that the code can be corrected and saved again.
    if (const QString refused = WriteGoodsMinimum(ShopDatabase::program(), code, *minimum); !refused.isEmpty()) {
        ui::MsgBox(refused, ui::BoxStyle::InformationOk);
        TxtKode->setFocus();
        return;
    }
    // The reload has to come before the message, because CmdTampil_Click writes its own count into
    // LblPesan and would wipe out the confirmation.
    CmdTampil_Click();
    LblPesan->setText(minimum->isNull()
                          ? QStringLiteral("Stok minimum %1 dihapus.").arg(code)
                          : QStringLiteral("Stok minimum %1 disimpan: %2.").arg(code, valueText(*minimum)));
    TxtKode->clear();
    TxtMinimum->clear();
    TxtKode->setFocus();
}

void FStokMenipis::CmdTampil_Click()
{
    const auto goods = GoodsRunningLow(ShopDatabase::program());
    // When the read fails the old rows and the old message stay as they were, since the grid is
    // cleared only after this point.
    if (!goods)
        return;
    // Going through zero rows drops the old items before the new rows are made.
    GrdStok->setRowCount(0);
    GrdStok->setRowCount(int(goods->size()));
    for (int row = 0; row < goods->size(); ++row) {
        const LowGoods& g = goods->at(row);
        // The position in this list is the column number, so the order must match enum Column and
        // the header texts. Goods without a last price get an empty cell.
        const QStringList texts = {g.code,
                                   g.name,
                                   valueText(g.stock),
                                   valueText(g.minimum),
                                   g.lastPrice.isNull() ? QString() : CashText(g.lastPrice),
                                   g.lastPurchase,
                                   g.lastBought};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == ColStok || c == ColMinimum || c == ColHargaBeli)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes it when the row goes.
            GrdStok->setItem(row, c, item);
        }
    }
    // An empty result is told in words, so that an empty grid is not mistaken for a list that
    // failed to load.
    LblPesan->setText(goods->isEmpty()
                          ? QStringLiteral("Tidak ada barang di bawah stok minimumnya.")
                          : QStringLiteral("%1 barang di bawah atau pada stok minimumnya.").arg(goods->size()));
}

void FStokMenipis::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
