/*
 * Gives goods their barcode, or takes it away, one record at a time. Picking a code reads the
 * record afresh, shows it and keeps a key of its values in m_chosen; saving writes the barcode
 * through that key and then empties the choice for the next goods. A valid m_chosen is what marks
 * goods as picked, and it is set only when Form_Load has found the barcode column. The list has
 * its own data source, apart from the one that is read and written.
 */
#include "goods/FBarcode.h"

#include "common/Barcode.h"
#include "common/Session.h"
#include "database/Schema.h"
#include "records/DataSourceListModel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/RecordWindowView.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

namespace dorva {

FBarcode::FBarcode(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FBarcode"));
    setWindowTitle(QStringLiteral("Barcode Barang"));
    ui::setClientTwips(this, 5775, 3135);

    ADOBarang.setObjectName(QStringLiteral("ADOBarang"));
    ADOBarang.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Barang)));
    // Each pick refreshes ADOBarang; with a source of its own the list keeps its rows and its
    // selection meanwhile.
    m_goodsList.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Barang)));

    CmbKodeBarang = ui::makeCodePicker(this, "CmbKodeBarang", 7);
    ui::placeTwips(CmbKodeBarang, 2040, 240, 1335, 315);
    TxtNama = ui::makeTextBox(this, "TxtNama", true);
    ui::placeTwips(TxtNama, 2040, 600, 3495, 285);
    TxtHarga = ui::makeTextBox(this, "TxtHarga", true);
    ui::placeTwips(TxtHarga, 2040, 960, 1335, 285);
    TxtBarcodeLama = ui::makeTextBox(this, "TxtBarcodeLama", true);
    ui::placeTwips(TxtBarcodeLama, 2040, 1320, 2415, 285);
    TxtBarcode = ui::makeTextBox(this, "TxtBarcode");
    TxtBarcode->setMaxLength(MaxBarcodeLength);
    ui::placeTwips(TxtBarcode, 2040, 1800, 2415, 285);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Barang"), CmbKodeBarang);
    ui::placeLabelTwips(Label1, 240, 240);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Nama Barang"), TxtNama);
    ui::placeLabelTwips(Label2, 240, 600);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Harga"), TxtHarga);
    ui::placeLabelTwips(Label3, 240, 960);
    Label4 = ui::makeLabel(this, "Label4", QStringLiteral("Barcode Sekarang"), TxtBarcodeLama);
    ui::placeLabelTwips(Label4, 240, 1320);
    Label5 = ui::makeLabel(this, "Label5", QStringLiteral("Barcode"), TxtBarcode);
    ui::placeLabelTwips(Label5, 240, 1800);

    LblPesan = new QLabel(this);
    LblPesan->setObjectName(QStringLiteral("LblPesan"));
    ui::placeTwips(LblPesan, 240, 2160, 5295, 285);
    CmdSimpan = ui::makeButton(this, "CmdSimpan", QStringLiteral("Simpan"));
    ui::placeTwips(CmdSimpan, 3000, 2520, 1215, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 4320, 2520, 1215, 375);

    // The goods first, then their barcode: a scan ends with Enter, which saves it.
    QWidget* const order[] = {CmbKodeBarang, TxtNama, TxtHarga, TxtBarcodeLama, TxtBarcode, CmdSimpan, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(CmbKodeBarang);

    // Enter on the list is caught in eventFilter, which passes it to CmbKodeBarang_KeyPress.
    CmbKodeBarang->installEventFilter(this);
    // The activated signal comes only from the user's choice, so the setCurrentIndex(-1) calls in
    // Form_Load and after a save do not start a read.
    connect(CmbKodeBarang, &QComboBox::activated, this, &FBarcode::CmbKodeBarang_Click);
    connect(TxtBarcode, &QLineEdit::returnPressed, this, &FBarcode::TxtBarcode_KeyPress);
    connect(CmdSimpan, &QPushButton::clicked, this, &FBarcode::CmdSimpan_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FBarcode::CmdKeluar_Click);
}

void FBarcode::Form_Load()
{
    // When the first read fails, the second on the same table is not tried.
    if (ADOBarang.refresh())
        m_goodsList.refresh();
    // setModel does not take ownership, so the model is given the combo box as its parent.
    CmbKodeBarang->setModel(new DataSourceListModel(&m_goodsList, 0, CmbKodeBarang));
    ui::followRecordWindow(CmbKodeBarang);
    // A combo box selects its first entry when it gets a model. Nothing has been read into the
    // fields yet, so nothing may look chosen.
    CmbKodeBarang->setCurrentIndex(-1);
    // After the known columns, wherever the shop's own columns leave it.
    for (int i = int(schema::columnsOf(QLatin1String(schema::Barang)).size()); i < ADOBarang.columnCount(); ++i) {
        if (ADOBarang.columnName(i).compare(QLatin1String(schema::GoodsBarcode), Qt::CaseInsensitive) == 0) {
            m_barcodeColumn = i;
            break;
        }
    }
    // A table that could not be read is not open, and is not reported as lacking the column.
    if (ADOBarang.isOpen() && m_barcodeColumn < 0) {
        ui::MsgBox(QStringLiteral("Tabel Barang belum memiliki kolom Barcode. Siapkan dulu dengan perintah "
                                  "\"dorva-admin upgrade\"."),
                   ui::BoxStyle::InformationOk);
        // The window still serves to look goods up. Without the column m_chosen stays empty, so
        // Enter in the barcode field leads only to the hint.
        CmdSimpan->setEnabled(false);
    }
    // A cashier looks; a barcode written is the owner's (and the data source refuses it
    // whatever asks).
    if (!MayActAsOwner())
        CmdSimpan->setEnabled(false);
    CmbKodeBarang->setFocus();
}

