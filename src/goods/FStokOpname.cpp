/*
 * Builds a stock count in a grid and turns it into adjustments. Goods enter by code range or by
 * scan, both through addGoods, which appends to the grid and to m_goods together, so a row number
 * means the same goods in both. A changed count cell makes the change handler work out the
 * difference against the stock held in m_goods. Saving checks the counted rows from the top, then
 * writes them directly or through the owner's approval, and only a successful save empties the
 * grid and m_goods.
 */
#include "goods/FStokOpname.h"

#include "common/Amounts.h"
#include "common/Session.h"
#include "database/ShopDatabase.h"
#include "records/DataSource.h"
#include "ui/Controls.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

namespace dorva {

FStokOpname::FStokOpname(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FStokOpname"));
    setWindowTitle(QStringLiteral("Stok Opname"));
    ui::setClientTwips(this, 9375, 6615);

    TxtDari = ui::makeTextBox(this, "TxtDari");
    ui::placeTwips(TxtDari, 1800, 240, 1455, 285);
    TxtSampai = ui::makeTextBox(this, "TxtSampai");
    ui::placeTwips(TxtSampai, 4260, 240, 1455, 285);
    CmdAmbil = ui::makeButton(this, "CmdAmbil", QStringLiteral("Ambil Rak"));
    ui::placeTwips(CmdAmbil, 5880, 210, 1335, 345);
    TxtScan = ui::makeTextBox(this, "TxtScan");
    ui::placeTwips(TxtScan, 1800, 660, 2415, 285);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Dari Kode"), TxtDari);
    ui::placeLabelTwips(Label1, 240, 240);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Sampai"), TxtSampai);
    ui::placeLabelTwips(Label2, 3420, 240);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Kode / Barcode"), TxtScan);
    ui::placeLabelTwips(Label3, 240, 660);

    GrdOpname = new QTableWidget(0, 6, this);
    GrdOpname->setObjectName(QStringLiteral("GrdOpname"));
    GrdOpname->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Nama Barang"),
                                          QStringLiteral("Stok Program"), QStringLiteral("Dihitung"),
                                          QStringLiteral("Selisih"), QStringLiteral("Alasan")});
    ui::fitColumns(GrdOpname, ColNama, {1200, 0, 0, 0, 0, 1500});
    // AnyKeyPressed lets a count be typed straight over the current cell, which is why the
    // handlers below leave the current cell in ColDihitung.
    GrdOpname->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    ui::placeTwips(GrdOpname, 240, 1080, 8895, 4215);

    CmbAlasan = new QComboBox(this);
    CmbAlasan->setObjectName(QStringLiteral("CmbAlasan"));
    CmbAlasan->addItems(AdjustmentReasons());
    // Were this reason not in the list, indexOf would give -1 and the box would show nothing;
    // CmdSimpan_Click would then turn back every counted line without a reason of its own.
    CmbAlasan->setCurrentIndex(int(AdjustmentReasons().indexOf(QStringLiteral("salah hitung"))));
    ui::placeTwips(CmbAlasan, 1800, 5400, 1935, 315);
    Label4 = ui::makeLabel(this, "Label4", QStringLiteral("Alasan"), CmbAlasan);
    ui::placeLabelTwips(Label4, 240, 5400);
    LblPesan = new QLabel(this);
    LblPesan->setObjectName(QStringLiteral("LblPesan"));
    LblPesan->setWordWrap(true);
    ui::placeTwips(LblPesan, 3900, 5400, 5235, 375);

    CmdHapus = ui::makeButton(this, "CmdHapus", QStringLiteral("Hapus Baris"));
    ui::placeTwips(CmdHapus, 240, 5940, 1455, 375);
    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan"));
    ui::placeTwips(CmdSimpan, 6480, 5940, 1215, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 7920, 5940, 1215, 375);

    QWidget* const order[] = {TxtDari,   TxtSampai, CmdAmbil,  TxtScan,  GrdOpname,
                              CmbAlasan, CmdHapus,  CmdSimpan, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtScan);

    connect(CmdAmbil, &QPushButton::clicked, this, &FStokOpname::CmdAmbil_Click);
    connect(TxtSampai, &QLineEdit::returnPressed, this, &FStokOpname::CmdAmbil_Click);
    connect(TxtScan, &QLineEdit::returnPressed, this, &FStokOpname::TxtScan_KeyPress);
    // itemChanged also fires when the program sets a cell's text, so a scan gets its difference
    // through the same handler as a typed count.
    connect(GrdOpname, &QTableWidget::itemChanged, this, &FStokOpname::GrdOpname_Change);
    connect(CmdHapus, &QPushButton::clicked, this, &FStokOpname::CmdHapus_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &FStokOpname::CmdSimpan_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FStokOpname::CmdKeluar_Click);
}

