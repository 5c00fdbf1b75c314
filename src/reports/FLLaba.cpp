#include "reports/FLLaba.h"

#include "common/Cash.h"
#include "common/Clock.h"
#include "database/ShopDatabase.h"
#include "engine/Failure.h"
#include "entry/Earnings.h"
#include "records/DataSource.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace dorva {

struct FLLaba::Reading {
    QDate first, last;
    std::optional<Earnings> earnings; // with the goods the grid shows
    qsizetype goodsSold = 0; // how many goods sold, shown or not
    QString error; // why there is none, or a failure the reading ran into
};

namespace {

// Readings begun and not ended yet, of every window of this kind.
std::atomic<int> g_underWay{0};

// The most goods the grid shows.
constexpr int ShownGoods = 1000;

QDate dayTyped(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

// A day kept as "2024-03-05" as the shop writes it, 05/03/2024; another text as it stands. A
// year of days is written here without a parser of dates, which takes its time for each.
QString shownDay(const QString& kept)
{
    const auto number = [&](int from, int n) {
        bool ok = false;
        const int v = QStringView(kept).mid(from, n).toInt(&ok);
        return ok ? v : -1;
    };
    if (kept.size() != 10 || kept[4] != u'-' || kept[7] != u'-'
        || !QDate(number(0, 4), number(5, 2), number(8, 2)).isValid())
        return kept;
    return kept.mid(8, 2) + u'/' + kept.mid(5, 2) + u'/' + kept.left(4);
}

QString money(const QVariant& amount)
{
    return amount.isNull() ? QStringLiteral("?") : CashText(amount);
}

// The figures of a line after its first columns, as the grids and the total show them.
QStringList figures(const EarningsLine& line)
{
    return {money(line.sales), money(line.returns), money(line.cost), money(line.profit),
            line.unknownLines > 0 ? QString::number(line.unknownLines) : QString()};
}

// The names' column takes the room left; the others as wide as their heading or their figures.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& captions, int stretched,
                   const QList<int>& leastTwips)
{
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(captions);
    ui::fitColumns(g, stretched, leastTwips);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The goods' rows put into their grid at one pass of the event loop: a thousand at once would
// hold the window up.
constexpr int RowsAPass = 100;

// Rows from..to of the grid: the first columns name the day or the goods; from firstNumber on
// they are figures, written from the right.
void fill(QTableWidget* g, const QList<QStringList>& rows, int firstNumber, int from, int to)
{
    for (int row = from; row < to; ++row)
        for (int c = 0; c < rows[row].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[row][c]);
            if (c >= firstNumber)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(row, c, item);
        }
}

void fill(QTableWidget* g, const QList<QStringList>& rows, int firstNumber)
{
    g->setRowCount(0);
    g->setRowCount(int(rows.size()));
    fill(g, rows, firstNumber, 0, int(rows.size()));
}

} // namespace

