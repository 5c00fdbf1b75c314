#include "ui/LineEntry.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "database/Database.h"
#include "database/Schema.h"
#include "entry/CodeHold.h"
#include "entry/Earnings.h"
#include "entry/Entry.h"
#include "records/DataSource.h"
#include "records/DataSourceListModel.h"
#include "ui/Bindings.h"
#include "ui/MessageBox.h"
#include "ui/RecordWindowView.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <functional>

namespace dorva::ui {

namespace {

// Reads the goods list again at a key or a click on the pick list, while it could not be read.
class ReadAgainOnTouch final : public QObject {
public:
    ReadAgainOnTouch(QComboBox* picker, std::function<void()> read)
        : QObject(picker)
        , m_read(std::move(read))
    {
        picker->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            m_read();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_read;
};

} // namespace

LineEntry::LineEntry(LineEntryKind kind, DataSource& goods, DataSource& headers, DataSource& lines,
                     DataSource& goodsList)
    : m_kind(std::move(kind))
    , m_goods(goods)
    , m_headers(headers)
    , m_lines(lines)
    , m_goodsList(goodsList)
{
    m_goods.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Barang)));
    m_goodsList.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::Barang)));
    m_headers.setRecordSource(RecordSource::wholeTable(m_kind.header));
    m_lines.setRecordSource(RecordSource::wholeTable(m_kind.lines));
}

void LineEntry::loadGoods(QComboBox* picker)
{
    if (m_goods.refresh())
        m_goodsList.refresh();
    picker->setModel(new DataSourceListModel(&m_goodsList, 0, picker));
    followRecordWindow(picker);
    picker->setCurrentIndex(-1);
    new ReadAgainOnTouch(picker, [this, picker] { listGoods(picker); });
}

void LineEntry::listGoods(QComboBox* picker)
{
    if (m_goodsList.isOpen())
        return;
    m_goodsList.refresh();
    picker->setCurrentIndex(-1);
}

void LineEntry::proposeCode(QLineEdit* codeBox)
{
    const ProposedCode proposed = ProposeHeldCode(m_headers, m_kind.scheme, m_kind.header);
    m_code = proposed.code;
    codeBox->setText(proposed.code);
    if (!proposed.problem.isEmpty())
        MsgBox(proposed.problem, BoxStyle::CriticalOk);
}

void LineEntry::takeLines(const QString& code)
{
    m_code = code;
    // The code is a bound value.
    m_lines.setRecordSource(RecordSource::where(m_kind.lines, m_kind.lineCode, code));
    // Looked at once, as the window opens, never inside a line's transaction.
    if (!m_keepsCosts)
        m_keepsCosts = KeepsCosts(m_lines);
}

void LineEntry::showLines(QTableView* grid)
{
    m_grid = grid;
    m_lines.refresh();
    refreshGrid(m_grid);
}

void LineEntry::takeUpLeftLines(QLineEdit* payableBox)
{
    m_payableBox = payableBox;
    if (!m_lines.isEmpty()) {
        m_payable = linesTotal().value_or(QVariant());
        m_lines.moveFirst();
        m_payableBox->setText(payableText());
    }
}

std::optional<QVariant> LineEntry::linesTotal()
{
    return ExactColumnTotal(m_lines, m_kind.lineAmount, m_kind.header.toLower(), m_code);
}

QString LineEntry::payableText() const
{
    if (m_payable.isNull())
        return QString();
    return m_payableFormat ? m_payableFormat(m_payable) : NumberToText(m_payable.toDouble());
}

bool LineEntry::goodsChosen(QComboBox* picker, const RecordKey& chosen) const
{
    // Without a chosen goods code the line would bear an empty code and the stock would move
    // on whatever goods the cursor last stood on.
    if (picker->currentIndex() < 0) {
        MsgBox(QStringLiteral("Pilih Kode Barang terlebih dahulu"), BoxStyle::InformationOk);
        picker->setFocus();
        return false;
    }
    if (!chosen.isValid()) {
        MsgBox(QStringLiteral("Data barang %1 belum terbaca dari file. Pilih lagi Kode Barang.")
                   .arg(picker->currentText()),
               BoxStyle::InformationOk);
        picker->setFocus();
        return false;
    }
    return true;
}

