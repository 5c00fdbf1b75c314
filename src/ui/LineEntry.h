#pragma once

#include "common/RecordCode.h"
#include "records/DataSource.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QHash>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTableView;

namespace dorva {

namespace ui {

// Which way a line moves the goods' stock: a sale takes it off, a purchase brings it in.
enum class StockMove { Out, In };

// What tells one kind of entry from another: its tables, where its lines name it, which
// column of a line holds the line's amount, where the saved header keeps its date, the codes
// it opens on, and which way its lines move the stock.
struct LineEntryKind {
    QString header; // "Penjualan": the table of the saved entries, and the held codes' kind
    QString lines; // "DetailPenjualan"
    QString lineCode; // the lines' column that names their entry: "KodeJual"
    int lineAmount = 0; // the lines' column that holds the line's amount
    QString savedAt; // the header's column for when it was saved, where the file has one
    QString payableCaption; // the amount payable as the window labels it: "Total Bayar"
    CodeScheme scheme;
    StockMove stock = StockMove::Out;
};

// Goods found at the till: the record's key (with the code, name and price it showed, so the
// stock comes off that record or nothing is written) and its exact price.
struct TillGoods {
    RecordKey key;
    QString code;
    QString name;
    QVariant price;
    bool isValid() const { return key.isValid(); }
};

// The part a sale and a purchase window share: one entry, its lines written as they are
// added with their stock movement in one transaction, the amount payable as the sum of its
// lines, the header written with date and operator when it is saved, and its code held for
// this till from the moment it is proposed until it is saved (an entry left with lines keeps
// its code, and the window gets it back when it opens again). The window keeps its layout
// and its handlers, and owns the data sources and controls this works on.
class LineEntry final {
public:
    LineEntry(LineEntryKind kind, DataSource& goods, DataSource& headers, DataSource& lines, DataSource& goodsList);
    LineEntry(const LineEntry&) = delete;
    LineEntry& operator=(const LineEntry&) = delete;

    // The goods as they stand now, and every goods code in the pick list, none chosen; the
    // list reads the codes as it shows them, so a hundred thousand goods open as fast as ten.
    // When the goods cannot be read (told once), the list is read again at the next key or
    // click on it: never an empty list as if the shop had no goods.
    void loadGoods(QComboBox* picker);
    // A new code into the box, proposed from the last saved entry past the codes saved or
    // held elsewhere, and held for this till; a till that cannot hold one opens on none, and
    // its operator is told why.
    void proposeCode(QLineEdit* codeBox);
    // The lines of the entry with this code, for the grid to be bound to.
    void takeLines(const QString& code);
    // Shows in the grid the lines the file holds for the entry.
    void showLines(QTableView* grid);
    // Lines left by an earlier "Keluar" belong to the entry: the amount payable starts at
    // their sum, so the saved entry pays for them all. The box shows the amount payable from
    // now on.
    void takeUpLeftLines(QLineEdit* payableBox);

    // Whether goods are chosen for the line and were read from the file; otherwise the
    // operator is told and the pick list takes the focus.
    bool goodsChosen(QComboBox* picker, const RecordKey& chosen) const;
    // The amount payable with a line of this amount added, exact; nothing, after telling the
    // operator, when the line's amount could not be worked out or the sum is too large to be
    // added up exactly.
    std::optional<QVariant> payableWith(const std::optional<QVariant>& amount, const QString& goodsCode) const;
    // Writes the line (its values in the lines' column order) and moves qty of the chosen
    // goods' stock, together or not at all, only under a code this till holds now and never
    // under an entry saved meanwhile (refused after telling the operator). True when the line
    // stands in the database: written now (the amount payable becomes payable), or found
    // saved after all when the server could not confirm an earlier press (the lines and the
    // amount payable then shown as the database holds them, so it is not added twice); the
    // window then clears the line for the next one.
    bool addLine(const QVariantList& line, const RecordKey& goods, const QVariant& qty, const QVariant& payable);
    // Asks to be sure, then writes the header under the code this till holds: the code, the
    // amount payable shown, and only while it is the sum of the lines the file holds for the
    // entry, read in the same transaction (otherwise the operator is told, and the file's sum
    // is shown from then on), when and by whom where the file keeps it. A saved entry's code
    // is let go. False when the operator said no or the write was refused (told already; the
    // entry stays open with its lines).
    bool save();
    // The window goes: an entry without lines is nobody's, its code let go.
    void leave();

    // --- The till: one line per goods, lines taken back before payment, paid in cash ---
    // (LineEntryTill.cpp). Each write is one transaction under the same checks as addLine:
    // the code held by this till, the sale not saved meanwhile, the goods by their key.

