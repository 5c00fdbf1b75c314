/*
 * Runs the till's sale window from the keyboard. The focus stays in txtScan: an event filter there
 * turns the function keys, Del, Esc and the arrows into actions, while Enter reads the field and
 * sells the goods. The lines, the stock and the amount payable are left to m_entry, and after each
 * change the total is read back from it. Quantity, payment and approval are asked in windows that
 * do not block, so the work goes on in slots or stored functions, which check their line again.
 * Taking anything back goes through withOwner.
 */
#include "till/FKasir.h"

#include "common/Amounts.h"
#include "common/Cash.h"
#include "common/RecordCode.h"
#include "common/Session.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "entry/LowStock.h"
#include "entry/Till.h"
#include "till/FBayar.h"
#include "till/FCetakUlang.h"
#include "till/FQty.h"
#include "till/TillPrint.h"
#include "ui/Bindings.h"
#include "ui/Controls.h"
#include "ui/FPersetujuan.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace dorva {

namespace {

// As many names as fit the list at once: the operator types on to narrow them.
constexpr int NamesShown = 20;

// Returns a changed copy, so the window's base font can serve for several sizes.
QFont sized(const QFont& base, int points, bool bold)
{
    QFont f(base);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Separates a typed name from a scanned number: one letter anywhere is enough, and a text of
// digits and signs alone has none.
bool hasLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// Builds the window and hands m_entry the tables and data sources it works on; no sale is read
// before Form_Load. The widgets other than txtScan that could take the focus are barred from it
// here, and the keyboard handling depends on that.
FKasir::FKasir(QWidget* parent)
    : ui::Form(true, parent)
    , m_entry({QLatin1String(schema::Penjualan), QLatin1String(schema::DetailPenjualan), QStringLiteral("KodeJual"), 3,
               QLatin1String(schema::SaleSavedAt), QStringLiteral("Total Bayar"), saleCodeScheme(), ui::StockMove::Out},
              ADOBarang, ADOJual, ADODJual, m_goodsList)
{
    setObjectName(QStringLiteral("FKasir"));
    setWindowTitle(QStringLiteral("Kasir"));
    ui::setClientTwips(this, 10560, 6600);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    ADOBarang.setObjectName(QStringLiteral("ADOBarang"));
    ADOJual.setObjectName(QStringLiteral("ADOJual"));
    ADODJual.setObjectName(QStringLiteral("ADODJual"));
    ADOHapus.setObjectName(QStringLiteral("ADOHapus"));
    ADOHapus.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::RemovedLines)));

    txtKode = ui::makeTextBox(this, "txtKode", true);
    txtKode->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(txtKode, 1320, 150, 1335, 330);
    txtScan = ui::makeTextBox(this, "txtScan", false);
    txtScan->setFont(sized(font, 14, false));
    ui::placeTwips(txtScan, 1320, 600, 4200, 480);
    lblPesan = new QLabel(this);
    lblPesan->setObjectName(QStringLiteral("lblPesan"));
    lblPesan->setFont(sized(font, 9, true));
    lblPesan->setWordWrap(true);
    lblPesan->setStyleSheet(QStringLiteral("color: #b00000"));
    // Beside the scan field, and up beside the sale code for a message of several lines
    // (why a receipt did not print).
    lblPesan->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ui::placeTwips(lblPesan, 5640, 30, 4680, 1050);

    // A quiet mark, beside the total, when a line leaves its goods at or under their least
    // stock.
    lblStok = new QLabel(this);
    lblStok->setObjectName(QStringLiteral("lblStok"));
    lblStok->setWordWrap(true);
    lblStok->setStyleSheet(QStringLiteral("color: #606060"));
    lblStok->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::placeTwips(lblStok, 240, 5340, 2400, 480);

    GRID = new QTableView(this);
    GRID->setObjectName(QStringLiteral("GRID"));
    GRID->setFont(sized(font, 10, false));
    GRID->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(GRID, 240, 1200, 10080, 3480);
    lstCari = new QListWidget(this);
    lstCari->setObjectName(QStringLiteral("lstCari"));
    lstCari->setFont(sized(font, 10, false));
    lstCari->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(lstCari, 1320, 1080, 6480, 3300);
    lstCari->hide();

    txtTotalBayar = ui::makeTextBox(this, "txtTotalBayar", true);
    txtTotalBayar->setFocusPolicy(Qt::NoFocus);
    txtTotalBayar->setFont(sized(font, 28, true));
    txtTotalBayar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::placeTwips(txtTotalBayar, 2760, 4800, 7560, 840);

    // Each row pairs the address of a member pointer with its object name and caption, so the loop
    // below can create the button and store it in its member. The order of the rows is the order
    // on the screen.
    const QList<std::pair<QPushButton**, std::pair<const char*, QString>>> buttons = {
        {&CmdCariNama, {"CmdCariNama", QStringLiteral("F2 Cari Nama")}},
        {&CmdQty, {"CmdQty", QStringLiteral("F4 Qty")}},
        {&CmdHapus, {"CmdHapus", QStringLiteral("Del Hapus Baris")}},
        {&CmdBayar, {"CmdBayar", QStringLiteral("F12 Bayar")}},
        {&CmdBatal, {"CmdBatal", QStringLiteral("Esc Batal")}},
        {&CmdCetakUlang, {"CmdCetakUlang", QStringLiteral("F9 Cetak Ulang")}},
        {&CmdKeluar, {"CmdKeluar", QStringLiteral("Keluar")}},
    };
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = ui::makeButton(this, buttons[i].second.first, buttons[i].second.second);
        // The scan field keeps the focus, whatever is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        // A step of 1455 is the width of 1395 and a gap of 60. The seventh button, i = 6, starts
        // at 8970 and ends at 10365, still inside the window's 10560; an eighth would not fit.
        ui::placeTwips(b, 240 + i * 1455, 5880, 1395, 540);
        *buttons[i].first = b;
    }

    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Kode Jual"), txtKode);
    ui::placeLabelTwips(Label1, 240, 210);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Scan / Kode"), txtScan);
    ui::placeLabelTwips(Label2, 240, 735);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Total Bayar"), txtTotalBayar);
    Label3->setFont(sized(font, 14, true));
    ui::placeLabelTwips(Label3, 240, 5010);

    setFocusProxy(txtScan);
    // The filter sees a key before the line edit does, which is what lets Del and the arrows be
    // taken over.
    txtScan->installEventFilter(this);
    m_entry.setPayableFormat([](const QVariant& amount) { return CashText(amount); });

    connect(txtScan, &QLineEdit::returnPressed, this, &FKasir::txtScan_Return);
    // textEdited fires only for the operator's own typing, so clearing the field after a sale does
    // not search for names.
    connect(txtScan, &QLineEdit::textEdited, this, &FKasir::txtScan_Change);
    connect(CmdCariNama, &QPushButton::clicked, this, &FKasir::CmdCariNama_Click);
    connect(CmdQty, &QPushButton::clicked, this, &FKasir::CmdQty_Click);
    connect(CmdHapus, &QPushButton::clicked, this, &FKasir::CmdHapus_Click);
    connect(CmdBayar, &QPushButton::clicked, this, &FKasir::CmdBayar_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &FKasir::CmdBatal_Click);
    connect(CmdCetakUlang, &QPushButton::clicked, this, &FKasir::CmdCetakUlang_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FKasir::CmdKeluar_Click);
    // Activating a name goes the same way as Enter in the scan field; that slot finds the list
    // open and takes its current item.
    connect(lstCari, &QListWidget::itemActivated, this, &FKasir::txtScan_Return);
}

