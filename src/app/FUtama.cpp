#include "app/FUtama.h"

#include "app/FLogin.h"
#include "common/Session.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"
#include "goods/FBarang.h"
#include "goods/FBarcode.h"
#include "goods/FStokOpname.h"
#include "purchases/FPembelian.h"
#include "reports/FLBarang.h"
#include "reports/FLLaba.h"
#include "reports/FLOpname.h"
#include "reports/FLPembelian.h"
#include "reports/FLPenjualan.h"
#include "reports/FLPenjualanHarian.h"
#include "reports/FLRiwayat.h"
#include "reports/FLabel.h"
#include "reports/FStokMenipis.h"
#include "sales/FPenjualan.h"
#include "settings/FPengaturan.h"
#include "till/FCetakUlang.h"
#include "till/FKasir.h"
#include "till/FRetur.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace dorva {

namespace {

template <class Under> QMenu* menu(Under* under, const QString& name, const QString& caption)
{
    QMenu* m = under->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

QAction* entry(QMenu* under, const QString& name, const QString& caption)
{
    QAction* a = under->addAction(caption);
    a->setObjectName(name);
    return a;
}

} // namespace

FUtama::FUtama(QWidget* parent)
    : ui::Form(false, parent)
    , MenuBar(new QMenuBar(this))
    , MdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("FUtama"));
    setWindowTitle(QStringLiteral("DORVA"));
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // The desktop's colour for an empty workspace.
    MdiArea->setBackground(palette().brush(QPalette::Dark));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MenuBar);
    layout->addWidget(MdiArea);

    MenuFile = menu(MenuBar, QStringLiteral("MenuFile"), QStringLiteral("File"));
    MenuLogout = entry(MenuFile, QStringLiteral("MenuLogout"), QStringLiteral("Logout"));
    MenuGaris1 = MenuFile->addSeparator();
    MenuGaris1->setObjectName(QStringLiteral("MenuGaris1"));
    MenuExit = entry(MenuFile, QStringLiteral("MenuExit"), QStringLiteral("Exit"));

    MenuMaster = menu(MenuBar, QStringLiteral("MenuMaster"), QStringLiteral("Master"));
    MenuBarang = entry(MenuMaster, QStringLiteral("MenuBarang"), QStringLiteral("Barang"));

    MenuTraksaksi = menu(MenuBar, QStringLiteral("MenuTraksaksi"), QStringLiteral("Transaksi"));
    MenuTPembelian = entry(MenuTraksaksi, QStringLiteral("MenuTPembelian"), QStringLiteral("Pembelian"));
    MenuTPenjualan = entry(MenuTraksaksi, QStringLiteral("MenuTPenjualan"), QStringLiteral("Penjualan"));

    MenuLap = menu(MenuBar, QStringLiteral("MenuLap"), QStringLiteral("Laporan"));
    MenuLBarang = entry(MenuLap, QStringLiteral("MenuLBarang"), QStringLiteral("Barang"));
    MenuLTrans = menu(MenuLap, QStringLiteral("MenuLTrans"), QStringLiteral("Transaksi"));
    MenuLTBeli = entry(MenuLTrans, QStringLiteral("MenuLTBeli"), QStringLiteral("Pembelian"));
    MenuLTJual = entry(MenuLTrans, QStringLiteral("MenuLTJual"), QStringLiteral("Penjualan"));

    // The window opens maximised, also on a desktop without a window manager, where the
    // goods window would otherwise be cut off.
    ui::maximiseOnScreen(this);
    ui::Windows::setMdiArea(MdiArea);

    connect(MenuLogout, &QAction::triggered, this, &FUtama::MenuLogout_Click);
    connect(MenuExit, &QAction::triggered, this, &FUtama::MenuExit_Click);
    connect(MenuBarang, &QAction::triggered, this, &FUtama::MenuBarang_Click);
    connect(MenuTPenjualan, &QAction::triggered, this, &FUtama::MenuTPenjualan_Click);
    connect(MenuLBarang, &QAction::triggered, this, &FUtama::MenuLBarang_Click);
    connect(MenuLTJual, &QAction::triggered, this, &FUtama::MenuLTJual_Click);

    // A file made by dorva-admin init, or brought up to date by dorva-admin upgrade, also
    // records when and by whom sales are saved, and purchases: its menu gets the day's
    // takings and purchase entries that act. On a file with only the four tables the menu
    // stays as it always was: the two purchase entries are there, enabled, and do nothing.
    const FileExtensions extensions = ReadFileExtensions(ShopDatabase::program());
    if (extensions.any()) {
        MenuLTHarian = entry(MenuLTrans, QStringLiteral("MenuLTHarian"), QStringLiteral("Penjualan Harian"));
        connect(MenuTPembelian, &QAction::triggered, this, &FUtama::MenuTPembelian_Click);
        connect(MenuLTBeli, &QAction::triggered, this, &FUtama::MenuLTBeli_Click);
        connect(MenuLTHarian, &QAction::triggered, this, &FUtama::MenuLTHarian_Click);
    }
    // A file prepared for the till (dorva-admin upgrade) gets the till, the reprint of its
    // receipts, the goods' barcodes and the shop's settings; on any other file these entries
    // are not there.
    if (extensions.till) {
        MenuBarcode = entry(MenuMaster, QStringLiteral("MenuBarcode"), QStringLiteral("Barcode"));
        MenuPengaturan = entry(MenuMaster, QStringLiteral("MenuPengaturan"), QStringLiteral("Pengaturan Toko"));
        MenuLabel = entry(MenuMaster, QStringLiteral("MenuLabel"), QStringLiteral("Label Harga"));
        MenuTKasir = entry(MenuTraksaksi, QStringLiteral("MenuTKasir"), QStringLiteral("Kasir"));
        MenuLTCetakUlang = entry(MenuLTrans, QStringLiteral("MenuLTCetakUlang"), QStringLiteral("Cetak Ulang Struk"));
        connect(MenuBarcode, &QAction::triggered, this, &FUtama::MenuBarcode_Click);
        connect(MenuPengaturan, &QAction::triggered, this, &FUtama::MenuPengaturan_Click);
        connect(MenuLabel, &QAction::triggered, this, &FUtama::MenuLabel_Click);
        connect(MenuTKasir, &QAction::triggered, this, &FUtama::MenuTKasir_Click);
        connect(MenuLTCetakUlang, &QAction::triggered, this, &FUtama::MenuLTCetakUlang_Click);
    }
    // A file with roles keeps the record of what happened, for the owner to read.
    if (extensions.roles) {
        MenuLRiwayat = entry(MenuLap, QStringLiteral("MenuLRiwayat"), QStringLiteral("Riwayat"));
        connect(MenuLRiwayat, &QAction::triggered, this, &FUtama::MenuLRiwayat_Click);
    }
    // A file prepared for the back office gets the report of goods running low, where their
    // least stock is set too, and the stock count with its report.
    if (extensions.backOffice) {
        MenuLStokMenipis = entry(MenuLap, QStringLiteral("MenuLStokMenipis"), QStringLiteral("Stok Menipis"));
        connect(MenuLStokMenipis, &QAction::triggered, this, &FUtama::MenuLStokMenipis_Click);
        MenuTOpname = entry(MenuTraksaksi, QStringLiteral("MenuTOpname"), QStringLiteral("Stok Opname"));
        connect(MenuTOpname, &QAction::triggered, this, &FUtama::MenuTOpname_Click);
        MenuTRetur = entry(MenuTraksaksi, QStringLiteral("MenuTRetur"), QStringLiteral("Retur Penjualan"));
        connect(MenuTRetur, &QAction::triggered, this, &FUtama::MenuTRetur_Click);
        MenuLTOpname = entry(MenuLTrans, QStringLiteral("MenuLTOpname"), QStringLiteral("Stok Opname"));
        connect(MenuLTOpname, &QAction::triggered, this, &FUtama::MenuLTOpname_Click);
    }
    // A file that keeps the goods' costs gets what earns.
    if (extensions.earnings) {
        MenuLLaba = entry(MenuLap, QStringLiteral("MenuLLaba"), QStringLiteral("Laba Kotor"));
        connect(MenuLLaba, &QAction::triggered, this, &FUtama::MenuLLaba_Click);
    }
    // What a cashier may not use is shown greyed; chosen another way, it is refused and told.
    if (!MayActAsOwner()) {
        for (QAction* owners : {MenuTPembelian, MenuLTBeli, MenuLTHarian, MenuBarcode, MenuPengaturan, MenuLRiwayat,
                                MenuLabel, MenuLStokMenipis, MenuLTOpname, MenuLLaba})
            if (owners)
                owners->setEnabled(false);
    }
}