bool FBarcode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CmbKodeBarang && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmbKodeBarang_KeyPress();
            // True ends the key here, so the combo box does not act on it as well.
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void FBarcode::clearChoice()
{
    // The key and its code are emptied together, as CmdSimpan_Click relies on both. TxtBarcode is
    // left alone: a barcode typed before the goods were picked survives the pick.
    m_chosen = {};
    m_chosenCode.clear();
    TxtNama->clear();
    TxtHarga->clear();
    TxtBarcodeLama->clear();
}

void FBarcode::CmbKodeBarang_Click()
{
    // Read afresh: goods changed or given a barcode elsewhere since the window opened are
    // shown as they are now.
    clearChoice();
    LblPesan->clear();
    const QString code = CmbKodeBarang->currentText();
    // The old choice is already gone at this point, so a failed read or goods deleted meanwhile
    // leave the fields empty and nothing to save.
    if (!ADOBarang.refresh() || !ADOBarang.findFirst(0, code, Comparison::Exact))
        return;
    TxtNama->setText(ADOBarang.fieldText(1));
    TxtHarga->setText(ADOBarang.fieldText(2));
    if (m_barcodeColumn >= 0) {
        TxtBarcodeLama->setText(ADOBarang.fieldText(m_barcodeColumn));
        // The key holds code, name, price and barcode as shown, and a change to one of them before
        // the save makes the write refuse. Column 3, the stock, is left out, so a sale in between
        // does not get in the way.
        m_chosen = ADOBarang.currentKey({0, 1, 2, m_barcodeColumn});
        m_chosenCode = code;
    }
}

void FBarcode::CmbKodeBarang_KeyPress()
{
    // Enter on the chosen goods goes on to their barcode; the next code typed into the list
    // is looked for afresh, however soon it comes.
    CmbKodeBarang->view()->keyboardSearch(QString());
    TxtBarcode->setFocus();
    // With the old text selected, the next scan replaces it instead of being added to it.
    TxtBarcode->selectAll();
}

void FBarcode::TxtBarcode_KeyPress()
{
    if (m_chosen.isValid()) {
        CmdSimpan_Click();
        return;
    }
    // The scanned text stays in its field. Once goods are picked, Enter on the list returns to it
    // and a second Enter saves it.
    LblPesan->setText(QStringLiteral("Pilih barangnya dulu, lalu tekan Enter di Barcode."));
    CmbKodeBarang->setFocus();
}

void FBarcode::CmdSimpan_Click()
{
    // The code is compared too, so that the barcode cannot go to goods other than those the list
    // shows now.
    if (!m_chosen.isValid() || CmbKodeBarang->currentText() != m_chosenCode) {
        ui::MsgBox(QStringLiteral("Pilih dulu barang yang diberi barcode ini."), ui::BoxStyle::InformationOk);
        CmbKodeBarang->setFocus();
        return;
    }
    // Blanks around the barcode are dropped before the check. A barcode left empty that passes it
    // is written as null below, which removes the one the goods carry.
    const QString barcode = TxtBarcode->text().trimmed();
    if (const QString problem = BarcodeProblem(barcode); !problem.isEmpty()) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        TxtBarcode->setFocus();
        TxtBarcode->selectAll();
        return;
    }
    // Refused (told by the data source): barcode carried by other goods, the goods changed
    // or deleted since they were shown, the file locked. The barcode stays for another try.
    if (!ADOBarang.setFieldByKey(m_chosen, m_barcodeColumn, barcode.isEmpty() ? QVariant() : QVariant(barcode),
                                 DataSource::Distinct::AmongRecords)) {
        // The choice is kept as well, so Enter tries again with the same key. If the goods
        // themselves have changed, picking them again takes a fresh key.
        TxtBarcode->setFocus();
        TxtBarcode->selectAll();
        return;
    }
    // Built before clearChoice, which empties both m_chosenCode and TxtNama. One arg call fills
    // all the places in a single pass, so a "%1" inside a goods name is left as it is.
    const QString done = barcode.isEmpty()
        ? QStringLiteral("Barcode %1 (%2) dihapus.").arg(m_chosenCode, TxtNama->text())
        : QStringLiteral("Barcode %1 disimpan untuk %2 (%3).").arg(barcode, m_chosenCode, TxtNama->text());
    clearChoice();
    TxtBarcode->clear();
    CmbKodeBarang->setCurrentIndex(-1);
    // The picker's typed search starts anew, so the next code is not joined to letters typed for
    // the goods just saved.
    CmbKodeBarang->view()->keyboardSearch(QString());
    LblPesan->setText(done);
    // Back on the list, where the round of pick, Enter and scan begins again.
    CmbKodeBarang->setFocus();
}

void FBarcode::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
