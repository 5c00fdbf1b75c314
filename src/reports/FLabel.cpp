/*
 * Gathers goods into a list and puts out price labels for them, to a printer or a PDF. Goods come
 * in by a range of codes, singly by code or barcode, or from a purchase, and these ways meet in
 * addGoods, which keeps m_goods and the grid alike row for row. The number of labels is edited in
 * the grid and reaches m_goods only in goodsToPrint. Both output methods call that first, and go
 * no further when it returns nothing.
 */
#include "reports/FLabel.h"

#include "database/ShopDatabase.h"
#include "reports/Labels.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include <iterator>

namespace dorva {

namespace {

// The most labels of one goods in one run.
constexpr int kMaxCopies = 100;

// The index is the position in CmbKertas, so these cases must follow the order in which the
// constructor adds its entries. Index 0, and -1 for no choice, fall to the default, the 24 labels
// of the first entry.
reports::LabelPaper paperOf(int index)
{
    switch (index) {
    case 1: return reports::LabelPaper::A4x30;
    case 2: return reports::LabelPaper::Single;
    default: return reports::LabelPaper::A4x24;
    }
}

} // namespace

FLabel::FLabel(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FLabel"));
    setWindowTitle(QStringLiteral("Label Harga"));
    ui::setClientTwips(this, 8655, 6435);

    TxtDari = ui::makeTextBox(this, "TxtDari");
    ui::placeTwips(TxtDari, 1800, 240, 1455, 285);
    TxtSampai = ui::makeTextBox(this, "TxtSampai");
    ui::placeTwips(TxtSampai, 4260, 240, 1455, 285);
    CmdAmbil = ui::makeButton(this, "CmdAmbil", QStringLiteral("Ambil"));
    ui::placeTwips(CmdAmbil, 5880, 210, 1095, 345);
    TxtScan = ui::makeTextBox(this, "TxtScan");
    ui::placeTwips(TxtScan, 1800, 660, 2415, 285);
    TxtBeli = ui::makeTextBox(this, "TxtBeli");
    ui::placeTwips(TxtBeli, 1800, 1080, 1455, 285);
    CmdBeli = ui::makeButton(this, "CmdBeli", QStringLiteral("Ambil Pembelian"));
    ui::placeTwips(CmdBeli, 3420, 1050, 1815, 345);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Dari Kode"), TxtDari);
    ui::placeLabelTwips(Label1, 240, 240);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Sampai"), TxtSampai);
    ui::placeLabelTwips(Label2, 3420, 240);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Kode / Barcode"), TxtScan);
    ui::placeLabelTwips(Label3, 240, 660);
    Label4 = ui::makeLabel(this, "Label4", QStringLiteral("Kode Pembelian"), TxtBeli);
    ui::placeLabelTwips(Label4, 240, 1080);

    GrdLabel = new QTableWidget(0, 5, this);
    GrdLabel->setObjectName(QStringLiteral("GrdLabel"));
    GrdLabel->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Nama Barang"), QStringLiteral("Harga"),
                                         QStringLiteral("Barcode"), QStringLiteral("Jumlah Label")});
    ui::fitColumns(GrdLabel, ColNama, {1200, 0, 1300, 1800});
    GrdLabel->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These triggers hold for the whole grid; addGoods takes the editable flag from every cell but
    // the number of labels.
    GrdLabel->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    ui::placeTwips(GrdLabel, 240, 1500, 8175, 3615);

    CmbKertas = new QComboBox(this);
    CmbKertas->setObjectName(QStringLiteral("CmbKertas"));
    // paperOf turns the position of these entries into a paper, so moving or inserting one needs
    // the same change there.
    CmbKertas->addItems({QStringLiteral("A4, 3 x 8 label (70 x 37 mm)"),
                         QStringLiteral("A4, 3 x 10 label (70 x 29,7 mm)"),
                         QStringLiteral("Label tunggal 50 x 30 mm")});
    ui::placeTwips(CmbKertas, 1800, 5220, 3615, 315);
    Label5 = ui::makeLabel(this, "Label5", QStringLiteral("Kertas"), CmbKertas);
    ui::placeLabelTwips(Label5, 240, 5220);
    LblPesan = new QLabel(this);
    LblPesan->setObjectName(QStringLiteral("LblPesan"));
    ui::placeTwips(LblPesan, 5520, 5220, 2895, 315);

    CmdHapus = ui::makeButton(this, "CmdHapus", QStringLiteral("Hapus Baris"));
    ui::placeTwips(CmdHapus, 240, 5820, 1455, 375);
    CmdPdf = ui::makeButton(this, "CmdPdf", QStringLiteral("Simpan PDF"));
    ui::placeTwips(CmdPdf, 4320, 5820, 1335, 375);
    CmdCetak = ui::makeButton(this, "CmdCetak", QStringLiteral("Cetak"));
    ui::placeTwips(CmdCetak, 5760, 5820, 1215, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 7080, 5820, 1335, 375);

    QWidget* const order[] = {TxtDari,  TxtSampai, CmdAmbil, TxtScan, TxtBeli,  CmdBeli,
                              GrdLabel, CmbKertas, CmdHapus, CmdPdf,  CmdCetak, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtScan);

    connect(CmdAmbil, &QPushButton::clicked, this, &FLabel::CmdAmbil_Click);
    connect(TxtSampai, &QLineEdit::returnPressed, this, &FLabel::CmdAmbil_Click);
    // Runs on Enter and not on each key, so a barcode scanner that ends its code with Enter needs
    // no further key.
    connect(TxtScan, &QLineEdit::returnPressed, this, &FLabel::TxtScan_KeyPress);
    connect(CmdBeli, &QPushButton::clicked, this, &FLabel::CmdBeli_Click);
    connect(TxtBeli, &QLineEdit::returnPressed, this, &FLabel::CmdBeli_Click);
    connect(CmdHapus, &QPushButton::clicked, this, &FLabel::CmdHapus_Click);
    connect(CmdPdf, &QPushButton::clicked, this, &FLabel::CmdPdf_Click);
    connect(CmdCetak, &QPushButton::clicked, this, &FLabel::CmdCetak_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FLabel::CmdKeluar_Click);
}