// As a child of the window the grid would otherwise go in the base class's destructor, which runs
// after the members have been destroyed.
FKasir::~FKasir()
{
    // The grid reads ADODJual until it goes; let it go before the data sources do.
    delete GRID;
    m_entry.leave();
}

// The order matters: the code is put in txtKode before takeLines reads it from there, and the
// total is asked for only after lines left earlier have been taken up.
void FKasir::Form_Load()
{
    // The code of the sale shown is held for this till until the sale is paid; lines a
    // till left unpaid come back with it.
    m_entry.proposeCode(txtKode);
    // Read once for as long as the window is open; without it no low-stock mark is looked up after
    // a sale.
    m_lowStockMarks = ReadFileExtensions(ADOBarang.database()).backOffice;
    m_entry.takeLines(txtKode->text());
    // A column with field number -1 gets its text from the function beside it; the others show the
    // field itself. In ADODJual field 1 is the goods code, 2 the quantity and 3 the line's amount,
    // and the methods below rely on these numbers.
    ui::bindGrid(
        GRID, &ADODJual,
        {{1500, QStringLiteral("Kode"), 1},
         {3900, QStringLiteral("Nama"), -1, [this](qint64 row) { return m_entry.lineName(row); }},
         {700, QStringLiteral("Qty"), 2},
         {1500, QStringLiteral("Harga"), -1, [this](qint64 row) { return m_entry.linePrice(row); }, true},
         {1700, QStringLiteral("Total"), -1, [this](qint64 row) { return CashText(ADODJual.valueAt(row, 3)); }, true}});
    m_entry.showLines(GRID);
    m_entry.takeUpLeftLines(txtTotalBayar);
    m_entry.learnLineGoods();
    txtTotalBayar->setText(m_entry.payableText());
    txtScan->setFocus();
}

