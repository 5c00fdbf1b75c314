#include "sales/FPenjualan.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "common/RecordCode.h"
#include "database/Schema.h"
#include "ui/Bindings.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QComboBox>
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
    , m_entry({QLatin1String(schema::Penjualan), QLatin1String(schema::DetailPenjualan), QStringLiteral("KodeJual"), 3,
               QLatin1String(schema::SaleSavedAt), QStringLiteral("Total Bayar"), saleCodeScheme(), ui::StockMove::Out},
              ADOBarang, ADOJual, ADODJual, m_goodsList)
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
    ADOJual.setObjectName(QStringLiteral("ADOJual"));
    ADODJual.setObjectName(QStringLiteral("ADODJual"));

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
    m_entry.leave();
}

void FPenjualan::Form_Load()
{
    m_entry.loadGoods(CmbKodeBarang);
    GenerateKode();
    m_entry.takeLines(txtKode->text());
    // The four columns of a line, each wide enough to read at once, the amounts to the right.
    ui::bindGrid(GRID, &ADODJual, kLineColumns);
    m_entry.showLines(GRID);
    m_entry.takeUpLeftLines(txtTotalBayar);
    txtKode->setFocus();
}

void FPenjualan::GenerateKode()
{
    // The code proposed is held for this till until its sale is saved.
    m_entry.proposeCode(txtKode);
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
    if (!m_entry.goodsChosen(CmbKodeBarang, m_chosen))
        return;
    const QString goods = CmbKodeBarang->currentText();
    const QVariant qty = TypedNumber(txtQty->text());
    const auto amount = ExactProduct(qty, m_chosenPrice);
    const auto total = m_entry.payableWith(amount, goods);
    if (!total)
        return;
    if (!m_entry.addLine({txtKode->text(), goods, qty, *amount}, m_chosen, qty, *total))
        return;
    txtTotalBayar->setText(m_entry.payableText());

    m_chosen = {};
    m_chosenPrice = {};
    // Emptying the quantity works the line amount out to "0", which is emptied last.
    ui::clearLine(CmbKodeBarang, {txtNama, txtHarga, txtQty, txtTotal});
}

void FPenjualan::CmdSimpan_Click()
{
    if (m_entry.save())
        startNextSale(this);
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