std::optional<QVariant> LineEntry::payableWith(const std::optional<QVariant>& amount, const QString& goodsCode) const
{
    auto total = amount ? ExactSum(m_payable, *amount) : std::nullopt;
    if (!total)
        MsgBox(QStringLiteral("Jumlah untuk barang %1 terlalu besar untuk dihitung dengan tepat. Baris tidak "
                              "disimpan.")
                   .arg(goodsCode),
               BoxStyle::CriticalOk);
    return total;
}

bool LineEntry::addLine(const QVariantList& line, const RecordKey& goods, const QVariant& qty, const QVariant& payable)
{
    const auto db = Database::ifOpen(m_lines.database().absolutePath());
    const qint64 savedLateBefore = db ? db->writesFoundSavedLate() : 0;
    bool ok = false;
    QString refused;
    {
        // The line and its stock movement are written together or not at all; the stock
        // changes in the file itself, so what other tills did meanwhile is kept. On a failure
        // the data source has told the operator; the transaction undoes the rest and the entry
        // stays as it was, ready to try again.
        WriteTransaction tx(m_lines);
        if (tx.isActive()) {
            // Only under a code this till holds now, and never under an entry already saved,
            // whoever saved it.
            refused = writeRefused(QStringLiteral("Baris tidak disimpan"));
            if (refused.isEmpty()) {
                m_lines.addNew();
                for (int i = 0; i < line.size(); ++i)
                    m_lines.setField(i, line[i]);
                // The stock is column 3 of the goods.
                const auto moveStock = [&] {
                    return m_kind.stock == StockMove::Out ? m_goods.subtractFromField(goods, 3, qty)
                                                          : m_goods.addToField(goods, 3, qty);
                };
                // The goods' code is column 1 of the lines; a purchase line's amount its last.
                const bool costed = m_kind.stock == StockMove::Out
                    ? moveCost(line.value(1).toString(), qty)
                    : moveCost(line.value(1).toString(), qty, line.value(m_kind.lineAmount));
                ok = m_lines.update() && moveStock() && costed && tx.commit();
                if (!ok && m_lines.hasPending())
                    m_lines.cancelPending();
            }
        }
    }
    refreshGrid(m_grid);
    if (!refused.isEmpty())
        MsgBox(refused, BoxStyle::CriticalOk);
    if (!ok && db && db->writesFoundSavedLate() != savedLateBefore) {
        // The line pressed before, whose saving the server could not confirm then, was saved
        // after all: the window shows the entry's lines as the database holds them, and the
        // line is cleared, so that it is not added twice.
        m_lines.refresh();
        refreshGrid(m_grid);
        if (const auto stored = linesTotal())
            m_payable = *stored;
        return true;
    }
    if (!ok)
        return false;
    m_payable = payable;
    return true;
}

bool LineEntry::moveCost(const QString& goodsCode, const QVariant& qty, const QVariant& amount)
{
    if (!m_keepsCosts.value_or(false))
        return true;
    if (m_kind.stock == StockMove::In)
        return AddPurchaseCost(m_lines, goodsCode, qty, amount);
    const auto back = ExactDifference(qlonglong(0), qty);
    if (back && back->toDouble() > 0)
        return GiveBackSaleCost(m_lines, m_code, goodsCode, *back);
    return TakeSaleCost(m_lines, m_code, goodsCode, qty);
}

QString LineEntry::writeRefused(const QString& notWritten)
{
    QString refused = CheckHeldCode(m_headers, m_kind.header, m_code, notWritten);
    // In the database itself, as the write sees it: one statement, not a fresh read of all the
    // entries. A failed look has been told, and the write it belongs to is not made.
    if (refused.isEmpty()) {
        if (m_headers.databaseHolds(0, m_code).value_or(false))
            refused = QStringLiteral("%1 %2 sudah disimpan. %4; tutup jendela ini dan buka lagi untuk %3 baru.")
                          .arg(m_kind.header, m_code, m_kind.header.toLower(), notWritten);
    }
    return refused;
}

bool LineEntry::save()
{
    if (MsgBox(QStringLiteral("Yakin untuk menyimpan"), BoxStyle::YesNo) != BoxYes)
        return false;
    return saveHeader(std::nullopt, nullptr);
}