void FLabel::Form_Load()
{
    TxtScan->setFocus();
}

// Adds the goods not yet listed. Row n of the grid and m_goods[n] must be the same goods, because
// removal and printing use one index for both; sorting or inserting in only one of them would put
// labels and counts on the wrong goods.
void FLabel::addGoods(const QList<LabelGoods>& goods, bool countAgain)
{
    for (const LabelGoods& g : goods) {
        qsizetype at = 0;
        // Looks for the code among the goods already listed, including those added earlier in this
        // same call. Ending at m_goods.size() means it is new.
        while (at < m_goods.size() && m_goods[at].code != g.code)
            ++at;
        if (at < m_goods.size()) {
            // A repeated scan asks for one more label: a cell showing 2 becomes 3. Text that is no
            // number counts as 0 and becomes 1. Only the cell changes here; goodsToPrint checks
            // its range and copies it into m_goods. For a range or a purchase the count is left as
            // it stands.
            if (countAgain) {
                QTableWidgetItem* count = GrdLabel->item(int(at), ColJumlah);
                count->setText(QString::number(count->text().trimmed().toInt() + 1));
            }
            continue;
        }
        m_goods << g;
        const int row = GrdLabel->rowCount();
        GrdLabel->insertRow(row);
        // The place in this list is the column, so the order must match the headings and the
        // column constants such as ColJumlah and ColBarcode.
        const QStringList texts = {g.code, g.name, reports::labelPriceText(g.price), g.barcode,
                                   QString::number(g.copies)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // The other cells only show what m_goods holds. An edit there would never reach the
            // labels, so it is not allowed.
            if (c != ColJumlah)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            GrdLabel->setItem(row, c, item);
        }
    }
    LblPesan->setText(QStringLiteral("%1 barang.").arg(m_goods.size()));
}