// Returning true swallows the key; false lets the line edit handle it as usual.
bool FKasir::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtScan && event->type() == QEvent::KeyPress)
        return txtScan_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return ui::Form::eventFilter(watched, event);
}

// Tells whether the key was used up. Enter is not among the cases: it goes on to the field and
// comes back as returnPressed.
bool FKasir::txtScan_KeyDown(int key)
{
    switch (key) {
    case Qt::Key_F2: CmdCariNama_Click(); return true;
    case Qt::Key_F4: CmdQty_Click(); return true;
    case Qt::Key_F9: CmdCetakUlang_Click(); return true;
    case Qt::Key_F12: CmdBayar_Click(); return true;
    case Qt::Key_Delete:
        // While something is typed, Del edits it.
        if (!txtScan->text().isEmpty())
            return false;
        CmdHapus_Click();
        return true;
    case Qt::Key_Escape:
        // Esc first closes the list of names and empties the field; then it cancels the sale.
        if (lstCari->isVisible() || !txtScan->text().isEmpty()) {
            lstCari->hide();
            txtScan->clear();
            lblPesan->clear();
            return true;
        }
        CmdBatal_Click();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The arrows move in the list of names while it is open, otherwise over the lines.
        const int step = key == Qt::Key_Up ? -1 : 1;
        if (lstCari->isVisible()) {
            // With 20 names the rows run from 0 to 19, so Down on 19 stays there and Up on 0 stays
            // at the top. The list is shown only with at least one name in it, so the upper bound
            // is not below 0.
            lstCari->setCurrentRow(std::clamp(lstCari->currentRow() + step, 0, lstCari->count() - 1));
            return true;
        }
        const qint64 count = ADODJual.recordCount();
        // With no lines the upper bound would be -1, below the lower one, which std::clamp does
        // not allow.
        if (count > 0)
            ADODJual.moveTo(std::clamp<qint64>(ADODJual.position() + step, 0, count - 1));
        return true;
    }
    default: return false;
    }
}

// Decides what Enter means, in this order: an unreadable text is told, an open list gives its
// chosen goods, an empty field does nothing, and otherwise the text is tried as a code and last as
// the start of a name. The open list comes before the empty field, so a name can be picked with
// nothing typed.
void FKasir::txtScan_Return()
{
    const ScanRequest request = ReadScan(txtScan->text());
    if (!request.problem.isEmpty()) {
        ui::MsgBox(request.problem, ui::BoxStyle::InformationOk);
        txtScan->selectAll();
        txtScan->setFocus();
        return;
    }
    if (lstCari->isVisible()) {
        // The goods chosen in the list of names.
        QListWidgetItem* item = lstCari->currentItem();
        // Hiding the list keeps its items, so the item fetched just before can still be read
        // below.
        lstCari->hide();
        if (!item)
            return notFound(request.code);
        bool told = false;
        // The goods are looked up afresh by the code kept in the item, not taken from the text
        // shown. The quantity is still the one read from the scan field.
        const ui::TillGoods goods = m_entry.findGoods(item->data(Qt::UserRole).toString(), &told);
        if (goods.isValid())
            sell(goods, request.qty);
        else if (!told)
            notFound(item->data(Qt::UserRole).toString());
        return;
    }
    if (request.code.isEmpty())
        return;
    bool told = false;
    const ui::TillGoods goods = m_entry.findGoods(request.code, &told);
    if (goods.isValid())
        return sell(goods, request.qty);
    // The lookup has already told the operator what went wrong; a second message saying the goods
    // were not found would mislead.
    if (told) {
        txtScan->selectAll();
        return;
    }
    // Neither a code nor a barcode: letters are the start of a name.
    if (hasLetter(request.code)) {
        CmdCariNama_Click();
        // The list is open now and the text stays in the field; the next Enter takes the chosen
        // name.
        if (lstCari->isVisible())
            return;
    }
    notFound(request.code);
}

