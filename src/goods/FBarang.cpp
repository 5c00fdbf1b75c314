#include "goods/FBarang.h"

#include "common/Conversions.h"
#include "common/RecordCode.h"
#include "common/Session.h"
#include "ui/Bindings.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <iterator>

namespace dorva {

namespace {

const QString kNotFound = QStringLiteral("Data Tidak Ditemukan");

} // namespace

FBarang::FBarang(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FBarang"));
    setWindowTitle(QStringLiteral("Master Barang"));
    ui::setClientTwips(this, 8385, 4440);

    Adodc1.setObjectName(QStringLiteral("Adodc1"));
    Adodc1.setRecordSource(RecordSource::wholeTable(QStringLiteral("Barang")));
    Adodc2.setObjectName(QStringLiteral("Adodc2"));
    Adodc2.setRecordSource(RecordSource::orderedBy(QStringLiteral("Barang"), QStringLiteral("KodeBarang")));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // Tab leaves the grid for the next control instead of walking its cells.
    DataGrid1->setTabKeyNavigation(false);
    ui::placeTwips(DataGrid1, 240, 240, 4455, 2895);

    FrmCari = ui::makeFrame(this, "FrmCari", QStringLiteral("Pencarian Data"));
    ui::placeTwips(FrmCari, 4800, 240, 3375, 855);
    TxtCari = ui::makeTextBox(FrmCari, "TxtCari");
    TxtCari->setMaxLength(7);
    ui::placeTwips(TxtCari, 240, 360, 2055, 285);
    CmdCari = ui::makeButton(FrmCari, "CmdCari", QStringLiteral("Go"));
    ui::placeTwips(CmdCari, 2400, 360, 735, 375);

    FrmData = ui::makeFrame(this, "FrmData", QStringLiteral("Detail Data"));
    ui::placeTwips(FrmData, 4800, 1200, 3375, 1935);
    TxtKode = ui::makeTextBox(FrmData, "TxtKode");
    ui::placeTwips(TxtKode, 960, 360, 1215, 285);
    TxtNama = ui::makeTextBox(FrmData, "TxtNama");
    TxtNama->setMaxLength(50); // before binding: a longer stored value is still shown whole
    ui::placeTwips(TxtNama, 960, 720, 2175, 285);
    TxtHarga = ui::makeTextBox(FrmData, "TxtHarga");
    TxtHarga->setMaxLength(8);
    ui::placeTwips(TxtHarga, 960, 1080, 1575, 285);
    txtStok = ui::makeTextBox(FrmData, "txtStok");
    txtStok->setMaxLength(3);
    ui::placeTwips(txtStok, 960, 1440, 1575, 285);
    Label1 = ui::makeLabel(FrmData, "Label1", QStringLiteral("Kode"), TxtKode);
    ui::placeLabelTwips(Label1, 240, 360);
    Label2 = ui::makeLabel(FrmData, "Label2", QStringLiteral("Nama"), TxtNama);
    ui::placeLabelTwips(Label2, 240, 720);
    Label3 = ui::makeLabel(FrmData, "Label3", QStringLiteral("Harga"), TxtHarga);
    ui::placeLabelTwips(Label3, 240, 1080);
    Label4 = ui::makeLabel(FrmData, "Label4", QStringLiteral("Stok"), txtStok);
    ui::placeLabelTwips(Label4, 240, 1440);

    FrmNavigasi = ui::makeFrame(this, "FrmNavigasi", QStringLiteral("Navigasi"));
    ui::placeTwips(FrmNavigasi, 600, 3240, 3735, 975);
    CmdFirst = ui::makeButton(FrmNavigasi, "CmdFirst", QStringLiteral("<<"));
    ui::placeTwips(CmdFirst, 240, 360, 735, 375);
    CmdPrior = ui::makeButton(FrmNavigasi, "CmdPrior", QStringLiteral("<"));
    ui::placeTwips(CmdPrior, 1080, 360, 735, 375);
    CmdNext = ui::makeButton(FrmNavigasi, "CmdNext", QStringLiteral(">"));
    ui::placeTwips(CmdNext, 1920, 360, 735, 375);
    CmdLast = ui::makeButton(FrmNavigasi, "CmdLast", QStringLiteral(">>"));
    ui::placeTwips(CmdLast, 2760, 360, 735, 375);

    FrmOperator = ui::makeFrame(this, "FrmOperator", QStringLiteral("Operator"));
    ui::placeTwips(FrmOperator, 4800, 3240, 3375, 975);
    CmdTambah = ui::makeButton(FrmOperator, "CmdTambah", QStringLiteral("Tambah"));
    ui::placeTwips(CmdTambah, 120, 360, 975, 375);
    CmdUbah = ui::makeButton(FrmOperator, "CmdUbah", QStringLiteral("Ubah"));
    ui::placeTwips(CmdUbah, 1200, 360, 975, 375);
    CmdHapus = ui::makeButton(FrmOperator, "CmdHapus", QStringLiteral("Hapus"));
    ui::placeTwips(CmdHapus, 2280, 360, 975, 375);

    // Focus starts in the search field; fields of a frame that is not enabled are passed over.
    QWidget* const order[] = {TxtCari, CmdCari,  CmdFirst, CmdPrior,  CmdNext, CmdLast,  TxtKode,
                              TxtNama, TxtHarga, txtStok,  CmdTambah, CmdUbah, CmdHapus, DataGrid1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(CmdCari, &QPushButton::clicked, this, &FBarang::CmdCari_Click);
    connect(CmdFirst, &QPushButton::clicked, this, &FBarang::CmdFirst_Click);
    connect(CmdPrior, &QPushButton::clicked, this, &FBarang::CmdPrior_Click);
    connect(CmdNext, &QPushButton::clicked, this, &FBarang::CmdNext_Click);
    connect(CmdLast, &QPushButton::clicked, this, &FBarang::CmdLast_Click);
    connect(CmdTambah, &QPushButton::clicked, this, &FBarang::CmdTambah_Click);
    connect(CmdUbah, &QPushButton::clicked, this, &FBarang::CmdUbah_Click);
    connect(CmdHapus, &QPushButton::clicked, this, &FBarang::CmdHapus_Click);

    setMode(GoodsMode::Browse);
}

void FBarang::Form_Load()
{
    // Centred in the main window by the outer sizes of both: first the left, then the top.
    // In a main window smaller than this one it opens at the corner, so that its title bar
    // and close box stay within reach (the workspace has no scroll bars).
    QMdiArea* area = ui::Windows::mdiArea();
    if (area && area->window() && outer() != this) {
        const QWidget* main = area->window();
        QWidget* me = outer();
        me->move(std::max(0, (main->frameGeometry().width() - me->frameGeometry().width()) / 2), me->y());
        me->move(me->x(), std::max(0, (main->frameGeometry().height() - me->frameGeometry().height()) / 2));
    }

    Adodc1.refresh();
    // Exactly the four goods columns, under their names; a column the shop added to its own
    // file is neither shown nor read here.
    ui::bindGrid(DataGrid1, &Adodc1, {{915, {}}, {1740, {}}, {1740, {}}, {390, {}}});
    ui::bindTextBox(TxtKode, &Adodc1, 0);
    ui::bindTextBox(TxtNama, &Adodc1, 1);
    ui::bindTextBox(TxtHarga, &Adodc1, 2);
    ui::bindTextBox(txtStok, &Adodc1, 3);
    // Codes run past BRG-999 to eight characters and more: the search takes the longest.
    ui::capToLongest(TxtCari, &Adodc1, 0);
    // After the binding, so that the emptied price is what reaches the record.
    connect(TxtHarga, &QLineEdit::textChanged, this, &FBarang::TxtHarga_Change);

    TxtCari->setFocus();
}

void FBarang::Form_Unload()
{
    Adodc1.cancelPending();
}

void FBarang::setMode(GoodsMode mode)
{
    const GoodsModeControls c = goodsModeControls(mode);
    CmdTambah->setText(c.tambahCaption);
    CmdUbah->setText(c.ubahCaption);
    // A cashier looks at the goods: adding, changing and deleting are the owner's (and the
    // data source refuses them whatever asks).
    const bool owner = MayActAsOwner();
    CmdTambah->setEnabled(c.tambahEnabled && owner);
    CmdUbah->setEnabled(c.ubahEnabled && owner);
    CmdHapus->setEnabled(c.hapusEnabled && owner);
    FrmCari->setEnabled(c.searchEnabled);
    FrmNavigasi->setEnabled(c.navigationEnabled);
    FrmData->setEnabled(c.dataEnabled);
    DataGrid1->setEnabled(c.gridEnabled);
}

bool FBarang::hasCurrentRecord()
{
    // Both ends are true at once on an empty table.
    return !Adodc1.isBOF() && !Adodc1.isEOF();
}

void FBarang::CmdFirst_Click()
{
    if (!Adodc1.isEmpty())
        Adodc1.moveFirst();
}

void FBarang::CmdLast_Click()
{
    if (!Adodc1.isEmpty())
        Adodc1.moveLast();
}

void FBarang::CmdNext_Click()
{
    if (Adodc1.isEmpty())
        return;
    Adodc1.moveNext();
    if (Adodc1.isEOF())
        Adodc1.moveLast();
}

void FBarang::CmdPrior_Click()
{
    if (Adodc1.isEmpty())
        return;
    Adodc1.movePrevious();
    if (Adodc1.isBOF())
        Adodc1.moveFirst();
}

void FBarang::CmdCari_Click()
{
    // The search walks the window's own snapshot, so goods added or deleted here are seen.
    if (Adodc1.isEmpty()) {
        ui::MsgBox(kNotFound, ui::BoxStyle::InformationOk);
        return;
    }
    if (!Adodc1.findFirst(0, TxtCari->text(), Comparison::Capitals)) {
        ui::MsgBox(kNotFound, ui::BoxStyle::InformationOk);
        Adodc1.moveLast();
    }
}

void FBarang::CmdTambah_Click()
{
    if (goodsModeFromCaptions(CmdTambah->text(), CmdUbah->text()) != GoodsMode::Adding) {
        if (!Adodc1.addNew())
            return;
        setMode(GoodsMode::Adding);
        GenerateKode();
        TxtNama->setFocus();
        return;
    }
    saveEntry();
}

void FBarang::saveEntry()
{
    // A refused save (a code already taken, text in a number column, a locked file, goods
    // another copy or a sale changed since this window showed them) has been reported by the
    // data source; the fields stay as typed for another try. Only the fields the user changed
    // are written, and only on the record as this window shows it.
    if (!Adodc1.update()) {
        TxtNama->setFocus();
        return;
    }
    setMode(GoodsMode::Browse);
    ui::refreshGrid(DataGrid1);
}

void FBarang::CmdUbah_Click()
{
    if (goodsModeFromCaptions(CmdTambah->text(), CmdUbah->text()) != GoodsMode::Changing) {
        if (!hasCurrentRecord())
            return;
        if (!Adodc1.update())
            return;
        setMode(GoodsMode::Changing);
        TxtNama->setFocus();
        return;
    }
    saveEntry();
}

void FBarang::CmdHapus_Click()
{
    if (!hasCurrentRecord())
        return;
    if (ui::MsgBox(QStringLiteral("Yakin Untuk Menghapus"), ui::BoxStyle::QuestionYesNo) != ui::BoxYes)
        return;
    // The cursor then stands on the record that followed, or on the new last one.
    Adodc1.deleteCurrent();
    ui::refreshGrid(DataGrid1);
}

void FBarang::TxtHarga_Change(const QString& text)
{
    if (!IsNumericText(text))
        TxtHarga->setText(QString());
}

void FBarang::GenerateKode()
{
    // Codes written since the window opened, by this window or another, are seen.
    Adodc2.refresh();
    QString last;
    const bool any = !Adodc2.isEmpty();
    if (any) {
        Adodc2.moveLast();
        last = Adodc2.fieldText(0);
    }
    TxtKode->setText(ProposeRecordCode(goodsCodeScheme(), any ? &last : nullptr,
                                       [this](const QString& code) { return Adodc2.contains(0, code); }));
}

} // namespace dorva