void FLabel::CmdAmbil_Click()
{
    const QString from = TxtDari->text().trimmed();
    // An empty Sampai makes a range of one code: A10 alone reads from A10 to A10.
    const QString to = TxtSampai->text().trimmed().isEmpty() ? from : TxtSampai->text().trimmed();
    if (from.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode barang pertama di Dari Kode (dan yang terakhir di Sampai)."),
                   ui::BoxStyle::InformationOk);
        TxtDari->setFocus();
        return;
    }
    const auto goods = GoodsInCodeRange(ShopDatabase::program(), from, to);
    // No result at all means the reading failed and the method ends without a message of its own;
    // an empty list means the reading worked but found no goods.
    if (!goods)
        return;
    if (goods->isEmpty()) {
        ui::MsgBox(QStringLiteral("Tidak ada barang dengan kode dari %1 sampai %2.").arg(from, to),
                   ui::BoxStyle::InformationOk);
        TxtDari->setFocus();
        return;
    }
    // Checked before addGoods, so a range too large adds nothing, instead of being cut off part
    // way. The sum is taken before goods already listed are dropped.
    if (goods->size() + m_goods.size() > MaxLabelGoods) {
        ui::MsgBox(
            QStringLiteral("Paling banyak %1 barang sekali cetak. Persempit rentang kodenya.").arg(MaxLabelGoods),
            ui::BoxStyle::InformationOk);
        TxtSampai->setFocus();
        return;
    }
    addGoods(*goods, false);
}

void FLabel::TxtScan_KeyPress()
{
    const QString typed = TxtScan->text().trimmed();
    if (typed.isEmpty())
        return;
    const auto goods = GoodsByCodeOrBarcode(ShopDatabase::program(), typed);
    // Outcomes are written to LblPesan and not to a message box, so no dialog stands in the way of
    // the next scan. When the reading gives no result, none of these branches runs.
    if (goods && goods->isEmpty())
        LblPesan->setText(QStringLiteral("Barang \"%1\" tidak ada.").arg(typed));
    else if (goods && m_goods.size() >= MaxLabelGoods)
        LblPesan->setText(QStringLiteral("Paling banyak %1 barang sekali cetak.").arg(MaxLabelGoods));
    else if (goods)
        addGoods(*goods, true);
    // Done after every outcome, found or not, so that the next code does not run on from the last
    // one.
    TxtScan->clear();
    TxtScan->setFocus();
}

void FLabel::CmdBeli_Click()
{
    const QString code = TxtBeli->text().trimmed();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Tulis kode pembeliannya dulu."), ui::BoxStyle::InformationOk);
        TxtBeli->setFocus();
        return;
    }
    const auto goods = GoodsOfPurchase(ShopDatabase::program(), code);
    if (!goods)
        return;
    if (goods->isEmpty()) {
        ui::MsgBox(QStringLiteral("Pembelian %1 tidak ada atau tidak punya barang.").arg(code),
                   ui::BoxStyle::InformationOk);
        TxtBeli->setFocus();
        return;
    }
    // The number of labels comes from the reading for goods new to the list. Taking the same
    // purchase twice changes nothing, as listed goods keep their count.
    addGoods(*goods, false);
}

void FLabel::CmdHapus_Click()
{
    const int row = GrdLabel->currentRow();
    // currentRow is -1 when no cell is current, as in an empty grid.
    if (row < 0 || row >= m_goods.size())
        return;
    // Both removals use the same index; leaving one out would shift every later row against its
    // goods.
    GrdLabel->removeRow(row);
    m_goods.removeAt(row);
    LblPesan->setText(QStringLiteral("%1 barang.").arg(m_goods.size()));
}