bool FUtama::ownersOnly(const QString& what)
{
    if (MayActAsOwner())
        return true;
    ui::MsgBox(QStringLiteral("Hanya pemilik yang boleh %1.").arg(what), ui::BoxStyle::InformationOk);
    return false;
}

QSize FUtama::designSize() const
{
    // The design size is the client area below the menu bar.
    return QSize(ui::twips(6720), ui::twips(5070) + MenuBar->heightForWidth(ui::twips(6720)));
}

void FUtama::changeEvent(QEvent* event)
{
    ui::Form::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Restored from maximised, the window takes its design size again.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMaximized)
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        resize(designSize());
}

void FUtama::MenuLogout_Click()
{
    setLoggedInOperator(QString());
    ui::Windows::unload<FUtama>();
    ui::Windows::show<FLogin>();
}

void FUtama::MenuExit_Click()
{
    ui::Windows::endProgram();
}

void FUtama::MenuBarang_Click()
{
    ui::Windows::show<FBarang>();
}

void FUtama::MenuBarcode_Click()
{
    if (ownersOnly(QStringLiteral("mengubah barcode barang")))
        ui::Windows::show<FBarcode>();
}

void FUtama::MenuLabel_Click()
{
    if (ownersOnly(QStringLiteral("membuat label harga")))
        ui::Windows::show<FLabel>();
}