FLLaba::FLLaba(QWidget* parent)
    : ui::Form(true, parent)
{
    setObjectName(QStringLiteral("FLLaba"));
    setWindowTitle(QStringLiteral("Laporan Laba Kotor"));
    ui::setClientTwips(this, 12375, 7935);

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

    const QStringList numbers = {QStringLiteral("Penjualan"), QStringLiteral("Retur"), QStringLiteral("Pokok"),
                                 QStringLiteral("Laba Kotor"), QStringLiteral("Tanpa Pokok")};
    GrdHarian =
        grid(this, "GrdHarian", QStringList{QStringLiteral("Tanggal")} + numbers, 0, {1300, 1500, 1300, 1500, 1500});
    ui::placeTwips(GrdHarian, 240, 960, 11895, 2655);
    GrdBarang =
        grid(this, "GrdBarang",
             QStringList{QStringLiteral("Kode"), QStringLiteral("Nama Barang"), QStringLiteral("Qty")} + numbers, 1,
             {1500, 0, 700, 1500, 1300, 1500, 1500});
    ui::placeTwips(GrdBarang, 240, 4080, 11895, 2895);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Per Hari"), GrdHarian);
    ui::placeLabelTwips(Label3, 240, 720);
    Label4 = ui::makeLabel(this, "Label4", QStringLiteral("Per Barang"), GrdBarang);
    ui::placeLabelTwips(Label4, 240, 3840);
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    LblTotal->setWordWrap(true);
    ui::placeTwips(LblTotal, 240, 7035, 10455, 780);
    CmdKeluar = ui::makeButton(this, "CmdKeluar", QStringLiteral("Keluar"));
    ui::placeTwips(CmdKeluar, 10920, 7260, 1215, 375);

    QWidget* const order[] = {TxtDari, TxtSampai, CmdTampil, GrdHarian, GrdBarang, CmdKeluar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFocusProxy(TxtDari);

    connect(CmdTampil, &QPushButton::clicked, this, &FLLaba::CmdTampil_Click);
    connect(TxtSampai, &QLineEdit::returnPressed, this, &FLLaba::CmdTampil_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, &FLLaba::CmdKeluar_Click);
}

int FLLaba::readingsUnderWay()
{
    return g_underWay.load();
}

FLLaba::~FLLaba()
{
    if (!m_thread)
        return;
    // A year of sums may take many seconds: the window goes at once and the reading ends on
    // its own, with its own connection, its findings dropped. The program waits for it only
    // as it ends (here, when the window goes with the program).
    QThread* const thread = m_thread;
    if (!ui::Windows::mdiArea()) {
        // The program is ending: nothing may still read the shop's database after it.
        thread->wait();
        delete thread;
        return;
    }
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    if (thread->isFinished())
        thread->deleteLater();
}

void FLLaba::Form_Load()
{
    // This month so far.
    const QDate today = CurrentDateTime().date();
    TxtDari->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
    TxtSampai->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    TxtDari->setFocus();
}

void FLLaba::CmdTampil_Click()
{
    const QDate first = dayTyped(TxtDari->text());
    const QDate last = dayTyped(TxtSampai->text());
    if (!first.isValid() || !last.isValid() || first > last) {
        ui::MsgBox(QStringLiteral("Tulis tanggalnya sebagai tahun-bulan-hari, misalnya 2024-03-05, dan Dari Tanggal "
                                  "tidak sesudah Sampai."),
                   ui::BoxStyle::InformationOk);
        (first.isValid() ? TxtSampai : TxtDari)->setFocus();
        return;
    }
    if (m_thread)
        return;
    CmdTampil->setEnabled(false);
    LblTotal->setText(
        QStringLiteral("Menghitung laba kotor %1 sampai %2 ...")
            .arg(first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy"))));
    read(first, last, EarningsPart::DaysFirst);
}

void FLLaba::read(const QDate& first, const QDate& last, EarningsPart part)
{
    // A year of a large shop's sales takes seconds to sum: the database does it on a thread of
    // its own, with a connection of its own, and the window stays in the owner's hand. Where
    // the database keeps each day's figures the days come at once, and the goods after them.
    auto reading = std::make_shared<Reading>();
    reading->first = first;
    reading->last = last;
    m_reading = reading;
    m_thread = QThread::create([reading, shop = ShopDatabase::program(), part] {
        // A failure found here is shown by the window, never from this thread.
        {
            FailureCapture failures;
            reading->earnings = ReadEarnings(shop, reading->first, reading->last, &reading->error, part, ShownGoods);
            // The goods beyond those the grid shows are let go here: a year of a large shop's
            // goods takes the window's thread long to free.
            if (reading->earnings) {
                QList<EarningsLine>& goods = reading->earnings->goods;
                reading->goodsSold = goods.size();
                if (goods.size() > ShownGoods) {
                    goods.resize(ShownGoods);
                    goods.squeeze();
                }
            }
            if (reading->error.isEmpty())
                reading->error = failures.text();
        }
        --g_underWay;
    });
    ++g_underWay;
    connect(m_thread, &QThread::finished, this, &FLLaba::Reading_Finished, Qt::QueuedConnection);
    m_thread->start();
}

void FLLaba::Reading_Finished()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    const std::shared_ptr<Reading> reading = std::move(m_reading);
    const bool goodsLeft = reading && reading->earnings && reading->earnings->goodsLeft;
    CmdTampil->setEnabled(!goodsLeft);
    if (!reading)
        return;
    const auto& earnings = reading->earnings;
    if (!earnings) {
        LblTotal->clear();
        if (!reading->error.isEmpty())
            ui::MsgBox(reading->error, ui::BoxStyle::InformationOk);
        return;
    }
    QList<QStringList> days, goods;
    for (const EarningsLine& d : earnings->days) {
        days << (QStringList{shownDay(d.label)} + figures(d));
    }
    // The best selling goods; a grid of every goods of a month of a large shop would hold the
    // window up, and the totals count them all anyway.
    for (const EarningsLine& g : earnings->goods)
        goods << (QStringList{g.label, g.name, valueText(g.qty)} + figures(g));
    fill(GrdHarian, days, 1);
    // The goods' grid fills over the next passes of the event loop; "Tampilkan" comes back
    // once it is full.
    GrdBarang->setRowCount(0);
    GrdBarang->setRowCount(int(goods.size()));
    m_goodsRows = goods;
    m_goodsShown = 0;
    if (!goods.isEmpty()) {
        CmdTampil->setEnabled(false);
        QTimer::singleShot(0, this, &FLLaba::GoodsRows_Timer);
    }
    const EarningsLine& t = earnings->total;
    QString text = QStringLiteral("Penjualan Rp %1, retur Rp %2, pokok Rp %3, laba kotor Rp %4")
                       .arg(money(t.sales), money(t.returns), money(t.cost), money(t.profit));
    if (t.unknownLines > 0)
        text += QStringLiteral(". Pokok %1 baris penjualan atau retur belum diketahui (terjual sebelum harga pokok "
                               "dicatat, atau barangnya belum pernah dibeli): pokok dan laba kotornya tidak dihitung.")
                    .arg(t.unknownLines);
    if (goodsLeft) {
        // The goods are summed next, the figures above standing meanwhile.
        text += QStringLiteral(". Per Barang sedang dihitung ...");
        read(reading->first, reading->last, EarningsPart::Whole);
    } else if (reading->goodsSold > ShownGoods)
        text += QStringLiteral(". Per Barang menampilkan %1 barang dengan penjualan terbesar dari %2.")
                    .arg(CashText(qlonglong(ShownGoods)), CashText(qlonglong(reading->goodsSold)));
    LblTotal->setText(text);
}

void FLLaba::GoodsRows_Timer()
{
    const int to = std::min(int(m_goodsRows.size()), m_goodsShown + RowsAPass);
    fill(GrdBarang, m_goodsRows, 2, m_goodsShown, to);
    m_goodsShown = to;
    if (m_goodsShown < m_goodsRows.size()) {
        QTimer::singleShot(0, this, &FLLaba::GoodsRows_Timer);
        return;
    }
    m_goodsRows.clear();
    CmdTampil->setEnabled(!m_thread);
}

void FLLaba::CmdKeluar_Click()
{
    ui::Windows::unloadForm(this);
}

} // namespace dorva