void FKasir::txtScan_Change()
{
    // The list of names follows what is typed while it is open, and closes when no name
    // begins so (a barcode scanned meanwhile is then sold as usual).
    if (lstCari->isVisible())
        listNames(ReadScan(txtScan->text()).code);
}

// Leaves the focus in the scan field, so typing on narrows the list through txtScan_Change while
// the arrows move within it.
void FKasir::CmdCariNama_Click()
{
    const QString start = ReadScan(txtScan->text()).code;
    if (listNames(start))
        lblPesan->setText(QStringLiteral("Pilih dengan panah atas/bawah, lalu Enter. Esc menutup daftar."));
    else
        notFound(start);
    txtScan->setFocus();
}

// Refills the list with the names beginning with start and tells whether it is open afterwards. A
// search that failed and one that found nothing both close it and give false.
bool FKasir::listNames(const QString& start)
{
    const auto found = FindGoodsByName(ADOBarang.database(), start, NamesShown);
    lstCari->clear();
    if (!found || found->isEmpty()) {
        lstCari->hide();
        return false;
    }
    for (const GoodsMatch& goods : *found) {
        // Constructed with lstCari as its parent, the item adds itself to the list, which owns it
        // and deletes it at the next clear().
        auto* item = new QListWidgetItem(
            QStringLiteral("%1    %2    %3").arg(goods.name, goods.code, CashText(goods.price)), lstCari);
        // The code is kept apart from the text shown, so a sale does not depend on how the row is
        // worded.
        item->setData(Qt::UserRole, goods.code);
    }
    // The first name is chosen at once, so Enter without an arrow key takes it.
    lstCari->setCurrentRow(0);
    lstCari->show();
    // The list lies over the grid, which starts at 1200 while the list reaches down to 4380;
    // raising it keeps the names in front.
    lstCari->raise();
    return true;
}

// Asks for a new quantity for the current line. open() returns at once, so the answer is handled
// in FQty_Accepted.
void FKasir::CmdQty_Click()
{
    txtScan->setFocus();
    // -1 stands for no current line: the source is closed, empty or moved past its end.
    const qint64 line = ADODJual.isOpen() && !ADODJual.isEmpty() && !ADODJual.isEOF() ? ADODJual.position() : -1;
    if (line < 0) {
        lblPesan->setText(QStringLiteral("Belum ada baris untuk diubah."));
        return;
    }
    m_qty = new FQty(QStringLiteral("%1 %2").arg(ADODJual.fieldText(1), m_entry.lineName(line)), ADODJual.fieldText(2),
                     this);
    // The window deletes itself once closed. Qt puts that off to the event loop, so the slot for
    // accepted can still read the quantity.
    m_qty->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_qty, &QDialog::accepted, this, &FKasir::FQty_Accepted);
    connect(m_qty, &QDialog::finished, txtScan, qOverload<>(&QWidget::setFocus));
    m_qty->open();
}

// Copies the row, the code and the new quantity first, because the change may run only after an
// approval, when the quantity window is gone.
void FKasir::FQty_Accepted()
{
    if (!m_qty)
        return;
    const qint64 line = ADODJual.position();
    const qlonglong qty = m_qty->qty();
    const QString code = ADODJual.fieldText(1);
    const auto change = [this, line, qty, code] {
        if (lineStillShows(line, code) && m_entry.changeQuantity(line, qty)) {
            lblPesan->setText(QStringLiteral("Qty %1 diubah menjadi %2.").arg(code).arg(qty));
            lblStok->setText(m_lowStockMarks ? LowStockMark(ADOBarang.database(), code) : QString());
        }
        // Outside the condition, so the total shown is also brought up to date when the change was
        // refused.
        txtTotalBayar->setText(m_entry.payableText());
        txtScan->setFocus();
    };
    // Fewer of a line is part of it taken back: the owner's, as taking a line back is.
    const QString was = ADODJual.fieldText(2);
    // New quantity less the old one: from 5 to 7 gives 2 and goes through at once, from 5 to 3
    // gives -2 and needs the owner. A difference that cannot be worked out is treated as a
    // reduction.
    const auto grown = ExactDifference(qty, ADODJual.field(2));
    if (grown && grown->toDouble() >= 0)
        return change();
    withOwner(QStringLiteral("kurangi Qty %1 %2 dari %3 menjadi %4 di %5")
                  .arg(code, m_entry.lineName(line), was)
                  .arg(qty)
                  .arg(m_entry.code()),
              change);
}

