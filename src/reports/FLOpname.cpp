/*
 * Lists the stock count adjustments between two typed days in a read-only grid, with their number
 * and total value below it. Opening the window only fills the two day boxes with the month so far.
 * The button, or Enter in the second box, checks both days, reads the report from the shop
 * database and refills the grid. A refused range or a reading that gives no report leaves the
 * earlier rows and total as they were.
 */
#include "reports/FLOpname.h"

#include "common/Cash.h"
#include "common/Clock.h"
#include "database/ShopDatabase.h"
#include "entry/StockCount.h"
#include "records/DataSource.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <iterator>

namespace dorva {

namespace {

// A day typed as yyyy-mm-dd; empty when it is none.
QString dayTyped(const QString& text)
{
    // A text that does not fit the pattern, or is no real day, such as 2024-02-30, gives an
    // invalid date and so an empty string. A good one is written back year first and at fixed
    // width, which lets CmdTampil_Click compare two days as plain text.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

FLOpname::FLOpname(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FLOpname"));
    setWindowTitle(QStringLiteral("Laporan Stok Opname"));
    ui::setClientTwips(this, 10575, 6135);

    TxtDari = ui::makeTextBox(this, "TxtDari");
    ui::placeTwips(TxtDari, 1440, 240, 1335, 285);
    TxtSampai = ui::makeTextBox(this, "TxtSampai");
    ui::placeTwips(TxtSampai, 3900, 240, 1335, 285);
    CmdTampil = ui::makeButton(this, "CmdTampil", QStringLiteral("Tampilkan"));
    ui::placeTwips(CmdTampil, 5400, 210, 1215, 345);
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Dari Tanggal"), TxtDari);
    ui::placeLabelTwips(Label1, 240, 240);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Sampai"), TxtSampai);
    ui::placeLabelTwips(Label2, 3060, 240);

    GrdLaporan = new QTableWidget(0, 10, this);
    GrdLaporan->setObjectName(QStringLiteral("GrdLaporan"));
    GrdLaporan->setHorizontalHeaderLabels(
        {QStringLiteral("Waktu"), QStringLiteral("Kode"), QStringLiteral("Nama Barang"), QStringLiteral("Tercatat"),
         QStringLiteral("Dihitung"), QStringLiteral("Selisih"), QStringLiteral("Alasan"), QStringLiteral("Harga"),
         QStringLiteral("Nilai"), QStringLiteral("Operator")});
    // The goods' name takes the width the other columns leave.
    GrdLaporan->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    GrdLaporan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::placeTwips(GrdLaporan, 240, 720, 10095, 4575);
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    ui::placeTwips(LblTotal, 240, 5460, 6975, 375);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 9120, 5460, 1215, 375);

    // setTabOrder joins two widgets at a time, so the chain is built link by link: i = 1 joins
    // TxtDari to TxtSampai, i = 4 the grid to CmdKeluar.
    QWidget* const order[] = {TxtDari, TxtSampai, CmdTampil, GrdLaporan, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtDari);

    connect(CmdTampil, &QPushButton::clicked, this, &FLOpname::CmdTampil_Click);
    connect(TxtSampai, &QLineEdit::returnPressed, this, &FLOpname::CmdTampil_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FLOpname::CmdKeluar_Click);
}

void FLOpname::Form_Load()
{
    // This month so far.
    const QDate today = CurrentDateTime().date();
    // Opened on 2024-03-05, the boxes read 2024-03-01 and 2024-03-05. Both come from one reading
    // of the clock, so they cannot fall in different months around midnight.
    TxtDari->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
    TxtSampai->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    TxtDari->setFocus();
}

void FLOpname::CmdTampil_Click()
{
    const QString first = dayTyped(TxtDari->text());
    const QString last = dayTyped(TxtSampai->text());
    // The text comparison follows the calendar because of the form dayTyped gives. Equal days pass
    // and report a single day. The focus goes to TxtDari only when that box is unreadable; a
    // reversed range sends it to TxtSampai.
    if (first.isEmpty() || last.isEmpty() || first > last) {
        ui::MsgBox(QStringLiteral("Tulis tanggalnya sebagai tahun-bulan-hari, misalnya 2024-03-05, dan Dari Tanggal "
                                  "tidak sesudah Sampai."),
                   ui::BoxStyle::InformationOk);
        (first.isEmpty() ? TxtDari : TxtSampai)->setFocus();
        return;
    }
    const auto report = ReadCountReport(ShopDatabase::program(), first, last);
    if (!report)
        return;
    // Going down to no rows first deletes the items of the earlier reading, which the grid owns;
    // the second call makes empty rows for the new ones.
    GrdLaporan->setRowCount(0);
    GrdLaporan->setRowCount(int(report->adjustments.size()));
    for (int row = 0; row < report->adjustments.size(); ++row) {
        const Adjustment& a = report->adjustments[row];
        // The place in this list is the column, so the order must stay that of the ten headings
        // set in the constructor. A null value shows as "?" and not as an amount.
        const QStringList texts = {a.when,
                                   a.code,
                                   a.name,
                                   valueText(a.shown),
                                   valueText(a.counted),
                                   valueText(a.difference),
                                   a.reason,
                                   CashText(a.price),
                                   a.value.isNull() ? QStringLiteral("?") : CashText(a.value),
                                   a.user};
        for (int c = 0; c < texts.size(); ++c)
            GrdLaporan->setItem(row, c, new QTableWidgetItem(texts[c]));
    }
    LblTotal->setText(QStringLiteral("%1 penyesuaian, nilai Rp %2")
                          .arg(report->adjustments.size())
                          .arg(report->total.isNull() ? QStringLiteral("?") : CashText(report->total)));
}

void FLOpname::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