void FUtama::MenuLStokMenipis_Click()
{
    if (ownersOnly(QStringLiteral("melihat stok menipis dan mengubah stok minimum")))
        ui::Windows::show<FStokMenipis>();
}

void FUtama::MenuTOpname_Click()
{
    // A cashier may count; "Simpan" asks for the owner's approval.
    ui::Windows::show<FStokOpname>();
}

void FUtama::MenuTRetur_Click()
{
    // A cashier takes goods back; "Simpan Retur" asks for the owner's approval.
    ui::Windows::show<FRetur>();
}

void FUtama::MenuLTOpname_Click()
{
    if (ownersOnly(QStringLiteral("melihat laporan stok opname")))
        ui::Windows::show<FLOpname>();
}

void FUtama::MenuLLaba_Click()
{
    if (ownersOnly(QStringLiteral("melihat laporan laba kotor")))
        ui::Windows::show<FLLaba>();
}

void FUtama::MenuPengaturan_Click()
{
    if (ownersOnly(QStringLiteral("mengubah pengaturan toko")))
        ui::Windows::show<FPengaturan>();
}

void FUtama::MenuTPembelian_Click()
{
    if (!ownersOnly(QStringLiteral("mencatat pembelian")))
        return;
    // Looked at again at every choice: the file may have been brought up to date meanwhile.
    const FileExtensions extensions = ReadFileExtensions(ShopDatabase::program());
    if (!extensions.purchases) {
        ui::MsgBox(extensions.purchasesProblem, ui::BoxStyle::InformationOk);
        return;
    }
    ui::Windows::show<FPembelian>();
}

void FUtama::MenuTPenjualan_Click()
{
    // The sales window and the till of one program would open the same held sale code.
    if (ui::Windows::instance<FKasir>()) {
        ui::MsgBox(QStringLiteral("Tutup dulu jendela Kasir: jendela Penjualan dan Kasir tidak bisa dibuka bersamaan "
                                  "di satu komputer."),
                   ui::BoxStyle::InformationOk);
        return;
    }
    ui::Windows::show<FPenjualan>();
}

void FUtama::MenuTKasir_Click()
{
    if (ui::Windows::instance<FPenjualan>()) {
        ui::MsgBox(QStringLiteral("Tutup dulu jendela Transaksi Penjualan: jendela Penjualan dan Kasir tidak bisa "
                                  "dibuka bersamaan di satu komputer."),
                   ui::BoxStyle::InformationOk);
        return;
    }
    ui::Windows::show<FKasir>();
}

void FUtama::MenuLTCetakUlang_Click()
{
    ui::Windows::show<FCetakUlang>();
}

void FUtama::MenuLBarang_Click()
{
    ui::Windows::show<FLBarang>();
}

void FUtama::MenuLTBeli_Click()
{
    if (!ownersOnly(QStringLiteral("melihat laporan pembelian")))
        return;
    const FileExtensions extensions = ReadFileExtensions(ShopDatabase::program());
    if (!extensions.purchases) {
        ui::MsgBox(extensions.purchasesProblem, ui::BoxStyle::InformationOk);
        return;
    }
    ui::Windows::show<FLPembelian>();
}

void FUtama::MenuLTHarian_Click()
{
    if (!ownersOnly(QStringLiteral("melihat penjualan harian")))
        return;
    ui::Windows::show<FLPenjualanHarian>();
}

void FUtama::MenuLTJual_Click()
{
    ui::Windows::show<FLPenjualan>();
}

void FUtama::MenuLRiwayat_Click()
{
    if (ownersOnly(QStringLiteral("melihat riwayat")))
        ui::Windows::show<FLRiwayat>();
}

} // namespace dorva