// Makes the list ready for output: checks the counts, has barcodes given, shows them, then returns
// a copy of m_goods. On any problem it tells the user and returns nothing.
std::optional<QList<LabelGoods>> FLabel::goodsToPrint()
{
    if (m_goods.isEmpty()) {
        ui::MsgBox(QStringLiteral("Belum ada barang untuk dibuatkan label."), ui::BoxStyle::InformationOk);
        TxtScan->setFocus();
        return std::nullopt;
    }
    for (int row = 0; row < m_goods.size(); ++row) {
        const QString typed = GrdLabel->item(row, ColJumlah)->text().trimmed();
        bool ok = false;
        const int copies = typed.toInt(&ok);
        // toInt refuses an empty cell, "abc" and "2,5"; of the whole numbers, 1 and 100 pass while
        // 0 and 101 do not. The first bad row stops the check and becomes the current cell, ready
        // to be corrected.
        if (!ok || copies < 1 || copies > kMaxCopies) {
            ui::MsgBox(QStringLiteral("Jumlah Label untuk %1 \"%2\" tidak bisa dipakai. Tulis bilangan bulat dari 1 "
                                      "sampai %3.")
                           .arg(m_goods[row].code, typed)
                           .arg(kMaxCopies),
                       ui::BoxStyle::InformationOk);
            GrdLabel->setCurrentCell(row, ColJumlah);
            GrdLabel->setFocus();
            return std::nullopt;
        }
        // Rows before a refused one have their count stored already. That does no harm, since the
        // next call reads each row from the grid again.
        m_goods[row].copies = copies;
    }
    // Runs only after every count has passed, so a typing error is reported before any barcode is
    // given. An empty text means success.
    if (const QString problem = GiveShopBarcodes(ShopDatabase::program(), m_goods); !problem.isEmpty()) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        return std::nullopt;
    }
    // Brings the barcode cells into line with m_goods, so the grid shows what the labels will
    // carry.
    for (int row = 0; row < m_goods.size(); ++row)
        GrdLabel->item(row, ColBarcode)->setText(m_goods[row].barcode);
    return m_goods;
}

void FLabel::CmdPdf_Click()
{
    // Comes before the file dialog, so that a wrong count is reported before a file name is asked
    // for. Barcodes given here stay in the list even when the dialog is then cancelled.
    const auto goods = goodsToPrint();
    if (!goods)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan label sebagai PDF"),
                                                QDir(folder).filePath(QStringLiteral("Label Harga.pdf")),
                                                QStringLiteral("Berkas PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // "Harga" becomes "Harga.pdf", while "HARGA.PDF" is kept as typed.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!reports::writeLabelsPdf(paperOf(CmbKertas->currentIndex()), *goods, path, &error)) {
        ui::MsgBox(error, ui::BoxStyle::InformationOk);
        return;
    }
    LblPesan->setText(QStringLiteral("Label disimpan di %1.").arg(QDir::toNativeSeparators(path)));
}

void FLabel::CmdCetak_Click()
{
    const auto goods = goodsToPrint();
    if (!goods)
        return;
    const reports::LabelPaper paper = paperOf(CmbKertas->currentIndex());
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // Set before the dialog opens so that it starts from the label paper; it has to be set again
    // afterwards.
    printer.setPageLayout(reports::labelPageLayout(paper));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Cetak Label"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog gives the printer chosen its own paper: the labels go on the paper chosen here.
    printer.setFullPage(true);
    // A false result means the layout was not taken. Stopping here keeps labels from being drawn
    // for a page of another size.
    if (!printer.setPageLayout(reports::labelPageLayout(paper))) {
        ui::MsgBox(QStringLiteral("Printer %1 tidak menerima kertas label ini.").arg(printer.printerName()),
                   ui::BoxStyle::InformationOk);
        return;
    }
    if (!reports::paintLabels(&printer, paper, *goods)) {
        ui::MsgBox(QStringLiteral("Label tidak dapat dicetak ke printer %1.").arg(printer.printerName()),
                   ui::BoxStyle::InformationOk);
        return;
    }
    // Reached only when painting succeeded; it reports the sending, not that the paper has come
    // out.
    LblPesan->setText(QStringLiteral("Label dikirim ke printer."));
}

void FLabel::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