void FStokOpname::Form_Load()
{
    TxtScan->setFocus();
}

int FStokOpname::addGoods(const QList<CountGoods>& goods)
{
    // Each setItem would otherwise emit itemChanged. For the ColDihitung cell the handler would
    // then reach for the ColSelisih item, which is not in the row yet.
    const QSignalBlocker quiet(GrdOpname);
    // Stays -1 only for an empty list, which both callers turn away before calling.
    int first = -1;
    for (const CountGoods& g : goods) {
        qsizetype at = 0;
        // Goods already held keep their row, with the stock first shown and any count typed. For a
        // new code the search stops at the old size, which is also the row about to be inserted:
        // with three rows held, at is 3 and the new row is 3.
        while (at < m_goods.size() && m_goods[at].code != g.code)
            ++at;
        if (at == m_goods.size()) {
            m_goods << g;
            const int row = GrdOpname->rowCount();
            GrdOpname->insertRow(row);
            const QStringList texts = {g.code, g.name, valueText(g.stock), QString(), QString(), QString()};
            for (int c = 0; c < texts.size(); ++c) {
                auto* item = new QTableWidgetItem(texts[c]);
                // Only the count and the reason are the user's to type; the difference is written
                // by GrdOpname_Change alone.
                if (c != ColDihitung && c != ColAlasan)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                if (c == ColStok || c == ColDihitung || c == ColSelisih)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                GrdOpname->setItem(row, c, item);
            }
        }
        if (first < 0)
            first = int(at);
    }
    LblPesan->setText(QStringLiteral("%1 barang dihitung.").arg(m_goods.size()));
    return first;
}

void FStokOpname::CmdAmbil_Click()
{
    const QString from = TxtDari->text().trimmed();
    // With Sampai left empty the range is the single code in Dari Kode.
    const QString to = TxtSampai->text().trimmed().isEmpty() ? from : TxtSampai->text().trimmed();
    if (from.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode barang pertama rak itu di Dari Kode (dan yang terakhir di Sampai)."),
                   ui::BoxStyle::InformationOk);
        TxtDari->setFocus();
        return;
    }
    const auto goods = CountGoodsInRange(ShopDatabase::program(), from, to);
    if (!goods)
        return;
    // The sum takes every fetched goods as a new row, so the grid cannot pass MaxCountGoods even
    // when none of them is there yet. Nothing is added from a range that is too wide.
    if (goods->isEmpty() || goods->size() + m_goods.size() > MaxCountGoods) {
        ui::MsgBox(goods->isEmpty()
                       ? QStringLiteral("Tidak ada barang dengan kode dari %1 sampai %2.").arg(from, to)
                       : QStringLiteral("Paling banyak %1 barang sekali hitung. Persempit rentang kodenya.")
                             .arg(MaxCountGoods),
                   ui::BoxStyle::InformationOk);
        TxtDari->setFocus();
        return;
    }
    const int row = addGoods(*goods);
    GrdOpname->setCurrentCell(row, ColDihitung);
    GrdOpname->setFocus();
}

void FStokOpname::TxtScan_KeyPress()
{
    const QString typed = TxtScan->text().trimmed();
    // Emptied before the lookup, so the next scan starts in a clear box however this one ends.
    TxtScan->clear();
    if (typed.isEmpty())
        return;
    const auto goods = CountGoodsByCodeOrBarcode(ShopDatabase::program(), typed);
    if (!goods)
        return;
    if (goods->isEmpty()) {
        LblPesan->setText(QStringLiteral("Barang \"%1\" tidak ada.").arg(typed));
        return;
    }
    // Goods already in the grid need no new row, so they can still be scanned when the count is
    // full.
    const bool there =
        std::any_of(m_goods.begin(), m_goods.end(), [&](const CountGoods& g) { return g.code == goods->first().code; });
    if (m_goods.size() >= MaxCountGoods && !there) {
        LblPesan->setText(QStringLiteral("Paling banyak %1 barang sekali hitung.").arg(MaxCountGoods));
        return;
    }
    // Each scan is one more of it on the shelf.
    const int row = addGoods(*goods);
    QTableWidgetItem* counted = GrdOpname->item(row, ColDihitung);
    // A cell with "4" becomes "5"; an empty one, or one ReadCounted cannot read, starts from 0 and
    // becomes "1". No blocker here: the change must reach GrdOpname_Change to renew the
    // difference.
    counted->setText(QString::number(ReadCounted(counted->text()).value_or(0) + 1));
    GrdOpname->setCurrentCell(row, ColDihitung);
    // Keeps the next scan going into the box and not into the grid cell just made current.
    TxtScan->setFocus();
}