// Takes back the current line after a question and, where needed, an approval. ADOHapus is passed
// along with the removal; its source is the table of removed lines.
void FKasir::CmdHapus_Click()
{
    txtScan->setFocus();
    const qint64 line = ADODJual.isOpen() && !ADODJual.isEmpty() && !ADODJual.isEOF() ? ADODJual.position() : -1;
    if (line < 0) {
        lblPesan->setText(QStringLiteral("Belum ada baris untuk dihapus."));
        return;
    }
    const QString code = ADODJual.fieldText(1);
    // Put together while the line still exists: the message after the removal needs the name and
    // quantity too.
    const QString shown = QStringLiteral("%1 %2 (Qty %3)").arg(code, m_entry.lineName(line), ADODJual.fieldText(2));
    if (ui::MsgBox(QStringLiteral("Hapus baris %1? Stoknya dikembalikan.").arg(shown), ui::BoxStyle::QuestionYesNo)
        != ui::BoxYes)
        return;
    withOwner(QStringLiteral("hapus baris %1 dari %2").arg(shown, m_entry.code()), [this, line, code, shown] {
        if (lineStillShows(line, code) && m_entry.removeLine(line, ADOHapus))
            lblPesan->setText(QStringLiteral("Baris %1 dihapus.").arg(shown));
        txtTotalBayar->setText(m_entry.payableText());
        txtScan->setFocus();
    });
}

// Opens the payment window for a sale with at least one line and a known total. Nothing is saved
// here; that waits for FBayar_Accepted.
void FKasir::CmdBayar_Click()
{
    txtScan->setFocus();
    if (!ADODJual.isOpen() || ADODJual.isEmpty()) {
        ui::MsgBox(QStringLiteral("Belum ada barang di penjualan ini; penjualan kosong tidak bisa dibayar."),
                   ui::BoxStyle::InformationOk);
        return;
    }
    if (m_entry.payable().isNull())
        return; // the lines could not be added up: told already
    // An open list of names would otherwise take the next Enter after the payment as a choice.
    lstCari->hide();
    m_bayar = new FBayar(m_entry.payable(), this);
    m_bayar->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_bayar, &QDialog::accepted, this, &FKasir::FBayar_Accepted);
    connect(m_bayar, &QDialog::finished, txtScan, qOverload<>(&QWidget::setFocus));
    m_bayar->open();
}

void FKasir::FBayar_Accepted()
{
    if (!m_bayar)
        return;
    // Kept before startNext moves the entry on to the next sale; the messages below are about the
    // one just paid.
    const QString code = m_entry.code();
    QVariant change;
    // When saving fails the block is skipped: the code and lines stay on the screen and the
    // payment can be tried again.
    if (m_entry.savePaid(m_bayar->tendered(), &change)) {
        // The sale is saved before anything is printed: a printer that fails loses nothing.
        printReceiptAfterPayment(this, code, [this, code](const QString& why) { FKasir_ReceiptFailed(code, why); });
        m_entry.startNext(txtKode);
        txtScan->clear();
        lblPesan->setText(QStringLiteral("%1 dibayar. Kembali %2").arg(code, CashText(change)));
    }
    // Reached either way: it shows the new sale's total after a payment, or the unchanged sale's
    // after a failed save.
    txtTotalBayar->setText(m_entry.payableText());
    txtScan->setFocus();
}

