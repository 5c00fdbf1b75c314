#include "sales/FPenjualan.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "common/RecordCode.h"
#include "data/CodeHold.h"
#include "data/DataSourceListModel.h"
#include "data/Database.h"
#include "data/Entry.h"
#include "data/Schema.h"
#include "ui/Bindings.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace dorva {

namespace {

// Sale code, goods code, quantity and line amount: each wide enough for its values (a code
// of seven characters, two digits, an amount of seven) and its caption, on two lines where it
// names a code as the labels do, so that all four fit in the grid beside its row numbers and
// the scroll bar of a long sale.
const QList<ui::GridColumn> kLineColumns = {
    {570, QStringLiteral("Kode\nJual")},
    {840, QStringLiteral("Kode\nBarang")},
    {450, QStringLiteral("Qty")},
    {900, QStringLiteral("Total")},
};

} // namespace

FPenjualan::FPenjualan(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FPenjualan"));
    setWindowTitle(QStringLiteral("Transaksi Penjualan"));
    ui::setClientTwips(this, 7905, 3975);
    // The layout is measured for the shop's usual 8-point sans serif: a label then ends
    // before its field.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    ADOBarang.setObjectName(QStringLiteral("ADOBarang"));
    ADOBarang.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    m_goodsList.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    ADOJual.setObjectName(QStringLiteral("ADOJual"));
    ADOJual.setRecordSource(RecordSource::wholeTable(QStringLiteral("Penjualan")));
    ADODJual.setObjectName(QStringLiteral("ADODJual"));
    ADODJual.setRecordSource(RecordSource::wholeTable(QStringLiteral("DetailPenjualan")));

    Frame1 = new QGroupBox(QStringLiteral("Detail Penjualan"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 240, 120, 3855, 3135);

    txtKode = ui::makeTextBox(Frame1, "txtKode", true);
    ui::placeTwips(txtKode, 1440, 360, 855, 285);
    CmbKodeBarang = ui::makeCodePicker(Frame1, "CmbKodeBarang", 7);
    ui::placeTwips(CmbKodeBarang, 1440, 720, 1335, 315);
    txtNama = ui::makeTextBox(Frame1, "txtNama", true);
    ui::placeTwips(txtNama, 1440, 1080, 2175, 285);
    txtHarga = ui::makeTextBox(Frame1, "txtHarga", true);
    ui::placeTwips(txtHarga, 1440, 1440, 1335, 285);
    txtQty = ui::makeTextBox(Frame1, "txtQty", false);
    txtQty->setMaxLength(2);
    ui::placeTwips(txtQty, 1440, 1800, 375, 285);
    txtTotal = ui::makeTextBox(Frame1, "txtTotal", true);
    ui::placeTwips(txtTotal, 1440, 2160, 1335, 285);
    CmdTambah = ui::makeButton(Frame1, "CmdTambah", QStringLiteral("Tambah"));
    ui::placeTwips(CmdTambah, 1440, 2520, 1095, 375);

    Label1 = ui::makeLabel(Frame1, "Label1", QStringLiteral("Kode Jual"), txtKode);
    ui::placeLabelTwips(Label1, 240, 360);
    Label2 = ui::makeLabel(Frame1, "Label2", QStringLiteral("Kode Barang"), CmbKodeBarang);
    ui::placeLabelTwips(Label2, 240, 720);
    Label3 = ui::makeLabel(Frame1, "Label3", QStringLiteral("Nama Barang"), txtNama);
    ui::placeLabelTwips(Label3, 240, 1080);
    Label4 = ui::makeLabel(Frame1, "Label4", QStringLiteral("Harga Barang"), txtHarga);
    ui::placeLabelTwips(Label4, 240, 1440);
    Label5 = ui::makeLabel(Frame1, "Label5", QStringLiteral("Qty"), txtQty);
    ui::placeLabelTwips(Label5, 240, 1800);
    Label6 = ui::makeLabel(Frame1, "Label6", QStringLiteral("Total"), txtTotal);
    ui::placeLabelTwips(Label6, 240, 2160);

    GRID = new QTableView(this);
    GRID->setObjectName(QStringLiteral("GRID"));
    ui::placeTwips(GRID, 4200, 240, 3495, 2175);

    txtTotalBayar = ui::makeTextBox(this, "txtTotalBayar", true);
    ui::placeTwips(txtTotalBayar, 5760, 2520, 1455, 285);
    Label7 = ui::makeLabel(this, "Label7", QStringLiteral("Total Bayar"), txtTotalBayar);
    ui::placeLabelTwips(Label7, 4680, 2520);
    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan"));
    ui::placeTwips(CmdSimpan, 4560, 2880, 1335, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 6000, 2880, 1335, 375);

    // Locked text boxes keep their place in the order; focus starts in txtKode.
    QWidget* const order[] = {txtKode, CmbKodeBarang, txtNama,   txtHarga,      txtQty,   txtTotal,
                              GRID,    CmdTambah,     CmdSimpan, txtTotalBayar, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(txtKode);

    connect(CmbKodeBarang, &QComboBox::activated, this, &FPenjualan::CmbKodeBarang_Click);
    connect(txtQty, &QLineEdit::textChanged, this, &FPenjualan::txtQty_Change);
    connect(CmdTambah, &QPushButton::clicked, this, &FPenjualan::CmdTambah_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &FPenjualan::CmdSimpan_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FPenjualan::CmdKeluar_Click);
}

FPenjualan::~FPenjualan()
{
    // The grid reads ADODJual until it goes; let it go before the data sources do.
    delete GRID;
    // A sale left with lines stays this program's own, so that the window gets it back when
    // it opens again; a sale without lines is nobody's.
    if (!txtKode->text().isEmpty() && ADODJual.isOpen() && ADODJual.isEmpty())
        CodeHolds::instance().release(ADOJual.databasePath(), schema::Penjualan, txtKode->text());
}

void FPenjualan::Form_Load()
{
    // Every goods code, in table order, as the goods stood now; the list reads the codes as
    // it shows them, so a hundred thousand goods open as fast as ten. When the goods cannot
    // be read (told once), the list is read again at the next key or click on it.
    if (ADOBarang.refresh())
        m_goodsList.refresh();
    CmbKodeBarang->setModel(new DataSourceListModel(&m_goodsList, 0, CmbKodeBarang));
    CmbKodeBarang->setCurrentIndex(-1);
    CmbKodeBarang->installEventFilter(this);

    GenerateKode();

    // The open sale's lines; the code is a bound value.
    ADODJual.setRecordSource(
        RecordSource::where(QStringLiteral("DetailPenjualan"), QStringLiteral("KodeJual"), txtKode->text()));
    // The four columns of a line, each wide enough to read at once, the amounts to the right.
    ui::bindGrid(GRID, &ADODJual, kLineColumns);
    ADODJual.refresh();
    ui::refreshGrid(GRID);

    // Lines left by an earlier "Keluar" belong to this sale: the amount payable starts at
    // their sum, so the saved sale pays for all its lines.
    if (!ADODJual.isEmpty()) {
        m_totalBayar = linesTotal().value_or(QVariant());
        ADODJual.moveFirst();
        txtTotalBayar->setText(m_totalBayar.isNull() ? QString() : NumberToText(m_totalBayar.toDouble()));
    }
    txtKode->setFocus();
}

void FPenjualan::listGoods()
{
    if (m_goodsList.isOpen())
        return;
    m_goodsList.refresh();
    CmbKodeBarang->setCurrentIndex(-1);
}

bool FPenjualan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CmbKodeBarang && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        listGoods();
    return ui::Form::eventFilter(watched, event);
}

std::optional<QVariant> FPenjualan::linesTotal()
{
    return ExactColumnTotal(ADODJual, 3, QStringLiteral("penjualan"), txtKode->text());
}

void FPenjualan::GenerateKode()
{
    // The code proposed is held for this till until its sale is saved; a till that cannot
    // hold one opens on none, and its operator is told why.
    const ProposedCode proposed = ProposeHeldCode(ADOJual, saleCodeScheme(), QLatin1String(schema::Penjualan));
    txtKode->setText(proposed.code);
    if (!proposed.problem.isEmpty())
        ui::MsgBox(proposed.problem, ui::BoxStyle::CriticalOk);
}

void FPenjualan::CmbKodeBarang_Click()
{
    ADOBarang.refresh();
    m_chosen = {};
    m_chosenPrice = {};
    const QString code = CmbKodeBarang->currentText();
    if (ADOBarang.findFirst(0, code, Comparison::Exact)) {
        txtNama->setText(ADOBarang.fieldText(1));
        txtHarga->setText(ADOBarang.fieldText(2));
        if (const auto price = ExactNumber(ADOBarang.field(2))) {
            m_chosen = ADOBarang.currentKey({0, 1, 2});
            m_chosenPrice = *price;
        } else {
            ui::MsgBox(QStringLiteral("Harga barang %1 (\"%2\") bukan angka. Perbaiki dulu di Master Barang.")
                           .arg(code, ADOBarang.fieldText(2)),
                       ui::BoxStyle::InformationOk);
        }
    } else {
        // Not found, or the file could not be read: no other goods' name and price may stay
        // on screen for this code.
        txtNama->setText(QString());
        txtHarga->setText(QString());
    }
    // The line amount is always the quantity times the price of the goods chosen now.
    if (!txtQty->text().isEmpty())
        txtQty_Change();
}

void FPenjualan::txtQty_Change()
{
    const QVariant qty = TypedNumber(txtQty->text());
    const auto amount =
        m_chosen.isValid() ? ExactProduct(qty, m_chosenPrice) : ExactProduct(qty, TypedNumber(txtHarga->text()));
    txtTotal->setText(amount ? NumberToText(amount->toDouble()) : QString());
}

void FPenjualan::CmdTambah_Click()
{
    // Without a chosen goods code the line would bear an empty code and the stock would
    // come off whatever goods the cursor last stood on.
    if (CmbKodeBarang->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("Pilih Kode Barang terlebih dahulu"), ui::BoxStyle::InformationOk);
        CmbKodeBarang->setFocus();
        return;
    }
    const QString goods = CmbKodeBarang->currentText();
    if (!m_chosen.isValid()) {
        ui::MsgBox(QStringLiteral("Data barang %1 belum terbaca dari file. Pilih lagi Kode Barang.").arg(goods),
                   ui::BoxStyle::InformationOk);
        CmbKodeBarang->setFocus();
        return;
    }
    const QVariant qty = TypedNumber(txtQty->text());
    const auto amount = ExactProduct(qty, m_chosenPrice);
    const auto total = amount ? ExactSum(m_totalBayar, *amount) : std::nullopt;
    if (!total) {
        ui::MsgBox(QStringLiteral("Jumlah untuk barang %1 terlalu besar untuk dihitung dengan tepat. Baris tidak "
                                  "disimpan.")
                       .arg(goods),
                   ui::BoxStyle::CriticalOk);
        return;
    }

    const auto db = Database::ifOpen(ADODJual.databasePath());
    const qint64 savedLateBefore = db ? db->writesFoundSavedLate() : 0;
    bool ok = false;
    QString refused;
    {
        // The line and its stock reduction are written together or not at all. On a
        // failure the data source has told the user; the transaction undoes the rest and
        // the entry stays as it was, ready to try again.
        WriteTransaction tx(ADODJual);
        if (tx.isActive()) {
            // Only under a code this till holds now, and never under a sale already saved,
            // whoever saved it.
            refused = CheckHeldCode(ADOJual, QLatin1String(schema::Penjualan), txtKode->text(),
                                    QStringLiteral("Baris tidak disimpan"));
            if (refused.isEmpty()) {
                ADOJual.refresh();
                if (ADOJual.contains(0, txtKode->text()))
                    refused = QStringLiteral("Penjualan %1 sudah disimpan. Baris tidak disimpan; tutup jendela ini "
                                             "dan buka lagi untuk penjualan baru.")
                                  .arg(txtKode->text());
            }
            if (refused.isEmpty()) {
                ADODJual.addNew();
                ADODJual.setField(0, txtKode->text());
                ADODJual.setField(1, goods);
                ADODJual.setField(2, qty);
                ADODJual.setField(3, *amount);
                ok = ADODJual.update() && ADOBarang.subtractFromField(m_chosen, 3, qty) && tx.commit();
                if (!ok && ADODJual.hasPending())
                    ADODJual.cancelPending();
            }
        }
    }
    ui::refreshGrid(GRID);
    if (!refused.isEmpty())
        ui::MsgBox(refused, ui::BoxStyle::CriticalOk);
    if (!ok && db && db->writesFoundSavedLate() != savedLateBefore) {
        // The line pressed before, whose saving the server could not confirm then, was saved
        // after all: the window shows the sale's lines as the database holds them, and the
        // entry is cleared, so that it is not added twice.
        ADODJual.refresh();
        ui::refreshGrid(GRID);
        if (const auto stored = linesTotal())
            m_totalBayar = *stored;
        txtTotalBayar->setText(m_totalBayar.isNull() ? QString() : NumberToText(m_totalBayar.toDouble()));
    } else if (!ok) {
        return;
    } else {
        m_totalBayar = *total;
        txtTotalBayar->setText(NumberToText(m_totalBayar.toDouble()));
    }

    m_chosen = {};
    m_chosenPrice = {};
    CmbKodeBarang->setCurrentIndex(-1);
    txtNama->setText(QString());
    txtHarga->setText(QString());
    txtQty->setText(QString()); // recomputes the line amount to "0" ...
    txtTotal->setText(QString()); // ... which is emptied here
}

