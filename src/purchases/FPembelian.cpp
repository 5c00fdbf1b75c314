#include "purchases/FPembelian.h"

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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace dorva {

namespace {

// A line of DetailPembelian: code, goods, quantity, price paid and its amount, in this order.
constexpr int LineTotal = 4;

bool isPositive(const QVariant& number)
{
    return number.typeId() == QMetaType::LongLong ? number.toLongLong() > 0 : number.toDouble() > 0;
}

} // namespace

FPembelian::FPembelian(QWidget* parent)
    : ui::Form(true, parent)
    , m_entry({QLatin1String(schema::Pembelian), QLatin1String(schema::DetailPembelian), QStringLiteral("KodeBeli"),
               LineTotal, QLatin1String(schema::PurchaseSavedAt), QStringLiteral("Total Beli"), purchaseCodeScheme(),
               ui::StockMove::In},
              ADOBarang, ADOBeli, ADODBeli, m_goodsList)
{
    setObjectName(QStringLiteral("FPembelian"));
    setWindowTitle(QStringLiteral("Transaksi Pembelian"));
    ui::setClientTwips(this, 8505, 3975);
    // Laid out like the sales window, for the same 8-point sans serif; a little wider, for
    // the purchase price in every line.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    ADOBarang.setObjectName(QStringLiteral("ADOBarang"));
    ADOBeli.setObjectName(QStringLiteral("ADOBeli"));
    ADODBeli.setObjectName(QStringLiteral("ADODBeli"));

    Frame1 = ui::makeFrame(this, "Frame1", QStringLiteral("Detail Pembelian"));
    ui::placeTwips(Frame1, 240, 120, 3855, 3135);

    txtKode = ui::makeTextBox(Frame1, "txtKode", true);
    ui::placeTwips(txtKode, 1440, 360, 855, 285);
    CmbKodeBarang = ui::makeCodePicker(Frame1, "CmbKodeBarang", 7);
    ui::placeTwips(CmbKodeBarang, 1440, 720, 1335, 315);
    txtNama = ui::makeTextBox(Frame1, "txtNama", true);
    ui::placeTwips(txtNama, 1440, 1080, 2175, 285);
    // The price paid to the supplier for one unit, typed as the goods window's price is.
    txtHarga = ui::makeTextBox(Frame1, "txtHarga", false);
    txtHarga->setMaxLength(8);
    ui::placeTwips(txtHarga, 1440, 1440, 1335, 285);
    // Stock is entered with up to three digits.
    txtQty = ui::makeTextBox(Frame1, "txtQty", false);
    txtQty->setMaxLength(3);
    ui::placeTwips(txtQty, 1440, 1800, 495, 285);
    txtTotal = ui::makeTextBox(Frame1, "txtTotal", true);
    ui::placeTwips(txtTotal, 1440, 2160, 1335, 285);
    CmdTambah = ui::makeButton(Frame1, "CmdTambah", QStringLiteral("Tambah"));
    ui::placeTwips(CmdTambah, 1440, 2520, 1095, 375);

    Label1 = ui::makeLabel(Frame1, "Label1", QStringLiteral("Kode Beli"), txtKode);
    ui::placeLabelTwips(Label1, 240, 360);
    Label2 = ui::makeLabel(Frame1, "Label2", QStringLiteral("Kode Barang"), CmbKodeBarang);
    ui::placeLabelTwips(Label2, 240, 720);
    Label3 = ui::makeLabel(Frame1, "Label3", QStringLiteral("Nama Barang"), txtNama);
    ui::placeLabelTwips(Label3, 240, 1080);
    Label4 = ui::makeLabel(Frame1, "Label4", QStringLiteral("Harga Beli"), txtHarga);
    ui::placeLabelTwips(Label4, 240, 1440);
    Label5 = ui::makeLabel(Frame1, "Label5", QStringLiteral("Qty"), txtQty);
    ui::placeLabelTwips(Label5, 240, 1800);
    Label6 = ui::makeLabel(Frame1, "Label6", QStringLiteral("Total"), txtTotal);
    ui::placeLabelTwips(Label6, 240, 2160);

    GRID = new QTableView(this);
    GRID->setObjectName(QStringLiteral("GRID"));
    ui::placeTwips(GRID, 4200, 240, 4095, 2175);
    // Every column of a line in view at once; the selection marks the current line.
    GRID->verticalHeader()->hide();

    txtTotalBeli = ui::makeTextBox(this, "txtTotalBeli", true);
    ui::placeTwips(txtTotalBeli, 6360, 2520, 1455, 285);
    Label7 = ui::makeLabel(this, "Label7", QStringLiteral("Total Beli"), txtTotalBeli);
    ui::placeLabelTwips(Label7, 5280, 2520);
    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan"));
    ui::placeTwips(CmdSimpan, 5160, 2880, 1335, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 6600, 2880, 1335, 375);

    QWidget* const order[] = {txtKode, CmbKodeBarang, txtNama,   txtHarga,     txtQty,   txtTotal,
                              GRID,    CmdTambah,     CmdSimpan, txtTotalBeli, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(txtKode);

    connect(CmbKodeBarang, &QComboBox::activated, this, &FPembelian::CmbKodeBarang_Click);
    connect(txtHarga, &QLineEdit::textChanged, this, &FPembelian::txtHarga_Change);
    connect(txtQty, &QLineEdit::textChanged, this, &FPembelian::txtQty_Change);
    connect(CmdTambah, &QPushButton::clicked, this, &FPembelian::CmdTambah_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &FPembelian::CmdSimpan_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FPembelian::CmdKeluar_Click);
}

FPembelian::~FPembelian()
{
    delete GRID; // it reads ADODBeli until it goes
    m_entry.leave();
}

void FPembelian::Form_Load()
{
    m_entry.loadGoods(CmbKodeBarang);
    GenerateKode();
    m_entry.takeLines(txtKode->text());
    ui::bindGrid(GRID, &ADODBeli);
    // A fresh snapshot lays the columns out anew: they get their widths back each time.
    const auto widen = [this] {
        const int widths[] = {825, 1080, 525, 900, 735};
        for (int c = 0; c < int(std::size(widths)); ++c)
            GRID->setColumnWidth(c, ui::twips(widths[c]));
    };
    connect(GRID->model(), &QAbstractItemModel::modelReset, this, widen);
    m_entry.showLines(GRID);
    widen();
    m_entry.takeUpLeftLines(txtTotalBeli);
    txtKode->setFocus();
}

void FPembelian::GenerateKode()
{
    // Held for this till until the purchase is saved, apart from the sale codes.
    m_entry.proposeCode(txtKode);
}

void FPembelian::CmbKodeBarang_Click()
{
    ADOBarang.refresh();
    m_chosen = {};
    const QString code = CmbKodeBarang->currentText();
    if (ADOBarang.findFirst(0, code, Comparison::Exact)) {
        txtNama->setText(ADOBarang.fieldText(1));
        // The goods as shown, by code and name: the stock goes onto them, whatever their price.
        m_chosen = ADOBarang.currentKey({0, 1});
    } else {
        txtNama->setText(QString());
    }
}

std::optional<QVariant> FPembelian::lineAmount() const
{
    const auto price = ExactNumber(txtHarga->text());
    if (!price)
        return std::nullopt;
    return ExactProduct(TypedNumber(txtQty->text()), *price);
}

void FPembelian::showLineAmount()
{
    const auto amount = lineAmount();
    txtTotal->setText(amount ? NumberToText(amount->toDouble()) : QString());
}

void FPembelian::txtHarga_Change()
{
    // Numbers only, as in the goods window: a character that makes it no number empties it.
    if (!txtHarga->text().isEmpty() && !IsNumericText(txtHarga->text())) {
        txtHarga->setText(QString());
        return; // emptying it runs this again
    }
    showLineAmount();
}

void FPembelian::txtQty_Change()
{
    showLineAmount();
}

void FPembelian::CmdTambah_Click()
{
    if (!m_entry.goodsChosen(CmbKodeBarang, m_chosen))
        return;
    const QString goods = CmbKodeBarang->currentText();
    const auto price = ExactNumber(txtHarga->text());
    if (!price || price->toDouble() < 0) {
        ui::MsgBox(QStringLiteral("Isi Harga Beli terlebih dahulu"), ui::BoxStyle::InformationOk);
        txtHarga->setFocus();
        return;
    }
    // Stock only comes in here: a line that would take some out is no purchase.
    const QVariant qty = TypedNumber(txtQty->text());
    if (!isPositive(qty)) {
        ui::MsgBox(QStringLiteral("Isi Qty dengan jumlah barang yang dibeli"), ui::BoxStyle::InformationOk);
        txtQty->setFocus();
        return;
    }
    const auto amount = ExactProduct(qty, *price);
    const auto total = m_entry.payableWith(amount, goods);
    if (!total)
        return;
    if (!m_entry.addLine({txtKode->text(), goods, qty, *price, *amount}, m_chosen, qty, *total))
        return;
    txtTotalBeli->setText(m_entry.payableText());

    m_chosen = {};
    ui::clearLine(CmbKodeBarang, {txtNama, txtHarga, txtQty, txtTotal});
}

void FPembelian::CmdSimpan_Click()
{
    if (ADODBeli.isEmpty()) {
        ui::MsgBox(QStringLiteral("Belum ada barang di pembelian %1. Tambahkan barangnya terlebih dahulu.")
                       .arg(txtKode->text()),
                   ui::BoxStyle::InformationOk);
        CmbKodeBarang->setFocus();
        return;
    }
    if (m_entry.save())
        startNextPurchase(this);
}

void FPembelian::startNextPurchase(FPembelian* done)
{
    ui::Windows::unloadForm(done);
    ui::Windows::show<FPembelian>();
}

void FPembelian::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