// Drops the whole open sale. With no lines there is nothing to take back, so Esc on an empty sale
// does nothing and asks nothing.
void FKasir::CmdBatal_Click()
{
    txtScan->setFocus();
    if (!ADODJual.isOpen() || ADODJual.isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("Batalkan penjualan %1? Semua barisnya dihapus dan stoknya dikembalikan.")
                       .arg(m_entry.code()),
                   ui::BoxStyle::QuestionYesNo)
        != ui::BoxYes)
        return;
    withOwner(QStringLiteral("batalkan penjualan %1 (Total Bayar %2)").arg(m_entry.code(), m_entry.payableText()),
              [this] {
                  // The same code stays held for the next customer: nothing was saved under it.
                  if (m_entry.cancelLines(ADOHapus))
                      lblPesan->setText(QStringLiteral("Penjualan %1 dibatalkan.").arg(m_entry.code()));
                  txtTotalBayar->setText(m_entry.payableText());
                  txtScan->setFocus();
              });
}

void FKasir::CmdCetakUlang_Click()
{
    ui::Windows::show<FCetakUlang>();
}

// Closing does not cancel the open sale: its lines are left as they are and Form_Load takes them
// up again.
void FKasir::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

// The last step for goods from a scan, a typed code or the list of names. A successful line
// empties the field for the next scan and shows, say, 3 pieces as "3 x" and the price.
void FKasir::sell(const ui::TillGoods& goods, qlonglong qty)
{
    if (m_entry.addGoods(goods, qty)) {
        txtScan->clear();
        lblPesan->setText(
            QStringLiteral("%1 %2  %3 x %4").arg(goods.code, goods.name).arg(qty).arg(CashText(goods.price)));
        lblStok->setText(m_lowStockMarks ? LowStockMark(ADOBarang.database(), goods.code) : QString());
    } else {
        // The refused text stays but is selected, so the next scan replaces it instead of being
        // added to its end.
        txtScan->selectAll();
    }
    txtTotalBayar->setText(m_entry.payableText());
    txtScan->setFocus();
}

// Told in the label with a beep, not in a message box, so the next scan is not held up by a window
// waiting for an answer.
void FKasir::FKasir_ReceiptFailed(const QString& code, const QString& why)
{
    // The sale is saved whatever the printer did; the cashier goes on with the next customer.
    lblPesan->setText(
        QStringLiteral("Struk %1 tidak tercetak: %2 Penjualan tersimpan; F9 cetak ulang.").arg(code, why));
    QApplication::beep();
}

// Runs act at once for someone who may act as owner; otherwise the approval window keeps it until
// an owner agrees. Callers must put all that follows the change inside act, since this method may
// return before it has run.
void FKasir::withOwner(const QString& what, std::function<void()> act)
{
    if (MayActAsOwner())
        return act();
    lblPesan->setText(QStringLiteral("Perlu persetujuan pemilik: %1").arg(what));
    auto* window = ui::FPersetujuan::request(what, this, [this, what, act = std::move(act)](const QString& owner) {
        // Cleared before act runs, because act writes its own message to the same label.
        lblPesan->clear();
        // Held in a local until act has returned, so the changes are made while the approval is in
        // force.
        const OwnerApproval approved(owner, what);
        act();
    });
    // On a refusal act is dropped unrun; the message replaces the request still standing in the
    // label.
    connect(window, &QDialog::rejected, this, [this] {
        lblPesan->setText(QStringLiteral("Tidak jadi: tanpa persetujuan pemilik tidak ada yang diubah."));
        txtScan->setFocus();
    });
}

// Row numbers shift when lines go: if row 0 is removed while an approval is awaited, row 2 shows
// what was row 3. The goods code at the row is therefore compared with the one asked about, and
// the source is moved there before the change. The caller changes nothing on false.
bool FKasir::lineStillShows(qint64 line, const QString& goodsCode)
{
    if (line >= 0 && line < ADODJual.recordCount() && valueText(ADODJual.valueAt(line, 1)) == goodsCode
        && ADODJual.moveTo(line))
        return true;
    lblPesan->setText(
        QStringLiteral("Baris %1 tidak ada lagi di penjualan ini; tidak ada yang diubah.").arg(goodsCode));
    return false;
}

// Leaves the unknown text selected, so the next scan overwrites it, and beeps for a cashier who is
// not watching the screen.
void FKasir::notFound(const QString& scanned)
{
    lblPesan->setText(QStringLiteral("Barang tidak ditemukan: %1").arg(scanned));
    QApplication::beep();
    txtScan->selectAll();
    txtScan->setFocus();
}

} // namespace dorva