void FPenjualan::CmdSimpan_Click()
{
    if (ui::MsgBox(QStringLiteral("Yakin untuk menyimpan"), ui::BoxStyle::YesNo) != ui::BoxYes)
        return;
    const QString code = txtKode->text();
    bool ok = false;
    QString refused;
    std::optional<QVariant> inFile;
    {
        // The amount payable written is the one shown, and only while it is the sum of the
        // lines the file holds for this sale, read in the same transaction that writes the
        // sale: the two always agree, and no line this window did not show is paid for unseen.
        WriteTransaction tx(ADOJual);
        if (tx.isActive()) {
            refused = CheckHeldCode(ADOJual, QLatin1String(schema::Penjualan), code,
                                    QStringLiteral("Penjualan %1 tidak disimpan").arg(code).simplified());
            std::optional<QVariant> total;
            if (refused.isEmpty()) {
                ADODJual.refresh();
                total = linesTotal();
            }
            if (total && !SameAmount(*total, m_totalBayar)) {
                inFile = total;
            } else if (total) {
                ADOJual.addNew();
                ADOJual.setField(0, txtKode->text());
                ADOJual.setField(1, *total);
                // When and by whom, where the file keeps it; a four-table file gets the row only.
                SetStamp(ADOJual,
                         FindStampColumns(ADOJual, QLatin1String(schema::SaleSavedAt), QLatin1String(schema::SavedBy)));
                // Told already when it fails (another copy may have saved this code first);
                // the sale stays open with its lines.
                ok = ADOJual.update() && tx.commit();
                if (!ok)
                    ADOJual.cancelPending();
            }
        }
    }
    if (!ok) {
        ui::refreshGrid(GRID);
        if (!refused.isEmpty())
            ui::MsgBox(refused, ui::BoxStyle::CriticalOk);
        if (inFile)
            showLinesInFile(*inFile);
        return;
    }
    CodeHolds::instance().release(ADOJual.databasePath(), schema::Penjualan, code);
    startNextSale(this);
}

void FPenjualan::showLinesInFile(const QVariant& total)
{
    ui::MsgBox(QStringLiteral("Penjualan %1 tidak disimpan: baris-barisnya di file berjumlah %2, sedangkan Total "
                              "Bayar yang tampil %3. Ada baris yang ditulis bukan dari jendela ini (kasir lain atau "
                              "salinan program yang lebih lama). Baris dan Total Bayar kini tampil seperti di file; "
                              "periksa dulu, lalu tekan Simpan lagi bila benar.")
                   .arg(txtKode->text(), NumberToText(total.toDouble()), NumberToText(m_totalBayar.toDouble())),
               ui::BoxStyle::CriticalOk);
    m_totalBayar = total;
    txtTotalBayar->setText(NumberToText(total.toDouble()));
}

void FPenjualan::startNextSale(FPenjualan* done)
{
    ui::Windows::unloadForm(done);
    ui::Windows::show<FPenjualan>();
}

void FPenjualan::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