void FStokOpname::GrdOpname_Change(QTableWidgetItem* item)
{
    // An edited reason does not touch the difference, so only the count column goes on.
    if (item->column() != ColDihitung || item->row() >= m_goods.size())
        return;
    const auto counted = ReadCounted(item->text());
    // Counted less shown stock: 8 counted against 10 gives -2, a shortage. A count that cannot be
    // read gives no difference, and the cell is blanked so that no old figure stays beside it.
    const auto difference = counted ? ExactDifference(*counted, m_goods[item->row()].stock) : std::nullopt;
    // Writing the difference is itself an item change and would call this handler again.
    const QSignalBlocker quiet(GrdOpname);
    GrdOpname->item(item->row(), ColSelisih)->setText(difference ? valueText(*difference) : QString());
}

void FStokOpname::CmdHapus_Click()
{
    const int row = GrdOpname->currentRow();
    // currentRow is -1 when no cell is current.
    if (row < 0 || row >= m_goods.size())
        return;
    GrdOpname->removeRow(row);
    // Must go along with the grid row; otherwise every row below would be compared and saved
    // against its neighbour's goods.
    m_goods.removeAt(row);
    LblPesan->setText(QStringLiteral("%1 barang dihitung.").arg(m_goods.size()));
}

void FStokOpname::CmdSimpan_Click()
{
    QList<CountLine> lines;
    int uncounted = 0;
    for (int row = 0; row < m_goods.size(); ++row) {
        const QString typed = GrdOpname->item(row, ColDihitung)->text().trimmed();
        // An empty cell is not a zero: to record that none are on the shelf, 0 has to be typed.
        if (typed.isEmpty()) {
            ++uncounted; // not counted: left as it is
            continue;
        }
        const auto counted = ReadCounted(typed);
        const QString reasonTyped = GrdOpname->item(row, ColAlasan)->text().trimmed();
        // The line's own reason wins over the one chosen below. ReadReason gives an empty text for
        // a reason it does not know, which the next check catches.
        const QString reason = reasonTyped.isEmpty() ? CmbAlasan->currentText() : ReadReason(reasonTyped);
        // The first unusable line stops the whole save. Nothing has been written by then, since
        // SaveCount runs only after every row has passed.
        if (!counted || reason.isEmpty()) {
            ui::MsgBox(!counted
                           ? QStringLiteral("Dihitung untuk %1 \"%2\" tidak bisa dipakai. Tulis bilangan bulat 0 "
                                            "atau lebih.")
                                 .arg(m_goods[row].code, typed)
                           : QStringLiteral("Alasan untuk %1 \"%2\" tidak dikenal. Pilih salah satu: %3.")
                                 .arg(m_goods[row].code, reasonTyped, AdjustmentReasons().join(QStringLiteral(", "))),
                       ui::BoxStyle::InformationOk);
            // Puts the user on the cell to correct; the count comes first when both are unusable.
            GrdOpname->setCurrentCell(row, counted ? ColAlasan : ColDihitung);
            GrdOpname->setFocus();
            return;
        }
        lines << CountLine{m_goods[row], *counted, reason};
    }
    if (lines.isEmpty()) {
        ui::MsgBox(QStringLiteral("Belum ada barang yang dihitung."), ui::BoxStyle::InformationOk);
        TxtScan->setFocus();
        return;
    }
    // Carries its own copies of the lines and of the number left out, so it needs none of this
    // method's locals once handed to the approval. What it writes is what was checked here,
    // whatever the grid holds by then.
    const auto save = [this, lines, uncounted](const QString&) {
        const CountOutcome outcome = SaveCount(ShopDatabase::program(), lines);
        // On a problem the grid and m_goods stay as they are, so the count need not be taken
        // again.
        if (!outcome.problem.isEmpty()) {
            ui::MsgBox(outcome.problem, ui::BoxStyle::InformationOk);
            return;
        }
        // Uncounted rows leave the grid too; the message below tells how many there were.
        GrdOpname->setRowCount(0);
        m_goods.clear();
        // Five lines with two adjusted and one row left empty read "2 barang disesuaikan, 3 sudah
        // sesuai, 1 tidak dihitung".
        LblPesan->setText(QStringLiteral("Stok opname disimpan: %1 barang disesuaikan, %2 sudah sesuai%3.")
                              .arg(outcome.adjusted)
                              .arg(lines.size() - outcome.adjusted)
                              .arg(uncounted ? QStringLiteral(", %1 tidak dihitung").arg(uncounted) : QString()));
        TxtScan->setFocus();
    };
    // A cashier counts; the owner approves what is written.
    if (MayActAsOwner())
        save(QString());
    else
        ui::FPersetujuan::request(QStringLiteral("stok opname %1 barang").arg(lines.size()), this, save);
}

void FStokOpname::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