bool LineEntry::saveHeader(const std::optional<QVariant>& tendered, QVariant* change)
{
    bool ok = false;
    QString refused;
    std::optional<QVariant> inFile;
    {
        // The amount payable written is the one shown, and only while it is the sum of the
        // lines the file holds for this entry, read in the same transaction that writes the
        // entry: the two always agree, and no line this window did not show is paid for unseen.
        WriteTransaction tx(m_headers);
        if (tx.isActive()) {
            refused = CheckHeldCode(m_headers, m_kind.header, m_code,
                                    QStringLiteral("%1 %2 tidak disimpan").arg(m_kind.header, m_code).simplified());
            std::optional<QVariant> total;
            if (refused.isEmpty()) {
                m_lines.refresh();
                total = linesTotal();
            }
            // At the till: what was handed over, and the change worked out from the lines as
            // the file holds them, into the columns of those names.
            std::optional<QVariant> changeDue;
            int tenderedColumn = -1, changeColumn = -1;
            if (total && tendered) {
                tenderedColumn = FindColumn(m_headers, QLatin1String(schema::SaleTendered), 2);
                changeColumn = FindColumn(m_headers, QLatin1String(schema::SaleChange), 2);
                changeDue = ExactDifference(*tendered, *total);
                if (m_lines.recordCount() == 0)
                    refused =
                        QStringLiteral("%1 %2 belum punya baris: tidak ada yang dibayar.").arg(m_kind.header, m_code);
                else if (tenderedColumn < 0 || changeColumn < 0)
                    refused = QStringLiteral("Tabel %1 tidak punya kolom %2 dan %3; %4 %5 tidak disimpan.")
                                  .arg(m_kind.header, QLatin1String(schema::SaleTendered),
                                       QLatin1String(schema::SaleChange), m_kind.header.toLower(), m_code);
                else if (SameAmount(*total, m_payable) && (!changeDue || changeDue->toDouble() < 0))
                    refused = QStringLiteral("Uang yang dibayar kurang dari total bayar.");
                if (!refused.isEmpty())
                    total.reset();
            }
            if (total && !SameAmount(*total, m_payable)) {
                inFile = total;
            } else if (total) {
                m_headers.addNew();
                m_headers.setField(0, m_code);
                m_headers.setField(1, *total);
                // When and by whom, where the file keeps it; a four-table file gets the row only.
                SetStamp(m_headers, FindStampColumns(m_headers, m_kind.savedAt, QLatin1String(schema::SavedBy)));
                if (tendered) {
                    m_headers.setField(tenderedColumn, *tendered);
                    m_headers.setField(changeColumn, *changeDue);
                    if (change)
                        *change = *changeDue;
                }
                // Told already when it fails (another copy may have saved this code first);
                // the entry stays open with its lines.
                ok = m_headers.update() && tx.commit();
                if (!ok)
                    m_headers.cancelPending();
            }
        }
    }
    if (!ok) {
        refreshGrid(m_grid);
        if (!refused.isEmpty())
            MsgBox(refused, BoxStyle::CriticalOk);
        if (inFile)
            showLinesInFile(*inFile);
        return false;
    }
    CodeHolds::instance().release(m_headers.database(), m_kind.header, m_code);
    return true;
}

void LineEntry::showLinesInFile(const QVariant& total)
{
    MsgBox(
        QStringLiteral("%1 %2 tidak disimpan: baris-barisnya di file berjumlah %3, sedangkan %4 yang tampil %5. Ada "
                       "baris yang ditulis bukan dari jendela ini (kasir lain atau salinan program yang lebih lama). "
                       "Baris dan %4 kini tampil seperti di file; periksa dulu, lalu tekan Simpan lagi bila benar.")
            .arg(m_kind.header, m_code, NumberToText(total.toDouble()), m_kind.payableCaption,
                 NumberToText(m_payable.toDouble())),
        BoxStyle::CriticalOk);
    m_payable = total;
    if (m_payableBox)
        m_payableBox->setText(payableText());
}

void LineEntry::leave()
{
    if (!m_code.isEmpty() && m_lines.isOpen() && m_lines.isEmpty())
        CodeHolds::instance().release(m_headers.database(), m_kind.header, m_code);
}

void clearLine(QComboBox* picker, std::initializer_list<QLineEdit*> boxes)
{
    picker->setCurrentIndex(-1);
    for (QLineEdit* box : boxes)
        box->setText(QString());
}

} // namespace dorva::ui
