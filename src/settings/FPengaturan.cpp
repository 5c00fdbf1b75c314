/*
 * Builds and runs the settings window: one frame holds the values shared by the whole shop, the
 * other those of this till. Form_Load reads the stored settings into the boxes; CmdSimpan_Click
 * gathers the boxes into a fresh ShopSettings, has the printer text parsed and hands the whole set
 * over in one write. The save button is disabled when the read fails or the user may not act as
 * owner. Nothing typed is written before that button is pressed, so leaving by Keluar drops it.
 */
#include "settings/FPengaturan.h"

#include "common/Computer.h"
#include "common/Session.h"
#include "database/ShopDatabase.h"
#include "entry/ShopSettings.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <iterator>

namespace dorva {

namespace {

// Makes the multi-line box used for the address and the receipt note. The parent widget owns the
// box, so no caller deletes it.
QPlainTextEdit* makeLines(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setTabChangesFocus(true); // Tab goes on to the next field, as in every other box
    // Without wrapping, a line on the screen ends only where a line break was typed, so the lines
    // seen are the lines toPlainText gives back on saving.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

} // namespace

// Only lays out and connects the widgets; the values come in Form_Load. Places are in twips,
// counted from the parent's corner: TxtCatatan starts at 1500 in FrmToko and is 675 high, so it
// ends at 2175, inside the frame's 2295.
FPengaturan::FPengaturan(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FPengaturan"));
    setWindowTitle(QStringLiteral("Pengaturan Toko"));
    ui::setClientTwips(this, 6615, 5625);

    FrmToko = ui::makeFrame(this, "FrmToko", QStringLiteral("Toko (semua kasir)"));
    ui::placeTwips(FrmToko, 240, 120, 6135, 2295);
    TxtNamaToko = ui::makeTextBox(FrmToko, "TxtNamaToko");
    TxtNamaToko->setMaxLength(100);
    ui::placeTwips(TxtNamaToko, 1560, 360, 4335, 285);
    TxtAlamat = makeLines(FrmToko, "TxtAlamat");
    ui::placeTwips(TxtAlamat, 1560, 720, 4335, 675);
    TxtCatatan = makeLines(FrmToko, "TxtCatatan");
    ui::placeTwips(TxtCatatan, 1560, 1500, 4335, 675);
    // The labels are made after the boxes because each is handed the box it belongs to, which must
    // exist by then.
    Label1 = ui::makeLabel(FrmToko, "Label1", QStringLiteral("Nama Toko"), TxtNamaToko);
    ui::placeLabelTwips(Label1, 240, 360);
    Label2 = ui::makeLabel(FrmToko, "Label2", QStringLiteral("Alamat"), TxtAlamat);
    ui::placeLabelTwips(Label2, 240, 720);
    Label3 = ui::makeLabel(FrmToko, "Label3", QStringLiteral("Catatan Nota"), TxtCatatan);
    ui::placeLabelTwips(Label3, 240, 1500);

    FrmKasir = ui::makeFrame(this, "FrmKasir", QStringLiteral("Kasir ini"));
    ui::placeTwips(FrmKasir, 240, 2520, 6135, 2325);
    TxtPrinter = ui::makeTextBox(FrmKasir, "TxtPrinter");
    TxtPrinter->setMaxLength(255);
    ui::placeTwips(TxtPrinter, 1560, 360, 4335, 285);
    LblContoh = new QLabel(QStringLiteral("Contoh: /dev/usb/lp0, queue:NAMA, 192.168.1.50:9100 atau system:NAMA; "
                                          "kosong: tanpa printer."),
                           FrmKasir);
    LblContoh->setObjectName(QStringLiteral("LblContoh"));
    LblContoh->setWordWrap(true);
    ui::placeTwips(LblContoh, 1560, 690, 4335, 705);
    CmbLebar = new QComboBox(FrmKasir);
    CmbLebar->setObjectName(QStringLiteral("CmbLebar"));
    // The number beside the caption is the item's data. Form_Load finds the stored width by it and
    // the save reads it back, so a caption can be reworded without changing what is stored.
    CmbLebar->addItem(QStringLiteral("58 mm"), 58);
    CmbLebar->addItem(QStringLiteral("80 mm"), 80);
    ui::placeTwips(CmbLebar, 1560, 1440, 1095, 315);
    Label4 = ui::makeLabel(FrmKasir, "Label4", QStringLiteral("Printer"), TxtPrinter);
    ui::placeLabelTwips(Label4, 240, 360);
    Label5 = ui::makeLabel(FrmKasir, "Label5", QStringLiteral("Lebar Kertas"), CmbLebar);
    ui::placeLabelTwips(Label5, 240, 1440);
    ChkCetak = new QCheckBox(QStringLiteral("Cetak Otomatis"), FrmKasir);
    ChkCetak->setObjectName(QStringLiteral("ChkCetak"));
    ui::placeTwips(ChkCetak, 1560, 1890, 1935, 255);
    ChkLaci = new QCheckBox(QStringLiteral("Buka Laci"), FrmKasir);
    ChkLaci->setObjectName(QStringLiteral("ChkLaci"));
    ui::placeTwips(ChkLaci, 3600, 1890, 1935, 255);

    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan"));
    ui::placeTwips(CmdSimpan, 3840, 5070, 1215, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 5160, 5070, 1215, 375);

    QWidget* const order[] = {TxtNamaToko, TxtAlamat, TxtCatatan, TxtPrinter, CmbLebar,
                              ChkCetak,    ChkLaci,   CmdSimpan,  CmdKeluar};
    // Starts at 1 because each step links a widget to the one before it: nine widgets give eight
    // links. A widget added to the window needs its place in this array to keep the Tab order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtNamaToko);

    connect(CmdSimpan, &QPushButton::clicked, this, &FPengaturan::CmdSimpan_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FPengaturan::CmdKeluar_Click);
}

void FPengaturan::Form_Load()
{
    // The till's own settings are kept under its computer's name, shown in its frame.
    FrmKasir->setTitle(QStringLiteral("Kasir ini (%1)").arg(ThisComputer()));
    QString error;
    const auto settings = ReadShopSettings(ShopDatabase::program(), &error);
    if (!settings) {
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
        // After a failed read the boxes show the defaults of ShopSettings, not the shop's values;
        // saving them would overwrite what is stored.
        CmdSimpan->setEnabled(false);
    }
    const ShopSettings s = settings.value_or(ShopSettings{});
    TxtNamaToko->setText(s.shopName);
    TxtAlamat->setPlainText(s.address);
    TxtCatatan->setPlainText(s.footer);
    TxtPrinter->setText(s.printer);
    CmbLebar->setCurrentIndex(CmbLebar->findData(s.paperWidth));
    ChkCetak->setChecked(s.printAfterPayment);
    ChkLaci->setChecked(s.openDrawer);
    // The shop's settings are the owner's (and their write refuses a cashier whatever asks).
    if (!MayActAsOwner())
        CmdSimpan->setEnabled(false);
    TxtNamaToko->setFocus();
}

// Works on a local ShopSettings, so a refused printer text or a failed write leaves the boxes as
// typed and the operator can correct them and save again.
void FPengaturan::CmdSimpan_Click()
{
    ShopSettings s;
    s.shopName = TxtNamaToko->text().trimmed();
    s.address = TxtAlamat->toPlainText().trimmed();
    s.footer = TxtCatatan->toPlainText().trimmed();
    s.printer = TxtPrinter->text().trimmed();
    // Takes the item's data, 58 or 80, not its caption.
    s.paperWidth = CmbLebar->currentData().toInt();
    s.printAfterPayment = ChkCetak->isChecked();
    s.openDrawer = ChkLaci->isChecked();
    // A printer text that names nothing usable is told before anything is written, and the
    // operator is taken back to it.
    if (const QString printer = ParsePrinterSetting(s.printer).problem; !printer.isEmpty()) {
        ui::MsgBox(printer, ui::BoxStyle::InformationOk);
        TxtPrinter->setFocus();
        TxtPrinter->selectAll();
        return;
    }
    if (const QString error = WriteShopSettings(ShopDatabase::program(), s); !error.isEmpty()) {
        ui::MsgBox(error, ui::BoxStyle::CriticalOk);
        return;
    }
    // Puts back the trimmed text, so the box shows the printer exactly as it was written.
    TxtPrinter->setText(s.printer);
    ui::MsgBox(QStringLiteral("Pengaturan toko disimpan."), ui::BoxStyle::InformationOk);
}

void FPengaturan::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
