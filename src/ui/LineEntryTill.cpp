// The till's part of the entry core: goods found by code or barcode, one line per goods on
// the sale, a line's quantity changed, lines taken back with their stock, the sale paid in
// cash. Every write is one transaction, under the code this till holds and never under a
// sale saved meanwhile; the amount payable is always the sum of the lines.

#include "ui/LineEntry.h"

#include "common/Amounts.h"
#include "common/Conversions.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Schema.h"
#include "engine/Failure.h"
#include "entry/Entry.h"
#include "entry/Login.h"
#include "entry/Till.h"
#include "records/DataSource.h"
#include "ui/Bindings.h"
#include "ui/MessageBox.h"

#include <QLineEdit>

#include <algorithm>

namespace dorva::ui {

namespace {

// The columns of a sale line.
constexpr int LineGoods = 1;
constexpr int LineQty = 2;
constexpr int LineAmount = 3;
// The goods' stock column.
constexpr int Stock = 3;

// A sale's line as the record of what happened keeps it: its columns by name.
QString lineValues(DataSource& lines, const QVariantList& values)
{
    QStringList columns;
    for (int i = 0; i < values.size(); ++i)
        columns << lines.columnName(i);
    return RecordValues(columns, values);
}

qint64 savedLate(const DataSource& lines)
{
    const auto db = Database::ifOpen(lines.database().absolutePath());
    return db ? db->writesFoundSavedLate() : 0;
}

} // namespace

TillGoods LineEntry::findGoods(const QString& codeOrBarcode, bool* told)
{
    const quint64 failuresBefore = failuresReported();
    *told = false;
    TillGoods found;
    // Read afresh: goods added or changed since the last scan are found as they are now.
    if (!m_goods.refresh()) {
        *told = true;
        return found;
    }
    bool there = m_goods.findFirst(0, codeOrBarcode, Comparison::Exact);
    if (!there && failuresReported() == failuresBefore) {
        const auto code = FindGoodsCodeByBarcode(m_goods.database(), codeOrBarcode);
        if (code && !code->isEmpty())
            there = m_goods.findFirst(0, *code, Comparison::Exact);
    }
    if (failuresReported() != failuresBefore) {
        *told = true;
        return found;
    }
    if (!there)
        return found;
    const auto price = ExactNumber(m_goods.field(2));
    if (!price) {
        MsgBox(QStringLiteral("Harga barang %1 (\"%2\") bukan angka. Perbaiki dulu di Master Barang.")
                   .arg(m_goods.fieldText(0), m_goods.fieldText(2)),
               BoxStyle::InformationOk);
        *told = true;
        return found;
    }
    found.key = m_goods.currentKey({0, 1, 2});
    found.code = m_goods.fieldText(0);
    found.name = m_goods.fieldText(1);
    found.price = *price;
    m_goodsShown.insert(found.code, {found.name, found.price});
    return found;
}

qint64 LineEntry::lineOf(const QString& goodsCode)
{
    const qint64 n = m_lines.recordCount();
    for (qint64 i = 0; i < n; ++i)
        if (valueText(m_lines.valueAt(i, LineGoods)) == goodsCode)
            return i;
    return -1;
}

TillGoods LineEntry::goodsOfLine(const QString& code, QString* problem)
{
    TillGoods found;
    const quint64 failuresBefore = failuresReported();
    if (m_goods.refresh() && m_goods.findFirst(0, code, Comparison::Exact)) {
        found.key = m_goods.currentKey({0});
        found.code = code;
        found.name = m_goods.fieldText(1);
        found.price = ExactNumber(m_goods.field(2)).value_or(QVariant());
    } else if (failuresReported() == failuresBefore) {
        *problem = QStringLiteral("Barang %1 tidak ada lagi di Master Barang, jadi stoknya tidak bisa dikembalikan. "
                                  "Baris tidak diubah.")
                       .arg(code);
    }
    return found;
}

void LineEntry::afterTillWrite(bool ok, qint64 savedLateBefore)
{
    // A line taken back leaves the lines' view before the transaction ends: after a failure
    // the lines are read again as the file holds them. So are they when a write the server
    // could not confirm earlier turned out saved after all.
    if (!ok || savedLate(m_lines) != savedLateBefore)
        m_lines.refresh();
    refreshGrid(m_grid);
    if (const auto total = linesTotal())
        m_payable = *total;
    else
        m_payable = QVariant();
    if (m_payableBox)
        m_payableBox->setText(payableText());
}

bool LineEntry::addGoods(const TillGoods& goods, qlonglong qty)
{
    const auto amount = ExactProduct(qty, goods.price);
    if (!payableWith(amount, goods.code))
        return false;
    const qint64 before = savedLate(m_lines);
    bool ok = false;
    QString refused;
    {
        WriteTransaction tx(m_lines);
        if (tx.isActive()) {
            refused = writeRefused(QStringLiteral("Baris tidak disimpan"));
            if (refused.isEmpty()) {
                // One line per goods on the sale: the same goods again add to their line.
                const qint64 at = lineOf(goods.code);
                bool written = false;
                if (at >= 0) {
                    const auto sumQty = ExactSum(m_lines.valueAt(at, LineQty), qty);
                    const auto sumAmount = ExactSum(m_lines.valueAt(at, LineAmount), *amount);
                    if (!sumQty || !sumAmount) {
                        refused = QStringLiteral("Jumlah baris barang %1 terlalu besar untuk dihitung dengan tepat. "
                                                 "Baris tidak disimpan.")
                                      .arg(goods.code);
                    } else {
                        written = m_lines.moveTo(at) && m_lines.setField(LineQty, *sumQty)
                            && m_lines.setField(LineAmount, *sumAmount) && m_lines.update();
                    }
                } else {
                    written = m_lines.addNew() && m_lines.setField(0, m_code) && m_lines.setField(LineGoods, goods.code)
                        && m_lines.setField(LineQty, qty) && m_lines.setField(LineAmount, *amount) && m_lines.update();
                }
                ok = written && m_goods.subtractFromField(goods.key, Stock, qty) && moveCost(goods.code, qty)
                    && tx.commit();
                if (!ok && m_lines.hasPending())
                    m_lines.cancelPending();
            }
        }
    }
    if (!refused.isEmpty())
        MsgBox(refused, BoxStyle::CriticalOk);
    afterTillWrite(ok, before);
    return ok;
}

bool LineEntry::changeQuantity(qint64 line, qlonglong qty)
{
    if (line < 0 || line >= m_lines.recordCount())
        return false;
    const QString code = valueText(m_lines.valueAt(line, LineGoods));
    const QVariant oldQty = m_lines.valueAt(line, LineQty);
    const QVariant oldAmount = m_lines.valueAt(line, LineAmount);
    QString problem;
    const TillGoods goods = goodsOfLine(code, &problem);
    if (!goods.isValid()) {
        if (!problem.isEmpty())
            MsgBox(problem, BoxStyle::CriticalOk);
        return false;
    }
    // The price the line was sold at, where its amount shows one; else the goods' price now.
    const auto price = ExactQuotient(oldAmount, oldQty);
    const auto amount = ExactProduct(qty, price ? *price : goods.price);
    const auto difference = ExactDifference(qty, oldQty);
    if (!amount || !difference) {
        MsgBox(QStringLiteral("Jumlah baris barang %1 tidak bisa dihitung dengan tepat. Baris tidak diubah.").arg(code),
               BoxStyle::CriticalOk);
        return false;
    }
    const qint64 before = savedLate(m_lines);
    bool ok = false;
    QString refused;
    {
        WriteTransaction tx(m_lines);
        if (tx.isActive()) {
            refused = writeRefused(QStringLiteral("Baris tidak diubah"));
            if (refused.isEmpty()) {
                const bool written = m_lines.moveTo(line) && m_lines.setField(LineQty, qty)
                    && m_lines.setField(LineAmount, *amount) && m_lines.update();
                // The stock moves by the difference only, in the file itself.
                const double moved = difference->toDouble();
                const auto back = ExactDifference(oldQty, qty);
                const bool stocked = moved == 0
                    || (moved > 0 ? m_goods.subtractFromField(goods.key, Stock, *difference)
                                  : back && m_goods.addToField(goods.key, Stock, *back));
                // Fewer of a line is part of it taken back: recorded as a line taken back is.
                const bool recorded =
                    moved >= 0
                    || RecordApproved(
                        m_lines,
                        {QLatin1String(history::LineReduced),
                         {},
                         {},
                         QStringLiteral("Qty %1 di %2: %3 menjadi %4").arg(code, m_code, valueText(oldQty)).arg(qty),
                         lineValues(m_lines, {m_code, code, oldQty, oldAmount}),
                         lineValues(m_lines, {m_code, code, qty, *amount})});
                const bool costed = moved == 0 || moveCost(code, *difference);
                ok = written && stocked && recorded && costed && tx.commit();
                if (!ok && m_lines.hasPending())
                    m_lines.cancelPending();
            }
        }
    }
    if (!refused.isEmpty())
        MsgBox(refused, BoxStyle::CriticalOk);
    afterTillWrite(ok, before);
    if (ok)
        m_lines.moveTo(line);
    return ok;
}

bool LineEntry::removeLine(qint64 line, DataSource& removedLines)
{
    if (line < 0 || line >= m_lines.recordCount())
        return false;
    const QString code = valueText(m_lines.valueAt(line, LineGoods));
    QString problem;
    const TillGoods goods = goodsOfLine(code, &problem);
    if (!goods.isValid()) {
        if (!problem.isEmpty())
            MsgBox(problem, BoxStyle::CriticalOk);
        return false;
    }
    const qint64 before = savedLate(m_lines);
    bool ok = false;
    QString refused;
    {
        WriteTransaction tx(m_lines);
        if (tx.isActive()) {
            refused = writeRefused(QStringLiteral("Baris tidak dihapus"));
            if (refused.isEmpty() && m_lines.moveTo(line)) {
                const QVariantList values = {m_lines.field(0), m_lines.field(LineGoods), m_lines.field(LineQty),
                                             m_lines.field(LineAmount)};
                // Given back by adding to the stock as it is now, so another till's sale of the
                // same goods meanwhile stays taken off.
                const HistoryEntry removal{QLatin1String(history::LineRemoved),
                                           {},
                                           {},
                                           QStringLiteral("Baris %1 dari %2 (Qty %3, Total %4)")
                                               .arg(code, m_code, valueText(values[2]), valueText(values[3])),
                                           lineValues(m_lines, values),
                                           {}};
                ok = RecordRemovedLine(removedLines, values, QLatin1String(RemovedLine))
                    && m_goods.addToField(goods.key, Stock, values[2])
                    && moveCost(code, ExactDifference(qlonglong(0), values[2]).value_or(QVariant()))
                    && m_lines.deleteCurrent() && RecordApproved(m_lines, removal) && tx.commit();
            }
        }
    }
    if (!refused.isEmpty())
        MsgBox(refused, BoxStyle::CriticalOk);
    // The lines read from the file before (left at this till, taken up) were read again while
    // the removal was not yet committed: read them once more as the file now holds them.
    if (ok)
        m_lines.refresh();
    afterTillWrite(ok, before);
    if (ok && m_lines.recordCount() > 0)
        m_lines.moveTo(std::min(line, m_lines.recordCount() - 1));
    return ok;
}

bool LineEntry::cancelLines(DataSource& removedLines)
{
    const qint64 n = m_lines.recordCount();
    QList<TillGoods> goods;
    for (qint64 i = 0; i < n; ++i) {
        QString problem;
        goods << goodsOfLine(valueText(m_lines.valueAt(i, LineGoods)), &problem);
        if (!goods.last().isValid()) {
            if (!problem.isEmpty())
                MsgBox(problem, BoxStyle::CriticalOk);
            return false;
        }
    }
    const qint64 before = savedLate(m_lines);
    bool ok = false;
    QString refused;
    {
        WriteTransaction tx(m_lines);
        if (tx.isActive()) {
            refused = writeRefused(QStringLiteral("Penjualan tidak dibatalkan"));
            ok = refused.isEmpty();
            QStringList taken;
            const QVariant total = m_payable;
            // From the last line back, so the positions of the lines still to go stay as they are.
            for (qint64 i = n - 1; ok && i >= 0; --i) {
                ok = m_lines.moveTo(i);
                if (!ok)
                    break;
                const QVariantList values = {m_lines.field(0), m_lines.field(LineGoods), m_lines.field(LineQty),
                                             m_lines.field(LineAmount)};
                taken.prepend(lineValues(m_lines, values));
                ok = RecordRemovedLine(removedLines, values, QLatin1String(RemovedWithSale))
                    && m_goods.addToField(goods[i].key, Stock, values[2])
                    && moveCost(valueText(values[1]), ExactDifference(qlonglong(0), values[2]).value_or(QVariant()))
                    && m_lines.deleteCurrent();
            }
            ok = ok
                && RecordApproved(m_lines,
                                  {QLatin1String(history::SaleCancelled),
                                   {},
                                   {},
                                   QStringLiteral("Penjualan %1 dibatalkan: %2 baris, total %3")
                                       .arg(m_code)
                                       .arg(n)
                                       .arg(valueText(total)),
                                   QLatin1Char('[') + taken.join(QLatin1Char(',')) + QLatin1Char(']'),
                                   {}})
                && tx.commit();
        }
    }
    if (!refused.isEmpty())
        MsgBox(refused, BoxStyle::CriticalOk);
    if (ok)
        m_lines.refresh(); // as after one line taken back
    afterTillWrite(ok, before);
    return ok;
}

bool LineEntry::savePaid(const QVariant& tendered, QVariant* change)
{
    return saveHeader(tendered, change);
}

void LineEntry::startNext(QLineEdit* codeBox)
{
    m_goodsShown.clear();
    proposeCode(codeBox);
    takeLines(m_code);
    m_payable = qlonglong(0);
    if (m_grid)
        showLines(m_grid);
    if (m_payableBox) {
        takeUpLeftLines(m_payableBox);
        m_payableBox->setText(payableText());
    }
    learnLineGoods();
}

void LineEntry::setPayableFormat(std::function<QString(const QVariant&)> format)
{
    m_payableFormat = std::move(format);
}

void LineEntry::learnLineGoods()
{
    const qint64 n = m_lines.recordCount();
    bool refreshed = false;
    for (qint64 i = 0; i < n; ++i) {
        const QString code = valueText(m_lines.valueAt(i, LineGoods));
        if (m_goodsShown.contains(code))
            continue;
        if (!refreshed && !m_goods.refresh())
            return;
        refreshed = true;
        if (m_goods.findFirst(0, code, Comparison::Exact))
            m_goodsShown.insert(code, {m_goods.fieldText(1), ExactNumber(m_goods.field(2)).value_or(QVariant())});
        else
            m_goodsShown.insert(code, {QString(), QVariant()});
    }
}

QString LineEntry::lineName(qint64 line)
{
    return m_goodsShown.value(valueText(m_lines.valueAt(line, LineGoods))).first;
}

QString LineEntry::linePrice(qint64 line)
{
    const auto price = ExactQuotient(m_lines.valueAt(line, LineAmount), m_lines.valueAt(line, LineQty));
    if (price)
        return m_payableFormat ? m_payableFormat(*price) : NumberToText(price->toDouble());
    const QVariant known = m_goodsShown.value(valueText(m_lines.valueAt(line, LineGoods))).second;
    if (known.isNull())
        return QString();
    return m_payableFormat ? m_payableFormat(known) : NumberToText(known.toDouble());
}

} // namespace dorva::ui