    // The goods of this code, else of this barcode, read afresh through their indexes. An
    // invalid answer when no goods bear it; *told says whether the operator was told why
    // already (the file could not be read, the goods' price is no number).
    TillGoods findGoods(const QString& codeOrBarcode, bool* told);
    // Adds qty of the goods: to the sale's line of these goods where it has one (its Qty and
    // amount grow), else as a new line; the stock is taken off in the same transaction.
    bool addGoods(const TillGoods& goods, qlonglong qty);
    // Sets the quantity of the line at this position (the grid's row); the line's amount
    // follows at its price (its amount over its quantity, else the goods' price now), and
    // the stock moves by the difference.
    bool changeQuantity(qint64 line, qlonglong qty);
    // Takes the line at this position back: removed, its whole quantity given back to the
    // goods' stock (added to it, so what other tills sold meanwhile stays sold), and
    // recorded in removedLines (the table of removed lines) as one line taken back.
    bool removeLine(qint64 line, DataSource& removedLines);
    // Takes every line of the unpaid sale back in one transaction, each recorded as part of
    // a cancelled sale, all their stock given back.
    bool cancelLines(DataSource& removedLines);
    // Saves the sale as save() does, without asking (the operator pressed Enter on the
    // amount), with what was handed over and the change, worked out from the lines the file
    // holds. Refused (told) for a sale without lines or when the amount is less than what
    // the lines come to. *change gets the change saved.
    bool savePaid(const QVariant& tendered, QVariant* change);
    // The next sale after one saved: a new code held, no lines, nothing payable.
    void startNext(QLineEdit* codeBox);
    // How the amount payable is written wherever this shows it (NumberToText unless set).
    void setPayableFormat(std::function<QString(const QVariant&)> format);
    // The name and unit price of a line for the grid, from the goods as the till found them
    // (names of lines left by an earlier window are looked up when the lines are shown).
    QString lineName(qint64 line);
    QString linePrice(qint64 line);
    // Looks up the goods' names and prices of the lines shown that the till has not met yet.
    void learnLineGoods();

    QString code() const { return m_code; }
    QVariant payable() const { return m_payable; }
    // The amount payable as the window shows it ("" when it cannot be added up).
    QString payableText() const;

private:
    // The goods codes of the pick list, read again when they could not be read before (the
    // server was away, a table locked).
    void listGoods(QComboBox* picker);
    std::optional<QVariant> linesTotal();
    // Tells that the lines the file holds add up to another amount than the one shown, and
    // shows that amount from now on.
    void showLinesInFile(const QVariant& total);
    // The sale's header row: with the amount handed over and the change when tendered is given.
    bool saveHeader(const std::optional<QVariant>& tendered, QVariant* change);
    // Why nothing may be written under the open code now (another till holds it, the sale was
    // saved meanwhile); empty when it may. notWritten begins the message.
    QString writeRefused(const QString& notWritten);
    // After a till write: the lines shown as the database holds them when a write the server
    // could not confirm was found saved after all, and the amount payable from the lines.
    void afterTillWrite(bool ok, qint64 savedLateBefore);
    // The goods of the line's code, found by their code alone (their name and price may have
    // changed since the line was written): where its stock is given back or taken.
    TillGoods goodsOfLine(const QString& code, QString* problem);
    qint64 lineOf(const QString& goodsCode);
    // The cost of the goods a line moves, where the database keeps costs (entry/Earnings.h),
    // inside the line's transaction: a sale's line takes (qty > 0) or gives back (qty < 0) its
    // goods' cost, a purchase's brings in qty for amount. False after a told failure.
    bool moveCost(const QString& goodsCode, const QVariant& qty, const QVariant& amount = QVariant());

    LineEntryKind m_kind;
    DataSource& m_goods;
    DataSource& m_headers;
    DataSource& m_lines;
    DataSource& m_goodsList;
    QTableView* m_grid = nullptr;
    QLineEdit* m_payableBox = nullptr;
    QString m_code;
    // The amount payable so far, exact.
    QVariant m_payable = qlonglong(0);
    std::function<QString(const QVariant&)> m_payableFormat;
    // The till's goods met on this sale, by code: their names and prices for the grid.
    QHash<QString, std::pair<QString, QVariant>> m_goodsShown;
    // Whether the database keeps the goods' costs, looked at once, when the lines are taken.
    std::optional<bool> m_keepsCosts;
};

// Empties the goods chosen for the next line: the pick list shows none, the boxes are blank.
void clearLine(QComboBox* picker, std::initializer_list<QLineEdit*> boxes);

} // namespace ui
} // namespace dorva
